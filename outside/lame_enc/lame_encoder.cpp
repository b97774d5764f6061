// The BladeEnc-style encoder over libmp3lame: one LAME stream per handle, constant bit
// rate, no VBR tag.
#include <lame/lame.h>

#include <cstring>
#include <memory>

#include "outside/gogo/wav_header.h"
#include "outside/lame_enc/lame_enc.h"
#include "platform/sys/handles.h"

namespace yx::lame_enc {

// Every byte is zeroed first, so the four marking flags from offset 11 on come out as 0. Each
// wider field goes low byte first: sample rate 44100 (0xAC44) fills bytes 4 to 7 with 44 AC 00 00.
void writeConfig(const Config& c, uint8_t out[kConfigBytes]) {
    std::memset(out, 0, kConfigBytes);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(c.kind >> (8 * i));
        out[4 + i] = static_cast<uint8_t>(c.sampleRate >> (8 * i));
    }
    out[8] = c.mode;
    out[9] = static_cast<uint8_t>(c.bitrate);
    out[10] = static_cast<uint8_t>(c.bitrate >> 8);
}

// This undoes writeConfig for the fields Config holds; the flag bytes from offset 11 are not read.
// `in` must hold at least kConfigBytes bytes.
Config readConfig(const uint8_t in[kConfigBytes]) {
    Config c;
    for (int i = 0; i < 4; ++i) {
        c.kind |= uint32_t{in[i]} << (8 * i);
        c.sampleRate |= uint32_t{in[4 + i]} << (8 * i);
    }
    c.mode = in[8];
    c.bitrate = static_cast<uint16_t>(in[9] | (in[10] << 8));
    return c;
}

namespace {

// The stream behind one handle. It owns the LAME context, which its destructor closes once the
// handle table and every caller have dropped it. samples and bufferSize are fixed at init and
// bound every later encode and flush.
struct Stream {
    lame_global_flags* gf = nullptr;
    int channels = 2;
    uint32_t samples = 0;
    uint32_t bufferSize = 0;
    ~Stream() {
        if (gf) lame_close(gf);
    }
};

class LameEncoder final : public Encoder {
public:
    void beVersion(Version* out) override {
        if (!out) return;
        *out = Version{};
        out->libraryMajor = 1;
        out->libraryMinor = 32;
        lame_version_t v{};
        get_lame_version_numerical(&v);
        out->engineMajor = static_cast<uint8_t>(v.major);
        out->engineMinor = static_cast<uint8_t>(v.minor);
        // The copy stops one byte short of the field, and Version{} above zeroed it, so homepage
        // stays terminated even for a long URL.
        std::strncpy(out->homepage, get_lame_url(), sizeof out->homepage - 1);
    }

    uint32_t beInitStream(const uint8_t* config, uint32_t* samples, uint32_t* bufferSize, StreamHandle* stream) override {
        if (!config || !samples || !bufferSize || !stream) return kInvalidFormatParameters;
        const Config c = readConfig(config);
        if (c.kind != 0) return kInvalidFormat;
        // Mode values other than 0 and 3, rates outside the encoder's list and a zero bit rate are
        // refused before any LAME context exists.
        if ((c.mode != kModeStereo && c.mode != kModeMono) || !yx::gogo::encoderTakesRate(c.sampleRate) || c.bitrate == 0)
            return kInvalidFormatParameters;
        // The stream is built before lame_init. When lame_init_params fails, the early return
        // drops `s`, and its destructor closes the context.
        auto s = std::make_shared<Stream>();
        s->channels = c.mode == kModeMono ? 1 : 2;
        s->gf = lame_init();
        if (!s->gf) return kNoMoreHandles;
        lame_set_in_samplerate(s->gf, static_cast<int>(c.sampleRate));
        lame_set_num_channels(s->gf, s->channels);
        lame_set_mode(s->gf, s->channels == 1 ? MONO : STEREO);
        lame_set_brate(s->gf, c.bitrate);
        lame_set_VBR(s->gf, vbr_off);
        lame_set_bWriteVbrTag(s->gf, 0);
        if (lame_init_params(s->gf) < 0) return kInvalidFormatParameters;
        // One MPEG audio frame is 1152 samples per channel, so a stereo chunk is 2304 interleaved
        // values.
        s->samples = 1152u * static_cast<uint32_t>(s->channels);
        // This uses the usual LAME output bound of 1.25 × samples + 7200. Stereo gives 2304 × 5 /
        // 4 + 7200 = 10080 bytes.
        s->bufferSize = s->samples * 5 / 4 + 7200;
        const StreamHandle h = streams_.add(s);
        // The caller's outputs are written only on success, so a failed init leaves them as they
        // were.
        if (!h) return kNoMoreHandles;
        *samples = s->samples;
        *bufferSize = s->bufferSize;
        *stream = h;
        return kOk;
    }

    uint32_t beEncodeChunk(StreamHandle stream, uint32_t samples, const int16_t* in, uint8_t* out, uint32_t* written) override {
        // `written` is cleared before any check, so every error path reports 0 bytes.
        if (written) *written = 0;
        const auto s = streams_.get(stream);
        if (!s) return kInvalidHandle;
        if (!out || !written || (samples > 0 && !in)) return kInvalidFormatParameters;
        // A chunk longer than the one beInitStream promised could overrun the bufferSize output
        // bound, so it is refused.
        if (samples > s->samples) return kBufferTooSmall;
        // Frames are samples per channel, so a stray odd sample in stereo is dropped. For example,
        // 2303 samples give 1151 frames.
        const int frames = static_cast<int>(samples / static_cast<uint32_t>(s->channels));
        if (frames == 0) return kOk;
        // Stereo takes the interleaved call, whose LAME signature is not const. Mono hands the one
        // buffer in as both channels.
        const int n = s->channels == 2
                          ? lame_encode_buffer_interleaved(s->gf, const_cast<int16_t*>(in), frames, out, static_cast<int>(s->bufferSize))
                          : lame_encode_buffer(s->gf, in, in, frames, out, static_cast<int>(s->bufferSize));
        // Any negative LAME result is reported as kBufferTooSmall, whatever its cause.
        if (n < 0) return kBufferTooSmall;
        *written = static_cast<uint32_t>(n);
        return kOk;
    }

    uint32_t beDeinitStream(StreamHandle stream, uint8_t* out, uint32_t* written) override {
        if (written) *written = 0;
        const auto s = streams_.get(stream);
        if (!s) return kInvalidHandle;
        if (!out || !written) return kInvalidFormatParameters;
        // The flush emits the frames LAME still holds. The handle stays valid until beCloseStream.
        const int n = lame_encode_flush(s->gf, out, static_cast<int>(s->bufferSize));
        if (n < 0) return kBufferTooSmall;
        *written = static_cast<uint32_t>(n);
        return kOk;
    }

    // Removing the handle drops the table's reference; the LAME context closes when the last
    // reference goes.
    uint32_t beCloseStream(StreamHandle stream) override { return streams_.remove(stream) ? kOk : kInvalidHandle; }

private:
    yx::sys::HandleTable<Stream> streams_;
};

}  // namespace

std::unique_ptr<Encoder> makeLameEncoder() { return std::make_unique<LameEncoder>(); }

}  // namespace yx::lame_enc
