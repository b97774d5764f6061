// The editor control as the running program meets it: created by ProgID from the stage's
// own registry and libraries on the headless windows layer, loaded with a work file the real
// engine converted from a sample on the virtual sound device, then a mouse drag, a cut, a
// save, an undo and a save again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/main/tests/program_harness.h"
#include "editorctrl/control/editor_dispatch.h"
#include "engine/player/tests/player_fixture.h"
#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::engine::testing {
namespace {

namespace D = ctl::editorctrl;

class EditorOnStage : public PlayerFixture {
protected:
    void TearDown() override {
        // The engine's own root again, for its shutdown.
        ASSERT_TRUE(sys::configureRoot(root_.path().string()));
        PlayerFixture::TearDown();
    }
    static void pump() {
        while (gui::pumpOnce() > 0) {
        }
    }
};

TEST_F(EditorOnStage, DragCutSaveUndoSaveOnAWorkFileOfTheEngine) {
    // The engine converts a sample into its work file, raw 16-bit mono.
    std::vector<int16_t> sample(60000);
    for (size_t i = 0; i < sample.size(); ++i)
        sample[i] = int16_t(std::lround(9000 * std::sin(double(i) * 0.02) + 3000 * std::sin(double(i) * 0.37)) + int(i % 5));
    platform.putFile("c:\\src\\sample.wav", wavImage(sample));
    word("KonvertMode", 3);
    ASSERT_EQ(player().wavToTemp("c:\\src\\sample.wav", playerFile().c_str(), 0, 0, 0, 0, 0), 0);
    word("KonvertMode", 0);
    const std::vector<uint8_t> work = fileBytes(playerFile());
    ASSERT_EQ(work.size(), sample.size() * 2);

    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    ASSERT_TRUE(sys::configureRoot(stage.root()));
    ASSERT_TRUE(sys::writeFileAtomic("c:\\Yaxo\\zul32.tmp", work.data(), work.size()));

    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        auto site = std::make_unique<com::GuiControlSite>();
        gui::CreateParams p;
        p.rect = {0, 0, 600, 300};
        p.style = gui::WS_VISIBLE;
        const gui::HWND form = gui::createWindow(p);
        com::ControlHost host(*site, form);
        ASSERT_TRUE(host.create(D::kProgId, {0, 0, 400, 100}).isOk());
        com::Control* ctrl = host.control();
        ASSERT_NE(ctrl, nullptr);
        pump();
        auto call = [&](D::Dispatch id, auto... a) {
            com::Value r;
            EXPECT_TRUE(host.call(id, &r, a...).isOk()) << id;
            return r.variant().longOr(-1);
        };
        ASSERT_EQ(call(D::LoadMix, std::string("c:\\Yaxo\\zul32.tmp")), 1);

        // 60000 frames on 400 columns: 150 frames a column; columns 100..199 are selected.
        const gui::Point from = gui::clientToScreen(ctrl->window(), {100, 40});
        const gui::Point to = gui::clientToScreen(ctrl->window(), {199, 60});
        gui::headless::mouseButton(1, true, from.x, from.y);
        pump();
        gui::headless::mouseMove(from.x + 50, from.y);
        pump();
        gui::headless::mouseMove(to.x, to.y);
        pump();
        gui::headless::mouseButton(1, false, to.x, to.y);
        pump();

        call(D::Cut);
        ASSERT_EQ(call(D::SaveMix, std::string("c:\\Yaxo\\zul33.tmp")), 1);
        std::vector<uint8_t> expected = work;
        expected.erase(expected.begin() + 15000 * 2, expected.begin() + 30000 * 2);
        EXPECT_EQ(sys::readWholeFile("c:\\Yaxo\\zul33.tmp").value_or(std::vector<uint8_t>{}), expected);

        EXPECT_EQ(call(D::Undo), 1);
        ASSERT_EQ(call(D::SaveMix, std::string("c:\\Yaxo\\zul34.tmp")), 1);
        EXPECT_EQ(sys::readWholeFile("c:\\Yaxo\\zul34.tmp").value_or(std::vector<uint8_t>{}), work);
        host.destroy();
    }
    gui::shutdown();
}

}  // namespace
}  // namespace yx::engine::testing
