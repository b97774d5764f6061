// The wave editor control hosted on the headless windows layer: its dispatch methods, the
// events they raise, the mouse, wheel and keys through the layer, and the window timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "editorctrl/control/editor_ctrl.h"
#include "editorctrl/control/editor_dispatch.h"
#include "editorctrl/engine/tests/editor_test_support.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/gui/headless.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

namespace D = ctl::editorctrl;
using com::Value;

class EditorControl : public sys::testing::TestRootFixture {
protected:
    static constexpr int32_t kWidth = 400, kHeight = 100;

    void SetUp() override {
        EditorDocument::resetShared();
        ASSERT_TRUE(hosted.start(com::makeRef<EditorCtrl>()));
        gui::headless::clearRecords();
        hosted.host->on("OnScrollPosChanged", [this](std::span<Value> a) { log("scroll", a[0]); });
        hosted.host->on("OnZoomChanged", [this](std::span<Value> a) { log("zoom", a[0]); });
        ASSERT_TRUE(ctrl().setBounds({0, 0, kWidth, kHeight}));
        pump();
        ASSERT_NE(ctrl().bitmap(), nullptr);
        ASSERT_EQ(ctrl().bitmap()->width, kWidth);
    }
    void TearDown() override {
        hosted.stop();
        EditorDocument::resetShared();
    }
    static void pump() {
        while (gui::pumpOnce() > 0) {
        }
    }
    EditorCtrl& ctrl() { return *hosted.ctrl; }
    static editor::EditorEngine& engine() { return EditorDocument::shared().engine; }
    void log(const char* name, const Value& v) {
        std::ostringstream s;
        s << name << " " << v.variant().doubleOr(-1);
        events.push_back(s.str());
    }
    // Calls a dispatch id with the arguments and returns its result as a number.
    template <class... A>
    double call(D::Dispatch id, A&&... a) {
        Value r;
        EXPECT_TRUE(hosted.host->call(id, &r, std::forward<A>(a)...).isOk()) << id;
        return r.variant().doubleOr(0);
    }
    // Writes a mono work file of `frames` ramp frames and loads it.
    void loadWork(size_t frames) {
        root_.writeNative("work/doc.raw", editor::testing::bytesOf(editor::testing::ramp(frames)));
        ASSERT_EQ(call(D::LoadMix, std::string("c:\\work\\doc.raw")), 1);
        events.clear();
    }
    struct Range {
        int32_t start, end, total;
    };
    Range scrollPos() {
        Range r{};
        ctrl().getScrollPosX(r.start, r.end, r.total);
        return r;
    }
    // The scroll event's text for a range: the share of the frames outside the view lying before it.
    static std::string scrollText(const Range& r) {
        const double d = double(r.start) + r.total - r.end;
        std::ostringstream s;
        s << "scroll " << (d <= 0 ? 0.0f : float(r.start / d));
        return s.str();
    }
    gui::Point screen(int32_t x, int32_t y) { return gui::clientToScreen(ctrl().window(), {x, y}); }
    bool timerRunning() { return gui::killTimer(ctrl().window(), 1); }  // and stops it

    com::testing::HostedControl<EditorCtrl> hosted;
    std::vector<std::string> events;
};

