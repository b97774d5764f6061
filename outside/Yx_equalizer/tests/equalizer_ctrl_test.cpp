// The built equaliser library by its ProgID, hosted on a headless form: band calls round
// trip, a drag and the arrow keys move one band and raise SliderChanged, the colours reach
// the pixels, and the host places and hides it.
#include <gtest/gtest.h>

#include <memory>

#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/com/classes.h"
#include "platform/com/host/gui_site.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::equalizer {
namespace {

// Registers the built library, hosts one control on a 400 x 300 headless form and counts its two
// events.
class EqualiserLibrary : public com::testing::ComRoot {
  protected:
    void SetUp() override {
        ComRoot::SetUp();
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        ASSERT_TRUE(com::registerLibrary(place(YX_EQUALIZER_LIBRARY, sys::programFolder(), "Yx_equalizer")).isOk());
        site_ = std::make_unique<com::GuiControlSite>();
        gui::CreateParams p;
        p.rect = {0, 0, 400, 300};
        form_ = gui::createWindow(p);
        host_ = std::make_unique<com::ControlHost>(*site_, form_);
        host_->on("SliderChanged", [this](std::span<com::Value>) { ++changes_; });
        host_->on("GotFocus", [this](std::span<com::Value>) { ++focuses_; });
        // The control is 200 wide and 96 high at (10, 20), so each band is 20 pixels wide and a
        // 0.5 knob sits at form row 20 + 48.
        ASSERT_TRUE(host_->create(kProgId, {10, 20, 200, 96}).isOk());
    }
    void TearDown() override {
        host_.reset();
        site_.reset();
        gui::shutdown();
        ComRoot::TearDown();
    }
    float band(int16_t b) {
        com::Value r;
        EXPECT_TRUE(host_->call(Band, &r, b).isOk());
        // A reply of -1 means the result was not a number, which no band value can be.
        return static_cast<float>(r.variant().doubleOr(-1));
    }
    void setBand(int16_t b, float v) { EXPECT_TRUE(host_->call(SetBand, nullptr, b, v).isOk()); }
    gdi::ColorRef pixel(int32_t x, int32_t y) {
        gdi::SurfacePtr frame = gui::composeFrame(form_);
        // 0xFFFFFFFF means no frame was composed; none of the tested colours equals it.
        return frame ? frame->getColor(x, y) : 0xFFFFFFFF;
    }
    static void pump() {
        // Handles up to ten pending messages, then makes one more pass for anything the last one
        // posted.
        for (int i = 0; i < 10 && gui::pumpOnce() > 0;) ++i;
        gui::pumpOnce();
    }
    // Headless input takes screen coordinates.
    gui::Point screenOf(int32_t x, int32_t y) { return gui::clientToScreen(form_, {x, y}); }

    std::unique_ptr<com::GuiControlSite> site_;
    gui::HWND form_ = 0;
    std::unique_ptr<com::ControlHost> host_;
    int changes_ = 0, focuses_ = 0;
};

TEST_F(EqualiserLibrary, BandsRoundTripAndStartFlat) {
    for (int16_t b = 0; b < kBands; ++b) EXPECT_FLOAT_EQ(band(b), 0.5f) << b;
    const float values[] = {0.0f, 0.05f, 0.25f, 0.5f, 0.75f, 1.0f, 0.001f, 0.999f, 0.3f, 0.6f};
    for (int16_t b = 0; b < kBands; ++b) setBand(b, values[b]);
    for (int16_t b = 0; b < kBands; ++b) EXPECT_FLOAT_EQ(band(b), values[b]) << b;
    setBand(3, 7.0f);
    EXPECT_FLOAT_EQ(band(3), 1.0f) << "limited to the range";
    setBand(10, 0.2f);  // no such band: nothing changes, nothing fails
    EXPECT_FLOAT_EQ(band(9), 0.6f);
    EXPECT_EQ(changes_, 0) << "the host's own sets raise nothing";
}

TEST_F(EqualiserLibrary, DragOnBandThreeMovesOnlyItAndKeysMoveTheFocusedBand) {
    // Band 3 of 200 px spans x 60..79; the control lies at (10, 20) on the form.
    const gui::Point down = screenOf(10 + 70, 20 + 48), up = screenOf(10 + 70, 20 + 20);
    gui::headless::mouseButton(1, true, down.x, down.y);
    pump();
    gui::headless::mouseMove(up.x, up.y);
    pump();
    gui::headless::mouseButton(1, false, up.x, up.y);
    pump();
    EXPECT_GE(changes_, 1);
    // Only one GotFocus is expected, because focused_ absorbs any further focus notification.
    EXPECT_EQ(focuses_, 1);
    EXPECT_GT(band(3), 0.7f);
    for (int16_t b = 0; b < kBands; ++b) {
        if (b == 3) continue;
        EXPECT_FLOAT_EQ(band(b), 0.5f) << b;
    }
    const int before = changes_;
    const float was = band(3);
    // The drag left focusedBand_ at 3, so the down key lowers band 3 by kKeyStep.
    gui::setFocus(host_->control()->window());
    gui::headless::pressKey(gui::VK_DOWN);
    pump();
    EXPECT_EQ(changes_, before + 1);
    EXPECT_NEAR(band(3), was - 0.05f, 1e-5);
}

TEST_F(EqualiserLibrary, ColoursShowInThePixelsAndTheHostPlacesAndHidesIt) {
    int32_t back = 0x0000FF, fore = 0x00FF00, line1 = 0xFF0000, line2 = 0x00FFFF;  // red, green, blue, yellow
    EXPECT_TRUE(host_->call(PrepareColors, nullptr).isOk());
    ASSERT_TRUE(host_->call(SetColors, nullptr, std::ref(back), std::ref(fore), std::ref(line1), std::ref(line2)).isOk());
    pump();
    // Control point (3, 2) lies above kMargin and shows only the panel.
    EXPECT_EQ(pixel(10 + 3, 20 + 2), gdi::rgb(255, 0, 0)) << "the panel";
    // Control point (5, 48) lies inside band 0's knob, which spans x 2..18 and rows 44..52.
    EXPECT_EQ(pixel(10 + 5, 20 + 48), gdi::rgb(0, 255, 0)) << "band 0's knob at the middle";
    // Control point (10, 15) is on band 0's track at x 9..10, above its knob.
    EXPECT_EQ(pixel(10 + 10, 20 + 15), gdi::rgb(0, 0, 255)) << "band 0's track";
    ASSERT_TRUE(host_->control()->setBounds({100, 150, 200, 96}));
    pump();
    EXPECT_EQ(pixel(100 + 3, 150 + 2), gdi::rgb(255, 0, 0));
    ASSERT_TRUE(host_->control()->show(false));
    pump();
    // Once the control is hidden, its old place no longer shows the panel colour.
    EXPECT_NE(pixel(100 + 3, 150 + 2), gdi::rgb(255, 0, 0));
}

}  // namespace
}  // namespace yx::equalizer
