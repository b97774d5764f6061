// Each style draws a known sound in each of the program's colour sets: the frames follow the
// sound (another sound, or silence, gives another picture) and their colours are the set's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/visualiser/visual_content.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/frame.h"
#include "visualiser/tests/ring_fixture.h"

namespace yx::vis {
namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kFrames = 30;  // 1.2 s at the page's pace

// Three sounds: two different chords of sines, loud enough for the discs, and silence.
void fillChord(testing::FakeRing& ring, double periodLeft, double periodRight, double amplitude) {
    for (int32_t f = 0; f < ring.frames(); ++f) {
        const auto l = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * f / periodLeft));
        const auto r = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * f / periodRight + 1.0));
        ring.setFrame(f, l, r);
    }
}

// Renders kFrames frames of `ring` (its position moving as a song's does) with one style and
// one colour set; the displayed frame at the end.
std::vector<uint32_t> render(int style, const std::string& colourBase, const testing::FakeRing& ring) {
    Scene scene(5);
    EXPECT_TRUE(scene.setUp({0, 0, 0, kWidth, kHeight}, 1));
    std::string message;
    loadColourSet(colourBase, true, scene.colours, message);
    EXPECT_EQ(message, "");
    scene.drawing.style = style;
    testing::FakeRing& moving = const_cast<testing::FakeRing&>(ring);
    for (int k = 0; k < kFrames; ++k) {
        moving.setPosition(int32_t((int64_t(k) * 7056) % ring.bytes()));
        FrameInputs in;
        in.ringData = ring.data();
        in.ringBytes = ring.bytes();
        in.nowMs = 1000 + 7 * k * 6;  // 42 ms apart, each a multiple of 7 (the discs' clock)
        renderSceneFrame(scene, in);
        afterDisplay(scene);
    }
    const uint32_t* shown = scene.displayed().pixels;
    return std::vector<uint32_t>(shown, shown + size_t(kWidth) * kHeight);
}

size_t changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(redOfPixel(a[i]) - redOfPixel(b[i])) + std::abs(greenOfPixel(a[i]) - greenOfPixel(b[i])) +
                      std::abs(blueOfPixel(a[i]) - blueOfPixel(b[i]));
        if (d > 24) ++n;
    }
    return n;
}

// The mean colour of the frame's lit pixels as a unit vector (r, g, b); zero when none is lit.
std::array<double, 3> meanColour(const std::vector<uint32_t>& frame) {
    std::array<double, 3> sum{};
    for (uint32_t p : frame) {
        if (std::max({redOfPixel(p), greenOfPixel(p), blueOfPixel(p)}) < 40) continue;
        sum[0] += redOfPixel(p), sum[1] += greenOfPixel(p), sum[2] += blueOfPixel(p);
    }
    const double n = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (n == 0) return {};
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

// The mean colour of a table's entries first..last (unit vector).
std::array<double, 3> tableColour(const ColourTable& t, int first, int last) {
    std::array<double, 3> sum{};
    for (int i = first; i <= last; ++i) {
        const uint32_t p = t.entry(i);
        sum[0] += redOfPixel(p), sum[1] += greenOfPixel(p), sum[2] += blueOfPixel(p);
    }
    const double n = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

double angleBetween(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0)) * 180.0 / M_PI;
}

class StylesAndColourSets : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        TestRootFixture::SetUp();
        for (const std::string& set : content::colourSetNames())
            for (const content::ContentFile& f : content::colourSetFiles(set))
                root_.writeNative("animator/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
        fillChord(songA_, 100.0, 150.0, 12000.0);
        fillChord(songB_, 37.0, 23.0, 9000.0);
    }
    testing::FakeRing songA_, songB_, silence_;
};

TEST_F(StylesAndColourSets, EveryStyleFollowsTheSoundInTheColoursOfEachSet) {
    const std::vector<std::string>& sets = content::colourSetNames();
    // Each set's colours as a style meets them: the oscilloscope table's first entries (the
    // colour index moves one entry a frame), all of them (the discs go round the table with
    // the distance), the spectrum table (the curve's index is the level) or its first
    // entries (the rays' gradient, three entries a pixel of their length).
    std::vector<std::array<double, 3>> oscilloscope, wholeOscilloscope, spectrum, rays;
    for (const std::string& set : sets) {
        ColourTables t;
        std::string message;
        loadColourSet("c:\\animator\\" + set, true, t, message);
        oscilloscope.push_back(tableColour(t.oscilloscope, 1, kFrames + 30));
        wholeOscilloscope.push_back(tableColour(t.oscilloscope, 0, t.oscilloscope.count - 1));
        spectrum.push_back(tableColour(t.spectrum, 0, kSpectrumEntries - 1));
        rays.push_back(tableColour(t.spectrum, 0, std::min(kSpectrumEntries - 1, kHeight / 2 * 3)));
    }
    const auto referenceOf = [&](int style) -> const std::vector<std::array<double, 3>>& {
        return style == 2 ? spectrum : style == 3 ? rays : style == 6 ? wholeOscilloscope : oscilloscope;
    };
    for (int style = 1; style <= 7; ++style) {
        for (size_t s = 0; s < sets.size(); ++s) {
            SCOPED_TRACE("style " + std::to_string(style) + ", " + sets[s]);
            const std::string base = "c:\\animator\\" + sets[s];
            const auto a = render(style, base, songA_), b = render(style, base, songB_), quiet = render(style, base, silence_);
            const size_t frame = a.size();
            EXPECT_GT(changedPixels(a, b), frame / 100) << "another sound, the same picture";
            EXPECT_GT(changedPixels(a, quiet), frame / 100) << "the sound left no mark";
            // The picture's mean colour lies within a few degrees of the set's (the rays and the
            // discs spread over their table, so they are held more loosely), and a set with a hue
            // of its own is not drawn grey (as the default tables would draw it).
            const double third = 1 / std::sqrt(3.0);
            const std::array<double, 3> drawn = meanColour(a), grey{third, third, third};
            const double tolerance = style == 3 || style == 6 ? 18.0 : 10.0;
            EXPECT_LT(angleBetween(drawn, referenceOf(style)[s]), tolerance) << "the picture's colour is not the set's";
            if (angleBetween(referenceOf(style)[s], grey) >= 20.0) {
                EXPECT_GT(angleBetween(drawn, grey), 10.0) << "drawn grey";
            }
        }
    }
}

}  // namespace
}  // namespace yx::vis
