// The explorer lists folders and matching files of its folder, enters folders, stays inside
// its data root, and raises ItemDblClick with a file's path.
#include <gtest/gtest.h>

#include "outside/Yx_Explorer/explorer_ctrl.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/gui/gui.h"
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

// The pixels of the form that are not the list's background: what the view writes.
int inkPixels(gui::HWND form, gdi::ColorRef back) {
    for (const gui::HWND child : gui::children(form)) gui::updateWindow(child);
    const gdi::SurfacePtr frame = gui::composeFrame(form);
    if (!frame) return 0;
    int ink = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) ink += frame->getColor(x, y) != back ? 1 : 0;
    return ink;
}

TEST_F(Explorer, AFolderWithNothingToListSaysSoInsteadOfABlankBox) {
    constexpr gdi::ColorRef kBack = 0xC0FFFF;
    ctrl().setHeight(40);
    ctrl().setWidth(200);
    ctrl().setListBackColor(static_cast<int32_t>(kBack));
    ctrl().filterList().Add("*.wav");

    ctrl().setDataRoot("c:\\never\\");  // the data folder before anything was saved
    EXPECT_FALSE(ctrl().SetPath(""));
    EXPECT_EQ("The folder c:\\never\\ does not exist yet.", ctrl().emptyNote());
    EXPECT_GT(inkPixels(hosted.form, kBack), 20) << "the note is drawn";

    ctrl().setDataRoot("c:\\d\\aaa\\");  // holds only a text file
    ASSERT_TRUE(ctrl().SetPath(""));
    EXPECT_EQ(0, ctrl().ItemCount());
    EXPECT_EQ("No files to show in c:\\d\\aaa\\", ctrl().emptyNote());
    EXPECT_GT(inkPixels(hosted.form, kBack), 20);

    ctrl().setDataRoot("c:\\d\\");
    ASSERT_TRUE(ctrl().SetPath(""));
    EXPECT_GT(ctrl().ItemCount(), 0);
}

}  // namespace
}  // namespace yx::ctl
