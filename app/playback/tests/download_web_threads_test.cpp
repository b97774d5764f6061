// The download form over the real HTTP object and a local server: a sound lands in the
// folder, an error page does not, and closing the progress window ends the transfer.
#include <gtest/gtest.h>

#include "app/playback/download_form.h"
#include "app/playback/testing/progress_window_fake.h"
#include "app/playback/testing/recording_download_services.h"
#include "app/playback/web_http.h"
#include "outside/DartWeb/tests/local_http_server.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#ifdef YX_DARTWEB_LIBRARY
#include <algorithm>
#include <filesystem>

#include "app/playback/component_http.h"
#include "outside/DartWeb/web_object.h"
#include "platform/com/classes.h"
#include "app/core/testing/refused_hooks.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#endif

namespace yx::playback {
namespace {

// The progress window as the program waits in it: ticks until the job ends it, with the
// transfer's worker running meanwhile in real time.
class RealTimeWindow : public fakes::ScriptedProgressWindow {
  public:
    // Sleeping 1 ms before each tick gives the transfer's worker real time between ticks, and
    // 60000 ticks bound the wait to a minute or more of such sleeps, so a stuck job fails the test
    // instead of hanging it.
    RealTimeWindow() {
        beforeTick = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        maxTicks = 60000;
    }
};

// Members are built in declaration order, so form must stay last: its constructor takes http, the
// services bound to window and offer, and each must already exist when form is built.
class DownloadWebTest : public sys::testing::TestRootFixture {
  protected:
    DownloadWebTest() : form(http, services.services(window), {}, offer) {}

