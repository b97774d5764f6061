// The download form over a scripted HTTP object and the modal progress window on virtual
// time: which answers are written, the names files get, cancelling, the update offer and
// the signed update.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "app/playback/download_form.h"
#include "app/playback/fakes/progress_window_fake.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::playback {
namespace {

struct Reply {
    int32_t status = 200;
    std::string body;
    bool error = false;
};

class ScriptedHttp : public HttpObject {
  public:
    std::map<std::string, std::deque<Reply>> replies;  // by address; a missing one answers 404
    std::vector<std::string> gets;
    int aborts = 0, resets = 0;

    void setEvents(Events e) override { events_ = std::move(e); }
    void reset() override { ++resets; }
    void setAddress(const std::string& url) override { address_ = url; }
    void startGet() override {
        gets.push_back(address_);
        running_ = true;
        auto& q = replies[address_];
        if (q.empty()) {
            pending_ = Reply{404, "<html>not found</html>"};
        } else {
            pending_ = q.front();
            q.pop_front();
        }
    }
    void abort() override {
        ++aborts;
        running_ = false;
        pending_.reset();
    }
    int32_t state() override { return running_ ? 1 : 0; }
    int32_t statusCode() override { return status_; }
    const std::vector<uint8_t>& body() override { return body_; }
    void deliverEvents() override {
        if (!pending_) return;
        const Reply r = *pending_;
        pending_.reset();
        if (r.error) {
            running_ = false;
            events_.error(12029, "cannot connect");
            return;
        }
        body_.assign(r.body.begin(), r.body.end());
        status_ = r.status;
        events_.progress(static_cast<int64_t>(r.body.size() / 2), static_cast<int64_t>(r.body.size()));
        running_ = false;
        events_.state();
    }

  private:
    Events events_;
    std::string address_;
    std::optional<Reply> pending_;
    bool running_ = false;
    int32_t status_ = 0;
    std::vector<uint8_t> body_;
};

// An Ed25519 key pair made for the test.
class TestKey {
  public:
    TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}
    std::string publicHex() const {
        uint8_t raw[32];
        size_t n = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &n);
        std::string hex;
        static const char* d = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) hex += {d[raw[i] >> 4], d[raw[i] & 15]};
        return hex;
    }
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
                    return runPackage ? sys::spawnProgram(native, {}).started : true;
                },
                [this](const std::string& line) { logged.push_back(line); }};
    }
    std::unique_ptr<DownloadForm> form(UpdateSettings settings = {}) {
        return std::make_unique<DownloadForm>(http, services(), std::move(settings), offer);
    }
    std::vector<std::string> webFiles() {
        std::vector<std::string> names;
        for (const auto& e : sys::listFolder("c:\\WEBWAVES\\*")) names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    ScriptedHttp http;
    fakes::ScriptedProgressWindow window;
    bool playing = false, answerYes = true, runPackage = false, offer = true;
    std::vector<std::string> calls, ran, logged;
};

constexpr const char* kSound = "http://example.test/drums/Kick%201.wav?x=1";

TEST_F(DownloadFormTest, OnlyASuccessIsWrittenAndAnyOtherAnswerIsRetriedOnce) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;
        bool written;
        size_t gets;
    };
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
        sys::testing::ScopedTestRoot root;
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
            EXPECT_EQ(webFiles(), std::vector<std::string>{"Kick 1.wav"}) << c.name << ": no part file is left";
        } else {
            EXPECT_TRUE(webFiles().empty()) << c.name;
            EXPECT_TRUE(f->failed()) << c.name;
        }
        EXPECT_EQ(window.endedByJob, window.modalShows) << c.name << ": the window closes either way";
    }
}

TEST(WebFileName, TakesTheLastSegmentDecodedOnceAndRefusesEscapes) {
    struct Case {
        const char* url;
        const char* name;
    };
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
    const std::string longName = webFileName("http://h/" + std::string(300, 'a') + ".wav");
    EXPECT_EQ(longName.size(), 120u);
    EXPECT_EQ(longName.substr(116), ".wav");
}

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

