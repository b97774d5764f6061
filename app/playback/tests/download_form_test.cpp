// The download form over a scripted HTTP object and the modal progress window on virtual
// time: which answers are written, the names files get, cancelling, the update offer and
// the signed update.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "app/core/bound_hooks.h"
#include "app/playback/download_form.h"
#include "app/playback/testing/progress_window_fake.h"
#include "app/playback/testing/recording_download_services.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::playback {
namespace {

// An error reply is reported by deliverEvents as connection error 12029, and its status and body
// are never used.
struct Reply {
    int32_t status = 200;
    std::string body;
    bool error = false;
};

// startGet only queues the next reply for the current address; nothing reaches the form until
// deliverEvents runs, which reports progress and then the state change, or the error.
class ScriptedHttp : public HttpObject {
  public:
    // Each GET pops the front reply for its address; once that queue is empty, or for an address
    // never scripted, the GET answers 404 with an HTML page.
    std::map<std::string, std::deque<Reply>> replies;  // by address; a missing one answers 404
    std::vector<std::string> gets;
    // Recorded per GET: the host passed to keepRedirectsOn since the last reset, so an empty entry
    // means the GET ran without the rule.
    std::vector<std::string> redirectHosts;  // the rule each GET ran under ("" for none)
    int aborts = 0, resets = 0;
    // When false, keepRedirectsOn refuses and sets no host, standing for an HTTP object that
    // cannot keep redirects on one host.
    bool canKeepRedirects = true;

    void setEvents(Events e) override { events_ = std::move(e); }
    // Clearing the host here means a rule only covers GETs started after the keepRedirectsOn that
    // follows this reset.
    void reset() override {
        ++resets;
        redirectHost_.clear();
    }
    void setAddress(const std::string& url) override { address_ = url; }
    bool keepRedirectsOn(const std::string& host) override {
        if (!canKeepRedirects) return false;
        redirectHost_ = host;
        return true;
    }
    void startGet() override {
        gets.push_back(address_);
        redirectHosts.push_back(redirectHost_);
        running_ = true;
        // operator[] makes an empty queue for an unscripted address, which then takes the 404
        // branch below.
        auto& q = replies[address_];
        if (q.empty()) {
            pending_ = Reply{404, "<html>not found</html>"};
        } else {
            pending_ = q.front();
            q.pop_front();
        }
    }
    // Dropping the pending reply means a later deliverEvents reports nothing for the aborted GET.
    void abort() override {
        ++aborts;
        running_ = false;
        pending_.reset();
    }
    // 1 from startGet until the reply is delivered or the GET is aborted, 0 otherwise.
    int32_t state() override { return running_ ? 1 : 0; }
    int32_t statusCode() override { return status_; }
    const std::vector<uint8_t>& body() override { return body_; }
    // The reply is taken out before any event fires, so a handler that starts another GET from
    // inside an event keeps that GET's own reply.
    void deliverEvents() override {
        if (!pending_) return;
        const Reply r = *pending_;
        pending_.reset();
        if (r.error) {
            running_ = false;
            events_.error(12029, "cannot connect");
            return;
        }
        // Body and status are stored before the events, so handlers read them through body() and
        // statusCode(); running_ turns false before state(), so state() answers 0 inside that
        // event.
        body_.assign(r.body.begin(), r.body.end());
        status_ = r.status;
        // Reports half the body as received, e.g. 4 of 8 bytes for "RIFFdata", before the
        // completion event.
        events_.progress(static_cast<int64_t>(r.body.size() / 2), static_cast<int64_t>(r.body.size()));
        running_ = false;
        events_.state();
    }

