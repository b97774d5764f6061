// The program's message box in the running program, on a copy of the stage: Escape held
// from the start asks the quit question in the skinned box with the language file's text,
// and Return ends the program; without the skin the system box asks the same question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/edition.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/window_watcher.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuitText = "Do you really want to quit?";

// A small English language file and "r2inf" in the stage copy's program folder, under the
// edition's text file name.
void writeTexts(const testing::StageCopy& stage, const ui::StartContext& k) {
    const fs::path program = fs::path(stage.root()) / "Yaxo" / "Yaxo";
    const std::string file = core::ChooseEdition(k.config.ApplicationTitle).TextDatei;
    std::ofstream(program / file, std::ios::binary)
        << "M_QUIT\r\n" << kQuitText << "\r\nM_YES\r\nYes\r\nM_NO\r\nNo\r\nM_OK\r\nOK\r\nM_CANCEL\r\nCancel\r\n"
        << "M_PROGEND_TITLE\r\nYaxo\r\nS_TITLE\r\nYaxo\r\n";
    std::ofstream(program / "r2inf", std::ios::binary) << "\"M_QUIT\",61\r\n\"S_TITLE\",2\r\n";
}

// Keeps the skinned box's frame once it is laid out and answers it with Return.
struct SkinnedBoxCapture {
    testing::WindowWatcher watcher;
    gdi::SurfacePtr frame;
    std::string caption;

    void start() {
        watcher.start("Yx_Box", [this](gui::HWND box) {
            gdi::SurfacePtr f = gui::headless::presentedFrame(box);
            if (!f) return false;  // the box is shown once it is laid out
            frame = f->clone();
            caption = gui::getCaption(box);
            gui::headless::keyUp(gui::VK_ESCAPE);
            gui::headless::pressKey(gui::VK_RETURN);
            return true;
        });
    }
};

bool faceLike(gdi::ColorRef c) {
    return ((c >> 8) & 0xFF) > 52 && (c & 0xFF) > 45;
}

TEST(ProgramMessageBox, EscapeAtTheSplashAsksToQuitInTheSkinnedBox) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    ASSERT_TRUE(fs::exists(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxskn.skn"));
    SkinnedBoxCapture watcher;
    ProgramHooks hooks;
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        writeTexts(stage, k);
        watcher.start();
        // Held since before the main window: its key-down event went nowhere.
        gui::headless::keyDown(gui::VK_ESCAPE);
        gui::pumpOnce();
    });
    int passes = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // The program went on past the splash: the question was not asked, and the run ends.
        ++passes;
        ui::Schluss(k);
    });
    std::vector<gui::headless::ShownBox> systemBoxes;
    hooks.afterRun.subscribe([&](ui::StartContext&) { systemBoxes = gui::headless::shownMessageBoxes(); });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(passes, 0) << "the program ended at the splash";
    EXPECT_TRUE(systemBoxes.empty()) << "the system box is not used";
    ASSERT_TRUE(watcher.frame) << "the skinned box was shown";
    EXPECT_EQ(watcher.caption, "Yaxo");
    const gdi::Surface& f = *watcher.frame;
    EXPECT_EQ(f.width, 466);
    EXPECT_EQ(f.height, 213);

    // The title, white on the accent strip, is centred.
    int32_t first = f.width, last = -1;
    for (int32_t y = 0; y < 26; ++y)
        for (int32_t x = 0; x < f.width; ++x)
            if ((f.getColor(x, y) & 0xFF) > 200 && ((f.getColor(x, y) >> 16) & 0xFF) > 200) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, first) << "a title";
    EXPECT_LE(std::abs((first + last) / 2 - f.width / 2), 4) << first << ".." << last;
    // The text in yellow above the buttons.
    bool yellow = false;
    for (int32_t y = 30; y < 140 && !yellow; ++y)
        for (int32_t x = 0; x < f.width && !yellow; ++x) {
            const gdi::ColorRef c = f.getColor(x, y);
            yellow = (c & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && ((c >> 16) & 0xFF) < 0x60;
        }
    EXPECT_TRUE(yellow);
    // Two button faces in the row at y = 140.
    int faces = 0;
    for (int32_t x = 0, inFace = 0; x < f.width; ++x) {
        const bool face = faceLike(f.getColor(x, 143));
        if (face && !inFace) ++faces;
        inFace = face;
    }
    EXPECT_EQ(faces, 2);
    if (const char* shots = std::getenv("YX_SCREENSHOT_DIR")) {
        const std::vector<uint8_t> bmp = gdi::writeBmp24(f);
        std::ofstream(fs::path(shots) / "skinned_quit_box.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    }
}

TEST(ProgramMessageBox, WithoutTheSkinTheSystemBoxAsks) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    fs::remove(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxskn.skn");
    ProgramHooks hooks;
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        writeTexts(stage, k);
        gui::headless::clearRecords();
        gui::headless::answerMessageBox(gui::IDYES);
        gui::headless::keyDown(gui::VK_ESCAPE);
        gui::pumpOnce();
    });
    std::vector<gui::headless::ShownBox> shown;
    hooks.afterRun.subscribe([&](ui::StartContext&) { shown = gui::headless::shownMessageBoxes(); });
    int passes = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        ++passes;
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(passes, 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, kQuitText);
    EXPECT_EQ(shown[0].caption, "Yaxo");
    EXPECT_EQ(shown[0].type, 260u);
}

}  // namespace
}  // namespace yx::app
