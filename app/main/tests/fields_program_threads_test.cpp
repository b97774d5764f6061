// The fields that say what is there, in the running program on a copy of the demo stage, each
// read from what the page drew into it: the status field's tempo ("140 BPM" after the start
// and after a mix load alike) and, while the song plays, its time with the word "Bar" and the
// bar; the pad page's 16 pad names and pitches; the groove matrix's 16 row names; the effect
// page's name field after a sample of the list is dropped on the page; the mix field's name
// on every page.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tile_drag.h"
#include "app/main/tests/tool_program.h"
#include "app/song/song_model.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

constexpr auto kFieldsPatience = std::chrono::seconds(180);
// Measured on the pacer's clock from the moment playback is seen; at 2.5 s the time shown still
// lies under ten seconds, so it starts "0:0" as the check after the run requires.
constexpr int64_t kPlayedMs = 2500;

struct Seen {
    std::string afterStart, afterLoad, whilePlaying;
    int32_t loadedTempo = 0;
    // Index i of padNames, padPitches, wantedNames, wantedPitches and matrixNames all belong to
    // pad i + 1: what the page drew beside what the song's pad table holds.
    std::vector<std::string> padNames, padPitches, wantedNames, wantedPitches, matrixNames;
    std::string effectName, droppedName;
    std::string mixAfterLoad;
    std::vector<std::string> mixOnPages;  // the mix field on the pad, matrix and effect pages
};

class FieldsProgram : public testing::DemoSoundRun {};

