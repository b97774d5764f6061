// The explorer lists folders and matching files of its folder, enters folders, stays inside
// its data root, and raises ItemDblClick with a file's path.
#include <gtest/gtest.h>

#include "outside/Yx_Explorer/explorer_ctrl.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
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
    static void pump() {
        while (gui::pumpOnce() > 0) {
        }
    }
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

// The pixels of the form below the heading that are not the list's background: what the
// view writes into its entry area.
int inkPixels(gui::HWND form, gdi::ColorRef back) {
    for (const gui::HWND child : gui::children(form)) gui::updateWindow(child);
    const gdi::SurfacePtr frame = gui::composeFrame(form);
    if (!frame) return 0;
    int ink = 0;
    for (int32_t y = ExplorerCtrl::kRowHeight; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) ink += frame->getColor(x, y) != back ? 1 : 0;
    return ink;
}

// A folder with nothing to list says why in a note; the note goes when the host hides it (a
// page or group change) or at the next press on the view, and each new listing says it again.
TEST_F(Explorer, AFolderWithNothingToListSaysSoForAWhile) {
    constexpr gdi::ColorRef kBack = 0xC0FFFF;
    ctrl().setHeight(40);
    ctrl().setWidth(200);
    ctrl().setListBackColor(static_cast<int32_t>(kBack));
    ctrl().filterList().Add("*.wav");
    ctrl().filterList().Add("*.mp3");

    ctrl().setDataRoot("c:\\never\\");  // a start folder that is not there
    EXPECT_FALSE(ctrl().SetPath(""));
    EXPECT_EQ("This folder does not exist.", ctrl().emptyNote());
    EXPECT_TRUE(ctrl().NoteShown());
    EXPECT_GT(inkPixels(hosted.form, kBack), 20) << "the note is drawn";

    ctrl().setDataRoot("c:\\d\\aaa\\");  // holds only a text file
    ASSERT_TRUE(ctrl().SetPath(""));
    EXPECT_EQ(0, ctrl().ItemCount());
    EXPECT_EQ("No folders and no *.wav or *.mp3 files in this folder.", ctrl().emptyNote());
    EXPECT_GT(inkPixels(hosted.form, kBack), 20);
    ctrl().HideNote();
    EXPECT_FALSE(ctrl().NoteShown());
    EXPECT_EQ(inkPixels(hosted.form, kBack), 0) << "the note stayed on the view";

    ASSERT_TRUE(ctrl().SetPath(""));
    EXPECT_TRUE(ctrl().NoteShown());
    gui::headless::click(5, 30);
    pump();
    EXPECT_FALSE(ctrl().NoteShown()) << "a press on the view leaves the note";

    ctrl().setDataRoot("c:\\d\\");
    ASSERT_TRUE(ctrl().SetPath(""));
    EXPECT_GT(ctrl().ItemCount(), 0);
    EXPECT_FALSE(ctrl().NoteShown());
}

// The entries fill columns under the heading; a press marks the entry under it, the wheel
// pages a column on, and a double click opens what is marked.
TEST_F(Explorer, EntriesFillColumnsAndThePressedOneOpens) {
    for (int i = 0; i < 30; ++i) root_.writeNative("many/f" + std::to_string(100 + i) + ".wav", "x");
    ctrl().setWidth(2 * ExplorerCtrl::kColumnWidth);
    ctrl().setHeight(ExplorerCtrl::kRowHeight * 11);  // the heading and ten rows
    ctrl().setDataRoot("c:\\many\\");
    ASSERT_TRUE(ctrl().SetPath(""));
    const int32_t row = ExplorerCtrl::kRowHeight;
    struct Case {
        int32_t x, y, entry;
    } cases[] = {{5, row + 2, 0}, {5, row * 10 + 2, 9}, {ExplorerCtrl::kColumnWidth + 5, row + 2, 10},
                 {5, 4, -1}, {2 * ExplorerCtrl::kColumnWidth + 5, row + 2, -1}};
    for (const Case& c : cases) EXPECT_EQ(ctrl().ItemAt(c.x, c.y), c.entry) << c.x << "," << c.y;
    std::vector<std::string> raised;
    hosted.host->on("ItemDblClick", [&](std::span<com::Value> args) {
        std::string s;
        (void)args[0].variant().toText(s);
        raised.push_back(s);
    });
    gui::headless::wheel(5, row + 2, -120);  // one notch down: the second column first
    pump();
    EXPECT_EQ(ctrl().ItemAt(5, row + 2), 10);
    gui::headless::click(5, row * 2 + 2);
    gui::headless::mouseButton(1, true, 5, row * 2 + 2, 2);
    gui::headless::mouseButton(1, false, 5, row * 2 + 2);
    pump();
    EXPECT_EQ(raised, std::vector<std::string>{"c:\\many\\f111.wav"});
}

}  // namespace
}  // namespace yx::ctl
