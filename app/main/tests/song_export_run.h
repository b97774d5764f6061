// The fixture of the program tests that export the demo song: a fresh stage copy with sound
// (testing::DemoSoundRun), the song cut to its opening placements so an export takes
// seconds, the export folder and the answers to the program's message boxes; the test's own
// steps run one pass at a time until they finish the run.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/text_slots.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/song/song_model.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"

namespace yx::app {

inline constexpr auto kExportPatience = std::chrono::seconds(300);

// Keeps the placements that start in the song's first bar, so an export takes seconds.
inline void cutToOpening(song::SongContext& s) {
    for (song::Spur& t : s.Spuren) {
        int32_t kept = 0;
        while (kept < t.Anzahl && kept < song::kTrackSlots && t.Slots[static_cast<size_t>(kept)].Pos >= 0 &&
               t.Slots[static_cast<size_t>(kept)].Pos < song::kTicksPerBar)
            ++kept;
        for (int32_t i = kept; i < t.Anzahl && i < song::kTrackSlots; ++i) t.Slots[static_cast<size_t>(i)] = {};
        t.Anzahl = kept;
    }
}

// The steps every export run shares, on the demo song: once the program and its sound are
// ready the song is cut to its opening, the export folder made and the box answers set up;
// then every pass goes to the test's own steps (counted from 0) until they finish the run,
// something fails or the patience runs out.
class SongExportProgram : public testing::DemoSoundRun {
  protected:
    using Steps = std::function<void(ui::StartContext&, PlaybackBinding&, int& step)>;

    void runExport(const Steps& steps) {
        enum { WaitForStart, Running, Done } phase = WaitForStart;
        int step = 0;
        const auto giveUp = std::chrono::steady_clock::now() + kExportPatience;
        auto stop = [&](ui::StartContext& k) {
            phase = Done;
            boxes.reset();
            ui::Schluss(k);
        };
        end_ = [&](ui::StartContext& k, std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            stop(k);
        };
        finish_ = stop;
        hooks.everyPass.clear();  // the last run's observer holds its locals
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (phase == Done) return;
            auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
            if (std::chrono::steady_clock::now() > giveUp)
                return end(k, phase == Running ? "gave up in step " + std::to_string(step) + whereItStands(k, binding)
                                               : "gave up waiting for the start");
            if (phase == WaitForStart) {
                auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
                if (!k.startup.StartFertig || !k.audio.AudioBereit || !tables) return;
                if (!binding || !partsMade(binding)) return end(k, "the program has no export");
                song::SongContext& s = tables->context();
                cutToOpening(s);
                bars = song::ui::songExportBars(s);
                barBytes = s.ed().TaktBytes;
                doneTitle = k.texts->textSlot(core::slotNumber(core::TextSlot::ExportDoneTitle));
                failedTitle = k.texts->textSlot(core::slotNumber(core::TextSlot::ExportFailedTitle));
                sys::createFolderTree(folder);
                boxes = std::make_unique<testing::BoxAnswers>();
                phase = Running;
            }
            steps(k, *binding, step);
        });
        EXPECT_EQ(stage.run(hooks, programOptions), 0);
        end_ = nullptr;
        finish_ = nullptr;
    }
    // What a run that gave up was doing: the export's state, playback and the focused window.
    static std::string whereItStands(ui::StartContext& k, PlaybackBinding* binding) {
        std::string s = " (";
        if (const song::ui::SongExport* e = partsMade(binding) ? &reach(binding).songExport() : nullptr)
            s += "stopping " + std::to_string(e->StopLaeuft) + ", avi " + std::to_string(e->AviExport) + ", ";
        s += "playing " + std::to_string(int(k.playbackState.Spielt));
        const gui::HWND focus = gui::getFocus();
        s += ", focus " + (focus ? gui::className(gui::topLevelOf(focus)) : std::string("none"));
        // Menus and system boxes shown since the export's step began (a box the skinned one
        // fell back to is never seen by the box answers).
        s += ", questions " + std::to_string(gui::headless::shownChoices().size());
        for (const gui::headless::ShownBox& b : gui::headless::shownMessageBoxes())
            s += ", system box \"" + b.caption + "\"";
        s += ")";
        return s;
    }
    // Ends the run from a step: with a failure, or as finished.
    void end(ui::StartContext& k, std::string why) { end_(k, std::move(why)); }
    void finish(ui::StartContext& k) { finish_(k); }

    const std::string folder = "c:\\out\\";
    std::vector<std::string> programOptions;  // e.g. the title that chooses an edition
    std::unique_ptr<testing::BoxAnswers> boxes;
    std::string failure, doneTitle, failedTitle;
    int32_t bars = 0, barBytes = 0;

  private:
    std::function<void(ui::StartContext&, std::string)> end_;
    std::function<void(ui::StartContext&)> finish_;
};

}  // namespace yx::app
