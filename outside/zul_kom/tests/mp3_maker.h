// MP3 files for tests and benchmarks, made by the program's own encoding front: a tone as a
// WAV, encoded through zulmp3enc's exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yx::zulkom::testing {

// Interleaved 16-bit samples of 440 Hz + 1 kHz (the second channel a little softer).
std::vector<int16_t> tone(size_t frames, int channels, int rate);
// A canonical 16-bit WAV at the Windows path; false when it cannot be written.
bool writeWav(const std::string& windowsPath, const std::vector<int16_t>& samples, int channels, int rate);
// Encodes the WAV into the MP3 at the bit rate; false when the front fails.
bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, int32_t kbits = 192);

}  // namespace yx::zulkom::testing
