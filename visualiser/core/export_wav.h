// The WAV file an AVI export takes its sound from: checked before anything reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/wav/wav_header.h"

namespace yx::vis {

// Where the sound lies in the file.
struct ExportWavData {
    uint64_t offset = 0;  // first sample byte
    uint64_t bytes = 0;   // whole stereo frames, within the file and the "data" chunk
};

// A RIFF/WAVE file of 16-bit stereo PCM at 44100 Hz whose "data" chunk (found by walking the
// chunks) holds at least one stereo frame that is in the file; nullopt otherwise.
std::optional<ExportWavData> checkExportWav(const wav::ReadAt& readAt, uint64_t fileBytes);
std::optional<ExportWavData> checkExportWav(std::span<const uint8_t> file);

}  // namespace yx::vis
