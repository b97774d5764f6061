// The mixer loaded from the song, the pan knob groups of the array Yxpc and their moves.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/song_player.h"
#include "platform/kit/numbers.h"

namespace yx::playback {
namespace {

// Rounds to a whole pan and clamps it to 0..255. A value the rounding cannot take gives 0.
int32_t nearestPan(double v) {
    kit::Long l = 0;
    if (!kit::roundToLong(v, l)) return 0;
    return std::clamp<int32_t>(l, 0, 255);
}

// The two bitmap slots loadStrips fills and dressKnob draws from.
constexpr int kStripMain = 0, kStripAlt = 1;  // YxpB, YxpB2

}  // namespace

int32_t MixerControls::pan(int32_t channel) const {
    const auto& p = song_.Header.Pan;
    // A channel outside the song's pan column reads as the centre value 128.
    return channel >= 0 && static_cast<size_t>(channel) < p.size() ? p[static_cast<size_t>(channel)] : 128;
}

int32_t MixerControls::lastMixerKnob() const {
    // The Rilo4 edition ends its mixer knob range at a different index.
    return song_.ed().Rilo4() ? knobs::kLastMixerRilo4 : knobs::kLastMixer;
}

void MixerControls::MixerReglerSetzen() {
    const auto& ed = song_.ed();
    auto& h = song_.Header;
    auto& ui = n_.ui;
    auto& k = n_.knobs;
    if (ed.Special()) {
        // The special edition shows pan as two speaker buttons for channels 0 to 16. Pan 0 lights
        // left only, 255 right only, 128 both, and any other value neither. Only the first 16
        // channels also set the mixer's speaker elements and the engine pan.
        for (int32_t i = 0; i <= 16; ++i) {
            const int32_t p = pan(i);
            const int16_t left = (p == 0 || p == 128) ? 1 : 0;
            const int16_t right = (p == 255 || p == 128) ? 1 : 0;
            ui.setElementNow(core::leftSpeakerOf(i), left);
            ui.setElementNow(core::rightSpeakerOf(i), right);
            if (i < 16) {
                ui.setElementNow(core::elementNumber(core::Element::MixerLeftFirst) + i, left);
                ui.setElementNow(core::elementNumber(core::Element::MixerRightFirst) + i, right);
                n_.engine.AMitte(i, p);
            }
        }
    }
    mainStrips();
    // The drum knob shows the drum track's pan as a fraction: 255 gives 1.0.
    k.setValue(knobs::kDrum, pan(ed.DrumSpur) / 255.0);

    // The loop stops at the first invalid channel, even if LetzteSpur is higher.
    for (int32_t t = 0; t <= ed.LetzteSpur && channelValid(t); ++t) {
        n_.engine.AMitte(t, pan(t));
        // Each track's volume goes to engine parameter 60 plus the track number.
        n_.engine.RWaveParam(60 + t, h.Lautstaerke[static_cast<size_t>(t)]);
    }
    mixerStrips();

    // The Vimsa edition has no pad section to refresh.
    if (ed.Vimsa()) return;
    const bool mixerPage = ui.pageActive(core::PageBit::Mixer);
    const bool padPage = ui.pageActive(core::PageBit::Pads);
    for (int pad = 1; pad <= 16; ++pad) {
        song::Pad& p = song_.PadTabelle[static_cast<size_t>(pad)];
        // Pans of 0 or 1 are rewritten in the song's pad table as the centre 128. ValueChanged
        // never produces a pan below 2.
        if (p.Pan < 2) p.Pan = 128;
        if (mixerPage) k.setValue(knobs::kFirstPad + pad - 1, p.Pan / 255.0);
        n_.engine.RDrum(core::engine_drum::LautSprecher, p.Pan, pad - 1);
        const int16_t fx = n_.routines.mixParameter("FX_" + std::to_string(pad - 1)) == "1" ? 1 : 0;
        // On the pad page the element is set at once; otherwise only the widget state is kept for
        // when the page shows.
        if (padPage)
            ui.setElementNow(core::elementNumber(core::Element::PadFxFirst) + pad - 1, fx);
        else
            n_.widgets.setElementState(core::elementNumber(core::Element::PadFxFirst) + pad - 1, fx);
    }
}

void MixerControls::mainStrips() {
    const int32_t offset = n_.songPage.trackOffset();
    // The record arm is the track's: lit on the row that shows the armed track, if any.
    const int32_t armed = player_.armedTrack();
    for (int32_t i = 0; i < 16; ++i)
        led(core::elementNumber(core::Element::ArmFirst) + 2 * i, int16_t(i + offset == armed ? 1 : 0));
    if (song_.ed().Special()) return;  // the special edition's strips are speaker buttons
    const auto& h = song_.Header;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t track = i + offset;
        // Knob i shows track i plus the song page's track offset.
        n_.knobs.setValue(i, pan(track) / 255.0);
        led(core::elementNumber(core::Element::SoloFirst) + 2 * i, flagOf(h.Solo, track));
        led(core::elementNumber(core::Element::MuteFirst) + 2 * i, flagOf(h.Mute, track));
    }
}

