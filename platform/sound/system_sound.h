// The system sound: one WAV file played asynchronously on its own device and buffer
// (the splash sound). A new call replaces the sound that plays.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/sound/types.h"

namespace yx::snd {

// Plays a WAV image (PCM 8 or 16 bits, mono or stereo). BadFile when it is no such file.
Result playSystemSound(std::span<const uint8_t> wavFile);
// Reads the file through the program's path service (a Windows-style path).
Result playSystemSoundFile(std::string_view windowsPath);
void stopSystemSound();
bool systemSoundPlaying();

// The PCM data of a WAV image. A data chunk shorter than its declared size is cut to
// what the file holds; a missing or malformed format chunk is BadFile.
Result parseWav(std::span<const uint8_t> file, WaveFormat& format, std::span<const uint8_t>& data);

}  // namespace yx::snd
