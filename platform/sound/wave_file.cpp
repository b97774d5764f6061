#include "platform/sound/wave_file.h"

#include <algorithm>

#include "platform/soundfile/sound_file.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

namespace yx::snd {

namespace {
constexpr size_t kDecodeBlock = 16384;
// A header's frame count sizes the first buffer, up to about a minute and a half at 44.1 kHz
// (a header may claim anything); a longer wave grows it as it comes.
constexpr size_t kMaxDecodeGuess = 4u << 20;
}  // namespace

bool decodeMonoInto(std::span<const uint8_t> file, uint32_t rate, std::vector<float>& out) {
    soundfile::SoundFile sound = soundfile::SoundFile::openBytes(file);
    if (rate == 0 || rate > uint32_t(INT32_MAX) || !sound.isOpen()) {
        out.clear();
        return false;
    }
    soundfile::Decoder decoder(sound, 1, int(rate));
    // Every element up to the end is written below, so only a grown buffer is filled first.
    const double expected = double(sound.frames()) * double(rate) / double(sound.rate());
    out.resize(size_t(std::clamp(expected, 0.0, double(kMaxDecodeGuess))) + kDecodeBlock);
    size_t have = 0;
    for (;;) {
        if (out.size() - have < kDecodeBlock) out.resize(out.size() + out.size() / 2 + kDecodeBlock);
        const int64_t got = decoder.read(out.data() + have, int64_t(kDecodeBlock));
        if (got <= 0) break;
        have += size_t(got);
    }
    out.resize(have);
    if (decoder.failed() || have == 0) {
        out.clear();
        return false;
    }
    return true;
}

std::optional<std::vector<float>> decodeMono(std::span<const uint8_t> file, uint32_t rate) {
    std::vector<float> out;
    if (!decodeMonoInto(file, rate, out)) return std::nullopt;
    return out;
}

bool saveWave(std::string_view windowsPath, std::span<const int16_t> samples, uint32_t rate,
              uint16_t channels, WaveSave how) {
    const uint64_t bytes = uint64_t(samples.size()) * 2;
    if (bytes > wav::kMaxCanonicalData || channels == 0) return false;
    const auto write = [&](sys::FileHandle f) {
        const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(rate, channels, 16), uint32_t(bytes));
        if (sys::fileWrite(f, h.data(), h.size()) != int64_t(h.size())) return false;
        return bytes == 0 || sys::fileWrite(f, samples.data(), bytes) == int64_t(bytes);
    };
    return how == WaveSave::WorkFile ? sys::replaceWorkFile(windowsPath, write)
                                     : sys::atomicReplace(windowsPath, write);
}

}  // namespace yx::snd
