// How a sound file from outside enters the sample library. The library plays its own wave
// form (44.1 kHz, 16 bits, mono or stereo, the canonical header) and its .zul archives;
// a file already in one of them is taken as it is. Any other sound file that the outside
// reader can read (WAV in any of its forms, AIFF, FLAC, MP3 and others, at any rate and
// with any number of channels) is written anew in the library's form into the program's
// import folder, and that copy is what the library row names. A file that cannot be read
// is refused with what is wrong with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yx::song {

// What is wrong with a file offered for import, as its user is told.
enum class ImportFault {
    None,
    Empty,        // no bytes at all
    NotSound,     // no sound file of a kind the program reads
    Unsupported,  // a sound file whose sound format cannot be decoded
    Damaged,      // a sound file whose header or sound is broken
    NoSound,      // a sound file that holds no sound
    TooLong,      // longer than the library takes
    NotWritten,   // its copy in the library's form could not be written
};

struct Intake {
    ImportFault fault = ImportFault::None;
    std::string path;       // the file the library row names
    bool cutShort = false;  // the file holds less sound than its header announces
};

// The folder under the install root that holds the copies of imported files.
inline constexpr std::string_view kImportFolder = "IMPORTED\\";

// Brings the file at `path` into the library's form. A copy goes into `folder` (a Windows
// folder with its trailing backslash, made when missing) under the file's own name with
// ".wav", or its first "-n" sibling that is free; a sibling already holding the same bytes
// is reused, so a file imported twice names one copy.
Intake takeIntoLibrary(std::string_view path, std::string_view folder);

// Moves a finished part file to `wanted`, or to the first "-n" sibling that is free or
// already holds the same bytes (the part is then deleted). The name used; nullopt (and the
// part deleted) when no name could be had.
std::optional<std::string> placeFile(const std::string& part, const std::string& wanted);

// The sound of `source` for a listen: the file itself when the library plays it as it is,
// else `copy` written anew in the library's form as a work file (replaced whole). nullopt
// when the file gives no sound.
std::optional<std::string> listenableFile(std::string_view source, std::string_view copy);

}  // namespace yx::song
