// The hidden download form Yx_http: fetches a web address into a folder with the progress
// window, for the sound dragged in from a web page and for the online update.
//
// Only a 2xx answer is written (any other status is retried once, then given up). The file
// name comes from the address but never names a file outside the folder or an existing one:
// see webFileName and freeFileName. An update runs only when its signature file holds a
// message signed (Ed25519) by the configured key that names this package, a version above
// the running program's, an expiry still ahead and the package's SHA-256; the host, package
// name and key are build settings, and without all three nothing is offered, fetched or run.
// Its redirects must stay on https and on the update host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/playback/http_object.h"
#include "platform/sys/library.h"
#include "app/playback/progress_window.h"

namespace yx::playback {

// The file name a web address gives: its last path segment without query or fragment,
// percent-decoded once, every character but letters, digits, space, "-", "_", ".", "(",
// ")" replaced by "_", cut to 120 characters (the extension kept). Empty when there is no
// segment, when it decodes to a separator, or when it starts with ".".
std::string webFileName(std::string_view url);

// name in folder, or "stem (2).ext", "stem (3).ext", … when taken; empty when none is free.
std::string freeFileName(const std::string& folder, const std::string& name);

// The build's update settings: the host, the package's file name F, the Ed25519 public key
// in hex (64 digits) and the running program's version ("3.0.0").
struct UpdateSettings {
    std::string host;
    std::string package;
    std::string publicKeyHex;
    std::string runningVersion;
};
// The settings make an offer possible: all three set, a 32-byte key, F a plain name (no
// separator, no "..") that is not a Windows program, and a readable running version.
bool updateConfigured(const UpdateSettings& s);

// A version as its numbers ("3.0.12" -> 3, 0, 12): one to four parts of 1 to 5 digits
// each, every part at most 65535; nullopt for anything else.
std::optional<std::vector<uint32_t>> parseVersion(std::string_view text);
// -1, 0 or 1 as a is below, equal to or above b; missing parts count as 0.
int compareVersions(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// The signature file F.sig: a signed message and its signature, lines ending in LF:
//   yaxo-update 1
//   package <F>
//   version <the package's version>
//   expires <YYYY-MM-DDTHH:MM:SSZ, UTC>
//   sha256 <64 hex digits of the package's bytes>
//   signature <128 hex digits: the Ed25519 signature of every byte above this line>
// So a signature binds one package name, one version and one expiry: an older package
// that was once signed cannot be offered again as an update, nor any package after its
// expiry.
enum class UpdateRefusal {
    None,
    Malformed,      // not the form above
    BadSignature,   // not signed by the configured key
    OtherPackage,   // signed for another package name
    NotNewer,       // its version is not above the running program's
    Expired,        // its expiry has passed
};
struct UpdateManifest {
    std::string package;
    std::string version;
    std::string expires;
    int64_t expiresAt = 0;  // seconds since 1970, UTC
    std::vector<uint8_t> sha256;
};
struct UpdateCheck {
    UpdateRefusal refusal = UpdateRefusal::Malformed;
    UpdateManifest manifest;
};
// Checks a signature file against the settings at the time `now` (seconds since 1970, UTC):
// its form, the signature, the package name, the version and the expiry. The package's
// bytes are checked separately (packageMatches).
UpdateCheck checkUpdateSignature(const std::vector<uint8_t>& signatureFile, const UpdateSettings& s, int64_t now);
// True when the bytes are the package the manifest names by its SHA-256.
bool packageMatches(const UpdateManifest& m, const std::vector<uint8_t>& package);

// The system's cryptography library (libcrypto.so.3) the update's signature and digest are
// checked with, loaded at the first check rather than at the program's start. Without it no
// signature is valid and no package matches, so nothing is run.
class SignatureLibrary {
  public:
    explicit SignatureLibrary(std::string fileName);
    ~SignatureLibrary();
    // The process's own, used by default.
    static SignatureLibrary& system();

    struct Calls;
    // Loads the library at the first call; null when it is missing.
    const Calls* calls();

  private:
    sys::LazyLibrary library_;
    std::once_flag once_;
    std::unique_ptr<Calls> calls_;
};

// True when signature (64 bytes) is a valid Ed25519 signature of data under the key.
bool signatureValid(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature,
                    const std::string& publicKeyHex, SignatureLibrary& library = SignatureLibrary::system());

struct DownloadServices {
    ProgressWindow& window;
    std::function<bool()> playing;                  // Spielt
    std::function<void()> allStop;                  // AllStop(core::stop_word::Normal)
    std::function<std::string(const std::string& key)> text;  // language texts
    // A Yes/No system message box; true for Yes.
    std::function<bool(const std::string& prompt, const std::string& title)> askYesNo;
    // Starts a verified package by its native path alone; false when it did not start.
    std::function<bool(const std::string& nativeProgram)> run;
    std::function<void(const std::string& line)> log;
    // A system message box with OK: why an update was refused.
    std::function<void(const std::string& text, const std::string& title)> tell;
    // The time in seconds since 1970, UTC, that an update's expiry is checked against.
    std::function<int64_t()> now;
};

inline constexpr int32_t kDownloadTimerMs = 2000;
inline constexpr int32_t kOfferTicks = 8;
// How often the progress window delivers the HTTP object's events.
inline constexpr int32_t kDownloadPumpMs = 20;

class DownloadForm {
  public:
    // Deletes what an earlier run's update left in the private temp folder (a package that
    // started, or a run that ended before it could delete its files). Throws core::UnboundHook
    // naming an empty service.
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
    // False when the transfer could not start under the redirect rule.
    bool startTransfer();
    bool writeTarget(const std::vector<uint8_t>& body);
    void runUpdate();
    // Logs why the update ends and, for a refusal the user should know of, tells them.
    void refuseUpdate(const std::string& line, const std::string& message);
    void removeUpdateLeftovers();

    HttpObject& http_;
    DownloadServices s_;
    UpdateSettings settings_;
    bool& UpdateAngebot;
    bool retried_ = false, failed_ = false, done_ = false;
    std::vector<uint8_t> received_;
    std::string redirectHost_;  // while the update fetches: its redirects stay on this host
    int32_t ticks_ = 0;
    bool timerOn_ = true;
};

}  // namespace yx::playback
