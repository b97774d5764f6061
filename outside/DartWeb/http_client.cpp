/*
 * Loads libcurl's functions by name into a call table at first use, then runs one GET per
 * HttpClient on a worker thread and follows redirects by hand, checking each target's scheme, host
 * and port before asking for it. The worker fills the body and the status and queues events in a
 * deque guarded by a mutex; deliverEvents pops them on the caller's thread and joins the worker
 * before any error or state event, so body and status are read only after the thread has ended.
 * abort sets the stop flag, which the body and progress callbacks check, then joins the worker and
 * drops queued events. startGet calls abort first, so at most one worker exists per client.
 */
#include "outside/DartWeb/http_client.h"

#include <curl/curl.h>

#include <deque>
#include <utility>
#include <mutex>
#include <thread>

#include "platform/kit/required.h"

namespace yx::dartweb {

// Each member has the type of the curl function it holds; calls() fills them by position, so their
// order must match kExports.
struct HttpLibrary::Calls {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_free) free;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) urlSet;
    decltype(&::curl_url_get) urlGet;
    decltype(&::curl_url_cleanup) urlCleanup;
};

namespace {
// The exports in the order of the call table's members.
const std::vector<const char*> kExports = {
    "curl_global_init", "curl_easy_init", "curl_easy_setopt", "curl_easy_perform",
    "curl_easy_getinfo", "curl_easy_cleanup", "curl_easy_strerror", "curl_free",
    "curl_url", "curl_url_set", "curl_url_get", "curl_url_cleanup"};
// Casts the i-th resolved export to the function pointer type the caller names.
template <class Fn>
Fn at(void* const* f, size_t i) {
    return reinterpret_cast<Fn>(f[i]);
}
}  // namespace

// The library file and the export names are handed over here; per the header, the file is loaded
// at the first transfer or address check.
HttpLibrary::HttpLibrary(std::string fileName) : library_(std::move(fileName), kExports) {}
HttpLibrary::~HttpLibrary() = default;

// A function-local static, built once at the first call; the language makes that first
// construction thread-safe.
HttpLibrary& HttpLibrary::system() {
    static HttpLibrary library("libcurl.so.4");
    return library;
}

const HttpLibrary::Calls* HttpLibrary::calls() {
    // call_once runs this once even when several threads ask. If the exports cannot be resolved,
    // the lambda returns normally, so the flag counts as done, calls_ stays null and every later
    // call returns null without trying again.
    std::call_once(once_, [this] {
        void* const* f = library_.functions();
        if (!f) return;
        size_t i = 0;
        // A braced initializer list evaluates its elements left to right, so the i++ calls hand
        // out indices 0 to 11 in kExports order.
        calls_ = std::make_unique<Calls>(Calls{
            at<decltype(Calls::globalInit)>(f, i++), at<decltype(Calls::easyInit)>(f, i++),
            at<decltype(Calls::easySetopt)>(f, i++), at<decltype(Calls::easyPerform)>(f, i++),
            at<decltype(Calls::easyGetinfo)>(f, i++), at<decltype(Calls::easyCleanup)>(f, i++),
            at<decltype(Calls::easyStrerror)>(f, i++), at<decltype(Calls::free)>(f, i++),
            at<decltype(Calls::url)>(f, i++), at<decltype(Calls::urlSet)>(f, i++),
            at<decltype(Calls::urlGet)>(f, i++), at<decltype(Calls::urlCleanup)>(f, i++)});
        // curl's global setup runs before any easy handle exists, since every transfer reaches
        // curl only through this table.
        calls_->globalInit(CURL_GLOBAL_DEFAULT);
    });
    return calls_.get();
}

