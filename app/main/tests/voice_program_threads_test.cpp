// The robot voice and the vocoder in the running program on a copy of the stage, opened as
// the tool switch opens them: "Robot on" shows the robot voice, a text typed into its text
// field and a click on its WAVE button speak into "voice.wav", which the host files as a
// take, and "Robot off" closes it again before the program ends with the speech control
// released; "Vocoder on" shows the vocoder, whose two dropped waves are vocoded into
// "vocoder.wav" by a click on its SAVE button. The speech library keeps a thread of its own
// until the process ends: this program's own exit, after the robot voice spoke, shows that
// no component library is unloaded under it (that exit once aborted in a futex wait).
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/tool_scene.h"
#include "app/playback/tools/tool_switch.h"
#include "app/playback/tools/voice_hosts.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/kit/text.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;

// The tools' scenes are laid out in units of the 1280 class, 640 wide.
constexpr double kToolSceneUnits = 640;

playback::VoiceHosts& voiceHosts(ui::StartContext& k) {
    return dynamic_cast<PlaybackBinding&>(*k.playbackServices).tools().voices();
}

// The RMS of a WAV file's samples at 44.1 kHz; -1 when it is no readable WAV, and the
// length in seconds.
double waveLoudness(const std::string& file, double& seconds) {
    seconds = 0;
    const auto bytes = sys::readWholeFile(file);
    if (!bytes) return -1;
    const auto samples = snd::decodeMono(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), 44100);
    if (!samples || samples->empty()) return -1;
    double energy = 0;
    for (float s : *samples) energy += static_cast<double>(s) * s;
    seconds = static_cast<double>(samples->size()) / 44100;
    return std::sqrt(energy / static_cast<double>(samples->size()));
}

using Outcome = testing::ToolOutcome;
using VoicePass = testing::ToolPass;

