// SetRegler: every custom slider of the main window applied by its object number.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/core/command_words.h"
#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/core/text_slots.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/slider_plugs.h"
#include "app/playback/song_player.h"
#include "platform/kit/numbers.h"
#include "platform/sys/clock.h"

namespace yx::playback {
namespace {

// The new tempo stays on the status line this long: holdStatus gets now plus this.
constexpr int64_t kTempoShownMs = 1000;

// The effect rack's sliders (the effect page, the pad page's drum bus effects).
constexpr std::array<int32_t, 28> kRackSliders = [] {
    using E = core::Element;
    // Built at compile time from the element list; the 28 names fill the array exactly, and
    // SetRegler hands each of them to EffektEinstellen.
    std::array<int32_t, 28> numbers{};
    size_t i = 0;
    for (E e : {E::EffectOverFilter,   E::EffectOverDrive,    E::EffectEchoTime,    E::EffectEchoFeedback,
                E::EffectEchoVolume,   E::EffectReverbPre,    E::EffectReverbTime,  E::EffectReverbVolume,
                E::EffectChorusColour, E::EffectChorusVolume, E::EffectTranspose,   E::EffectSweepRange,
                E::EffectSweepGain,    E::EffectSweepSpeed,   E::EffectVolume,      E::RackOverFilter,
                E::RackOverDrive,      E::RackReverbPre,      E::RackReverbTime,    E::RackReverbVolume,
                E::RackChorusColour,   E::RackChorusVolume,   E::RackSweepRange,    E::RackSweepGain,
                E::RackSweepSpeed,     E::RackEchoTime,       E::RackEchoFeedback,  E::RackEchoVolume})
        numbers[i++] = core::elementNumber(e);
    return numbers;
}();

}  // namespace

// Two linear pieces: slider 0..26214 maps to 0..16384, and above that rises at a steeper rate.
// 13107 gives 8192; 32767 gives 16384 + 16384 = 32768, capped to 32767.
int32_t drumBusVolume(int32_t v) {
    v = std::clamp(v, 0, kSliderMax);
    if (v <= 26214) return kit::roundedOrZero(v * 16384.0 / 26214);
    return std::min(kSliderMax, kit::roundedOrZero(16384 + (v - 26214) * 16384.0 / 6553));
}

// The inverse of drumBusVolume: 16384 gives 26214, and 32767 gives 26214 + 6552.6, rounded to
// 32767.
int32_t drumBusSlider(int32_t drumVolume) {
    if (drumVolume <= 16384) return kit::roundedOrZero(drumVolume * 26214.0 / 16384);
    return kit::roundedOrZero(26214 + (drumVolume - 16384) / 16384.0 * 6553);
}

// A base of 0 or less counts as 140.
SongTempo songTempo(int32_t v, int32_t base) {
    if (base <= 0) base = 140;
    SongTempo t;
    // The slider spans pitch 0..12600, and tempo is base × (pitch + 37800) / 44100. At base 140, v
    // = 0 gives 120 BPM and v = 32767 gives 160 BPM.
    t.PitchWert = kit::roundedOrZero(v * 12600.0 / kSliderMax);
    auto bpmOf = [base](int32_t pitch) { return kit::roundedOrZero(240 / (44100.0 / (pitch + 37800) * 240 / base)); };
    t.bpm = bpmOf(t.PitchWert);
    if (base == 140) {
        // At base 140 the pitch is set back from the whole BPM, so it plays exactly that tempo.
        // 130 BPM gives (1638000 - 1512000) / 40 = 3150, and 3150 maps back to 130.
        t.PitchWert = kit::roundedOrZero((t.bpm * 12600.0 - 1512000) / 40);
        t.bpm = bpmOf(t.PitchWert);
    } else {
        // Other bases invert the tempo formula directly from the whole BPM.
        t.PitchWert = kit::roundedOrZero(t.bpm * 44100.0 / base - 37800);
    }
    t.rate = core::outputRateOf(t.PitchWert);
    return t;
}

int32_t stretchTempo(int32_t v, int32_t base) { return core::stretchSliderTempo(v, base); }

// About 1365.33 per semitone around the centre 16384, clamped to ±12. 32767 gives 11.999, which
// rounds to 12; 0 gives -12.
int32_t padSemitones(int32_t v) { return std::clamp(kit::roundedOrZero((v - 16384) / 1365.3333333333333), -12, 12); }

MixerControls::MixerControls(song::SongContext& song, SongPlayer& player, core::StretchTempos& stretch,
                             int32_t& masterVolume, ControlNeighbours n)
    : Hauptlautstaerke(masterVolume), stretchTempos(stretch), song_(song), player_(player), n_(n) {}

// The edition's base tempo, or 140 when it has none.
int32_t MixerControls::baseTempo() const { return song_.ed().BasisTempo > 0 ? song_.ed().BasisTempo : 140; }

// A channel must be within SpurenMax and within both the pan and the volume tables.
bool MixerControls::channelValid(int32_t channel) const {
    const auto& h = song_.Header;
    return channel >= 0 && channel <= song_.ed().SpurenMax && static_cast<size_t>(channel) < h.Pan.size() &&
           static_cast<size_t>(channel) < h.Lautstaerke.size();
}

// Returns false only for a negative number; every other move counts as handled. The order of tests
// matters: quick sliders, then rack sliders, then the pad and mixer ranges, then plugged handlers,
// then the switch. A plugged handler never sees the ranges above it.
bool MixerControls::SetRegler(int32_t num) {
    if (num < 0) return false;
    int32_t v = n_.widgets.ReglerGetWert(num);
    // The raw value is kept, and shown on the element, before it is clamped for the actions.
    sliderValue = v;
    if (n_.routines.quickSliderTakes(num, v)) return true;
    // QuickSliderOnly closes the slider windows without stopping a recording.
    player_.SofortAus(core::stop_word::QuickSliderOnly);
    const int32_t onr = n_.widgets.sliderObject(num);
    if (onr <= 0) return true;  // a slider with no action
    n_.widgets.setElementState(onr, v);
    v = std::clamp(v, 0, kSliderMax);

    const auto& ed = song_.ed();
    if (std::find(kRackSliders.begin(), kRackSliders.end(), onr) != kRackSliders.end()) {
        n_.routines.EffektEinstellen(onr);
        // On the pad page the drum bus effects also need the pads recomputed.
        if (n_.ui.pageActive(core::PageBit::Pads)) n_.routines.DrumNeuberechnung2();
        return true;
    }
    if (onr >= core::elementNumber(core::Element::PadVolumeFirst) &&
        onr <= core::elementNumber(core::Element::PadVolumeLast)) {
        padVolume(onr - core::elementNumber(core::Element::PadVolumeFirst) + 1, v);  // pads count from 1
        return true;
    }
    if (onr >= core::elementNumber(core::Element::PadPitchSliderFirst) &&
        onr <= core::elementNumber(core::Element::PadPitchSliderLast)) {
        padPitch(onr - core::elementNumber(core::Element::PadPitchSliderFirst) + 1, v);
        return true;
    }
    if (onr >= core::elementNumber(core::Element::MixerVolumeFirst) &&
        onr <= core::elementNumber(core::Element::MixerVolumeLast)) {
        // The strip index plus the scroll offset gives the track: the first strip at offset 8
        // drives track 8.
        channelVolume(onr - core::elementNumber(core::Element::MixerVolumeFirst) + mixerOffset, v);
        return true;
    }
    if (n_.routines.pluggedSliderTakes(onr, v)) return true;
    switch (onr) {
        case core::elementNumber(core::Element::ListSlider): {
            const int32_t lines = n_.routines.sampleListLines();
            // Inverted, so the top of the slider shows the list's start. For 23 lines and v = 0
            // the target is 20; lists under 5 lines stay at 0.
            n_.routines.listScrollTarget(lines < 5 ? 0 : kit::roundedOrZero((lines - 3) * static_cast<double>(kSliderMax - v) / kSliderMax));
            break;
        }
        case core::elementNumber(core::Element::MasterVolume):
            Hauptlautstaerke = v;
            n_.engine.ALautSet(v);
            break;
        case core::elementNumber(core::Element::TempoSlider):
            songTempoSlider(v);
            break;
        case core::elementNumber(core::Element::ArrangerSlider): {
            // The slider spans the bars that do not fit in view, from 0 at the left.
            const int32_t range = n_.routines.totalBars() - n_.songPage.visibleBarCount();
            n_.routines.arrangerScrollTarget(kit::roundedOrZero(range * static_cast<double>(v) / kSliderMax));
            break;
        }
        case core::elementNumber(core::Element::TrackSlider): {
            const int32_t rows = ed.Rilo4() ? 32 : 16;
            // Inverted: v = 0 gives offset 16 of 16 rows, and v = 16384 gives offset 8.
            const int32_t offset = rows - std::min(rows, kit::roundedOrZero(v * static_cast<double>(rows) / kSliderMax));
            if (offset != n_.songPage.trackOffset()) {
                // The view takes the offset on the housekeeping step; the numbers show it now.
                n_.routines.setTrackOffset(offset);
                if (n_.ui.pageActive(core::PageBit::Main)) trackNumbers(offset);
            }
            break;
        }
        case core::elementNumber(core::Element::MixerDrumVolume):
            drumBus(v);
            break;
        case core::elementNumber(core::Element::StretchSourceSlider):
        case core::elementNumber(core::Element::StretchTargetSlider):
            stretch(onr, v);
            break;
        case core::elementNumber(core::Element::OutputCompressorGain):
        case core::elementNumber(core::Element::OutputCompressorDrive):
        case core::elementNumber(core::Element::OutputCompressorSpeed):
        case core::elementNumber(core::Element::OutputStereoWidth):
            n_.routines.BoostEinstellen(std::to_string(onr));
            break;
        case core::elementNumber(core::Element::InputLevel):
            n_.engine.ARecInput(v);
            break;
        case core::elementNumber(core::Element::MixerScroll): {
            // Maps the slider to a track offset of 0..24.
            int32_t offset = kit::roundedOrZero(v * 24.0 / kSliderMax);
            if (offset > 23) offset = 24;
            if (offset != mixerOffset) {
                mixerOffset = offset;
                mixerNumbers(kRilo4MixerStrips);
                // The strips show their new tracks' faders, knobs and switches, not the old ones'.
                mixerStrips();
            }
            break;
        }
        default:
            break;  // a slider with no action is ignored
    }
    return true;
}

// The pitch goes to the engine, the stage and the player together. The whole BPM goes to the
// header and the status line.
void MixerControls::songTempoSlider(int32_t v) {
    const int32_t base = baseTempo();
    const SongTempo t = songTempo(v, base);
    n_.engine.ASetPitch(t.PitchWert);
    n_.endstufe.SetPlaybackRate(t.rate);
    player_.setPitch(t.PitchWert);
    song_.Header.Tempo = t.bpm;
    n_.ui.Textanzeige("Status", std::to_string(t.bpm) + n_.widgets.textSlot(core::slotNumber(core::TextSlot::TempoUnit)));
    player_.holdStatus(sys::nowMs() + kTempoShownMs);
    if (n_.toolHosts.scratchActive()) {
        const int32_t tempo = song_.Header.Tempo > 0 ? song_.Header.Tempo : base;
        // The scratch tool's speed is in thousandths of the base tempo: 130 over 140 gives 929.
        n_.routines.SetPitchSpeed(kit::roundedOrZero(tempo * 1000.0 / base));
    }
}

// The pad page's drum slider shows the inverse of the bus volume. v = 13107 gives volume 8192, pad
// slider 24575 and DrumVolume 8192.
void MixerControls::drumBus(int32_t v) {
    const int32_t volume = drumBusVolume(v);
    const int32_t padSlider = std::max(0, kSliderMax - volume);
    n_.widgets.setSlider(core::elementNumber(core::Element::PadDrumVolume), padSlider);
    song_.Drums.DrumVolume = static_cast<int16_t>(kSliderMax - padSlider);
    n_.engine.RDrum(core::engine_drum::DVolume, song_.Drums.DrumVolume, 0);
}

void MixerControls::stretch(int32_t onr, int32_t v) {
    const int32_t tempo = stretchTempo(v, baseTempo());
    // The knob rests on its tempo, so the next click beside it moves exactly one BPM.
    n_.widgets.setSlider(onr, core::stretchSliderValue(tempo, baseTempo()));
    // Only the moved knob's tempo changes.
    if (onr == core::elementNumber(core::Element::StretchSourceSlider)) {
        stretchTempos.SourceBPM = tempo;
        n_.ui.Textanzeige("TimeStretchOrginal", "");
    } else {
        stretchTempos.ZielBPM = tempo;
        n_.ui.Textanzeige("TimeStretchZiel", "");
    }
    // Starts the stretch preview, replaying the loaded sample, when it is not already running.
    if (!n_.routines.stretchPlaying()) n_.routines.StretchPlay("alt");
    // The stretch word is sent only once a target tempo exists.
    if (stretchTempos.ZielBPM > 0)
        n_.engine.REffekt(core::engine_effect::StretchRegler, stretchTempos.stretchWord());
}

void MixerControls::padVolume(int pad, int32_t v) {
    // PadTabelle counts pads from 1, and the engine counts from 0. An unchanged value sends
    // nothing and leaves Gerendert as it was.
    if (pad < 1 || pad > 16) return;
    song::Pad& p = song_.PadTabelle[static_cast<size_t>(pad)];
    if (p.Volume == v) return;
    p.Volume = static_cast<int16_t>(v);
    n_.engine.RDrum(core::engine_drum::DrumVolume, v, pad - 1);
    p.Gerendert = 0;
}

void MixerControls::padPitch(int pad, int32_t v) {
    if (pad < 1 || pad > 16) return;
    // Stores semitones, not the slider value. The text shows only on the pad page.
    const int32_t semis = padSemitones(v);
    song::Pad& p = song_.PadTabelle[static_cast<size_t>(pad)];
    if (p.Pitch == semis) return;
    p.Pitch = static_cast<int16_t>(semis);
    p.Gerendert = 0;
    n_.engine.RDrum(core::engine_drum::DrumPitch, semis, pad - 1);
    if (n_.ui.pageActive(core::PageBit::Pads)) n_.widgets.showText("PadPitch", pad - 1, std::to_string(semis));
}

void MixerControls::channelVolume(int32_t channel, int32_t v) {
    // A channel beyond the edition's track table (a mixer offset of 24 over 32 tracks) is left alone.
    if (!channelValid(channel)) return;
    song_.Header.Lautstaerke[static_cast<size_t>(channel)] = static_cast<int16_t>(v);
    // Volume parameter 60 + channel, the same one PlayInit sets for each track.
    n_.engine.RWaveParam(60 + channel, v);
    n_.routines.TriggerMaus(8000);
}

}  // namespace yx::playback