namespace {

// Lowers ASCII letters only, independent of the locale.
std::string lowerCase(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// Scheme, host and port of an address; false when curl cannot parse it.
bool addressParts(const HttpLibrary::Calls& curl, const std::string& url, std::string& scheme, std::string& host,
                  std::string& port) {
    CURLU* u = curl.url();
    if (!u) return false;
    // The whole address is parsed once; if that fails, ok stays false, every part below is
    // skipped, and the handle is still freed.
    bool ok = curl.urlSet(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    const std::pair<CURLUPart, std::string*> parts[] = {
        {CURLUPART_SCHEME, &scheme}, {CURLUPART_HOST, &host}, {CURLUPART_PORT, &port}};
    for (auto [part, out] : parts) {
        char* text = nullptr;
        if (!ok || curl.urlGet(u, part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
            ok = false;
            continue;
        }
        *out = lowerCase(text);
        curl.free(text);
    }
    curl.urlCleanup(u);
    return ok;
}

// Progress carries bytes so far in a and the expected total in b; Error carries its number in a
// and a description in text; State carries nothing.
struct Event {
    enum Kind { Progress, Error, State } kind = State;
    int64_t a = 0, b = 0;
    std::string text;
};

}  // namespace

bool redirectStaysOn(const std::string& url, const std::string& httpsHost, HttpLibrary& library) {
    const HttpLibrary::Calls* curl = library.calls();
    if (httpsHost.empty() || !curl) return false;
    std::string scheme, host, port, wantedScheme, wantedHost, wantedPort;
    return addressParts(*curl, url, scheme, host, port) &&
           addressParts(*curl, "https://" + httpsHost + "/", wantedScheme, wantedHost, wantedPort) &&
           scheme == "https" && host == wantedHost && port == wantedPort;
}

namespace {

bool redirectAllowed(HttpLibrary& library, const std::string& url, const std::string& httpsHost) {
    // A set host narrows the check to that host; an empty one lets any address through whose
    // scheme is https.
    if (!httpsHost.empty()) return redirectStaysOn(url, httpsHost, library);
    std::string scheme, host, port;
    return addressParts(*library.calls(), url, scheme, host, port) && scheme == "https";
}

}  // namespace

// Lock order: only `m` exists; no handler runs while it is held.
struct HttpClient::Inside {
    explicit Inside(HttpLibrary& l) : library(l) {}
    HttpLibrary& library;
    // Copied from HttpLibrary::calls() in startGet, so the worker never loads the library itself.
    const HttpLibrary::Calls* curl = nullptr;  // set before the worker starts
    Limits limits;
    Handlers handlers;
    std::string address;
    std::string redirectHost;  // set before the worker starts; empty: any https redirect

    mutable std::mutex m;
    std::deque<Event> events;      // guarded by m
    std::vector<uint8_t> body;     // written by the worker while running; read after it ended
    int32_t status = 0;            // likewise
    // Read from any thread through state(); the worker clears it before it queues its last event.
    std::atomic<bool> running{false};
    // Read by both curl callbacks on every call; a set flag makes them return their abort value,
    // which ends easyPerform.
    std::atomic<bool> stop{false};
    std::thread worker;
    // Reset before each transfer and each redirect hop, so the first nonzero count of a new hop is
    // always reported.
    int64_t lastReported = -1;     // worker only

    void push(Event e) {
        const std::lock_guard<std::mutex> lock(m);
        events.push_back(std::move(e));
    }

    void join() {
        // stop is set before the join so that a transfer that is still running aborts at its next
        // callback instead of running to the end.
        stop.store(true, std::memory_order_release);
        if (worker.joinable()) worker.join();
        running.store(false, std::memory_order_release);
    }

    // Returning fewer bytes than were offered makes curl end the transfer with CURLE_WRITE_ERROR.
    // A chunk that would push the body past maxBodyBytes is refused whole, so the body never
    // exceeds the cap.
    static size_t onBody(char* data, size_t size, size_t n, void* self) {
        auto* in = static_cast<Inside*>(self);
        const size_t bytes = size * n;
        if (in->stop.load(std::memory_order_acquire)) return 0;
        if (static_cast<int64_t>(in->body.size() + bytes) > in->limits.maxBodyBytes) return 0;
        in->body.insert(in->body.end(), data, data + bytes);
        return bytes;
    }

    static int onProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* in = static_cast<Inside*>(self);
        if (in->stop.load(std::memory_order_acquire)) return 1;
        // total is the announced size, or 0 when none is announced, so an announced length above
        // the cap aborts the transfer before the body arrives.
        if (total > in->limits.maxBodyBytes) return 1;
        // curl calls this repeatedly with the same count; only a change is queued, which keeps the
        // event queue small.
        if (now != in->lastReported && now > 0) {
            in->lastReported = now;
            in->push({Event::Progress, static_cast<int64_t>(now), static_cast<int64_t>(total), {}});
        }
        return 0;
    }

    void run() {
        const HttpLibrary::Calls& api = *curl;
        CURL* c = api.easyInit();
        // With no handle, nothing has started; running is cleared here because the normal end of
        // run() is never reached.
        if (!c) {
            running.store(false, std::memory_order_release);
            push({Event::Error, kErrorNoWorker, 0, "no transfer handle"});
            return;
        }
        // curl writes its error text here during easyPerform; the array outlives the handle, which
        // is freed before the text is used.
        char message[CURL_ERROR_SIZE] = {};
        // Redirects are followed here, each checked before it is asked for: a page first asked
        // for over http may send the download on only to https, where it cannot be altered on
        // the way.
        api.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // curl does not follow redirects itself; the loop below follows them after redirectAllowed
        // has checked each target.
        api.easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // The peer's certificate must verify, and with 2 on the next line, its name must match the
        // host.
        api.easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        api.easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        api.easySetopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeoutSeconds));
        api.easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.lowSpeedBytes));
        api.easySetopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedSeconds));
        // curl refuses up front, with CURLE_FILESIZE_EXCEEDED, a body whose announced size exceeds
        // the cap.
        api.easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
        // Keeps curl from using signals for its timeouts, which it needs to do when it runs
        // outside the main thread.
        api.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
        api.easySetopt(c, CURLOPT_WRITEFUNCTION, &Inside::onBody);
        api.easySetopt(c, CURLOPT_WRITEDATA, this);
        // Turns progress callbacks on; without this, onProgress and its stop and size checks would
        // never run.
        api.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        api.easySetopt(c, CURLOPT_XFERINFOFUNCTION, &Inside::onProgress);
        api.easySetopt(c, CURLOPT_XFERINFODATA, this);
        api.easySetopt(c, CURLOPT_ERRORBUFFER, message);
        std::string url = address, refused;
        CURLcode r = CURLE_OK;
        long code = 0;
        // The hop limit is checked only before a redirect is followed: with maxRedirects 5, hops 0
        // to 4 follow five redirects, and a sixth 3xx at hops 5 ends the loop with
        // CURLE_TOO_MANY_REDIRECTS.
        for (int hops = 0;; ++hops) {
            api.easySetopt(c, CURLOPT_URL, url.c_str());
            r = api.easyPerform(c);
            code = 0;
            // code stays 0 when no answer arrived.
            api.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &code);
            if (r != CURLE_OK || code < 300 || code > 399) break;
            char* next = nullptr;
            // The string belongs to the handle and stays valid only until the next perform, so it
            // is copied into url or refused before that.
            api.easyGetinfo(c, CURLINFO_REDIRECT_URL, &next);
            if (next == nullptr) break;  // a 3xx without a target is the answer itself
            if (!redirectAllowed(library, next, redirectHost)) {
                refused = next;
                break;
            }
            if (hops >= limits.maxRedirects) {
                r = CURLE_TOO_MANY_REDIRECTS;
                break;
            }
            url = next;
            // lastReported is reset along with the body, so the next hop's progress is counted
            // from its own start.
            body.clear();  // the redirect's own page is not the answer
            lastReported = -1;
        }
        api.easyCleanup(c);
        // The last hop's code: a refused or over-limit redirect leaves its 3xx code here.
        status = static_cast<int32_t>(code);
        const bool tooLarge = static_cast<int64_t>(body.size()) >= limits.maxBodyBytes ||
                              r == CURLE_FILESIZE_EXCEEDED;
        running.store(false, std::memory_order_release);
        // A stopped transfer queues nothing; abort clears the queue anyway.
        if (stop.load(std::memory_order_acquire)) return;
        if (!refused.empty()) {
            // The body of a refused redirect is cleared so it cannot pass for the answer.
            body.clear();
            const std::string on = redirectHost.empty() ? std::string() : " on " + redirectHost;
            push({Event::Error, kErrorRedirectRefused, 0, "redirect refused (not https" + on + "): " + refused});
        } else if (r == CURLE_OK) {
            push({Event::State, 0, 0, {}});
        } else if (tooLarge || (r == CURLE_WRITE_ERROR) || (r == CURLE_ABORTED_BY_CALLBACK)) {
            push({Event::Error, kErrorBodyTooLarge, 0, "the answer is larger than allowed"});
        } else {
            // curl's specific message from the error buffer is used when there is one; otherwise
            // the generic text for the code.
            push({Event::Error, static_cast<int64_t>(r), 0, message[0] ? message : api.easyStrerror(r)});
        }
    }
};

