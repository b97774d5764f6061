// The effect studio in the running program on a copy of the demo stage: a sample of the list
// dropped on the effect page is heard with the page's play button, plain and with each effect
// switched on at the values the page starts with; every effect changes what is heard and none
// takes the sound to full scale, and with every switch off again the sample is heard as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tile_drag.h"
#include "app/main/tests/tool_program.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {
namespace studio_test {

constexpr auto kStudioPatience = std::chrono::seconds(240);
// The effects of the effect page: the element that switches each on and the one that
// switches it off. The equaliser's bands start flat, so it is switched on by a preset.
struct Switch {
    const char* name;
    int32_t on, off;
};
constexpr Switch kSwitches[] = {{"equaliser (preset 2)", 280, 289}, {"overdrive", 295, 295}, {"echo", 313, 313},
                                {"reverb", 331, 331},               {"chorus", 345, 345},     {"sweep", 355, 355}};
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

// The mean difference of two takes per sample, as a share of the first's mean level, at the
// frame offset of b (up to kMostShift either way) where they differ least: a take starts at
// its first sound, which an effect can move by a few frames.
constexpr std::ptrdiff_t kMostShift = 64;
double difference(const Take& a, const Take& b) {
    const auto n = static_cast<std::ptrdiff_t>(std::min(a.sound.size(), b.sound.size())) - 2 * kMostShift;
    double least = -1, level = 0;
    for (std::ptrdiff_t i = kMostShift; i < kMostShift + n; ++i) level += std::abs(double(a.sound[size_t(i)]));
    for (std::ptrdiff_t shift = -kMostShift; shift <= kMostShift; shift += 2) {
        double diff = 0;
        for (std::ptrdiff_t i = kMostShift; i < kMostShift + n; ++i)
            diff += std::abs(double(a.sound[size_t(i)]) - double(b.sound[size_t(i + shift)]));
        if (least < 0 || diff < least) least = diff;
    }
    return level > 0 ? least / level : 0.0;
}
// Unchanged (a second plain take) and changed (an effect on) in that measure.
constexpr double kSameTake = 0.01, kChangedTake = 0.05;
// Silence before a take: the last one and its effects' tails have ended (a tenth of a second).
constexpr size_t kSilenceBefore = 4410 * 2;

class EffectStudioProgram : public testing::DemoSoundRun {};

TEST_F(EffectStudioProgram, ADroppedSampleIsHeardPlainAndEveryEffectChangesItUnderFullScale) {
    enum class Step { Start, Page, Dropping, Switch, Play, Listen, Done };
    Step step = Step::Start;
    std::string failure = "the program never started";
    SampleListBinding* listBinding = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    std::vector<Take> takes;  // plain, one per switch, plain again
    std::vector<int16_t> heard;
    size_t take = 0;  // 0 plain, then 1 + the switch's index, then plain again
    size_t silent = 0;
    int wait = 0;
    int32_t dropped = 0;
    testing::TileDrop drop;
    const auto giveUp = std::chrono::steady_clock::now() + kStudioPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)) + ", take " + std::to_string(take));
        if (!listBinding) return end("the program's list is missing");
        switch (step) {
            case Step::Start:
                if (!testing::clickElement(k, core::elementNumber(core::Element::EffectButton)))
                    return end("no effect page button");
                wait = 0;
                step = Step::Page;
                return;
            case Step::Page: {
                if (++wait < 3) return;
                song::ui::SampleList& list = listBinding->list();
                if (list.KachelAnzahl == 0) return end("no tiles in the list on the effect page");
                dropped = list.KachelSample[0];
                if (!drop.start(k, list, 0, core::elementNumber(core::Element::EffectSampleField)))
                    return end("no tile");
                step = Step::Dropping;
                return;
            }
            case Step::Dropping:
                switch (drop.step([&] { return effectSampleOf(k) == dropped; })) {
                    case testing::TileDrop::State::Taken: step = Step::Switch; return;
                    case testing::TileDrop::State::Lost: return end("the effect page did not take the dropped sample");
                    default: return;
                }
            case Step::Switch:
                // The switch before off, this take's on.
                if (take >= 2 && !testing::clickElement(k, kSwitches[take - 2].off)) return end("no switch");
                if (take >= 1 && take <= std::size(kSwitches) && !testing::clickElement(k, kSwitches[take - 1].on))
                    return end("no switch");
                wait = 0;
                silent = 0;
                step = Step::Play;
                return;
            case Step::Play: {
                // Once the last take has faded out.
                for (int16_t v : snd::virtualBackend().takeRecorded()) silent = v == 0 ? silent + 1 : 0;
                if (silent < kSilenceBefore) {
                    if (++wait > 6000) return end("the last take never ended");
                    return;
                }
                heard.clear();
                if (!testing::clickElement(k, core::elementNumber(core::Element::EffectPlay)))
                    return end("no play button");
                wait = 0;
                step = Step::Listen;
                return;
            }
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
                if (++take > std::size(kSwitches) + 1) {
                    failure.clear();
                    step = Step::Done;
                    k.playbackServices->AllStop(core::stop_word::Normal);
                    ui::Schluss(k);
                    return;
                }
                wait = 0;
                step = Step::Switch;
                return;
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure << " (" << takes.size() << " takes)";
    ASSERT_EQ(takes.size(), 2 + std::size(kSwitches));
    RecordProperty("plain peak", takes[0].peak());
    EXPECT_GE(takes[0].peak(), kAudiblePeak) << "the dropped sample was not heard";
    // The measure: a second plain take, with every switch off again, is the first.
    RecordProperty("plain again difference per mille", int(difference(takes[0], takes.back()) * 1000));
    EXPECT_LT(difference(takes[0], takes.back()), kSameTake) << "the plain sample is not heard alike twice";
    for (size_t s = 0; s < std::size(kSwitches); ++s) {
        SCOPED_TRACE(kSwitches[s].name);
        const Take& t = takes[s + 1];
        RecordProperty(std::string(kSwitches[s].name) + " peak", t.peak());
        RecordProperty(std::string(kSwitches[s].name) + " difference per mille", int(difference(takes[0], t) * 1000));
        EXPECT_GE(t.peak(), kAudiblePeak);
        EXPECT_LT(t.peak(), 32767);
        EXPECT_GT(difference(takes[0], t), kChangedTake) << "switched on and not heard";
    }
}

