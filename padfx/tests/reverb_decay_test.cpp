// The reverb tail decays for every preset and decay time, long full-scale noise leaves
// every state finite, no constants file the reader accepts makes the reverb grow, and the
// last guard in the late network silences a network that grows all the same.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "content/padfx/pattern_content.h"
#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/equalizer.h"
#include "padfx/random.h"
#include "padfx/reverb/pattern/pattern.h"
#include "padfx/reverb/reverb_fx.h"
#include "padfx/tests/beatfx_support.h"
#include "platform/sys/log.h"

namespace yx::padfx::test {
namespace {

using ReverbDecayTest = BeatfxTest;

std::vector<double> windowLevels(const std::vector<float>& wet) {
    std::vector<double> levels;
    for (size_t at = 0; at + 2205 <= wet.size(); at += 2205) {
        double e = 0;
        for (size_t i = at; i < at + 2205; ++i) e += static_cast<double>(wet[i]) * wet[i];
        levels.push_back(10 * std::log10(e + 1e-300));
    }
    return levels;
}

TEST_F(ReverbDecayTest, EveryPresetDecaysBy60dBAndStaysFinite) {
    for (int preset = 0; preset < 5; ++preset) {
        for (int32_t time : {0, 500, 1000}) {
            const auto wet = wetResponse(preset, time, 0, 441000);
            for (float v : wet) ASSERT_TRUE(std::isfinite(v)) << preset << " " << time;
            const auto levels = windowLevels(wet);
            const double peak = *std::max_element(levels.begin(), levels.end());
            EXPECT_LT(levels.back(), peak - 60.0) << "preset " << preset << " time " << time;
        }
    }
}

TEST_F(ReverbDecayTest, LongNoiseKeepsEveryStateFinite) {
    for (int preset = 0; preset < 5; ++preset) {
        inFreshThread([&] {
            auto fx = cReverbFx::create(ourConstants());
            ASSERT_TRUE(fx);
            fx->setTime(800);
            fx->setFxVolume(1000);
            fx->setColour(preset);
            const auto n16 = noise(44100, 1 + preset);
            std::vector<float> in(n16.begin(), n16.end()), out(in.size());
            for (int second = 0; second < 30; ++second) fx->process(in.data(), out.data(), 44100);
            for (float v : out) ASSERT_TRUE(std::isfinite(v));
            EXPECT_TRUE(std::isfinite(fx->engine().late().largestState()));
            EXPECT_LT(fx->engine().late().largestState(), 1e7f);
            EXPECT_EQ(fx->engine().late().runawayResets(), 0);  // full-scale noise is no runaway
        });
    }
}

// The shipped constants text as words, with the places of the numbers the mutations change.
class PatternWords {
  public:
    explicit PatternWords(const std::string& text) {
        std::istringstream in(text);
        for (std::string w; in >> w;) words_.push_back(w);
    }
    // Entry (row, column) of matrix k, which is (2k + 2) x (2k + 2).
    std::string& matrix(int k, int row, int column) {
        size_t at = 1 + std::stoul(words_[0]) + 1;  // past the candidates and the matrix count
        for (int j = 0; j < k; ++j) at += 1 + static_cast<size_t>((2 * j + 2) * (2 * j + 2));
        return words_.at(at + 1 + static_cast<size_t>(row * (2 * k + 2) + column));
    }
    // Field 0..4 (nx, ny, nz, distance, gain) of a wall of a room.
    std::string& wall(int room, int wall, int field) {
        size_t at = 1 + std::stoul(words_[0]);
        const size_t matrices = std::stoul(words_[at++]);
        for (size_t k = 0; k < matrices; ++k) at += 1 + (2 * k + 2) * (2 * k + 2);
        for (int r = 0; r < room; ++r) at += 2 + 5 * std::stoul(words_[at + 1]);
        return words_.at(at + 2 + static_cast<size_t>(wall * 5 + field));
    }
    std::string text() const {
        std::string out;
        for (const std::string& w : words_) out += w + "\n";
        return out;
    }

