// The Hyper in the running program, Rilo4 edition, on a copy of the stage with the virtual
// sound device: "hyper on" opens the Hyper with the staged start file "start.hyp", whose
// melody is the pattern the module plays; its PLAY button hands the player to the tick,
// which starts the effect studio on the tool work file (a tone the test writes); the
// studio's block ends reach the Hyper's block step, and the melody's notes reach the device
// block by block, audibly. The Rilo4 page's Hyper button opens it too, and the user's path
// through its scene reaches the host: a click on MELLOW fills the sample list from the
// module's list file, a click on an entry chooses that sound by its name, and a drag on an
// equaliser band hands the studio the new band.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_scene.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/playback/tools/hyper_host.h"
#include "app/ui/start/start_context.h"
#include "content/skins/demo_skins.h"
#include "platform/com/classes.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/kit/text.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/files.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;

constexpr int64_t kHyperListenMs = 1500;
constexpr int32_t kHyperBlocks = 3;
// The sounding blocks the run waits for: the first and last (cut off) and three whole ones.
constexpr int32_t kHeardBlocks = 5;
constexpr auto kHyperPatience = std::chrono::seconds(120);

// Two seconds of a 440 Hz tone as raw 16-bit mono PCM, the work file's form.
std::string hyperTone() {
    std::vector<int16_t> pcm(88200);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.141592653589793 * 440 * static_cast<double>(i) / 44100));
    return std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
}

// The pitch of a stretch of the device's interleaved stereo output, from the median distance
// between the left channel's zero crossings (the work file is one pure tone, retuned step by
// step); gaps and a neighbouring note's share of the stretch do not move the median.
constexpr size_t kFewestHalfPeriods = 8;  // fewer: no pitch (0)
double toneHz(const std::vector<int16_t>& stereo, size_t at, size_t frames) {
    std::vector<size_t> halfPeriods;
    size_t last = 0;
    for (size_t f = 1; f < frames; ++f) {
        const size_t i = at + f * 2;
        if ((stereo[i - 2] < 0) == (stereo[i] < 0)) continue;
        if (last != 0) halfPeriods.push_back(f - last);
        last = f;
    }
    if (halfPeriods.size() < kFewestHalfPeriods) return 0;
    std::nth_element(halfPeriods.begin(), halfPeriods.begin() + static_cast<std::ptrdiff_t>(halfPeriods.size() / 2),
                     halfPeriods.end());
    return 44100 / (2.0 * static_cast<double>(halfPeriods[halfPeriods.size() / 2]));
}

// What the device plays, taken from it while the program runs and cut into blocks of the
// studio's length: how many sound (at a level one hears), the loudest sample, and the pitch
// of each block that sounds.
struct BlockListener {
    static constexpr size_t kBlockValues = size_t{playback::kHyperBlockSamples} * 2;  // stereo
    static constexpr int kAudiblePeak = 1000;  // about -30 dB of full scale
    std::vector<int16_t> pending;
    int32_t heard = 0, audible = 0;
    int peak = 0;
    std::vector<double> pitches;
    std::vector<int> peaks;  // of each block that sounds