// The keep button under the effect page's wave (element 381) keeps the sample dropped on the
// page, rendered through the page's effects, as a new sample of the library: a WAV file in the
// effect takes' folder that holds sound, made from the dropped sample.
TEST_F(EffectStudioProgram, TheKeepButtonKeepsTheDroppedSampleAsANewSample) {
    enum class Step { Start, Page, Dropping, Kept, Done };
    Step step = Step::Start;
    std::string failure = "the program never started";
    SampleListBinding* listBinding = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    testing::TileDrop drop;
    int wait = 0;
    int32_t source = 0, kept = 0, origin = 0;
    std::string file, bytes;
    const auto giveUp = std::chrono::steady_clock::now() + kStudioPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        song::ui::SampleTakes* takes = partsMade(player) ? &reach(player).sampleTakes() : nullptr;
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        if (!listBinding || !takes || !arranger) return end("the program's list or takes are missing");
        switch (step) {
            case Step::Start:
                if (!testing::clickElement(k, core::elementNumber(core::Element::EffectButton)))
                    return end("no effect page button");
                step = Step::Page;
                return;
            case Step::Page: {
                song::ui::SampleList& list = listBinding->list();
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect)) ||
                    list.KachelAnzahl == 0)
                    return ++wait < 400 ? void() : end("no effect page with tiles");
                source = list.KachelSample[0];
                if (!drop.start(k, list, 0, core::elementNumber(core::Element::EffectSampleField)))
                    return end("no tile");
                step = Step::Dropping;
                return;
            }
            case Step::Dropping:
                switch (drop.step([&] { return effectSampleOf(k) == source; })) {
                    case testing::TileDrop::State::Taken: break;
                    case testing::TileDrop::State::Lost: return end("the effect page did not take the dropped sample");
                    default: return;
                }
                takes->VorhoerSample = 0;
                if (!testing::clickElement(k, core::elementNumber(core::Element::EffectKeep)))
                    return end("no keep button");
                wait = 0;
                step = Step::Kept;
                return;
            case Step::Kept: {
                kept = takes->VorhoerSample;
                if (kept <= 0) return ++wait < 2000 ? void() : end("the keep button kept nothing");
                const song::Bibliothek& b = arranger->song().library;
                if (!b.valid(kept)) return end("the kept sample is no row of the library");
                file = b.Pfad[static_cast<size_t>(kept)];
                origin = b.Herkunft[static_cast<size_t>(kept)];
                const std::optional<std::string> native = sys::toNative(file);
                std::ifstream in(native.value_or(""), std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                return end("");
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_NE(kept, source);
    EXPECT_EQ(origin, source) << "the new sample is not made from the dropped one";
    EXPECT_NE(file.find("EFFECSAV"), std::string::npos) << file;
    ASSERT_GT(bytes.size(), 44u + 4410u) << "the kept sample is empty: " << file;
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    bool sound = false;
    for (size_t i = 44; i + 1 < bytes.size() && !sound; i += 2) sound = bytes[i] != 0 || bytes[i + 1] != 0;
    EXPECT_TRUE(sound) << "the kept sample is silent";
}

}  // namespace studio_test
}  // namespace
}  // namespace yx::app
