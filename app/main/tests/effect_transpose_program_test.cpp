// The effect page's transpose steps in the running program on the demo stage, as a user works
// them: "E-Piano 2" (an A minor chord in its first bar) dropped on the page, each of the 25
// steps from -12 to +12 chosen by its button and the sound kept as a new sample. Each take is
// measured from outside by its spectrum: the chord's strongest note moves by 2^(n/12) within
// 5 cents of the plain take's (step 0), and no step puts more of the sound below 60 Hz than the
// plain sound has below the frequency the step moves there, or than a faint floor (no rumble).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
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
#include "engine/stretch/tests/spectrum.h"
#include "platform/sys/paths.h"

namespace yx::app::effect_transpose {
namespace {

using core::Element;
using core::elementNumber;

constexpr int32_t kKeysGroup = 4;  // the sound group of the keyboards
constexpr const char* kSampleName = "E-Piano 2";
constexpr int kSteps = 25;         // -12 .. +12
constexpr int kPlainStep = 12;     // the button of step 0
// The first bar's chord, from a little after its start.
constexpr size_t kFrom = 2000, kWindow = 32768;
// Below 60 Hz the seams between repeated periods leave a faint broadband floor (about -57 dB
// of the whole two octaves down); a rumble is tens of dB above it.
constexpr double kQuietBelow = -50.0;

// The samples of a mono 16-bit wave file (its "data" chunk), read here from the file's bytes.
std::vector<int16_t> waveSamples(const std::string& windowsPath) {
    std::ifstream in(sys::toNative(windowsPath).value_or(""), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return {};
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            std::vector<int16_t> s(n);
            std::memcpy(s.data(), bytes.data() + at + 8, n * 2);
            return s;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

class EffectTransposeProgram : public testing::DemoSoundRun {};

TEST_F(EffectTransposeProgram, EveryStepMovesTheChordBy2ToTheNTwelfthWithoutRumble) {
    enum class Step { Start, Page, Group, Dropping, Transpose, Keep, Kept, Done };
    Step step = Step::Start;
    std::string failure = "the program never started";
    SampleListBinding* listBinding = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    testing::TileDrop drop;
    int wait = 0, button = 0;
    int32_t source = 0;
    std::vector<std::vector<int16_t>> takes;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(540);
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done || !k.startup.StartFertig) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp)
            return end("gave up in step " + std::to_string(int(step)) + " at button " + std::to_string(button));
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        song::ui::SampleTakes* takesOf = partsMade(player) ? &reach(player).sampleTakes() : nullptr;
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        if (!listBinding || !takesOf || !arranger) return end("the program's list or takes are missing");
        song::ui::SampleList& list = listBinding->list();
        const song::Bibliothek& library = arranger->song().library;
        switch (step) {
            case Step::Start:
                if (!testing::clickElement(k, elementNumber(Element::EffectButton))) return end("no effect page button");
                step = Step::Page;
                return;
            case Step::Page:
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect)))
                    return ++wait < 400 ? void() : end("the effect page did not open");
                if (!testing::clickElement(k, elementNumber(Element::SoundGroupFirst) - 1 + kKeysGroup))
                    return end("no keys group button");
                wait = 0;
                step = Step::Group;
                return;
            case Step::Group: {
                int32_t tile = -1;
                for (int32_t t = 0; t < list.KachelAnzahl && tile < 0; ++t) {
                    const int32_t n = list.KachelSample[size_t(t)];
                    if (library.valid(n) && library.Name[size_t(n)] == kSampleName) tile = t;
                }
                if (tile < 0) return ++wait < 400 ? void() : end(std::string("no tile of ") + kSampleName);
                source = list.KachelSample[size_t(tile)];
                if (!drop.start(k, list, tile, elementNumber(Element::EffectSampleField))) return end("no tile");
                step = Step::Dropping;
                return;
            }
            case Step::Dropping:
                switch (drop.step([&] { return effectSampleOf(k) == source; })) {
                    case testing::TileDrop::State::Taken: step = Step::Transpose; return;
                    case testing::TileDrop::State::Lost: return end("the effect page did not take the dropped sample");
                    default: return;
                }
            case Step::Transpose:
                if (!testing::clickElement(k, elementNumber(Element::TransposeFirst) + 2 * button))
                    return end("no transpose button " + std::to_string(button));
                step = Step::Keep;
                return;
            case Step::Keep:
                takesOf->VorhoerSample = 0;
                if (!testing::clickElement(k, elementNumber(Element::EffectKeep))) return end("no keep button");
                wait = 0;
                step = Step::Kept;
                return;
            case Step::Kept: {
                const int32_t kept = takesOf->VorhoerSample;
                if (kept <= 0) return ++wait < 4000 ? void() : end("the keep button kept nothing");
                if (!library.valid(kept)) return end("the kept sample is no row of the library");
                takes.push_back(waveSamples(library.Pfad[size_t(kept)]));
                if (++button == kSteps) return end("");
                step = Step::Transpose;
                return;
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "") << takes.size() << " takes";
    ASSERT_EQ(takes.size(), size_t(kSteps));
    for (const auto& t : takes) ASSERT_GE(t.size(), kFrom + kWindow);
    const stretch::test::Spectrum plain(takes[kPlainStep], kFrom, kWindow);
    const double strongest = plain.strongest(100.0, 2000.0);
    RecordProperty("strongest note of the plain take (mHz)", int(std::lround(strongest * 1000)));
    EXPECT_NEAR(strongest, 329.63, 2.0) << "the chord's E is its strongest note";
    for (int b = 0; b < kSteps; ++b) {
        const int n = b - kPlainStep;
        SCOPED_TRACE("step " + std::to_string(n));
        const stretch::test::Spectrum heard(takes[size_t(b)], kFrom, kWindow);
        const double ratio = std::pow(2.0, n / 12.0), want = strongest * ratio;
        const double found = heard.peakNear(want).first;
        RecordProperty("step " + std::to_string(n) + " cents", int(std::lround(stretch::test::cents(found, want) * 10)));
        EXPECT_NEAR(stretch::test::cents(found, want), 0.0, 5.0) << strongest << " Hz became " << found << " Hz";
        EXPECT_LE(heard.shareBelowDb(60.0), std::max(plain.shareBelowDb(60.0 / ratio) + 3.0, kQuietBelow)) << "rumble";
    }
}

}  // namespace
}  // namespace yx::app::effect_transpose
