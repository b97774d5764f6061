// The simple player through the exports: PInit, PPlay, PStart on the process engine with
// its real engine thread, a real file and the virtual sound device; the engine renders and
// plays the ring on voice 1 by itself until PStop and PClose.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/voices/voices.h"
#include "engine/zul32d5.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"

namespace yx::engine {
namespace {

namespace sg = samplegen;

TEST(SimplePlayer, PlaysAFileByItself) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("render_player_" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    ASSERT_TRUE(sys::mapDrive('q', root.string()));
    const auto wav = sg::makeWav(sg::noise(44100 * 8, 5000, 3), {1, 16, 44100});
    {
        std::ofstream f(root / "preview.wav", std::ios::binary);
        f.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    }
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(snd::virtualBackend().reset());

    // A second preview after the first one closed starts from nothing again: its play time
    // is its own, not the one the last preview ended with.
    for (int preview = 1; preview <= 2; ++preview) {
        SCOPED_TRACE("preview " + std::to_string(preview));
        EXPECT_EQ(PInit(), 0);
        Engine& e = processEngine();
        ASSERT_TRUE(e.initialised());
        EXPECT_EQ(PPlay("q:\\preview.wav", 0, 0, 0, 0, 256), 0);
        EXPECT_EQ(REffekt("GetPlayTime", 0), 0);
        EXPECT_EQ(PStart(), 0);
        EXPECT_EQ(e.param(kParamSelfRender), 1);
        // The device clock moves only here; the engine thread renders and refills voice 1,
        // however long a loaded machine keeps it waiting.
        int32_t played = 0;
        EXPECT_TRUE(yx::testing::eventually([&] {
            snd::virtualBackend().advanceFrames(256);
            played = int32_t(REffekt("GetPlayTime", 0));
            return played >= 200000;
        })) << played;
        EXPECT_TRUE(e.renderer().ringOutputStarted());
        EXPECT_LE(played, e.voices().ringPlayLimit());
        EXPECT_EQ(PStop(), 0);
        EXPECT_EQ(e.param(kParamSelfRender), 0);
        EXPECT_EQ(PClose(), 0);
        EXPECT_FALSE(e.initialised());
    }
    sys::unmapDrive('q');
    fs::remove_all(root);
}

// What the simple player makes audible of a file, from the device's recording: its level in
// dB below full scale while it sounds (-inf for silence) and its pitch from the rising zero
// crossings.
struct Heard {
    double levelDb = -INFINITY;
    double hz = 0;
};

Heard playOnce(const char* fileName) {
    EXPECT_EQ(PInit(), 0);
    (void)snd::virtualBackend().takeRecorded();
    EXPECT_EQ(PPlay(fileName, 0, 0, 0, 0, 256), 0);
    EXPECT_EQ(PStart(), 0);
    int32_t played = 0;
    EXPECT_TRUE(yx::testing::eventually([&] {
        snd::virtualBackend().advanceFrames(256);
        played = int32_t(REffekt("GetPlayTime", 0));
        return played >= 100000;
    })) << played;
    EXPECT_EQ(PStop(), 0);
    EXPECT_EQ(PClose(), 0);
    const std::vector<int16_t> rec = snd::virtualBackend().takeRecorded();
    // The device's clock runs from PStart on, and the file sounds once the engine thread has
    // rendered its start, later on a loaded machine: the level is the file's from its first
    // sounding frame to its last.
    size_t from = 0, to = 0;  // left-channel samples [from, to)
    for (size_t i = 0; i < rec.size(); i += 2) {
        if (rec[i] == 0) continue;
        if (to == 0) from = i;
        to = i + 2;
    }
    Heard h;
    double sum = 0;
    size_t risings = 0, first = 0, last = 0;
    for (size_t i = from; i < to; i += 2) {
        sum += double(rec[i]) * rec[i];
        if (i + 2 < to && rec[i] < 0 && rec[i + 2] >= 0) {
            if (risings++ == 0) first = i / 2;
            last = i / 2;
        }
    }
    if (sum > 0) h.levelDb = 10.0 * std::log10(sum / double((to - from) / 2) / (32768.0 * 32768.0));
    if (risings > 1) h.hz = double(risings - 1) * 44100.0 / double(last - first);
    return h;
}

// Sample names come from mixes a user may have copied in. A library entry that links to
// another file of the library plays that file; a name that leads out of the library (a link
// to the user's own file, a linked folder, "..") plays nothing, and the user's file stays as
// it was.
TEST(SimplePlayer, PlaysLinksInsideTheLibraryAndNothingLeadingOut) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("render_links_" + std::to_string(std::random_device{}()));
    const fs::path library = base / "lib", home = base / "home";
    fs::create_directories(library / "ZUL");
    fs::create_directories(home);
    auto write = [](const fs::path& at, const std::vector<uint8_t>& bytes) {
        std::ofstream f(at, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(library / "ZUL" / "rilo30.wav", sg::makeWav(sg::sine(44100 * 8, 441, 12000), {1, 16, 44100}));
    const std::vector<uint8_t> users = sg::makeWav(sg::sine(44100 * 8, 1764, 20000), {1, 16, 44100});
    write(home / "own.wav", users);
    fs::create_symlink("rilo30.wav", library / "ZUL" / "rilo40.wav");
    fs::create_symlink("../../home/own.wav", library / "ZUL" / "linked.wav");
    fs::create_directory_symlink("../../home", library / "ZUL" / "Imported");
    ASSERT_TRUE(sys::mapDrive('q', library.string()));
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(snd::virtualBackend().reset());

    const Heard real = playOnce("q:\\zul\\rilo30.wav");
    EXPECT_GT(real.levelDb, -20.0);
    EXPECT_NEAR(real.hz, 441.0, 5.0);
    const struct {
        const char* what;
        const char* name;
        bool heard;  // the library's sample; otherwise silence
    } cases[] = {
        {"a link to another file of the library", "q:\\ZUL\\RILO40.WAV", true},
        {"a link to the user's own file", "q:\\zul\\linked.wav", false},
        {"a linked folder leading out", "q:\\zul\\imported\\own.wav", false},
        {"\"..\" out of the library", "q:\\zul\\..\\..\\home\\own.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Heard h = playOnce(c.name);
        if (c.heard) {
            EXPECT_NEAR(h.levelDb, real.levelDb, 1.0);
            EXPECT_NEAR(h.hz, real.hz, 2.0);
        } else {
            EXPECT_EQ(h.levelDb, -INFINITY) << "heard at " << h.hz << " Hz";
        }
        std::ifstream f(home / "own.wav", std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {}), users);
    }
    sys::unmapDrive('q');
    fs::remove_all(base);
}

}  // namespace
}  // namespace yx::engine
