// The editor's audio file (`EditorClipFile`). Read: a canonical 44-byte WAV header
// ("RIFF" at 0, "WAVE" at 8, channels at 22, data size at 40, samples from 44; the other
// fields are not read and the data is taken as 16-bit PCM at 44100 Hz), or, without "RIFF",
// the whole file as raw 16-bit mono. Written: raw 16-bit mono without a header, or, for
// stereo, the canonical header followed by interleaved frames, so that a saved stereo
// document reads back as stereo.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "editorctrl/engine/model.h"

namespace yx::editor {

inline constexpr size_t kClipHeaderBytes = 44;

enum class ClipReadError {
    None,
    CannotOpen,
    TooShort,       // fewer than 44 bytes
    NotWave,        // "RIFF" without "WAVE"
    BadChannels,    // a header announcing 0 or more than 2 channels
    DataMissing,    // fewer data bytes than announced
};

struct ClipReadResult {
    ClipReadError error = ClipReadError::None;
    SampleRecord sample;  // name left empty
    bool ok() const { return error == ClipReadError::None; }
};

// Reads up to n bytes at offset; returns the bytes read, -1 on error.
using ClipReadAt = std::function<int64_t(uint64_t offset, void* buffer, size_t n)>;

// Checks the header and the announced size against the file's size before it allocates;
// a trailing partial frame is dropped.
ClipReadResult readClip(const ClipReadAt& readAt, uint64_t fileSize);
ClipReadResult readClip(std::span<const uint8_t> bytes);
// A Windows path, read through the system's file layer.
ClipReadResult readClipFile(std::string_view path);

}  // namespace yx::editor