TEST_F(EditorControl, LoadMixNeedsAReadableFileButNoWindow) {
    // Never hosted nor sized: the document loads all the same.
    auto unsized = com::makeRef<EditorCtrl>();
    root_.writeNative("work/doc.raw", editor::testing::bytesOf(editor::testing::ramp(5000)));
    EXPECT_TRUE(unsized->loadMix("c:\\work\\doc.raw"));
    EXPECT_TRUE(engine().loaded());
    EXPECT_EQ(unsized->bitmap(), nullptr);

    // A missing file: 0, no timer, no events, and the control stays unloaded.
    EXPECT_EQ(call(D::LoadMix, std::string("c:\\work\\missing.raw")), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(timerRunning());
    call(D::ZoomIn);
    EXPECT_TRUE(events.empty()) << "every zoom method waits for a document";

    EXPECT_EQ(call(D::LoadMix, std::string("c:\\work\\doc.raw")), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 0"}));
    EXPECT_TRUE(timerRunning());
    // A later failed load keeps the document.
    EXPECT_EQ(call(D::LoadMix, std::string("c:\\work\\missing.raw")), 0);
    EXPECT_EQ(engine().totals().frames, 5000);
}

// The host loads its work file right after creating the control on its form, before the
// control has had a size and drawn anything: hosted here the same way, on an empty rectangle.
class EditorControlBeforePaint : public sys::testing::TestRootFixture {
protected:
    void SetUp() override {
        EditorDocument::resetShared();
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        site = std::make_unique<com::GuiControlSite>();
        gui::CreateParams p;
        p.rect = {0, 0, 400, 100};
        form = gui::createWindow(p);
        host = std::make_unique<com::ControlHost>(*site, form);
        ctrl = com::makeRef<EditorCtrl>();
        ASSERT_TRUE(host->host(ctrl, {0, 0, 0, 0}).isOk());
    }
    void TearDown() override {
        host.reset();
        ctrl.reset();
        site.reset();
        gui::shutdown();
        EditorDocument::resetShared();
    }
    std::unique_ptr<com::GuiControlSite> site;
    gui::HWND form = 0;
    std::unique_ptr<com::ControlHost> host;
    com::Ref<EditorCtrl> ctrl;
};

TEST_F(EditorControlBeforePaint, LoadMixBeforeTheFirstPaintLoadsAndTheFirstPaintShowsIt) {
    EditorCtrl& c = *ctrl;
    ASSERT_EQ(c.bitmap(), nullptr) << "not drawn yet";
    c.setColorMisc(0x0000FF, 0, 0);
    root_.writeNative("work/doc.raw", editor::testing::bytesOf(editor::testing::ramp(40000)));
    ASSERT_TRUE(c.loadMix("c:\\work\\doc.raw"));
    EXPECT_EQ(EditorDocument::shared().engine.totals().frames, 40000);

    ASSERT_TRUE(c.setBounds({0, 0, 400, 100}));
    while (gui::pumpOnce() > 0) {
    }
    ASSERT_NE(c.bitmap(), nullptr);
    // The first paint shows the document: the cursor at frame 0 and the wave, exactly as a
    // load after the first paint draws them, and the window shows that bitmap.
    const uint8_t* px = c.bitmap()->row(50);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    const std::vector<uint8_t> first(c.bitmap()->bits, c.bitmap()->bits + c.bitmap()->byteSize());
    ASSERT_TRUE(c.loadMix("c:\\work\\doc.raw"));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), c.bitmap()->bits)) << "the first paint differs from a reload";
    const gdi::SurfacePtr frame = gui::composeFrame(form);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getColor(200, 50), c.bitmap()->getColor(200, 50));
    // The wave is there: the ramp's column at the right holds more than the background.
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 100; ++y) colours.insert(uint32_t(c.bitmap()->getColor(390, y)));
    EXPECT_GT(colours.size(), 1u);
    // Edits work on it.
    c.selectAll();
    EditorDocument::shared().engine.selection().selEnd = editor::framesToBars(20000);
    c.cut();
    EXPECT_EQ(EditorDocument::shared().engine.totals().frames, 20000);
}

TEST_F(EditorControl, ZoomValuesOutsideTheScaleAreIgnored) {
    loadWork(441000);
    call(D::SetZoom, 100.5f);
    call(D::SetZoom, -1.0f);
    EXPECT_EQ(call(D::GetZoom), 0);
    EXPECT_TRUE(events.empty());
    call(D::SetZoom, 100.0f);
    EXPECT_EQ(call(D::GetZoom), 100);
    EXPECT_EQ(scrollPos().end - scrollPos().start, 20);
    EXPECT_EQ(events.size(), 1u) << "SetZoom raises the scroll event only";

    // ZoomIn goes past the scale to 401 (reported as 100.25) and stays there.
    call(D::ZoomIn);
    EXPECT_EQ(call(D::GetZoom), 100.25);
    call(D::ZoomIn);
    EXPECT_EQ(call(D::GetZoom), 100.25);
    call(D::SetZoom, 0.75f);
    call(D::ZoomOut);
    EXPECT_EQ(call(D::GetZoom), 0);
}

