// The library's functions over one process-wide state: the pictures by their device
// contexts, the current one, the wave, the flow being drawn, the stroke, the recording, the
// absolute cursor and the render's buffers.
#include "outside/scratch/scratch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/scratch/flow.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/sync.h"

namespace {

using namespace yx;
using scratch::FlowRecord;
using Clock = std::chrono::steady_clock;

// A pixel position in a picture; the curve and the stroke keep theirs so that `compose` can draw
// them again.
struct Point {
    int32_t x, y;
};

// The shown picture `dc` is always `baseDc` (the wave layer with the flow curve and the
// stroke) plus the thread line, so moving the line alone restores one column from the base
// and draws the new one.
struct Picture {
    // `dc` is the handle callers get and the key in `State::pictures`. `layerDc` holds only the
    // wave envelope. `baseDc` holds that layer plus the curve and the stroke, and it is what a
    // moved thread line is restored from.
    gdi::HDC dc = 0, layerDc = 0, baseDc = 0;
    gdi::HBITMAP bitmap = 0, layer = 0, base = 0;
    // The objects each DC held before its bitmap was selected, put back by `freePicture` so that
    // the bitmaps are no longer selected when they are deleted.
    gdi::HGDIOBJ oldBitmap = 0, oldLayer = 0, oldBase = 0;
    int32_t width = 0, height = 0;
    // -1 means no line. Any column outside 0..width-1 is skipped by both line functions, so an x
    // of -1 or 200 simply hides the line.
    int32_t lineX = -1;
    gdi::ColorRef lineColour = 0, curveColour = 0, strokeColour = 0;
    std::vector<Point> curve, stroke;
};

// The render's decoded wave and its output, kept from one render to the next so that a
// repeated render writes into pages it has touched before. Any thread may call the export,
// so renders take turns on the lock; it is never held with `State::m`.
struct RenderBuffers {
    // Buffers above this are freed after their render, so one long take does not hold its
    // memory for the rest of the run (16 MB: a take of about 95 s).
    static constexpr size_t kKeepBytes = size_t(16) << 20;
    std::mutex m;
    std::vector<float> wave;
    std::vector<int16_t> pcm;

