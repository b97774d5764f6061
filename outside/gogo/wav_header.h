// The RIFF/WAVE header rules every encoder input follows: a "RIFF" file of form "WAVE"
// whose "fmt " chunk says 16-bit PCM with one or two channels; the samples are the body of
// the "data" chunk, wherever it lies after other chunks ("LIST", "fact", ...). The walk
// itself is the platform's (platform/wav); this adds the encoder's demands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/wav/wav_header.h"

namespace yx::gogo {

enum class WavStatus {
    Ok,
    NeedMore,     // the header is cut short: a growing file may still complete it
    NotWave,      // no RIFF/WAVE signature
    Unsupported,  // a WAVE file, but not 16-bit PCM with 1 or 2 channels
};

struct WavInfo {
    WavStatus status = WavStatus::NeedMore;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataOffset = 0;  // first sample byte
    uint32_t dataSize = 0;    // the data chunk's declared length (0 in a file still being written)
};

using ReadAt = wav::ReadAt;

// Walks the chunks through readAt with the platform's WAV header reader. A read error is
// reported as NeedMore.
WavInfo parseWavHeader(const ReadAt& readAt);
// The same over bytes in memory.
WavInfo parseWavHeader(const void* data, size_t size);

// Sample rates the encoder takes as input.
bool encoderTakesRate(uint32_t rate);

}  // namespace yx::gogo
