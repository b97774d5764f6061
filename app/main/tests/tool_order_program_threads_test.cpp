// One tool module heard after another, as a user goes from tool to tool: the first tool is
// opened by its main-window button, its Play clicked and heard, its Close clicked; then the
// second tool is opened the same way and its Play must be heard too. The vocoder plays waves
// made by sox, and what the device played is measured from outside: its level, and for the
// vocoder its spectrum (the carrier's harmonics shaped by the modulator's tone).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/tests/song_sound.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/tool_scene.h"
#include "app/ui/start/start_context.h"
#include "engine/stretch/tests/spectrum.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;

// A scene element's rectangle in units of the 1280 class.
struct SceneBox {
    int32_t left, top, width, height;
};

// What the test knows of a tool: its main-window button, how it shows, its scene's width
// in units and where its Play and Close buttons lie.
struct ToolFace {
    const char* name;
    Tool tool;
    ToolForm form;
    std::optional<core::Element> button;  // none: the default edition opens it by its command
    std::string_view onCommand;
    bool playback::ToolState::*shown;
    double units;
    SceneBox play, close;
};

const ToolFace kScratch{"scratch", Tool::Scratch, ToolForm::Scratch, core::Element::ScratchButton,
                        core::tool_word::ScratchOn, &playback::ToolState::scratchShown, 800,
                        {48 + 64 * 2, 432, 56, 24}, {752, 16, 32, 24}};
const ToolFace kVocoder{"vocoder", Tool::Vocoder, ToolForm::Vocoder, core::Element::VocoderButton,
                        core::tool_word::VocoderOn, &playback::ToolState::vocoderShown, 640,
                        {16, 336, 64, 24}, {592, 16, 32, 24}};
const ToolFace kRobot{"robot", Tool::Robot, ToolForm::Robot, std::nullopt,
                      core::tool_word::RobotOn, &playback::ToolState::robotShown, 640,
                      {16, 264, 72, 24}, {592, 16, 32, 24}};

struct ToolOrder {
    const ToolFace& first;
    const ToolFace& second;
};

// A level one hears (about -40 dBFS RMS).
constexpr double kAudibleRms = 0.01;
// The modulator's tone: the vocoded sound's strongest partials lie in its band.
constexpr double kModulatorHz = 1500;
constexpr double kCarrierHz = 110;
// What each Play is given to sound: this much heard from its first sound on (a Play that
// sounds too little within the wait's bound is told by the level it is measured at).
constexpr size_t kListenFrames = 44100;
constexpr size_t kSpectrumSize = 16384;

double rmsOf(const std::vector<int16_t>& stereo) {
    double energy = 0;
    for (int16_t v : stereo) energy += static_cast<double>(v) * v;
    return stereo.empty() ? 0 : std::sqrt(energy / static_cast<double>(stereo.size())) / 32768.0;
}

// A carrier (a sawtooth, stereo at 32 kHz) and a modulator (a tone switched on and off, mono at
// 48 kHz) for the vocoder, made by sox; false when sox failed.
bool soxVocoderWaves(const std::string& carrier, const std::string& modulator) {
    const std::optional<std::string> c = sys::toNative(carrier), m = sys::toNative(modulator);
    if (!c || !m) return false;
    const std::string saw = "sox -n -r 32000 -c 2 -b 16 '" + *c + "' synth 2 sawtooth " +
                            std::to_string(kCarrierHz) + " vol 0.5 >/dev/null 2>&1";
    const std::string tone = "sox -n -r 48000 -c 1 -b 16 '" + *m + "' synth 2 sine " + std::to_string(kModulatorHz) +
                             " tremolo 4 100 vol 0.5 >/dev/null 2>&1";
    return std::system(saw.c_str()) == 0 && std::system(tone.c_str()) == 0;
}

