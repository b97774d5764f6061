// The BladeEnc-style encoder: a stream opened from a small packed configuration record,
// fed chunks of 16-bit samples, flushed and closed. A C++ interface, so the MP3 front drives
// our LAME-based encoder or a test double the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace yx::lame_enc {

// The configuration record as the front fills it: 27 packed little-endian bytes.
//   0  u32 kind (0 = MP3)     4  u32 sample rate     8  u8 mode (0 stereo, 3 mono)
//   9  u16 bit rate (kbit/s)  11 four u32 marking flags (private, checksum, copyright, original)
inline constexpr size_t kConfigBytes = 27;
inline constexpr uint8_t kModeStereo = 0;
inline constexpr uint8_t kModeMono = 3;

struct Config {
    uint32_t kind = 0;
    uint32_t sampleRate = 0;
    uint8_t mode = kModeStereo;
    uint16_t bitrate = 0;
};
void writeConfig(const Config& c, uint8_t out[kConfigBytes]);
Config readConfig(const uint8_t in[kConfigBytes]);

struct Version {
    uint8_t libraryMajor = 0, libraryMinor = 0;
    uint8_t engineMajor = 0, engineMinor = 0;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    char homepage[129] = {};
};

using StreamHandle = int32_t;

enum Error : uint32_t {
    kOk = 0,
    kInvalidFormat = 1,
    kInvalidFormatParameters = 2,
    kNoMoreHandles = 3,
    kInvalidHandle = 4,
    kBufferTooSmall = 5,
};

class Encoder {
public:
    virtual ~Encoder() = default;
    virtual void beVersion(Version* out) = 0;
    // samples: 16-bit samples per chunk (all channels); bufferSize: bytes the output of
    // one chunk (or of the flush) may need.
    virtual uint32_t beInitStream(const uint8_t* config, uint32_t* samples, uint32_t* bufferSize, StreamHandle* stream) = 0;
    virtual uint32_t beEncodeChunk(StreamHandle stream, uint32_t samples, const int16_t* in, uint8_t* out, uint32_t* written) = 0;
    virtual uint32_t beDeinitStream(StreamHandle stream, uint8_t* out, uint32_t* written) = 0;
    virtual uint32_t beCloseStream(StreamHandle stream) = 0;
};

// Our encoder over libmp3lame.
std::unique_ptr<Encoder> makeLameEncoder();

}  // namespace yx::lame_enc
