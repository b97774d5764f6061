// The dispatch ids of the module library's automation class Yaxo_main (every module build:
// the Hyper, the robot voice, the vocoder and the scratch build). The class describes its
// table with them and its hosts call through them: one table for both sides. The member
// names stay the interface for a caller that knows only a name.
// Header only, no dependency.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace yx::module::yaxo_main {

inline constexpr const char* kClassName = "Yaxo_main";

// The members in interface order, numbered from the first method id on.
enum Dispatch : int32_t {
    MausUhr = 0x60030000,
    MausZeiger,
    NullCursor,
    YaxoInit,
    SetPitchSpeed,
    YaxoStart,
    YaxoLoop,
    YaxoEnd,
    SetYaxoWindow,
    InstanzUebergabe,
    GetSizeX,
    GetSizeY,
    KeyEvent,
    EventAusloesen,
    SetSpeed,
    SetPlayTime,
    SpeedTest,
    GetMatrixWert,
    FormVisible,
    SetVimsaSample,
    SavePresets,
    LoadPresets,
    SetzeVolumen,
    StarteWave,
    GetFaderValueR,
    SetComForm,
    GetFaderValueL,
    GetVolume,
    SetFader,
    SetVolume,
    SetScratchMouseSpeed,
    GetMouseScratchSpeed,
    SetSample,
    SetPegel,
    SetMouseVisible,
    PlayLeft,
    StopLeft,
    StartRight,
    StopRight,
    SetLeft,
    SetRight,
    SetFadenPos,
    CloseScratchRestart,
    InitScratch,
    SetFlowFile,
    SetTempFile,
    ScratchStart,
    ScratchStop,
    SetSaveFile,
    PaintScratch,
    LoadShowWave,
    SetVocoderSampleName,
    InitRobotVoice,
    LoadSpeachFile,
    SaveSpeachFile,
    SetVoiceSampleName,
    ShowQuickTips,
    StopVocoderPlay,
    Version,
    SetPath,
    GetHwnd,
    GetSliderValue,
    ModulBefehl,
    // The one property.
    sendEvents = 0x68030000,
};

inline constexpr Dispatch kFirstMember = MausUhr;

// The member names in id order; InstanzÜbergabe and EventAuslösen in Windows-1252.
// clang-format off
inline constexpr std::array<std::string_view, 63> kMemberNames = {
    "MausUhr",        "MausZeiger",      "NullCursor",     "YaxoInit",        "SetPitchSpeed",
    "YaxoStart",      "YaxoLoop",        "YaxoEnd",        "SetYaxoWindow",   "Instanz\xDC" "bergabe",
    "GetSizeX",       "GetSizeY",        "KeyEvent",       "EventAusl\xF6sen", "SetSpeed",
    "SetPlayTime",    "SpeedTest",       "GetMatrixWert",  "FormVisible",     "SetVimsaSample",
    "SavePresets",    "LoadPresets",     "SetzeVolumen",   "StarteWave",      "GetFaderValueR",
    "SetComForm",     "GetFaderValueL",  "GetVolume",      "SetFader",        "SetVolume",
    "SetScratchMouseSpeed", "GetMouseScratchSpeed", "SetSample", "SetPegel",  "SetMouseVisible",
    "PlayLeft",       "StopLeft",        "StartRight",     "StopRight",       "SetLeft",
    "SetRight",       "SetFadenPos",     "CloseScratchRestart", "InitScratch", "SetFlowFile",
    "SetTempFile",    "ScratchStart",    "ScratchStop",    "SetSaveFile",     "PaintScratch",
    "LoadShowWave",   "SetVocoderSampleName", "InitRobotVoice", "LoadSpeachFile", "SaveSpeachFile",
    "SetVoiceSampleName", "ShowQuickTips", "StopVocoderPlay", "Version",      "SetPath",
    "GetHwnd",        "GetSliderValue",  "ModulBefehl"};
// clang-format on
static_assert(kMemberNames.size() == ModulBefehl - kFirstMember + 1);

// The name of member `id`.
constexpr std::string_view nameOf(Dispatch id) {
    return kMemberNames[static_cast<std::size_t>(id - kFirstMember)];
}
static_assert(nameOf(YaxoInit) == "YaxoInit" && nameOf(StopVocoderPlay) == "StopVocoderPlay");

// Event ids of the source interface.
enum Event : int32_t {
    CommandEvent = 1,
};

}  // namespace yx::module::yaxo_main
