/*
 * Parses an editor clip from any source that can read bytes at an offset. The core readClip checks
 * a 44-byte head. It then takes the channel count and data size from a RIFF/WAVE header, or treats
 * the whole input as raw mono, and reads all samples with a single reader call. The span and path
 * overloads only supply that reader: the span reader copies from memory, while the path reader
 * loops over file reads until the count is met or the file ends, and closes its handle once
 * parsing returns.
 */
#include "editorctrl/engine/clip_file.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

namespace yx::editor {

ClipReadResult readClip(const ClipReadAt& readAt, uint64_t fileSize) {
    ClipReadResult r;
    uint8_t head[kClipHeaderBytes];
    // Raw files must also hold at least 44 bytes, so a raw clip shorter than one header is refused
    // as TooShort.
    if (fileSize < kClipHeaderBytes || readAt(0, head, kClipHeaderBytes) != int64_t(kClipHeaderBytes)) {
        r.error = ClipReadError::TooShort;
        return r;
    }
    int channels = 1;
    uint64_t dataOffset = 0;
    uint64_t dataSize = fileSize;
    if (std::memcmp(head, "RIFF", 4) == 0) {
        if (std::memcmp(head + 8, "WAVE", 4) != 0) {
            r.error = ClipReadError::NotWave;
            return r;
        }
        const wav::Format f = wav::decodeFormat(std::span<const uint8_t, 16>(head + wav::kFormatOffset, 16));
        channels = f.channels;
        uint32_t size = 0;
        std::memcpy(&size, head + wav::kDataSizeOffset, 4);
        dataSize = size;
        dataOffset = kClipHeaderBytes;
        if (channels < 1 || channels > 2) {
            r.error = ClipReadError::BadChannels;
            return r;
        }
        // The subtraction cannot wrap because fileSize is already known to be at least 44, which
        // is dataOffset.
        if (dataSize > fileSize - dataOffset) {
            r.error = ClipReadError::DataMissing;
            return r;
        }
    }
    // Integer division drops a trailing odd byte and partial frame: stereo with dataSize 10 gives
    // 10/2/2 = 2 frames, so only 8 bytes are read.
    const uint64_t frames = dataSize / 2 / uint64_t(channels);
    r.sample.channels = channels;
    r.sample.frames = int64_t(frames);
    r.sample.seconds = framesToSeconds(int64_t(frames));
    r.sample.data.resize(size_t(frames) * size_t(channels));
    const size_t bytes = r.sample.data.size() * 2;
    if (bytes > 0 && readAt(dataOffset, r.sample.data.data(), bytes) != int64_t(bytes)) {
        // The result is reset so a failed read returns no partial sample, only the error.
        r = ClipReadResult{};
        r.error = ClipReadError::DataMissing;
        return r;
    }
    return r;
}

ClipReadResult readClip(std::span<const uint8_t> bytes) {
    return readClip(
        [&](uint64_t offset, void* buffer, size_t n) -> int64_t {
            // An offset equal to the size yields 0 bytes; only an offset past the end is an error.
            if (offset > bytes.size()) return -1;
            const size_t k = std::min<size_t>(n, bytes.size() - size_t(offset));
            std::memcpy(buffer, bytes.data() + offset, k);
            return int64_t(k);
        },
        bytes.size());
}

ClipReadResult readClipFile(std::string_view path) {
    const sys::FileHandle h = sys::fileOpen(path, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (h == 0) {
        ClipReadResult r;
        r.error = ClipReadError::CannotOpen;
        return r;
    }
    // A failed size query becomes 0, which readClip then reports as TooShort.
    const uint64_t size = sys::fileSize(h).value_or(0);
    ClipReadResult r = readClip(
        [&](uint64_t offset, void* buffer, size_t n) -> int64_t {
            size_t done = 0;
            while (done < n) {
                const int64_t k = sys::fileReadAt(h, offset + done, static_cast<uint8_t*>(buffer) + done, n - done);
                if (k < 0) return -1;
                // A zero-byte read means end of file; the short count makes readClip report
                // DataMissing.
                if (k == 0) break;
                done += size_t(k);
            }
            return int64_t(done);
        },
        size);
    sys::fileClose(h);
    return r;
}

}  // namespace yx::editor
