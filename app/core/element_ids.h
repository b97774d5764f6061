// The element numbers, page bits and VU pictures the program's code refers to by number.
// The page files and the element table number the elements; the code names the ones it
// touches here, so a reader can grep for a button instead of a bare number.
#pragma once

#include <cstdint>

namespace yx::core {

// Element numbers of the page engine's element table.
enum class Element : int32_t {
    HelpVersion = 9,          // the help text that carries the edition's version suffix
    LoopButton = 53,          // transport: loop play
    StopButton = 59,          // transport: stop
    RecordButton = 67,        // transport: record
    PlayButton = 61,          // transport: play
    DrumMute = 276,           // the drum channel's mute switch
    EffectPlay = 377,         // effect page: play the effect sample
    EffectLoop = 379,         // effect page: the effect preview loops
    TimeStretchButton = 32,   // opens the time-stretch page; a sample dropped on it is stretched
    StretchSourceTempo = 919, // time-stretch page: the source tempo field (opens the tempo dialog)
    StretchTargetTempo = 921, // time-stretch page: the target tempo field (opens the tempo dialog)
    StretchLoop = 927,        // time-stretch page: play / loop button
    StretchKeep = 931,        // time-stretch page: keep the stretched sample as a new sample
    MatrixLoopPlay = 675,     // matrix page: loop play
    Metronome = 677,          // matrix page: the metronome switch
    LeftSpeakerFirst = 970,   // special edition: left speaker button of track 0 (970 + track)
    RightSpeakerFirst = 987,  // special edition: right speaker button of track 0 (987 + track)
    StyleFirst = 1870,        // special edition: the button of style 1 (1869 + style)
};

constexpr int32_t elementNumber(Element e) {
    return static_cast<int32_t>(e);
}
// The speaker buttons of a track (special edition, tracks 0..15).
constexpr int32_t leftSpeakerOf(int32_t track) {
    return elementNumber(Element::LeftSpeakerFirst) + track;
}
constexpr int32_t rightSpeakerOf(int32_t track) {
    return elementNumber(Element::RightSpeakerFirst) + track;
}

// The special edition's style buttons (styles 1..5).
constexpr int32_t styleButtonOf(int32_t style) {
    return elementNumber(Element::StyleFirst) + style - 1;
}

// The sound-group buttons: 71..83 on the main page, 417..422 on the drum page. The chosen one
// blinks while the group timer runs.
constexpr bool isGroupButton(int32_t onr) {
    return (onr >= 71 && onr <= 83) || (onr >= 417 && onr <= 422);
}

// Page bits: the pages an element is listed under, and the page shown.
enum class PageBit : int32_t {
    Main = 1,
    SoundGroups = 2,
    Pads = 4,
    Mixer = 8,
    TimeStretch = 16,
    Matrix = 32,
    Effect = 64,
    OutputStage = 512,
    Visualiser = 1024,
};

// The same bits as plain numbers, for code that compares them with the page shown.
namespace page {
inline constexpr int32_t kMainPage = static_cast<int32_t>(PageBit::Main);
inline constexpr int32_t kSoundGroups = static_cast<int32_t>(PageBit::SoundGroups);
inline constexpr int32_t kPadPage = static_cast<int32_t>(PageBit::Pads);
inline constexpr int32_t kMixer = static_cast<int32_t>(PageBit::Mixer);
inline constexpr int32_t kStretch = static_cast<int32_t>(PageBit::TimeStretch);
inline constexpr int32_t kMatrix = static_cast<int32_t>(PageBit::Matrix);
inline constexpr int32_t kEffect = static_cast<int32_t>(PageBit::Effect);
inline constexpr int32_t kOutputStage = static_cast<int32_t>(PageBit::OutputStage);
inline constexpr int32_t kVisualiser = static_cast<int32_t>(PageBit::Visualiser);
}  // namespace page

// VU pictures of the level display.
enum class VuPicture : int32_t {
    OutputLeft = 44,
    OutputRight = 45,
    Input = 1252,  // the mixer page's recording input
};

}  // namespace yx::core
