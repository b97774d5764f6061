// The material the stretching benchmarks share: 60 s of 44.1 kHz mono (20 s of speech-like
// pulse trains, 20 s of a harmonic tone with a 441-sample period, 20 s of a drum loop),
// written as a mono wave into a fresh root that "c:\" maps to, removed at the end.
#pragma once

#include <filesystem>
#include <string>

#include "engine/stretch/tests/signals.h"
#include "engine/stretch/tests/wav_files.h"
#include "platform/sys/paths.h"

namespace yx::stretch::test {

struct SixtySeconds {
    static constexpr int32_t kRate = 44100;
    static constexpr int32_t kPart = 20 * kRate;
    Samples samples;
    std::string root;
    // fileName: the wave's name in the root (opened as "c:\" + fileName).
    SixtySeconds(const std::string& tag, const std::string& fileName, int32_t drumStep = 11025) {
        samples = pulseTrain(kPart, 150, 400);
        const Samples tone = harmonicTone(kPart, 441);
        const Samples drums = drumLoop(kPart, drumStep);
        samples.insert(samples.end(), tone.begin(), tone.end());
        samples.insert(samples.end(), drums.begin(), drums.end());
        root = makeTempRoot(tag);
        sys::configureRoot(root);
        writeFile(root + "/" + fileName, wavBytes(samples));
    }
    ~SixtySeconds() { std::filesystem::remove_all(root); }
};

}  // namespace yx::stretch::test
