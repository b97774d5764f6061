/*
 * Recognises and writes the library's own wave form. isLibraryWave builds the canonical header
 * that a file of that size would carry, as mono and then as stereo, and compares it byte for byte.
 * writeLibraryWave decodes at the library rate, converts each block to 16-bit samples and writes
 * them. The header is written first with a zero length and again at the end with the real one.
 */
#include "platform/soundfile/library_wave.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/wav/wav_header.h"

namespace yx::soundfile {

namespace {
constexpr int64_t kWriteFrames = 16384;
}

bool isLibraryWave(std::span<const uint8_t> head, uint64_t fileSize) {
    // A file too large for the header's 32-bit data length can never match.
    if (head.size() < wav::kCanonicalHeaderBytes || fileSize < wav::kCanonicalHeaderBytes ||
        fileSize - wav::kCanonicalHeaderBytes > wav::kMaxCanonicalData)
        return false;
    const auto dataSize = static_cast<uint32_t>(fileSize - wav::kCanonicalHeaderBytes);
    for (uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
        const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(kLibraryRate, channels, 16), dataSize);
        // The data must hold whole frames, and the header's sizes must match the file exactly. For
        // example, 1000 data bytes match mono or stereo, 1002 match only mono, and any trailing
        // bytes fail the comparison.
        if (dataSize % (2u * channels) == 0 && std::equal(h.begin(), h.end(), head.begin())) return true;
    }
    return false;
}

bool isLibraryWave(std::string_view windowsPath) {
    const sys::FileHandle h = sys::fileOpen(windowsPath, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (h == 0) return false;
    std::array<uint8_t, wav::kCanonicalHeaderBytes> head{};
    const std::optional<uint64_t> size = sys::fileSizeAtOpen(h);
    const bool read = sys::fileReadAt(h, 0, head.data(), head.size()) == static_cast<int64_t>(head.size());
    sys::fileClose(h);
    return size && read && isLibraryWave(head, *size);
}

Written writeLibraryWave(SoundFile& file, sys::FileHandle out, int64_t maxFrames, Overlong overlong) {
    Written w;
    if (!file.isOpen()) {
        w.result = WriteResult::Damaged;
        return w;
    }
    // Channels 0 lets the Decoder choose: a mono file stays mono and every other file becomes
    // stereo.
    Decoder decoder(file, 0, kLibraryRate);
    const int channels = decoder.channels();
    const auto header = [&](uint32_t dataBytes) {
        const wav::CanonicalHeader h =
            wav::canonicalHeader(wav::pcmFormat(kLibraryRate, static_cast<uint16_t>(channels), 16), dataBytes);
        return sys::fileWriteAt(out, 0, h.data(), h.size()) == static_cast<int64_t>(h.size());
    };
    // A header with length 0 comes first, and the data starts right after the 44 bytes.
    if (!header(0) || !sys::fileSeek(out, wav::kCanonicalHeaderBytes, sys::SeekFrom::Begin)) return w;
    std::vector<float> block(size_t(kWriteFrames) * size_t(channels));
    std::vector<int16_t> pcm(block.size());
    for (;;) {
        int64_t got = decoder.read(block.data(), kWriteFrames);
        if (got <= 0) break;
        // For example, with maxFrames 100000, 98304 frames written and 16384 read, Refuse reports
        // TooLong and Cut keeps 1696.
        if (w.frames + got > maxFrames) {
            if (overlong == Overlong::Refuse) {
                w.result = WriteResult::TooLong;
                return w;
            }
            got = maxFrames - w.frames;
        }
        const size_t values = size_t(got) * size_t(channels);
        std::transform(block.begin(), block.begin() + std::ptrdiff_t(values), pcm.begin(), toPcm16);
        // A failed write returns WriteFailed, the default, with the frames written so far.
        if (sys::fileWrite(out, pcm.data(), values * 2) != static_cast<int64_t>(values * 2)) return w;
        w.frames += got;
        // Under Refuse, reaching the limit exactly keeps reading, and any further frame then makes
        // the sound TooLong.
        if (overlong == Overlong::Cut && w.frames == maxFrames) break;
    }
    if (decoder.failed()) {
        w.result = WriteResult::Damaged;
        return w;
    }
    if (w.frames == 0) {
        w.result = WriteResult::NoSound;
        return w;
    }
    // The byte count is frames × channels × 2. For kMaxLibraryFrames in stereo this stays within
    // 32 bits.
    if (!header(static_cast<uint32_t>(w.frames * channels * 2))) return w;
    w.result = WriteResult::Written;
    return w;
}

}  // namespace yx::soundfile
