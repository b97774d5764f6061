// The dispatch ids of the effect studio control Yx_dspkern. The control describes its class
// with them and its hosts call through them: one table for both sides.
// Header only, no dependency.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace yx::ctl::dspkern {

inline constexpr const char* kProgId = "YX_DSPKERNLib.Yx_dspkern";

enum Dispatch : int32_t {
    EnableEqualizer = 1,
    SetEqualizerGain = 2,
    EnableOverdrive = 3,
    SetOverdriveFilter = 4,
    SetOverdriveDrive = 5,
    EnableEcho = 6,
    SetEchoType = 7,
    SetEchoTimeTakt = 8,
    SetEchoTimeMSec = 9,
    SetEchoFeedback = 10,
    SetEchoVolume = 11,
    EnableReverb = 12,
    SetReverbPredelay = 13,
    SetReverbTime = 14,
    SetReverbVolume = 15,
    EnableMidsweep = 16,
    SetMidsweepSpeed = 17,
    SetChorusSpeed = 18,
    SetChorusVolume = 19,
    SetChorusVoices = 20,
    EnableChorus = 21,
    SetMidsweepDepth = 22,
    SetMidsweepResonance = 23,
    MidsweepSync = 24,
    SetMasterVolume = 25,
    ClearFXBuffer = 26,
    SetBufferLen = 27,
    LoadPattern = 28,
    RenderBuffer = 29,
    GetDestBufferlen = 30,
    SetPitch = 31,
    PlaybackStart = 32,
    PlaybackStop = 33,
    PlaybackLoop = 34,
    OpenFile = 35,
    Render = 36,
    PlaybackPitch = 37,
    PlaybackPan = 38,
    PlaybackVolume = 39,
    SetReverbType = 40,
    SetTimeFactor = 41,
    SetTimeStretching = 42,
    RenderFile = 43,
    WriteFile = 44,
    ApendEmpty = 45,
    SetFractionalMode = 46,
    RecordPlay = 47,
    CancelRenderFile = 48,
    PlaybackRestart = 49,
    PlaybackPeek = 50,
    PlaybackPosition = 51,
    PlaybackPrepareRestart = 52,
    SetPitchTone = 53,
    PlaybackPrepareStop = 54,
    SetBarSamples = 55,
};

// The member names in id order (id 1 first).
// clang-format off
inline constexpr std::array<std::string_view, 55> kMemberNames = {
    "EnableEqualizer", "SetEqualizerGain", "EnableOverdrive", "SetOverdriveFilter",
    "SetOverdriveDrive", "EnableEcho", "SetEchoType", "SetEchoTimeTakt", "SetEchoTimeMSec",
    "SetEchoFeedback", "SetEchoVolume", "EnableReverb", "SetReverbPredelay", "SetReverbTime",
    "SetReverbVolume", "EnableMidsweep", "SetMidsweepSpeed", "SetChorusSpeed", "SetChorusVolume",
    "SetChorusVoices", "EnableChorus", "SetMidsweepDepth", "SetMidsweepResonance", "MidsweepSync",
    "SetMasterVolume", "ClearFXBuffer", "SetBufferLen", "LoadPattern", "RenderBuffer",
    "GetDestBufferlen", "SetPitch", "PlaybackStart", "PlaybackStop", "PlaybackLoop", "OpenFile",
    "Render", "PlaybackPitch", "PlaybackPan", "PlaybackVolume", "SetReverbType", "SetTimeFactor",
    "SetTimeStretching", "RenderFile", "WriteFile", "ApendEmpty", "SetFractionalMode", "RecordPlay",
    "CancelRenderFile", "PlaybackRestart", "PlaybackPeek", "PlaybackPosition",
    "PlaybackPrepareRestart", "SetPitchTone", "PlaybackPrepareStop", "SetBarSamples"};
// clang-format on
static_assert(kMemberNames.size() == SetBarSamples);

// The semitones SetPitch plays for a promille value, in single precision as the control
// computes it: 0 = an octave down, 500 = unchanged, 1000 = an octave up. The host shows the
// same number beside the transpose control.
inline int32_t pitchSemitones(int16_t promille) { return static_cast<int32_t>(0.024f * static_cast<float>(promille)) - 12; }

// Event ids.
enum Event : int32_t {
    BlockEnd = 1,
};

}  // namespace yx::ctl::dspkern