    // `clear` would keep the capacity, so swapping with an empty vector is what releases it. 16 MB
    // is 4,194,304 floats, about 95 s of mono at 44.1 kHz, and the same for stereo 16-bit frames.
    void trim() {
        if (wave.capacity() * sizeof(float) > kKeepBytes) std::vector<float>().swap(wave);
        if (pcm.capacity() * sizeof(int16_t) > kKeepBytes) std::vector<int16_t>().swap(pcm);
    }
};

// `m` guards the pictures, the wave, the flow and the stroke. The cursor is atomic and the
// recording uses `recordLock`, so the record thread never takes `m`.
struct State {
    std::mutex m;
    // COLORREF order, 0x00BBGGRR; white until the first `scratchRGB`.
    gdi::ColorRef colour = 0x00FFFFFF;
    std::map<gdi::HDC, Picture> pictures;
    gdi::HDC current = 0;
    std::vector<float> wave;  // mono at 44.1 kHz
    double waveMs = 0;        // the last wave's length, kept after it is freed
    std::vector<FlowRecord> flow;
    bool strokeOn = false;
    std::vector<FlowRecord> strokeRecords;
    // The absolute cursor and the recording.
    std::atomic<int64_t> cursorX{0};
    std::atomic<bool> cursorOn{false};
    std::atomic<bool> recording{false};
    std::mutex recordLock;
    std::vector<FlowRecord> recordRecords;
    std::string recordPath;
    Clock::time_point recordStart;
    sys::Thread recorder;
    RenderBuffers render;
};

// A function-local static, built on first use; the record thread's lambda may keep a reference to
// it.
State& state() {
    static State s;
    return s;
}

// The caller must hold `s.m`. Returns null when no picture is current or the current one was
// deleted.
Picture* currentLocked(State& s) {
    auto it = s.pictures.find(s.current);
    return it == s.pictures.end() ? nullptr : &it->second;
}

// `lineTo` leaves out its end pixel, so `setPixel` adds it. For a single point, `lineTo` draws
// nothing and only that pixel is set. The pen is selected out again before it is deleted.
void drawPolyline(gdi::HDC dc, const std::vector<Point>& points, gdi::ColorRef c) {
    if (points.empty()) return;
    const gdi::HPEN pen = gdi::createPen(gdi::PS_SOLID, 1, c);
    const gdi::HGDIOBJ old = gdi::selectObject(dc, pen);
    gdi::moveTo(dc, points[0].x, points[0].y);
    for (const Point& p : points) gdi::lineTo(dc, p.x, p.y);
    gdi::setPixel(dc, points.back().x, points.back().y, c);
    gdi::selectObject(dc, old);
    gdi::deleteObject(pen);
}

// The thread line: the whole column, filled in one pass (the pixels a pen line from the top
// to the bottom row, with its end point, would set).
void drawThreadLine(Picture& p) {
    // The rectangle's right edge is exclusive, so this is exactly one column wide.
    if (p.lineX >= 0 && p.lineX < p.width) gdi::fillSolid(p.dc, {p.lineX, 0, p.lineX + 1, p.height}, p.lineColour);
}

// The wave layer, then the flow curve and the stroke (the base), then the thread line.
void compose(Picture& p) {
    // The base is rebuilt from the layer first, so an old curve or stroke vanishes. The line is
    // drawn only into `dc`, never into the base, which is what lets `moveThreadLine` erase it by
    // copying one column back.
    gdi::bitBlt(p.baseDc, 0, 0, p.width, p.height, p.layerDc, 0, 0, gdi::SRCCOPY);
    drawPolyline(p.baseDc, p.curve, p.curveColour);
    drawPolyline(p.baseDc, p.stroke, p.strokeColour);
    gdi::bitBlt(p.dc, 0, 0, p.width, p.height, p.baseDc, 0, 0, gdi::SRCCOPY);
    drawThreadLine(p);
}

// The thread line alone moves to column x.
void moveThreadLine(Picture& p, int32_t x) {
    // The old column is copied back from the base, which also brings back any wave, curve or
    // stroke pixels the line covered.
    if (p.lineX >= 0 && p.lineX < p.width) gdi::bitBlt(p.dc, p.lineX, 0, 1, p.height, p.baseDc, p.lineX, 0, gdi::SRCCOPY);
    p.lineX = x;
    drawThreadLine(p);
}

void freePicture(Picture& p) {
    gdi::selectObject(p.dc, p.oldBitmap);
    gdi::selectObject(p.layerDc, p.oldLayer);
    gdi::selectObject(p.baseDc, p.oldBase);
    gdi::deleteObject(p.bitmap);
    gdi::deleteObject(p.layer);
    gdi::deleteObject(p.base);
    gdi::deleteDC(p.dc);
    gdi::deleteDC(p.layerDc);
    gdi::deleteDC(p.baseDc);
}

void pollCursor(State& s) {
    // Only while the cursor is on is motion taken. Both the record thread and callers poll, and
    // `fetch_add` keeps their additions from being lost.
    if (s.cursorOn.load(std::memory_order_acquire)) s.cursorX.fetch_add(gui::takeRelativeMotion().x, std::memory_order_acq_rel);
}

// A null path becomes an empty string for log messages.
std::string text(const char* p) { return p ? std::string(p) : std::string(); }

// The time is taken before the lock, at the moment of the poll. It is clamped at INT32_MAX ms.
// Records past `kMaxFlowRecords` are dropped.
void appendRecord(State& s) {
    pollCursor(s);
    const int64_t t = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.recordStart).count();
    std::lock_guard<std::mutex> g(s.recordLock);
    if (s.recordRecords.size() < scratch::kMaxFlowRecords)
        s.recordRecords.push_back({int32_t(std::min<int64_t>(t, INT32_MAX)), float(s.cursorX.load(std::memory_order_acquire))});
}

}  // namespace

SCRATCH_API int32_t scratchRGB(int32_t r, int32_t g, int32_t b) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    // Each channel is clamped to 0..255 and red goes in the low byte: (255, 0, 0) gives 0x0000FF,
    // and 300 acts as 255.
    s.colour = gdi::ColorRef(std::clamp(r, 0, 255) | std::clamp(g, 0, 255) << 8 | std::clamp(b, 0, 255) << 16);
    return 1;
}

