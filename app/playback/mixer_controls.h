// The main window's sliders, mixer and pan knobs, and the meters and track numbers beside
// them: SetRegler applies a slider by its object number (song tempo, master and channel
// volumes, pad pitch and volume, drum bus, time-stretch tempos, scrolling, record level and
// the sliders other features own), MixerReglerSetzen loads the mixer from the song,
// PanReglerAufbauen shows and hides the knob groups of the array Yxpc and ValueChanged
// takes a knob's move. User-interface thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/core/stretch_tempos.h"
#include "app/playback/control_ports.h"
#include "app/playback/ports.h"
#include "app/song/song_model.h"

namespace yx::playback {

class SongPlayer;

struct ControlNeighbours {
    EnginePort& engine;
    EndstufePort& endstufe;
    SurfacePort& ui;
    SongPort& songPage;
    SliderWidgetPort& widgets;
    PanKnobPort& knobs;
    SliderRoutinesPort& routines;
    ToolHostPort& toolHosts;
    CursorScreenPort& screen;
};

// The mixer's drum slider (object 845) to the drum volume: the inverse of drumBusSlider,
// one breakpoint 26214 <-> 16384, at most 32767.
int32_t drumBusVolume(int32_t slider);
// The mixer's drum slider for a drum volume: the reverse of drumBusVolume.
int32_t drumBusSlider(int32_t drumVolume);

// The song tempo of tempo slider value v at a base tempo: the engine offset PitchWert, the
// whole-number tempo and the output stage's rate in Hz.
struct SongTempo {
    int32_t PitchWert = 0, bpm = 0, rate = 0;
};
SongTempo songTempo(int32_t v, int32_t baseTempo);

// A time-stretch tempo (objects 923 and 925): whole BPM, evenly from half the base tempo at
// 0 (the left end) to twice the base at 32767 (the right end).
int32_t stretchTempo(int32_t v, int32_t baseTempo);

// A pad's pitch in semitones for slider value v (-12..12).
int32_t padSemitones(int32_t v);

// Knob numbers of the array Yxpc.
namespace knobs {
inline constexpr int32_t kFirstMain = 0, kDrum = 16, kFirstMixer = 17, kLastMixer = 48, kLastMixerRilo4 = 40,
                         kFirstPad = 49, kLast = 64;
}  // namespace knobs

// The mixer page's strips: 32, the Rilo4 edition's 24 (it scrolls them over its 48 tracks).
inline constexpr int32_t kMixerStrips = 32, kRilo4MixerStrips = 24;

class MixerControls {
  public:
    // stretch: the time-stretch page's tempos its two sliders set; masterVolume: the program's
    // master volume, which the start sets from the sound card and the master slider changes.
    MixerControls(song::SongContext& song, SongPlayer& player, core::StretchTempos& stretch, int32_t& masterVolume,
                  ControlNeighbours n);

    // Applies slider handle num; false only for a negative handle.
    bool SetRegler(int32_t num);
    void MixerReglerSetzen();
    void PanReglerAufbauen(std::string_view text);
    // ValueChanged(index, newValue) of the knob array.
    void ValueChanged(int32_t index, double newValue);
    void VolBars();
    void SpurNummernZeigen();
    void SpurNummernAktualisieren() { SpurNummernZeigen(); }
    // The 16 main-page strips (record arm, pan knob, solo and mute LED) from the tracks of the
    // current track offset.
    void mainStrips();
    // The mixer page's strips (fader, pan knob, solo and mute LED) from the tracks of the
    // mixer's scroll offset: strip i shows track i + mixerOffset.
    void mixerStrips();
    // The knob array and its two picture strips (0: "yaxo31", 1: "yaxo30"), as loaded.
    PanKnobPort& knobs() { return n_.knobs; }

    // State, named as the rules name it.
    int32_t sliderValue = 0;         // the slider value last read
    // The master volume, one with the start's: a tool that changed the output's volume puts
    // back this one, which is never a silent 0 before the slider first moved.
    int32_t& Hauptlautstaerke;
    int32_t mixerOffset = 0;       // first channel of the mixer page
    core::StretchTempos& stretchTempos;

  private:
    void songTempoSlider(int32_t v);
    void drumBus(int32_t v);
    void stretch(int32_t onr, int32_t v);
    void padVolume(int pad, int32_t v);
    void padPitch(int pad, int32_t v);
    void channelVolume(int32_t channel, int32_t v);
    void trackNumbers();
    void trackNumbers(int32_t offset);
    void mixerNumbers(int32_t slots);
    void loadStrips();
    void dressKnob(int32_t index, int which, double value, int32_t element);
    bool channelValid(int32_t channel) const;
    int32_t pan(int32_t channel) const;
    int32_t lastMixerKnob() const;
    int32_t mixerStripCount() const;
    static int16_t flagOf(const std::vector<int16_t>& column, int32_t track);
    // An LED element takes a state, drawn when it changed and its page shows.
    void led(int32_t onr, int16_t state);
    int32_t baseTempo() const;

    song::SongContext& song_;
    SongPlayer& player_;
    ControlNeighbours n_;
    bool stripsLoaded_ = false, mainBuilt_ = false, mixerBuilt_ = false, drumBuilt_ = false;
};

}  // namespace yx::playback
