// Fuzzes the reader of outside sound files end to end: the bytes opened as a sound file,
// decoded to stereo at the library's rate (mixing down and converting the rate on the way),
// and written in the library's form.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/harness_files.h"
#include "platform/soundfile/library_wave.h"
#include "platform/soundfile/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx;
    fuzzing::harnessRoot("soundfile");
    const std::span<const uint8_t> bytes(data, size);
    {
        soundfile::SoundFile file = soundfile::SoundFile::openBytes(bytes);
        if (file.isOpen()) {
            soundfile::Decoder decoder(file, 1, 22050);
            std::vector<float> block(4096);
            // A bound on the work per input: a crafted header may promise hours of sound.
            for (int i = 0; i < 64 && decoder.read(block.data(), 4096) > 0; ++i) {
            }
        }
    }
    if (size > (1u << 20)) return 0;
    soundfile::SoundFile file = soundfile::SoundFile::openBytes(bytes);
    const sys::FileHandle out =
        sys::fileOpen("c:\\out.wav", sys::kReadWrite, sys::kShareRead, sys::Disposition::CreateAlways);
    if (out == 0) fuzzing::harnessFailed("c:\\out.wav");
    // A few bytes of some codecs stand for minutes of sound: the write is bounded the same way.
    (void)soundfile::writeLibraryWave(file, out, 64 * 4096);
    sys::fileClose(out);
    return 0;
}
