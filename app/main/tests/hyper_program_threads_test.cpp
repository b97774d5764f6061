// The Hyper in the running program, Rilo4 edition, on a copy of the stage with the virtual
// sound device: "hyper on" opens the Hyper, its PLAY button hands the player to the tick,
// which starts the effect studio on the tool work file (a tone the test writes); the
// studio's block ends reach the Hyper's block step, and what the pattern plays reaches the
// device (an empty pattern nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/main/playback_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/song_player.h"
#include "app/playback/tools/hyper_host.h"
#include "app/ui/start/start_context.h"
#include "platform/com/classes.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/files.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;

constexpr int64_t kHyperListenMs = 1500;
constexpr int32_t kHyperBlocks = 3;
constexpr auto kHyperPatience = std::chrono::seconds(120);

// Two seconds of a 440 Hz tone as raw 16-bit mono PCM, the work file's form.
std::string hyperTone() {
    std::vector<int16_t> pcm(88200);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.141592653589793 * 440 * static_cast<double>(i) / 44100));
    return std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
}

class HyperProgram : public testing::DemoSoundRun {};

TEST_F(HyperProgram, HyperOnAndPlayStartsTheStudioBlockByBlockIntoTheDevice) {
    std::string failure = "the program never started";
    int phase = 0;
    int64_t pacedAtPlay = 0;
    int32_t blocks = 0;
    bool studioPlaying = false;
    int32_t firstStep = -3;
    const auto giveUp = std::chrono::steady_clock::now() + kHyperPatience;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
        auto end = [&](std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop("Normal");
            ui::Schluss(k);
        };
        if (binding == nullptr || binding->songPlayer() == nullptr) return end("the program has no song player");
        playback::ToolSwitch& sw = binding->tools().tools();
        if (phase == 0) {
            phase = 1;
            const std::string pcm = hyperTone();
            if (!sys::writeFileAtomic(k.audio.SpielerTemp, pcm.data(), pcm.size()))
                return end("the work file cannot be written: " + k.audio.SpielerTemp);
            k.playbackServices->WerkzeugBefehl("hyper on");
            if (!sw.module(Tool::Hyper)) return end("the Hyper module was not created");
            // The module's PLAY button, as the module reports it.
            std::string b = "ButtonAktiv", v1 = "PLAY", v2 = "active";
            if (com::callName(sw.form(ToolForm::Hyper), "EventFunction", nullptr, b, v1, v2).isFailed())
                return end("the Hyper form takes no events");
            if (sw.state().HyperZustand != -2) return end("PLAY did not ask for the player");
            com::Value first;
            if (playback::ToolSwitch::call(sw.module(Tool::Hyper), "GetMatrixWert", {int32_t{0}}, &first).isOk())
                firstStep = first.variant().longOr(-3);
            pacedAtPlay = pacer.pacedMs();
            return;
        }
        const auto& st = binding->songPlayer()->state();
        studioPlaying = studioPlaying || (st.HyperPlayerLaeuft && st.EffektPlayerLaeuft);
        blocks = binding->tools().hyper().blockCounter();
        // The studio plays on its own thread: on a loaded machine the device can be paced well
        // ahead of its first block, so the run waits for the blocks themselves too.
        if (pacer.pacedMs() - pacedAtPlay >= kHyperListenMs && blocks >= kHyperBlocks) return end("");
        if (std::chrono::steady_clock::now() > giveUp) {
            if (pacer.pacedMs() - pacedAtPlay < kHyperListenMs) return end("the device never moved far enough");
            return end("");  // the block count below says how far the studio came
        }
    };
    const int rc = stage.run(hooks, {"--title", "Rilo Yaxo4"});
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(studioPlaying) << "the tick did not start the Hyper player";
    EXPECT_GE(blocks, kHyperBlocks) << "the studio's block ends did not reach the block step";
    const std::vector<int16_t> heard = snd::virtualBackend().takeRecorded();
    const size_t from = static_cast<size_t>(pacedAtPlay * 441 / 10) * 2;
    ASSERT_LT(from, heard.size());
    const bool sounded = std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(),
                                     [](int16_t v) { return v != 0; });
    // A pattern whose first step is a note is heard; an empty one (no view active, as long
    // as the stage ships no Hyper presets) keeps the master volume at 0 on every step.
    if (firstStep >= 0)
        EXPECT_TRUE(sounded) << "the Hyper was silent";
    else
        EXPECT_FALSE(sounded) << "an empty pattern was heard (first step " << firstStep << ")";
}

}  // namespace
}  // namespace yx::app