  private:
    Events events_;
    std::string address_, redirectHost_;
    std::optional<Reply> pending_;
    bool running_ = false;
    int32_t status_ = 0;
    std::vector<uint8_t> body_;
};

// An Ed25519 key pair made for the test.
class TestKey {
  public:
    // Each instance generates its own key pair; the unique_ptr frees it with EVP_PKEY_free.
    TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}
    // The 32 raw public-key bytes as 64 lowercase hex characters, high nibble first, the form the
    // settings take.
    std::string publicHex() const {
        uint8_t raw[32];
        size_t n = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &n);
        std::string hex;
        static const char* d = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) hex += {d[raw[i] >> 4], d[raw[i] & 15]};
        return hex;
    }
    // Ed25519 signs the message itself, so the context is set up with no digest and one
    // EVP_DigestSign call yields the 64-byte signature.
    std::string sign(const std::string& data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_.get());
        std::string sig(64, '\0');
        size_t n = sig.size();
        EVP_DigestSign(ctx, reinterpret_cast<uint8_t*>(sig.data()), &n,
                       reinterpret_cast<const uint8_t*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        return sig;
    }

  private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

class DownloadFormTest : public sys::testing::TestRootFixture {
  protected:
    // Binds every service to fixture state: the text lookup returns the key except for
    // M_PROGEND_TITLE, askYesNo records prompt and title and answers answerYes, and run records
    // the path and whether that file exists at the moment, starting the program only when
    // runPackage is set.
    DownloadServices services() {
        return {window,
                [this] { return playing; },
                [this] { calls.push_back("AllStop"); },
                [](const std::string& key) { return key == "M_PROGEND_TITLE" ? std::string("Yaxo") : key; },
                [this](const std::string& prompt, const std::string& title) {
                    calls.push_back("ask:" + prompt + "|" + title);
                    return answerYes;
                },
                [this](const std::string& native) {
                    ran.push_back(native);
                    ranThere.push_back(sys::readNativeFile(native).has_value());
                    return runPackage ? sys::spawnProgram(native, {}).started : true;
                },
                [this](const std::string& line) { logged.push_back(line); },
                [this](const std::string& text, const std::string& title) { told.push_back(title + ": " + text); },
                [this] { return now; }};
    }
    // offer goes to the form by reference and the form can clear it; the offer test expects it
    // false after a declined offer.
    std::unique_ptr<DownloadForm> form(UpdateSettings settings = {}) {
        return std::make_unique<DownloadForm>(http, services(), std::move(settings), offer);
    }
    // Sorted, so comparisons do not depend on the order the folder is listed in.
    std::vector<std::string> webFiles() {
        std::vector<std::string> names;
        for (const auto& e : sys::listFolder("c:\\WEBWAVES\\*")) names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    ScriptedHttp http;
    fakes::ScriptedProgressWindow window;
    // playing makes offer ticks not count, answerYes answers every question, and offer is the flag
    // the form clears once it has asked.
    bool playing = false, answerYes = true, runPackage = false, offer = true;
    std::vector<std::string> calls, ran, logged, told;
    std::vector<bool> ranThere;           // whether the package file existed when it was started
    // Unix seconds the form gets as its clock; a signature expiring at exactly this value counts
    // as expired.
    int64_t now = 1'767'225'600;          // 2026-01-01T00:00:00Z
};

// The written name must decode %20 to a space and drop the query.
constexpr const char* kSound = "http://example.test/drums/Kick%201.wav?x=1";

TEST_F(DownloadFormTest, OnlyASuccessIsWrittenAndAnyOtherAnswerIsRetriedOnce) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        bool written;
        size_t gets;
    };
    // Each case lists the replies in order, whether a file results and how many GETs run: any
    // answer but 200, a redirect with a page or a connection error included, gets exactly one
    // retry, and a first 200 needs no second GET.
    const std::vector<Case> cases = {
        {"200", {{200, "RIFFdata"}}, true, 1},
        {"404 then 200", {{404, "nf"}, {200, "RIFFdata"}}, true, 2},
        {"404, 404", {{404, "nf"}, {404, "nf"}}, false, 2},
        {"500, 403", {{500, "oops"}, {403, "denied"}}, false, 2},
        {"portal 302 then 500", {{302, "<html>login</html>"}, {500, "x"}}, false, 2},
        {"two errors", {{0, "", true}, {0, "", true}}, false, 2},
        {"error then 200", {{0, "", true}, {200, "RIFFdata"}}, true, 2},
    };
    for (const Case& c : cases) {
        // A new root per case, so a file left by an earlier case cannot push the name to "Kick 1
        // (2).wav".
        sys::testing::ScopedTestRoot root;
        // The form holds http by reference, so the same object is reset by assignment rather than
        // replaced.
        http = ScriptedHttp{};
        http.replies[kSound] = std::deque<Reply>(c.replies.begin(), c.replies.end());
        auto f = form();
        const std::string written = f->downloadFromWeb(kSound, "c:\\WEBWAVES\\");
        EXPECT_EQ(http.gets.size(), c.gets) << c.name;
        EXPECT_EQ(!written.empty(), c.written) << c.name;
        EXPECT_EQ(f->targetFile, written) << c.name;
        if (c.written) {
            EXPECT_EQ(written, "c:\\WEBWAVES\\Kick 1.wav") << c.name;
            const auto bytes = sys::readWholeFile(written);
            ASSERT_TRUE(bytes) << c.name;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "RIFFdata") << c.name;
            // Only the final name remains; no partial file is left beside it.
            EXPECT_EQ(webFiles(), std::vector<std::string>{"Kick 1.wav"}) << c.name << ": no part file is left";
        } else {
            EXPECT_TRUE(webFiles().empty()) << c.name;
            EXPECT_TRUE(f->failed()) << c.name;
        }
        // The progress window must be closed by the job as often as it was shown, whether the
        // download succeeded or not.
        EXPECT_EQ(window.endedByJob, window.modalShows) << c.name << ": the window closes either way";
    }
}

