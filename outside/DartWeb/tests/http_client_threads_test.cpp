// The HTTP object against a local plain-HTTP server: bodies, status codes, the protocol and
// redirect limits, the body cap, and a cooperative abort that ends the worker.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "outside/DartWeb/http_client.h"
#include "outside/DartWeb/tests/local_http_server.h"
#include "platform/kit/required.h"
#include "platform/sys/tests/eventually.h"

namespace yx::dartweb {
namespace {

// Counts and last values of the events the client delivered; tests reset it with `seen = {}`
// before each transfer, so every count covers one transfer only.
struct Seen {
    int states = 0, errors = 0, progresses = 0;
    int32_t lastError = 0;
    std::string lastText;
    int64_t lastCount = 0;
};

// The fixture connects the client's three handlers to `seen`; the `server` member is declared
// before `client`, so it is built first and destroyed after it.
class HttpClientTest : public ::testing::Test {
  protected:
    // `Limits` defaults to an empty aggregate; the capped fixture below passes its own.
    explicit HttpClientTest(Limits limits = {}) : client(limits) {
        // The handlers are given in the order progress, error, state, each bumping its counter.
        // Progress keeps the last count; error keeps the number and the text.
        client.setHandlers({[this](int64_t c, int64_t) { ++seen.progresses, seen.lastCount = c; },
                            [this](int32_t n, const std::string& t) { ++seen.errors, seen.lastError = n, seen.lastText = t; },
                            [this] { ++seen.states; }});
    }
    // Starts a GET and delivers events until it ended.
    void get(const std::string& url) {
        // The reset clears what an earlier transfer left, so each call of `get` starts from an
        // idle client.
        client.reset();
        client.setAddress(url);
        client.startGet();
        // Handlers run only inside `deliverEvents`, on this thread, so the poll must keep
        // delivering. The wait ends at the first state or error event, since a transfer ends with
        // one of the two.
        ASSERT_TRUE(yx::testing::eventually([&] {
            client.deliverEvents();
            return seen.states + seen.errors > 0;
        }));
    }
    // Copies the byte body into a string, so that it can be compared with the text the server was
    // given.
    std::string bodyText() const { return std::string(client.body().begin(), client.body().end()); }

