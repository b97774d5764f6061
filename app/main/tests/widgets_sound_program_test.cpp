// The running program's output level bars: the start mix played through the song player on
// the virtual device (moved by the pacer) lights them on the screen image while the page
// image stays as it was, and the stop leaves them unlit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/core/command_words.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/widget_pages.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// Only a program that never gets its sound going reaches this (sanitisers, a loaded machine).
constexpr auto kMeterPatience = std::chrono::seconds(120);

TEST(WidgetsSound, TheOutputLevelBarsMoveWithTheStartMixAndGoUnlitAtTheStop) {
    app::testing::StageCopy stage;
    const app::testing::SoundStageCheck check = app::testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;
    testing::writeWidgetPages(fs::path(stage.root()) / "Yaxo" / "Yaxo");

    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    std::string failure;
    bool started = false, lit = false, backingTouched = false, unlitAfterStop = false;
    const auto giveUp = std::chrono::steady_clock::now() + kMeterPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        const gui::HWND w = k.mainWindow->handle();
        const core::Layout& l = k.config.layout;
        // The bars sit 32 pixels higher in the 960-pixel layout of most editions.
        const int32_t lift = l.LayoutHoehe == 960 && !k.config.ed.Special() && !k.config.ed.Rilo4() ? 32 : 0;
        auto pixel = [&](bool screen, int32_t x, int32_t y) {
            return gdi::getPixel(screen ? gui::screenDC(w) : gui::backingDC(w), l.LayoutX + x, l.LayoutY - lift + y);
        };
        auto end = [&](std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (!started) {
            started = true;
            auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
            auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
            if (binding == nullptr || tables == nullptr || !partsMade(binding))
                return end("the program has no song player");
            if (!song::MixDateiLesen(tables->context(), "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd)
                return end("the start mix does not load");
            reach(binding).songPlayer().PlayInit("Normal");
            return;
        }
        if (!k.playbackState.playing()) return end("the song stopped by itself");
        // The bars fill from the bottom: the bottom row of either lights with the sound.
        if (pixel(true, 25, 39) == testing::kBarLit || pixel(true, 31, 39) == testing::kBarLit) {
            lit = true;
            backingTouched = pixel(false, 25, 39) != testing::kPageGrey || pixel(false, 31, 39) != testing::kPageGrey;
            k.playbackServices->AllStop(core::stop_word::Normal);
            unlitAfterStop = pixel(true, 25, 8) == testing::kBarUnlit && pixel(true, 25, 39) == testing::kBarUnlit &&
                             pixel(true, 31, 8) == testing::kBarUnlit && pixel(true, 31, 39) == testing::kBarUnlit;
            ui::Schluss(k);
            return;
        }
        if (std::chrono::steady_clock::now() > giveUp) return end("the bars never lit");
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(lit) << failure;
    EXPECT_FALSE(backingTouched) << "the bars go to the screen image only";
    EXPECT_TRUE(unlitAfterStop);
}

}  // namespace
}  // namespace yx::app