    RecordingDownloadServices services;
    // The reference points into services, so it must follow services in the class.
    std::vector<std::string>& logged = services.logged;
    dartweb::testing::LocalHttpServer server;
    WebHttpObject http;
    RealTimeWindow window;
    bool offer = false;
    DownloadForm form;
};

// A success is asked for once, and a 500 answer writes no file and is asked for a second time
// before the form gives up.
TEST_F(DownloadWebTest, ASoundLandsInTheFolderAndAnErrorPageDoesNot) {
    server.answer("/drums/Kick%201.wav", dartweb::testing::Answer(200, std::string(70000, 'k')));
    server.answer("/gone.wav", dartweb::testing::Answer(500, "<html>error</html>"));
    // The written name shows the query "?x=1" dropped and "%20" turned into a space. The folder's
    // trailing backslash is joined directly to that name.
    const std::string written = form.downloadFromWeb(server.url("/drums/Kick%201.wav?x=1"), "c:\\WEBWAVES\\");
    EXPECT_EQ(written, "c:\\WEBWAVES\\Kick 1.wav");
    EXPECT_EQ(root_.readNative("WEBWAVES/Kick 1.wav"), std::string(70000, 'k'));
    // One request means a successful transfer is not retried.
    EXPECT_EQ(server.requests(), 1);

    EXPECT_EQ(form.downloadFromWeb(server.url("/gone.wav"), "c:\\WEBWAVES\\"), "");
    EXPECT_FALSE(root_.existsNative("WEBWAVES/gone.wav"));
    // The count moves from 1 to 3, so the failing address was requested twice.
    EXPECT_EQ(server.requests(), 3) << "the error was retried once";
}

// Closing the window mid-transfer must stop the worker and return the object to state 0, not only
// the form.
TEST_F(DownloadWebTest, ClosingTheProgressWindowEndsTheTransferAndWritesNothing) {
    server.answer("/slow.wav", dartweb::testing::Answer::slow(std::string(4'000'000, 's'), 5, 4096));
    // The window closes before its 50th tick, which is about 50 ms in with the 1 ms sleeps. That
    // is well before 4,000,000 bytes of a slow answer have been sent.
    window.closeBeforeTick = 50;
    EXPECT_EQ(form.downloadFromWeb(server.url("/slow.wav"), "c:\\WEBWAVES\\"), "");
    EXPECT_FALSE(http.workerAlive());
    EXPECT_EQ(http.state(), 0);
    EXPECT_FALSE(root_.existsNative("WEBWAVES/slow.wav"));
}

#ifdef YX_DARTWEB_LIBRARY
// The HTTP object as the program's component installation leaves it: "DartWeb.dll"
// registered from the program folder, created by its ProgID, called through dispatch.
class DownloadComponentTest : public sys::testing::TestRootFixture {
  protected:
    // The registry is reloaded first so each test starts from what is stored. The component
    // folders are set before registration, and the program folder is created before the library is
    // copied into it. The copy lands as libDartWeb.so, while registration is given the DartWeb.dll
    // path in that folder.
    DownloadComponentTest() {
        sys::regReload();
        com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
        sys::createFolderTree(sys::programFolder());
        const std::string folder = sys::toNative(sys::programFolder()).value_or("");
        std::filesystem::copy_file(YX_DARTWEB_LIBRARY, std::filesystem::path(folder) / "libDartWeb.so",
                                   std::filesystem::copy_options::overwrite_existing);
        registration = com::registerLibrary(sys::withTrailingBackslash(sys::programFolder()) + "DartWeb.dll");
    }
    com::Status registration = com::Status::failed("not run");
    dartweb::testing::LocalHttpServer server;
    RealTimeWindow window;
    bool offer = false;
};

TEST_F(DownloadComponentTest, TheRegisteredObjectCarriesTheDownloadFormsTransfers) {
    ASSERT_TRUE(registration.isOk()) << registration.reason();
    ASSERT_TRUE(com::findClass(dartweb::kWebProgId).has_value());
    ComponentHttpObject http;
    ASSERT_TRUE(http.created()) << http.creation().reason();
    RecordingDownloadServices services;
    DownloadForm form(http, services.services(window), {}, offer);

    // Each byte is i*13 truncated to char. Because 13 is odd, every run of 256 bytes covers all
    // 256 values, including zero. For example, i=0 gives 0 and i=20 gives 260, which truncates to
    // 4.
    std::string body(300000, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13);
    server.answer("/loops/beat.wav", dartweb::testing::Answer(200, body));
    server.answer("/flaky.wav", dartweb::testing::Answer(404, "missing"));
    EXPECT_EQ(form.downloadFromWeb(server.url("/loops/beat.wav"), "c:\\WEBWAVES\\"), "c:\\WEBWAVES\\beat.wav");
    EXPECT_EQ(root_.readNative("WEBWAVES/beat.wav"), body) << "binary bytes pass the dispatch table unchanged";
    EXPECT_TRUE(std::any_of(window.percents.begin(), window.percents.end(), [](double p) { return p > 0; }))
        << "progress events reached the form";

    EXPECT_EQ(form.downloadFromWeb(server.url("/flaky.wav"), "c:\\WEBWAVES\\"), "");
    EXPECT_FALSE(root_.existsNative("WEBWAVES/flaky.wav"));
    // Three requests: beat.wav once, then the 404 answer twice.
    EXPECT_EQ(server.requests(), 3) << "the error event retried once";
    EXPECT_FALSE(http.workerAlive());

    // The redirect rule passes the dispatch table: a redirect to plain http is refused and
    // its target never asked for; a reset lifts the host rule, not the https one.
    server.answer("/moved.wav", dartweb::testing::Answer::redirect(server.url("/loops/beat.wav")));
    // The requests are counted here so that later checks measure only what the redirect asks for.
    const int before = server.requests();
    // The reset comes before the redirect rule is set, because a reset lifts the host rule.
    http.reset();
    http.setAddress(server.url("/moved.wav"));
    ASSERT_TRUE(http.keepRedirectsOn("127.0.0.1:" + std::to_string(server.port())));
    http.startGet();
    // Events are only delivered when deliverEvents is called, so the loop pumps them until the
    // object is idle and the server has been asked.
    EXPECT_TRUE(yx::testing::eventually([&] {
        http.deliverEvents();
        return http.state() == 0 && server.requests() > before;
    }));
    // Exactly one more request means the redirect target was never fetched.
    EXPECT_EQ(server.requests(), before + 1);
    EXPECT_TRUE(http.body().empty());
    const int beforeDownload = server.requests();
    EXPECT_EQ(form.downloadFromWeb(server.url("/moved.wav"), "c:\\WEBWAVES\\"), "");
    EXPECT_FALSE(root_.existsNative("WEBWAVES/moved.wav"));
    // beat.wav still holds the earlier body, so the refused redirect overwrote nothing.
    EXPECT_EQ(root_.readNative("WEBWAVES/beat.wav"), body);
    EXPECT_EQ(server.requests() - beforeDownload, 2) << "the move was asked for (and retried), its http target never";
}

// A transfer nobody hears would end without the form knowing: the handlers are required.
TEST_F(DownloadComponentTest, AMissingHandlerIsRefusedByName) {
    // The handlers do nothing, because only their presence is being checked.
    const auto progress = [](int64_t, int64_t) {};
    const auto error = [](int32_t, const std::string&) {};
    const auto state = [] {};
    using Case = core::testing::RefusalCase<ComponentHttpObject>;
    // Each case leaves one handler null and expects a refusal naming it. The last case starts a
    // transfer with no handlers set and expects the refusal under the progress name.
    core::testing::expectEachRefusedByName(std::vector<Case>{
        {"ComponentHttpObject.events.progress", [&](ComponentHttpObject& h) { h.setEvents({nullptr, error, state}); }},
        {"ComponentHttpObject.events.error", [&](ComponentHttpObject& h) { h.setEvents({progress, nullptr, state}); }},
        {"ComponentHttpObject.events.state", [&](ComponentHttpObject& h) { h.setEvents({progress, error, nullptr}); }},
        {"ComponentHttpObject.events.progress", [](ComponentHttpObject& h) { h.startGet(); }},
    });
}

// After unregistering, creation fails with kClassNotRegistered instead of throwing or crashing.
TEST_F(DownloadComponentTest, AnUnregisteredObjectFailsTheDownloadCleanly) {
    ASSERT_TRUE(com::unregisterLibrary(sys::withTrailingBackslash(sys::programFolder()) + "DartWeb.dll").isOk());
    ComponentHttpObject http;
    EXPECT_FALSE(http.created());
    EXPECT_EQ(http.creation().reason(), com::kClassNotRegistered);
}
#endif

}  // namespace
}  // namespace yx::playback