TEST(WebFileName, TakesTheLastSegmentDecodedOnceAndRefusesEscapes) {
    struct Case {
        const char* url;
        const char* name;
    };
    // The last path segment without query or fragment, percent-decoded once; empty for a trailing
    // slash, a decoded slash or backslash, "..", or a leading dot; other characters outside
    // letters, digits, dot, dash, underscore and parentheses become "_", and "%252F" decodes once
    // to "%2F", whose % then becomes "_".
    const Case cases[] = {
        {"http://h/drums/Kick%201.wav?x=1", "Kick 1.wav"},
        {"https://h/a/b/loop.wav#part", "loop.wav"},
        {"http://h/x/", ""},
        {"http://h/a%2F..%2Fb.wav", ""},
        {"http://h/a%5Cb.wav", ""},
        {"http://h/..", ""},
        {"http://h/.bashrc", ""},
        {"http://h/%2e%2e", ""},
        {"http://h/we;ird$na%25me!.wav", "we_ird_na_me_.wav"},
        {"http://h/%252F.wav", "_2F.wav"},
        {"http://h/snare(1)-x_y.WAV", "snare(1)-x_y.WAV"},
    };
    for (const Case& c : cases) EXPECT_EQ(webFileName(c.url), c.name) << c.url;
    // A 304-character name is cut to 120 characters with the extension kept: 116 letters, then
    // ".wav".
    const std::string longName = webFileName("http://h/" + std::string(300, 'a') + ".wav");
    EXPECT_EQ(longName.size(), 120u);
    EXPECT_EQ(longName.substr(116), ".wav");
}

// loop.wav and loop (2).wav both exist, so the new file takes (3) and neither old file changes.
TEST_F(DownloadFormTest, AnExistingFileIsNeverReplaced) {
    root_.writeNative("WEBWAVES/loop.wav", "old bytes");
    root_.writeNative("WEBWAVES/loop (2).wav", "older bytes");
    http.replies["http://h/loop.wav"] = {{200, "new bytes"}};
    auto f = form();
    EXPECT_EQ(f->downloadFromWeb("http://h/loop.wav", "c:\\WEBWAVES\\"), "c:\\WEBWAVES\\loop (3).wav");
    EXPECT_EQ(root_.readNative("WEBWAVES/loop.wav"), "old bytes");
    EXPECT_EQ(root_.readNative("WEBWAVES/loop (2).wav"), "older bytes");
    EXPECT_EQ(root_.readNative("WEBWAVES/loop (3).wav"), "new bytes");
}

