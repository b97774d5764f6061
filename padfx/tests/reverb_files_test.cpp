// The reverb constants file: the reader's extraction rules, our generated file, and
// broken or hostile files refused by the chain's initialisation.
#include <cmath>
#include <numeric>
#include <sstream>

#include "content/padfx/pattern_content.h"
#include "padfx/arith.h"
#include "padfx/beatfx.h"
#include "padfx/chain.h"
#include "padfx/equalizer.h"
#include "padfx/random.h"
#include "padfx/reverb/pattern/pattern.h"
#include "padfx/reverb/reverb_fx.h"
#include "padfx/tests/beatfx_support.h"

namespace yx::padfx::test {
namespace {

using ReverbFileTest = BeatfxTest;

// ---- Reader

TEST(PatternReader, FormattedExtractionRules) {
    // Count 3, then 500, 300, 500: the candidates come back as {300, 500}, so the reader sorts
    // them and drops the repeated 500.
    auto r = pattern::parse("3 500 300 500");
    ASSERT_TRUE(r.constants);
    EXPECT_EQ(r.constants->candidates, (std::vector<int32_t>{300, 500}));

    // "x" reads as 0 and fails the stream: every later number is 0 too.
    r = pattern::parse("3 700 x 900 2 2 1 0 0 1");
    ASSERT_TRUE(r.constants);
    // The three candidates read as 700, 0 and 0 (the x and the 900 after it), which sort and
    // deduplicate to {0, 700}; the failed stream reads the matrix count as 0 too.
    EXPECT_EQ(r.constants->candidates, (std::vector<int32_t>{0, 700}));
    EXPECT_TRUE(r.constants->matrices.empty());
    EXPECT_TRUE(r.constants->rooms.empty());

    // No candidates, then one matrix of size 2 with entries 1 0 0 1, then a room named box with
    // two walls of five numbers each: normal (1,0,0) at distance 1 with gain 0.5, and normal
    // (-1,0,0) likewise.
    r = pattern::parse("0 1 2 1 0 0 1 box 2 1 0 0 1 0.5 -1 0 0 1 0.5");
    ASSERT_TRUE(r.constants);
    EXPECT_TRUE(r.constants->candidates.empty());
    ASSERT_EQ(r.constants->matrices.size(), 1u);
    EXPECT_EQ(r.constants->matrices[0].at(1, 1), 1.0f);
    ASSERT_EQ(r.constants->rooms.size(), 1u);
    EXPECT_EQ(r.constants->rooms[0].name, "box");
    EXPECT_EQ(r.constants->rooms[0].walls[1].nx, -1.0);

    // Reading ends quietly where a room name cannot be read.
    r = pattern::parse("0 0 one 2 1 0 0 1 0.5 -1 0 0 1 zz two 2 1 0 0 1 0.5");
    ASSERT_TRUE(r.constants);
    ASSERT_EQ(r.constants->rooms.size(), 1u);
    // The second wall's gain is the word zz and reads as 0; the failed stream then cannot read the
    // name two, so the second room never appears.
    EXPECT_EQ(r.constants->rooms[0].walls[1].gain, 0.0);
}

TEST(PatternReader, GeneratedFileIsValidAndWellConditioned) {
    const std::string text = yx::content::makePatternText();
    EXPECT_EQ(text, yx::content::makePatternText());  // the same bytes on every run
    const pattern::Constants c = ourConstants();
    EXPECT_GE(c.candidates.size(), 90u);
    EXPECT_GE(c.candidates.front(), 200);
    EXPECT_LE(c.candidates.back(), 8000);
    ASSERT_EQ(c.matrices.size(), 8u);
    for (size_t k = 0; k < c.matrices.size(); ++k) {
        const pattern::Matrix& m = c.matrices[k];
        // Matrix k is square with side 2k + 2, so the eight matrices run from 2 x 2 to 16 x 16.
        ASSERT_EQ(m.size, static_cast<int32_t>(2 * k + 2));
        double worstRow = 0;
        for (int i = 0; i < m.size; ++i) {
            double row = 0;
            for (int j = 0; j < m.size; ++j) {
                double dot = 0;
                // dot is entry (i, j) of M^T M: the product of columns i and j.
                for (int r = 0; r < m.size; ++r) dot += static_cast<double>(m.at(r, i)) * m.at(r, j);
                // Row i adds up |M^T M - I| across its entries, and worstRow keeps the largest
                // such sum. Below 1e-6, the columns are orthonormal to float rounding, so the
                // matrix keeps the length of any vector it mixes.
                row += std::fabs(dot - (i == j ? 1.0 : 0.0));
            }
            worstRow = std::max(worstRow, row);
        }
        EXPECT_LT(worstRow, 1e-6) << "matrix " << k;
    }
    ASSERT_GE(c.rooms.size(), 5u);
    for (const pattern::Room& room : c.rooms) {
        EXPECT_EQ(room.walls.size(), 6u) << room.name;
        for (const pattern::Wall& w : room.walls) {
            // Every wall normal has unit length, to within 1e-12.
            EXPECT_NEAR(std::sqrt(w.nx * w.nx + w.ny * w.ny + w.nz * w.nz), 1.0, 1e-12);
            // Each reflection gain lies in [0.5, 1), below unity, so no wall adds level.
            EXPECT_GE(w.gain, 0.5);
            EXPECT_LT(w.gain, 1.0);
        }
    }
    // Room 0 is small and room 3 a large hall (widths in metres at 12 m per unit).
    auto width = [&](int room) { return (c.rooms[room].walls[0].distance + c.rooms[room].walls[1].distance) * 12; };
    // The width adds the distances of walls 0 and 1 and scales them by 12. A sum of 0.7 units
    // gives 8.4 m, which is inside room 0's range of 7 to 10 m.
    EXPECT_GE(width(0), 7.0);
    EXPECT_LE(width(0), 10.0);
    EXPECT_GE(width(3), 25.0);
    EXPECT_LE(width(3), 35.0);
}

// ---- Validation of broken files through the export

std::vector<std::pair<std::string, std::string>> brokenFixtures() {
    const std::string good = yx::content::makePatternText();
    const size_t roomsAt = good.find("chamber");
    const std::string head = good.substr(0, roomsAt);
    // The matrix section starts at the first line that holds only 8, the generated file's matrix
    // count, so candidates is the candidate count and list alone; head is everything before the
    // first room name, chamber.
    const size_t matricesAt = good.find("\n8\n") + 1;
    const std::string candidates = good.substr(0, matricesAt);
    const std::string matrices = good.substr(matricesAt, roomsAt - matricesAt);
    // A minimal valid room, two opposite walls at distance 1 with gain 0.5, appended to heads that
    // should otherwise pass.
    const std::string room = " box 2 1 0 0 1 0.5 -1 0 0 1 0.5\n";
    // Eleven candidates only.
    std::string eleven = "11 211 223 227 229 233 241 251 263 269 281 293\n" + matrices + room;
    // Matrix k = 2 written with size 5.
    std::string wrongSize = candidates;
    {
        std::istringstream in(matrices);
        std::ostringstream out;
        int32_t count;
        in >> count;
        out << count << "\n";
        for (int k = 0; k < count; ++k) {
            int32_t n;
            in >> n;
            // Matrix 2 is declared 5 x 5, but all 36 values of its 6 x 6 body are still copied. A
            // reader that takes 25 values therefore falls out of step with everything after it.
            out << (k == 2 ? 5 : n) << "\n";
            for (int i = 0; i < n * n; ++i) {
                std::string v;
                in >> v;
                out << v << " ";
            }
        }
        wrongSize += out.str() + room;
    }
    std::string nanMatrix = head;
    // Replaces the first space at least 8 characters into the matrix section with a spaced nan, so
    // one nan word sits among the entries.
    nanMatrix.replace(nanMatrix.find(' ', matricesAt + 8), 1, " nan ");
    // The huge count asks for 2147483647 candidates while only three follow; the cut fixture stops
    // halfway through the matrix section.
    return {
        {"empty file", ""},
        {"no room", head},
        {"a room with one wall", head + "lonely 1 1 0 0 1 0.5\n"},
        {"eleven candidates", eleven},
        {"matrix 2 of size 5", wrongSize},
        {"wall gain 1.5", head + "loud 2 1 0 0 1 1.5 -1 0 0 1 0.5\n"},
        {"nan in a matrix", nanMatrix + room},
        {"huge candidate count", "2147483647 1 2 3\n"},
        {"cut inside a matrix", good.substr(0, matricesAt + (roomsAt - matricesAt) / 2)},
        {"word for a count", "twelve 1 2 3\n" + matrices + room},
        {"normal not unit", head + "skew 2 1 1 0 1 0.5 -1 0 0 1 0.5\n"},
        {"wall far away", head + "far 2 1 0 0 100000 0.5 -1 0 0 1 0.5\n"},
        {"candidate zero", "12 0 211 223 227 229 233 241 251 263 269 281 293\n" + matrices + room},
    };
}

TEST_F(ReverbFileTest, BrokenFilesFailInitAndLeaveASafeLibrary) {
    for (const auto& [fixtureName, text] : brokenFixtures()) {
        const std::string& name = fixtureName;  // a lambda may capture a reference, not a binding
        // The text goes to the path DPFX_init reads, and the same text must fail the reader's own
        // validation.
        writeConstants(text);
        EXPECT_FALSE(pattern::parseAndValidate(text).constants.has_value()) << name;
        inFreshThread([&] {
            // After the refused init, every setter below must still be callable.
            EXPECT_EQ(DPFX_init(constantsPath().c_str()), -1) << name;
            DPFX_Reverb_SetColour(3);
            DPFX_Reverb_SetTime(1000);
            DPFX_Reverb_SetPreDelay(2000);
            DPFX_Reverb_SetFXVolume(1000);
            DPFX_Echo_SetPattern(2);
            DPFX_Chorus_SetVolume(1000);
            DPFX_Sweep_SetDepth(1000);
            DPFX_UseReverb(1);
            auto s = noise(6000);
            // With the reverb enabled after the failed init, the render returns -1.
            EXPECT_EQ(DPFX_render(s.data(), 6000), -1) << name;
            DPFX_UseReverb(0);
            DPFX_UseOverdrive(1);
            // With the reverb off and only overdrive on, the same library renders and returns 0.
            EXPECT_EQ(DPFX_render(s.data(), 6000), 0) << name;
        });
    }
    // The shipped text is written back and must initialise again, so later tests find a good file
    // at constantsPath().
    writeConstants(defaultConstantsText());
    inFreshThread([&] { EXPECT_EQ(DPFX_init(constantsPath().c_str()), 0); });
}

}  // namespace
}  // namespace yx::padfx::test
