// The effect studio in the running program on a copy of the demo stage: a sample of the list
// dropped on the effect page is heard with the page's play button, plain and with each effect
// switched on at the values the page starts with; every effect changes what is heard and none
// takes the sound to full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main/sample_list_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_program.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"

namespace yx::app {
namespace {
namespace studio_test {

constexpr auto kStudioPatience = std::chrono::seconds(240);
constexpr int32_t kEffectButton = 24, kEffectSampleField = 1111, kPlayButton = 377;
// The effect switches of the effect page.
struct Switch {
    const char* name;
    int32_t element;
};
constexpr Switch kSwitches[] = {{"equaliser", 289}, {"overdrive", 295}, {"echo", 313},
                                {"reverb", 331},    {"chorus", 345},    {"sweep", 355}};
// What is compared of each take: this much of the device's sound from its first sound on.
constexpr size_t kTakeSamples = 44100 * 2 * 3 / 2;
// A take one hears: a peak of about -30 dB of full scale.
constexpr int kAudiblePeak = 1000;

struct Take {
    std::vector<int16_t> sound;  // stereo, from the first sample that is not silent
    int peak() const {
        int p = 0;
        for (int16_t v : sound) p = std::max(p, std::abs(int{v}));
        return p;
    }
};

// The mean difference of two takes per sample, as a share of the first's mean level.
double difference(const Take& a, const Take& b) {
    const size_t n = std::min(a.sound.size(), b.sound.size());
    double diff = 0, level = 0;
    for (size_t i = 0; i < n; ++i) {
        diff += std::abs(double(a.sound[i]) - double(b.sound[i]));
        level += std::abs(double(a.sound[i]));
    }
    return level > 0 ? diff / level : 0.0;
}

class EffectStudioProgram : public testing::DemoSoundRun {};

TEST_F(EffectStudioProgram, ADroppedSampleIsHeardPlainAndEveryEffectChangesItUnderFullScale) {
    enum class Step { Start, Page, Press, Move, Release, Switch, Play, Listen, Done };
    Step step = Step::Start;
    std::string failure = "the program never started";
    SampleListBinding* listBinding = nullptr;
    hooks.sampleList = [&](SampleListBinding& b) { listBinding = &b; };
    std::vector<Take> takes;  // plain, then one per switch
    std::vector<int16_t> heard;
    size_t take = 0;  // 0 plain, then 1 + the switch's index
    int wait = 0;
    gui::Point press{}, drop{};
    const auto giveUp = std::chrono::steady_clock::now() + kStudioPatience;
    hooks.everyPass = [&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            k.playbackServices->AllStop("Normal");
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)) + ", take " + std::to_string(take));
        if (!listBinding || !listBinding->list()) return end("the program's list is missing");
        switch (step) {
            case Step::Start:
                if (!testing::clickElement(k, kEffectButton)) return end("no effect page button");
                wait = 0;
                step = Step::Page;
                return;
            case Step::Page: {
                if (++wait < 3) return;
                song::ui::SampleList& list = *listBinding->list();
                if (list.KachelAnzahl == 0) return end("no tiles in the list on the effect page");
                press = {k.config.layout.LayoutX + list.KachelX[0] + 10,
                         k.config.layout.LayoutY + list.KachelY[0] + testing::kSampleTileHeight / 2};
                drop = testing::elementCentre(k, kEffectSampleField);
                gui::headless::mouseButton(1, true, press.x, press.y);
                gui::headless::mouseMove(press.x + 40, press.y);
                step = Step::Move;
                return;
            }
            case Step::Move:
                gui::headless::mouseMove(drop.x, drop.y);
                step = Step::Press;
                return;
            case Step::Press:
                gui::headless::mouseButton(1, false, drop.x, drop.y);
                wait = 0;
                step = Step::Release;
                return;
            case Step::Release:
                if (++wait < 5) return;
                step = Step::Switch;
                return;
            case Step::Switch:
                // The switch before off, this take's on.
                if (take >= 2 && !testing::clickElement(k, kSwitches[take - 2].element)) return end("no switch");
                if (take >= 1 && !testing::clickElement(k, kSwitches[take - 1].element)) return end("no switch");
                wait = 0;
                step = Step::Play;
                return;
            case Step::Play:
                if (++wait < 3) return;
                (void)snd::virtualBackend().takeRecorded();
                heard.clear();
                if (!testing::clickElement(k, kPlayButton)) return end("no play button");
                step = Step::Listen;
                return;
            case Step::Listen: {
                std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                if (heard.empty()) {
                    auto first = std::find_if(more.begin(), more.end(), [](int16_t v) { return v != 0; });
                    more.erase(more.begin(), first - (first - more.begin()) % 2);
                }
                heard.insert(heard.end(), more.begin(), more.end());
                if (heard.size() < kTakeSamples) {
                    if (++wait > 3000) return end("the take never came");
                    return;
                }
                heard.resize(kTakeSamples);
                takes.push_back({heard});
                if (++take > std::size(kSwitches)) {
                    failure.clear();
                    step = Step::Done;
                    k.playbackServices->AllStop("Normal");
                    ui::Schluss(k);
                    return;
                }
                wait = 0;
                step = Step::Switch;
                return;
            }
            case Step::Done: return;
        }
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure << " (" << takes.size() << " takes)";
    ASSERT_EQ(takes.size(), 1 + std::size(kSwitches));
    EXPECT_GE(takes[0].peak(), kAudiblePeak) << "the dropped sample was not heard";
    for (size_t s = 0; s < std::size(kSwitches); ++s) {
        SCOPED_TRACE(kSwitches[s].name);
        const Take& t = takes[s + 1];
        EXPECT_GE(t.peak(), kAudiblePeak);
        EXPECT_LT(t.peak(), 32767);
        EXPECT_GT(difference(takes[0], t), 0.05) << "switched on and not heard";
    }
}

}  // namespace studio_test
}  // namespace
}  // namespace yx::app
