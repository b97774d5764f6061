#include "platform/sound/wave_file.h"

#include <cstring>

#include "platform/dsp/resample.h"
#include "platform/sound/system_sound.h"
#include "platform/sys/files.h"
#include "platform/wav/wav_header.h"

namespace yx::snd {

std::optional<std::vector<float>> decodeMono(std::span<const uint8_t> file, uint32_t rate) {
    WaveFormat format;
    std::span<const uint8_t> data;
    if (rate == 0 || parseWav(file, format, data) != Result::Ok) return std::nullopt;
    const size_t frames = data.size() / format.blockAlign;
    if (frames == 0) return std::nullopt;
    std::vector<float> mono(frames);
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
        mono[i] = sum / float(format.channels);
    }
    if (format.samplesPerSec == rate) return mono;
    std::vector<float> out = dsp::resample(mono, double(format.samplesPerSec), double(rate));
    if (out.empty()) return std::nullopt;
    return out;
}

bool saveWave(std::string_view windowsPath, std::span<const int16_t> samples, uint32_t rate, uint16_t channels) {
    const uint64_t bytes = uint64_t(samples.size()) * 2;
    if (bytes > wav::kMaxCanonicalData || channels == 0) return false;
    return sys::atomicReplace(windowsPath, [&](sys::FileHandle f) {
        const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(rate, channels, 16), uint32_t(bytes));
        if (sys::fileWrite(f, h.data(), h.size()) != int64_t(h.size())) return false;
        return bytes == 0 || sys::fileWrite(f, samples.data(), bytes) == int64_t(bytes);
    });
}

}  // namespace yx::snd
