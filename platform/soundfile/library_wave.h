// The sample library's own wave form, and the one way a sound from outside is brought into
// it: a canonical 44-byte header, 16-bit PCM at 44100 Hz, mono or stereo, the data running
// exactly to the end of the file. Such a file plays as it is; any other sound file is
// written anew in this form, its channels mixed down to stereo and its rate converted.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/soundfile/sound_file.h"
#include "platform/sys/files.h"

namespace yx::soundfile {

inline constexpr int kLibraryRate = 44100;
// The longest sound the library takes: its length as 44.1 kHz stereo bytes must fit the
// 32-bit lengths the library keeps (about 3 hours 22 minutes).
inline constexpr int64_t kMaxLibraryFrames = INT32_MAX / 4;

// The first bytes of a file of fileSize bytes are the library's form (at least 44 bytes).
bool isLibraryWave(std::span<const uint8_t> head, uint64_t fileSize);
// The same for a file at a Windows path (false when it cannot be read).
bool isLibraryWave(std::string_view windowsPath);

enum class WriteResult {
    Written,
    NoSound,      // the file holds no frame
    Damaged,      // the sound could not be read to its end
    TooLong,      // longer than kMaxLibraryFrames
    WriteFailed,  // the target could not be written
};

struct Written {
    WriteResult result = WriteResult::WriteFailed;
    int64_t frames = 0;  // frames written
};

// Writes the sound of an open file in the library's form into `out`, an empty file open
// for writing: header, data, then the header again with the sizes. The file must not have
// been read from yet. A sound longer than maxFrames is TooLong, or with Overlong::Cut written
// up to there (a listen needs only the beginning).
enum class Overlong { Refuse, Cut };
Written writeLibraryWave(SoundFile& file, sys::FileHandle out, int64_t maxFrames = kMaxLibraryFrames,
                         Overlong overlong = Overlong::Refuse);

}  // namespace yx::soundfile