TEST_F(DownloadFormTest, AnAddressWithoutAUsableNameWritesNothing) {
    for (const char* url : {"http://h/dir/", "http://h/a%2F..%2Fb.wav"}) {
        http.replies[url] = {{200, "payload"}};
        auto f = form();
        EXPECT_EQ(f->downloadFromWeb(url, "c:\\WEBWAVES\\"), "") << url;
        EXPECT_TRUE(webFiles().empty()) << url;
    }
}

// The window is closed during the transfer: the form must abort the GET, leaving state() at 0, and
// write nothing.
TEST_F(DownloadFormTest, ClosingTheProgressWindowAbortsAndWritesNothing) {
    http.replies[kSound] = {{200, "RIFFdata"}};
    window.closeBeforeTick = 1;
    auto f = form();
    EXPECT_EQ(f->downloadFromWeb(kSound, "c:\\WEBWAVES\\"), "");
    EXPECT_EQ(http.aborts, 1);
    EXPECT_EQ(http.state(), 0);
    EXPECT_TRUE(webFiles().empty());
}

// A package name with a space and a semicolon, a key of 64 hex characters and running version
// 3.0.0; updateConfigured accepts these settings.
const UpdateSettings kSettings{"updates.example.test", "up date;x.run", std::string(64, 'a'), "3.0.0"};

// Ticks while playing do not count; the eighth idle tick stops playback and asks once; declining
// clears offer and stops the timer, and a later OnlineUpdate neither asks nor fetches.
TEST_F(DownloadFormTest, TheOfferComesOnTheEighthTickWithoutPlaybackAndOnlyOnce) {
    auto f = form(kSettings);
    playing = true;
    for (int i = 0; i < 20; ++i) f->timerTick();
    EXPECT_TRUE(calls.empty()) << "no tick counts while a song plays";
    playing = false;
    answerYes = false;
    for (int i = 0; i < 7; ++i) f->timerTick();
    EXPECT_TRUE(calls.empty());
    f->timerTick();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "AllStop");
    EXPECT_EQ(calls[1], "ask:Download Yaxo Update?|Yaxo Online Update");
    EXPECT_FALSE(offer);
    EXPECT_FALSE(f->offerTimerRuns());
    f->OnlineUpdate();
    for (int i = 0; i < 20; ++i) f->timerTick();
    EXPECT_EQ(calls.size(), 2u) << "declined: no second offer in this run";
    EXPECT_TRUE(http.gets.empty());
}

TEST_F(DownloadFormTest, NoOfferWithoutTheFlagOrWithoutCompleteSettings) {
    {
        offer = false;
        auto f = form(kSettings);
        f->timerTick();
        EXPECT_FALSE(f->offerTimerRuns()) << "without UpdateAngebot the timer stops";
    }
    // Each variant breaks one setting: no host, package or key, an .EXE package, a path in the
    // package name, a key not 64 hex characters long, no running version or one parseVersion
    // rejects.
    UpdateSettings noHost = kSettings, noPackage = kSettings, noKey = kSettings, exe = kSettings, sep = kSettings,
                   shortKey = kSettings, noVersion = kSettings, badVersion = kSettings;
    noHost.host.clear();
    noPackage.package.clear();
    noKey.publicKeyHex.clear();
    exe.package = "rilo3update3.EXE";
    sep.package = "../x.run";
    shortKey.publicKeyHex = "abcd";
    noVersion.runningVersion.clear();
    badVersion.runningVersion = "3.0-beta";
    for (const UpdateSettings& s : {noHost, noPackage, noKey, exe, sep, shortKey, noVersion, badVersion}) {
        // Set again before each form, because an earlier form may have cleared it.
        offer = true;
        EXPECT_FALSE(updateConfigured(s)) << s.package;
        auto f = form(s);
        for (int i = 0; i < 10; ++i) f->timerTick();
        f->OnlineUpdate();
        EXPECT_TRUE(calls.empty()) << s.package;
    }
    EXPECT_TRUE(updateConfigured(kSettings));
}