SCRATCH_API int32_t scratchCreateBitmap(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return 0;
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture p;
    p.width = width;
    p.height = height;
    gdi::DibInfo info;
    info.width = width;
    // A negative height makes the DIB top-down, so row 0 is the top row.
    info.height = -height;
    p.dc = gdi::createCompatibleDC();
    p.layerDc = gdi::createCompatibleDC();
    p.baseDc = gdi::createCompatibleDC();
    p.bitmap = gdi::createDibSection(info);
    p.layer = gdi::createDibSection(info);
    p.base = gdi::createDibSection(info);
    // If any of the six objects failed, those that were made are freed and no picture is kept.
    if (!p.dc || !p.layerDc || !p.baseDc || !p.bitmap || !p.layer || !p.base) {
        for (gdi::HBITMAP b : {p.bitmap, p.layer, p.base})
            if (b) gdi::deleteObject(b);
        for (gdi::HDC d : {p.dc, p.layerDc, p.baseDc})
            if (d) gdi::deleteDC(d);
        return 0;
    }
    p.oldBitmap = gdi::selectObject(p.dc, p.bitmap);
    p.oldLayer = gdi::selectObject(p.layerDc, p.layer);
    p.oldBase = gdi::selectObject(p.baseDc, p.base);
    // The layer starts black; `compose` then fills the base and `dc` from it.
    gdi::fillSolid(p.layerDc, {0, 0, width, height}, 0);
    compose(p);
    // A new picture becomes the current one at once.
    s.current = p.dc;
    s.pictures[p.dc] = std::move(p);
    return s.current;
}

SCRATCH_API int32_t scratchDeleteBitmap() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture* p = currentLocked(s);
    if (!p) return 0;
    freePicture(*p);
    s.pictures.erase(s.current);
    // Other pictures stay, but drawing calls return 0 until `scratchSelectBitmap` chooses one.
    s.current = 0;
    return 1;
}

SCRATCH_API int32_t scratchSelectBitmap(int32_t hdc) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    // An unknown handle leaves the current picture as it was.
    if (!s.pictures.count(hdc)) return 0;
    s.current = hdc;
    return 1;
}

SCRATCH_API int32_t scratchLoadWave(const char* path) {
    // The file is read and decoded before the lock is taken, so drawing calls are not held up by
    // file input.
    const std::optional<std::vector<uint8_t>> bytes = path ? sys::readWholeFile(path) : std::nullopt;
    std::optional<std::vector<float>> wave = bytes ? snd::decodeMono(*bytes, 44100) : std::nullopt;
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    if (!wave) {
        sys::debugLog("scratch: the wave cannot be used: " + text(path));
        // `waveMs` keeps the last good length, so strokes still scale by it.
        s.wave.clear();
        return 0;
    }
    s.wave = std::move(*wave);
    // 44.1 samples per ms: 44100 samples give 1000 ms.
    s.waveMs = double(s.wave.size()) / 44.1;
    return 1;
}

SCRATCH_API int32_t scratchDrawWave() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture* p = currentLocked(s);
    if (!p) return 0;
    gdi::fillSolid(p->layerDc, {0, 0, p->width, p->height}, 0);
    const size_t n = s.wave.size();
    if (n > 0) {
        // `mid` is the zero row, at half the height: for height 50 it is 24.5, sample 1 maps to
        // row 0 and sample -1 to row 49.
        const double mid = (p->height - 1) / 2.0;
        for (int32_t c = 0; c < p->width; ++c) {
            // Column c covers samples [a, b) in proportion. With 44100 samples over 100 columns,
            // column 50 covers 22050..22490. `b` is at least `a + 1`, so a wave shorter than the
            // picture still gives every column one sample.
            const size_t a = n * size_t(c) / size_t(p->width), b = std::max(a + 1, n * size_t(c + 1) / size_t(p->width));
            // Starting both at 0 makes every column cross the zero row: round(24.5) is 25, the row
            // the red pixel is found in at height 50.
            float lo = 0, hi = 0;
            for (size_t i = a; i < b && i < n; ++i) {
                lo = std::min(lo, s.wave[i]);
                hi = std::max(hi, s.wave[i]);
            }
            drawPolyline(p->layerDc,
                         {{c, kit::saturatingCast<int32_t>(std::round(mid - hi * mid))},
                          {c, kit::saturatingCast<int32_t>(std::round(mid - lo * mid))}},
                         s.colour);
        }
    }
    // Recomposed so that the new layer shows under the existing curve, stroke and line.
    compose(*p);
    return 1;
}

SCRATCH_API int32_t scratchDeleteWave() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    s.wave.clear();
    // Only the samples are freed; the drawn layer and `waveMs` stay.
    s.wave.shrink_to_fit();
    return 1;
}

SCRATCH_API int32_t scratchDrawLine(int32_t x, int32_t) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture* p = currentLocked(s);
    if (!p) return 0;
    // The line takes the colour current at each call; y is not used.
    p->lineColour = s.colour;
    moveThreadLine(*p, x);
    return 1;
}

namespace {

// Always the whole picture at (0, 0). Null pointers are skipped; with no current picture the sizes
// are 0 and the result is 0.
int32_t updateRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture* p = currentLocked(s);
    if (left) *left = 0;
    if (top) *top = 0;
    if (width) *width = p ? p->width : 0;
    if (height) *height = p ? p->height : 0;
    return p ? 1 : 0;
}

}  // namespace

