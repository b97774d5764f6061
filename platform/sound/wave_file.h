// Wave files as the stand-ins read and write them. Reading: a sound file image of any kind
// the outside sound reader reads (WAV in all its common forms, AIFF, FLAC, MP3, ...) as mono
// float samples at a chosen rate, the channels mixed down, the rate converted with libsoxr.
// Writing: 16-bit samples behind the canonical header, through the atomic replace (or, for a
// work file, the replace without flushes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace yx::snd {

// None when the bytes are not such a wave or hold no sample.
std::optional<std::vector<float>> decodeMono(std::span<const uint8_t> file, uint32_t rate);
// The same into a caller's buffer, so that a caller decoding again and again reuses its pages:
// `out` is resized to the samples (its earlier contents are never read); false, with `out`
// emptied, when decodeMono gives none.
bool decodeMonoInto(std::span<const uint8_t> file, uint32_t rate, std::vector<float>& out);

// How a wave is saved: durably, or as a work file the caller makes again whenever it needs
// it (sys::replaceWorkFile: renamed into place whole, never flushed).
enum class WaveSave { Durable, WorkFile };

// Interleaved 16-bit samples as a wave of the rate and channels at a Windows path; false
// (and the old file kept) when it cannot be written or is too large for the header.
bool saveWave(std::string_view windowsPath, std::span<const int16_t> samples, uint32_t rate,
              uint16_t channels, WaveSave how = WaveSave::Durable);

}  // namespace yx::snd
