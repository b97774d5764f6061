/*
 * Turns results into short log texts, builds PCM formats with their derived fields, checks formats
 * against the layer's PCM limits, and maps valid formats to capability flag bits.
 */
#include "platform/sound/types.h"

namespace yx::snd {

const char* resultText(Result r) {
    switch (r) {
        case Result::Ok: return "ok";
        case Result::Failed: return "operation failed";
        case Result::NoDevice: return "device could not be created";
        case Result::InvalidParam: return "invalid parameter";
        case Result::Unsupported: return "not supported";
        case Result::PriorityNeeded: return "priority level needed";
        case Result::Busy: return "device busy";
        case Result::NotPrepared: return "header not prepared";
        case Result::StillPlaying: return "header still queued";
        case Result::BadFile: return "not a PCM wave file";
    }
    // Reached only for values outside the enumerators, such as a Result cast from an integer.
    return "unknown result";
}

WaveFormat pcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    WaveFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Example: 2 channels at 16 bits give block align 4 and, at 44100 Hz, 176400 bytes per second,
    // the WaveFormat defaults.
    f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

bool isValidPcm(const WaveFormat& f) {
    // The derived fields must equal what pcmFormat computes, so any pcmFormat result passes
    // whenever its rate, channels and bits are in range; a rate of 0 fails the 100 Hz minimum.
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= 100 &&
           f.samplesPerSec <= 200000 && f.blockAlign == f.channels * (f.bitsPerSample / 8) &&
           f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

uint32_t formatFlagOf(const WaveFormat& f) {
    if (!isValidPcm(f)) return 0;
    int rateClass;
    switch (f.samplesPerSec) {
        case 11025: rateClass = 0; break;
        case 22050: rateClass = 1; break;
        case 44100: rateClass = 2; break;
        default: return 0;
    }
    const int kind = (f.channels == 2 ? 1 : 0) + (f.bitsPerSample == 16 ? 2 : 0);
    // Four bits per rate class, and within a class stereo adds 1 and 16 bits adds 2: 22050 Hz
    // stereo 16-bit gives 1*4+3 = 7, bit 0x80, kFormat22S16.
    return 1u << (rateClass * 4 + kind);
}

}  // namespace yx::snd
