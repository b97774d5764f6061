// The Rilo4 edition's mixer as a user works it, headless on a copy of the stage: its 24
// strips scroll over 48 tracks with the mixer's scroll bar, and every strip shows and sets
// its own track. A song whose one sound lies on track 30 (hard left) and on track 1 (hard
// right) plays before and after strip 30's fader is pulled down: the captured sound's left
// channel gets quieter by the fader's step and the right channel keeps its level.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/mixer_controls.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/mix_commands.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"

// Its own namespace: the test programs of this folder build their sources as one unit.
namespace yx::app::mixer_strips {
namespace {

using core::Element;
using core::elementNumber;

// Only a program that never gets going reaches this (sanitisers, a loaded machine).
constexpr auto kPatience = std::chrono::minutes(4);
// How long each play is listened to, in paced milliseconds: the first bar of the song and
// the start's latency.
constexpr int64_t kListenMs = 2400;
// The part of the plays that is measured: from a little after the sound's onset, inside its
// first bar; found again in the second play within a search of this many seconds either side
// (on every few frames first).
constexpr double kFromSeconds = 0.3, kMeasuredSeconds = 0.8, kSearchSeconds = 0.4;
constexpr size_t kCoarseStep = 8;
// The tracks (0-based) the song's sound lies on: track 30 shows on strip 6 once the strips
// are scrolled to tracks 25..48.
constexpr int32_t kTrack30 = 29, kTrack1 = 0, kStripOfTrack30 = kTrack30 - 24;
// Every track's volume differs, so a strip showing another track's fader is seen.
int16_t volumeOf(int32_t track) { return static_cast<int16_t>(track == kTrack30 ? 24000 : 6000 + 400 * track); }
// The slider widget's step for a click beside its knob.
constexpr int32_t kClickStep = 5000, kClicksDown = 3;
constexpr int16_t kPanLeft = 2, kPanRight = 255;
// How much a gap in the captured sound (a late sound thread) may lower both channels of a play.
constexpr double kSharedGapDb = 1.5;

struct Levels {
    double left = 0, right = 0;  // RMS of the measured part, in dB of full scale
};

double dbOf(double sumOfSquares, size_t n) {
    return n ? 10.0 * std::log10(std::max(sumOfSquares / double(n), 1e-9) / (32768.0 * 32768.0)) : -200.0;
}

// The first frame of a play whose right channel (track 1) is above a whisper.
size_t onsetOf(const std::vector<int16_t>& stereo) {
    size_t frame = 0;
    while (2 * frame + 1 < stereo.size() && std::abs(stereo[2 * frame + 1]) < 64) ++frame;
    return frame;
}

// The right channels' correlation over `frames` frames from `a` in the one play and `b` in
// the other, on every `step`th frame, over the second part's energy.
double match(const std::vector<int16_t>& one, size_t a, const std::vector<int16_t>& other, size_t b, size_t frames,
             size_t step) {
    double product = 0, energy = 1;
    for (size_t i = 0; i < frames; i += step) {
        const double x = one[2 * (a + i) + 1], y = other[2 * (b + i) + 1];
        product += x * y;
        energy += y * y;
    }
    return product / std::sqrt(energy);
}

// Both plays' levels over the same part of the sound: the part of the first play from its
// onset, found in the second by the right channel's cross-correlation (track 1 plays the same
// there, whatever its level and whatever the start's latency was). Nothing when a play was
// too short to hold it.
std::optional<std::pair<Levels, Levels>> alignedLevels(const std::vector<int16_t>& first,
                                                       const std::vector<int16_t>& second, int32_t rate) {
    const size_t frames = size_t(kMeasuredSeconds * rate), search = size_t(kSearchSeconds * rate);
    const size_t from = onsetOf(first) + size_t(kFromSeconds * rate);
    const size_t near = onsetOf(second) + size_t(kFromSeconds * rate);
    const size_t lowest = near > search ? near - search : 0, highest = near + search;
    if (2 * (from + frames) > first.size() || 2 * (highest + frames + kCoarseStep) > second.size()) return std::nullopt;
    size_t best = lowest;
    double bestScore = -1e300;
    auto tryAt = [&](size_t at, size_t step) {
        const double score = match(first, from, second, at, frames, step);
        if (score > bestScore) bestScore = score, best = at;
    };
    for (size_t at = lowest; at <= highest; at += kCoarseStep) tryAt(at, kCoarseStep);
    const size_t coarse = best;
    bestScore = -1e300;
    for (size_t at = coarse > kCoarseStep ? coarse - kCoarseStep : 0; at <= coarse + kCoarseStep; ++at) tryAt(at, 1);
    auto levels = [&](const std::vector<int16_t>& play, size_t at) {
        double l = 0, r = 0;
        for (size_t i = at; i < at + frames; ++i) {
            l += double(play[2 * i]) * play[2 * i];
            r += double(play[2 * i + 1]) * play[2 * i + 1];
        }
        return Levels{dbOf(l, frames), dbOf(r, frames)};
    };
    return std::pair{levels(first, from), levels(second, best)};
}

class MixerStripsProgram : public testing::DemoSoundRun {};

TEST_F(MixerStripsProgram, EveryStripShowsAndSetsItsOwnTrackInEveryScrollPosition) {
    enum class Phase {
        Settle, Play, Listen, OpenMixer, ScrollRight, PullStrip, ScrollBack, Done
    } phase = Phase::Settle;
    std::string failure = "the program never started";
    MixCommandsBinding* mixes = nullptr;
    hooks.mixCommands.subscribe([&](MixCommandsBinding& m) { mixes = &m; });

    std::vector<int16_t> heard;
    std::vector<std::vector<int16_t>> plays;
    int64_t pacedAtPlay = 0;
    int32_t rate = 44100, quiet = 0, waited = 0, clicks = 0, lastValue = -1;
    // What the strips show: after the scroll to tracks 25..48, and after the scroll back.
    std::vector<int32_t> shownRight, shownBack;
    int32_t offsetRight = -1, offsetBack = -1, track30After = -1, track1After = -1;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;

    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (phase == Phase::Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in phase " + std::to_string(int(phase)));
        auto& pages = static_cast<PageBinding&>(*k.pages);
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        auto* playback = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ui::widgets::Grafik_FX* widgets = &pages.widgetObject();
        if (!tables || !playback || !partsMade(playback) || !widgets || !mixes)
            return end("the program lacks its song, mixer or widgets");
        song::SongContext& song = tables->context();
        playback::MixerControls& mixer = reach(playback).mixerControls();
        const core::Layout& l = k.config.layout;
        // The value a slider element's widget shows (-1 when its page does not show it).
        auto shownValue = [&](int32_t onr) {
            const ui::pages::ElementEintrag* e = pages.pages().elements().at(onr);
            return e && e->ReglerNr > 0 ? int32_t(widgets->ReglerGetWert(e->ReglerNr - 1)) : -1;
        };
        auto strips = [&] {
            std::vector<int32_t> v;
            for (int32_t s = 0; s < playback::kRilo4MixerStrips; ++s)
                v.push_back(shownValue(elementNumber(Element::MixerVolumeFirst) + s));
            return v;
        };
        // One click per pass at a slider's end, until `done` holds.
        auto clickAt = [&](int32_t onr, bool highEnd, bool done) {
            if (done) return true;
            const gdi::Rect r = pages.elementRect(onr);
            const bool vertical = r.bottom - r.top > r.right - r.left;
            const int32_t x = vertical ? (r.left + r.right) / 2 : (highEnd ? r.right - 2 : r.left + 2);
            const int32_t y = vertical ? (highEnd ? r.top + 2 : r.bottom - 2) : (r.top + r.bottom) / 2;
            if (++clicks > 20) {
                end("slider " + std::to_string(onr) + " does not follow the clicks");
                return false;
            }
            gui::headless::click(l.LayoutX + x, l.LayoutY + y);
            return false;
        };
        switch (phase) {
            case Phase::Settle: {
                if (!k.startup.StartFertig || !pages.drawing().queue().BlendWarteschlange().empty() || ++quiet < 3) return;
                // The song: the start mix's first sound once on track 30 and once on track 1.
                const int32_t sample = song.Spuren[0].Anzahl > 0 ? song.Spuren[0].Slots[0].SampleNr : 0;
                if (sample <= 0) return end("the start mix has no sound on track 1");
                song.SpurenLeeren();
                if (song.PlatzierungEinfuegen(kTrack30, 0, sample) < 0 || song.PlatzierungEinfuegen(kTrack1, 0, sample) < 0)
                    return end("the sound could not be placed");
                for (size_t t = 0; t < song.Header.Lautstaerke.size(); ++t)
                    song.Header.Lautstaerke[t] = volumeOf(static_cast<int32_t>(t));
                song.Header.Pan[kTrack30] = kPanLeft;
                song.Header.Pan[kTrack1] = kPanRight;
                if (!song::MixDateiSchreiben(song, "c:\\mix\\Strips.mix", 0)) return end("the song was not written");
                if (!mixes->commands().loadFile("c:\\mix\\Strips.mix"))
                    return end("the song did not load");
                rate = static_cast<int32_t>(snd::virtualBackend().primaryFormat().samplesPerSec);
                phase = Phase::Play;
                return;
            }
            case Phase::Play:
                (void)snd::virtualBackend().takeRecorded();
                heard.clear();
                // From the start: a stop leaves the cursor where the song was.
                gui::headless::pressKey(gui::VK_HOME);
                gui::headless::pressKey(gui::VK_SPACE);
                pacedAtPlay = -1;
                phase = Phase::Listen;
                return;
            case Phase::Listen: {
                if (pacedAtPlay < 0) {
                    if (!k.playbackState.playing()) return;
                    pacedAtPlay = pacer.pacedMs();
                }
                const std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                heard.insert(heard.end(), more.begin(), more.end());
                if (pacer.pacedMs() - pacedAtPlay < kListenMs) return;
                k.playbackServices->AllStop(core::stop_word::Normal);
                plays.push_back(std::move(heard));
                heard.clear();
                if (plays.size() == 2) return end("");
                phase = Phase::OpenMixer;
                return;
            }
            case Phase::OpenMixer:
                if (!(pages.scene().state().SeitenMaske & core::pageBitNumber(core::PageBit::Mixer))) {
                    if (waited++ == 0) {
                        const gui::Point p = testing::elementCentre(k, elementNumber(Element::MixerButton));
                        if (p.x < 0) return end("no mixer button");
                        gui::headless::click(p.x, p.y);
                    }
                    return;
                }
                clicks = 0;
                phase = Phase::ScrollRight;
                return;
            case Phase::ScrollRight:
                if (!clickAt(elementNumber(Element::MixerScroll), true, mixer.mixerOffset == 24)) return;
                offsetRight = mixer.mixerOffset;
                shownRight = strips();
                clicks = 0;
                lastValue = shownValue(elementNumber(Element::MixerVolumeFirst) + kStripOfTrack30);
                phase = Phase::PullStrip;
                return;
            case Phase::PullStrip: {
                const int32_t onr = elementNumber(Element::MixerVolumeFirst) + kStripOfTrack30;
                if (!clickAt(onr, false, shownValue(onr) <= lastValue - kClicksDown * kClickStep)) return;
                clicks = 0;
                phase = Phase::ScrollBack;
                return;
            }
            case Phase::ScrollBack:
                if (!clickAt(elementNumber(Element::MixerScroll), false, mixer.mixerOffset == 0)) return;
                offsetBack = mixer.mixerOffset;
                shownBack = strips();
                track30After = song.Header.Lautstaerke[kTrack30];
                track1After = song.Header.Lautstaerke[kTrack1];
                phase = Phase::Play;
                return;
            case Phase::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks, {"--title", "Rilo Yaxo4"}), 0);
    ASSERT_EQ(failure, "");

    // Scrolled to the end, strip i shows track 25 + i's fader.
    EXPECT_EQ(offsetRight, 24);
    ASSERT_EQ(shownRight.size(), size_t(playback::kRilo4MixerStrips));
    for (int32_t s = 0; s < playback::kRilo4MixerStrips; ++s)
        EXPECT_EQ(shownRight[size_t(s)], volumeOf(24 + s)) << "strip " << 25 + s;
    // Strip 30 moved track 30 alone; scrolled back, strip i shows track 1 + i again.
    EXPECT_EQ(track30After, volumeOf(kTrack30) - kClicksDown * kClickStep);
    EXPECT_EQ(track1After, volumeOf(kTrack1));
    EXPECT_EQ(offsetBack, 0);
    ASSERT_EQ(shownBack.size(), size_t(playback::kRilo4MixerStrips));
    for (int32_t s = 0; s < playback::kRilo4MixerStrips; ++s)
        EXPECT_EQ(shownBack[size_t(s)], volumeOf(s)) << "strip " << 1 + s;

    // Heard over the same part of the sound: track 30 (left) quieter by the fader's step (its
    // gain is linear below three quarters of its travel), track 1 (right) as it was. Track 30
    // is measured against track 1 in the same play, so a gap a loaded machine leaves in both
    // channels does not count; track 1 alone gets that margin.
    ASSERT_EQ(plays.size(), 2u);
    const auto levels = alignedLevels(plays[0], plays[1], rate);
    ASSERT_TRUE(levels) << "the song did not sound long enough";
    const auto& [before, after] = *levels;
    const double expectedDrop = 20.0 * std::log10(double(volumeOf(kTrack30)) / (volumeOf(kTrack30) - kClicksDown * kClickStep));
    RecordProperty("track30_before_db", std::to_string(before.left));
    RecordProperty("track30_after_db", std::to_string(after.left));
    RecordProperty("track1_before_db", std::to_string(before.right));
    RecordProperty("track1_after_db", std::to_string(after.right));
    EXPECT_GT(before.left, -40.0) << "track 30 is not heard";
    EXPECT_GT(before.right, -50.0) << "track 1 is not heard";
    EXPECT_NEAR((before.left - before.right) - (after.left - after.right), expectedDrop, 0.3);
    EXPECT_NEAR(after.right, before.right, kSharedGapDb);
}

}  // namespace
}  // namespace yx::app::mixer_strips