TEST_F(DownloadFormTest, ClosingTheProgressWindowAbortsAndWritesNothing) {
    http.replies[kSound] = {{200, "RIFFdata"}};
    window.closeBeforeTick = 1;
    auto f = form();
    EXPECT_EQ(f->downloadFromWeb(kSound, "c:\\WEBWAVES\\"), "");
    EXPECT_EQ(http.aborts, 1);
    EXPECT_EQ(http.state(), 0);
    EXPECT_TRUE(webFiles().empty());
}

const UpdateSettings kSettings{"updates.example.test", "up date;x.run", std::string(64, 'a')};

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
    UpdateSettings noHost = kSettings, noPackage = kSettings, noKey = kSettings, exe = kSettings, sep = kSettings,
                   shortKey = kSettings;
    noHost.host.clear();
    noPackage.package.clear();
    noKey.publicKeyHex.clear();
    exe.package = "rilo3update3.EXE";
    sep.package = "../x.run";
    shortKey.publicKeyHex = "abcd";
    for (const UpdateSettings& s : {noHost, noPackage, noKey, exe, sep, shortKey}) {
        offer = true;
        EXPECT_FALSE(updateConfigured(s)) << s.package;
        auto f = form(s);
        for (int i = 0; i < 10; ++i) f->timerTick();
        f->OnlineUpdate();
        EXPECT_TRUE(calls.empty()) << s.package;
    }
    EXPECT_TRUE(updateConfigured(kSettings));
}

class SignedUpdateTest : public DownloadFormTest {
  protected:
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
    std::string address() const { return "https://updates.example.test/up%20date%3Bx.run"; }
    std::vector<std::string> tempFiles() {
        std::vector<std::string> names;
        for (const auto& e : sys::listFolder(sys::tempFolder() + "*")) names.push_back(e.name);
        return names;
    }
    void runOffer() {
        auto f = form(settings);
        f->OnlineUpdate();
    }

    TestKey key;
    std::string package, marker;
    UpdateSettings settings;
};

TEST_F(SignedUpdateTest, AValidSignatureStartsThePackageByItsPathAlone) {
    ASSERT_FALSE(package.empty());
    http.replies[address()] = {{200, package}};
    http.replies[address() + ".sig"] = {{200, key.sign(package)}};
    runPackage = true;
    runOffer();
    ASSERT_EQ(ran.size(), 1u) << (logged.empty() ? "" : logged.back());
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
}

TEST_F(SignedUpdateTest, ABadMissingOrForeignSignatureRunsNothingAndLeavesNoFile) {
    TestKey other;
    std::string changed = package;
    changed[changed.size() / 2] ^= 1;
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> signature;
    };
    const std::vector<Case> cases = {
        {"bad signature", package, std::string(64, '\x01')},
        {"short signature", package, key.sign(package).substr(0, 63)},
        {"missing signature", package, std::nullopt},
        {"foreign key", package, other.sign(package)},
        {"one changed byte", changed, key.sign(package)},
    };
    for (const Case& c : cases) {
        http = ScriptedHttp{};
        http.replies[address()] = {{200, c.body}};
        if (c.signature) http.replies[address() + ".sig"] = {{200, *c.signature}};
        offer = true;
        logged.clear();
        runOffer();
        EXPECT_TRUE(ran.empty()) << c.name;
        EXPECT_TRUE(tempFiles().empty()) << c.name;
        ASSERT_FALSE(logged.empty()) << c.name;
        EXPECT_NE(logged.back().find("update:"), std::string::npos) << c.name;
    }
    EXPECT_FALSE(root_.existsNative("marker.txt"));
}

TEST(UpdateAddress, IsHttpsWithTheNameEncoded) {
    ScriptedHttp http;
    fakes::ScriptedProgressWindow window;
    bool offer = false;
    DownloadForm f(http, {window, {}, {}, {}, {}, {}, {}}, kSettings, offer);
    EXPECT_EQ(f.updateAddress(), "https://updates.example.test/up%20date%3Bx.run");
}

}  // namespace
}  // namespace yx::playback