    void take() {
        const std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
        pending.insert(pending.end(), more.begin(), more.end());
        size_t at = 0;
        for (; at + kBlockValues <= pending.size(); at += kBlockValues) {
            int blockPeak = 0;
            for (size_t i = at; i < at + kBlockValues; ++i) blockPeak = std::max(blockPeak, std::abs(int{pending[i]}));
            ++heard;
            if (blockPeak >= kAudiblePeak) {
                ++audible;
                // 0: too few crossings to measure, a scrap of sound between silence where the
                // device ran dry (a loaded machine), which says nothing of the pitch.
                pitches.push_back(toneHz(pending, at, playback::kHyperBlockSamples));
                peaks.push_back(blockPeak);
            }
            peak = std::max(peak, blockPeak);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

class HyperProgram : public testing::DemoSoundRun {};

TEST_F(HyperProgram, HyperOnAndPlayStartsTheStudioBlockByBlockIntoTheDevice) {
    std::string failure = "the program never started";
    int phase = 0;
    int64_t pacedAtPlay = 0;
    int32_t blocks = 0;
    bool studioPlaying = false;
    int32_t firstStep = -3;
    std::vector<int32_t> pattern;  // the module's step values over views 1 and 2
    BlockListener listener;
    const auto giveUp = std::chrono::steady_clock::now() + kHyperPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto end = [&](std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (binding == nullptr || !partsMade(binding)) return end("the program has no song player");
        playback::ToolSwitch& sw = binding->tools().tools();
        if (phase == 0) {
            phase = 1;
            const std::string pcm = hyperTone();
            if (!sys::writeFileAtomic(k.audio.SpielerTemp, pcm.data(), pcm.size()))
                return end("the work file cannot be written: " + k.audio.SpielerTemp);
            k.playbackServices->WerkzeugBefehl(core::tool_word::HyperOn);
            if (!sw.module(Tool::Hyper)) return end("the Hyper module was not created");
            // The Hyper opens with its list's first sound chosen; this run measures the tone it
            // wrote into the work file, so it takes that sound away again.
            binding->tools().hyper().HyperSample = 0;
            // The module's PLAY button, as the module reports it.
            std::string b = "ButtonAktiv", v1 = "PLAY", v2 = "active";
            if (com::callName(sw.form(ToolForm::Hyper), "EventFunction", nullptr, b, v1, v2).isFailed())
                return end("the Hyper form takes no events");
            if (sw.state().HyperZustand != -2) return end("PLAY did not ask for the player");
            for (int32_t pos = 0; pos < 32; ++pos) {
                com::Value step;
                if (playback::ToolSwitch::call(sw.module(Tool::Hyper), playback::module_member::GetMatrixWert,
                                               {pos}, &step)
                        .isFailed())
                    return end("the Hyper module gives no step " + std::to_string(pos));
                pattern.push_back(step.variant().longOr(-3));
            }
            firstStep = pattern.front();
            pacedAtPlay = pacer.pacedMs();
            (void)snd::virtualBackend().takeRecorded();  // what the device played before PLAY
            return;
        }
        const auto& st = reach(binding).songPlayer().state();
        studioPlaying = studioPlaying || (st.HyperPlayerLaeuft && st.EffektPlayerLaeuft);
        blocks = binding->tools().hyper().blockCounter();
        listener.take();
        // The studio plays on its own thread: on a loaded machine the device can be paced well
        // ahead of its first block, so the run waits for the blocks and their sound too.
        if (pacer.pacedMs() - pacedAtPlay >= kHyperListenMs && blocks >= kHyperBlocks &&
            listener.audible >= kHeardBlocks)
            return end("");
        if (std::chrono::steady_clock::now() > giveUp) {
            if (pacer.pacedMs() - pacedAtPlay < kHyperListenMs) return end("the device never moved far enough");
            return end("");  // the block count below says how far the studio came
        }
    });
    const int rc = stage.run(hooks, {"--title", "Rilo Yaxo4"});
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(studioPlaying) << "the tick did not start the Hyper player";
    EXPECT_GE(blocks, kHyperBlocks) << "the studio's block ends did not reach the block step";
    // The start file's melody, view 1 then view 2, is the pattern the module plays.
    std::vector<int32_t> melody;
    for (const auto& view : content::skins::startMelody()) melody.insert(melody.end(), view.begin(), view.end());
    EXPECT_EQ(pattern, melody) << "the Hyper did not open with \"start.hyp\"";
    EXPECT_GE(firstStep, 0) << "the start pattern begins with a note";

    // What the device played since PLAY, block by block: the pattern plays a note in every
    // step, so the blocks sound, at a level one hears (the player once started at its silent
    // set-up volume).
    listener.take();
    const std::vector<double>& pitches = listener.pitches;
    const int peak = listener.peak;
    const int32_t audibleBlocks = listener.audible;
    constexpr int kAudiblePeak = BlockListener::kAudiblePeak;
    EXPECT_GE(peak, kAudiblePeak) << "the Hyper was silent or barely audible";
    ASSERT_GE(audibleBlocks, kHeardBlocks) << "of " << listener.heard << " blocks heard, " << blocks << " stepped";

    // Each step retunes the 440 Hz tone by its pitch less 12 semitones, so the blocks sound
    // within the melody's range (220 to 880 Hz) and climb with its opening arpeggio. The
    // first and last sounding blocks are cut off by the start and the end and left out; the
    // blocks do not line up with the steps, so a block may hold two neighbouring notes.
    // A block without a measurable tone (0) keeps its place and is left out of each check.
    ASSERT_GE(pitches.size(), 5u);
    const std::vector<double> inner(pitches.begin() + 1, pitches.end() - 1);
    ASSERT_GE(std::count_if(inner.begin(), inner.end(), [](double hz) { return hz > 0; }), 3)
        << "too few blocks held a measurable tone";
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == 0) continue;
        EXPECT_GT(inner[i], 220 * 0.9) << "block " << i + 1 << " is below the melody";
        EXPECT_LT(inner[i], 880 * 1.1) << "block " << i + 1 << " is above the melody";
    }
    std::vector<double> measured;
    std::copy_if(inner.begin(), inner.end(), std::back_inserter(measured), [](double hz) { return hz > 0; });
    const auto [low, high] = std::minmax_element(measured.begin(), measured.end());
    EXPECT_GT(*high / *low, 1.4) << "the steps do not retune the sound (" << *low << " to " << *high << " Hz)";
    // The opening arpeggio over the first three blocks, each pair where both were measured.
    const auto climbs = [&](size_t a, size_t b, double factor) {
        return !inner[a] || !inner[b] || inner[a] * factor <= inner[b];
    };
    EXPECT_TRUE(climbs(0, 1, 1.0) && climbs(1, 2, 1.0)) << "the arpeggio does not climb";
    EXPECT_TRUE(!inner[0] || !inner[2] || inner[0] * 1.1 < inner[2]) << "the arpeggio does not climb";

