// The drag window on the headless screen: the picture of the dragged name, following the
// cursor, the drop on the picture, the press that ends a drag and the drop-only path.
#include <gtest/gtest.h>

#include "app/ui/windows/drag_window.h"
#include "platform/gui/draw/surface.h"
#include "platform/gui/headless.h"
#include "app/ui/windows/testing/recording_drag_window.h"

namespace yx::ui::windows {
namespace {

// The sample list's drawing: the scratch row's name painted as a coloured picture.
class FakePicture : public RecordingDragPicturePort {
  public:
    // A 200 by 40 surface with its own DC stands in for the sample picture; the destructor deletes
    // the DC.
    FakePicture() {
        surface_ = gdi::makeSurface(200, 40, 32);
        dc_ = gdi::createSurfaceDC(surface_);
    }
    ~FakePicture() override { gdi::deleteDC(dc_); }
    void setScratchEntry(int16_t group, int32_t width, const std::string& name, const std::string& name2) override {
        // Keeps the second name so that SampleToHdc can report which name was in the scratch row
        // when it drew.
        calls.push_back("Slot7198(" + std::to_string(group) + "," + std::to_string(width) + "," + name + "," + name2 + ")");
        slotName = name2;
    }
    void SampleToHdc(int32_t sample, int32_t sel) override {
        calls.push_back("SampleToHdc(" + std::to_string(sample) + ")");
        drawnName = slotName;
        // Painting solid green lets a test check by one pixel that the picture was copied into the
        // drag window.
        gdi::fillSolid(dc_, {0, 0, 200, 40}, gdi::rgb(0, 200, 0));
    }
    // 22 differs from the recording twin's 20, so the window height shows that the row height
    // comes from this port.
    int32_t rowHeight() override { return 22; }
    gdi::HDC samplePicture() override { return dc_; }

    std::vector<std::string> calls;
    std::string slotName, drawnName;

  private:
    gdi::SurfacePtr surface_;
    gdi::HDC dc_ = 0;
};

class DragWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(1024, 768);
    }
    void TearDown() override {
        // clearQuit after shutdown keeps the next test's loops from starting with a quit already
        // pending.
        gui::shutdown();
        gui::clearQuit();
    }
    void pump() {
        // Drains the queue until pumpOnce reports nothing more to process.
        while (gui::pumpOnce() > 0) {
        }
    }

    FakePicture picture;
    int events = 0;
    // Every drag event only raises the counter, so a test can count how many events a gesture
    // raised.
    Yx_Drag drag{picture, [this] { ++events; }};
};

TEST_F(DragWindow, TextDragDrawsThePictureFollowsAndDeliversTheTextAlone) {
    gui::headless::mouseMove(300, 200);
    pump();
    drag.StarteSampleDrag("some text");
    // The scratch row is filled with group 12 and width 100, drawn as sample 7198, then emptied
    // again with zeros and empty names.
    EXPECT_EQ(picture.calls, (std::vector<std::string>{"Slot7198(12,100,some text,some text)", "SampleToHdc(7198)",
                                                       "Slot7198(0,0,,)"}));
    EXPECT_EQ(picture.drawnName, "some text");
    const gui::HWND w = drag.hwnd();
    EXPECT_TRUE(drag.IsDragging());
    EXPECT_TRUE(gui::isVisible(w));
    EXPECT_EQ(gui::getCapture(), w);
    EXPECT_EQ(gui::windowRect(w).width(), 100);
    EXPECT_EQ(gui::windowRect(w).height(), 22);
    EXPECT_EQ(gdi::getPixel(gui::backingDC(w), 5, 5), gdi::rgb(0, 200, 0)) << "the sample picture is copied";
    // The grab point round(0.5 x 100 x 15) = 750, round(0.5 x 22 x 15) = 165 lies under the cursor.
    double x = 0, y = 0;
    // Positions are in twips at 15 per pixel; the cursor at 300,200 gives 4500 - 750 = 3750 and
    // 3000 - 165 = 2835.
    drag.GetDragPos(x, y);
    EXPECT_EQ(x, 300 * 15 - 750);
    EXPECT_EQ(y, 200 * 15 - 165);
    // The timer follows the cursor.
    gui::headless::mouseMove(500, 400);
    // The modal loop runs until the follow timer has moved the window under the new cursor
    // position.
    ASSERT_TRUE(gui::runModal([&] {
        drag.GetDragPos(x, y);
        return x == 500 * 15 - 750;
    }));
    EXPECT_EQ(y, 400 * 15 - 165);

    // A drop carrying only text raises one event and leaves the text alone as Data.
    gui::headless::drop(500, 400, {}, "some text");
    pump();
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(gui::isVisible(w));
    EXPECT_EQ(gui::getCapture(), 0);
    ASSERT_TRUE(drag.Data());
    EXPECT_EQ(*drag.Data(), std::vector<std::string>{"some text"});
}

