// The visualiser's AVI writer: a RIFF "AVI " file with one video stream (uncompressed 24-bit
// rows or Motion JPEG) and one 16-bit stereo 44100 Hz PCM audio stream, extended by OpenDML
// "AVIX" segments so that a file may grow past the size of one RIFF.
//
// Layout: RIFF "AVI " { LIST "hdrl" { "avih", LIST "strl" { "strh", "strf", "indx" } x 2,
// LIST "odml" { "dmlh" } }, LIST "movi" { "00db"|"00dc", "01wb", ..., "ix00", "ix01" },
// "idx1" }, then RIFF "AVIX" { LIST "movi" { ..., "ix00", "ix01" } } per further segment.
// The super indexes ("indx") have their room reserved in the header, so nothing moves later.
//
// Every size, count and index is written when a segment ends and when the writer closes, so a
// close at any point (after a cancel or a failed step) leaves a valid file. A failed write is
// reported and ends the writing: later calls fail with the same reason, close only releases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/kit/status.h"
#include "platform/sys/files.h"

namespace yx::avi {

enum class VideoCodec { Uncompressed, MotionJpeg };

// Failure reasons.
inline constexpr std::string_view kBadFormat = "bad video format";
inline constexpr std::string_view kWriteFailed = "write failed";
inline constexpr std::string_view kCantCreate = "can't create file";
inline constexpr std::string_view kEncodeFailed = "encoding failed";
inline constexpr std::string_view kFileTooLarge = "file too large";
inline constexpr std::string_view kNotOpen = "not open";

// Sizes the writer accepts.
inline constexpr int32_t kMinSide = 2, kMaxSide = 8192;
inline constexpr int32_t kMinFps = 1, kMaxFps = 120;

struct VideoFormat {
    int32_t width = 0, height = 0;
    int32_t fps = 25;
    VideoCodec codec = VideoCodec::Uncompressed;
    int jpegQuality = 90;
};

struct WriterLimits {
    // A segment (one RIFF) ends before it would grow past this many bytes.
    uint64_t segmentBytes = 1ull << 30;
    // Room reserved in each stream's super index: the most segments a file may have.
    uint32_t maxSegments = 256;
};

// The audio stream's fixed format.
inline constexpr uint32_t kAudioRate = 44100;
inline constexpr uint32_t kAudioBlockBytes = 4;  // one stereo frame of 16-bit samples
inline constexpr uint32_t kAudioBytesPerSecond = kAudioRate * kAudioBlockBytes;

// Bytes of one uncompressed frame: height x rows of 3 x width bytes padded to 4.
uint32_t uncompressedImageBytes(int32_t width, int32_t height);

// Writes `n` bytes at `offset`; false on failure.
using WriteAt = std::function<bool(uint64_t offset, const void* data, size_t n)>;
// Cuts the file to `size` bytes (what a failed chunk left behind the last whole one goes).
using CutAt = std::function<bool(uint64_t size)>;

class AviWriter {
  public:
    AviWriter() = default;
    ~AviWriter();  // closes
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or truncates) the file at a Windows path and writes the headers.
    kit::Status create(std::string_view windowsPath, const VideoFormat& format, const WriterLimits& limits = {});
    // The same over any byte sink (tests).
    kit::Status start(WriteAt sink, CutAt cut, const VideoFormat& format, const WriterLimits& limits = {});

    // One video frame, always a key frame: `pixels` are top-down rows of 0x00RRGGBB words,
    // `rowPixels` words apart.
    kit::Status writeFrame(const uint32_t* pixels, size_t rowPixels);
    // Interleaved 16-bit stereo samples; a whole number of stereo frames.
    kit::Status writeAudio(const void* data, size_t bytes);
    // Patches every size, count and index and releases the file. Safe to call twice.
    kit::Status close();

    bool isOpen() const { return open_; }
    uint32_t framesWritten() const { return frames_; }
    uint64_t audioBytesWritten() const { return audioBytes_; }
    int segments() const { return int(segmentStarts_.size()); }
    // The first failure, or ok.
    kit::Status failure() const { return failure_; }

  private:
    struct IndexEntry {
        uint64_t offset;  // of the chunk's data
        uint32_t size;
    };
    struct SuperEntry {
        uint64_t offset;  // of the standard index chunk
        uint32_t size;    // of that chunk, header included
        uint32_t duration;
    };

    kit::Status put(uint64_t offset, const void* data, size_t n);
    kit::Status writeChunk(uint32_t id, const void* data, size_t n, int stream);
    kit::Status beginSegment();
    kit::Status endSegment();
    kit::Status writeHeaders();
    uint64_t segmentClosingBytes(int extraStream) const;
    kit::Status fail(kit::Status st);

    WriteAt sink_;
    CutAt cut_;
    sys::FileHandle file_ = 0;
    VideoFormat format_;
    WriterLimits limits_;
    bool open_ = false;
    bool segmentOpen_ = false;  // its "movi" list header is written and its end is not
    kit::Status failure_;

    uint64_t end_ = 0;            // next byte to write
    uint64_t riffStart_ = 0;      // current RIFF's header
    uint64_t moviStart_ = 0;      // current "movi" list's header
    std::vector<uint64_t> segmentStarts_;
    std::vector<IndexEntry> segmentIndex_[2];
    std::vector<SuperEntry> superIndex_[2];
    struct Idx1Entry {
        uint32_t id, offset, size;
    };
    std::vector<Idx1Entry> idx1_;
    uint32_t frames_ = 0, firstSegmentFrames_ = 0;
    uint64_t audioBytes_ = 0;
    uint32_t largestChunk_[2] = {0, 0};
    size_t headerBytes_ = 0;  // of the header list at the file's start
    std::vector<uint8_t> scratch_;
};

}  // namespace yx::avi