TEST_F(EditorControl, ScrollPositionsAreOrderedAndClampedAndTheEndFollowsTheZoom) {
    loadWork(441000);
    call(D::SetZoom, 50.0f);  // internal 200
    const int32_t len = int32_t(std::nearbyint(20 * std::pow(22050.0, 199.0 / 399.0)));
    events.clear();
    call(D::SetScrollPosX, 500, 100);
    EXPECT_EQ(scrollPos().start, 100);
    EXPECT_EQ(scrollPos().end, 100 + len);
    EXPECT_EQ(scrollPos().total, 441000);
    // GetScrollPosX answers through its three by-reference parameters.
    Value out[3] = {Value(int32_t{-1}), Value(int32_t{-1}), Value(int32_t{-1})};
    ASSERT_TRUE(hosted.host->invoke(D::GetScrollPosX, out).isOk());
    EXPECT_EQ(out[0].variant().longOr(0), 100);
    EXPECT_EQ(out[1].variant().longOr(0), 100 + len);
    EXPECT_EQ(out[2].variant().longOr(0), 441000);
    call(D::SetScrollPosX, -20, 300);
    EXPECT_EQ(scrollPos().start, 0);
    EXPECT_TRUE(events.empty()) << "SetScrollPosX raises no event";

    call(D::SetScrollPosX, 100000, 200000);
    call(D::ZoomOut);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0], "scroll 0");
    EXPECT_EQ(events[0], scrollText(scrollPos()));
    // Nothing outside the view: 0.
    call(D::SetZoom, 0.0f);
    EXPECT_EQ(events.back(), "scroll 0");
}

TEST_F(EditorControl, EventsOfLoadZoomWheelAndMiddleClick) {
    loadWork(441000);
    call(D::Zoom);  // no selection: the whole document at zoom 0
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 0", "zoom 0"}));
    events.clear();
    const gui::Point p = screen(100, 50);
    gui::headless::wheel(p.x, p.y, 120);
    pump();
    const std::string scrolled = scrollText(scrollPos());
    EXPECT_EQ(events, (std::vector<std::string>{scrolled, "zoom 2", scrolled, "zoom 2"}));
    EXPECT_EQ(call(D::IsChanged), 1);
    EXPECT_EQ(call(D::IsChanged), 0);
    events.clear();
    gui::headless::mouseButton(3, true, p.x, p.y);
    gui::headless::mouseButton(3, false, p.x, p.y);
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"scroll 0", "zoom 0", "scroll 0", "zoom 0"}));
    EXPECT_EQ(call(D::IsChanged), 1);
    // Dispatch zooms do not count as the user's.
    call(D::ZoomIn);
    call(D::Zoom);
    EXPECT_EQ(call(D::IsChanged), 0);
    // With mouse actions off the wheel does nothing.
    call(D::EnableMouseActions, 0);
    events.clear();
    gui::headless::wheel(p.x, p.y, -120);
    pump();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(call(D::IsChanged), 0);
}

