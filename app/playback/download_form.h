// The hidden download form Yx_http: fetches a web address into a folder with the progress
// window, for the sound dragged in from a web page and for the online update.
//
// Only a 2xx answer is written (any other status is retried once, then given up). The file
// name comes from the address but never names a file outside the folder or an existing one:
// see webFileName and freeFileName. An update runs only when its package carries a valid
// Ed25519 signature of the configured key; the host, package name and key are build
// settings, and without all three nothing is offered, fetched or run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/playback/http_object.h"
#include "app/playback/progress_window.h"

namespace yx::playback {

// The file name a web address gives: its last path segment without query or fragment,
// percent-decoded once, every character but letters, digits, space, "-", "_", ".", "(",
// ")" replaced by "_", cut to 120 characters (the extension kept). Empty when there is no
// segment, when it decodes to a separator, or when it starts with ".".
std::string webFileName(std::string_view url);

// name in folder, or "stem (2).ext", "stem (3).ext", … when taken; empty when none is free.
std::string freeFileName(const std::string& folder, const std::string& name);

// The build's update settings: the host, the package's file name F and the Ed25519 public
// key in hex (64 digits).
struct UpdateSettings {
    std::string host;
    std::string package;
    std::string publicKeyHex;
};
// The settings make an offer possible: all three set, a 32-byte key, F a plain name (no
// separator, no "..") that is not a Windows program.
bool updateConfigured(const UpdateSettings& s);

// True when signature (64 bytes) is a valid Ed25519 signature of data under the key.
bool signatureValid(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature,
                    const std::string& publicKeyHex);

struct DownloadServices {
    ProgressWindow& window;
    std::function<bool()> playing;                  // Spielt
    std::function<void()> allStop;                  // AllStop("Normal")
    std::function<std::string(const std::string& key)> text;  // language texts
    // A Yes/No system message box; true for Yes.
    std::function<bool(const std::string& prompt, const std::string& title)> askYesNo;
    // Starts a verified package by its native path alone; false when it did not start.
    std::function<bool(const std::string& nativeProgram)> run;
    std::function<void(const std::string& line)> log;
};

inline constexpr int32_t kDownloadTimerMs = 2000;
inline constexpr int32_t kOfferTicks = 8;
// How often the progress window delivers the HTTP object's events.
inline constexpr int32_t kDownloadPumpMs = 20;

class DownloadForm {
  public:
    DownloadForm(HttpObject& http, DownloadServices services, UpdateSettings settings, bool& updateOffer);

    // ---- the form's fields and procedures ----
    std::string quellpfad, zielpfad;
    // The file the last download wrote ("" when it wrote nothing).
    std::string targetFile;
    void HttpDownloadStarten();

    // ---- the HTTP object's events ----
    void Http1_Progress(int64_t count, int64_t size);
    void Http1_Error(int32_t number, const std::string& description);
    void Http1_State();

    // ---- the online update ----
    // The timer (every kDownloadTimerMs from start-up) while offerTimerRuns().
    void timerTick();
    bool offerTimerRuns() const { return timerOn_; }
    void OnlineUpdate();
    std::string updateAddress() const;

    // The web drop's download: url into folder; the written file's path, "" on failure.
    std::string downloadFromWeb(const std::string& url, const std::string& folder);

    bool retried() const { return retried_; }
    bool failed() const { return failed_; }

  private:
    // Runs the transfer of address with the progress window; the body on a 2xx answer.
    std::optional<std::vector<uint8_t>> fetch(const std::string& address);
    void startTransfer();
    bool writeTarget(const std::vector<uint8_t>& body);
    void runUpdate();

    HttpObject& http_;
    DownloadServices s_;
    UpdateSettings settings_;
    bool& UpdateAngebot;
    bool retried_ = false, failed_ = false, done_ = false;
    std::vector<uint8_t> received_;
    int32_t ticks_ = 0;
    bool timerOn_ = true;
};

}  // namespace yx::playback
