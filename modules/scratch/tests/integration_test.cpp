// The scratch tool over the real outside libraries, loaded by name as the module loads them,
// on the headless screen and the virtual sound device: the host's InitScratch and
// ScratchStart, live scratching by scripted relative motion, a recorded take smoothed onto
// the grid, and a saved take reported to the host.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>

#include "modules/scratch/tests/scratch_fixture.h"
#include "outside/scratch/flow.h"
#include "platform/gui/draw/gdi.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/library.h"
#include "platform/wav/wav_header.h"

namespace yx::scratchtool::testing {
namespace {

// Loaded once and kept for the process's life, as the program keeps the engine loaded.
ScratchLibraries& loadedOnce() {
    static ScratchLibraries* l = [] {
        sys::setLibrarySearchFolder(YX_SCRATCH_LIBRARY_DIR);
        return loadedLibraries().release();
    }();
    return *l;
}

class ScratchIntegration : public ScratchFixture {
  protected:
    ScratchIntegration() : ScratchFixture(&loadedOnce(), false) {}
    void SetUp() override {
        snd::selectBackend(snd::BackendKind::Virtual);
        snd::virtualBackend().reset();
        // A 2 s chirp, so positions can be told apart, and a 4 s flow.
        std::vector<int16_t> chirp(44100 * 2);
        for (std::size_t i = 0; i < chirp.size(); ++i) {
            const double t = static_cast<double>(i) / 44100;
            chirp[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * (200 + 400 * t) * t));
        }
        ASSERT_TRUE(snd::saveWave(wave, chirp, 44100, 1));
        std::vector<scratch::FlowRecord> flow;
        for (int t = 0; t <= 4000; t += 10) flow.push_back({t, static_cast<float>(t) / 4});
        ASSERT_TRUE(scratch::writeFlow(flo, flow));
        window().init(*scenes_.AktuelleForm, scene(), "YX_SCRATCH");
        window().Start();
        std::string w = wave, f = flo, t = tmp;
        int32_t column = 0, pitch = 500;
        obj_->InitScratch(w, f, t, column, pitch);
        obj_->ScratchStart();
        ASSERT_TRUE(scenes_.LiveCursorAn);
    }
    void TearDown() override { loadedOnce().Sclose(); }
    void command(const char* word) {
        std::string w = word, v;
        module::BefehlAusfuehren(ctx_, w, v);
    }
    // One scene tick after a scripted relative move, with 10 ms of the device's clock.
    void tick(int dx) {
        gui::headless::relativeMotion(dx, 0);
        scenes_.SzenenTick();
        snd::virtualBackend().advanceFrames(441);
    }
    // Ticks with motion until `done` holds, bounded generously; the outside libraries'
    // threads run on the system clock.
    template <class F>
    bool tickUntil(int dx, F&& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            tick(dx);
            if (done()) return true;
            sys::sleepMs(2);
        }
        return false;
    }

    std::string wave = "c:\\Yaxo\\Module\\chirp.wav", flo = "c:\\Yaxo\\Module\\test.flo",
                tmp = "c:\\Yaxo\\Module\\temp.flo";
};

TEST_F(ScratchIntegration, LiveMotionSoundsRecordedTakesAreSmoothedAndSavedTakesReported) {
    EXPECT_NE(window().BildDC, 0);
    EXPECT_EQ(sys::readWholeFile(tmp), sys::readWholeFile(flo));
    // Live: a second of motion, tick by tick, makes the voice sound.
    command("livescratchkey");
    ASSERT_TRUE(ctx_.LiveScratchLaeuft);
    int peak = 0;
    EXPECT_TRUE(tickUntil(10, [&] {
        for (int16_t s : snd::virtualBackend().takeRecorded()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak > 1000;
    })) << peak;
    EXPECT_NE(element("TURNTABLECENTER_R").startwert, 0);
    command("livescratchkey");
    EXPECT_FALSE(ctx_.LiveScratchLaeuft);
    EXPECT_FALSE(scenes_.LiveCursorAn);

    // Recorded: on, motion, off gives a working flow on the 10 ms grid.
    command("recscratchkey");
    ASSERT_TRUE(ctx_.RecScratchLaeuft);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(tickUntil(-7, [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(800); }));
    command("recscratchkey");
    EXPECT_FALSE(ctx_.RecScratchLaeuft);
    auto take = scratch::readFlow(tmp);
    ASSERT_TRUE(take);
    ASSERT_GE(take->size(), 23u);
    EXPECT_NE(sys::readWholeFile(tmp), sys::readWholeFile(flo));
    for (std::size_t i = 0; i < take->size(); ++i) ASSERT_EQ((*take)[i].t, static_cast<int32_t>(10 * i));
    EXPECT_LT(take->back().v, take->front().v);  // the motion went left

    // Saved: a wave as long as the flow, reported to the host.
    form_->events.clear();
    command("savescratch");
    const std::string out = "c:\\Yaxo\\Module\\savetemp.wav";
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1], "YaxoBefehl|SaveWave|" + out);
    auto bytes = sys::readWholeFile(out);
    ASSERT_TRUE(bytes);
    const wav::HeaderInfo h = wav::readHeader(*bytes);
    ASSERT_EQ(h.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(h.dataOffset + h.dataSize, bytes->size());
    const double ms = static_cast<double>(h.dataSize) / 176.4;
    EXPECT_NEAR(ms, take->back().t, 20);
}

// A live tick copies only the thread line's old and new columns to the window; after a series
// of ticks that move the line back and forth (and off the picture's right edge and back), the
// window shows exactly what a whole fresh copy of the picture shows.
TEST_F(ScratchIntegration, AfterLiveTicksTheWindowEqualsAWholeCopyOfThePicture) {
    command("livescratchkey");
    ASSERT_TRUE(ctx_.LiveScratchLaeuft);
    std::set<Long> columns;
    for (int dx : {40, -90, 15, 250, -7, 3, 0, 1200, -33}) {
        tick(dx);
        columns.insert(window().FadenPos);
    }
    command("livescratchkey");
    EXPECT_GE(columns.size(), 6u);  // the line did move
    const Long w = window().Breite, h = window().Hoehe;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The whole fresh copy: the picture blitted into a new surface of the window's format.
    gdi::DibInfo info;
    info.width = w;
    info.height = -h;
    info.bitCount = 32;
    const gdi::HDC fresh = gdi::createCompatibleDC();
    const gdi::HBITMAP bits = gdi::createDibSection(info);
    const gdi::HGDIOBJ old = gdi::selectObject(fresh, bits);
    ASSERT_TRUE(gdi::bitBlt(fresh, 0, 0, w, h, static_cast<gdi::HDC>(window().BildDC), 0, 0, gdi::SRCCOPY));
    const gdi::HDC shown = gui::getDC(window().hwnd());
    int differing = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (gdi::getPixel(shown, x, y) != gdi::getPixel(fresh, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    gdi::selectObject(fresh, old);
    gdi::deleteObject(bits);
    gdi::deleteDC(fresh);
}

}  // namespace
}  // namespace yx::scratchtool::testing
