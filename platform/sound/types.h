// Common types of the sound device layer: results, PCM formats and format flags.
#pragma once

#include <cstdint>

namespace yx::snd {

// Every call of the layer reports one of these; nothing throws across it.
enum class Result : int32_t {
    Ok = 0,
    Failed,          // the operation did not take effect
    NoDevice,        // "device could not be created": no sound device, or it refused to open
    InvalidParam,    // an argument out of range or a bad format
    Unsupported,     // the object was not created with this control, or the format is not offered
    PriorityNeeded,  // the primary format may only be set at the priority level
    Busy,            // the device is in use (wave input while output plays, on some devices)
    NotPrepared,     // a wave header must be prepared first
    StillPlaying,    // a wave header is still queued
    BadFile,         // a WAV file that cannot be read as PCM
};

// A short English text for logs and messages ("device could not be created" for NoDevice).
const char* resultText(Result r);

// A wave format as the files and devices describe it (PCM only in this layer).
struct WaveFormat {
    uint16_t formatTag = 1;  // 1 = PCM
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// A consistent PCM format (block align and bytes per second derived).
WaveFormat pcmFormat(uint32_t rate, uint16_t channels, uint16_t bits);
// PCM, 1 or 2 channels, 8 or 16 bits, 100..200000 Hz, derived fields consistent.
bool isValidPcm(const WaveFormat& f);

inline constexpr uint32_t kDeviceRate = 44100;

// Output formats a device offers, as the classic capability flags name them
// (rate class 1 = 11025, 2 = 22050, 4 = 44100 Hz; M/S = mono/stereo; 08/16 = bits).
enum FormatFlags : uint32_t {
    kFormat11M08 = 0x1, kFormat11S08 = 0x2, kFormat11M16 = 0x4, kFormat11S16 = 0x8,
    kFormat22M08 = 0x10, kFormat22S08 = 0x20, kFormat22M16 = 0x40, kFormat22S16 = 0x80,
    kFormat44M08 = 0x100, kFormat44S08 = 0x200, kFormat44M16 = 0x400, kFormat44S16 = 0x800,
};
// The flag of a format, 0 when it has none (other rates).
uint32_t formatFlagOf(const WaveFormat& f);

}  // namespace yx::snd
