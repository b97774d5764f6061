/*
 * Reads sample files already held in memory and converts between WAV and .zul. sampleFileOpen
 * classifies an image by its first two bytes, locates the sample data and works out its length in
 * 44100 Hz 16-bit stereo bytes; wavAs44100Mono needs that result to expand PCM data, and wavToZul
 * and zulToWav chain these steps with the .zul encoder and decoder. waveLengthFromHead estimates
 * the same kind of length from only the first 270 bytes and a size. Format fields always come from
 * the canonical header offsets, and size fields replace the file size only when they look
 * plausible.
 */
#include "engine/codec/sample_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/wav/wav_header.h"

namespace yx::engine {
namespace {

uint32_t u32At(std::span<const uint8_t> b, size_t off) {
    return uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
}
int32_t i32At(std::span<const uint8_t> b, size_t off) { return int32_t(u32At(b, off)); }

// The format fields at their canonical offsets; the callers hold at least 61 bytes.
wav::Format canonicalFormat(std::span<const uint8_t> b) {
    return wav::decodeFormat(b.subspan(wav::kFormatOffset).first<16>());
}

void putU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Keeps scaled lengths within int32_t: a .zul count of 0x40000000 gives 0x100000000 bytes,
// returned as 2147483647.
int32_t saturate32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr size_t kMinSampleFile = 61;
// Slack zulToWav allows between a header's sample count and the samples the codes actually
// produced.
constexpr uint64_t kZulMaxUnreachedSamples = 1u << 20;

}  // namespace

SampleFileInfo sampleFileOpen(std::span<const uint8_t> image) {
    SampleFileInfo info;
    const size_t fs = image.size();
    if (fs < kMinSampleFile) return info;

    if (image[0] == 't' && image[1] == 'Z') {
        if (!zulParseHeader(image, info.zul)) return info;
        info.kind = SampleKind::Zul;
        info.dataOffset = info.zul.codeOffset;
        info.dataSize = fs - info.zul.codeOffset;
        info.length44 = int64_t(info.zul.sampleCount) * 4;
        return info;
    }
    if (!(image[0] == 'R' && image[1] == 'I')) return info;

    const int64_t size = int64_t(fs);
    int64_t dataSize = size;
    const int64_t s = i32At(image, wav::kRiffSizeOffset);
    // The RIFF size replaces the file size only within about a ninth of it: for a 1000-byte file,
    // s = 950 passes (950 + 105 > 1000, 950 - 105 < 1000) while s = 2000 does not.
    if (s + s / 9 > size && s > size / 4 && s - s / 9 < size) dataSize = s;
    int64_t fmtLength = i32At(image, 16);
    if (fmtLength < 16 || fmtLength > 64) fmtLength = 16;

    int64_t start = 28 + fmtLength;
    // Without a "data" tag the data is assumed to follow a canonical header; the scan tries even
    // offsets up to fmtLength + 100 and stops where eight bytes no longer fit.
    for (int64_t p = 20 + fmtLength; p <= fmtLength + 100 && p + 8 <= size; p += 2) {
        if (std::memcmp(image.data() + p, "data", 4) == 0) {
            start = p + 8;
            const int64_t z = u32At(image, size_t(p + 4));
            // The data chunk size counts only when it is below the file size, within 9000 bytes of
            // it and over a third of it.
            if (3 * z > size && z >= 101 && z + 9000 > size && z < size) dataSize = z;
            break;
        }
    }
    // The converter takes the format where the canonical header has it, whatever the
    // chunk walk above found, and maps unknown values to its defaults.
    const wav::Format f = canonicalFormat(image);
    info.kind = SampleKind::Wav;
    info.notPcm = f.formatTag != wav::kFormatPcm;
    info.stereo = f.channels == 2;
    info.eightBit = f.bitsPerSample == 8;
    const int32_t rate = int32_t(f.sampleRate);
    info.rate = (rate == 11025 || rate == 22050) ? rate : 44100;
    // A size field may claim more than the file holds: never read beyond the image.
    start = std::min(start, size);
    info.dataOffset = size_t(start);
    // Sizes become 0..size - start; when no size field passed its test, this is every byte after
    // start.
    info.dataSize = size_t(std::clamp<int64_t>(dataSize, 0, size - start));
    if (!info.notPcm) {
        int64_t len = int64_t(info.dataSize);
        if (!info.stereo) len *= 2;
        if (info.eightBit) len *= 2;
        // Example: 1000 bytes of 8-bit mono 22050 Hz data give 1000 x 2 x 2 x 2 = 8000 output
        // bytes; non-PCM data leaves length44 at 0.
        if (info.rate == 11025) len *= 4;
        if (info.rate == 22050) len *= 2;
        info.length44 = len;
    }
    return info;
}

int32_t waveLengthFromHead(std::span<const uint8_t> head, int64_t size) {
    if (head.size() < kWaveHeadBytes) return 0;
    if (head[0] == 'R' && head[1] == 'I') {
        const int64_t r = i32At(head, wav::kRiffSizeOffset);
        // Here the RIFF size must lie within about a seventh of size: with size 700, r = 650
        // replaces it (650 + 92 > 700, 650 - 92 < 700).
        if (r + r / 7 > size && r >= 1 && r - r / 7 < size) size = r;
        const int64_t d = i32At(head, wav::kDataSizeOffset);
        if (3 * d > size && d >= 1 && d / 6 < size && d < size) size = d;
        const wav::Format f = canonicalFormat(head);
        if (f.formatTag != wav::kFormatPcm) size = -size;
        // Only a channel count of exactly 1 doubles here, while sampleFileOpen doubles for any
        // count other than 2.
        if (f.channels == 1) size *= 2;
        if (f.bitsPerSample == 8) size *= 2;
        const int32_t rate = int32_t(f.sampleRate);
        if (rate == 11025) size *= 4;
        if (rate == 22050) size *= 2;
        return saturate32(size);
    }
    if (head[0] == kZulMagic[0] && head[1] == kZulMagic[1]) {
        const size_t l = head[4];
        // The count field lies within the 270 bytes for every L (at most 265).
        return saturate32(int64_t(u32At(head, 6 + l)) * 4);
    }
    return 0;
}

WavHeader44 makeWavHeader44(uint32_t dataSize, int16_t outputMode) {
    // Modes 0 and 1, and any negative word, give a stereo header; 2 and above give mono.
    return wav::canonicalHeader(wav::pcmFormat(44100, outputMode < kOutputMono ? 2 : 1, 16), dataSize);
}

std::vector<int16_t> wavAs44100Mono(const SampleFileInfo& info, std::span<const uint8_t> image) {
    std::vector<int16_t> out;
    if (info.kind != SampleKind::Wav || info.notPcm) return out;
    const size_t bytesPerValue = info.eightBit ? 1 : 2;
    const size_t frameBytes = bytesPerValue * (info.stereo ? 2 : 1);
    const size_t hold = info.rate == 11025 ? 4 : info.rate == 22050 ? 2 : 1;
    const size_t frames = info.dataSize / frameBytes;
    out.reserve(frames * hold);
    const uint8_t* p = image.data() + info.dataOffset;
    for (size_t f = 0; f < frames; ++f, p += frameBytes) {
        // Only the first channel of each frame is read; an 8-bit byte 0 gives -32768 and 255 gives
        // 32512.
        const int16_t v = info.eightBit ? int16_t((int32_t(p[0]) - 128) * 256) : int16_t(uint16_t(p[0] | p[1] << 8));
        out.insert(out.end(), hold, v);
    }
    return out;
}

bool wavToZul(std::span<const uint8_t> wavImage, std::string_view info, std::vector<uint8_t>& zulImage) {
    const SampleFileInfo src = sampleFileOpen(wavImage);
    if (src.kind != SampleKind::Wav || src.notPcm) return false;
    const std::vector<int16_t> samples = wavAs44100Mono(src, wavImage);
    // The samples are already expanded to 44100 Hz, so the 44100 rate code is written whatever the
    // source rate.
    zulImage = zulEncodeFile(samples, info, kZulRateCode44100);
    return true;
}

bool zulToWav(std::span<const uint8_t> zulImage, std::vector<uint8_t>& wavImage) {
    const SampleFileInfo src = sampleFileOpen(zulImage);
    if (src.kind != SampleKind::Zul) return false;
    const uint64_t dataBytes = uint64_t(src.zul.sampleCount) * 2;
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    const std::vector<int16_t> samples = zulDecodeFile(zulImage);
    // A count far beyond what the codes can reach is a damaged file, not silence to write.
    if (src.zul.sampleCount > samples.size() + kZulMaxUnreachedSamples) return false;
    const WavHeader44 h = makeWavHeader44(uint32_t(dataBytes), kOutputMono);
    wavImage.assign(h.begin(), h.end());
    wavImage.resize(44 + size_t(dataBytes), 0);
    for (size_t i = 0; i < samples.size(); ++i) putU16(wavImage.data() + 44 + 2 * i, uint16_t(samples[i]));
    return true;
}

}  // namespace yx::engine
