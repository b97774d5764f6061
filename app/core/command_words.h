// The command words the program passes to its word-taking procedures: the tool switch
// (`WerkzeugBefehl`, compared without regard to case), the stops (`AllStop`, `SofortAus`,
// `StopUndExport`, `Effektstop`), the play start (`PlayInit`) and the engine's effect and drum
// calls (`REffekt`, `RDrum`). Code passes these constants, so a
// misspelt word does not compile; the procedures keep taking the word as text.
#pragma once

#include <string_view>

namespace yx::core {

// `WerkzeugBefehl`: switches tools and views.
namespace tool_word {
inline constexpr std::string_view ArchiveOn = "archiv on";
inline constexpr std::string_view ArchiveOff = "archiv off";
inline constexpr std::string_view ExplorerOn = "ex on";
inline constexpr std::string_view ExplorerOff = "ex off";
// A press on the page: the explorer's passing note has had its turn.
inline constexpr std::string_view ExplorerNoteOff = "ex note off";
inline constexpr std::string_view EffectsOff = "fx off";
inline constexpr std::string_view EffectsPlay = "fx play";
inline constexpr std::string_view EditorOn = "Editor on";
inline constexpr std::string_view EditorOff = "Editor off";
inline constexpr std::string_view EqualiserOn = "Eq on";
inline constexpr std::string_view EqualiserOff = "Eq off";
inline constexpr std::string_view AnimatorInit = "Animator init";
inline constexpr std::string_view AnimatorOn = "Animator on";
inline constexpr std::string_view AnimatorOff = "Animator off";
inline constexpr std::string_view HyperOn = "Hyper on";
inline constexpr std::string_view HyperOff = "Hyper off";
inline constexpr std::string_view ScratchOn = "Scratch on";
inline constexpr std::string_view ScratchOff = "Scratch off";
inline constexpr std::string_view VocoderOn = "Vocoder on";
inline constexpr std::string_view VocoderOff = "Vocoder off";
inline constexpr std::string_view RobotOn = "Robot on";
inline constexpr std::string_view RobotOff = "Robot off";
inline constexpr std::string_view Rilo4Switch = "rilo4 switch";
inline constexpr std::string_view Rilo4Off = "rilo4 off";
}  // namespace tool_word

// `AllStop` and `SofortAus`: "Normal" is the ordinary stop; `SofortAus` with "quickregler"
// (compared without case) only closes the quick slider and the edit view. `StopUndExport` takes
// the word `AllStop` passes on, or one of its own callers' words below.
namespace stop_word {
inline constexpr std::string_view Normal = "Normal";
inline constexpr std::string_view QuickSliderOnly = "quickregler";
inline constexpr std::string_view None = "";
inline constexpr std::string_view Key = "Taste";  // a stop by key: the export skips its final redraw
inline constexpr std::string_view NothingToPlay = "Leer";  // a play start found nothing to play
inline constexpr std::string_view PadRender = "drum";      // a pad's sample is rendered anew
}  // namespace stop_word

// `Effektstop`: which preview ends.
namespace effect_stop_word {
inline constexpr std::string_view Always = "immer";
inline constexpr std::string_view Effect = "effekt";
inline constexpr std::string_view None = "";  // the player routines' stop, which names no mode
}  // namespace effect_stop_word

// `REffekt`: the engine's effect and transport calls by name.
namespace engine_effect {
inline constexpr std::string_view DrumMute = "DrumMute";
inline constexpr std::string_view GetPlayBuffer = "GetPlayBuffer";
inline constexpr std::string_view GetPlayFertig = "GetPlayFertig";
inline constexpr std::string_view GetPlayStatus = "GetPlayStatus";
inline constexpr std::string_view GetPlayTime = "GetPlayTime";
inline constexpr std::string_view KonvertMode = "KonvertMode";
inline constexpr std::string_view LoopMode = "LoopMode";
inline constexpr std::string_view MetroStart = "MetroStart";
inline constexpr std::string_view MetroStop = "MetroStop";
inline constexpr std::string_view PlaySimmulation = "PlaySimmulation";
inline constexpr std::string_view RecMode = "RecMode";
inline constexpr std::string_view SetPlayTime = "SetPlayTime";
inline constexpr std::string_view StretchMode = "StretchMode";
inline constexpr std::string_view StretchRegler = "StretchRegler";
}  // namespace engine_effect

// `RDrum`: the engine's drum machine calls by name.
namespace engine_drum {
inline constexpr std::string_view AnfangsTakt = "AnfangsTakt";
inline constexpr std::string_view DDistortionLed = "DDistortionLed";
inline constexpr std::string_view DEchoLed = "DEchoLed";
inline constexpr std::string_view DFilterLed = "DFilterLed";
inline constexpr std::string_view DSwing = "DSwing";
inline constexpr std::string_view DVolume = "DVolume";
inline constexpr std::string_view DrumDoppel = "DrumDoppel";
inline constexpr std::string_view DrumPan = "DrumPan";
inline constexpr std::string_view DrumPitch = "DrumPitch";
inline constexpr std::string_view DrumPlayStart = "DrumPlayStart";
inline constexpr std::string_view DrumPlayStop = "DrumPlayStop";
inline constexpr std::string_view DrumPreload = "DrumPreload";
inline constexpr std::string_view DrumVolume = "DrumVolume";
inline constexpr std::string_view GetAnzeige = "GetAnzeige";
inline constexpr std::string_view LautSprecher = "LautSprecher";
inline constexpr std::string_view Loop = "Loop";
inline constexpr std::string_view LoopLinks = "LoopLinks";
inline constexpr std::string_view MetroStart = "MetroStart";
inline constexpr std::string_view MetroStop = "MetroStop";
inline constexpr std::string_view Reverse = "Reverse";
inline constexpr std::string_view StartTakt = "StartTakt";
}  // namespace engine_drum

// `PlayInit`: how playback starts; "RecMode" records while it plays.
namespace play_word {
inline constexpr std::string_view Normal = "Normal";
inline constexpr std::string_view RecMode = "RecMode";
}  // namespace play_word

// `AktiviereGruppe`: "save" keeps the list selection when the group shown is the current one.
namespace group_word {
inline constexpr std::string_view Plain = "";
inline constexpr std::string_view Save = "save";
}  // namespace group_word

}  // namespace yx::core