int32_t MixerControls::mixerStripCount() const { return song_.ed().Rilo4() ? kRilo4MixerStrips : kMixerStrips; }

void MixerControls::mixerStrips() {
    const auto& ed = song_.ed();
    const auto& h = song_.Header;
    const bool shown = n_.ui.pageActive(core::PageBit::Mixer);
    // Strip s shows track s plus mixerOffset. Strips whose track is invalid are skipped and keep
    // their previous controls.
    for (int32_t strip = 0; strip < mixerStripCount(); ++strip) {
        const int32_t track = strip + mixerOffset;
        if (!channelValid(track)) continue;
        const int32_t volume = h.Lautstaerke[static_cast<size_t>(track)];
        const int32_t fader = core::elementNumber(core::Element::MixerVolumeFirst) + strip;
        // A hidden page's slider handles belong to the shown page: its element keeps the
        // value, and the page's sliders are made from it when it shows.
        if (shown)
            n_.widgets.setSlider(fader, volume);
        else
            n_.widgets.setElementState(fader, volume);
        led(core::elementNumber(core::Element::MixerMuteFirst) + strip, flagOf(h.Mute, track));
        led(core::elementNumber(core::Element::MixerSoloFirst) + strip, flagOf(h.Solo, track));
        // The special edition's strips have speaker switches instead of knobs.
        if (shown && !ed.Special()) n_.knobs.setValue(knobs::kFirstMixer + strip, pan(track) / 255.0);
    }
}

int16_t MixerControls::flagOf(const std::vector<int16_t>& column, int32_t track) {
    // A track outside the column reads as flag 0.
    return track >= 0 && static_cast<size_t>(track) < column.size() ? column[static_cast<size_t>(track)] : int16_t(0);
}

void MixerControls::led(int32_t onr, int16_t state) {
    // The write is skipped when the element already has the state.
    if (n_.ui.elementState(onr) != state) n_.ui.setElementNow(onr, state);
}

void MixerControls::loadStrips() {
    // Loaded once per object. Both slots take the edition's PanBilder as their frame count.
    if (stripsLoaded_) return;
    stripsLoaded_ = true;
    const int32_t frames = song_.ed().PanBilder;
    n_.knobs.LoadBitmap(kStripMain, n_.widgets.stripPath("yaxo31"), frames);
    n_.knobs.LoadBitmap(kStripAlt, n_.widgets.stripPath("yaxo30"), frames);
}

// A knob gets its strip (member 5, then member 3), its value and its place.
void MixerControls::dressKnob(int32_t index, int which, double value, int32_t element) {
    auto& k = n_.knobs;
    const PanKnobPort::Strip s = k.strip(which);
    // The bitmap comes from the requested slot, but every knob is placed at the main strip's size.
    const PanKnobPort::Strip size = k.strip(kStripMain);
    k.setStrip(index, s.width, s.height, song_.ed().PanBilder, s.pixels);
    k.setFormat(index, s.rowsBottomUp, s.bytesPerPixel);
    k.setValue(index, value);
    const SliderWidgetPort::Rect r = n_.widgets.elementRect(element);
    k.place(index, r.left, r.top, size.width, size.height);
}