    testing::LocalHttpServer server;
    HttpClient client;
    Seen seen;
};

// 300000 bytes is more than the server's default chunk of 65536, so the body goes out in five
// sends. At least one progress event is expected before the state event.
TEST_F(HttpClientTest, ABodyArrivesWithItsStatus) {
    const std::string big(300000, 'b');
    server.answer("/a.wav", testing::Answer(200, big));
    server.answer("/missing", testing::Answer(404, "<html>no</html>"));
    get(server.url("/a.wav"));
    EXPECT_EQ(seen.states, 1);
    EXPECT_EQ(seen.errors, 0);
    EXPECT_EQ(client.statusCode(), 200);
    // A finished transfer is back in state 0.
    EXPECT_EQ(client.state(), 0);
    EXPECT_EQ(bodyText(), big);
    EXPECT_GE(seen.progresses, 1);

    // Clears the counts of the first transfer, so the checks below see only the second.
    seen = {};
    get(server.url("/missing"));
    // A 404 ends with a state event and no error event; judging the status is left to the caller.
    EXPECT_EQ(seen.states, 1) << "an error status is an answer: the form decides";
    EXPECT_EQ(client.statusCode(), 404);
}

TEST_F(HttpClientTest, OnlyHttpAndRedirectsToHttpsAreFollowed) {
    // Whatever the target of a redirect, only https is asked for: the others are refused
    // before anything is fetched from them.
    server.answer("/plain", testing::Answer(200, "payload"));
    // Every target below is refused. The relative path resolves against the plain-http server, so
    // it is refused as well.
    const struct {
        const char* what;
        std::string target;
    } refusals[] = {
        {"another protocol", "file:///etc/passwd"},
        {"plain http on the same server", server.url("/plain")},
        {"a relative path on plain http", "/plain"},
        {"plain http elsewhere", "http://elsewhere.test/plain"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        server.answer("/moved", testing::Answer::redirect(c.target));
        // The count is taken before the transfer. Exactly one more request, the one for `/moved`,
        // must reach the server.
        const int before = server.requests();
        seen = {};
        get(server.url("/moved"));
        EXPECT_EQ(seen.errors, 1);
        EXPECT_EQ(seen.states, 0);
        EXPECT_EQ(seen.lastError, kErrorRedirectRefused) << seen.lastText;
        // The error text must say why the target was refused.
        EXPECT_NE(seen.lastText.find("not https"), std::string::npos) << seen.lastText;
        EXPECT_TRUE(client.body().empty());
        // If the client had followed the redirect to `/plain`, the count would be two higher.
        EXPECT_EQ(server.requests(), before + 1) << "the refused target was never asked for";
    }

    // A redirect to https is followed (here to a port where nothing answers: the error is
    // the connection's, not a refusal).
    server.answer("/moved", testing::Answer::redirect("https://127.0.0.1:1/file.wav"));
    // The redirect is followed, so the error comes from the failed connection and carries a number
    // other than the refusal.
    seen = {};
    get(server.url("/moved"));
    EXPECT_EQ(seen.errors, 1);
    EXPECT_NE(seen.lastError, kErrorRedirectRefused) << seen.lastText;

    // A start URL whose protocol is not http also ends in one error event.
    seen = {};
    get("ftp://127.0.0.1/x");
    EXPECT_EQ(seen.errors, 1);
}

// A client whose events would reach nobody is refused: handlers with an empty member, and a
// transfer started before any were given, each name what is missing.
TEST(HttpClientHandlers, AnEmptyHandlerIsRefusedByName) {
    using Handlers = HttpClient::Handlers;
    // Builds a set in which every handler is present; each case then empties one member.
    const auto full = [] { return Handlers{[](int64_t, int64_t) {}, [](int32_t, const std::string&) {}, [] {}}; };
    // Each case pairs the name the exception must report with an action. The last case starts a
    // transfer on a client that was never given handlers.
    const std::pair<const char*, std::function<void(HttpClient&)>> cases[] = {
        {"HttpClient::Handlers.progress", [&](HttpClient& c) { Handlers h = full(); h.progress = nullptr; c.setHandlers(h); }},
        {"HttpClient::Handlers.error", [&](HttpClient& c) { Handlers h = full(); h.error = nullptr; c.setHandlers(h); }},
        {"HttpClient::Handlers.state", [&](HttpClient& c) { Handlers h = full(); h.state = nullptr; c.setHandlers(h); }},
        {"HttpClient.handlers", [](HttpClient& c) { c.setAddress("http://127.0.0.1:1/x"), c.startGet(); }},
    };
    // Each case gets a fresh client, so a refusal in one case cannot leave state for the next.
    for (const auto& [missing, act] : cases) {
        HttpClient client;
        try {
            act(client);
            // Reached only when the action did not throw.
            ADD_FAILURE() << missing << " was accepted";
        } catch (const kit::UnboundHook& e) {
            // The message is the missing member's name followed by " is not connected".
            EXPECT_EQ(std::string(e.what()), std::string(missing) + " is not connected");
        }
        // A refused set of handlers or a refused start leaves no worker running.
        EXPECT_FALSE(client.workerAlive());
    }
}

// The HTTP library is loaded at the first transfer; where it is missing the transfer does not
// start and its error event says why, and no redirect is allowed.
TEST(HttpClientLibrary, WithoutItNoTransferStartsAndTheErrorSaysWhy) {
    // The library name points at a file that is not present, so loading it fails at the first
    // transfer.
    HttpLibrary missing("libyx-no-http.so.4");
    HttpClient client({}, missing);
    Seen seen;
    client.setHandlers({[&](int64_t, int64_t) { ++seen.progresses; },
                        [&](int32_t n, const std::string& t) { ++seen.errors, seen.lastError = n, seen.lastText = t; },
                        [&] { ++seen.states; }});
    client.setAddress("http://127.0.0.1:1/x");
    // `startGet` reports the failure at once by returning false.
    EXPECT_FALSE(client.startGet());
    // The error event is still queued and arrives through `deliverEvents`, even though no worker
    // ran.
    client.deliverEvents();
    EXPECT_EQ(seen.errors, 1);
    EXPECT_EQ(seen.lastError, kErrorNoLibrary);
    EXPECT_NE(seen.lastText.find("libyx-no-http.so.4"), std::string::npos) << seen.lastText;
    EXPECT_EQ(seen.states, 0);
    EXPECT_FALSE(client.workerAlive());
    EXPECT_EQ(client.state(), 0);
    // With the library missing, every redirect check answers false. With the default library the
    // same URL stays on the host.
    EXPECT_FALSE(redirectStaysOn("https://example.org/a", "example.org", missing));
    EXPECT_TRUE(redirectStaysOn("https://example.org/a", "example.org"));
}

// Host names match without regard to case, and 443 counts as the implicit https port. Any other
// port must be named on both sides. A host that only appears in the path, as a prefix of another
// name, or after a user part does not match. An empty host matches nothing.
TEST(RedirectStaysOn, OnlyHttpsOnTheSameHostAndPort) {
    struct Case {
        const char* url;
        const char* host;
        bool stays;
    } cases[] = {
        {"https://updates.example.test/next.run", "updates.example.test", true},
        {"https://UPDATES.example.test:443/a/b?c", "updates.example.test", true},
        {"https://updates.example.test:8443/x", "updates.example.test:8443", true},
        {"http://updates.example.test/next.run", "updates.example.test", false},
        {"https://updates.example.test:8443/x", "updates.example.test", false},
        {"https://updates.example.test/x", "updates.example.test:8443", false},
        {"https://evil.test/updates.example.test", "updates.example.test", false},
        {"https://updates.example.test.evil.test/x", "updates.example.test", false},
        {"https://evil.test@updates.example.test.evil.test/x", "updates.example.test", false},
        {"ftp://updates.example.test/x", "updates.example.test", false},
        {"file:///etc/passwd", "updates.example.test", false},
        {"/relative/path", "updates.example.test", false},
        {"https://updates.example.test/x", "", false},
    };
    // The URL and the host are printed with a failure, so the failing case can be found.
    for (const Case& c : cases) EXPECT_EQ(redirectStaysOn(c.url, c.host), c.stays) << c.url << " on " << c.host;
}

// Once a redirect host is set, even an https redirect is refused unless it stays on that host and
// port.
TEST_F(HttpClientTest, WithARedirectHostOnlyHttpsRedirectsOnItAreFollowed) {
    // The host carries the server's port, so a redirect target on the same host but another port
    // differs from it.
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    server.answer("/other", testing::Answer(200, "payload"));
    struct Case {
        const char* what;
        std::string target;
    } cases[] = {
        {"plain http on the same host", server.url("/other")},
        {"https elsewhere", "https://elsewhere.test/other"},
        {"another port", "https://127.0.0.1:1/other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.answer("/pkg", testing::Answer::redirect(c.target));
        const int before = server.requests();
        seen = {};
        // This repeats `get` by hand, because the redirect host has to be set between the reset
        // and the start.
        client.reset();
        client.setAddress(server.url("/pkg"));
        client.setRedirectHost(host);
        client.startGet();
        ASSERT_TRUE(yx::testing::eventually([&] {
            client.deliverEvents();
            return seen.states + seen.errors > 0;
        }));
        EXPECT_EQ(seen.errors, 1);
        EXPECT_EQ(seen.states, 0);
        EXPECT_EQ(seen.lastError, kErrorRedirectRefused) << seen.lastText;
        // A refusal names the rejected target in its text.
        EXPECT_NE(seen.lastText.find(c.target), std::string::npos) << seen.lastText;
        EXPECT_TRUE(client.body().empty());
        EXPECT_EQ(server.requests(), before + 1) << "the refused target was never asked for";
    }
    // Without a redirect host (and after a reset) an https redirect elsewhere is followed.
    server.answer("/pkg", testing::Answer::redirect("https://127.0.0.1:1/other"));
    // `get` resets first, and that reset must have cleared the redirect host, since the https
    // redirect elsewhere is now followed.
    seen = {};
    get(server.url("/pkg"));
    EXPECT_EQ(seen.errors, 1);
    // The redirect is followed, so the error is the connection's and not a refusal.
    EXPECT_NE(seen.lastError, kErrorRedirectRefused) << seen.lastText;
}

TEST_F(HttpClientTest, AbortEndsTheWorkerAndDropsItsEvents) {
    // 2000000 bytes in 4096-byte chunks with a 5 ms pause after each is about 489 chunks, or
    // roughly 2.4 s. The abort lands long before the body is complete.
    server.answer("/slow", testing::Answer::slow(std::string(2'000'000, 's'), 5, 4096));
    client.setAddress(server.url("/slow"));
    ASSERT_TRUE(client.startGet());
    // The wait ends at the first progress event, so the abort hits a transfer that is still
    // running.
    ASSERT_TRUE(yx::testing::eventually([&] {
        client.deliverEvents();
        return seen.progresses > 0;
    }));
    client.abort();
    // The worker must already be gone when `abort` returns.
    EXPECT_FALSE(client.workerAlive());
    EXPECT_EQ(client.state(), 0);
    client.deliverEvents();
    // Anything the worker had queued before it ended is dropped: neither a state event nor an
    // error event follows.
    EXPECT_EQ(seen.states + seen.errors, 0);
}

class CappedHttpClientTest : public HttpClientTest {
  protected:
    // Caps the body at 1000 bytes through the first field of `Limits`.
    CappedHttpClientTest() : HttpClientTest(Limits{1000}) {}
};

// A 5000-byte body passes the cap, so the transfer ends with the body-size error and no state
// event.
TEST_F(CappedHttpClientTest, ABodyBeyondTheCapAborts) {
    server.answer("/big", testing::Answer(200, std::string(5000, 'x')));
    get(server.url("/big"));
    EXPECT_EQ(seen.errors, 1);
    EXPECT_EQ(seen.lastError, kErrorBodyTooLarge);
    EXPECT_EQ(seen.states, 0);
}

}  // namespace
}  // namespace yx::dartweb
