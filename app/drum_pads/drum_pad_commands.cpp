/*
 * Plugs the pad and groove-matrix page elements into the dispatcher's table, keeping each row's
 * connection in rows_. Each handler reads its element's value through commands_.wert, updates the
 * song's pad or drum settings, sends the matching engine word, and asks the DrumCommandPort to
 * render, play, stop or redraw. Pad edits set Gerendert to 0, so strikePad and the drum machine's
 * start render those pads again. The effect-switch row is plugged with plugFirst so it is tried
 * before the other rows.
 */
#include "app/drum_pads/drum_pad_commands.h"

#include "app/core/command_words.h"
#include "app/core/element_ids.h"

namespace yx::drum_pads {
namespace {

using PageElement = core::Element;
using core::elementNumber;
using ui::commands::Press;

// The engine's voice of pad p is p + this.
constexpr int32_t kPadVoiceOffset = 9;
// The engine's speaker words of a pad: both, left, right, none.
constexpr int32_t kBothSpeakers = 0, kLeftSpeaker = 1, kRightSpeaker = 2, kNoSpeaker = 3;

}  // namespace

DrumPadCommands::DrumPadCommands(ui::commands::ObjectCommands& commands, DrumCommandPort& drums)
    : commands_(commands), c_(commands.context()), drums_(drums) {
    ui::commands::CommandTable& t = commands_.table();
    // The pad effect switches are tested before every other row.
    rows_.push_back(
        t.plugFirst(PageElement::PadFxFirst, PageElement::PadFxLast, 1, [this](int32_t onr, const Press&) {
            // n counts from 0 at PadFxFirst. The second switch, for example, sets "FX_1" and marks
            // pad 2 for rendering.
            const int32_t n = onr - elementNumber(PageElement::PadFxFirst);
            drums_.SetMixParameter("FX_" + std::to_string(n), std::to_string(commands_.wert(onr)));
            c_.song.PadTabelle[static_cast<size_t>(n + 1)].Gerendert = 0;
        }));
    rows_.push_back(t.plug(PageElement::PadFirst, PageElement::PadLast, 1,
                           [this](int32_t onr, const Press&) { strikePad(onr); }));
    rows_.push_back(t.plug(PageElement::PadReverseFirst, PageElement::PadReverseLast, 1,
                           [this](int32_t onr, const Press&) {
                               const int32_t p = onr - elementNumber(PageElement::PadReverseFirst) + 1;
                               song::Pad& pad = c_.song.PadTabelle[static_cast<size_t>(p)];
                               // Reverse is stored as -1 when on and 0 when off, and the engine
                               // gets it at once for index p - 1. The pad is still rendered again
                               // on its next hit.
                               const int16_t reverse = on(onr) ? -1 : 0;
                               pad.Reverse = reverse;
                               pad.Gerendert = 0;
                               c_.engine.RDrum(core::engine_drum::Reverse, reverse, p - 1);
                           }));
    rows_.push_back(
        t.plug(PageElement::PadOutputFirst, PageElement::PadOutputLast, 1, [this](int32_t onr, const Press&) {
            // Output buttons come in left/right pairs per pad. For example, onr = PadOutputFirst +
            // 5 gives p = 3 and pair = PadOutputFirst + 4, so pressing either button reads both.
            const int32_t p = (onr - elementNumber(PageElement::PadOutputFirst)) / 2 + 1;
            const int32_t pair = elementNumber(PageElement::PadOutputFirst) + 2 * (p - 1);
            const bool left = commands_.wert(pair) != 0, right = commands_.wert(pair + 1) != 0;
            // The result is 0 when both sides are on, 1 for left only, 2 for right only and 3 when
            // neither is on.
            const int32_t speaker = left && right ? kBothSpeakers
                                    : left        ? kLeftSpeaker
                                    : right       ? kRightSpeaker
                                                  : kNoSpeaker;
            c_.engine.RDrum(core::engine_drum::LautSprecher, speaker, p - 1);
        }));
    rows_.push_back(t.plug(PageElement::DrumFilter, [this](int32_t, const Press&) {
        // Filter and echo store -1 when on, while distortion stores 1. Each switch sends its word
        // and then asks the port to recompute the drums.
        c_.song.Drums.FilterLed = on(elementNumber(PageElement::DrumFilter)) ? -1 : 0;
        c_.engine.RDrum(core::engine_drum::DFilterLed, c_.song.Drums.FilterLed, 0);
        drums_.DrumNeuberechnung();
    }));
    rows_.push_back(t.plug(PageElement::DrumEcho, [this](int32_t, const Press&) {
        c_.song.Drums.EchoLed = on(elementNumber(PageElement::DrumEcho)) ? -1 : 0;
        c_.engine.RDrum(core::engine_drum::DEchoLed, c_.song.Drums.EchoLed, 0);
        drums_.DrumNeuberechnung();
    }));
    rows_.push_back(t.plug(PageElement::DrumDistortion, [this](int32_t, const Press&) {
        c_.song.Drums.DistortionLed = on(elementNumber(PageElement::DrumDistortion)) ? 1 : 0;
        c_.engine.RDrum(core::engine_drum::DDistortionLed, c_.song.Drums.DistortionLed, 0);
        drums_.DrumNeuberechnung();
    }));
    rows_.push_back(t.plug(PageElement::Swing, [this](int32_t, const Press&) {
        // Drums.Loop keeps only the low 8 bits of the swing value through the uint8_t cast, while
        // DSwing gets the full value.
        c_.song.Drums.Loop = static_cast<uint8_t>(commands_.wert(elementNumber(PageElement::Swing)));
        c_.engine.RDrum(core::engine_drum::DSwing, commands_.wert(elementNumber(PageElement::Swing)), 0);
    }));
    rows_.push_back(t.plug(PageElement::MatrixLoopPlay, [this](int32_t, const Press&) { matrixLoop(); }));
    rows_.push_back(t.plug(PageElement::Metronome, [this](int32_t, const Press&) { metronome(); }));
    rows_.push_back(t.plug(PageElement::ClearBar, [this](int32_t, const Press&) {
        // The bar under the cursor is cleared, and its LEDs are redrawn by both the port and the
        // sound side, the latter with 0.
        const int32_t bar = c_.view.CursorTakt();
        drums_.clearMatrixBar(bar);
        drums_.SetTaktLeds(bar);
        c_.sound.GetTaktLeds(bar, 0);
    }));
}

// A pad shows its name in red while it is rendered when it must be, then plays on its voice.
void DrumPadCommands::strikePad(int32_t onr) {
    // Pads count from 1. The red look covers only this one name redraw. Rendering under the
    // hourglass happens when the pad is changed or its Gerendert is 0.
    const int32_t p = onr - elementNumber(PageElement::PadFirst) + 1;
    song::Pad& pad = c_.song.PadTabelle[static_cast<size_t>(p)];
    commands_.state.GehaltenesObjekt = onr;
    c_.looks.showNamesInRed(true);
    c_.looks.Textanzeige("PadNamen", pad.Name, p - 1);
    c_.looks.showNamesInRed(false);
    if (pad.Geaendert != 0 || pad.Gerendert == 0) {
        c_.window.hourglass();
        drums_.CalcDrum(p);
        c_.window.normalPointer();
    }
    // The hit is recorded and played only with a render path and a non-zero Gerendert. The last
    // pad is set either way.
    if (!pad.RenderPath.empty() && pad.Gerendert != 0) {
        c_.sound.DrumRec(p);
        c_.engine.DPlayFile(pad.RenderPath, 0, p + kPadVoiceOffset);
    }
    drums_.setLastPad(p);
}

void DrumPadCommands::matrixLoop() {
    // The Loop word goes out with the button's value whether it is on or off. Switching off also
    // stops all playback when the song is not playing.
    c_.engine.RDrum(core::engine_drum::Loop, commands_.wert(elementNumber(PageElement::MatrixLoopPlay)), 0);
    if (on(elementNumber(PageElement::MatrixLoopPlay))) {
        MatrixLoop = -1;
        if (!drums_.drumMachineRuns()) drums_.DrumPlay("normal");
        return;
    }
    drums_.DrumStop();
    if (!c_.playback.playing()) c_.play.AllStop(core::stop_word::Normal);
    MatrixLoop = 0;
}

void DrumPadCommands::metronome() {
    // If the metronome is switched on while neither branch applies, it is only loaded. DrumPlay
    // itself sends MetroStart when the metronome element is 1.
    c_.window.hourglass();
    if (!on(elementNumber(PageElement::Metronome))) {
        c_.engine.RDrum(core::engine_drum::MetroStop, 0, 0);
    } else {
        c_.sound.LadeMetro();
        if (on(elementNumber(PageElement::MatrixLoopPlay)) && !drums_.drumMachineRuns())
            drums_.DrumPlay("normal");
        else if (drums_.drumMachineRuns())
            c_.engine.RDrum(core::engine_drum::MetroStart, 0, 0);
    }
    c_.window.normalPointer();
}

}  // namespace yx::drum_pads
