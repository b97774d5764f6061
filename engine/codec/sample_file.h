// Sample file readers of the engine: the converter's header reader (WAV and .zul), the
// length sniffer behind AWaveDauer/BWaveDauer, the 44-byte WAV header every engine output
// writes, and the WAV <-> .zul conversions. All work on bytes already read, so they are
// shared by the file-based exports and the tests, and never read outside the given span.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/codec/zul_codec.h"
#include "platform/wav/wav_header.h"

namespace yx::engine {

enum class SampleKind { None, Wav, Zul };

// What SampleFileOpen finds in a file image.
struct SampleFileInfo {
    SampleKind kind = SampleKind::None;
    bool notPcm = false;
    bool stereo = false;
    bool eightBit = false;
    int32_t rate = 44100;       // 11025, 22050, or 44100 for any other value
    size_t dataOffset = 0;      // where the sample data (or the .zul codes) begin
    size_t dataSize = 0;        // bytes of data, never beyond the end of the image
    int64_t length44 = 0;       // length as 44100 Hz 16-bit stereo bytes (0 when not PCM)
    ZulHeader zul;              // for kind Zul
};

// Files under 61 bytes and unknown kinds give kind None.
SampleFileInfo sampleFileOpen(std::span<const uint8_t> image);

// Bytes the length sniffer reads from the start of a sample.
inline constexpr size_t kWaveHeadBytes = 270;
// The length of a sample in output bytes from its first bytes: head holds what was read
// (fewer than 270 bytes give 0), size is the file size (or the caller's length). Negative
// for a non-PCM WAV, 0 for anything unknown.
int32_t waveLengthFromHead(std::span<const uint8_t> head, int64_t size);

// Output-mode word: selects the channel count of WavHeader44.
enum OutputMode : int16_t { kOutputNone = 0, kOutputExport = 1, kOutputMono = 2 };
using WavHeader44 = wav::CanonicalHeader;
// 16-bit 44100 Hz header: stereo when the output mode is below 2, else mono.
WavHeader44 makeWavHeader44(uint32_t dataSize, int16_t outputMode);

// Converts the PCM data of a WAV image to 16-bit mono 44100 Hz the way the engine's WAV
// mixer plays it: left channel, 8-bit as (b - 128) x 256, each value held 2 (22050 Hz) or
// 4 (11025 Hz) times. Requires kind Wav and PCM.
std::vector<int16_t> wavAs44100Mono(const SampleFileInfo& info, std::span<const uint8_t> image);

// WAV image -> .zul image with the given info text; false when the image is not a PCM WAV.
bool wavToZul(std::span<const uint8_t> wavImage, std::string_view info, std::vector<uint8_t>& zulImage);

// .zul image -> WAV image (44-byte mono header, data size 2N, unreached samples 0).
// False when the image is not a .zul file or 2N does not fit a WAV file.
bool zulToWav(std::span<const uint8_t> zulImage, std::vector<uint8_t>& wavImage);

}  // namespace yx::engine
