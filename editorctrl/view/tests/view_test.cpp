// The view: zoom lengths and zoom to fit, the frame/pixel mappings, and what a render pass
// draws (background, lanes, both renderers, band, cursor) into a memory buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "editorctrl/view/tests/view_test_support.h"

namespace yx::editor::testing {
namespace {

using View = ViewFixture;

TEST(ZoomLength, FollowsTheLogarithmicScaleWithinTwentyFramesAndTheDocument) {
    EXPECT_EQ(lengthForZoom(0, 441000), 441000);
    EXPECT_EQ(lengthForZoom(399, 441000), 20);
    EXPECT_EQ(lengthForZoom(200, 441000), int64_t(std::nearbyint(20 * std::pow(22050.0, 199.0 / 399.0))));
    EXPECT_EQ(lengthForZoom(401, 441000), 20);   // beyond the scale: clamped
    EXPECT_EQ(lengthForZoom(-5, 441000), 441000);
    EXPECT_EQ(lengthForZoom(std::nanf(""), 441000), 441000);
    for (int64_t total : {20, 10, 1, 0}) EXPECT_EQ(lengthForZoom(200, total), total) << total;
    EXPECT_EQ(zoomIn(400), 401);
    EXPECT_EQ(zoomIn(401), 401);
    EXPECT_EQ(zoomOut(3), 0);
    EXPECT_EQ(zoomOut(100), 95);
}

TEST_F(View, ZoomSetsTheVisibleLengthAndKeepsTheCentre) {
    showMono(441000, 400, 100);
    EXPECT_EQ(fields.viewStart, 0);
    EXPECT_EQ(fields.viewEnd, 441000);
    EXPECT_EQ(fields.total, 441000);
    zoom = 200;
    draw();
    const int64_t len = int64_t(std::nearbyint(20 * std::pow(22050.0, 199.0 / 399.0)));
    EXPECT_EQ(fields.viewEnd - fields.viewStart, len);
    EXPECT_EQ(fields.viewStart, 220500 - len / 2);  // the centre of the whole document stays
    zoom = 399;
    draw();
    EXPECT_EQ(fields.viewEnd - fields.viewStart, 20);
    EXPECT_EQ(fields.viewStart, 220490);
    // A start asked for past the end moves the range back inside the document.
    fields.viewStart = 500000;
    draw();
    EXPECT_EQ(fields.viewStart, 441000 - 20);
    EXPECT_EQ(fields.viewEnd, 441000);
}

TEST_F(View, ZoomToFitFramesTheSelectionWithAMargin) {
    showMono(441000, 400, 100);
    engine.selection() = Selection{framesToBars(1000), framesToBars(1010), 0, 0, 0, -1, 0};
    const EditorView::Fit f = view.zoomToFit();
    EXPECT_EQ(f.start, 995);
    EXPECT_EQ(f.end, 1015);
    EXPECT_EQ(f.total, 441000);
    EXPECT_FLOAT_EQ(f.zoom, 399);
    // The caller's next pass with the fit's values shows exactly that range.
    zoom = f.zoom;
    fields.viewStart = f.start;
    fields.viewEnd = f.end;
    draw();
    EXPECT_EQ(fields.viewStart, 995);
    EXPECT_EQ(fields.viewEnd, 1015);

    // Without a selection: everything at zoom 0.
    engine.selection().lastTrack = -1;
    const EditorView::Fit all = view.zoomToFit();
    EXPECT_EQ(all.zoom, 0);
    EXPECT_EQ(all.start, 0);
    EXPECT_EQ(all.end, 441000);
}

TEST_F(View, ZoomToFitOfTinyDocumentsShowsThemWhole) {
    for (int64_t total : {20, 10, 0}) {
        SCOPED_TRACE(total);
        resize(100, 50);
        draw();
        loadBytes(wavOf(std::vector<int16_t>(size_t(total), 1000), 1), "tiny.wav");
        draw();
        engine.selection() = Selection{0, framesToBars(std::max<int64_t>(total - 2, 0)), 0, 0, 0, -1, 0};
        const EditorView::Fit f = view.zoomToFit();
        EXPECT_EQ(f.zoom, 0);
        EXPECT_FALSE(std::isnan(f.zoom));
        EXPECT_EQ(f.start, 0);
        EXPECT_EQ(f.end, total);
        zoom = f.zoom;
        fields.viewStart = f.start;
        draw();
        EXPECT_EQ(fields.viewEnd - fields.viewStart, total);
    }
}

// A view of `length` frames from `start` on `width` columns.
struct MappingCase {
    int32_t width;
    int64_t start, length;
};

TEST_F(View, FramesMapToPixelsAndBack) {
    const MappingCase cases[] = {
        {400, 0, 100}, {400, 37, 399}, {333, 5, 20}, {400, 1000, 400}, {400, 5, 1000}, {333, 12345, 400000}, {7, 3, 441000 - 3},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " columns, " << c.length << " frames from " << c.start);
        resize(c.width, 20);
        draw();
        loadMono(std::vector<int16_t>(441000, 0));
        draw();
        view.setRange({c.start, c.start + c.length, 441000, 0});
        const int64_t step = std::max<int64_t>(c.length / 997, 1);
        // Long views lay their columns on a grid of whole multiples of frames per column:
        // the frames past the last column's start of that grid are off screen.
        const int64_t end = c.length < c.width ? c.start + c.length : view.pixelToFrame(c.width);
        for (int64_t f = c.start; f < end; f += step) {
            const int32_t x = view.frameToPixel(f);
            ASSERT_GE(x, 0) << f;
            ASSERT_LT(x, c.width) << f;
            const int64_t back = view.pixelToFrame(x);
            if (c.length < c.width) {
                ASSERT_EQ(back, f);
            } else {
                // The first frame of the frame's column.
                ASSERT_LE(back, f);
                ASSERT_EQ(view.frameToPixel(back), x) << f;
                if (back > c.start) {
                    ASSERT_EQ(view.frameToPixel(back - 1), x - 1) << f;
                }
            }
        }
    }
}

TEST_F(View, ShortViewsUseTheSincRendererAndMatchADirectEvaluation) {
    // Widths of whole groups of columns and one with a part group left over, under the
    // impulse's last columns.
    const struct {
        int32_t width;
        int64_t at;
    } cases[] = {{400, 50}, {397, 98}};
    for (const auto& c : cases) {
        const int32_t w = c.width;
        SCOPED_TRACE(::testing::Message() << w << " columns, impulse at " << c.at);
        distinctColors();
        resize(w, 100);
        draw();
        std::vector<int16_t> impulse(100, 0);
        impulse[size_t(c.at)] = 20000;
        loadMono(impulse);
        engine.cursor().visible = false;
        draw();
        ASSERT_EQ(fields.viewEnd - fields.viewStart, 100);
        // The lane: from 5 lines below the top, 90 lines high.
        const int32_t top = 5, n = 90, amplitude = int32_t(0.45 * n);
        int64_t prev = 0;
        for (int32_t i = 0; i < w; ++i) {
            const double t = -0.5 + i * 100.0 / w;
            double v = 0;
            if (double(c.at) >= t - 10 && double(c.at) < t + 10) {
                const double d = t - double(c.at);
                v = 20000 * (d == 0 ? 1.0 : std::sin(std::numbers::pi * d) / (std::numbers::pi * d));
            }
            const int64_t row = n / 2 - (std::llround(v) >> 8) * amplitude / 128;
            const int64_t from = i == 0 ? row : prev;
            prev = row;
            for (int32_t r = 0; r < n; ++r) {
                const bool run = r >= std::min(from, row) && r <= std::max(from, row);
                if (run) {
                    ASSERT_FALSE(isBackground(i, top + r)) << "column " << i << " row " << r;
                } else if (r != n / 2) {
                    ASSERT_TRUE(isBackground(i, top + r)) << "column " << i << " row " << r;
                }
            }
        }
    }
}

TEST_F(View, AClipOfInfiniteGainLeavesTheSincColumnsBesideItAsTheyWere) {
    // A level document split into two clips at frame 50; the second clip's gain is then made
    // infinite or NaN. Columns whose 20 taps all lie in the first clip draw as before.
    constexpr int32_t w = 400;
    constexpr int64_t frames = 100, split = 50;
    distinctColors();
    resize(w, 100);
    draw();
    loadMono(std::vector<int16_t>(size_t(frames), 20000));
    engine.cursor().visible = false;
    auto& clips = engine.tracks()[0].clips;
    ASSERT_EQ(clips.size(), 1u);
    Clip second = clips[0];
    clips[0].length = split;
    second.start += split;
    second.offset += split;
    second.length -= split;
    clips.push_back(second);
    draw();
    ASSERT_EQ(fields.viewEnd - fields.viewStart, frames);
    view.forceRender();
    const std::vector<uint8_t> before = pixels;
    int32_t compared = 0;
    for (float gain : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(::testing::Message() << "gain " << gain);
        clips[1].gain = gain;
        view.forceRender();
        compared = 0;
        for (int32_t i = 0; i < w; ++i) {
            const double t = -0.5 + i * double(frames) / w;
            if (int64_t(std::ceil(t - 10)) + 19 >= split) break;
            ++compared;
            for (int32_t y = 0; y < 100; ++y) {
                const size_t p = size_t(buffer.pixel(i, y) - pixels.data());
                ASSERT_EQ(std::memcmp(&pixels[p], &before[p], 3), 0) << "column " << i << " line " << y;
            }
        }
    }
    EXPECT_GT(compared, 150);
}

TEST_F(View, SincViewsReadSilenceWhereNoClipLiesAfterViewsThatHadOne) {
    // A level document seen 100 frames at a time; after a full view its clip is shortened,
    // then moved away: frames without a clip read as silence, whatever the last pass read.
    constexpr int32_t w = 400, top = 5, n = 90;
    distinctColors();
    resize(w, 100);
    draw();
    loadMono(std::vector<int16_t>(1000, 20000));
    engine.cursor().visible = false;
    zoom = float(399.0 - 399.0 * std::log(100.0 / 20.0) / std::log(1000.0 / 20.0));
    draw();
    const int64_t len = fields.viewEnd - fields.viewStart;
    ASSERT_LT(len, w);
    fields.viewStart = 450;
    draw();
    ASSERT_EQ(fields.viewStart, 450);
    auto& clip = engine.tracks()[0].clips.at(0);
    // The columns whose taps and whose left neighbour's taps hold only frames in [from, to),
    // silent ones, draw the centre row alone.
    const auto expectSilentIn = [&](int64_t from, int64_t to) {
        int32_t silent = 0;
        for (int32_t i = 1; i < w; ++i) {
            const auto firstTap = [&](int32_t c) {
                return fields.viewStart + int64_t(std::ceil(-0.5 + double(c) * double(len) / w - 10));
            };
            if (firstTap(i - 1) < from || firstTap(i) + 19 >= to) continue;
            ++silent;
            for (int32_t r = 0; r < n; ++r)
                ASSERT_EQ(isBackground(i, top + r), r != n / 2) << "column " << i << " row " << r;
        }
        EXPECT_GT(silent, 10);
    };
    const auto viewAt = [&](int64_t start) {
        fields.viewStart = start;
        draw();
    };
    clip.length = 500;
    viewAt(470);
    {
        SCOPED_TRACE("clip ends inside the view");
        expectSilentIn(500, INT64_MAX);
    }
    clip.length = 1000;
    viewAt(450);
    clip.start = 560;
    viewAt(500);
    {
        SCOPED_TRACE("clip starts inside the view");
        expectSilentIn(INT64_MIN, 560);
    }
    clip.start = 700;
    viewAt(400);
    {
        SCOPED_TRACE("no clip in the view");
        expectSilentIn(INT64_MIN, INT64_MAX);
    }
}

TEST_F(View, StereoDrawsTwoLanesTheSecondFromHalfTheHeight) {
    distinctColors();
    resize(50, 100);
    draw();
    std::vector<int16_t> frames;
    for (int i = 0; i < 1000; ++i) {
        frames.push_back(30000);
        frames.push_back(-30000);
    }
    loadStereo(frames);
    draw();
    // Lanes of 45 lines from line 5 and from line 50; a constant level draws one row each.
    const int32_t n = 45, amplitude = int32_t(0.45 * n);
    const int32_t up = n / 2 - (30000 >> 8) * amplitude / 128;
    const int32_t down = n / 2 - (-30000 >> 8) * amplitude / 128;
    for (int32_t x = 1; x < 50; ++x) {  // the cursor stands in column 0
        EXPECT_FALSE(isBackground(x, 5 + up)) << x;
        EXPECT_TRUE(isBackground(x, 5 + up - 1)) << x;
        EXPECT_FALSE(isBackground(x, 50 + down)) << x;
        EXPECT_TRUE(isBackground(x, 50 + down + 1)) << x;
    }
}

TEST_F(View, BackgroundStripesAndGradientEdgesCarryTheirColours) {
    distinctColors();
    resize(40, 100);
    draw();
    std::vector<int16_t> square(4000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = i % 2 ? 32767 : -32768;
    loadMono(square);
    // A gain of 4 drives every column across the whole lane.
    engine.tracks()[0].clips[0].gain = 4;
    view.forceRender();
    for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(at(3, y), bgr(y % 3 == 0 ? 0x202020 : 0x101010)) << y;
    const int32_t top = 5, n = 90;
    EXPECT_EQ(at(3, top), bgr(0xF00000));
    EXPECT_EQ(at(3, top + n - 1), bgr(0x0000F0));
    EXPECT_EQ(at(3, top + n / 2), bgr(0x00F000));
    EXPECT_EQ(view.gradientRows(), n);
}

// The stripes cover exactly the area, whatever its width is in whole 64-pixel runs and a rest;
// every byte around it (other columns, other lines, row padding) keeps its old value.
TEST_F(View, BackgroundFillsExactlyItsAreaAtAnyWidth) {
    // Three different bytes per colour, so a run that slips by a byte shows.
    view.colors().backDark = 0x123456;
    view.colors().backLight = 0x654321;
    for (int32_t w : {1, 63, 64, 65, 129, 200}) {
        resize(w + 7, 12);
        std::fill(pixels.begin(), pixels.end(), uint8_t(0xAB));
        area = {3, 2, w, 7};
        draw();
        for (int32_t y = 0; y < buffer.height; ++y) {
            const uint8_t* row = buffer.pixel(0, y);
            for (size_t b = 0; b < buffer.stride; ++b) {
                const int32_t x = int32_t(b / 3);
                const bool inside = b < size_t(buffer.width) * 3 && x >= 3 && x < 3 + w && y >= 2 && y < 9;
                const auto stripe = bgr((y - 2) % 3 == 0 ? 0x654321 : 0x123456);
                ASSERT_EQ(row[b], inside ? stripe[b % 3] : uint8_t(0xAB)) << "width " << w << " line " << y << " byte " << b;
            }
        }
    }
}

TEST_F(View, TallLanesGetAGradientRowForEveryLine) {
    resize(4, 2400);
    draw();
    loadMono(ramp(1000));
    draw();
    EXPECT_EQ(view.gradientRows(), int(0.9 * 2400));
}

TEST_F(View, TheCursorBlendsItsEndsAndWritesItsColourAsBlueGreenRed) {
    distinctColors();
    view.colors().cursor = 0x0000FF;
    showMono(4000, 100, 100);
    // After a load the cursor stands visible at frame 0, in column 0.
    EXPECT_EQ(at(0, 50), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_TRUE(isBackground(0, 0));  // the first line keeps the old pixel
    const auto old = bgr(0x101010);
    const auto line5 = at(0, 5);
    EXPECT_EQ(line5[0], (11 * old[0] + 5 * 255) / 16);
    EXPECT_EQ(line5[2], (11 * old[2] + 5 * 0) / 16);
    // The bottom blend: line 84 is the colour, the last line nearly the old pixel.
    EXPECT_EQ(at(0, 84)[0], 255);
    EXPECT_EQ(at(0, 99)[0], (15 * bgr(0x202020)[0] + 255) / 16);
}

TEST_F(View, CursorsDrawInsideSmallTallAndOffsetAreas) {
    distinctColors();
    for (int32_t h : {1, 2, 20, 31, 2000}) {
        SCOPED_TRACE(h);
        resize(30, h);
        draw();
        loadMono(ramp(3000));
        draw();
        const std::vector<uint8_t> drawn = pixels;
        view.eraseCursor();
        const std::vector<uint8_t> erased = pixels;
        engine.cursor().visible = false;
        view.forceRender();
        EXPECT_EQ(erased, pixels);  // erasing restores exactly what lay under it
        EXPECT_NE(drawn, pixels);
    }
    // An area lower in the buffer: the blend starts at the area's first line.
    resize(30, 100);
    area = {0, 40, 30, 60};
    draw();
    engine.setCursor(0, true);
    view.forceRender();
    EXPECT_EQ(at(0, 39), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_TRUE(isBackground(0, 40));
    EXPECT_EQ(at(0, 40 + 30), bgr(0x808080));
}

TEST_F(View, TogglingTheBandTwiceRestoresEveryByte) {
    showMono(50000, 200, 60);
    engine.selection() = Selection{framesToBars(10000), framesToBars(20000), 0, 0, 0, -1, 0};
    view.forceRender();
    const std::vector<uint8_t> banded = pixels;
    EXPECT_TRUE(view.band().drawn);
    view.toggleColumns(-5, 500);
    EXPECT_NE(banded, pixels);
    view.toggleColumns(-5, 500);
    EXPECT_EQ(banded, pixels);
    // The band is the selection's columns, every line of the area, blue byte only.
    engine.selection().lastTrack = -1;
    view.forceRender();
    for (int32_t x = 0; x < 200; ++x)
        for (int32_t y = 0; y < 60; y += 7) {
            const uint8_t* a = banded.data() + buffer.stride * size_t(59 - y) + size_t(x) * 3;
            const auto b = at(x, y);
            const bool in = x >= 40 && x < 80;
            ASSERT_EQ(a[0], uint8_t(in ? b[0] ^ 0x80 : b[0])) << x << "," << y;
            ASSERT_EQ(a[1], b[1]);
            ASSERT_EQ(a[2], b[2]);
        }
}

// Cut, paste and undo move clips over samples whose peak levels were built before the
// edit: each state draws exactly as a fresh engine and view draw the same edits, whose
// levels are built only afterwards.
TEST_F(View, EditsDrawAsAFreshViewOfTheSameEdits) {
    constexpr int32_t w = 300, h = 60;
    std::vector<int16_t> frames;
    for (int i = 0; i < 240000; ++i) {
        const double a = 2000 + 28000.0 * (i % 70001) / 70001;
        frames.push_back(int16_t(a * std::sin(i * 0.013)));
        frames.push_back(int16_t(-a * 0.6 * std::sin(i * 0.0021)));
    }
    const std::string doc = wavOf(frames, 2);
    resize(w, h);
    draw();
    loadBytes(doc, "doc.wav");
    for (float z : {0.f, 100.f, 250.f}) {
        zoom = z;
        draw();
    }
    auto select = [](EditorEngine& e, int64_t a, int64_t b) {
        e.selection() = Selection{framesToBars(a), framesToBars(b), 0, 0, 0, -1, 0};
    };
    const std::vector<std::pair<const char*, std::function<void(EditorEngine&)>>> edits = {
        {"cut", [&](EditorEngine& e) { select(e, 30001, 95077); ASSERT_EQ(e.cut(), Refusal::None); }},
        {"copy and paste", [&](EditorEngine& e) {
             select(e, 1234, 61234);
             e.copy();
             select(e, 150007, 150107);
             ASSERT_EQ(e.paste(), Refusal::None);
         }},
        {"undo", [](EditorEngine& e) { e.undo(); }},
    };
    for (size_t k = 0; k < edits.size(); ++k) {
        edits[k].second(engine);
        EditorEngine fresh;
        EditorView freshView{fresh};
        fresh.attachView(&freshView);
        std::vector<uint8_t> freshPixels(pixels.size(), 0);
        const PixelBuffer freshBuffer{freshPixels.data(), w, h, buffer.stride};
        ViewFields freshFields;
        freshView.render(freshBuffer, area, 0, 0, 120.0, freshFields);
        freshView.release();  // nothing draws, so no levels are built, until the edits are done
        ASSERT_TRUE(fresh.load("c:\\docs\\doc.wav"));
        for (size_t j = 0; j <= k; ++j) edits[j].second(fresh);
        ASSERT_EQ(fresh.peakCacheSize(), 0u) << "levels built before the edits";
        for (float z : {0.f, 40.f, 120.f, 210.f, 330.f}) {
            zoom = 0;
            draw();
            zoom = z;
            draw();
            view.forceRender();
            freshView.render(freshBuffer, area, 0, 0, 120.0, freshFields);
            freshView.render(freshBuffer, area, z, 0, 120.0, freshFields);
            freshView.forceRender();
            ASSERT_EQ(hashOf(pixels), hashOf(freshPixels)) << edits[k].first << " at zoom " << z;
        }
    }
}

TEST_F(View, DegenerateBuffersAndDocumentsDrawSafely) {
    // No buffer, or an empty area: nothing is drawn, nothing divides by zero.
    view.render(PixelBuffer{}, {0, 0, 0, 0}, 0, 0, 120.0, fields);
    resize(10, 10);
    view.render(buffer, {0, 0, 0, 10}, 0, 0, 120.0, fields);
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
    EXPECT_EQ(view.frameToPixel(5), -1000);
    EXPECT_EQ(view.pixelToFrame(5), 0);
    // A document of 0 frames: the background only.
    distinctColors();
    draw();
    loadBytes(wavOf({}, 1), "empty.wav");
    draw();
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < 10; ++y) ASSERT_TRUE(isBackground(x, y));
    view.release();
    view.forceRender();  // no buffer: nothing to draw on
}

TEST_F(View, UnchangedPassesDrawNothing) {
    showMono(5000, 50, 20);
    std::fill(pixels.begin(), pixels.end(), 7);
    draw();
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 7));
    view.forceRender();
    EXPECT_NE(pixels, std::vector<uint8_t>(pixels.size(), 7));
}

// The waveform, its centre lines and spans included, stays inside an area narrower and
// shorter than its buffer: every byte around it (other columns, other lines, row padding)
// keeps its old value, whether the columns or the sinc renderer draw, mono or stereo.
TEST_F(View, WaveformsDrawOnlyInsideTheirArea) {
    distinctColors();
    for (int channels : {1, 2}) {
        for (int32_t w : {33, 64}) {
            constexpr int32_t h = 40;
            resize(w + 7, h + 5);
            zoom = 0;
            std::fill(pixels.begin(), pixels.end(), uint8_t(0xAB));
            area = {3, 2, w, h};
            draw();
            // A loud square wave of 40 frames: spans run down most of the lane where the columns
            // draw it, and a row above or below the centre where the sinc renderer does.
            std::vector<int16_t> square;
            for (int i = 0; i < 3000; ++i)
                for (int c = 0; c < channels; ++c) square.push_back(i / 20 % 2 ? 30000 : -30000);
            loadChannels(square, channels);
            for (float z : {0.f, 399.f}) {
                zoom = z;
                std::fill(pixels.begin(), pixels.end(), uint8_t(0xAB));
                draw();
                view.forceRender();
                int32_t drawn = 0;  // besides each lane's centre line
                for (int32_t y = 2; y < 2 + h; ++y) drawn += !isBackground(3 + w - 1, y);
                ASSERT_GT(drawn, channels) << "the last column draws the wave, zoom " << z;
                for (int32_t y = 0; y < buffer.height; ++y) {
                    const uint8_t* row = buffer.pixel(0, y);
                    for (size_t b = 0; b < buffer.stride; ++b) {
                        const int32_t x = int32_t(b / 3);
                        if (b < size_t(buffer.width) * 3 && x >= 3 && x < 3 + w && y >= 2 && y < 2 + h) continue;
                        ASSERT_EQ(row[b], uint8_t(0xAB)) << channels << " channels, width " << w << ", zoom " << z
                                                         << ": line " << y << " byte " << b;
                    }
                }
            }
        }
    }
}

// A document of one clip at unit gain under every column draws through a walk of its own.
// Cut into two clips at a column's first frame, every column reads the same frames of the
// same sample through the walk over clips: both draw alike, mono and stereo, at lengths whose
// columns read whole blocks only, every frame, and one to a few frames, in lanes short and
// tall (over 568 lines the rows of 16-bit values no longer fit 16-bit products).
TEST_F(View, OneClipDrawsAsItsFramesCutIntoTwoClips) {
    constexpr int32_t w = 121;
    constexpr int frames = 500000;  // beyond the raw scanning limit at zoom 0
    for (const auto& [channels, h] : {std::pair{1, 50}, std::pair{2, 50}, std::pair{2, 1300}}) {
        std::vector<int16_t> wave;
        for (int i = 0; i < frames; ++i) {
            const double a = 2000 + 28000.0 * (i % 70001) / 70001;
            wave.push_back(int16_t(a * std::sin(i * 0.013)));
            if (channels == 2) wave.push_back(int16_t(-a * 0.6 * std::sin(i * 0.0021)));
        }
        resize(w, h);
        zoom = 0;
        draw();
        loadChannels(wave, channels);
        for (float z : {0.f, 60.f, 150.f, 260.f, 320.f}) {
            zoom = z;
            draw();
            ASSERT_GE(view.viewLength(), w) << "the column renderer draws";
            const uint64_t whole = hashOf(pixels);
            const std::vector<Clip> clips = engine.tracks()[0].clips;
            ASSERT_EQ(clips.size(), 1u);
            engine.tracks()[0].splitAt(view.pixelToFrame(w / 3));
            ASSERT_EQ(engine.tracks()[0].clips.size(), 2u);
            view.forceRender();
            EXPECT_EQ(hashOf(pixels), whole) << channels << " channels, " << h << " lines, zoom " << z << ", "
                                             << view.viewLength() << " frames";
            engine.tracks()[0].clips = clips;
        }
    }
}

// Lane lines that every column's span covers are written once, straight in their gradient
// colour. Against the same document with its last column left empty, so that no line is
// covered by every column, all other columns draw alike: mono and stereo, centre lines
// covered, above or below the spans, spans the same in every column or growing or shrinking
// along the view, in an area offset inside its buffer (the stripes count from the area top).
TEST_F(View, LinesEveryColumnCoversDrawAsWhenOneColumnHasNone) {
    constexpr int32_t w = 90, h = 61;
    constexpr int frames = 90000;
    struct Case {
        int channels;
        double middle;       // the wave's middle value: off zero, the spans leave the centre line
        double first, last;  // its amplitude at the first and the last frame
    };
    const Case cases[] = {{1, 0, 14000, 14000},    {2, 0, 14000, 14000}, {1, 20000, 9000, 9000},
                          {2, -15000, 9000, 9000}, {1, 0, 3000, 30000},  {2, 0, 30000, 3000}};
    for (const auto& [channels, middle, first, last] : cases) {
        // A fast sine: every column holds whole periods, so its span covers the amplitude's rows.
        std::vector<int16_t> wave;
        for (int i = 0; i < frames; ++i) {
            const double amplitude = first + (last - first) * i / frames;
            for (int c = 0; c < channels; ++c)
                wave.push_back(int16_t(middle + (c ? 0.6 : 1) * amplitude * std::sin(i * 0.37)));
        }
        resize(w + 5, h + 4);
        area = {2, 3, w, h};
        zoom = 0;
        draw();
        loadChannels(wave, channels);
        for (float z : {0.f, 100.f}) {
            zoom = z;
            draw();
            ASSERT_GE(view.viewLength(), w) << "the column renderer draws";
            const std::vector<uint8_t> covered = pixels;
            const std::vector<Clip> clips = engine.tracks()[0].clips;
            ASSERT_EQ(clips.size(), 1u);
            Clip& clip = engine.tracks()[0].clips[0];
            clip.length = view.pixelToFrame(area.x + w - 1) - clip.start;
            view.forceRender();
            ASSERT_NE(pixels, covered) << "the last column is left empty";
            for (int32_t y = area.y; y < area.y + h; ++y) {
                const size_t at = size_t(buffer.pixel(area.x, y) - buffer.bits);
                ASSERT_EQ(0, std::memcmp(&pixels[at], &covered[at], size_t(w - 1) * 3))
                    << channels << " channels, middle " << middle << ", amplitude " << first << " to " << last
                    << ", zoom " << z << ", line " << y;
            }
            engine.tracks()[0].clips = clips;
        }
    }
}

// Each column paints its own span only, though whole blocks of columns share one copy of the
// rows they all cover: a quiet column among loud ones stays shorter than its neighbours at
// every place within a block, mono and stereo.
TEST_F(View, AQuietColumnAmongLoudOnesPaintsOnlyItsOwnRows) {
    constexpr int32_t w = 290, h = 80, framesPerColumn = 300;
    for (int channels : {1, 2}) {
        // Quiet columns every 17, one to a 16-column block, at each place of a block in turn.
        std::vector<int16_t> wave;
        for (int i = 0; i < w * framesPerColumn; ++i) {
            const double amplitude = i / framesPerColumn % 17 == 0 ? 4000 : 25000;
            for (int c = 0; c < channels; ++c) wave.push_back(int16_t(amplitude * std::sin(i * 0.37)));
        }
        resize(w, h);
        zoom = 0;
        draw();
        loadChannels(wave, channels);
        engine.cursor().visible = false;
        draw();
        ASSERT_EQ(view.pixelToFrame(1), framesPerColumn) << "columns hold whole stretches of the wave";
        const auto painted = [&](int32_t x) {
            int32_t count = 0;
            for (int32_t y = 0; y < h; ++y) count += !isBackground(x, y);
            return count;
        };
        for (int32_t x = 17; x < w; x += 17) {  // the last one ends the area, in a part block
            EXPECT_LT(painted(x), painted(x - 1)) << channels << " channels, column " << x;
            if (x + 1 < w) {
                EXPECT_LT(painted(x), painted(x + 1)) << channels << " channels, column " << x;
            }
        }
    }
}

// Golden images of small renders, as hashes (gdi::writeBmp24 shows one for a look).
TEST_F(View, SmallRendersMatchTheirGoldenHashes) {
    struct Golden {
        const char* name;
        uint64_t hash;
    };
    std::vector<std::pair<std::string, uint64_t>> got;
    auto record = [&](const char* name) { got.emplace_back(name, hashOf(pixels)); };

    std::vector<int16_t> wave(3000);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = int16_t(20000 * std::sin(double(i) * 0.01) + 5000 * std::sin(double(i) * 0.3));
    resize(64, 40);
    draw();
    loadMono(wave);
    draw();
    record("mono columns with cursor");
    zoom = 399;
    draw();
    record("mono sinc");
    zoom = 0;
    draw();
    engine.selection() = Selection{framesToBars(700), framesToBars(1900), 0, 0, 0, -1, 0};
    engine.cursor().visible = false;
    view.forceRender();
    record("mono band");
    std::vector<int16_t> stereo;
    for (size_t i = 0; i < wave.size(); ++i) {
        stereo.push_back(wave[i]);
        stereo.push_back(int16_t(-wave[i] / 2));
    }
    loadStereo(stereo);
    draw();
    record("stereo with cursor");

    const Golden golden[] = {
        {"mono columns with cursor", 0xc46c51a1c95fed90},
        {"mono sinc", 0x1c13cd1eb9450552},
        {"mono band", 0x1a45fd598512bac1},
        {"stereo with cursor", 0xe8034bf4eadd794b},
    };
    ASSERT_EQ(got.size(), std::size(golden));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].second, golden[i].hash) << got[i].first << std::hex << " 0x" << got[i].second;
}

}  // namespace
}  // namespace yx::editor::testing
