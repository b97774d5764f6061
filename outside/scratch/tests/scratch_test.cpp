// The scratch library: flow files, the render, the picture with its layers, pen strokes,
// the absolute cursor and recordings, and the render into a wave file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "outside/scratch/flow.h"
#include "outside/scratch/scratch.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::scratch {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::string waveFile(const std::vector<float>& mono) {
    std::vector<int16_t> pcm(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) pcm[2 * i] = pcm[2 * i + 1] = int16_t(std::lrint(mono[i] * 32767));
    const auto h = wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), uint32_t(pcm.size() * 2));
    std::string f(h.begin(), h.end());
    f.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    return f;
}

std::vector<float> tone(size_t n, double hz) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = float(0.5 * std::sin(2 * kPi * hz * double(i) / 44100));
    return v;
}

double frequencyOf(const int16_t* stereo, size_t frames) {
    int crossings = 0;
    for (size_t i = 1; i < frames; ++i) crossings += (stereo[2 * i - 2] < 0) != (stereo[2 * i] < 0);
    return crossings / 2.0 * 44100 / double(frames);
}

TEST(ScratchFlow, FilesReadAsWholeRecordsAndMalformedOnesAreRefused) {
    const std::vector<FlowRecord> take = {{0, 0}, {10, 9.5f}, {20, 19.25f}, {4000, -3}};
    const std::vector<uint8_t> b = flowBytes(take);
    ASSERT_EQ(b.size(), 32u);
    EXPECT_EQ(parseFlow(b), take);
    std::vector<uint8_t> partial = b;
    partial.insert(partial.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(parseFlow(partial), take);  // the trailing partial record is ignored
    EXPECT_EQ(parseFlow({})->size(), 0u);
    std::vector<uint8_t> nan = flowBytes({{5, NAN}});
    EXPECT_FALSE(parseFlow(nan));
    EXPECT_DOUBLE_EQ(displacementAt(take, 15), (9.5 + 19.25) / 2);
    EXPECT_DOUBLE_EQ(displacementAt(take, -5), 0);
    EXPECT_DOUBLE_EQ(displacementAt(take, 9000), -3);
}

TEST(ScratchFlow, TheRenderPlaysTheWaveWhereTheFlowMovesIt) {
    const std::vector<float> wave = tone(44100 * 2, 441);
    // v(t) = t: the record turns at normal speed for a second.
    const std::vector<FlowRecord> forward = {{0, 0}, {1000, 1000}};
    const std::vector<int16_t> out = renderScratch(wave, forward, 0, 1000, 32767);
    ASSERT_EQ(out.size(), 44100u * 2);
    EXPECT_NEAR(frequencyOf(out.data() + 2 * 4410, 44100 - 4410), 441, 10);
    // Both channels carry the one sound, to the last pair (the two share one buffer while rendering).
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << i;
    int lastPeak = 0;
    for (size_t i = out.size() - 882; i < out.size(); ++i) lastPeak = std::max(lastPeak, std::abs(int(out[i])));
    EXPECT_GT(lastPeak, 8000);  // the end still sounds
    // Twice the speed: twice the pitch; half the volume: about half the level.
    const std::vector<int16_t> fast = renderScratch(wave, forward, 0, 2000, 32767);
    EXPECT_NEAR(frequencyOf(fast.data() + 2 * 4410, 44100 - 4410), 882, 20);
    // A flow that stands still falls silent; volume 0 is silent from the start.
    const std::vector<int16_t> still = renderScratch(wave, {{0, 500}, {1000, 500}}, 0, 1000, 32767);
    for (size_t i = still.size() - 882; i < still.size(); ++i) ASSERT_LE(std::abs(still[i]), 2);
    for (int16_t s : renderScratch(wave, forward, 0, 1000, 0)) ASSERT_EQ(s, 0);
    EXPECT_TRUE(renderScratch(wave, {}, 0, 1000, 32767).empty());
    EXPECT_TRUE(renderScratch({}, forward, 0, 1000, 32767).empty());
    // A take of more than half an hour (a damaged time stamp) renders nothing.
    EXPECT_TRUE(renderScratch(wave, {{0, 0}, {INT32_MAX, 5}}, 0, 1000, 32767).empty());
}

class ScratchLibrary : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        root_.writeNative("take.wav", waveFile(tone(44100, 441)));  // 1000 ms
    }
    void TearDown() override {
        while (scratchDeleteBitmap()) {
        }
        gui::shutdown();
    }
};