HttpClient::HttpClient(Limits limits, HttpLibrary& library) : i_(std::make_unique<Inside>(library)) {
    i_->limits = limits;
}

// The worker holds a raw pointer to Inside, so it must end before i_ is freed.
HttpClient::~HttpClient() { i_->join(); }

// Each hook is checked, so deliverEvents can call all three without testing them.
void HttpClient::setHandlers(Handlers h) {
    kit::requireHook(h.progress, "HttpClient::Handlers", "progress");
    kit::requireHook(h.error, "HttpClient::Handlers", "error");
    kit::requireHook(h.state, "HttpClient::Handlers", "state");
    i_->handlers = std::move(h);
}

// abort runs first so the worker has ended before the fields it writes are cleared.
void HttpClient::reset() {
    abort();
    i_->address.clear();
    i_->redirectHost.clear();
    i_->body.clear();
    i_->status = 0;
}

void HttpClient::setAddress(const std::string& url) { i_->address = url; }

void HttpClient::setRedirectHost(const std::string& httpsHost) { i_->redirectHost = httpsHost; }

bool HttpClient::startGet() {
    // A transfer whose events would reach nobody is refused before it starts.
    kit::requireHook(i_->handlers.state, "HttpClient", "handlers");
    // abort joins any previous worker and drops its events; stop is cleared only afterwards, or
    // the new transfer would stop at once.
    abort();
    i_->body.clear();
    i_->status = 0;
    i_->lastReported = -1;
    i_->stop.store(false, std::memory_order_release);
    i_->curl = i_->library.calls();
    if (!i_->curl) {
        // The error is queued, not raised; the caller sees it at the next deliverEvents.
        i_->push({Event::Error, kErrorNoLibrary, 0, "no transfer can start: " + i_->library.error()});
        return false;
    }
    // Set before the thread starts, so state() reads 1 as soon as startGet returns; std::thread
    // throws system_error when no thread can be made.
    i_->running.store(true, std::memory_order_release);
    try {
        i_->worker = std::thread([in = i_.get()] { in->run(); });
    } catch (const std::system_error&) {
        i_->running.store(false, std::memory_order_release);
        i_->push({Event::Error, kErrorNoWorker, 0, "no worker thread"});
        return false;
    }
    return true;
}

