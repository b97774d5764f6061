// The pan knob: its frame choice, its reading of strips in either row order, and the
// control's events on a hosted window (a drag raises ValueChanged, setting the value by
// dispatch raises nothing).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "outside/Yx_panctrl/pan_knob_ctrl.h"
#include "outside/Yx_panctrl/pan_knob_dispatch.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::ctl {
namespace {

// A strip of 5 frames of 8 x 8 at bpp bytes per pixel, rows padded to 4 bytes; pixel
// (x, visual row y of the whole strip) has the colour x + 16 y + 1 in its blue and green bytes.
std::vector<uint8_t> strip(int bpp, bool bottomUp) {
    const int w = 8, rows = 40;
    const size_t stride = (size_t(w) * size_t(bpp) + 3) & ~size_t(3);
    std::vector<uint8_t> px(stride * rows, 0);
    for (int y = 0; y < rows; ++y) {
        uint8_t* r = px.data() + stride * size_t(bottomUp ? rows - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            r[size_t(x * bpp)] = uint8_t(x + 16 * y + 1);
            r[size_t(x * bpp + 1)] = uint8_t(y);
        }
    }
    return px;
}

std::vector<uint32_t> drawn(const KnobFace& f, int w = 12, int h = 10) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 32);
    EXPECT_TRUE(f.draw(*s));
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(s->getRaw(x, y));
    return out;
}

TEST(KnobFace, FrameFollowsTheValueRoundedHalvesToEven) {
    KnobFace f;
    f.setStrip(8, 8, 61, 1);
    for (auto [v, frame] : {std::pair{0.0f, 0}, {0.5f, 30}, {1.0f, 60}, {2.0f, 60}, {-1.0f, 0}}) {
        f.setValue(v);
        EXPECT_EQ(f.frame(), frame) << v;
    }
    f.setStrip(8, 8, 4, 1);  // 1.5 frames: to the even one
    f.setValue(0.5f);
    EXPECT_EQ(f.frame(), 2);
}

TEST(KnobFace, RowOrderFlagReadsBothStoragesAlikeAndTheWrongFlagUpsideDown) {
    for (int bpp : {3, 4}) {
        const auto up = strip(bpp, true), down = strip(bpp, false);
        KnobFace a, b, wrong;
        a.setFormat(1, bpp);
        a.setStrip(8, 8, 5, reinterpret_cast<intptr_t>(up.data()));
        b.setFormat(0, bpp);
        b.setStrip(8, 8, 5, reinterpret_cast<intptr_t>(down.data()));
        wrong.setFormat(0, bpp);
        wrong.setStrip(8, 8, 5, reinterpret_cast<intptr_t>(up.data()));
        for (KnobFace* f : {&a, &b, &wrong}) f->setValue(0.5f);  // frame 2: strip rows 16..23
        const auto pa = drawn(a);
        EXPECT_EQ(pa, drawn(b)) << bpp;
        // Centred: 2 columns and 1 row of margin; the frame's first row is strip row 16.
        EXPECT_EQ(pa[size_t(1 * 12 + 2)], uint32_t(16 << 8 | (0 + 16 * 16 + 1) % 256)) << bpp;
        EXPECT_EQ(pa[0], 0u);
        // The same bytes read top-down: frame 2 of the flipped strip is rows 23..16 upside down.
        const auto pw = drawn(wrong);
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(pw[size_t((1 + y) * 12 + 2)], pa[size_t((1 + 7 - y) * 12 + 2)]) << bpp << " row " << y;
    }
}

TEST(KnobFace, ClippedToASmallWindowAndNothingWithoutAStrip) {
    const auto up = strip(3, true);
    KnobFace f;
    f.setFormat(1, 3);
    gdi::SurfacePtr none = gdi::makeSurface(4, 4, 32);
    EXPECT_FALSE(f.draw(*none));  // no strip: nothing drawn
    f.setStrip(8, 8, 5, 0);
    EXPECT_FALSE(f.draw(*none));  // nor at address 0
    f.setStrip(8, 8, 5, reinterpret_cast<intptr_t>(up.data()));
    f.setValue(0);
    const auto small = drawn(f, 4, 4);  // the frame's middle 4 x 4
    EXPECT_EQ(small[0], uint32_t(2 << 8 | (2 + 16 * 2 + 1)));
}

TEST(PanKnobControl, ADragRaisesValueChangedAndSettingTheValueRaisesNothing) {
    com::testing::HostedControl<PanKnobCtrl> h;
    ASSERT_TRUE(h.start(com::makeRef<PanKnobCtrl>()));
    const int index = 21;  // as a member of the host's control array
    std::vector<std::pair<int, float>> raised;
    ASSERT_TRUE(h.host->on("ValueChanged", [&](std::span<com::Value> a) {
        float v = 0;
        ASSERT_TRUE(com::detail::fromValue(a[0], v).isOk());
        raised.emplace_back(index, v);
    }));
    ASSERT_TRUE(h.ctrl->setBounds({10, 10, 32, 32}));
    ASSERT_TRUE(h.host->call(ctl::panctrl::SetValue, nullptr, 0.5f).isOk());
    EXPECT_FLOAT_EQ(h.ctrl->face().value(), 0.5f);
    EXPECT_TRUE(raised.empty());

    const gui::Point at = gui::clientToScreen(h.ctrl->window(), {16, 100 + 16});
    const gui::Point start = gui::clientToScreen(h.ctrl->window(), {16, 16});
    gui::headless::mouseButton(1, true, start.x, start.y);
    gui::pumpOnce();
    gui::headless::mouseMove(start.x, start.y - 50);  // a quarter of the range up
    gui::pumpOnce();
    gui::headless::mouseMove(at.x, at.y);  // far down: clamped at 0
    gui::pumpOnce();
    gui::headless::mouseButton(1, false, at.x, at.y);
    gui::pumpOnce();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].first, index);
    EXPECT_FLOAT_EQ(raised[0].second, 0.75f);
    EXPECT_FLOAT_EQ(raised[1].second, 0.0f);
    h.stop();
}

}  // namespace
}  // namespace yx::ctl
