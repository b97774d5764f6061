// The scratch tool's libraries as the linked stand-ins (link scratch and ScratchDLL), for
// benchmarks and tests that need no loading by name; the wave length is given.
#pragma once
#include "modules/scratch/scratch_libraries.h"
#include "outside/ScratchDLL/scratch_live.h"
#include "outside/scratch/scratch.h"

namespace yx::scratchtool::testing {

// Each override hands its arguments to the global function of the same name, passing std::string
// paths as c_str; only AWaveDauer answers without the library.
class LinkedLibraries : public ScratchLibraries {
  public:
    // waveBytes is what every AWaveDauer call answers, so a window using these libraries sees
    // waveBytes / 176.4 ms, for example 2000 ms for 352800.
    explicit LinkedLibraries(int32_t waveBytes) : waveBytes_(waveBytes) {}
    Result scratchRGB(int32_t a, int32_t b, int32_t c) override { return ::scratchRGB(a, b, c); }
    Result scratchCreateBitmap(int32_t w, int32_t h) override { return ::scratchCreateBitmap(w, h); }
    Result scratchDeleteBitmap() override { return ::scratchDeleteBitmap(); }
    Result scratchSelectBitmap(int32_t hdc) override { return ::scratchSelectBitmap(hdc); }
    Result scratchLoadWave(const std::string& p) override { return ::scratchLoadWave(p.c_str()); }
    Result scratchDrawWave() override { return ::scratchDrawWave(); }
    Result scratchDeleteWave() override { return ::scratchDeleteWave(); }
    Result scratchDrawLine(int32_t x, int32_t y) override { return ::scratchDrawLine(x, y); }
    // The references go on as pointers, so the library's answer lands in the caller's variables.
    Result scratchGetLineUpdate(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        return ::scratchGetLineUpdate(&l, &t, &w, &h);
    }
    Result scratchGetFlowUpdate(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        return ::scratchGetFlowUpdate(&l, &t, &w, &h);
    }
    Result scratchStartFlow(const std::string& p) override { return ::scratchStartFlow(p.c_str()); }
    // The window passes the position, a 0, the mouse speed and the wave's byte size, in that
    // order.
    Result scratchDrawFlow(int32_t x, int32_t y, int32_t s, int32_t b) override { return ::scratchDrawFlow(x, y, s, b); }
    Result scratchStopFlow() override { return ::scratchStopFlow(); }
    Result scratchStartPoint(const std::string& p) override { return ::scratchStartPoint(p.c_str()); }
    Result scratchDrawPoint(int32_t x, int32_t y, int32_t s) override { return ::scratchDrawPoint(x, y, s); }
    Result scratchStopPoint(const std::string& p) override { return ::scratchStopPoint(p.c_str()); }
    Result scratchStartRecord(const std::string& p) override { return ::scratchStartRecord(p.c_str()); }
    Result scratchStopRecord() override { return ::scratchStopRecord(); }
    // The window passes the cursor box and 1000 as the last value.
    Result scratchStartAbsoluteCursor(int32_t l, int32_t t, int32_t r, int32_t b, int32_t s) override {
        return ::scratchStartAbsoluteCursor(l, t, r, b, s);
    }
    Result scratchGetAbsoluteCursorX() override { return ::scratchGetAbsoluteCursorX(); }
    Result scratchStopAbsoluteCursor() override { return ::scratchStopAbsoluteCursor(); }
    // render passes the start in ms from renderStart, the mouse speed and the volume itself rather
    // than an attenuation.
    Result scratchSaveAudioStreamWithVolume(const std::string& wave, const std::string& out, const std::string& flow,
                                            int32_t start, int32_t speed, int32_t volume) override {
        return ::scratchSaveAudioStreamWithVolume(wave.c_str(), out.c_str(), flow.c_str(), start, speed, volume);
    }
    // The window passes the wave, a start offset that is a multiple of 8, the mouse speed and
    // 32767 minus the volume.
    Result Sinit(const std::string& wave, int32_t start, int32_t speed, int32_t att) override {
        return ::Sinit(wave.c_str(), start, speed, att);
    }
    Result Supdate(int32_t x) override { return ::Supdate(x); }
    Result Sclose() override { return ::Sclose(); }
    // The path is ignored: every wave answers the length given at construction, and no file is
    // read.
    Result AWaveDauer(const std::string&) override { return waveBytes_; }

  private:
    int32_t waveBytes_;
};

}  // namespace yx::scratchtool::testing