    // The level: the start file's volume knob (500) plays at -3 dB (0.708) and its master knob
    // (500) at 750 per mille (1.5) of the tone's 12000, from the first sounding block on;
    // a player that forgot the volume at its start played every block at 0 dB.
    const double want = 12000 * 1.5 * std::pow(10.0, -301 / 2000.0);
    ASSERT_GE(listener.peaks.size(), 3u);
    EXPECT_LE(listener.peaks.front(), want * 1.1) << "the first block is louder than the start volume";
    std::vector<int> innerPeaks(listener.peaks.begin() + 1, listener.peaks.end() - 1);
    std::nth_element(innerPeaks.begin(), innerPeaks.begin() + long(innerPeaks.size() / 2), innerPeaks.end());
    const int median = innerPeaks[innerPeaks.size() / 2];
    EXPECT_NEAR(median, want, want * 0.12) << "the blocks do not sound at the start volume";
}

constexpr int kDraggedBand = 3;

struct HyperPath {
    std::string failure = "the program never started";
    std::vector<std::string> listed;
    std::string chosen;
    // The sound the Hyper has once it shows its list, before anything is picked.
    int32_t startSample = 0;
    std::string startName;
    std::array<double, 10> bands{};
    int32_t bandTexts = 0;
};

TEST_F(HyperProgram, ItsButtonOpensTheHyperWhoseSoundListAndEqualiserReachTheHost) {
    enum class Step { Start, Opening, Filling, Choosing, BandDown, BandMove, BandUp, BandApplied } step = Step::Start;
    HyperPath r;
    gui::HWND scene = 0;
    int32_t appliedBefore = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kHyperPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (binding == nullptr) return end("the program has no playback binding");
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        playback::ToolSwitch& sw = binding->tools().tools();
        playback::HyperHost& hyper = binding->tools().hyper();
        // A point on the equaliser's band, at a share of its height from the top.
        const auto bandPoint = [&](double fromTop) {
            const double scale = gui::clientRect(scene).width() / testing::kHyperSceneUnits;
            const double x = 432 + 224 * (kDraggedBand + 0.5) / 10, y = 392 + 80 * fromTop;  // YX_EQUILIZER
            return gui::clientToScreen(scene, {static_cast<int32_t>(std::lround(x * scale)),
                                               static_cast<int32_t>(std::lround(y * scale))});
        };
        switch (step) {
            case Step::Start: {
                const gui::Point p =
                    testing::elementCentre(k, core::elementNumber(core::Element::MatrixButtonRilo4));
                if (p.x < 0) return end("the page has no Hyper button");
                gui::headless::click(p.x, p.y);
                step = Step::Opening;
                return;
            }
            case Step::Opening: {
                if (!sw.state().hyperShown || !sw.module(Tool::Hyper)) return;
                scene = testing::sceneWindowOf(sw.module(Tool::Hyper));
                if (!scene) return end("the Hyper has no scene window");
                const gui::HWND shownList = testing::findChildOfClass(scene, "ListBox");
                if (!shownList || gui::widgets::itemCount(shownList) < 1) return;
                r.startSample = hyper.HyperSample;
                r.startName = hyper.HyperPresetName;
                const gui::Point mellow =
                    testing::toolElementCentre(scene, testing::kHyperSceneUnits, 432, 192, 80, 24);
                gui::headless::click(mellow.x, mellow.y);
                step = Step::Filling;
                return;
            }
            case Step::Filling: {
                const gui::HWND list = testing::findChildOfClass(scene, "ListBox");
                if (!list || gui::widgets::itemCount(list) < 2) return;
                for (int i = 0; i < gui::widgets::itemCount(list); ++i) r.listed.push_back(gui::widgets::itemText(list, i));
                const gui::Rect row = gui::widgets::itemRect(list, 1);
                const gui::Point p = gui::clientToScreen(list, {row.left + 8, (row.top + row.bottom) / 2});
                gui::headless::click(p.x, p.y);
                step = Step::Choosing;
                return;
            }
            case Step::Choosing: {
                if (hyper.HyperPresetName.empty()) return;
                r.chosen = hyper.HyperPresetName;
                appliedBefore = hyper.equaliserApplied();
                const gui::Point down = bandPoint(0.5);
                gui::headless::mouseButton(1, true, down.x, down.y);
                step = Step::BandDown;
                return;
            }
            case Step::BandDown: {
                const gui::Point up = bandPoint(0.15);
                gui::headless::mouseMove(up.x, up.y);
                step = Step::BandMove;
                return;
            }
            case Step::BandMove: {
                const gui::Point up = bandPoint(0.15);
                gui::headless::mouseButton(1, false, up.x, up.y);
                step = Step::BandUp;
                return;
            }
            case Step::BandUp:
                if (hyper.equaliserApplied() == appliedBefore || hyper.studioEqualiser()[kDraggedBand] <= 0.5) return;
                r.bands = hyper.studioEqualiser();
                r.bandTexts = hyper.equaliserApplied() - appliedBefore;
                step = Step::BandApplied;
                return end("");
            case Step::BandApplied: return;
        }
    });
    EXPECT_EQ(stage.run(hooks, {"--title", "Rilo Yaxo4"}), 0);
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.listed, (std::vector<std::string>{"Hyper 1", "Hyper 2"})) << "MELLOW's list file";
    EXPECT_GT(r.startSample, 0) << "the Hyper starts without a sound: its Play is silent";
    EXPECT_EQ(r.startName, "Hyper 1.hyp") << "the first sound of the open list is chosen";
    EXPECT_EQ(r.chosen, "Hyper 2.hyp") << "the entry's name reaches the host";
    EXPECT_GE(r.bandTexts, 1);
    for (int b = 0; b < 10; ++b) {
        if (b == kDraggedBand)
            EXPECT_GT(r.bands[size_t(b)], 0.5) << "the dragged band is raised";
        else
            EXPECT_DOUBLE_EQ(r.bands[size_t(b)], 0.5) << "band " << b;
    }
}

}  // namespace
}  // namespace yx::app
