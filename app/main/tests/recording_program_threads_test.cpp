// Recording in the running program: a 997 Hz sine made by sox comes in through the virtual
// capture device, in step with the sound going out, while the song plays at a tempo; the take
// is placed on the armed track and the song exported with Ctrl+E. In the WAV the sine lasts
// as long as it came in (within 10 ms) at its own pitch (within 2 cents), at every tempo. The
// record arm belongs to the track: armed, then scrolled out of its row, it stays lit on the
// track's row and the take lands on that track.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "app/main/arranger_binding.h"
#include "app/main/tests/song_at_tempo.h"
#include "app/main/tests/playback_reach.h"
#include "app/song/ui/arranger_view.h"
#include "platform/sound/virtual_backend.h"

namespace yx::app {
namespace {

constexpr auto kRecordingPatience = std::chrono::seconds(540);
constexpr double kInputHz = 997, kInputSeconds = 2.0;
constexpr size_t kTakeGapSamples = 2205;
constexpr int32_t kSliderForTracks10To25 = 14336;  // the track slider where the rows show tracks 10..25

// The input the capture device hears: a quarter second of silence, the sine, half a second
// of silence; 16-bit mono at 44.1 kHz, as the recorder takes it.
std::vector<uint8_t> inputBytes() {
    if (!testing::soxSine("c:\\in\\input.raw", kInputSeconds, kInputHz, 44100)) return {};
    const auto sine = sys::readWholeFile("c:\\in\\input.raw");
    if (!sine) return {};
    std::vector<uint8_t> bytes(44100 / 4 * 2, 0);
    bytes.insert(bytes.end(), sine->begin(), sine->end());
    bytes.resize(bytes.size() + 44100, 0);
    return bytes;
}

class RecordingProgram : public testing::SongAtTempoRun {
  protected:
    // A recording runs and the song is heard (the time shown is the new song's).
    static bool recordingHeard(ui::StartContext& k) {
        const playback::TransportState& st = playerOf(k).state();
        return st.AufnahmeAktiv && k.playbackState.playing() && st.ZeitAnzeigeSek >= 0;
    }
    // The capture device delivers what the sound card would have recorded since the last pass:
    // as many frames as the output moved on. The input is scripted once the recording runs.
    void captureInStep(bool scriptNow) {
        const int64_t frames = pacer.framesAdvanced();
        if (scriptNow && !scripted_) {
            snd::virtualBackend().scriptCapture(input_);
            scripted_ = true;
            delivered_ = 0;
        }
        const int64_t due = frames - heardFrames_;
        heardFrames_ = frames;
        if (due <= 0) return;
        snd::virtualBackend().captureBytes(static_cast<uint32_t>(2 * due));
        if (scripted_) delivered_ += 2 * due;
    }
    // The whole input has come in, and a moment after it.
    bool inputHeard() const { return scripted_ && delivered_ >= static_cast<int64_t>(input_.size()); }
    void rewindInput() { scripted_ = false; }

    std::vector<uint8_t> input_;

  private:
    int64_t heardFrames_ = 0, delivered_ = 0;
    bool scripted_ = false;
};

// The take a recording left in the exported song.
struct TakeHeard {
    int32_t bpm = 0;
    testing::HeardSound sound;
    std::vector<testing::Tone> tones;
};

TEST_F(RecordingProgram, ATakeKeepsTheInputsPitchAndLengthAtEveryTempo) {
    const int32_t tempos[] = {120, 128, 140, 160};
    enum Step { Prepare, Record, Recording, Export, Collect };
    std::vector<TakeHeard> takes;
    size_t at = 0;
    run(
        [&](ui::StartContext& k, int& step) {
            captureInStep(step == Recording && recordingHeard(k));
            switch (step) {
                case Prepare:
                    if (input_.empty() && (input_ = inputBytes()).empty()) return end(k, "sox made no input");
                    if (!openSong(k, tempos[at], 0, {})) return end(k, "the song did not open");
                    if (!click(k, core::Element::ArmFirst)) return end(k, "no record arm");
                    rewindInput();
                    step = Record;
                    return;
                case Record:
                    if (!click(k, core::Element::RecordButton)) return end(k, "no record button");
                    step = Recording;
                    return;
                case Recording:
                    if (!playerOf(k).state().AufnahmeAktiv) return end(k, "the recording ended by itself");
                    if (!inputHeard()) return;
                    if (!click(k, core::Element::StopButton)) return end(k, "no stop button");
                    step = Export;
                    return;
                case Export:
                    if (k.playbackState.playing() || playerOf(k).state().AufnahmeAktiv) return;
                    if (songOf(k).Spuren[0].Anzahl != 1) return end(k, "no take on the armed track");
                    exportByKeyboard("take" + std::to_string(tempos[at]));
                    step = Collect;
                    return;
                default: {
                    if (!exported()) return;
                    TakeHeard t;
                    t.bpm = tempos[at];
                    t.sound = testing::readWavLeft(std::string(kOutFolder) + "take" + std::to_string(tempos[at]) + ".wav");
                    t.tones = testing::tonesIn(t.sound.left, kTakeGapSamples);
                    takes.push_back(std::move(t));
                    if (++at == std::size(tempos)) return finish(k);
                    step = Prepare;
                    return;
                }
            }
        },
        kRecordingPatience);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(takes.size(), std::size(tempos));
    for (const TakeHeard& t : takes) {
        SCOPED_TRACE(std::to_string(t.bpm) + " BPM");
        ASSERT_TRUE(t.sound.read) << "no WAV written";
        ASSERT_EQ(t.tones.size(), 1u) << "the sine is not one tone";
        const testing::Tone& tone = t.tones[0];
        EXPECT_NEAR(double(tone.end + 1 - tone.begin) / t.sound.rate, kInputSeconds, 0.010) << "the take's length";
        const double hz = testing::toneFrequency(t.sound.left, tone.begin, tone.end, t.sound.rate);
        EXPECT_NEAR(testing::centsBetween(hz, kInputHz), 0, 2.0) << hz << " Hz";
    }
}

// The arm's state on the page: the rows whose record button is lit.
std::vector<int32_t> litArms(ui::StartContext& k) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < 16; ++row) {
        const ui::pages::ElementEintrag* e =
            pages->pages().elements().at(core::elementNumber(core::Element::ArmFirst) + 2 * row);
        if (e && e->Wert != 0) rows.push_back(row);
    }
    return rows;
}