// The SHA-256 of bytes, in hex.
std::string sha256Hex(const std::string& data) {
    // For SHA-256, EVP_Digest writes 32 bytes and sets n to that count.
    uint8_t digest[32];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest, &n, EVP_sha256(), nullptr);
    std::string hex;
    static const char* d = "0123456789abcdef";
    for (unsigned int i = 0; i < n; ++i) hex += {d[digest[i] >> 4], d[digest[i] & 15]};
    return hex;
}

std::string hexOf(const std::string& bytes) {
    std::string hex;
    static const char* d = "0123456789abcdef";
    // The cast to uint8_t keeps a negative char from sign-extending into the table index.
    for (const char c : bytes) hex += {d[static_cast<uint8_t>(c) >> 4], d[static_cast<uint8_t>(c) & 15]};
    return hex;
}

// What the signed message says about a package.
struct Offer {
    // The defaults name the package in kSettings and a version newer than 3.0.0, with an expiry
    // after the test's now.
    std::string package = "up date;x.run";
    std::string version = "3.1.0";
    std::string expires = "2026-06-30T00:00:00Z";
};

class SignedUpdateTest : public DownloadFormTest {
  protected:
    // Reads the package built for the test from YX_UPDATE_PACKAGE, replaces the settings' key with
    // the test key and points YX_UPDATE_MARKER at a file in the test root that the started package
    // writes; the destructor unsets the variable so later tests do not inherit it.
    SignedUpdateTest() {
        std::ifstream in(YX_UPDATE_PACKAGE, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        package = ss.str();
        settings = kSettings;
        settings.publicKeyHex = key.publicHex();
        marker = root_.native("marker.txt");
        ::setenv("YX_UPDATE_MARKER", marker.c_str(), 1);
    }
    ~SignedUpdateTest() override { ::unsetenv("YX_UPDATE_MARKER"); }
    // https on the settings' host, with the package name percent-encoded: the space as %20, the
    // semicolon as %3B.
    std::string address() const { return "https://updates.example.test/up%20date%3Bx.run"; }
    std::vector<std::string> tempFiles() {
        std::vector<std::string> names;
        for (const auto& e : sys::listFolder(sys::tempFolder() + "*")) names.push_back(e.name);
        return names;
    }
    // The signature file for bytes as the offer describes them, signed by `by`.
    static std::string signatureFile(const std::string& bytes, const Offer& o, const TestKey& by) {
        // Each line ends in LF and the signature covers exactly these bytes, so changing any line
        // after signing, as the tampered case does, invalidates it.
        const std::string message = "yaxo-update 1\npackage " + o.package + "\nversion " + o.version + "\nexpires " +
                                    o.expires + "\nsha256 " + sha256Hex(bytes) + "\n";
        return message + "signature " + hexOf(by.sign(message)) + "\n";
    }
    std::string signatureFile(const Offer& o = {}) const { return signatureFile(package, o, key); }
    // A new HTTP object each time; the signature is served at the package address plus ".sig", and
    // nullopt leaves that address to the 404 default.
    void serve(const std::string& body, const std::optional<std::string>& signature) {
        http = ScriptedHttp{};
        http.replies[address()] = {{200, body}};
        if (signature) http.replies[address() + ".sig"] = {{200, *signature}};
    }
    void runOffer() {
        offer = true;
        auto f = form(settings);
        f->OnlineUpdate();
    }

    TestKey key;
    std::string package, marker;
    UpdateSettings settings;
};

TEST_F(SignedUpdateTest, AValidSignatureStartsThePackageByItsPathAloneAndDeletesIt) {
    ASSERT_FALSE(package.empty());
    serve(package, signatureFile());
    runPackage = true;
    runOffer();
    ASSERT_EQ(ran.size(), 1u) << (logged.empty() ? "" : logged.back());
    EXPECT_TRUE(ranThere[0]);
    EXPECT_TRUE(told.empty());
    // Waits for a line break at index 2 or later: the count "1" ends at index 1, so a second break
    // means argv[0] has been written too.
    ASSERT_TRUE(yx::testing::eventually([&] {
        std::ifstream m(marker);
        std::string all((std::istreambuf_iterator<char>(m)), {});
        return all.find('\n', 2) != std::string::npos;
    }));
    std::ifstream m(marker);
    std::string count, arg0;
    std::getline(m, count);
    std::getline(m, arg0);
    EXPECT_EQ(count, "1") << "no argument but the package's own path";
    EXPECT_EQ(arg0, ran[0]);
    EXPECT_NE(arg0.find("up date;x"), std::string::npos) << "the name reaches the program as one word, no shell";
    EXPECT_TRUE(tempFiles().empty()) << "the started package is deleted";
    // Both the signature GET and the package GET ran with redirects kept on the update host.
    EXPECT_EQ(http.redirectHosts, (std::vector<std::string>{"updates.example.test", "updates.example.test"}))
        << "both transfers keep their redirects on the update host";
}

TEST_F(SignedUpdateTest, AnOlderExpiredForeignOrChangedPackageIsRefusedWithAMessageAndNothingRuns) {
    TestKey other;
    std::string changed = package;
    changed[changed.size() / 2] ^= 1;
    // Each offer differs from the default in one field.
    Offer older, same, expired, otherName, justExpired;
    older.version = "2.9.9";
    same.version = "3.0";
    expired.expires = "2025-12-31T23:59:59Z";
    // Expiry equal to now is refused, so expiry is exclusive at the exact second.
    justExpired.expires = "2026-01-01T00:00:00Z";  // the test's "now"
    otherName.package = "other.run";
    const std::string good = signatureFile();
    std::string tamperedVersion = good;
    // 13 is the length of "version 3.1.0"; the replacement is as long, so only the content differs
    // from what was signed.
    tamperedVersion.replace(tamperedVersion.find("version 3.1.0"), 13, "version 9.1.0");
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> signature;
        const char* told;  // a part of the message shown, "" for none
    };
    // Every refusal logs an "update:" line; all but the missing signature also tell the user once,
    // with the reason, "Nothing was started." and the title prefix.
    const std::vector<Case> cases = {
        {"an older version, validly signed", package, signatureFile(older), "not newer than this program (3.0.0)"},
        {"the running version again", package, signatureFile(same), "not newer"},
        {"an expired signature", package, signatureFile(expired), "expired on 2025-12-31T23:59:59Z"},
        {"expiring this very second", package, signatureFile(justExpired), "expired"},
        {"signed for another package", package, signatureFile(otherName), "not signed for this program"},
        {"a version changed after signing", package, tamperedVersion, "not signed for this program"},
        {"a foreign key", package, signatureFile(package, {}, other), "not signed for this program"},
        {"the bare signature of the bytes", package, key.sign(package), "not signed for this program"},
        {"one changed byte", changed, good, "changed on its way"},
        {"missing signature", package, std::nullopt, ""},
        {"garbage", package, std::string(5000, 'x'), "not signed for this program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.body, c.signature);
        logged.clear();
        told.clear();
        runOffer();
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(tempFiles().empty());
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find("update:"), std::string::npos);
        if (*c.told == '\0') {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
            EXPECT_NE(told[0].find("Nothing was started."), std::string::npos) << told[0];
            EXPECT_EQ(told[0].rfind("Yaxo Online Update: ", 0), 0u) << told[0];
        }
        // A refused signature never fetches the package.
        if (std::string(c.name) != "one changed byte") {
            EXPECT_EQ(std::count(http.gets.begin(), http.gets.end(), address()), 0);
        }
    }
    // The marker was never written, so no package ran in any case.
    EXPECT_FALSE(root_.existsNative("marker.txt"));
}