TEST_F(ScratchLibrary, ThePictureShowsTheWaveAndOnlyTheLatestLine) {
    const int32_t dc = scratchCreateBitmap(100, 50);
    ASSERT_NE(dc, 0);
    ASSERT_EQ(scratchLoadWave("c:\\take.wav"), 1);
    scratchRGB(255, 0, 0);
    ASSERT_EQ(scratchDrawWave(), 1);
    scratchDeleteWave();  // the picture stays
    EXPECT_EQ(gdi::getPixel(dc, 50, 25), 0x0000FFu);
    scratchRGB(0, 255, 0);
    scratchDrawLine(30, 0);
    EXPECT_EQ(gdi::getPixel(dc, 30, 1), 0x00FF00u);
    scratchDrawLine(60, 0);
    EXPECT_NE(gdi::getPixel(dc, 30, 1), 0x00FF00u);
    EXPECT_EQ(gdi::getPixel(dc, 60, 1), 0x00FF00u);
    // The line is the whole column, first and last rows included, and no wider.
    for (int32_t y = 0; y < 50; ++y) ASSERT_EQ(gdi::getPixel(dc, 60, y), 0x00FF00u) << y;
    EXPECT_NE(gdi::getPixel(dc, 59, 0), 0x00FF00u);
    EXPECT_NE(gdi::getPixel(dc, 61, 49), 0x00FF00u);
    int32_t l = -1, t = -1, w = 0, h = 0;
    ASSERT_EQ(scratchGetLineUpdate(&l, &t, &w, &h), 1);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    // A second picture; selecting the first and deleting it leaves the second.
    const int32_t other = scratchCreateBitmap(20, 20);
    ASSERT_NE(other, 0);
    ASSERT_EQ(scratchSelectBitmap(dc), 1);
    ASSERT_EQ(scratchDeleteBitmap(), 1);
    EXPECT_EQ(scratchSelectBitmap(dc), 0);
    EXPECT_EQ(scratchSelectBitmap(other), 1);
    EXPECT_EQ(scratchDrawLine(5, 0), 1);
}

TEST_F(ScratchLibrary, APenStrokeBecomesAFlowInTimeOrder) {
    ASSERT_NE(scratchCreateBitmap(100, 40), 0);
    ASSERT_EQ(scratchLoadWave("c:\\take.wav"), 1);
    scratchDrawLine(50, 0);
    ASSERT_EQ(scratchStartPoint("c:\\stroke.flo"), 1);
    // y 0..40 is 0..4000 ms; x from the thread column is the displacement: 10 columns of
    // 100 are a tenth of the 1000 ms wave, 100 ms at speed 1000 (200 ms at speed 500).
    ASSERT_EQ(scratchDrawPoint(60, 10, 1000), 1);
    ASSERT_EQ(scratchDrawPoint(50, 0, 1000), 1);
    ASSERT_EQ(scratchDrawPoint(40, 20, 500), 1);
    ASSERT_EQ(scratchStopPoint("c:\\stroke.flo"), 1);
    const auto flow = parseFlow(bytesOf(root_.readNative("stroke.flo")));
    ASSERT_TRUE(flow);
    const std::vector<FlowRecord> expected = {{0, 0}, {1000, 100}, {2000, -200}};
    EXPECT_EQ(*flow, expected);
    // The flow drawn back for the thread column.
    ASSERT_EQ(scratchStartFlow("c:\\stroke.flo"), 1);
    scratchRGB(0, 0, 255);
    ASSERT_EQ(scratchDrawFlow(50, 0, 1000, 176400), 1);
    scratchStopFlow();
    EXPECT_EQ(scratchStartFlow("c:\\missing.flo"), 0);
}