void MixerControls::PanReglerAufbauen(std::string_view text) {
    const auto& ed = song_.ed();
    auto& k = n_.knobs;
    auto showRange = [&k](int32_t from, int32_t to, bool on) {
        for (int32_t i = from; i <= to; ++i) k.setVisible(i, on);
    };
    if (text == "main nein") {
        // Hiding the main group also hides the drum knob, which ends that range.
        if (k.visible(knobs::kFirstMain)) showRange(knobs::kFirstMain, knobs::kDrum, false);
    } else if (text == "mixer nein") {
        // In every edition: the special edition shows the mixer's knobs too, and they would
        // stay over whatever page or overlay follows the mixer.
        if (mixerBuilt_ && k.visible(knobs::kFirstMixer))
            showRange(knobs::kFirstMixer, lastMixerKnob(), false);
    } else if (text == "drum nein") {
        // The pad range runs from kFirstPad to kLast.
        if (drumBuilt_ && k.visible(knobs::kFirstPad)) showRange(knobs::kFirstPad, knobs::kLast, false);
    } else if (text == "main ja") {
        if (ed.Special()) return;
        if (!mainBuilt_) {
            mainBuilt_ = true;
            loadStrips();
            for (int32_t i = knobs::kFirstMain + 1; i <= knobs::kDrum; ++i) k.create(i);
            // The Rilo3 edition draws main knobs from the main strip, and every other edition from
            // the alternate one.
            const int which = ed.Rilo3() ? kStripMain : kStripAlt;
            for (int32_t i = knobs::kFirstMain; i <= knobs::kDrum; ++i)
                dressKnob(i, which, 0.5, core::elementNumber(core::Element::MainPanKnobBase) + 2 * i);
        }
        showRange(knobs::kFirstMain, knobs::kDrum, true);
    } else if (text == "mixer ja") {
        // The special edition's mixer strips are speaker switches: its knobs would turn
        // nothing, and as "mixer nein" keeps them there they would stay over every page.
        if (ed.Special()) return;
        if (!mixerBuilt_) {
            mixerBuilt_ = true;
            loadStrips();
            for (int32_t i = knobs::kFirstMixer; i <= lastMixerKnob(); ++i) {
                k.create(i);
                dressKnob(i, kStripMain, 0.5, i + core::elementNumber(core::Element::MixerPanKnobBase));
            }
        }
        for (int32_t i = knobs::kFirstMixer; i <= lastMixerKnob(); ++i) {
            // Values are refreshed from the song at every show. Knob kFirstMixer+j shows track j
            // plus mixerOffset.
            k.setValue(i, pan(i - knobs::kFirstMixer + mixerOffset) / 255.0);
            k.setVisible(i, true);
        }
    } else if (text == "drum ja") {
        if (!drumBuilt_) {
            drumBuilt_ = true;
            loadStrips();
            for (int32_t i = knobs::kFirstPad; i <= knobs::kLast; ++i) {
                k.create(i);
                // Pad knob i reads pad table entry i-48, the same mapping ValueChanged writes
                // back.
                const double speaker = song_.PadTabelle[static_cast<size_t>(i - 48)].Pan / 255.0;
                dressKnob(i, kStripAlt, speaker, i + core::elementNumber(core::Element::PadPanKnobBase));
            }
        }
        showRange(knobs::kFirstPad, knobs::kLast, true);
    }
}

void MixerControls::ValueChanged(int32_t index, double value) {
    const auto& ed = song_.ed();
    // The special edition ignores knob moves, and a non-finite value is dropped.
    if (ed.Special() || !std::isfinite(value)) return;
    // The lower bound keeps every pan at 2 or above, clear of the values MixerReglerSetzen resets
    // to centre. For example, 0 becomes 2/255 and gives pan 2, and 0.25 gives 63.75, which rounds
    // to 64.
    value = std::clamp(value, 2.0 / 255, 1.0);
    const int32_t p = nearestPan(value * 255);
    auto& h = song_.Header;
    const int32_t trackOffset = n_.songPage.trackOffset();
    // The main knobs cover tracks offset by the song page, and the drum knob at kDrum is excluded
    // here.
    if (index >= knobs::kFirstMain && index < knobs::kDrum) {
        const int32_t track = index + trackOffset;
        if (!channelValid(track)) return;
        h.Pan[static_cast<size_t>(track)] = static_cast<int16_t>(p);
        n_.engine.AMitte(track, p);
        // The mixer knob for the same track is updated only on the mixer page, within the mixer
        // range, and while visible.
        const int32_t twin = track - mixerOffset + knobs::kFirstMixer;
        const bool twinShown = twin >= knobs::kFirstMixer && twin <= lastMixerKnob();
        if (n_.ui.pageActive(core::PageBit::Mixer) && twinShown && n_.knobs.visible(twin)) n_.knobs.setValue(twin, value);
    } else if (index == knobs::kDrum) {
        if (!channelValid(ed.DrumSpur)) return;
        h.Pan[static_cast<size_t>(ed.DrumSpur)] = static_cast<int16_t>(p);
        // The drum pan goes to the engine with 0 as its pad argument.
        n_.engine.RDrum(core::engine_drum::DrumPan, p, 0);
    } else if (index >= knobs::kFirstMixer && index <= knobs::kLastMixer) {
        // A mixer knob maps to its channel through mixerOffset.
        const int32_t channel = index - knobs::kFirstMixer + mixerOffset;
        if (!channelValid(channel)) return;
        h.Pan[static_cast<size_t>(channel)] = static_cast<int16_t>(p);
        n_.engine.AMitte(channel, p);
        // The main knob for the same channel is updated whenever it falls in the main range, shown
        // or not.
        const int32_t twin = channel - trackOffset;
        if (twin >= knobs::kFirstMain && twin < knobs::kDrum) n_.knobs.setValue(twin, value);
    } else if (index >= knobs::kFirstPad && index <= knobs::kLast) {
        // The pad table entry is the knob index minus 48, and the engine's pad number counts from
        // kFirstPad.
        song_.PadTabelle[static_cast<size_t>(index - 48)].Pan = static_cast<int16_t>(p);
        n_.engine.RDrum(core::engine_drum::LautSprecher, p, index - knobs::kFirstPad);
    }
}

}  // namespace yx::playback