  private:
    std::vector<std::string> words_;
};

std::string scaled(const std::string& word, double factor) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", std::stod(word) * factor);
    return buf;
}

// The fuzzing find and its relatives: each mutation of the shipped file is refused, or, where
// it is harmless, the reverb made from it stays finite and below full scale for 10 s of
// impulses at the longest decay, without its last guard stepping in.
TEST_F(ReverbDecayTest, MutatedConstantsAreRefusedOrStayBounded) {
    struct Case {
        const char* name;
        std::function<void(PatternWords&)> mutate;
        bool accepted;
    };
    const Case cases[] = {
        {"the shipped file", [](PatternWords&) {}, true},
        {"diagonal of row 11 of the 12 x 12 matrix is 9", [](PatternWords& p) { p.matrix(5, 11, 11) = "9"; },
         false},
        {"row 4 of the 12 x 12 matrix scaled by 1.01",
         [](PatternWords& p) {
             for (int c = 0; c < 12; ++c) p.matrix(5, 4, c) = scaled(p.matrix(5, 4, c), 1.01);
         },
         false},
        {"row 3 of the unused 16 x 16 matrix scaled by 1.01",
         [](PatternWords& p) {
             for (int c = 0; c < 16; ++c) p.matrix(7, 3, c) = scaled(p.matrix(7, 3, c), 1.01);
         },
         false},
        {"negative decay (reflection gain -0.7)", [](PatternWords& p) { p.wall(3, 2, 4) = "-0.7"; }, false},
        {"feedback gain 1.5 (reflection gain)", [](PatternWords& p) { p.wall(3, 0, 4) = "1.5"; }, false},
        {"nan in a matrix", [](PatternWords& p) { p.matrix(5, 2, 7) = "nan"; }, false},
        {"inf in a matrix", [](PatternWords& p) { p.matrix(5, 0, 0) = "inf"; }, false},
        {"a matrix entry beyond float range", [](PatternWords& p) { p.matrix(5, 6, 6) = "1e39"; }, false},
        {"-inf as a reflection gain", [](PatternWords& p) { p.wall(0, 1, 4) = "-inf"; }, false},
        // Unreadable: it and every later number read as 0 and the rooms end there.
        {"nan as the hall's last wall distance", [](PatternWords& p) { p.wall(3, 5, 3) = "nan"; }, true},
        {"row 4 of the 12 x 12 matrix negated",
         [](PatternWords& p) {
             for (int c = 0; c < 12; ++c) p.matrix(5, 4, c) = scaled(p.matrix(5, 4, c), -1.0);
         },
         true},
        {"every reflection gain of the hall exactly 1",
         [](PatternWords& p) {
             for (int w = 0; w < 6; ++w) p.wall(3, w, 4) = "1";
         },
         true},
    };
    for (const Case& c : cases) {
        PatternWords words(defaultConstantsText());
        c.mutate(words);
        const std::string text = words.text();
        pattern::ReadResult r = pattern::parseAndValidate(text);
        ASSERT_EQ(r.constants.has_value(), c.accepted) << c.name << ": " << r.error;
        if (!c.accepted) {
            // Refused through the reader's own error path, as any damaged file.
            EXPECT_FALSE(r.error.empty()) << c.name;
            writeConstants(text);
            inFreshThread([&] { EXPECT_EQ(DPFX_init(constantsPath().c_str()), -1) << c.name; });
            continue;
        }
        inFreshThread([&] {
            auto fx = cReverbFx::create(std::move(*r.constants));
            ASSERT_TRUE(fx) << c.name;
            fx->setColour(3);
            fx->setTime(1000);
            fx->setFxVolume(500);
            std::vector<float> in(44100, 0.0f), out(in.size());
            for (size_t i = 0; i < in.size(); i += 22050) in[i] = 8000.0f;
            float peak = 0.0f;
            for (int second = 0; second < 10; ++second) {
                fx->process(in.data(), out.data(), static_cast<int32_t>(in.size()));
                for (float v : out) {
                    ASSERT_TRUE(std::isfinite(v)) << c.name << " second " << second;
                    peak = std::max(peak, std::fabs(v));
                }
            }
            EXPECT_LT(peak, 32767.0f) << c.name;
            EXPECT_EQ(fx->engine().late().runawayResets(), 0) << c.name;
        });
    }
}

// Built past the reader with a mixing gain of 2: the network grows, and the guard silences
// it for the rest of the block, logs one line per reset, and never passes a value on that
// is not finite or beyond its bound.
TEST_F(ReverbDecayTest, GrowingNetworkIsSilencedAndLogged) {
    std::vector<cDiffusion::Line> network;
    for (int32_t delay : {211, 307, 401, 503}) network.push_back({delay, 1.0f, 0.25f, 0.25f});
    std::vector<float> matrix(16, 0.0f);
    for (int i = 0; i < 4; ++i) matrix[static_cast<size_t>(i * 4 + i)] = 2.0f;
    cDiffusion late(std::move(network), std::move(matrix), {0.0, 0.0});
    sys::setDebugLog(true);
    std::vector<float> in(4096, 0.0f), left(4096), right(4096);
    in[0] = 30000.0f;
    int32_t silencedBlocks = 0;
    for (int block = 0; block < 40; ++block) {
        const int32_t before = late.runawayResets();
        late.process(in.data(), left.data(), right.data(), 4096);
        in[0] = block < 20 ? 30000.0f : 0.0f;
        for (size_t i = 0; i < left.size(); ++i) {
            ASSERT_TRUE(std::fabs(left[i]) <= cDiffusion::kRunawayLevel) << block << " " << i;
            ASSERT_TRUE(std::fabs(right[i]) <= cDiffusion::kRunawayLevel) << block << " " << i;
        }
        if (late.runawayResets() > before) {
            ++silencedBlocks;
            EXPECT_EQ(left.back(), 0.0f);
            EXPECT_EQ(right.back(), 0.0f);
            EXPECT_EQ(late.largestState(), 0.0f);
        }
    }
    sys::setDebugLog(false);
    EXPECT_GE(silencedBlocks, 1);
    EXPECT_EQ(late.runawayResets(), silencedBlocks);
    // Without input after a reset the network stays silent.
    std::fill(in.begin(), in.end(), 0.0f);
    late.process(in.data(), left.data(), right.data(), 4096);
    EXPECT_EQ(late.largestState(), 0.0f);

    std::ifstream log(sys::logFolder() + "/" + sys::kDebugLogName);
    int logged = 0;
    for (std::string line; std::getline(log, line);)
        logged += line.find("late network ran away") != std::string::npos;
    EXPECT_EQ(logged, silencedBlocks);
}

}  // namespace
}  // namespace yx::padfx::test
