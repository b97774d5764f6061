// The wave views: placement over the element, the drawing colour, the wave drawn into the
// view's own picture, the copy to the window, and the window's mouse and key handlers.
#include "modules/voices/wave_view.h"

#include "modules/automation/yaxo_main.h"
#include "modules/voices/elements.h"
#include "outside/scratch/scratch.h"
#include "platform/gui/draw/gdi.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"

namespace yx::voices {

// ---- the linked scratch library ----

int32_t WaveDrawing::RGB(int32_t r, int32_t g, int32_t b) { return scratchRGB(r, g, b); }
// Each override passes its arguments straight to the scratch library call of the same name and
// returns that call's result.
int32_t WaveDrawing::CreateBitmap(int32_t w, int32_t h) { return scratchCreateBitmap(w, h); }
int32_t WaveDrawing::DeleteBitmap() { return scratchDeleteBitmap(); }
int32_t WaveDrawing::SelectBitmap(int32_t hdc) { return scratchSelectBitmap(hdc); }
int32_t WaveDrawing::LoadWave(const std::string& path) { return scratchLoadWave(path.c_str()); }
int32_t WaveDrawing::DrawWave() { return scratchDrawWave(); }
int32_t WaveDrawing::DeleteWave() { return scratchDeleteWave(); }

WaveDrawing& linkedWaveDrawing() {
    static WaveDrawing d;
    return d;
}

// ---- the view ----

WaveView::~WaveView() { close(); }

// Only stores the scene window and element name; Start reads the geometry later.
void WaveView::init(scenes::SceneWindow&, scenes::HWND szenenHwnd, const std::string& elementName) {
    SzenenHwnd = szenenHwnd;
    ElementName = elementName;
}

namespace {
// A missing or non-numeric value reads as 0.
Long numberOf(const skin::SkinStore& store, const std::string& name, const char* key) {
    Long v = 0;
    return store.GetWert(name, key).toLong(v).isOk() ? v : 0;
}
}  // namespace

// Reads the size and position again on each call. The window is created on the first call and only
// moved and shown on later calls. The old picture is selected before it is deleted, because the
// library deletes only its current picture; a new picture is then made at the current size, drawn
// and copied.
void WaveView::Start() {
    const skin::SkinStore& store = scenes_.store();
    Breite = numberOf(store, ElementName, "width");
    Hoehe = numberOf(store, ElementName, "height");
    const Long left = numberOf(store, ElementName, "left");
    const Long top = numberOf(store, ElementName, "top");
    SetzeZeichenfarbe();
    // The window at the element's rectangle in the scene window, in pixels.
    if (!hwnd_) {
        gui::CreateParams p;
        p.parent = SzenenHwnd;
        p.style = (SzenenHwnd ? gui::WS_CHILD : 0u) | gui::WS_VISIBLE;
        p.rect = {left, top, left + Breite, top + Hoehe};
        p.className = "yx_WaveShow";
        p.proc = [this](scenes::HWND, uint32_t m, intptr_t wp, intptr_t lp) { return handle(m, wp, lp); };
        hwnd_ = gui::createWindow(p);
        gui::setPersistent(hwnd_, true);
    } else {
        gui::moveWindow(hwnd_, left, top, Breite, Hoehe, false);
        gui::showWindow(hwnd_, gui::SW_SHOW);
    }
    if (SzenenHwnd) gui::updateWindow(SzenenHwnd);
    if (BildDC) {
        drawing_.SelectBitmap(BildDC);
        drawing_.DeleteBitmap();
    }
    BildDC = drawing_.CreateBitmap(Breite, Hoehe);
    LadeSample();
    copyAndRefresh();
}

// Frees the picture before destroying the window; hwnd_ is reset so a second close does nothing to
// the window.
void WaveView::close() {
    Ende();
    if (hwnd_) gui::destroyWindow(hwnd_);
    hwnd_ = 0;
}

// Rebuilds the picture at the stored size and redraws it, without moving the window.
void WaveView::CloseScratchRestart() {
    SetzeZeichenfarbe();
    if (BildDC) {
        drawing_.SelectBitmap(BildDC);
        drawing_.DeleteBitmap();
    }
    BildDC = drawing_.CreateBitmap(Breite, Hoehe);
    LadeSample();
    copyAndRefresh();
}

void WaveView::LadeSample() {
    // Needs a path, an existing file and a picture. The picture is selected first so the wave is
    // drawn into this view's own picture.
    if (WavFile.empty() || !sys::fileExists(WavFile) || !BildDC) return;
    drawing_.SelectBitmap(BildDC);
    drawing_.LoadWave(WavFile);
    drawing_.DrawWave();
    drawing_.DeleteWave();
}

void WaveView::Ende() {
    if (!BildDC) return;
    drawing_.SelectBitmap(BildDC);
    drawing_.DeleteBitmap();
    // Resetting BildDC makes a repeated Ende do nothing.
    BildDC = 0;
}

void WaveView::SetzeZeichenfarbe() {
    std::string s;
    // The value must be six hex characters laid out as blue, green, red: "0000FF" gives r = 255, g
    // = 0, b = 0. A pair that is not hex gives 0, and a value of any other length leaves the
    // colour unchanged.
    if (!scenes_.store().GetWert(ElementName, "forecolorrgb").toText(s).isOk() || s.size() != 6) return;
    auto pair = [&s](std::size_t at) {
        std::uint32_t v = 0;
        return kit::parseHexDigits(std::string_view(s).substr(at, 2), v).isOk() ? static_cast<int32_t>(v) : 0;
    };
    drawing_.RGB(pair(4), pair(2), pair(0));
}

void WaveView::copyAndRefresh() {
    if (!hwnd_) return;
    // Copies Breite × Hoehe pixels from the picture to the window's top-left corner; without a
    // picture the window is only refreshed.
    if (BildDC) gdi::bitBlt(gui::getDC(hwnd_), 0, 0, Breite, Hoehe, BildDC, 0, 0, gdi::SRCCOPY);
    gui::refresh(hwnd_);
}

void WaveView::Form_Activate() {
    // Raises the scene window to the top of the z-order without moving or resizing it.
    if (SzenenHwnd) gui::setWindowPos(SzenenHwnd, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
}

void WaveView::Form_MouseMove(int, int, float x, float y) {
    const gui::Rect r = hwnd_ ? gui::windowRect(hwnd_) : gui::Rect{};
    const gui::Rect parent = SzenenHwnd ? gui::windowRect(SzenenHwnd) : gui::Rect{};
    // Converts view pixels to scene-window pixels through the two screen rectangles: with the
    // view's left edge at 300, the parent's at 100 and x = 5, px = 205.
    const float px = static_cast<float>(r.left - parent.left) + x;
    const float py = static_cast<float>(r.top - parent.top) + y;
    // Only a real change of position counts as input for LetzteEingabeZeit; an element missing
    // from ButtonCollection gives quick tip 0.
    if (px != scenes_.LetzteMausX || py != scenes_.LetzteMausY) scenes_.LetzteEingabeZeit = static_cast<Long>(sys::tickCount());
    const Long* i = scenes_.store().ButtonCollection.item(ElementName);
    scenes_.QuicktipElement = i ? *i : 0;
    scenes_.LetzteMausX = px;
    scenes_.LetzteMausY = py;
}

void WaveView::Form_KeyDown(Long keyCode, Long shift) { scenes_.reportKey(keyCode, shift); }

intptr_t WaveView::handle(uint32_t msg, intptr_t wp, intptr_t lp) {
    switch (msg) {
        case gui::WM_ACTIVATE:
            // A nonzero wp means the window became active. This message then still goes on to the
            // default procedure.
            if (wp != 0) Form_Activate();
            break;
        case gui::WM_MOUSEMOVE: {
            const gui::Point p = gui::pointFromParam(lp);
            Form_MouseMove(static_cast<int>(wp), gui::shiftMask(), static_cast<float>(p.x), static_cast<float>(p.y));
            return 0;
        }
        // Only the low three bits of lp are passed on as the shift state.
        case gui::WM_KEYDOWN: Form_KeyDown(static_cast<Long>(wp), static_cast<Long>(lp & 7)); return 0;
        default: break;
    }
    return gui::defaultProc(hwnd_, msg, wp, lp);
}

// ---- finding and making views ----

WaveView* waveViewOf(scenes::SceneModule& scenes, const std::string& elementName) {
    return specialWindowAs<WaveView>(scenes, elementName);
}

}  // namespace yx::voices