// With the rule refused, neither the signature nor the package is requested.
TEST_F(SignedUpdateTest, AnHttpObjectThatCannotKeepRedirectsOnTheHostFetchesNothing) {
    serve(package, signatureFile());
    http.canKeepRedirects = false;
    runOffer();
    EXPECT_TRUE(http.gets.empty());
    EXPECT_TRUE(ran.empty());
    // The web drop's downloads have no such rule.
    http.replies[kSound] = {{200, "RIFFdata"}};
    auto f = form();
    EXPECT_FALSE(f->downloadFromWeb(kSound, "c:\\WEBWAVES\\").empty());
    // The web download runs with no redirect host recorded.
    EXPECT_EQ(http.redirectHosts, (std::vector<std::string>{""}));
}

TEST_F(SignedUpdateTest, WhatAnEarlierRunLeftInTheTempFolderGoesAtTheNextStart) {
    const std::string temp = sys::tempFolder();
    // Built so that only names made of the package stem, eight hex digits and ".run" or ".run.sig"
    // are removed; the bare package name, a non-hex suffix, an extra extension and unrelated files
    // stay.
    for (const char* name : {"up date;x0123abcd.run", "up date;x89abcdef.run.sig", "up date;x.run", "other.txt",
                             "up date;xNOTHEX00.run", "up date;x0123abcd.run.keep"})
        ASSERT_TRUE(sys::writeFileAtomic(temp + name, "x", 1)) << name;
    // Building the form alone clears the leftovers.
    auto f = form(settings);
    std::vector<std::string> left = tempFiles();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.txt", "up date;x.run", "up date;x0123abcd.run.keep",
                                              "up date;xNOTHEX00.run"}));
}

