// The dispatch ids of the output stage control Yx_Endstufe. The control describes its class
// with them and its hosts call through them: one table for both sides.
// Header only, no dependency.
#pragma once

#include <cstdint>

namespace yx::ctl::endstufe {

enum Dispatch : int32_t {
    EnableEqualizer = 1,
    SetEqualizerGain = 2,
    EnableCompressor = 3,
    SetCompressorDrive = 4,
    SetCompressorSpeed = 5,
    SetCompressorGain = 6,
    EnableStereoWide = 7,
    SetStereoWide = 8,
    SetBufferLen = 9,
    RestartSound = 10,
    RenderBuffer = 11,
    GetDestBufferLen = 12,
    SetPlaybackBufferlen = 13,
    PlaybackStart = 14,
    PlaybackStop = 15,
    GetAnimatorBuffer = 16,
    AddPlaybackNull = 17,
    SetPlaybackPitch = 18,
    GetAnimatorBufferLen = 19,
    SetMasterVolume = 20,
    GetPeekLeft = 21,
    GetPeekRight = 22,
    AktualizePeeks = 23,
    GetPlayTime = 24,
    AddPlaybackBuffer = 25,
    ExportFileStart = 26,
    ExportFileNext = 27,
    GetExportError = 28,
    // The playback rate in Hz (I4): a song tempo's exact rate, which the permille pitch can
    // only come near.
    SetPlaybackRate = 29,
};

// Event ids.
enum Event : int32_t {
    PlaybackBufferFinished = 1,
};

}  // namespace yx::ctl::endstufe
