// The simple player through the exports: PInit, PPlay, PStart on the process engine with
// its real engine thread, a real file and the virtual sound device; the engine renders and
// plays the ring on voice 1 by itself until PStop and PClose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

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

}  // namespace
}  // namespace yx::engine
