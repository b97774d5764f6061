/*
 * Implements the studio's setter conversions and its sample operations. Every operation builds a
 * new sample vector and hands it to replaceSample, which stores it, has the stretcher analyse it
 * and sets the effect buffer length. OpenFile and renderFile read through readSampleFile, which
 * takes a 16-bit mono wave's data chunk or the whole file as raw samples. renderFile appends the
 * empty bars, installs the result as the sample, pulls it through the stretcher and the effects
 * step by step, fades the end and writes it with WriteFile. Operations return 0 on failure.
 */
#include "controls/dspkern/effect_studio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "controls/dspkern/dspkern_dispatch.h"
#include "outside/dspkern/dspkern.h"
#include "platform/kit/required.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

namespace yx::effectstudio {
namespace {

bool monoPcm16(const wav::Format& f) { return f.channels == 1 && f.bitsPerSample == 16; }

void setFxLength(int32_t n) { FX_SetBufferLen(&n); }

}  // namespace

std::optional<float> pitchFactorFromPromille(int16_t promille) {
    const int32_t n = ctl::dspkern::pitchSemitones(promille);
    if (n == 0) return std::nullopt;
    // Example: promille 0 gives -12 semitones, so the factor is 2^(-12/12) = 0.5.
    return std::pow(2.0f, static_cast<float>(n) / 12.0f);
}

std::optional<float> pitchFactorFromTone(int16_t halftone) {
    if (halftone == 0) return std::nullopt;
    return std::pow(2.0f, static_cast<float>(halftone) / 12.0f);
}

std::optional<float> timeFactorFromPromille(int16_t promille) {
    // Example: 1500 gives a time factor of 1.5.
    if (promille == 1000) return std::nullopt;
    return static_cast<float>(promille) * 0.001f;
}

std::optional<int32_t> echoDelayFromTempo(int16_t beatsPerMinute, int16_t taktNenner) {
    if (beatsPerMinute <= 60 || taktNenner <= 0) return std::nullopt;
    // 10584000 is 44100 * 240, so the result is the samples of one 1/taktNenner note. Example: 120
    // BPM and 4 give 10584000 / 120 / 4 = 22050 samples, half a second.
    return 10584000 / beatsPerMinute / taktNenner;
}

// The product is taken in 64 bits so a large ms value cannot overflow before the division.
// Example: 500 ms becomes 500 * 441 / 10 = 22050 samples.
int32_t echoDelayFromMSec(int32_t ms) { return static_cast<int32_t>(static_cast<int64_t>(ms) * 441 / 10); }

int32_t playerVolumeFromPromille(int32_t volume) {
    if (volume < 1) return -10000;
    // Example: volume 1000 gives 0, 100 gives -1000 and 1 gives -3000. Values above 1000 come out
    // positive and are clamped to 0.
    const double db = 1000.0 * (std::log10(static_cast<double>(volume)) - 3.0);
    return std::clamp(static_cast<int32_t>(db), -10000, 0);
}

uint32_t playerFrequencyFromPitch(int32_t pitch) {
    // Example: pitch 0 plays at 22050, 500 at 22050 * 2 = 44100 and -500 at 11025. The saturating
    // cast keeps large pitches from wrapping.
    return kit::saturatingCast<uint32_t>(22050.0 * std::pow(2.0, pitch * 0.002));
}

int16_t peakOf(const int16_t* samples, size_t n) {
    int32_t peak = 0;
    // The magnitude is taken in 32 bits so -32768 becomes 32768. The final min then turns it into
    // 32767.
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int32_t>(samples[i])));
    return static_cast<int16_t>(std::min(peak, 32767));
}

void EffectStudio::replaceSample(std::vector<int16_t> s) {
    // The vector must be a member before the analysis. Analyse keeps the pointer it is given, so
    // analysing a local vector would leave the stretcher reading freed memory.
    sample_ = std::move(s);
    hasSample_ = true;
    stretcher_.Analyse(sample_.data(), static_cast<int32_t>(sample_.size()));
    setFxLength(static_cast<int32_t>(sample_.size()));
}