// The robot voice and the vocoder, opened by the tool switch's command in the default edition,
// on a headless screen of the 1280 class and of the 640 class (their scenes at full and at
// half size).
class VoiceProgram : public testing::ToolProgram, public ::testing::WithParamInterface<testing::ScreenSize> {
  protected:
    Outcome runTool(const std::string& onCommand, Tool tool, bool playback::ToolState::*shown,
                    const std::function<void(VoicePass&, int& step)>& steps) {
        return ToolProgram::runTool(testing::ToolOpening::byCommand(onCommand), tool, shown, steps, {}, GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, VoiceProgram,
                         ::testing::Values(testing::ScreenSize{1280, 1024}, testing::ScreenSize{640, 480}),
                         [](const ::testing::TestParamInfo<testing::ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_P(VoiceProgram, RobotOnOpensTheRobotVoiceWhoseTypedTextBecomesASpokenTake) {
    enum Step { TypeText, SpeakWhenTyped, CloseWhenSpoken, AwaitClosed };
    gui::HWND edit = 0;
    const std::string typed = "hello robot";
    const Outcome r = runTool("Robot on", Tool::Robot, &playback::ToolState::robotShown, [&](VoicePass& p, int& step) {
        switch (step) {
            case TypeText:
                edit = testing::findChildOfClass(p.sw.form(ToolForm::Robot).hWnd(), "Edit");
                if (!edit) return p.end("the robot voice shows no text field");
                // The field opens with the start speech's text: the take is to speak only ours.
                gui::widgets::setText(edit, "");
                {
                    const gui::Point in = gui::clientToScreen(edit, {4, 4});
                    gui::headless::click(in.x, in.y);
                }
                gui::headless::typeText(typed);
                step = SpeakWhenTyped;
                return;
            case SpeakWhenTyped: {
                if (gui::widgets::text(edit).find(typed) == std::string::npos) return;
                const gui::HWND scene = testing::sceneWindowOf(p.sw.module(Tool::Robot));
                if (!scene) return p.end("the robot voice has no scene window");
                const gui::Point wave = testing::toolElementCentre(scene, kToolSceneUnits, 96, 264, 72, 24);  // ROBOT_WAVE
                gui::headless::click(wave.x, wave.y);
                step = CloseWhenSpoken;
                return;
            }
            case CloseWhenSpoken: {
                playback::VoiceHosts& v = voiceHosts(p.k);
                if (v.lastTake.empty()) return;
                p.r.take = v.lastTake;
                p.r.loudness = waveLoudness(p.r.take, p.r.seconds);
                p.k.playbackServices->WerkzeugBefehl(core::tool_word::RobotOff);
                step = AwaitClosed;
                return;
            }
            default:
                if (p.sw.state().robotShown) return;
                p.r.closedAgain = true;
                return p.end("");
        }
    });
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(r.layoutWidth, GetParam().width);
    EXPECT_TRUE(kit::equalText(sys::fileNameOf(r.take), "voice.wav")) << r.take;
    EXPECT_GT(r.loudness, 0.01) << "the take is silent or no WAV";
    EXPECT_GT(r.seconds, 0.2);
    EXPECT_LT(r.seconds, 10.0);
    EXPECT_TRUE(r.closedAgain);
}

// What the song shows of the keys: placements selected, and whether it plays.
struct SongSeen {
    int32_t selected = -1;
    bool playing = false;
};

SongSeen songSeen(ui::StartContext& k) {
    SongSeen seen;
    auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
    song::SongContext* s = tables ? &tables->context() : nullptr;
    if (!s) return seen;
    seen.selected = 0;
    for (const song::Spur& track : s->Spuren)
        for (int32_t i = 0; i < track.Anzahl && i < static_cast<int32_t>(track.Slots.size()); ++i)
            seen.selected += track.Slots[static_cast<size_t>(i)].Markiert;
    seen.playing = k.playbackState.playing();
    return seen;
}

// A key as the keyboard gives it: down, the character it types, up.
void typeKey(int vk, char typed) {
    gui::headless::keyDown(vk);
    if (typed) gui::headless::typeText(std::string(1, typed));
    gui::headless::keyUp(vk);
}

void ctrlA() {
    gui::headless::keyDown(gui::VK_CONTROL);
    typeKey('A', 0);
    gui::headless::keyUp(gui::VK_CONTROL);
}

// Keys typed into the robot voice's text field stay there: letters, Space, digits and Ctrl+A
// edit the text and neither play the song nor select its placements; once a click on the
// main window's page takes the keys back, Ctrl+A selects every placement again.
class RobotTextField : public testing::ToolProgram {};

TEST_F(RobotTextField, KeepsTheKeysTypedIntoItUntilAClickOnThePage) {
    enum Step { TypeIntoField, SeeTheField, SeeTheShortcut };
    constexpr testing::ScreenSize kScreen{1280, 1024};  // the page leaves a band below it
    gui::HWND edit = 0;
    const std::string typed = "ed 1";
    std::string fieldText;
    std::pair<int, int> fieldSelection{-1, -1};
    SongSeen whileTyping, afterClick;
    const Outcome r = runTool(
        testing::ToolOpening::byCommand("Robot on"), Tool::Robot, &playback::ToolState::robotShown,
        [&](VoicePass& p, int& step) {
            switch (step) {
                case TypeIntoField: {
                    edit = testing::findChildOfClass(p.sw.form(ToolForm::Robot).hWnd(), "Edit");
                    if (!edit) return p.end("the robot voice shows no text field");
                    if (songSeen(p.k).selected != 0) return p.end("placements are selected at start");
                    gui::widgets::setText(edit, "");
                    const gui::Point in = gui::clientToScreen(edit, {4, 4});
                    gui::headless::click(in.x, in.y);
                    for (char c : typed) typeKey(c == ' ' ? static_cast<int>(gui::VK_SPACE) : kit::upperChar(c), c);
                    ctrlA();
                    step = SeeTheField;
                    return;
                }
                case SeeTheField: {
                    fieldText = gui::widgets::text(edit);
                    fieldSelection = gui::widgets::selection(edit);
                    if (fieldText != typed || fieldSelection.second != static_cast<int>(typed.size())) return;
                    whileTyping = songSeen(p.k);
                    // The band below the page is the main window's own.
                    gui::headless::click(kScreen.width / 2, kScreen.height - 4);
                    ctrlA();
                    step = SeeTheShortcut;
                    return;
                }
                default:
                    afterClick = songSeen(p.k);
                    if (afterClick.selected <= 0) return;
                    p.end("");
            }
        },
        {}, kScreen);
    ASSERT_TRUE(r.failure.empty()) << r.failure << " (field \"" << fieldText << "\", selected " << afterClick.selected << ")";
    EXPECT_EQ(fieldText, typed);
    EXPECT_EQ(fieldSelection, (std::pair<int, int>{0, static_cast<int>(typed.size())})) << "Ctrl+A selects the field's text";
    EXPECT_EQ(whileTyping.selected, 0) << "Ctrl+A in the field selected placements";
    EXPECT_FALSE(whileTyping.playing) << "Space in the field played the song";
    EXPECT_GT(afterClick.selected, 0) << "Ctrl+A after a click on the page";
}

// The user's language as the speech layer takes it (LC_ALL, LC_MESSAGES, LANG; English without).
bool englishLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        const std::string l(v);
        return l == "C" || l.rfind("C.", 0) == 0 || l == "POSIX" || l.rfind("en", 0) == 0;
    }
    return true;
}

// The robot voice opens on the voice of the program's language (English on the demo stage),
// not on the alphabet's first; Esc closes it without the quit question.
TEST_P(VoiceProgram, TheRobotVoiceStartsOnAnEnglishVoiceAndEscClosesIt) {
    if (!englishLocale()) GTEST_SKIP() << "the user's locale is not English";
    enum Step { ReadVoice, PressEscape, AwaitClosed };
    gui::headless::clearRecords();
    std::string voice;
    int voices = 0;
    const Outcome r = runTool("Robot on", Tool::Robot, &playback::ToolState::robotShown, [&](VoicePass& p, int& step) {
        switch (step) {
            case ReadVoice: {
                const gui::HWND list = testing::findChildOfClass(p.sw.form(ToolForm::Robot).hWnd(), "ListBox");
                if (!list) return p.end("the robot voice shows no voice list");
                voices = gui::widgets::itemCount(list);
                if (voices == 0) return;  // not filled yet
                voice = gui::widgets::itemText(list, std::max(0, gui::widgets::curSel(list)));
                step = PressEscape;
                return;
            }
            case PressEscape:
                gui::headless::pressKey(gui::VK_ESCAPE);
                step = AwaitClosed;
                return;
            default:
                if (p.sw.state().robotShown) return;
                p.r.closedAgain = true;
                return p.end("");
        }
    });
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_GT(voices, 1);
    EXPECT_EQ(voice.rfind("English", 0), 0u) << "the robot voice starts on \"" << voice << "\"";
    EXPECT_TRUE(r.closedAgain) << "Esc did not close the robot voice";
    EXPECT_TRUE(gui::headless::shownMessageBoxes().empty()) << "Esc asked a question";
}

// Esc closes the vocoder as it does the robot voice, without the quit question; a press on
// the vocoder's scene first (its Stop button) leaves Esc with the main window all the same.
TEST_P(VoiceProgram, EscClosesTheVocoder) {
    enum Step { PressStop, PressEscape, AwaitClosed };
    gui::headless::clearRecords();
    int passes = 0;
    testing::StepWait closing;
    const Outcome r = runTool("Vocoder on", Tool::Vocoder, &playback::ToolState::vocoderShown, [&](VoicePass& p, int& step) {
        switch (step) {
            case PressStop: {
                if (++passes < 5) return;
                const gui::HWND scene = testing::findChildOfClass(p.sw.form(ToolForm::Vocoder).hWnd(), "YxFrame");
                if (!scene) return p.end("the vocoder form holds no scene window");
                const gui::Rect box = gui::windowRect(scene);
                gui::headless::click(box.left + (box.right - box.left) * 262 / 640, box.top + (box.bottom - box.top) * 345 / 400);
                passes = 0;
                step = PressEscape;
                return;
            }
            case PressEscape:
                if (++passes < 5) return;
                gui::headless::pressKey(gui::VK_ESCAPE);
                passes = 0;
                closing.restart();
                step = AwaitClosed;
                return;
            default:
                if (p.sw.state().vocoderShown) {
                    if (closing.outlasted()) return p.end(testing::StepWait::gaveUp("Esc did not close the vocoder"));
                    return;
                }
                p.r.closedAgain = true;
                return p.end("");
        }
    });
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_TRUE(r.closedAgain) << "Esc did not close the vocoder";
    EXPECT_TRUE(gui::headless::shownMessageBoxes().empty()) << "Esc asked a question";
}

// One second of 16-bit mono PCM at 44.1 kHz from a sample function of the time in seconds.
std::vector<int16_t> oneSecond(double (*f)(double)) {
    std::vector<int16_t> pcm(44100);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(12000 * f(static_cast<double>(i) / 44100));
    return pcm;
}

double sawChord(double t) {
    double s = 0;
    for (double hz : {110.0, 138.6, 164.8}) s += (t * hz - std::floor(t * hz)) * 2 - 1;
    return s / 3;
}

double gatedTone(double t) {
    const bool on = static_cast<int>(t * 8) % 2 == 0;
    return on ? std::sin(2 * 3.141592653589793 * 1000 * t) : 0;
}

TEST_P(VoiceProgram, VocoderOnOpensTheVocoderWhoseDroppedWavesAreVocodedIntoATake) {
    enum Step { DropAndSave, AwaitTake };
    const Outcome r = runTool("Vocoder on", Tool::Vocoder, &playback::ToolState::vocoderShown, [&](VoicePass& p, int& step) {
        switch (step) {
            case DropAndSave: {
                // The host's drop protocol: the carrier above the first view's bottom, the
                // modulator below it.
                const std::string temp = p.k.audio.SpielerTemp;
                const std::string carrier = temp + ".carrier.wav", modulator = temp + ".modulator.wav";
                if (!snd::saveWave(carrier, oneSecond(sawChord), 44100, 1) ||
                    !snd::saveWave(modulator, oneSecond(gatedTone), 44100, 1))
                    return p.end("the waves to drop cannot be written");
                for (const auto& [y, file] : {std::pair{std::string("0"), carrier}, std::pair{std::string("100000"), modulator}}) {
                    for (const auto& [word, value] : {std::pair{std::string("YPos"), y}, std::pair{std::string("XPos"), std::string("0")},
                                                      std::pair{std::string("DropName"), sys::fileNameOf(file)},
                                                      std::pair{std::string("Drop"), file}})
                        if (p.sw.ModulBefehl(Tool::Vocoder, word, value).isFailed()) return p.end("the vocoder takes no " + word);
                }
                const gui::HWND scene = testing::sceneWindowOf(p.sw.module(Tool::Vocoder));
                if (!scene) return p.end("the vocoder has no scene window");
                const gui::Point save = testing::toolElementCentre(scene, kToolSceneUnits, 16 + 72 * 2, 336, 64, 24);  // VOCODER_SAVE
                gui::headless::click(save.x, save.y);
                step = AwaitTake;
                return;
            }
            default: {
                playback::VoiceHosts& v = voiceHosts(p.k);
                if (v.lastTake.empty()) return;
                p.r.take = v.lastTake;
                p.r.loudness = waveLoudness(p.r.take, p.r.seconds);
                return p.end("");
            }
        }
    });
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(r.layoutWidth, GetParam().width);
    EXPECT_TRUE(kit::equalText(sys::fileNameOf(r.take), "vocoder.wav")) << r.take;
    EXPECT_GT(r.loudness, 0.001) << "the take is silent or no WAV";
    EXPECT_NEAR(r.seconds, 1.0, 0.1) << "the take is as long as the modulator";
}

}  // namespace
}  // namespace yx::app
