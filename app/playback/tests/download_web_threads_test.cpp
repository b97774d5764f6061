// The download form over the real HTTP object and a local server: a sound lands in the
// folder, an error page does not, and closing the progress window ends the transfer.
#include <gtest/gtest.h>

#include "app/playback/download_form.h"
#include "app/playback/fakes/progress_window_fake.h"
#include "app/playback/web_http.h"
#include "outside/DartWeb/tests/local_http_server.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::playback {
namespace {

// The progress window as the program waits in it: ticks until the job ends it, with the
// transfer's worker running meanwhile in real time.
class RealTimeWindow : public fakes::ScriptedProgressWindow {
  public:
    RealTimeWindow() {
        beforeTick = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        maxTicks = 60000;
    }
};

class DownloadWebTest : public sys::testing::TestRootFixture {
  protected:
    DownloadWebTest()
        : form(http, {window, {}, {}, {}, {}, {}, [this](const std::string& l) { logged.push_back(l); }}, {}, offer) {}

    std::vector<std::string> logged;
    dartweb::testing::LocalHttpServer server;
    WebHttpObject http;
    RealTimeWindow window;
    bool offer = false;
    DownloadForm form;
};

TEST_F(DownloadWebTest, ASoundLandsInTheFolderAndAnErrorPageDoesNot) {
    server.answer("/drums/Kick%201.wav", dartweb::testing::Answer(200, std::string(70000, 'k')));
    server.answer("/gone.wav", dartweb::testing::Answer(500, "<html>error</html>"));
    const std::string written = form.downloadFromWeb(server.url("/drums/Kick%201.wav?x=1"), "c:\\WEBWAVES\\");
    EXPECT_EQ(written, "c:\\WEBWAVES\\Kick 1.wav");
    EXPECT_EQ(root_.readNative("WEBWAVES/Kick 1.wav"), std::string(70000, 'k'));
    EXPECT_EQ(server.requests(), 1);

    EXPECT_EQ(form.downloadFromWeb(server.url("/gone.wav"), "c:\\WEBWAVES\\"), "");
    EXPECT_FALSE(root_.existsNative("WEBWAVES/gone.wav"));
    EXPECT_EQ(server.requests(), 3) << "the error was retried once";
}

TEST_F(DownloadWebTest, ClosingTheProgressWindowEndsTheTransferAndWritesNothing) {
    server.answer("/slow.wav", dartweb::testing::Answer::slow(std::string(4'000'000, 's'), 5, 4096));
    window.closeBeforeTick = 50;
    EXPECT_EQ(form.downloadFromWeb(server.url("/slow.wav"), "c:\\WEBWAVES\\"), "");
    EXPECT_FALSE(http.workerAlive());
    EXPECT_EQ(http.state(), 0);
    EXPECT_FALSE(root_.existsNative("WEBWAVES/slow.wav"));
}

}  // namespace
}  // namespace yx::playback