TEST_F(DragWindow, DropsKeepFilesInOrderAndAnEmptyDropKeepsTheOldData) {
    EXPECT_FALSE(drag.Data()) << "none before any drop";
    gui::headless::mouseMove(100, 100);
    pump();
    drag.StarteSampleDrag("c:\\a\\one.wav");
    // The picture shows only the part after the last backslash; the full path goes in as the
    // second name.
    EXPECT_EQ(picture.calls.front(), "Slot7198(12,100,one.wav,c:\\a\\one.wav)");
    gui::headless::drop(100, 100, {"/x/one.wav", "/x/two.wav", "/x/three.wav"});
    pump();
    ASSERT_TRUE(drag.Data());
    ASSERT_EQ(drag.Data()->size(), 3u);
    EXPECT_NE((*drag.Data())[0].find("one.wav"), std::string::npos);
    EXPECT_NE((*drag.Data())[1].find("two.wav"), std::string::npos);
    EXPECT_NE((*drag.Data())[2].find("three.wav"), std::string::npos);
    const auto before = *drag.Data();

    drag.StarteSampleDrag("");
    EXPECT_EQ(picture.drawnName, "Drag") << "an empty name draws Drag";
    EXPECT_EQ(picture.calls.back(), "Slot7198(0,0,,)") << "the scratch row is emptied again";
    // A drop with neither files nor text still raises the event but keeps the earlier Data.
    gui::headless::drop(100, 100, {}, "");
    pump();
    EXPECT_EQ(events, 2) << "a drop with neither files nor text still raises the event";
    ASSERT_TRUE(drag.Data());
    EXPECT_EQ(*drag.Data(), before);
    drag.ClearData();
    EXPECT_FALSE(drag.Data());
}

// The capture routes a press anywhere to the drag window, which ends the drag with exactly one
// event.
TEST_F(DragWindow, APressAnywhereEndsTheDragWithOneEvent) {
    gui::headless::mouseMove(50, 60);
    pump();
    drag.StarteSampleDrag("x");
    gui::headless::click(900, 700);  // far from the window: the capture brings it there
    pump();
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(gui::getCapture(), 0);
    gui::headless::click(50, 60);
    pump();
    EXPECT_EQ(events, 1) << "no drag, no event";
}

TEST_F(DragWindow, DropOnlyTakesTheItemsAtTheDropPointWithoutCapture) {
    // Passing false prepares the picture without starting a drag or taking the capture.
    drag.StarteSampleDrag("c:\\a\\b.wav", false);
    EXPECT_FALSE(drag.IsDragging());
    gui::DropData d;
    d.files = {"c:\\a\\b.wav"};
    d.screen = {321, 123};
    drag.dropOnly(d);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(gui::getCapture(), 0);
    EXPECT_FALSE(gui::isVisible(drag.hwnd()));
    double x = 0, y = 0;
    drag.GetDragPos(x, y);
    // With dropOnly there is no grab offset: the drop point 321,123 becomes 4815,1845 twips.
    EXPECT_EQ(x, 321 * 15);
    EXPECT_EQ(y, 123 * 15);
    EXPECT_EQ(*drag.Data(), std::vector<std::string>{"c:\\a\\b.wav"});
}

// Only the picture text is cut to kDragPictureTextMax; the dropped text keeps its full length.
TEST_F(DragWindow, AHugeTextIsCutForThePictureOnly) {
    const std::string big(kDragPictureTextMax + 100, 'q');
    drag.StarteSampleDrag(big, false);
    EXPECT_EQ(picture.drawnName.size(), kDragPictureTextMax);
    gui::DropData d;
    d.text = big;
    drag.dropOnly(d);
    EXPECT_EQ((*drag.Data())[0].size(), big.size()) << "Data keeps the whole text";
}

}  // namespace
}  // namespace yx::ui::windows
