// The explorer lists folders and matching files of its folder, enters folders, stays inside
// its data root, and raises ItemDblClick with a file's path.
#include <gtest/gtest.h>

#include "outside/Yx_Explorer/explorer_ctrl.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

class Explorer : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        for (const char* f :
             {"d/b.wav", "d/A.WAV", "d/c.mp3", "d/notes.txt", "d/song.zul", "d/Sub/x.wav", "d/aaa/y.txt"})
            root_.writeNative(f, "x");
        ASSERT_TRUE(hosted.start(com::makeRef<ExplorerCtrl>()));
        ctrl().setDataRoot("c:\\d\\");
    }
    void TearDown() override { hosted.stop(); }
    ExplorerCtrl& ctrl() { return *hosted.ctrl; }
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < ctrl().ItemCount(); ++i) out.push_back(ctrl().Item(i));
        return out;
    }
    com::testing::HostedControl<ExplorerCtrl> hosted;
};

TEST_F(Explorer, ListsFoldersThenMatchingFilesAndEntersFolders) {
    for (const char* p : {"*.mp3", "*.wav", "*.zul", "..\\*"}) ctrl().filterList().Add(p);
    EXPECT_TRUE(ctrl().SetPath(""));
    EXPECT_EQ((std::vector<std::string>{"aaa\\", "Sub\\", "A.WAV", "b.wav", "c.mp3", "song.zul"}), items());
    ctrl().DblClickItem(1);  // Sub
    EXPECT_EQ("c:\\d\\Sub\\", ctrl().Path());
    EXPECT_EQ((std::vector<std::string>{"..\\", "x.wav"}), items());
    ctrl().DblClickItem(0);  // back up
    EXPECT_EQ("c:\\d\\", ctrl().Path());
}

TEST_F(Explorer, StaysInsideItsDataRoot) {
    EXPECT_TRUE(ctrl().SetPath("c:\\d\\Sub"));
    for (const char* p : {"c:\\", "c:\\d\\..", "c:\\d\\Sub\\..\\..\\", "c:\\d\\missing\\"}) {
        EXPECT_FALSE(ctrl().SetPath(p)) << p;
        EXPECT_EQ("c:\\d\\Sub\\", ctrl().Path()) << p;
    }
}

TEST_F(Explorer, ADoubleClickOnAFileRaisesItsPath) {
    std::vector<std::string> raised;
    hosted.host->on("ItemDblClick", [&](std::span<com::Value> args) {
        std::string s;
        (void)args[0].variant().toText(s);
        raised.push_back(s);
    });
    ctrl().filterList().Add("*.wav");
    ASSERT_TRUE(ctrl().SetPath(""));
    ctrl().DblClickItem(2);  // A.WAV
    ctrl().DblClickItem(99);
    EXPECT_EQ((std::vector<std::string>{"c:\\d\\A.WAV"}), raised);
}

}  // namespace
}  // namespace yx::ctl
