// Sounds made by the sox command for tests: an independent yardstick of what the program
// hears and writes. Without sox a test reports itself skipped.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/wav/wav_header.h"

namespace yx::wav::testing {

struct SoxSound {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

inline int& soxFileCounter() {
    static int n = 0;
    return n;
}

inline bool soxInstalled() { return std::system("sox --version > /dev/null 2>&1") == 0; }

// Runs `sox -n -r RATE -c CHANNELS -b 16 FILE EFFECTS` (EFFECTS: "synth 1 sine 440", ...) and
// reads the 16-bit file back; nullopt when sox failed or the file is not what was asked.
inline std::optional<SoxSound> soxMade(uint32_t rate, uint16_t channels, const std::string& effects) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("yx-sox-" + std::to_string(::getpid()) + "-" + std::to_string(soxFileCounter()++) + ".wav");
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" +
                                file.string() + "' " + effects + " > /dev/null 2>&1";
    const bool made = std::system(command.c_str()) == 0;
    std::vector<uint8_t> bytes;
    if (made) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!made) return std::nullopt;
    const HeaderInfo h = readHeader(std::span<const uint8_t>(bytes));
    if (h.status != HeaderStatus::Ok || h.format.bitsPerSample != 16 || h.format.channels != channels ||
        h.format.sampleRate != rate || h.dataOffset + h.dataSize > bytes.size())
        return std::nullopt;
    SoxSound s;
    s.rate = rate;
    s.channels = channels;
    s.samples.resize(h.dataSize / 2);
    for (size_t i = 0; i < s.samples.size(); ++i)
        s.samples[i] = static_cast<int16_t>(bytes[h.dataOffset + 2 * i] | (bytes[h.dataOffset + 2 * i + 1] << 8));
    return s;
}

}  // namespace yx::wav::testing
