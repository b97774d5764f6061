// The gogo-style coder over libmp3lame: reads a WAV file (or a reader) one frame at a
// time, encodes it at a constant bit rate and appends the frames to the output file.
#include <cpuid.h>
#include <lame/lame.h>

#include <cstring>
#include <vector>

#include "outside/gogo/gogo.h"
#include "outside/gogo/wav_header.h"
#include "platform/sys/files.h"

namespace yx::gogo {
namespace {

namespace sys = yx::sys;

// Per-job settings filled by setConfigure and read by detectConfigure; initializeWork and endCoder
// reset it to these defaults.
struct Config {
    std::string inputFile;
    InputDescription reader;
    bool fromReader = false;
    std::string outputFile;
    int bitrate = 128;
    int encodeMode = 1;
    int outputRate = 44100;
    int psycho = 0;
    // Indexed by item number 0..13; values for other numbers are not kept.
    int recorded[14] = {};  // items without effect, kept for getConfigure
};

// Expected order: setConfigure items, detectConfigure to open files and set up LAME, processFrame
// until kDone, then closeCoder. gf_ non-null marks a job ready to encode.
class LameCoder final : public Coder {
public:
    explicit LameCoder(std::function<std::optional<uint32_t>()> unitStates) : unitStates_(std::move(unitStates)) {}
    // Releases any open LAME state and file handles if the owner never called closeCoder.
    ~LameCoder() override { closeCoder(); }

    int initializeWork() override {
        // Closes a job still in progress before wiping its configuration.
        closeCoder();
        config_ = Config{};
        return kOk;
    }

    int setConfigure(int item, intptr_t value, const void* data) override {
        switch (item) {
            case kItemInput:
                if (value == kInputFile) {
                    if (!data) return kNoInput;
                    config_.inputFile = static_cast<const char*>(data);
                    config_.fromReader = false;
                } else if (value == kInputReader) {
                    if (!data) return kNoInput;
                    // The description is copied, so the caller's struct may go away after this
                    // call; its context pointer must stay valid for processFrame.
                    config_.reader = *static_cast<const InputDescription*>(data);
                    config_.fromReader = true;
                } else {
                    return kNoInput;
                }
                return kOk;
            case kItemOutput:
                if (!data) return kOutputFailed;
                config_.outputFile = static_cast<const char*>(data);
                return kOk;
            case kItemBitrate: config_.bitrate = static_cast<int>(value); return kOk;
            case kItemEncodeMode: config_.encodeMode = static_cast<int>(value); return kOk;
            case kItemOutputRate: config_.outputRate = static_cast<int>(value); return kOk;
            // Stored as 0 or 1, whatever nonzero value was passed.
            case kItemPsycho: config_.psycho = value != 0; return kOk;
            default:
                // Items without their own case, such as the filter and unit items, are stored when
                // in 0..13; any item still returns kOk.
                if (item >= 0 && item < 14) config_.recorded[item] = static_cast<int>(value);
                return kOk;
        }
    }

    int getConfigure(int item, int64_t* out) override {
        if (!out) return kNotConfigured;
        switch (item) {
            case kItemChannels: *out = channels_; return kOk;
            // Before detectConfigure this answers 1152; afterwards LAME's real frame size for the
            // chosen rates.
            case kItemFrameSamples: *out = gf_ ? lame_get_framesize(gf_) : 1152; return kOk;
            case kItemBitrate: *out = config_.bitrate; return kOk;
            case kItemEncodeMode: *out = config_.encodeMode; return kOk;
            case kItemOutputRate: *out = config_.outputRate; return kOk;
            case kItemPsycho: *out = config_.psycho; return kOk;
            default:
                // A recorded item never set answers 0; numbers outside 0..13 that have no case
                // answer kNotConfigured.
                if (item >= 0 && item < 14) {
                    *out = config_.recorded[item];
                    return kOk;
                }
                return kNotConfigured;
        }
    }

