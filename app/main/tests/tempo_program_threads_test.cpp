// The tempo a song shows is the tempo it plays, in every edition and at the tempos its slider
// offers: a 440 Hz tone made by sox is imported and placed at the start of bars 1 to 9, the
// song is set to a tempo (opened at it, or by the tempo slider) and exported with Ctrl+E; in
// the WAV the program writes, the first and the ninth tone start 8 bars of that tempo apart
// within 1 ms, the file lasts the song's 9 bars at that tempo, and the tone sounds at 440 Hz
// times the tempo over the base tempo (the tempo is played by the output rate, pitch and
// all). The same song played live on the virtual device keeps the bar period, and the bar
// and the time the program shows follow what is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main/tests/song_at_tempo.h"
#include "platform/sound/virtual_backend.h"

namespace yx::app {
namespace {

constexpr auto kTempoPatience = std::chrono::seconds(540);
constexpr double kToneHz = 440, kToneSeconds = 0.2;
constexpr int32_t kBars = 9;             // tones at the start of bars 1 to 9
constexpr size_t kToneGapSamples = 2205;   // 50 ms of quiet part two tones
constexpr double kTimingSeconds = 0.001;
constexpr double kPitchCents = 2;

struct TempoCase {
    int32_t bpm;
    bool bySlider;  // else the song is opened at it
};

struct EditionTempos {
    const char* title;
    int16_t style;  // the special edition's style chosen first (0: none)
    int32_t base;
    std::vector<TempoCase> tempos;
    int32_t liveBpm;  // 0: not played live
};

struct Exported {
    int32_t shown = 0;  // the song's tempo after it was set
    testing::HeardSound sound;
    std::vector<testing::Tone> tones;
};

// One pass of the live song: the frames heard so far, the bar shown (0-based) and the seconds
// of the status field.
struct PassLook {
    size_t frames;
    int32_t bar, seconds;
};

struct TemposHeard {
    int32_t base = 0;
    std::vector<Exported> exports;
    std::vector<int16_t> live;
    std::vector<PassLook> passes;
};

double barSeconds(int32_t bpm) { return 240.0 / bpm; }

class TempoProgram : public testing::SongAtTempoRun, public ::testing::WithParamInterface<EditionTempos> {
  protected:
    TemposHeard runEdition(const EditionTempos& e) {
        TemposHeard r;
        enum Step { Style, Import, Prepare, Export, Live, Listen };
        size_t at = 0;
        int16_t tone = 0;
        bool started = false;  // the live song was heard playing
        run(
            [&](ui::StartContext& k, int& step) {
                switch (step) {
                    case Style:
                        if (e.style != 0 && k.config.ed.StilNummer != e.style) {
                            songOf(k).MixGeaendert = false;
                            if (!click(k, core::Element::StyleFirst, e.style - 1)) return end(k, "no style button");
                        }
                        step = Import;
                        return;
                    case Import:
                        if (songOf(k).ed().BasisTempo != e.base) return;  // the style's tempo comes with its mix
                        r.base = e.base;
                        if (!testing::soxSine("c:\\in\\tone.wav", kToneSeconds, kToneHz, 44100))
                            return end(k, "sox made no tone");
                        tone = importByKeyboard(k, "c:\\in\\", "tone.wav");
                        if (tone == 0) return end(k, "the tone was not imported");
                        step = at < e.tempos.size() ? Prepare : Live;
                        return;
                    case Prepare: {
                        const TempoCase& c = e.tempos[at];
                        std::vector<int32_t> bars;
                        for (int32_t b = 0; b < kBars; ++b) bars.push_back(b);
                        if (!openSong(k, c.bySlider ? e.base : c.bpm, tone, bars)) return end(k, "the song did not open");
                        if (c.bySlider && !slideTempo(k, c.bpm)) return end(k, "the tempo slider did not move");
                        r.exports.push_back({songOf(k).Header.Tempo, {}, {}});
                        exportByKeyboard("tempo" + std::to_string(c.bpm));
                        step = Export;
                        return;
                    }
                    case Export: {
                        if (!exported()) return;
                        Exported& x = r.exports.back();
                        x.sound = testing::readWavLeft(std::string(kOutFolder) + "tempo" + std::to_string(e.tempos[at].bpm) + ".wav");
                        x.tones = testing::tonesIn(x.sound.left, kToneGapSamples);
                        step = ++at < e.tempos.size() ? Prepare : Live;
                        return;
                    }
                    case Live:
                        if (e.liveBpm == 0) return finish(k);
                        if (!openSong(k, e.liveBpm, tone, {0, 1, 2, 3, 4, 5, 6, 7, 8}))
                            return end(k, "the song did not open");
                        snd::virtualBackend().takeRecorded();  // what was heard before the song
                        if (!click(k, core::Element::PlayButton)) return end(k, "no play button");
                        step = Listen;
                        return;
                    default: {
                        const std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                        for (size_t i = 0; i < more.size(); i += 2) r.live.push_back(more[i]);
                        const playback::TransportState& st = playerOf(k).state();
                        if (k.playbackState.playing()) {
                            started = true;
                            // Once the cursor has followed the new song (its time is -1 before).
                            if (st.ZeitAnzeigeSek >= 0) r.passes.push_back({r.live.size(), st.SpielTakt, st.ZeitAnzeigeSek});
                        } else if (started) {
                            if (!st.SongEndeErreicht) return end(k, "the song stopped before its end");
                            return finish(k);
                        }
                        return;
                    }
                }
            },
            kTempoPatience, {"--title", e.title});
        return r;
    }
};

void expectExportsAtTheirTempos(const EditionTempos& e, const TemposHeard& r) {
    ASSERT_EQ(r.exports.size(), e.tempos.size());
    for (size_t i = 0; i < e.tempos.size(); ++i) {
        const int32_t bpm = e.tempos[i].bpm;
        const Exported& x = r.exports[i];
        SCOPED_TRACE(std::string(e.title) + " at " + std::to_string(bpm) + " BPM" +
                     (e.tempos[i].bySlider ? " (slider)" : " (opened)"));
        EXPECT_EQ(x.shown, bpm);
        ASSERT_TRUE(x.sound.read) << "no WAV written";
        ASSERT_EQ(x.sound.rate, 44100u);
        ASSERT_EQ(x.tones.size(), size_t(kBars)) << "tones heard";
        const double apart = double(x.tones[kBars - 1].begin - x.tones[0].begin) / x.sound.rate;
        EXPECT_NEAR(apart, 8 * barSeconds(bpm), kTimingSeconds) << "bar 1 to bar 9";
        EXPECT_NEAR(x.sound.seconds(), kBars * barSeconds(bpm), kTimingSeconds) << "the file's length";
        const testing::Tone& t = x.tones[4];
        const double hz = testing::toneFrequency(x.sound.left, t.begin, t.end, x.sound.rate);
        EXPECT_NEAR(testing::centsBetween(hz, kToneHz * bpm / e.base), 0, kPitchCents) << hz << " Hz";
    }
}

void expectLiveAtItsTempo(const EditionTempos& e, const TemposHeard& r) {
    if (e.liveBpm == 0) return;
    SCOPED_TRACE(std::string(e.title) + " live at " + std::to_string(e.liveBpm) + " BPM");
    const std::vector<testing::Tone> tones = testing::tonesIn(r.live, kToneGapSamples);
    ASSERT_EQ(tones.size(), size_t(kBars)) << "tones heard";
    // A moment of declared silence on a loaded machine moves the tones after it: the median
    // bar keeps the tempo.
    std::vector<double> periods;
    for (size_t i = 1; i < tones.size(); ++i) periods.push_back(double(tones[i].begin - tones[i - 1].begin) / 44100);
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    EXPECT_NEAR(periods[periods.size() / 2], barSeconds(e.liveBpm), kTimingSeconds) << "the bar heard";
    const double hz = testing::toneFrequency(r.live, tones[4].begin, tones[4].end, 44100);
    EXPECT_NEAR(testing::centsBetween(hz, kToneHz * e.liveBpm / e.base), 0, kPitchCents) << hz << " Hz";
    // The bar and the "m:ss" time shown follow the sound (the screen is a pass behind at most).
    size_t looked = 0;
    for (const PassLook& p : r.passes) {
        if (p.frames <= tones[0].begin) continue;
        const double heard = double(p.frames - tones[0].begin) / 44100;
        const int32_t barHeard = static_cast<int32_t>(heard / barSeconds(e.liveBpm));
        EXPECT_LE(std::abs(p.bar - barHeard), 1) << "at " << heard << " s";
        EXPECT_LE(std::abs(p.seconds - heard), 1.5) << "at " << heard << " s";
        ++looked;
    }
    EXPECT_GT(looked, size_t(kBars)) << "the song was looked at too seldom";
}

TEST_P(TempoProgram, SongsPlayAndExportAtTheTempoTheyShow) {
    const EditionTempos& e = GetParam();
    if (e.style != 0 && !std::filesystem::exists(std::filesystem::path(stage.root()) / "Yaxo" / "zul" / "syaxo20"))
        GTEST_SKIP() << "the special edition's sample library is not on the stage";
    const TemposHeard r = runEdition(e);
    ASSERT_TRUE(failure.empty()) << failure;
    expectExportsAtTheirTempos(e, r);
    expectLiveAtItsTempo(e, r);
}

// Every edition's base and the ends of its slider: 77..103 at base 90, 120..160 at base 140,
// the special edition's 125 BPM style.
INSTANTIATE_TEST_SUITE_P(
    Editions, TempoProgram,
    ::testing::Values(EditionTempos{"Kolbo Yaxo", 0, 90, {{77, false}, {90, false}, {103, true}}, 103},
                      EditionTempos{"Rilo Yaxo3", 0, 140,
                                    {{120, true}, {124, false}, {128, false}, {140, false}, {160, true}}, 128},
                      EditionTempos{"Yaxo Special Edition2", 4, 125, {{125, false}, {131, true}}, 0}),
    [](const ::testing::TestParamInfo<EditionTempos>& i) {
        return std::string(i.param.style != 0 ? "Special" : i.param.base == 90 ? "Kolbo" : "Rilo3");
    });

}  // namespace
}  // namespace yx::app
