// Sound files that come from outside the program, read through libsndfile: WAV in every
// common form (PCM 8/16/24/32 bits, float, A-law, mu-law, IMA and MS ADPCM, extensible,
// broadcast, any chunk order and padding), AIFF, FLAC, Ogg and MP3 among others. A file is
// read from a Windows path through the path service, or from bytes in memory. The program's
// own formats (the canonical WAVs it writes, .zul archives) keep their own readers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/library.h"

namespace yx::soundfile {

// The system libraries sound files are read (libsndfile) and converted (libsoxr) with. They
// are loaded when the first file is opened or the first converter made, not at the program's
// start. Without the reader no file opens (Fault::Unsupported); without the converter no
// converter is made (ok() is false). Either says why in the debug log.
class SoundLibraries {
  public:
    SoundLibraries(std::string readerFile, std::string converterFile);
    ~SoundLibraries();
    // The process's own, used by default.
    static SoundLibraries& system();

    struct ReaderCalls;
    struct ConverterCalls;
    // Loads the library at the first call; null when it is missing.
    const ReaderCalls* reader();
    const ConverterCalls* converter();

  private:
    sys::LazyLibrary readerLibrary_, converterLibrary_;
    std::once_flag readerOnce_, converterOnce_;
    std::unique_ptr<ReaderCalls> reader_;
    std::unique_ptr<ConverterCalls> converter_;
};

// Why a file gives no sound.
enum class Fault {
    None,
    Empty,        // no bytes at all
    Unreadable,   // the file cannot be opened or read
    NotSound,     // not a sound file of any kind the reader knows
    Unsupported,  // a sound file whose sound format the reader cannot decode
    Damaged,      // a sound file whose header or data is broken
};

class SoundFile {
  public:
    // A file at a Windows path.
    static SoundFile open(std::string_view windowsPath, SoundLibraries& libraries = SoundLibraries::system());
    // Bytes in memory; they must outlive the SoundFile.
    static SoundFile openBytes(std::span<const uint8_t> bytes, SoundLibraries& libraries = SoundLibraries::system());

    SoundFile(SoundFile&&) noexcept;
    SoundFile& operator=(SoundFile&&) noexcept;
    ~SoundFile();

    Fault fault() const { return fault_; }
    bool isOpen() const { return fault_ == Fault::None; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // The frames the file says it holds; a damaged stream may end earlier.
    int64_t frames() const { return frames_; }
    // The header announces more sound than the file holds (a file cut short).
    bool cutShort() const { return cutShort_; }
    // Where each channel sits (libsndfile's SF_CHANNEL_MAP_* values), or empty when the file
    // does not say.
    const std::vector<int>& channelMap() const { return channelMap_; }

    // Reads up to `frames` frames of interleaved floats (-1..1 for integer formats; a float
    // file may go beyond) in the file's own channels. 0 at the end; a read error ends the
    // sound and sets failed().
    int64_t read(float* out, int64_t frames);
    bool failed() const { return failed_; }
    int64_t framesRead() const { return framesRead_; }

    // The bytes being read and libsndfile's handle on them (opaque).
    struct Source;

  private:
    SoundFile();
    void start(SoundLibraries& libraries);

    std::unique_ptr<Source> source_;
    Fault fault_ = Fault::Unreadable;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    int64_t framesRead_ = 0;
    bool cutShort_ = false;
    bool failed_ = false;
    std::vector<int> channelMap_;
};

// A high-quality stream resampler (libsoxr) over interleaved floats.
class RateConverter {
  public:
    RateConverter() = default;  // converts nothing
    RateConverter(double fromRate, double toRate, int channels,
                  SoundLibraries& libraries = SoundLibraries::system());
    RateConverter(RateConverter&&) noexcept;
    RateConverter& operator=(RateConverter&&) noexcept;
    ~RateConverter();
    bool ok() const { return state_ != nullptr; }
    // Converts `frames` frames and appends what comes out to `out`.
    bool process(const float* in, size_t frames, std::vector<float>& out);
    // Ends the stream: appends what the converter still holds.
    bool finish(std::vector<float>& out);

  private:
    void release();

    const SoundLibraries::ConverterCalls* calls_ = nullptr;
    void* state_ = nullptr;
    int channels_ = 0;
    double ratio_ = 1;
};

// Reads a sound file as interleaved floats of 1 or 2 channels at a chosen rate: more
// channels are mixed down (left-side channels to the left, right-side ones to the right,
// the others to both; without a channel map the even ones left, the odd ones right), a mono
// file stays mono unless two channels are asked for, and the rate is converted with
// RateConverter.
class Decoder {
  public:
    // channels: 1 or 2; 0 keeps a mono file mono and makes anything else stereo.
    Decoder(SoundFile& file, int channels, int rate);
    int channels() const { return outChannels_; }
    int rate() const { return outRate_; }
    // Up to `frames` frames into out (frames x channels() floats); 0 at the end.
    int64_t read(float* out, int64_t frames);
    // The decoding failed: a read error in the file or the resampler.
    bool failed() const { return failed_ || file_.failed(); }

  private:
    bool refill();

    SoundFile& file_;
    int outChannels_;
    int outRate_;
    std::vector<float> weights_;  // outChannels_ x file channels
    std::vector<float> raw_, mixed_, ready_;
    size_t readyAt_ = 0;
    RateConverter converter_;
    bool convert_ = false;
    bool fileEnded_ = false;
    bool finished_ = false;
    bool failed_ = false;
};

// A float sample as 16-bit PCM: rounded, clipped to the 16-bit range.
int16_t toPcm16(float v);

}  // namespace yx::soundfile