std::optional<std::vector<int16_t>> EffectStudio::readSampleFile(std::string_view windowsPath) {
    // The effect state is cleared even when the file then fails to open.
    FX_Clear();
    const sys::FileHandle f = sys::fileOpen(windowsPath, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (!f) return std::nullopt;
    const std::optional<uint64_t> size = sys::fileSize(f);
    uint64_t offset = 0, bytes = size.value_or(0);
    // A file whose size cannot be read fails. A file without the "RIFF" tag is read whole from
    // offset 0 as raw samples.
    bool ok = size.has_value();
    char magic[4] = {};
    if (ok && bytes >= 4 && sys::fileReadAt(f, 0, magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0) {
        // A wave file gives its "data" chunk (clamped to the file) when it is 16-bit mono PCM.
        const wav::HeaderInfo h = wav::readHeader(
            [f](uint64_t at, void* buf, size_t n) { return sys::fileReadAt(f, at, buf, n); }, monoPcm16);
        // A wave that is not 16-bit mono PCM fails rather than being read as raw data.
        ok = h.status == wav::HeaderStatus::Ok;
        if (ok) {
            offset = h.dataOffset;
            // Example: a 100-byte file with its data at offset 44 and a declared size of 1000
            // reads only 56 bytes.
            bytes = std::min<uint64_t>(h.dataSize, bytes > offset ? bytes - offset : 0);
        }
    }
    // An odd trailing byte is dropped. An empty file yields an empty sample and still counts as
    // success.
    const uint64_t count = bytes / 2;
    std::vector<int16_t> s;
    // Counts above the int32 range are refused because the stretcher and the effects take int32
    // lengths.
    if (ok && count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) ok = false;
    if (ok) {
        try {
            s.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok && count > 0) ok = sys::fileReadAt(f, offset, s.data(), count * 2) == static_cast<int64_t>(count * 2);
    sys::fileClose(f);
    if (!ok) return std::nullopt;
    return s;
}

bool EffectStudio::appendBars(std::vector<int16_t>& s, int16_t bars) const {
    if (bars < 0) return false;
    // Example: 1000 samples plus 2 bars of the default 75600 give 152200.
    const int64_t total = static_cast<int64_t>(s.size()) + static_cast<int64_t>(bars) * barSamples_;
    if (total > std::numeric_limits<int32_t>::max()) return false;
    try {
        s.resize(static_cast<size_t>(total), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int32_t EffectStudio::OpenFile(std::string_view windowsPath) {
    std::optional<std::vector<int16_t>> s = readSampleFile(windowsPath);
    if (!s) return 0;
    replaceSample(std::move(*s));
    return 1;
}

int32_t EffectStudio::ApendEmpty(int16_t bars) {
    if (!hasSample_ || bars < 0) return 0;
    std::vector<int16_t> s;
    try {
        // The copy is extended, not the sample, so a refused append leaves sample_ as it was.
        s = sample_;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!appendBars(s, bars)) return 0;
    replaceSample(std::move(s));
    return 1;
}

int32_t EffectStudio::Render() {
    if (!hasSample_ || sample_.empty()) return 0;
    const int32_t n = static_cast<int32_t>(sample_.size());
    // The effects report the output length they will produce for the input, and the output buffer
    // is sized to that length.
    if (FX_SetBufferLen(&n) == 0) return 0;
    const int32_t m = FX_GetNewBufferLen();
    std::vector<int16_t> out;
    try {
        out.resize(static_cast<size_t>(std::max(m, 0)));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int32_t written = FX_RenderInto(sample_.data(), n, out.data(), static_cast<int32_t>(out.size()));
    if (written <= 0) return 0;
    // The output is trimmed to what the effects actually wrote.
    out.resize(static_cast<size_t>(written));
    replaceSample(std::move(out));
    return 1;
}

int32_t EffectStudio::WriteFile(std::string_view windowsPath, bool waveHeader) {
    FX_Clear();
    if (!hasSample_) return 0;
    const uint64_t dataBytes = sample_.size() * 2;
    // A file with a header can only hold as much data as wav::kMaxCanonicalData allows. A file
    // without a header has no such limit.
    if (waveHeader && dataBytes > wav::kMaxCanonicalData) return 0;
    const bool ok = sys::atomicReplace(windowsPath, [&](sys::FileHandle f) {
        if (waveHeader) {
            const auto h = wav::canonicalHeader(wav::pcmFormat(44100, 1, 16), static_cast<uint32_t>(dataBytes));
            if (sys::fileWrite(f, h.data(), h.size()) != static_cast<int64_t>(h.size())) return false;
        }
        // An empty sample with a header writes the header alone.
        return dataBytes == 0 || sys::fileWrite(f, sample_.data(), dataBytes) == static_cast<int64_t>(dataBytes);
    });
    return ok ? 1 : 0;
}

int32_t EffectStudio::RenderFile(std::string_view source, std::string_view dest, bool waveHeader, int16_t bars) {
    return renderFile(source, dest, waveHeader, bars, [](int32_t) {});  // a whole render has no block steps
}

int32_t EffectStudio::RenderFile(std::string_view source, std::string_view dest, bool waveHeader, int16_t bars,
                                 const std::function<void(int32_t)>& blockEnd) {
    kit::requireHook(blockEnd, "EffectStudio.RenderFile", "blockEnd");
    // std::cref passes the hook by reference into the template instead of copying the
    // std::function.
    return renderFile(source, dest, waveHeader, bars, std::cref(blockEnd));
}

template <class BlockStep>
int32_t EffectStudio::renderFile(std::string_view sourcePath, std::string_view dest, bool waveHeader, int16_t bars,
                                 BlockStep blockEnd) {
    // The flag is reset here, so a cancel requested before the call has no effect.
    cancel_.store(false, std::memory_order_release);
    // The source and its empty bars become the sample in one step: one analysis, not two.
    std::optional<std::vector<int16_t>> source = readSampleFile(sourcePath);
    if (!source || !appendBars(*source, bars)) return 0;
    replaceSample(std::move(*source));
    FX_Clear();
    const int32_t count = static_cast<int32_t>(sample_.size());
    std::vector<int16_t> out;
    try {
        out.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The stretcher starts at the beginning of the new sample. The output keeps the sample's
    // length, count.
    stretcher_.Rewind();
    const int32_t step = blockMode_ ? blockSize_ : kRenderStep;
    int32_t block = 0;
    for (int32_t pos = 0; pos < count;) {
        if (cancel_.load(std::memory_order_acquire)) return 0;  // nothing written, the sample stays the source
        const int32_t chunk = std::min(step, count - pos);
        int16_t* b = out.data() + pos;
        if (stretcher_.Generate(b, chunk) < 0) return 0;
        // Each chunk is generated and then run through the effects in place, in the same slice of
        // out.
        if (FX_RenderInto(b, chunk, b, chunk) != chunk) return 0;
        pos += chunk;
        // Only full blocks raise blockEnd. Example: 10000 samples in 4096-sample blocks raise
        // blocks 0 and 1; the final 1808 samples raise nothing.
        if (chunk == step && blockMode_) {
            blockEnd(block);
            ++block;
        }
    }
    // A cancel raised by the last blockEnd is caught here, before anything is written.
    if (cancel_.load(std::memory_order_acquire)) return 0;
    if (count >= kRenderFade) {
        const float sixtieth = 1.0f / 60.0f;
        for (int32_t k = 0; k < kRenderFade; ++k) {
            int16_t& v = out[static_cast<size_t>(count - kRenderFade + k)];
            // Sample k of the last 60 is scaled by (60 - k) / 60, from full level down to 1/60.
            v = static_cast<int16_t>(static_cast<float>(v * (kRenderFade - k)) * sixtieth);
        }
    }
    replaceSample(std::move(out));
    return WriteFile(dest, waveHeader);
}

}  // namespace yx::effectstudio