// The left channel of interleaved stereo.
std::vector<int16_t> leftOf(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

class ToolOrderProgram : public testing::ToolProgram, public ::testing::WithParamInterface<ToolOrder> {
  protected:
    // One step of the run on one pass: true once it is done (the next step runs on the next
    // pass); a step that fails ends the run, and each waits at most kStepPatience.
    using Step = std::function<bool(testing::ToolPass&)>;

    static gui::HWND sceneOf(testing::ToolPass& p, const ToolFace& t) {
        return testing::findChildOfClass(p.sw.form(t.form).hWnd(), "YxFrame");
    }

    // A click on one of the tool's scene buttons, once the scene is shown.
    Step click(const ToolFace& t, const SceneBox& b) {
        return [this, &t, b](testing::ToolPass& p) {
            const gui::HWND s = sceneOf(p, t);
            if (!s || !gui::isVisible(s)) {
                if (wait_.outlasted())
                    p.end(testing::StepWait::gaveUp(std::string("the ") + t.name + " showed no scene"));
                return false;
            }
            const gui::Point at = testing::toolElementCentre(s, t.units, b.left, b.top, b.width, b.height);
            gui::headless::click(at.x, at.y);
            return true;
        };
    }

    // Play clicked, then what the device plays until there is enough of it, into `into`.
    void playAndHear(std::vector<Step>& steps, const ToolFace& t, std::vector<int16_t>& into) {
        Step play = click(t, t.play);
        steps.push_back([this, play, &into](testing::ToolPass& p) {
            if (!play(p)) return false;
            (void)snd::virtualBackend().takeRecorded();
            into.clear();
            return true;
        });
        steps.push_back([this, &into](testing::ToolPass&) {
            // From the first sound on: a tool may take a while to render what it plays.
            const std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
            const auto sounding = into.empty() ? std::find_if(more.begin(), more.end(), [](int16_t v) { return v != 0; })
                                               : more.begin();
            into.insert(into.end(), sounding, more.end());
            return into.size() >= kListenFrames * 2 || wait_.outlasted();
        });
    }

    // The vocoder's two waves, made by sox, dropped on its views by the host's protocol: the
    // carrier above the first view's bottom, the modulator below it.
    static Step dropVocoderWaves() {
        return [](testing::ToolPass& p) {
            const std::string folder = p.k.config.ProgrammPfad;
            const std::string carrier = folder + "sox-carrier.wav", modulator = folder + "sox-modulator.wav";
            if (!soxVocoderWaves(carrier, modulator)) {
                p.end("sox made no waves");
                return false;
            }
            for (const auto& [y, file] :
                 {std::pair{std::string("0"), carrier}, std::pair{std::string("100000"), modulator}})
                for (const auto& [word, value] :
                     {std::pair{std::string("YPos"), y}, std::pair{std::string("XPos"), std::string("0")},
                      std::pair{std::string("DropName"), sys::fileNameOf(file)}, std::pair{std::string("Drop"), file}})
                    if (p.sw.ModulBefehl(Tool::Vocoder, word, value).isFailed()) {
                        p.end("the vocoder takes no " + word);
                        return false;
                    }
            return true;
        };
    }

    // Waits until the tool's shown flag is `shown` (and, shown, its module exists).
    Step await(const ToolFace& t, bool shown) {
        return [this, &t, shown](testing::ToolPass& p) {
            if ((p.sw.state().*(t.shown)) == shown && (!shown || p.sw.module(t.tool))) return true;
            if (wait_.outlasted())
                p.end(testing::StepWait::gaveUp(std::string("the ") + t.name + (shown ? " did not open" : " did not close")));
            return false;
        };
    }

    struct Heard {
        std::vector<int16_t> first, second;
    };

    Heard run() {
        const ToolOrder order = GetParam();
        Heard h;
        std::vector<Step> steps;
        if (order.first.tool == Tool::Vocoder) steps.push_back(dropVocoderWaves());
        playAndHear(steps, order.first, h.first);
        steps.push_back(click(order.first, order.first.close));
        steps.push_back(await(order.first, false));
        steps.push_back([&order](testing::ToolPass& p) {
            if (order.second.button) {
                if (!testing::clickElement(p.k, core::elementNumber(*order.second.button)))
                    p.end(std::string("no button for the ") + order.second.name);
            } else {
                p.k.playbackServices->WerkzeugBefehl(std::string(order.second.onCommand));
            }
            return true;
        });
        steps.push_back(await(order.second, true));
        if (order.second.tool == Tool::Vocoder) steps.push_back(dropVocoderWaves());
        playAndHear(steps, order.second, h.second);
        size_t next = 0;
        bool shown = false;
        const testing::ToolOutcome r = runTool(
            order.first.button ? testing::ToolOpening::byButton(core::elementNumber(*order.first.button))
                               : testing::ToolOpening::byCommand(std::string(order.first.onCommand)),
            order.first.tool,
            order.first.shown,
            [&](testing::ToolPass& p, int&) {
                // The first step's wait begins once the first tool is shown.
                if (!shown) wait_.restart();
                shown = true;
                if (!steps[next](p)) return;
                wait_.restart();
                if (++next == steps.size()) p.end("");
            },
            {}, {1280, 1024});
        EXPECT_EQ(r.failure, "") << order.first.name << " then " << order.second.name << ", step " << next;
        return h;
    }

    testing::StepWait wait_;
};

std::string orderName(const ::testing::TestParamInfo<ToolOrder>& info) {
    return std::string(info.param.first.name) + "_then_" + info.param.second.name;
}

INSTANTIATE_TEST_SUITE_P(Orders, ToolOrderProgram,
                         ::testing::Values(ToolOrder{kScratch, kVocoder}, ToolOrder{kVocoder, kScratch},
                                           ToolOrder{kScratch, kRobot}, ToolOrder{kRobot, kScratch},
                                           ToolOrder{kVocoder, kRobot}, ToolOrder{kRobot, kVocoder}),
                         orderName);

TEST_P(ToolOrderProgram, TheSecondToolsPlayIsHeardAfterTheFirstsPlayAndClose) {
    if (!testing::soxInstalled()) GTEST_SKIP() << "sox is not installed: no waves for the vocoder";
    const ToolOrder order = GetParam();
    const Heard h = run();
    const double firstRms = rmsOf(h.first), secondRms = rmsOf(h.second);
    std::cout << order.first.name << " Play RMS " << firstRms << ", then " << order.second.name << " Play RMS "
              << secondRms << "\n";
    EXPECT_GT(firstRms, kAudibleRms) << "the " << order.first.name << "'s Play was not heard";
    EXPECT_GT(secondRms, kAudibleRms) << "the " << order.second.name << "'s Play after the " << order.first.name
                                      << " was not heard";
    if (order.second.tool == Tool::Vocoder) {
        // The plain carrier is strongest at its fundamental; vocoded, in the modulator's band.
        const std::vector<int16_t> left = leftOf(h.second);
        ASSERT_GE(left.size(), kSpectrumSize);
        const double strongest = stretch::test::Spectrum(left, 0, kSpectrumSize).strongest(60, 5000);
        EXPECT_NEAR(strongest, kModulatorHz, kModulatorHz * 0.2)
            << "the vocoder's Play does not sound like the carrier shaped by the modulator";
    }
}

}  // namespace
}  // namespace yx::app