// Moving the thread line alone redraws only its old and new columns: after moves across
// the wave, the flow curve and a pen stroke the picture equals one drawn with the line
// placed once.
TEST_F(ScratchLibrary, AMovedLineLeavesThePictureAsAFreshDrawing) {
    auto paint = [](bool moves) {
        const int32_t dc = scratchCreateBitmap(120, 60);
        EXPECT_NE(dc, 0);
        EXPECT_EQ(scratchLoadWave("c:\\take.wav"), 1);
        scratchRGB(255, 0, 0);
        scratchDrawWave();
        scratchRGB(0, 0, 255);
        EXPECT_EQ(scratchStartFlow("c:\\take.flo"), 1);
        scratchDrawFlow(50, 0, 1000, 176400);
        scratchStopFlow();
        scratchRGB(0, 255, 0);
        if (moves)  // the fresh drawing places its line only at the end
            for (int32_t x : {40, 60, -1, 200, 59, 60}) scratchDrawLine(x, 0);
        scratchRGB(255, 255, 0);
        scratchStartPoint("c:\\stroke.flo");
        for (int32_t x : {20, 60, 100}) scratchDrawPoint(x, x / 2, 1000);  // across the line
        scratchStopPoint("c:\\stroke.flo");
        scratchRGB(0, 255, 0);
        if (moves)
            for (int32_t x : {61, 10, 119, 0, 33}) scratchDrawLine(x, 0);
        else
            scratchDrawLine(33, 0);
        std::vector<gdi::ColorRef> px;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 120; ++x) px.push_back(gdi::getPixel(dc, x, y));
        return px;
    };
    scratch::writeFlow("c:\\take.flo", {{0, 0}, {2000, 300}, {4000, -200}});
    const std::vector<gdi::ColorRef> moved = paint(true), once = paint(false);
    EXPECT_EQ(moved, once);
    EXPECT_EQ(moved[size_t(5 * 120 + 33)], 0x00FF00u);  // the line, where it ended
}

TEST_F(ScratchLibrary, TheCursorAccumulatesAndARecordingWritesTheTake) {
    ASSERT_EQ(scratchStartAbsoluteCursor(10, 10, 90, 90, 1000), 1);
    gui::headless::relativeMotion(100, 3);
    EXPECT_EQ(scratchGetAbsoluteCursorX(), 100);
    ASSERT_EQ(scratchStartRecord("c:\\rec.flo"), 1);
    gui::headless::relativeMotion(-250, 0);
    EXPECT_EQ(scratchGetAbsoluteCursorX(), -150);
    ASSERT_EQ(scratchStopRecord(), 1);
    EXPECT_EQ(scratchStopRecord(), 0);
    scratchStopAbsoluteCursor();
    const auto flow = parseFlow(bytesOf(root_.readNative("rec.flo")));
    ASSERT_TRUE(flow);
    ASSERT_GE(flow->size(), 2u);
    EXPECT_EQ(flow->back().v, -150.0f);
    for (size_t i = 1; i < flow->size(); ++i) EXPECT_GE((*flow)[i].t, (*flow)[i - 1].t);
}