TEST_F(RecordingProgram, TheArmStaysWithItsTrackWhenTheRowsScroll) {
    enum Step { Arm, Armed, Scroll, Recording, Stopped, ScrollBack };
    std::vector<int32_t> armedLit, scrolledLit, backLit;
    int32_t takeTrack = -1, takesOnTrack23 = -1;
    auto firstTrack = [](ui::StartContext& k) { return reach(playbackOf(k)).arranger().view().ErsteSpur; };
    auto slideTracks = [](ui::StartContext& k, int32_t v) {
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        const ui::pages::ElementEintrag* e = pages->pages().element(core::elementNumber(core::Element::TrackSlider));
        if (!e || e->ReglerNr <= 0) return false;
        setSliderValue(pages->widgetObject(), e->ReglerNr - 1, v);
        return mixerControlsOf(k).SetRegler(e->ReglerNr - 1);
    };
    run(
        [&](ui::StartContext& k, int& step) {
            captureInStep(step == Recording && recordingHeard(k));
            switch (step) {
                case Arm:
                    if ((input_ = inputBytes()).empty()) return end(k, "sox made no input");
                    if (!openSong(k, 128, 0, {})) return end(k, "the song did not open");
                    // Track 14 on its row.
                    if (!click(k, core::Element::ArmFirst, 2 * 13)) return end(k, "no record arm");
                    step = Armed;
                    return;
                case Armed:
                    if (k.playbackState.armedTrack != 13) return;  // the click is taken on a later pass
                    armedLit = litArms(k);
                    if (!slideTracks(k, kSliderForTracks10To25)) return end(k, "the track slider did not move");
                    step = Scroll;
                    return;
                case Scroll:
                    if (firstTrack(k) != 9) return;  // the view takes the rows on its next step
                    scrolledLit = litArms(k);
                    if (!click(k, core::Element::RecordButton)) return end(k, "no record button");
                    step = Recording;
                    return;
                case Recording:
                    if (!inputHeard()) return;
                    if (!click(k, core::Element::StopButton)) return end(k, "no stop button");
                    step = Stopped;
                    return;
                case Stopped: {
                    if (k.playbackState.playing() || playerOf(k).state().AufnahmeAktiv) return;
                    const song::SongContext& s = songOf(k);
                    for (int32_t t = 0; t < static_cast<int32_t>(s.Spuren.size()); ++t)
                        if (s.Spuren[static_cast<size_t>(t)].Anzahl > 0) takeTrack = t;
                    takesOnTrack23 = s.Spuren[22].Anzahl;
                    if (!slideTracks(k, 32767)) return end(k, "the track slider did not move back");
                    step = ScrollBack;
                    return;
                }
                default:
                    if (firstTrack(k) != 0) return;
                    backLit = litArms(k);
                    return finish(k);
            }
        },
        kRecordingPatience);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(armedLit, std::vector<int32_t>{13});
    EXPECT_EQ(scrolledLit, std::vector<int32_t>{4}) << "track 14 shows on row 5 of tracks 10..25";
    EXPECT_EQ(takeTrack, 13) << "the take is not on track 14";
    EXPECT_EQ(takesOnTrack23, 0);
    EXPECT_EQ(backLit, std::vector<int32_t>{13});
}

}  // namespace
}  // namespace yx::app
