// The dispatch ids of the visualiser front control Yx_AnimOcx2. The control describes its
// class with them and its hosts call through them: one table for both sides.
// Header only, no dependency.
#pragma once

#include <cstdint>

namespace yx::ctl::animator {

inline constexpr const char* kProgId = "YXANIMOCX2.YxAnimOcx2Ctrl.1";
// The name the host creates it by.
inline constexpr const char* kHostProgId = "YX_ANIMOCX2Lib.Yx_AnimOcx2";

enum Dispatch : int32_t {
    StartAnimation = 1,
    SetFullScreen = 2,
    SetKey = 3,
    LoadPictureFile = 4,
    LoadColourTableFile = 5,
    SetPace = 6,
    SetFade = 7,
    StartRecord = 8,
    ExportAvi = 9,
    SetKeyReceive = 10,
    ClearPictures = 11,
    StopAnimation = 12,
    SetSongInfo = 13,
    DeleteRecord = 14,
    SetPlayTime = 15,
    SetNextSoundData = 16,
    IsStateChanged = 17,
    GetColorChange = 18,
    GetWaveChange = 19,
    GetEffChange = 20,
    GetFadeChange = 21,
    GetPaceChange = 22,
    GetLastError = 23,
    GetStereoscopeChange = 24,
    GetAutoChange = 25,
    IsStateChangedExtended = 26,
    SetSoundPointer = 27,
    StopRecord = 28,
    StartWavExport = 29,
    CancelExport = 30,
    GetExportStatus = 31,
    CheckForSongInfo = 32,
    MergeRecordFiles = 33,
    GetAutoState = 34,
    LoadAnimatorDll = 35,
    GetExportResult = 36,
    // 1 when the library's render thread has taken every key set before (SetKey), 0 while
    // some wait for its next frame, -1 while no animation runs.
    KeyRequestsTaken = 37,
    // The next picture a record named that the library did not show because a symbolic link
    // lies on its way in its folder, each once; "" when none waits.
    GetRefusedPicture = 38,
};

// Event ids (declared, never raised).
enum Event : int32_t {
    ExportAVINextData = 1,
};

}  // namespace yx::ctl::animator