SCRATCH_API int32_t scratchGetLineUpdate(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
    return updateRect(left, top, width, height);
}

SCRATCH_API int32_t scratchGetFlowUpdate(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
    return updateRect(left, top, width, height);
}

SCRATCH_API int32_t scratchStartFlow(const char* path) {
    std::optional<std::vector<FlowRecord>> flow = path ? scratch::readFlow(path) : std::nullopt;
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    // A failed read empties the flow, so the next `scratchDrawFlow` draws no curve.
    s.flow = flow ? std::move(*flow) : std::vector<FlowRecord>{};
    // Stable, so records with equal time stamps keep their file order.
    std::stable_sort(s.flow.begin(), s.flow.end(), [](const FlowRecord& a, const FlowRecord& b) { return a.t < b.t; });
    return flow ? 1 : 0;
}

SCRATCH_API int32_t scratchDrawFlow(int32_t x, int32_t, int32_t speed, int32_t waveBytes) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture* p = currentLocked(s);
    if (!p) return 0;
    p->curve.clear();
    // 176.4 bytes per ms is 44100 frames of 4 bytes (16-bit stereo) per second: 176400 bytes give
    // 1000 ms.
    const double d = double(waveBytes) / 176.4;  // the wave's length in ms
    // With no length or no speed the curve stays empty, and composing then erases the old one.
    if (d > 0 && speed > 0) {
        for (const FlowRecord& r : s.flow) {
            // `v * speed / 1000` is ms of the wave; divided by `d` it is a fraction of the wave,
            // and times the width it is columns. Example: v 100, speed 1000, d 1000, width 100 and
            // x 50 put the point at column 60.
            const double px = x + double(r.v) * speed / 1000.0 / d * p->width;
            const double py = double(r.t) * p->height / scratch::kStrokeSpanMs;
            p->curve.push_back({kit::saturatingCast<int32_t>(std::clamp(px, -1e6, 1e6)),
                                kit::saturatingCast<int32_t>(std::clamp(py, -1e6, 1e6))});
        }
    }
    p->curveColour = s.colour;
    compose(*p);
    return 1;
}

SCRATCH_API int32_t scratchStopFlow() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    // Only the records go; the curve already drawn stays in the picture.
    s.flow.clear();
    return 1;
}

SCRATCH_API int32_t scratchStartPoint(const char*) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    // The path is not used here; `scratchStopPoint` takes the one to write.
    s.strokeOn = true;
    s.strokeRecords.clear();
    if (Picture* p = currentLocked(s)) {
        p->stroke.clear();
        // The colour is fixed when the stroke starts; later `scratchRGB` calls do not change it.
        p->strokeColour = s.colour;
    }
    return 1;
}

SCRATCH_API int32_t scratchDrawPoint(int32_t x, int32_t y, int32_t speed) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.m);
    Picture* p = currentLocked(s);
    // Needs a running stroke, a picture, a positive speed and a known wave length.
    if (!s.strokeOn || !p || speed <= 0 || s.waveMs <= 0) return 0;
    // The inverse of `scratchDrawFlow`'s row mapping: y 10 of height 40 over the 4 s span is 1000
    // ms.
    const double t = double(y) * scratch::kStrokeSpanMs / p->height;
    const double v = double(x - std::max(p->lineX, 0)) * s.waveMs / p->width * 1000.0 / speed;
    if (s.strokeRecords.size() < scratch::kMaxFlowRecords)
        s.strokeRecords.push_back({kit::saturatingCast<int32_t>(std::clamp(t, -1e9, 1e9)), float(v)});
    // Drawn at once: the segment from the previous point.
    const Point from = p->stroke.empty() ? Point{x, y} : p->stroke.back();
    p->stroke.push_back({x, y});
    // The segment goes into both the base and `dc`, so no compose is needed per point and a later
    // line move restores the stroke along with the column.
    drawPolyline(p->baseDc, {from, {x, y}}, p->strokeColour);
    drawPolyline(p->dc, {from, {x, y}}, p->strokeColour);
    return 1;
}

SCRATCH_API int32_t scratchStopPoint(const char* path) {
    State& s = state();
    std::vector<FlowRecord> records;
    {
        std::lock_guard<std::mutex> l(s.m);
        // A second stop, or one with no start, returns 0.
        if (!s.strokeOn) return 0;
        s.strokeOn = false;
        records = std::move(s.strokeRecords);
        // A moved-from vector has no guaranteed contents, so it is cleared to a known empty state.
        s.strokeRecords.clear();
    }
    // Points may be drawn out of time order; the file is always written in time order. Sorting and
    // writing happen outside `m`.
    std::stable_sort(records.begin(), records.end(), [](const FlowRecord& a, const FlowRecord& b) { return a.t < b.t; });
    return path && scratch::writeFlow(path, records) ? 1 : 0;
}

