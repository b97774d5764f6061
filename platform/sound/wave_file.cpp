#include "platform/sound/wave_file.h"

#include <cstring>

#include "platform/dsp/resample.h"
#include "platform/sound/system_sound.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

namespace yx::snd {

bool decodeMonoInto(std::span<const uint8_t> file, uint32_t rate, std::vector<float>& out) {
    WaveFormat format;
    std::span<const uint8_t> data;
    const size_t frames =
        rate != 0 && parseWav(file, format, data) == Result::Ok ? data.size() / format.blockAlign : 0;
    if (frames == 0) {
        out.clear();
        return false;
    }
    // Every element is written below, so only a grown buffer is filled first.
    out.resize(frames);
    const bool eight = format.bitsPerSample == 8;
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (uint16_t c = 0; c < format.channels; ++c) {
            if (eight) {
                sum += (float(data[i * format.blockAlign + c]) - 128.0f) / 128.0f;
            } else {
                int16_t v;
                std::memcpy(&v, data.data() + i * format.blockAlign + 2u * c, 2);
                sum += float(v) / 32768.0f;
            }
        }
        out[i] = sum / float(format.channels);
    }
    if (format.samplesPerSec == rate) return true;
    const std::vector<float> converted = dsp::resample(out, double(format.samplesPerSec), double(rate));
    out.assign(converted.begin(), converted.end());
    return !out.empty();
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
