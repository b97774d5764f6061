/*
 * Brings outside sound files into the library's own wave form. takeIntoLibrary passes library
 * waves and own archives through untouched; any other readable file is written into a "~imp" part
 * file in the import folder, checked, and then named by placeFile, which reuses an identical
 * sibling rather than storing a duplicate. listenableFile makes a capped work copy for the import
 * dialog's listen instead of a library copy. Reader and writer faults are folded into ImportFault
 * through the two faultOf overloads.
 */
#include "app/song/sound_intake.h"

#include <array>
#include <cstring>

#include "platform/soundfile/library_wave.h"
#include "platform/soundfile/sound_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

// Highest "-n" suffix placeFile tries, so a name is sought among 10000 candidates at most.
constexpr int32_t kMaxSiblings = 9999;
// A listen in the import dialog plays the beginning of a long file.
constexpr int64_t kListenFrames = int64_t{soundfile::kLibraryRate} * 120;

// The program's own sample archive format, which the library plays as it is.
bool isOwnArchive(std::string_view path) {
    // Failing to open counts as "not an archive", and the file then goes on to the sound reader.
    const sys::FileHandle h = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (h == 0) return false;
    std::array<char, 2> head{};
    // Only a full two-byte read that matches the archive's mark counts.
    const bool zul = sys::fileReadAt(h, 0, head.data(), head.size()) == 2 && head[0] == 't' && head[1] == 'Z';
    sys::fileClose(h);
    return zul;
}

// Unreadable and NotSound both become NotSound, as does any value the switch does not list.
ImportFault faultOf(soundfile::Fault f) {
    switch (f) {
        case soundfile::Fault::None: return ImportFault::None;
        case soundfile::Fault::Empty: return ImportFault::Empty;
        case soundfile::Fault::Unsupported: return ImportFault::Unsupported;
        case soundfile::Fault::Damaged: return ImportFault::Damaged;
        case soundfile::Fault::Unreadable:
        case soundfile::Fault::NotSound: break;
    }
    return ImportFault::NotSound;
}

ImportFault faultOf(soundfile::WriteResult r) {
    switch (r) {
        case soundfile::WriteResult::Written: return ImportFault::None;
        case soundfile::WriteResult::NoSound: return ImportFault::NoSound;
        case soundfile::WriteResult::Damaged: return ImportFault::Damaged;
        case soundfile::WriteResult::TooLong: return ImportFault::TooLong;
        case soundfile::WriteResult::WriteFailed: break;
    }
    return ImportFault::NotWritten;
}

// False when either file cannot be read, so an unreadable candidate is never reused.
bool sameBytes(const std::string& a, const std::string& b) {
    const auto x = sys::readWholeFile(a);
    const auto y = sys::readWholeFile(b);
    return x && y && *x == *y;
}

// The file name without its folder and its last extension.
std::string stemOf(std::string_view path) {
    const std::string name = sys::fileNameOf(std::string(path));
    const size_t dot = name.rfind('.');
    // A leading dot is not an extension: ".hidden" stays ".hidden", while "song.mp3" gives "song".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::optional<std::string> placeFile(const std::string& part, const std::string& wanted) {
    // Assumes `wanted` ends in a four-character extension such as ".wav"; "a.wav" gives stem "a"
    // and siblings "a-1.wav", "a-2.wav", and so on.
    const std::string stem = wanted.substr(0, wanted.size() - 4);
    for (int32_t n = 0; n <= kMaxSiblings; ++n) {
        const std::string candidate = n == 0 ? wanted : stem + "-" + std::to_string(n) + ".wav";
        if (!sys::fileExists(candidate)) {
            if (sys::renameFile(part, candidate, false)) return candidate;
            // A failed rename moves on to the next sibling name rather than giving up.
            continue;
        }
        if (sameBytes(candidate, part)) {
            sys::deleteFile(part);
            return candidate;
        }
    }
    // Every candidate was taken by different bytes or refused the rename, so the part file is
    // dropped.
    sys::deleteFile(part);
    return std::nullopt;
}

Intake takeIntoLibrary(std::string_view path, std::string_view folder) {
    Intake in;
    in.path = std::string(path);
    if (soundfile::isLibraryWave(path) || isOwnArchive(path)) return in;
    soundfile::SoundFile file = soundfile::SoundFile::open(path);
    if (!file.isOpen()) {
        in.fault = faultOf(file.fault());
        return in;
    }
    if (!sys::folderExists(folder)) sys::createFolderTree(folder);
    sys::FileHandle out = 0;
    const std::optional<std::string> part = sys::createFileIn(folder, "~imp", ".wav", &out);
    if (!part) {
        in.fault = ImportFault::NotWritten;
        return in;
    }
    const soundfile::Written w = soundfile::writeLibraryWave(file, out);
    const bool kept = sys::fileFlush(out);
    sys::fileClose(out);
    // A fully written wave whose flush failed is still reported as NotWritten.
    in.fault = w.result == soundfile::WriteResult::Written && !kept ? ImportFault::NotWritten : faultOf(w.result);
    if (in.fault != ImportFault::None) {
        sys::deleteFile(*part);
        return in;
    }
    // A stream that ends before the length its header gives is cut short as well.
    in.cutShort = file.cutShort() || file.framesRead() < file.frames();
    const std::optional<std::string> placed = placeFile(*part, std::string(folder) + stemOf(path) + ".wav");
    if (!placed) in.fault = ImportFault::NotWritten;
    else in.path = *placed;
    return in;
}

std::optional<std::string> listenableFile(std::string_view source, std::string_view copy) {
    if (soundfile::isLibraryWave(source) || isOwnArchive(source)) return std::string(source);
    soundfile::SoundFile file = soundfile::SoundFile::open(source);
    if (!file.isOpen()) return std::nullopt;
    const bool written = sys::replaceWorkFile(copy, [&](sys::FileHandle h) {
        // Caps the copy at kListenFrames (two minutes at the library rate) and cuts longer sound
        // instead of refusing it.
        return soundfile::writeLibraryWave(file, h, kListenFrames, soundfile::Overlong::Cut).result ==
               soundfile::WriteResult::Written;
    });
    if (!written) return std::nullopt;
    return std::string(copy);
}

}  // namespace yx::song