TEST_F(EditorControl, CtrlAAndDoubleClickSelectAllButCtrlShiftADoesNot) {
    loadWork(40000);
    gui::setFocus(ctrl().window());
    // The key state is taken when input arrives: the letter is handled before Ctrl goes up.
    auto ctrlKey = [](bool shift) {
        gui::headless::keyDown(gui::VK_CONTROL);
        if (shift) gui::headless::keyDown(gui::VK_SHIFT);
        gui::headless::pressKey('A');
        pump();
        if (shift) gui::headless::keyUp(gui::VK_SHIFT);
        gui::headless::keyUp(gui::VK_CONTROL);
        pump();
    };
    ctrlKey(true);
    EXPECT_FALSE(engine().selection().exists());
    ctrlKey(false);
    EXPECT_TRUE(engine().selection().hasTrackRange());
    EXPECT_DOUBLE_EQ(engine().selection().selEnd, engine().totals().bars);

    // A container that sets the key code to 0 cancels it.
    engine().selection().lastTrack = -1;
    engine().selection().rowFirst = -1;
    hosted.host->on("KeyDown", [](std::span<Value> a) { a[0] = Value(int16_t{0}); });
    ctrlKey(false);
    EXPECT_FALSE(engine().selection().exists());

    const gui::Point p = screen(30, 30);
    gui::headless::click(p.x, p.y);  // the first click of the two
    gui::headless::mouseButton(1, true, p.x, p.y, 2);
    gui::headless::mouseButton(1, false, p.x, p.y, 2);
    pump();
    EXPECT_TRUE(engine().selection().hasTrackRange());
    EXPECT_DOUBLE_EQ(engine().selection().selStart, 0);
}

TEST_F(EditorControl, StopSoundKeepsTheTimerIdSoOnlySetTimerElapseRestartsIt) {
    loadWork(5000);
    call(D::StopSound);
    EXPECT_FALSE(timerRunning());
    call(D::LoadMix, std::string("c:\\work\\doc.raw"));
    EXPECT_FALSE(timerRunning());
    call(D::SetTimerElapse, 20);
    EXPECT_TRUE(timerRunning());
}

TEST_F(EditorControl, ADragSelectsAndTheWindowShowsTheBand) {
    call(D::SetColorMisc, 0x0000FF, 0, 0);
    loadWork(40000);  // 100 frames per column
    // The cursor stands at frame 0, in the colour written blue, green, red.
    const uint8_t* px = ctrl().bitmap()->row(50);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);

    gui::headless::mouseButton(1, true, screen(100, 50).x, screen(100, 50).y);
    gui::headless::mouseMove(screen(150, 50).x, screen(150, 50).y);
    gui::headless::mouseMove(screen(900, 60).x, screen(900, 60).y);  // outside: clamped to the last column
    gui::headless::mouseMove(screen(180, 60).x, screen(180, 60).y);
    gui::headless::mouseButton(1, false, screen(180, 60).x, screen(180, 60).y);
    pump();
    const editor::Selection& s = engine().selection();
    ASSERT_TRUE(s.hasTrackRange());
    EXPECT_EQ(editor::barsToFrames(s.selStart), 10000);
    EXPECT_EQ(editor::barsToFrames(s.selEnd), 18100);
    // What the window shows is the bitmap, band included.
    const gdi::SurfacePtr frame = gui::composeFrame(hosted.form);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getColor(120, 50), ctrl().bitmap()->getColor(120, 50));
    EXPECT_NE(ctrl().bitmap()->getColor(120, 50), ctrl().bitmap()->getColor(90, 50));

    // A refused edit raises nothing: a cut of everything.
    call(D::SelectAll);
    events.clear();
    call(D::Cut);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine().totals().frames, 40000);
    // An accepted one does, and Undo reports that it restored something.
    engine().selection().selEnd = editor::framesToBars(20000);
    call(D::Cut);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(engine().totals().frames, 20000);
    EXPECT_EQ(call(D::Undo), 1);
    EXPECT_EQ(engine().totals().frames, 40000);
    EXPECT_EQ(call(D::Undo), 0);
}

TEST_F(EditorControl, AnEmptySizeKeepsNoBitmap) {
    loadWork(5000);
    ASSERT_TRUE(ctrl().setBounds({0, 0, 0, 0}));
    pump();
    EXPECT_EQ(ctrl().bitmap(), nullptr);
    call(D::ZoomIn);  // draws nothing, divides by nothing
    ASSERT_TRUE(ctrl().setBounds({0, 0, 30, 20}));
    pump();
    ASSERT_NE(ctrl().bitmap(), nullptr);
    EXPECT_EQ(ctrl().bitmap()->stride, gdi::dibStride(30, 24));
}

}  // namespace
}  // namespace yx::ctl