TEST_F(FieldsProgram, TheStatusPadMatrixAndEffectFieldsSayWhatIsThere) {
    // Pads, Matrix and Effect each sit directly before their reading step, because the shared
    // button case advances by adding one to the step's number; reordering the list would send a
    // click to the wrong reader.
    enum class Step { Start, Play, Playing, Pads, ReadPads, Matrix, ReadMatrix, Effect, Press, Dropping, Done };
    Step step = Step::Start;
    Seen seen;
    // Starts as a reason so that a run ending early still fails; it is cleared only once the
    // dropped sample's name is read.
    std::string failure = "the program never started";
    MixCommandsBinding* mixes = nullptr;
    SampleListBinding* listBinding = nullptr;
    hooks.mixCommands.subscribe([&](MixCommandsBinding& m) { mixes = &m; });
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    // The pacer's milliseconds when the song was first seen playing, the base for how long it has
    // played.
    int64_t pacedAtPlay = 0;
    int wait = 0;
    int32_t dropped = 0;
    std::string fieldBefore;  // the effect page's name field before the drop
    testing::TileDrop drop;
    const auto giveUp = std::chrono::steady_clock::now() + kFieldsPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // Nothing runs before the start is finished, and once Done is set the later passes before
        // the program closes do nothing.
        if (step == Step::Done || !k.startup.StartFertig) return;
        // Records why the run ends, stops playback and closes the program so that stage.run
        // returns.
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        song::ui::MixCommands* commands = mixes ? &mixes->commands() : nullptr;
        if (!pages || !tables || !commands || !listBinding)
            return end("the program's pages, song, mix commands or list are missing");
        const ui::draw::ElementDrawing& drawing = pages->drawing();
        song::SongContext& song = tables->context();
        // Read once per pass and used by the Play and Playing steps.
        const bool playing = k.playbackState.Spielt == playback::PlayState::Playing;
        switch (step) {
            case Step::Start:
                // The status field as drawn straight after the start, before the mix load changes
                // the song.
                seen.afterStart = drawing.shownText(core::elementNumber(core::Element::StatusField));
                commands->LadeDatei = "c:\\mix\\NightDrive.mix";
                // The file to load goes in LadeDatei; a false return from MixLaden ends the run
                // with its reason.
                if (!commands->MixLaden("")) return end("the demo mix NightDrive does not load");
                // The loaded song's own tempo, so the status check after the load holds whatever
                // tempo the mix has.
                seen.loadedTempo = song.Header.Tempo;
                seen.afterLoad = drawing.shownText(core::elementNumber(core::Element::StatusField));
                seen.mixAfterLoad = drawing.shownText(core::elementNumber(core::Element::MixNameField));
                // Space only asks for playback; the Play step waits until the state really reads
                // Playing.
                gui::headless::pressKey(gui::VK_SPACE);
                step = Step::Play;
                return;
            case Step::Play:
                if (!playing) return;
                pacedAtPlay = pacer.pacedMs();
                step = Step::Playing;
                return;
            case Step::Playing:
                // Only a song that is still playing shows its time and bar, so a stop before the
                // read ends the run.
                if (!playing) return end("the song stopped by itself");
                if (pacer.pacedMs() - pacedAtPlay < kPlayedMs) return;
                seen.whilePlaying = drawing.shownText(core::elementNumber(core::Element::StatusField));
                // Playback stops before the page buttons, and the run's later end does not stop it
                // again.
                k.playbackServices->AllStop(core::stop_word::Normal);
                step = Step::Pads;
                return;
            case Step::Pads:
            case Step::Matrix:
            case Step::Effect:
                if (!testing::clickElement(
                        k, step == Step::Pads     ? core::elementNumber(core::Element::PadsButton)
                           : step == Step::Matrix ? core::elementNumber(core::Element::MatrixButton)
                                                  : core::elementNumber(core::Element::EffectButton)))
                    return end("no page button");
                wait = 0;
                // Moves Pads to ReadPads, Matrix to ReadMatrix and Effect to Press.
                step = Step(int(step) + 1);
                return;
            case Step::ReadPads:
                // Waits three passes after the page click (wait was reset there) so the new page
                // has been drawn before its fields are read.
                if (++wait < 3) return;
                seen.mixOnPages.push_back(
                    drawing.shownText(core::elementNumber(core::Element::MixNameField)));
                // The pad table is read from index 1 to 16, matching the drawn fields PadNameFirst
                // + 0 to + 15.
                for (int32_t pad = 1; pad <= 16; ++pad) {
                    seen.padNames.push_back(
                        drawing.shownText(core::elementNumber(core::Element::PadNameFirst) + pad - 1));
                    seen.padPitches.push_back(
                        drawing.shownText(core::elementNumber(core::Element::PadPitchFirst) + pad - 1));
                    seen.wantedNames.push_back(song.PadTabelle[size_t(pad)].Name);
                    seen.wantedPitches.push_back(std::to_string(song.PadTabelle[size_t(pad)].Pitch));
                }
                step = Step::Matrix;
                return;
            case Step::ReadMatrix:
                if (++wait < 3) return;
                seen.mixOnPages.push_back(
                    drawing.shownText(core::elementNumber(core::Element::MixNameField)));
                for (int32_t pad = 1; pad <= 16; ++pad)
                    seen.matrixNames.push_back(
                        drawing.shownText(core::elementNumber(core::Element::MatrixNameFirst) + pad - 1));
                step = Step::Effect;
                return;
            case Step::Press: {
                if (++wait < 3) return;
                song::ui::SampleList& list = listBinding->list();
                // With no tile there is nothing to drop, so the run ends instead of reading kachel
                // 0.
                if (list.KachelAnzahl == 0) return end("no tiles in the list on the effect page");
                seen.mixOnPages.push_back(
                    drawing.shownText(core::elementNumber(core::Element::MixNameField)));
                dropped = list.KachelSample[0];
                // The field's text before the drop lets the Dropping step tell a real change of
                // the field from the old name.
                fieldBefore = drawing.shownText(core::elementNumber(core::Element::EffectSampleField));
                // The full name is Name, a space and Name2; the field may show only its start, as
                // the final checks allow.
                seen.droppedName = song.library.Name[size_t(dropped)] + " " + song.library.Name2[size_t(dropped)];
                // The drop lands on the page above the list, on its name field.
                if (!drop.start(k, list, 0, core::elementNumber(core::Element::EffectSampleField)))
                    return end("no tile");
                step = Step::Dropping;
                return;
            }
            case Step::Dropping:
                // The drop counts as taken only once the page holds the sample and the field's
                // text has changed; the drop decides when to report Lost instead.
                switch (drop.step([&] {
                    return effectSampleOf(k) == dropped &&
                           drawing.shownText(core::elementNumber(core::Element::EffectSampleField)) !=
                               fieldBefore;
                })) {
                    case testing::TileDrop::State::Taken: break;
                    case testing::TileDrop::State::Lost:
                        return end("the effect page did not take the dropped sample, or its name field stayed \"" +
                                   fieldBefore + "\"");
                    // The drag is still under way; it is asked again on the next pass.
                    default: return;
                }
                seen.effectName = drawing.shownText(core::elementNumber(core::Element::EffectSampleField));
                // Success ends the run like end does, but without another stop, since playback
                // stopped after the Playing step.
                failure.clear();
                step = Step::Done;
                ui::Schluss(k);
                return;
            case Step::Done: return;
        }
    });
    // The run's exit code; the reason for any early end is in failure, printed by the next check.
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;

    // One tempo format, the unit after the number.
    EXPECT_EQ(seen.afterStart, "140 BPM");
    EXPECT_EQ(seen.afterLoad, std::to_string(seen.loadedTempo) + " BPM");
    // While playing: minutes, seconds, two spaces, the word "Bar" and the bar.
    EXPECT_EQ(seen.whilePlaying.rfind("0:0", 0), 0u) << seen.whilePlaying;
    EXPECT_NE(seen.whilePlaying.find("  Bar "), std::string::npos) << seen.whilePlaying;
    EXPECT_EQ(seen.whilePlaying.find("Loading"), std::string::npos) << seen.whilePlaying;

    // The mix field keeps the loaded mix's name on every page.
    EXPECT_NE(seen.mixAfterLoad.find("NIGHTDRIVE"), std::string::npos) << seen.mixAfterLoad;
    // One reading each from the pad, matrix and effect pages.
    ASSERT_EQ(seen.mixOnPages.size(), 3u);
    for (const std::string& shown : seen.mixOnPages) EXPECT_EQ(shown, seen.mixAfterLoad);

    // Every pad says its sound and its pitch; the groove matrix's rows say the same names.
    ASSERT_EQ(seen.padNames.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(::testing::Message() << "pad " << i + 1);
        EXPECT_FALSE(seen.wantedNames[i].empty()) << "the start mix's pad has no name";
        EXPECT_FALSE(seen.padNames[i].empty());
        // Only the first three characters are compared, so a drawn name may be cut short or differ
        // after them.
        EXPECT_EQ(seen.padNames[i].substr(0, 3), seen.wantedNames[i].substr(0, 3));
        EXPECT_EQ(seen.padPitches[i], seen.wantedPitches[i]);
        EXPECT_FALSE(seen.matrixNames[i].empty());
        EXPECT_EQ(seen.matrixNames[i].substr(0, 3), seen.wantedNames[i].substr(0, 3));
    }
    // The effect page names the sample dropped on it.
    EXPECT_FALSE(seen.droppedName.empty());
    // The shown name must be a prefix of the full name, e.g. a 6-character field passes when it
    // equals the first 6 characters of the dropped sample's name.
    EXPECT_EQ(seen.effectName, seen.droppedName.substr(0, seen.effectName.size()));
    // An empty or very short field would pass the prefix check trivially, so it must have more
    // than three characters.
    EXPECT_GT(seen.effectName.size(), 3u) << "the effect page's name field says \"" << seen.effectName << "\"";
}

}  // namespace
}  // namespace yx::app