TEST_F(ScratchLibrary, TheRenderIsAWaveFileWhenTheCallReturns) {
    root_.writeNative("take.flo", std::string(reinterpret_cast<const char*>(flowBytes({{0, 0}, {500, 500}}).data()), 16));
    root_.writeNative("out.wav", "the last take");
    ASSERT_EQ(scratchSaveAudioStreamWithVolume("c:\\take.wav", "c:\\out.wav", "c:\\take.flo", 100, 1000, 16000), 1);
    const std::string out = root_.readNative("out.wav");
    const wav::HeaderInfo h = wav::readHeader(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    ASSERT_EQ(h.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(h.format, wav::pcmFormat(44100, 2, 16));
    EXPECT_EQ(h.dataSize, 22050u * 4);
    // The file holds the render of the same take, sample for sample, and nothing after it.
    const std::optional<std::vector<float>> wave = snd::decodeMono(bytesOf(root_.readNative("take.wav")), 44100);
    ASSERT_TRUE(wave);
    const std::vector<int16_t> rendered = renderScratch(*wave, {{0, 0}, {500, 500}}, 100, 1000, 16000);
    ASSERT_EQ(out.size(), h.dataOffset + rendered.size() * 2);
    EXPECT_EQ(std::memcmp(out.data() + h.dataOffset, rendered.data(), rendered.size() * 2), 0);
    // A wave that is no wave, or a malformed flow: nothing is written.
    root_.writeNative("bad.flo", std::string(reinterpret_cast<const char*>(flowBytes({{5, NAN}}).data()), 8));
    EXPECT_EQ(scratchSaveAudioStreamWithVolume("c:\\take.wav", "c:\\none.wav", "c:\\bad.flo", 0, 1000, 100), 0);
    EXPECT_EQ(scratchSaveAudioStreamWithVolume("c:\\take.flo", "c:\\none.wav", "c:\\take.flo", 0, 1000, 100), 0);
    EXPECT_FALSE(root_.existsNative("none.wav"));
}

// The library keeps its decode and render buffers from one render to the next: each render
// in a row, longer or shorter than the one before, must still be exactly a fresh render of its
// own take, with nothing of an earlier wave or an earlier output's tail.
TEST_F(ScratchLibrary, RendersInARowEachEqualAFreshRenderOfTheirOwnTake) {
    root_.writeNative("short.wav", waveFile(tone(11025, 1200)));  // 250 ms
    struct Take {
        const char* wave;
        std::vector<FlowRecord> flow;
        int32_t start, speed, volume;
    };
    // The short wave's take plays on past its end, where a leftover of the long wave would sound.
    const Take takes[] = {
        {"take.wav", {{0, 0}, {900, 900}}, 0, 1000, 20000},
        {"short.wav", {{0, 0}, {300, 600}}, 50, 1000, 20000},
        {"take.wav", {{0, 0}, {200, 150}, {700, -100}}, 400, 1500, 32767},
        {"take.wav", {{0, 0}, {120, 120}}, 0, 1000, 20000},
    };
    for (const Take& t : takes) {
        SCOPED_TRACE(std::string(t.wave) + " for " + std::to_string(t.flow.back().t) + " ms");
        const std::vector<uint8_t> flow = flowBytes(t.flow);
        root_.writeNative("row.flo", std::string(flow.begin(), flow.end()));
        ASSERT_EQ(scratchSaveAudioStreamWithVolume((std::string("c:\\") + t.wave).c_str(), "c:\\row.wav",
                                                   "c:\\row.flo", t.start, t.speed, t.volume),
                  1);
        const std::optional<std::vector<float>> wave =
            snd::decodeMono(bytesOf(root_.readNative(t.wave)), 44100);
        ASSERT_TRUE(wave);
        const std::vector<int16_t> fresh = renderScratch(*wave, t.flow, t.start, t.speed, t.volume);
        ASSERT_EQ(fresh.size(), size_t(t.flow.back().t) * 441 / 10 * 2);
        const std::string out = root_.readNative("row.wav");
        const wav::HeaderInfo h =
            wav::readHeader(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
        ASSERT_EQ(h.status, wav::HeaderStatus::Ok);
        ASSERT_EQ(h.dataSize, fresh.size() * 2);
        ASSERT_EQ(out.size(), h.dataOffset + fresh.size() * 2);
        EXPECT_EQ(std::memcmp(out.data() + h.dataOffset, fresh.data(), fresh.size() * 2), 0);
    }
}

}  // namespace
}  // namespace yx::scratch
