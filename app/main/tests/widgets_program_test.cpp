// The running program's widget object: after the start the arranger page's slider is made
// and drawn at its page-file value, and a press and drag on its knob (as the mouse routing
// hands them on) moves it in the presented frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/widget_pages.h"
#include "app/playback/song_player.h"
#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

using testing::kKnobYellow;

using testing::PageRun;

class WidgetsProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied());
        program = fs::path(stage.root()) / "Yaxo" / "Yaxo";
        testing::writeWidgetPages(program);
        // The start page sets the master slider from the device's volume, which an earlier
        // program run in this process may have moved (a slider press sets it): start afresh.
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset()) << "the virtual sound device cannot be reset";
    }
    // The first knob-coloured row of the slider's column in a frame, in page rows.
    static int32_t knobRow(const core::Layout& l, const gdi::Surface& f) {
        for (int32_t y = 0; y < 48; ++y)
            if (f.getColor(l.LayoutX + 44, l.LayoutY + y) == kKnobYellow) return y;
        return -1;
    }

    app::testing::StageCopy stage;
    fs::path program;
};

TEST_F(WidgetsProgram, TheMasterSliderShowsAtItsValueAndFollowsADragOnItsKnob) {
    PageRun run;
    core::Layout layout;
    int32_t handle = -1, rowAtStart = -1, rowAfterDrag = -1, valueAfterDrag = -1, pressed = -2;
    run.checks.push_back([&](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
        layout = k.config.layout;
        handle = p.pages().element(core::elementNumber(core::Element::MasterVolume))->ReglerNr - 1;
        rowAtStart = knobRow(layout, f);
    });
    run.steps.push_back([&](ui::StartContext& k, PageBinding& p) {
        // What the mouse routing hands on: a press on the knob, a move 6 pixels down, a release.
        ui::widgets::Grafik_FX& w = k.pages->widgetObject();
        const int32_t x = layout.LayoutX + 44, y = layout.LayoutY + 10;
        pressed = w.MouseDown(1, 0, x, y);
        w.MouseMove(1, 0, x, y + 6);
        w.MouseUp(1, 0, x, y + 6);
        valueAfterDrag = w.ReglerGetWert(handle);
    });
    run.checks.push_back([&](ui::StartContext&, PageBinding&, const gdi::Surface& f) { rowAfterDrag = knobRow(layout, f); });
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.checked, 2);
    EXPECT_GE(handle, 0) << "the page switch made the slider";
    // The start page sets the slider to the master volume (the virtual device's 32767): the
    // knob's top is row 8; 32767 / 24 per pixel, so 6 pixels down is 8192 less.
    EXPECT_EQ(rowAtStart, 8);
    EXPECT_EQ(pressed, handle);
    EXPECT_EQ(valueAfterDrag, 24575);
    EXPECT_EQ(rowAfterDrag, 14);
}

}  // namespace
}  // namespace yx::app
