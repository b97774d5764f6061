// DartWeb: the HTTP object the download form holds. One GET at a time into memory on a
// worker thread; its events (progress, error, state) queue up and run on the thread that
// calls deliverEvents, the user-interface thread.
//
// Safe defaults that no caller can loosen: "http" and "https" only, redirects followed
// only to https (a download the user asked for over http may be sent on to https, never
// from anywhere to plain http), at most 5 redirects, certificates checked, a connect
// timeout, an abort when the transfer stalls, and a body cap beyond which the transfer
// aborts. A caller may tighten the redirects further: only to https addresses on one host
// (the update's). Stops
// are cooperative: abort sets a flag that the transfer reads, then waits for the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/library.h"

namespace yx::dartweb {

// The system's HTTP library (libcurl and the TLS and name libraries it brings), loaded at the
// first transfer or address check rather than at the program's start. Without it no transfer
// starts (an error event kErrorNoLibrary says why) and no redirect is allowed.
class HttpLibrary {
  public:
    explicit HttpLibrary(std::string fileName);
    ~HttpLibrary();
    // The process's own (libcurl.so.4), used by default.
    static HttpLibrary& system();

    struct Calls;
    // Loads and sets the library up at the first call; null when it is missing.
    const Calls* calls();
    std::string error() { return library_.error(); }

  private:
    sys::LazyLibrary library_;
    std::once_flag once_;
    std::unique_ptr<Calls> calls_;
};

struct Limits {
    int64_t maxBodyBytes = 200LL * 1024 * 1024;
    int32_t connectTimeoutSeconds = 15;
    // Aborts when fewer than lowSpeedBytes a second arrive for lowSpeedSeconds.
    int32_t lowSpeedBytes = 1;
    int32_t lowSpeedSeconds = 60;
    int32_t maxRedirects = 5;
};

// Error numbers of the error event beyond curl's own codes.
inline constexpr int32_t kErrorBodyTooLarge = 20001;
inline constexpr int32_t kErrorNoWorker = 20002;
inline constexpr int32_t kErrorRedirectRefused = 20003;
inline constexpr int32_t kErrorNoLibrary = 20004;

// Whether a redirect to url stays on https and on httpsHost ("name" or "name:port"; the
// port is 443 when neither names one), letter case aside.
bool redirectStaysOn(const std::string& url, const std::string& httpsHost,
                     HttpLibrary& library = HttpLibrary::system());

class HttpClient {
  public:
    struct Handlers {
        std::function<void(int64_t count, int64_t size)> progress;
        std::function<void(int32_t number, const std::string& description)> error;
        std::function<void()> state;
    };

    explicit HttpClient(Limits limits = {}, HttpLibrary& library = HttpLibrary::system());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Every member must be given (kit::UnboundHook names an empty one), before startGet.
    void setHandlers(Handlers h);
    // Ends a running transfer and clears the address, the body and the status.
    void reset();
    void setAddress(const std::string& url);
    // Redirects of the next transfers are followed only when they stay on https and on this
    // host (redirectStaysOn); any other is refused with kErrorRedirectRefused and nothing is
    // fetched from it. Empty (the default, and after reset): any https address.
    void setRedirectHost(const std::string& httpsHost);
    // Starts the GET; false (and an error event) when it cannot start.
    bool startGet();
    // Stops the transfer and waits for the worker; its events are dropped.
    void abort();
    // 1 while a transfer runs, 0 otherwise.
    int32_t state() const;
    // The answer's status code (0 before an answer).
    int32_t statusCode() const;
    // The body received; read it after the state event.
    const std::vector<uint8_t>& body() const;
    // Runs the queued events on this thread.
    void deliverEvents();
    // True while the worker thread exists (tests check that a stop ended it).
    bool workerAlive() const;

  private:
    struct Inside;
    std::unique_ptr<Inside> i_;
};

}  // namespace yx::dartweb
