/*
 * Writes an OpenDML AVI with one video stream (raw 24-bit rows or Motion JPEG) and one 16-bit
 * stereo PCM stream, through a positioned-write sink so the header at offset 0 can be rewritten.
 * start writes the header list and the first movi list. writeFrame and writeAudio append chunks
 * through writeChunk, which starts a new RIFF AVIX segment when the next chunk plus the segment's
 * indexes would pass limits_.segmentBytes. endSegment adds the standard indexes (and idx1 after
 * the first segment), patches the movi and RIFF sizes, records super index entries and rewrites
 * the header list. The first failed write stays in failure_, blocking later chunks, and close
 * still ends the last segment.
 */
#include "visualiser/avi/avi_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/gui/draw/image_io.h"
#include "visualiser/avi/riff_bytes.h"

namespace yx::avi {

namespace {

constexpr uint32_t kAvifHasIndex = 0x10, kAvifIsInterleaved = 0x100;
constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr uint8_t kIndexOfIndexes = 0, kIndexOfChunks = 1;
constexpr uint32_t kPixelsPerMetre = 2834;
constexpr size_t kAvihBytes = 56, kStrhBytes = 56, kBitmapInfoBytes = 40, kWaveFormatBytes = 18, kDmlhBytes = 248;
constexpr size_t kSuperIndexHead = 24, kSuperIndexEntry = 16, kStdIndexHead = 24, kStdIndexEntry = 8;

// Indexed [stream][mjpeg]: raw video "00db", JPEG video "00dc", audio "01wb" either way.
const uint32_t kStreamChunk[2][2] = {{fourcc("00db"), fourcc("00dc")}, {fourcc("01wb"), fourcc("01wb")}};
const uint32_t kStdIndexId[2] = {fourcc("ix00"), fourcc("ix01")};

// Baseline JPEG of top-down 0x00RRGGBB rows (in memory B, G, R, X) into `out`.
bool encodeJpeg(const uint32_t* pixels, size_t rowPixels, int32_t width, int32_t height, int quality,
                std::vector<uint8_t>& out) {
    return gdi::encodeJpeg(width, height, gdi::JpegPixels::Bgrx32, quality,
                           [&](int32_t y) { return reinterpret_cast<const uint8_t*>(pixels + rowPixels * size_t(y)); },
                           out);
}

// Rounds up to even, e.g. 5 gives 6.
uint64_t padded(uint64_t n) { return (n + 1) & ~uint64_t(1); }

}  // namespace

uint32_t uncompressedImageBytes(int32_t width, int32_t height) {
    // Padded rows times height, e.g. 5 x 2 gives 16 * 2 = 32.
    return uint32_t(height) * ((uint32_t(width) * 3 + 3) & ~3u);
}

AviWriter::~AviWriter() { close(); }

kit::Status AviWriter::fail(kit::Status st) {
    // Only the first failure is kept; later calls still return their own status.
    if (failure_.isOk()) failure_ = st;
    return st;
}

kit::Status AviWriter::put(uint64_t offset, const void* data, size_t n) {
    // A sink that reports false is recorded as the writer's failure.
    if (!sink_(offset, data, n)) return fail(kit::Status::failed(kWriteFailed));
    return kit::Status::ok();
}

kit::Status AviWriter::create(std::string_view windowsPath, const VideoFormat& format, const WriterLimits& limits) {
    close();
    // CreateAlways replaces any existing file.
    const sys::FileHandle h = sys::fileOpen(windowsPath, sys::kWrite, sys::kShareRead, sys::Disposition::CreateAlways);
    if (!h) return kit::Status::failed(kCantCreate);
    file_ = h;
    const kit::Status st = start(
        [h](uint64_t offset, const void* data, size_t n) { return sys::fileWriteAt(h, offset, data, n) == int64_t(n); },
        [h](uint64_t size) { return sys::fileSeek(h, int64_t(size), sys::SeekFrom::Begin) && sys::fileSetEnd(h); },
        format, limits);
    // When start failed it left the writer closed, so the handle is closed here.
    if (st.isFailed() && !open_) {
        sys::fileClose(file_);
        file_ = 0;
    }
    return st;
}

kit::Status AviWriter::start(WriteAt sink, CutAt cut, const VideoFormat& format, const WriterLimits& limits) {
    if (open_) close();
    if (format.width < kMinSide || format.width > kMaxSide || format.height < kMinSide || format.height > kMaxSide ||
        format.fps < kMinFps || format.fps > kMaxFps || limits.maxSegments < 1)
        return kit::Status::failed(kBadFormat);
    sink_ = std::move(sink);
    cut_ = std::move(cut);
    format_ = format;
    limits_ = limits;
    // Resets every count and index, so one writer can be reused for a new file.
    failure_ = kit::Status::ok();
    end_ = 0;
    segmentOpen_ = false;
    segmentStarts_.clear();
    for (int s = 0; s < 2; ++s) {
        segmentIndex_[s].clear();
        superIndex_[s].clear();
        largestChunk_[s] = 0;
    }
    idx1_.clear();
    frames_ = firstSegmentFrames_ = 0;
    audioBytes_ = 0;
    open_ = true;
    if (auto st = beginSegment(); st.isFailed()) {
        // Clearing the sink and cut means nothing outlives the failed start.
        open_ = false;  // not even the headers are there: nothing to finish
        sink_ = nullptr;
        cut_ = nullptr;
        return st;
    }
    return kit::Status::ok();
}

// The header list, rebuilt whole from the current counts each time it is written.
kit::Status AviWriter::writeHeaders() {
    const bool mjpeg = format_.codec == VideoCodec::MotionJpeg;
    // Uncompressed rows are padded; for JPEG, width * height * 3 is only an estimate.
    const uint32_t imageBytes = mjpeg ? uint32_t(format_.width) * uint32_t(format_.height) * 3
                                      : uncompressedImageBytes(format_.width, format_.height);
    // Fixed at maxSegments entries, so every rewrite of the header list has the same length and
    // ends exactly where the first movi list starts.
    const uint32_t superBytes = uint32_t(kSuperIndexHead + kSuperIndexEntry * limits_.maxSegments);
    ByteWriter b;
    b.id("RIFF");
    const size_t riffSize = b.reserve32();
    b.id("AVI ");
    b.id("LIST");
    const size_t hdrlSize = b.reserve32();
    b.id("hdrl");

    b.id("avih").u32(kAvihBytes);
    // E.g. 25 fps gives 40000 microseconds per frame.
    b.u32(1000000u / uint32_t(format_.fps));
    b.u32(imageBytes * uint32_t(format_.fps) + kAudioBytesPerSecond);
    b.u32(0);
    b.u32(kAvifHasIndex | kAvifIsInterleaved);
    // Until a second segment exists, the first RIFF holds every frame.
    b.u32(segmentStarts_.size() > 1 ? firstSegmentFrames_ : frames_);  // the first RIFF's frames
    // Initial frames 0, 2 streams, buffer size, width, height, then four reserved dwords.
    b.u32(0).u32(2).u32(imageBytes).u32(uint32_t(format_.width)).u32(uint32_t(format_.height));
    b.u32(0).u32(0).u32(0).u32(0);

    for (int s = 0; s < 2; ++s) {
        b.id("LIST");
        const size_t strlSize = b.reserve32();
        b.id("strl");
        b.id("strh").u32(kStrhBytes);
        if (s == 0) {
            b.id("vids").u32(mjpeg ? fourcc("MJPG") : 0).u32(0).u16(0).u16(0).u32(0);
            // Scale 1 and rate fps give fps frames per second; length is frames_, quality
            // 0xFFFFFFFF, sample size 0.
            b.u32(1).u32(uint32_t(format_.fps)).u32(0).u32(frames_).u32(imageBytes).u32(0xFFFFFFFFu).u32(0);
            b.u16(0).u16(0).u16(uint16_t(format_.width)).u16(uint16_t(format_.height));
            b.id("strf").u32(kBitmapInfoBytes);
            // Positive height in the bitmap header means bottom-up rows, matching writeFrame.
            b.u32(kBitmapInfoBytes).u32(uint32_t(format_.width)).u32(uint32_t(format_.height)).u16(1).u16(24);
            b.u32(mjpeg ? fourcc("MJPG") : 0).u32(imageBytes).u32(kPixelsPerMetre).u32(kPixelsPerMetre).u32(0).u32(0);
        } else {
            b.id("auds").u32(0).u32(0).u16(0).u16(0).u32(0);
            // Scale is one sample frame in bytes and rate is bytes per second, so length counts
            // sample frames.
            b.u32(kAudioBlockBytes).u32(kAudioBytesPerSecond).u32(0).u32(uint32_t(audioBytes_ / kAudioBlockBytes));
            b.u32(largestChunk_[1]).u32(0xFFFFFFFFu).u32(kAudioBlockBytes);
            b.u16(0).u16(0).u16(0).u16(0);
            b.id("strf").u32(kWaveFormatBytes);
            // Format 1 (PCM), 2 channels, 16 bits, no extra bytes.
            b.u16(1).u16(2).u32(kAudioRate).u32(kAudioBytesPerSecond).u16(uint16_t(kAudioBlockBytes)).u16(16).u16(0);
        }
        b.id("indx").u32(superBytes);
        // 4 dwords per entry, index type 0, and the count of entries in use.
        b.u16(4).u8(0).u8(kIndexOfIndexes).u32(uint32_t(superIndex_[s].size())).u32(kStreamChunk[s][mjpeg ? 1 : 0]);
        b.u32(0).u32(0).u32(0);
        for (uint32_t i = 0; i < limits_.maxSegments; ++i) {
            // Unused slots are zeroed, so the block keeps its full size.
            const SuperEntry e = i < superIndex_[s].size() ? superIndex_[s][i] : SuperEntry{0, 0, 0};
            b.u64(e.offset).u32(e.size).u32(e.duration);
        }
        b.patch32(strlSize, uint32_t(b.size() - strlSize - 4));
    }
    // 4 for "odml", plus the dmlh chunk header and body.
    b.id("LIST").u32(4 + 8 + kDmlhBytes).id("odml");
    b.id("dmlh").u32(kDmlhBytes).u32(frames_);
    b.zeros(kDmlhBytes - 4);
    b.patch32(hdrlSize, uint32_t(b.size() - hdrlSize - 4));
    // The first RIFF's size is known once it has ended; until then it covers what is written.
    const uint64_t firstEnd = segmentStarts_.size() > 1 ? segmentStarts_[1] : end_;
    // Initially end_ is 0, so the size covers the headers plus the 12-byte empty movi list header
    // that follows.
    b.patch32(riffSize, uint32_t(std::max<uint64_t>(firstEnd, b.size() + 12) - 8));
    // Later segments begin at end_, so headerBytes_ must be the size of the first write.
    headerBytes_ = b.size();
    return put(0, b.data(), b.size());
}

kit::Status AviWriter::beginSegment() {
    ByteWriter b;
    riffStart_ = end_;
    segmentStarts_.push_back(end_);
    if (segmentStarts_.size() == 1) {
        if (auto st = writeHeaders(); st.isFailed()) return st;
        // The first segment's movi list follows the header list.
        end_ = headerBytes_;
    } else {
        // The size counts "AVIX" and the 12-byte movi list header; endSegment patches it later.
        b.id("RIFF").u32(4 + 12).id("AVIX");
    }
    // moviStart_ is the offset of the movi LIST header, the base for both indexes.
    moviStart_ = end_ + b.size();
    // Size 4 covers only "movi"; endSegment patches the real size.
    b.id("LIST").u32(4).id("movi");
    if (auto st = put(end_, b.data(), b.size()); st.isFailed()) {
        // The failed segment is forgotten, so close ends the previous one.
        segmentStarts_.pop_back();  // the file ends with the segment before
        return st;
    }
    end_ += b.size();
    segmentOpen_ = true;
    return kit::Status::ok();
}

// Bytes the segment's end adds: a standard index per stream with chunks, and in the first
// segment the "idx1" list.
uint64_t AviWriter::segmentClosingBytes(int extraStream) const {
    uint64_t n = 0;
    size_t chunks = 0;
    for (int s = 0; s < 2; ++s) {
        // extraStream adds the chunk about to be written, so the check covers the indexes as they
        // would be after it.
        const size_t entries = segmentIndex_[s].size() + (s == extraStream ? 1 : 0);
        if (entries) n += 8 + kStdIndexHead + kStdIndexEntry * entries;
        chunks += entries;
    }
    // Only the first segment gets idx1: 8 bytes of header plus 16 per chunk. E.g. 3 frames and 2
    // audio chunks plus one more gives 56 + 56 + 104 = 216.
    if (segmentStarts_.size() == 1) n += 8 + 16 * chunks;
    return n;
}

kit::Status AviWriter::endSegment() {
    if (!segmentOpen_) return kit::Status::ok();
    ByteWriter b;
    std::vector<std::pair<int, SuperEntry>> written;  // entered once the indexes are on disk
    for (int s = 0; s < 2; ++s) {
        const auto& entries = segmentIndex_[s];
        if (entries.empty()) continue;
        const uint64_t at = end_ + b.size();
        const bool mjpeg = format_.codec == VideoCodec::MotionJpeg;
        const uint32_t bytes = uint32_t(kStdIndexHead + kStdIndexEntry * entries.size());
        b.u32(kStdIndexId[s]).u32(bytes);
        b.u16(2).u8(0).u8(kIndexOfChunks).u32(uint32_t(entries.size())).u32(kStreamChunk[s][mjpeg ? 1 : 0]);
        // Base offset is moviStart_; entries below are data offsets relative to it.
        b.u64(moviStart_).u32(0);
        uint64_t duration = 0;
        for (const IndexEntry& e : entries) {
            b.u32(uint32_t(e.offset - moviStart_)).u32(e.size);  // every chunk is a key frame
            // Video counts one per chunk, audio one per sample frame.
            duration += s == 0 ? 1 : e.size / kAudioBlockBytes;
        }
        written.push_back({s, {at, bytes + 8, uint32_t(duration)}});
    }
    if (b.size()) {
        // The indexes go inside the movi list, before its size is patched.
        if (auto st = put(end_, b.data(), b.size()); st.isFailed()) return st;
        end_ += b.size();
    }
    // Super entries are recorded only after the indexes are written, so they point only at written
    // data.
    for (const auto& [s, e] : written) superIndex_[s].push_back(e);
    for (auto& entries : segmentIndex_) entries.clear();
    uint8_t size[4];
    // The movi size covers the chunks and the standard indexes.
    store32(size, uint32_t(end_ - moviStart_ - 8));
    if (auto st = put(moviStart_ + 4, size, 4); st.isFailed()) return st;
    if (segmentStarts_.size() == 1) {
        // Recorded here because frames_ keeps growing in later segments.
        firstSegmentFrames_ = frames_;
        ByteWriter idx;
        idx.id("idx1").u32(uint32_t(16 * idx1_.size()));
        // Each entry: chunk id, key-frame flag, offset from the "movi" type field, size.
        for (const Idx1Entry& e : idx1_) idx.u32(e.id).u32(kIndexKeyFrame).u32(e.offset).u32(e.size);
        if (auto st = put(end_, idx.data(), idx.size()); st.isFailed()) return st;
        end_ += idx.size();
        idx1_.clear();
    }
    store32(size, uint32_t(end_ - riffStart_ - 8));
    if (auto st = put(riffStart_ + 4, size, 4); st.isFailed()) return st;
    segmentOpen_ = false;
    // The header list is rewritten to carry the new counts and super index entries.
    return writeHeaders();
}

kit::Status AviWriter::writeChunk(uint32_t id, const void* data, size_t n, int stream) {
    if (!open_) return kit::Status::failed(kNotOpen);
    // After any failure no further chunk is written.
    if (failure_.isFailed()) return failure_;
    if (n > 0x7FFFFFFFu) return fail(kit::Status::failed(kFileTooLarge));
    const uint64_t need = 8 + padded(n);
    const bool segmentHasChunks = !segmentIndex_[0].empty() || !segmentIndex_[1].empty();
    // A segment that is still empty takes the chunk whatever its size, so one large chunk cannot
    // cause endless new segments.
    if (segmentHasChunks && end_ - riffStart_ + need + segmentClosingBytes(stream) > limits_.segmentBytes) {
        // Past maxSegments the super index has no room for more segments.
        if (segmentStarts_.size() >= limits_.maxSegments) return fail(kit::Status::failed(kFileTooLarge));
        if (auto st = endSegment(); st.isFailed()) return st;
        if (auto st = beginSegment(); st.isFailed()) return st;
    }
    uint8_t head[8];
    store32(head, id);
    store32(head + 4, uint32_t(n));
    if (auto st = put(end_, head, 8); st.isFailed()) return st;
    // failure_ already holds the sink's failure from put.
    if (n && put(end_ + 8, data, n).isFailed()) return failure_;
    // Odd sizes get one zero pad byte, e.g. n = 5 takes 8 + 6 = 14 bytes.
    if (n & 1) {
        const uint8_t zero = 0;
        if (auto st = put(end_ + 8 + n, &zero, 1); st.isFailed()) return st;
    }
    // Indexes are recorded only after every byte of the chunk was written.
    segmentIndex_[stream].push_back({end_ + 8, uint32_t(n)});
    // end_ - moviStart_ - 8 is the offset from the "movi" type field, e.g. 4 for the first chunk.
    if (segmentStarts_.size() == 1) idx1_.push_back({id, uint32_t(end_ - moviStart_ - 8), uint32_t(n)});
    if (uint32_t(n) > largestChunk_[stream]) largestChunk_[stream] = uint32_t(n);
    // end_ advances only on success, so after a failure it still marks the end of the last whole
    // chunk.
    end_ += need;
    return kit::Status::ok();
}

kit::Status AviWriter::writeFrame(const uint32_t* pixels, size_t rowPixels) {
    if (!open_) return kit::Status::failed(kNotOpen);
    if (failure_.isFailed()) return failure_;
    const int32_t w = format_.width, h = format_.height;
    if (format_.codec == VideoCodec::MotionJpeg) {
        if (!encodeJpeg(pixels, rowPixels, w, h, format_.jpegQuality, scratch_))
            return fail(kit::Status::failed(kEncodeFailed));
    } else {
        const size_t rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
        // Rows are padded to 4 bytes and zero-filled, e.g. width 5 gives 16.
        scratch_.assign(rowBytes * size_t(h), 0);
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* src = pixels + rowPixels * size_t(y);
            uint8_t* dst = scratch_.data() + rowBytes * size_t(h - 1 - y);  // bottom-up
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = src[x];
                // Writes B, G, R from bits 0..7, 8..15 and 16..23 of each pixel.
                dst[3 * x] = uint8_t(p);
                dst[3 * x + 1] = uint8_t(p >> 8);
                dst[3 * x + 2] = uint8_t(p >> 16);
            }
        }
    }
    const bool mjpeg = format_.codec == VideoCodec::MotionJpeg;
    if (auto st = writeChunk(kStreamChunk[0][mjpeg ? 1 : 0], scratch_.data(), scratch_.size(), 0); st.isFailed())
        return st;
    // Counted only once the chunk is written.
    ++frames_;
    return kit::Status::ok();
}

