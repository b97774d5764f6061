// Fuzzes the import's way into the library end to end on a real file: the bytes as a file
// offered for import, judged (the library's own wave form, an archive, or a sound the reader
// can read), copied in the library's form into the import folder or refused with a fault.
// A copy must be in the library's form; nothing but copies may be left in the folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/song/sound_intake.h"
#include "fuzz/harness_files.h"
#include "platform/soundfile/library_wave.h"
#include "platform/sys/files.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "sound intake fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx;
    // A few bytes of some codecs stand for minutes of sound: small inputs keep a run quick.
    if (size > 4096) return 0;
    fuzzing::harnessRoot("sound_intake", {"c:\\in\\", "c:\\imported\\"});
    fuzzing::placeInput("c:\\in\\offered.wav", data, size);
    const song::Intake in = song::takeIntoLibrary("c:\\in\\offered.wav", "c:\\imported\\");
    if (in.fault == song::ImportFault::None && in.path != "c:\\in\\offered.wav") {
        check(soundfile::isLibraryWave(in.path), "a copy is not in the library's form");
        check(sys::deleteFile(in.path), "the copy cannot be deleted");
    }
    check(sys::listFolder("c:\\imported\\*.*").empty(), "something was left in the import folder");
    return 0;
}
