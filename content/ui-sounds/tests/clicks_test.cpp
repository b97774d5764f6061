// The four click sounds as the stage ships them: what the generator renders, decodable by the
// engine's codec, mono 44100 Hz, 20-60 ms, audible, starting and ending quietly, all different.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "content/ui-sounds/clicks.h"
#include "engine/codec/zul_codec.h"

namespace {

const std::filesystem::path kClickFolder = std::filesystem::path(YX_UI_SOUNDS_STAGE) / "Yaxo/Yaxo/AUDIO";

std::vector<uint8_t> stagedClick(int n) {
    std::ifstream in(kClickFolder / yx::uisounds::clickFileName(n), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UiClickSounds, StagedClicksAreShortAudibleMonoClicks) {
    std::vector<std::vector<int16_t>> decoded;
    for (int n = 1; n <= yx::uisounds::kClickCount; ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> img = stagedClick(n);
        ASSERT_FALSE(img.empty()) << "missing " << yx::uisounds::clickFileName(n);
        EXPECT_EQ(img, yx::uisounds::clickZul(n)) << "the stage holds what the generator renders";
        yx::engine::ZulHeader h;
        ASSERT_TRUE(yx::engine::zulParseHeader(img, h));
        EXPECT_EQ(h.rateCode, yx::engine::kZulRateCode44100);
        EXPECT_GE(h.sampleCount, 882u);   // 20 ms
        EXPECT_LE(h.sampleCount, 2646u);  // 60 ms
        std::vector<int16_t> pcm = yx::engine::zulDecodeFile(img);
        ASSERT_EQ(pcm.size(), h.sampleCount);
        int peak = 0;
        for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 6000) << "audible";
        EXPECT_LT(peak, 32000) << "no clipping";
        // No crack at either end: the first samples rise from silence, the last millisecond has decayed.
        for (size_t i = 0; i < 3; ++i) EXPECT_LT(std::abs(int(pcm[i])), peak / 4) << "start " << i;
        for (size_t i = pcm.size() - 44; i < pcm.size(); ++i) EXPECT_LT(std::abs(int(pcm[i])), peak / 8) << "end " << i;
        decoded.push_back(std::move(pcm));
    }
    for (size_t a = 0; a < decoded.size(); ++a)
        for (size_t b = a + 1; b < decoded.size(); ++b) EXPECT_NE(decoded[a], decoded[b]) << a + 1 << " and " << b + 1;
}

TEST(UiClickSounds, OnlyNumbersOneToFourHaveASound) {
    for (int n : {-1, 0, 5, 99}) {
        EXPECT_TRUE(yx::uisounds::renderClick(n).empty()) << n;
        EXPECT_TRUE(yx::uisounds::clickZul(n).empty()) << n;
    }
}

}  // namespace
