/*
 * Builds MP3 test inputs in three steps that a test calls in order. tone makes interleaved
 * samples. writeWav puts them behind a canonical 16-bit header at a Windows path. encodeMp3 hands
 * that WAV to the encoder exports and polls them until their progress leaves the working range,
 * reading the result only after that.
 */
#include "outside/zul_kom/tests/mp3_maker.h"

#include <cmath>

#include "platform/sys/files.h"
#include "platform/sys/tests/eventually.h"
#include "platform/wav/wav_header.h"
#include "utils/mp3enc/mp3enc.h"

namespace yx::zulkom::testing {

std::vector<int16_t> tone(size_t frames, int channels, int rate) {
    std::vector<int16_t> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The two sines peak at 0.4 + 0.3 = 0.7, so scaled by 32767 the sum stays within about
        // ±22937, well inside int16; channel 1 is further scaled by 0.9.
        const double v = 0.4 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 1000 * t);
        for (int c = 0; c < channels; ++c)
            s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(std::lround(v * (c == 1 ? 0.9 : 1.0) * 32767));
    }
    return s;
}

bool writeWav(const std::string& windowsPath, const std::vector<int16_t>& samples, int channels, int rate) {
    // Two bytes per 16-bit sample; this is the data size the header records and also the number of
    // bytes appended after it.
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    const wav::CanonicalHeader h =
        wav::canonicalHeader(wav::pcmFormat(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), 16), bytes);
    std::string file(h.begin(), h.end());
    file.append(reinterpret_cast<const char*>(samples.data()), bytes);
    return sys::writeFileAtomic(windowsPath, file.data(), file.size());
}

bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, int32_t kbits) {
    mp3encLoadEncoder();
    mp3encSetQuality(1);
    if (mp3encStartFile(wavPath.c_str(), mp3Path.c_str(), kbits) != 0) return false;
    // The loop ends when the progress is below 0 or at least 1000; only then is the result read,
    // and a zero result still needs the MP3 to exist on disk.
    if (!yx::testing::eventually([] { return mp3encGetProgress() < 0 || mp3encGetProgress() >= 1000; }))
        return false;
    return mp3encGetResult() == 0 && sys::fileExists(mp3Path);
}

}  // namespace yx::zulkom::testing