TEST(UpdateSignature, AFileMadeByTheSigningScriptIsAccepted) {
    // Made by scripts/sign-update.sh with the openssl command (an independent signer) for the
    // 6-byte package "hello\n" named pkg.run.
    const std::string file =
        "yaxo-update 1\npackage pkg.run\nversion 3.0.1\nexpires 2026-06-30T00:00:00Z\n"
        "sha256 5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03\n"
        "signature c62860001085e73e4043681422c4c34d3ba2575beff6d79862da788d93d950a036e9f15922682a462e9e5499fa8171e7ec"
        "416293ca32c621b802c2747b7cb507\n";
    const UpdateSettings s{"h", "pkg.run", "515c596b29f4acd1da84e688daec5fb29cc498ea65f39d72297ac7a3ecb17d0a", "3.0.0"};
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    // Checked at the test's now, before the expiry the manifest carries.
    const UpdateCheck c = checkUpdateSignature(bytes, s, 1'767'225'600);
    EXPECT_EQ(c.refusal, UpdateRefusal::None);
    EXPECT_EQ(c.manifest.version, "3.0.1");
    EXPECT_EQ(c.manifest.expiresAt, 1'782'777'600) << "2026-06-30T00:00:00Z";
    const std::string hello = "hello\n";
    EXPECT_TRUE(packageMatches(c.manifest, std::vector<uint8_t>(hello.begin(), hello.end())));
    EXPECT_FALSE(packageMatches(c.manifest, std::vector<uint8_t>(hello.begin(), hello.end() - 1)));
    // At exactly the expiry second the signature counts as expired.
    EXPECT_EQ(checkUpdateSignature(bytes, s, 1'782'777'600).refusal, UpdateRefusal::Expired);
    UpdateSettings newer = s;
    newer.runningVersion = "3.0.1";
    // A manifest version equal to the running one is refused as not newer, even with the clock at
    // 0.
    EXPECT_EQ(checkUpdateSignature(bytes, newer, 0).refusal, UpdateRefusal::NotNewer);
    std::vector<uint8_t> crlf;
    for (const char ch : file) {
        if (ch == '\n') crlf.push_back('\r');
        crlf.push_back(static_cast<uint8_t>(ch));
    }
    // Turning each LF into CRLF makes the file malformed rather than merely invalid.
    EXPECT_EQ(checkUpdateSignature(crlf, s, 0).refusal, UpdateRefusal::Malformed) << "LF only";
}

// The signature library is loaded at the first check; where it is missing no signature is
// valid, so nothing would run.
TEST(UpdateSignature, WithoutTheSignatureLibraryNothingIsValid) {
    TestKey key;
    const std::string message = "yaxo-update 1\npackage pkg.run\n";
    const std::string signature = key.sign(message);
    const std::vector<uint8_t> data(message.begin(), message.end());
    const std::vector<uint8_t> signatureBytes(signature.begin(), signature.end());
    // The default library accepts the signature; one built from a library name that cannot be
    // loaded rejects the very same signature.
    EXPECT_TRUE(signatureValid(data, signatureBytes, key.publicHex()));
    SignatureLibrary missing("libyx-no-crypto.so.3");
    EXPECT_FALSE(signatureValid(data, signatureBytes, key.publicHex(), missing));
}

TEST(UpdateVersions, ReadAndCompareNumberByNumber) {
    EXPECT_EQ(parseVersion("3.0.12"), (std::vector<uint32_t>{3, 0, 12}));
    EXPECT_EQ(parseVersion("65535"), (std::vector<uint32_t>{65535}));
    // Rejected: empty parts, non-digit characters, a leading space, a part above 65535, and five
    // parts.
    for (const char* bad : {"", "3.", ".3", "3..0", "3.0-beta", "v3", "65536", "1.2.3.4.5", "123456", " 3"})
        EXPECT_FALSE(parseVersion(bad)) << bad;
    // Parts compare as numbers and missing parts count as zero: {3} equals {3, 0, 0} and {10}
    // beats {9, 99}.
    EXPECT_EQ(compareVersions({3, 1}, {3, 0, 9}), 1);
    EXPECT_EQ(compareVersions({3}, {3, 0, 0}), 0);
    EXPECT_EQ(compareVersions({3, 0, 0}, {3, 0, 1}), -1);
    EXPECT_EQ(compareVersions({10}, {9, 99}), 1) << "numbers, not text";
}

// A composition that forgets one of the form's services fails when the form is built, naming it.
TEST_F(DownloadFormTest, AnEmptyServiceIsRefusedByName) {
    struct Case {
        const char* member;
        void (*empty)(DownloadServices&);
    };
    // Each case empties one service; building the form must throw core::UnboundHook naming
    // "DownloadServices." and that member.
    for (const Case c : {Case{"playing", [](DownloadServices& s) { s.playing = nullptr; }},
                         Case{"askYesNo", [](DownloadServices& s) { s.askYesNo = nullptr; }},
                         Case{"run", [](DownloadServices& s) { s.run = nullptr; }},
                         Case{"tell", [](DownloadServices& s) { s.tell = nullptr; }},
                         Case{"now", [](DownloadServices& s) { s.now = nullptr; }}}) {
        DownloadServices s = services();
        c.empty(s);
        try {
            DownloadForm unbound(http, s, {}, offer);
            ADD_FAILURE() << c.member << " was not refused";
        } catch (const core::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), "DownloadServices." + std::string(c.member) + " is not connected");
        }
    }
}

TEST(UpdateAddress, IsHttpsWithTheNameEncoded) {
    ScriptedHttp http;
    fakes::ScriptedProgressWindow window;
    bool offer = false;
    // Services from RecordingDownloadServices, so no fixture is needed just to build the address.
    RecordingDownloadServices services;
    DownloadForm f(http, services.services(window), kSettings, offer);
    EXPECT_EQ(f.updateAddress(), "https://updates.example.test/up%20date%3Bx.run");
}

}  // namespace
}  // namespace yx::playback