// The bounds and the scale are not used; X is only the motion gathered since this call, starting
// from 0.
SCRATCH_API int32_t scratchStartAbsoluteCursor(int32_t, int32_t, int32_t, int32_t, int32_t) {
    State& s = state();
    gui::takeRelativeMotion();  // motion from before the start does not count
    s.cursorX.store(0, std::memory_order_release);
    s.cursorOn.store(true, std::memory_order_release);
    gui::setRelativeMouse(true);
    return 1;
}

SCRATCH_API int32_t scratchGetAbsoluteCursorX() {
    State& s = state();
    pollCursor(s);
    // Clamped from the 64-bit sum into the 32-bit range.
    return int32_t(std::clamp<int64_t>(s.cursorX.load(std::memory_order_acquire), INT32_MIN, INT32_MAX));
}

SCRATCH_API int32_t scratchStopAbsoluteCursor() {
    State& s = state();
    // Polled once more before switching off so the last motion still counts.
    pollCursor(s);
    s.cursorOn.store(false, std::memory_order_release);
    gui::setRelativeMouse(false);
    return 1;
}

SCRATCH_API int32_t scratchStartRecord(const char* path) {
    State& s = state();
    // A running recording is stopped and written to its own path first; if none is running the 0
    // result is ignored.
    scratchStopRecord();
    if (!path) return 0;
    {
        std::lock_guard<std::mutex> g(s.recordLock);
        s.recordRecords.clear();
        s.recordPath = path;
        s.recordStart = Clock::now();
    }
    // Set before the first record and before the thread starts, because the thread's loop runs
    // only while it holds.
    s.recording.store(true, std::memory_order_release);
    appendRecord(s);
    // A record at least every 10 ms.
    return s.recorder.start(
               [&s] {
                   while (s.recording.load(std::memory_order_acquire)) {
                       sys::sleepMs(5);
                       appendRecord(s);
                   }
               },
               sys::ThreadPriority::AboveNormal, "scratch record")
               ? 1
               : 0;
}

SCRATCH_API int32_t scratchStopRecord() {
    State& s = state();
    // `exchange` lets only one caller stop a recording; any other gets 0.
    if (!s.recording.exchange(false, std::memory_order_acq_rel)) return 0;
    // Joining before the final record keeps the thread's last record from landing after it, so the
    // time stamps never go backwards.
    s.recorder.join();
    // The closing record holds the cursor as it is at the stop.
    appendRecord(s);
    std::vector<FlowRecord> records;
    std::string path;
    {
        std::lock_guard<std::mutex> g(s.recordLock);
        records = std::move(s.recordRecords);
        s.recordRecords.clear();
        path = s.recordPath;
    }
    return scratch::writeFlow(path, records) ? 1 : 0;
}

SCRATCH_API int32_t scratchSaveAudioStreamWithVolume(const char* wavePath, const char* outPath, const char* flowPath,
                                                     int32_t start, int32_t speed, int32_t volume) {
    // Null paths write nothing.
    if (!wavePath || !outPath || !flowPath) return 0;
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(wavePath);
    const std::optional<std::vector<FlowRecord>> flow = scratch::readFlow(flowPath);
    RenderBuffers& b = state().render;
    // The buffers are shared by every render, so renders take turns here. The files were already
    // read outside this lock.
    std::lock_guard<std::mutex> l(b.m);
    // `decodeMonoInto` decodes into the kept buffer, so its capacity is reused.
    const bool decoded = bytes && snd::decodeMonoInto(*bytes, 44100, b.wave);
    if (!decoded || !flow) {
        b.trim();
        sys::debugLog("scratch: nothing to render from " + text(wavePath) + " and " + text(flowPath));
        return 0;
    }
    // The output runs to the flow's last time stamp: a flow ending at 500 ms gives 22050 stereo
    // frames, 88200 data bytes.
    scratch::renderScratchInto(b.wave, *flow, start, speed, volume, b.pcm);
    // The render is a work file: its caller hands it on at once and makes it again for the
    // next take, so it is renamed into place whole but not flushed.
    const bool saved = snd::saveWave(outPath, b.pcm, 44100, 2, snd::WaveSave::WorkFile);
    // Trimmed after saving, so a long take's buffers are dropped but short ones stay for the next
    // render.
    b.trim();
    return saved ? 1 : 0;
}