void HttpClient::abort() {
    i_->join();
    const std::lock_guard<std::mutex> lock(i_->m);
    i_->events.clear();
}

int32_t HttpClient::state() const { return i_->running.load(std::memory_order_acquire) ? 1 : 0; }

// Reports 0 while the worker runs, because the worker writes status without a lock.
int32_t HttpClient::statusCode() const { return state() ? 0 : i_->status; }

const std::vector<uint8_t>& HttpClient::body() const { return i_->body; }

// Stays true after the worker finishes, until deliverEvents or abort joins it.
bool HttpClient::workerAlive() const { return i_->worker.joinable(); }

void HttpClient::deliverEvents() {
    // One event is popped under the lock and its handler runs after the lock is released, so a
    // handler may call abort or startGet, which take the same lock. The queue is checked again on
    // each pass, so an abort inside a handler ends the loop.
    for (;;) {
        Event e;
        {
            const std::lock_guard<std::mutex> lock(i_->m);
            if (i_->events.empty()) return;
            e = std::move(i_->events.front());
            i_->events.pop_front();
        }
        // The transfer has ended before its last event was queued: join the worker so
        // the body and the status are safe to read.
        if (e.kind != Event::Progress && i_->worker.joinable()) i_->worker.join();
        switch (e.kind) {
            case Event::Progress:
                i_->handlers.progress(e.a, e.b);
                break;
            case Event::Error:
                i_->handlers.error(static_cast<int32_t>(e.a), e.text);
                break;
            case Event::State:
                i_->handlers.state();
                break;
        }
    }
}

}  // namespace yx::dartweb
