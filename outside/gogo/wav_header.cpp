#include "outside/gogo/wav_header.h"

#include <span>

namespace yx::gogo {
namespace {

// The encoder takes 16-bit PCM with one or two channels; anything else is refused as soon
// as the format chunk is read, so a growing file that can never qualify is not waited for.
bool encoderTakesFormat(const wav::Format& f) { return f.bitsPerSample == 16 && f.channels <= 2; }

WavInfo fromHeader(const wav::HeaderInfo& h) {
    WavInfo info;
    switch (h.status) {
        case wav::HeaderStatus::Ok: info.status = WavStatus::Ok; break;
        case wav::HeaderStatus::NeedMore: info.status = WavStatus::NeedMore; break;
        case wav::HeaderStatus::NotWave: info.status = WavStatus::NotWave; break;
        case wav::HeaderStatus::BadFormat:
        case wav::HeaderStatus::BadLayout: info.status = WavStatus::Unsupported; break;
    }
    if (h.status != wav::HeaderStatus::Ok) return info;
    info.channels = h.format.channels;
    info.sampleRate = h.format.sampleRate;
    info.bitsPerSample = h.format.bitsPerSample;
    info.dataOffset = h.dataOffset;
    info.dataSize = h.dataSize;
    return info;
}

}  // namespace

WavInfo parseWavHeader(const ReadAt& readAt) { return fromHeader(wav::readHeader(readAt, encoderTakesFormat)); }

WavInfo parseWavHeader(const void* data, size_t size) {
    return fromHeader(wav::readHeader(std::span(static_cast<const uint8_t*>(data), size), encoderTakesFormat));
}

bool encoderTakesRate(uint32_t rate) {
    switch (rate) {
        case 8000: case 11025: case 12000: case 16000: case 22050: case 24000: case 32000: case 44100: case 48000:
            return true;
        default:
            return false;
    }
}

}  // namespace yx::gogo