    int detectConfigure() override {
        // Re-detecting closes the previous job's handles and LAME state first.
        closeCoder();
        uint32_t rate = 0;
        if (config_.fromReader) {
            const InputDescription& d = config_.reader;
            if (!d.reader) return kNoInput;
            if (d.bitsPerSample != 16 || d.channels < 1 || d.channels > 2 || d.sampleRate <= 0 ||
                !encoderTakesRate(static_cast<uint32_t>(d.sampleRate)))
                return kFormatRejected;
            channels_ = d.channels;
            rate = static_cast<uint32_t>(d.sampleRate);
        } else {
            if (config_.inputFile.empty()) return kNoInput;
            input_ = sys::fileOpen(config_.inputFile, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
            if (!input_) return kNoInput;
            const sys::FileHandle in = input_;
            // The header is read through positioned reads on the input handle, captured by value
            // in the lambda.
            const WavInfo wav = parseWavHeader([in](uint64_t off, void* buf, size_t n) {
                return sys::fileReadAt(in, off, buf, n);
            });
            if (wav.status != WavStatus::Ok || !encoderTakesRate(wav.sampleRate)) {
                closeCoder();
                return kFormatRejected;
            }
            channels_ = wav.channels;
            rate = wav.sampleRate;
            position_ = wav.dataOffset;
            // A declared length of 0 or past the end (a file whose header was never finished)
            // means: up to the end of the file.
            const uint64_t size = sys::fileSize(in).value_or(0);
            const uint64_t available = size > wav.dataOffset ? size - wav.dataOffset : 0;
            // Example: a 1,000,044-byte file with dataOffset 44 has 1,000,000 available; a
            // declared size of 0 or 2,000,000 becomes 1,000,000, and 500,000 stays 500,000.
            remaining_ = (wav.dataSize == 0 || wav.dataSize > available) ? available : wav.dataSize;
        }
        // Every failure after the input is opened goes through closeCoder, so no handle stays open
        // on an error return.
        if (config_.outputFile.empty()) {
            closeCoder();
            return kOutputFailed;
        }
        output_ = sys::fileOpen(config_.outputFile, sys::kWrite, sys::kShareRead, sys::Disposition::CreateAlways);
        if (!output_) {
            closeCoder();
            return kOutputFailed;
        }
        gf_ = lame_init();
        if (!gf_) {
            closeCoder();
            return kEncoderError;
        }
        lame_set_in_samplerate(gf_, static_cast<int>(rate));
        lame_set_num_channels(gf_, channels_);
        lame_set_out_samplerate(gf_, config_.outputRate);
        lame_set_brate(gf_, config_.bitrate);
        // Constant bit rate with no VBR/Xing tag frame written into the output.
        lame_set_VBR(gf_, vbr_off);
        lame_set_bWriteVbrTag(gf_, 0);
        // Psycho on selects LAME quality 2, off selects 7.
        lame_set_quality(gf_, config_.psycho ? 2 : 7);
        MPEG_mode mode = JOINT_STEREO;
        switch (config_.encodeMode) {
            case 0: mode = STEREO; break;
            case 2: mode = DUAL_CHANNEL; break;
            case 3: mode = MONO; break;
            default: mode = JOINT_STEREO; break;
        }
        // Mono input always encodes as MONO, whatever mode was requested.
        if (channels_ == 1) mode = MONO;
        lame_set_mode(gf_, mode);
        // Any negative result from parameter setup, such as a combination LAME refuses, is
        // reported as kFormatRejected.
        if (lame_init_params(gf_) < 0) {
            closeCoder();
            return kFormatRejected;
        }
        const size_t frame = static_cast<size_t>(lame_get_framesize(gf_));
        // One frame of interleaved samples, e.g. 1152 · 2 = 2304 samples (4608 bytes) for stereo.
        pcm_.assign(frame * static_cast<size_t>(channels_), 0);
        // 1.25 × samples + 7200 is the worst-case output size LAME's own header gives for one
        // encode call; for 1152 that is 8640 bytes.
        mp3_.assign(frame * 5 / 4 + 7200, 0);
        finished_ = false;
        return kOk;
    }

    int processFrame(uint32_t* consumed) override {
        // Cleared first so every error or final flush reports no bytes taken.
        if (consumed) *consumed = 0;
        if (!gf_) return kNotConfigured;
        // After the flush, further calls answer kDone without touching LAME.
        if (finished_) return kDone;
        const size_t want = pcm_.size() * sizeof(int16_t);
        size_t got = 0;
        if (config_.fromReader) {
            // The reader either fills the whole frame (0), signals end (1), or returns a status,
            // such as kAborted, that is passed straight to the caller.
            const int st = config_.reader.reader(config_.reader.context, pcm_.data(), static_cast<uint32_t>(want));
            if (st == 0) got = want;
            else if (st != 1) return st;
        } else {
            // Reads at most one frame's bytes and never past the declared data length.
            const size_t take = remaining_ < want ? static_cast<size_t>(remaining_) : want;
            if (take > 0) {
                const int64_t n = sys::fileReadAt(input_, position_, pcm_.data(), take);
                if (n < 0) return kReadError;
                got = static_cast<size_t>(n);
                position_ += got;
                // A short read counts as end of data, so the next call flushes.
                remaining_ = got < take ? 0 : remaining_ - got;
            }
        }
        // No data left: LAME's buffered samples are flushed, written, and the job is marked
        // finished.
        if (got == 0) {
            const int n = lame_encode_flush(gf_, mp3_.data(), static_cast<int>(mp3_.size()));
            if (n < 0) return kEncoderError;
            if (!writeOut(n)) return kWriteError;
            finished_ = true;
            return kDone;
        }
        // Frames are bytes divided by 2 × channels, e.g. a last stereo chunk of 1000 bytes gives
        // 250 frames.
        const int frames = static_cast<int>(got / (sizeof(int16_t) * static_cast<size_t>(channels_)));
        const int n = channels_ == 2
                          ? lame_encode_buffer_interleaved(gf_, pcm_.data(), frames, mp3_.data(), static_cast<int>(mp3_.size()))
                          : lame_encode_buffer(gf_, pcm_.data(), pcm_.data(), frames, mp3_.data(), static_cast<int>(mp3_.size()));
        if (n < 0) return kEncoderError;
        if (!writeOut(n)) return kWriteError;
        // Reports bytes read, which is fewer than a full frame for the last chunk from a file.
        if (consumed) *consumed = static_cast<uint32_t>(got);
        return kOk;
    }

    int closeCoder() override {
        // Safe to call repeatedly: null LAME state and handle 0 are skipped, and everything is
        // reset to those values.
        if (gf_) lame_close(gf_);
        gf_ = nullptr;
        if (input_) sys::fileClose(input_);
        if (output_) sys::fileClose(output_);
        input_ = output_ = 0;
        return kOk;
    }

    int endCoder() override {
        closeCoder();
        // Unlike closeCoder, also discards the configuration.
        config_ = Config{};
        return kOk;
    }

    int getVersion(uint32_t* code, std::string* text) override {
        // The version code is the fixed value 3100; the text carries the linked LAME's version
        // string.
        if (code) *code = 3100;
        if (text) *text = std::string("LAME ") + get_lame_version();
        return kOk;
    }

    int getUnitStates(uint32_t* flags) override {
        // An injected query replaces CPUID when one was given; a nullopt answer or a null
        // out-pointer gives kNotConfigured.
        const std::optional<uint32_t> f = unitStates_ ? unitStates_() : std::optional<uint32_t>(cpuUnitFlags());
        if (!f || !flags) return kNotConfigured;
        *flags = *f;
        return kOk;
    }

private:
    bool writeOut(int n) {
        // LAME may buffer a whole call's input and return 0 bytes; nothing is written and that
        // counts as success.
        if (n <= 0) return true;
        // A short write counts as a failure.
        return sys::fileWrite(output_, mp3_.data(), static_cast<size_t>(n)) == n;
    }

    std::function<std::optional<uint32_t>()> unitStates_;
    Config config_;
    lame_global_flags* gf_ = nullptr;
    // 0 means no file is open.
    sys::FileHandle input_ = 0, output_ = 0;
    int channels_ = 2;
    uint64_t position_ = 0, remaining_ = 0;
    bool finished_ = false;
    std::vector<int16_t> pcm_;
    std::vector<unsigned char> mp3_;
};

}  // namespace

uint32_t cpuUnitFlags() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Without CPUID leaf 0 the result is 0, with no vendor bit set.
    if (!__get_cpuid(0, &a, &b, &c, &d)) return 0;
    char vendor[13] = {};
    // The vendor string comes in EBX, EDX, ECX order, 12 characters plus the zero terminator.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    uint32_t flags = 0;
    if (std::strcmp(vendor, "GenuineIntel") == 0) flags |= kUnitIntel;
    else if (std::strcmp(vendor, "AuthenticAMD") == 0) flags |= kUnitAmd;
    else flags |= kUnitOtherVendor;
    // Leaf 1 EDX bits: 0 FPU, 23 MMX, 25 SSE, 15 CMOV; the 3DNow flag is never set here.
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        if (d & (1u << 0)) flags |= kUnitFpu;
        if (d & (1u << 23)) flags |= kUnitMmx;
        if (d & (1u << 25)) flags |= kUnitSse;
        if (d & (1u << 15)) flags |= kUnitCmov;
    }
    return flags;
}

std::unique_ptr<Coder> makeLameCoder(std::function<std::optional<uint32_t>()> unitStates) {
    return std::make_unique<LameCoder>(std::move(unitStates));
}

}  // namespace yx::gogo