kit::Status AviWriter::writeAudio(const void* data, size_t bytes) {
    if (!open_) return kit::Status::failed(kNotOpen);
    // The size is checked before any earlier failure, so a bad size always gets kBadFormat.
    if (bytes % kAudioBlockBytes) return kit::Status::failed(kBadFormat);
    // An empty block writes nothing and returns any earlier failure.
    if (bytes == 0) return failure_;
    if (auto st = writeChunk(kStreamChunk[1][0], data, bytes, 1); st.isFailed()) return st;
    audioBytes_ += bytes;
    return kit::Status::ok();
}

kit::Status AviWriter::close() {
    if (!open_) return kit::Status::ok();
    // After a failed write the indexes are still written where the last whole chunk ended:
    // when the sink takes them, the file is valid up to there.
    const kit::Status earlier = failure_;
    // Cleared so that the closing writes report their own status apart from the earlier one.
    failure_ = kit::Status::ok();
    kit::Status st = endSegment();
    // After an earlier failure the file is cut at end_, so bytes of a partly written chunk past
    // the indexes are dropped.
    if (st.isOk() && earlier.isFailed() && cut_ && !cut_(end_)) st = kit::Status::failed(kWriteFailed);
    if (file_) {
        if (!sys::fileClose(file_) && st.isOk()) st = kit::Status::failed(kWriteFailed);
        file_ = 0;
    }
    open_ = false;
    sink_ = nullptr;
    cut_ = nullptr;
    // An earlier failure wins over the closing status.
    failure_ = earlier.isFailed() ? earlier : st;
    return failure_;
}

}  // namespace yx::avi
