// The scratch window: placement, the picture the scratch library draws (wave, thread and
// flow), its repaints, the mouse and keys, live and recorded scratching, and play and save.
#include <algorithm>
#include <cmath>

#include "modules/scratch/scratch_tool.h"
#include "modules/skin/skin_store.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::scratchtool {

// Turns a double into a Long through kit::roundToLong. NaN, infinity or a failed rounding give
// nullopt, so a caller that writes only on a value keeps the field's earlier value, as Start does
// with FadenPos.
std::optional<Long> converted(double v) {
    Long out = 0;
    if (!std::isfinite(v) || kit::roundToLong(v, out).isFailed()) return std::nullopt;
    return out;
}

namespace {
// Maps one hex character of either case to 0 to 15 and anything else to -1, which makes
// SetzeZeichenfarbe drop the whole colour.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// The work copy of a file (InitScratch's flow copy, a dropped take's return): read whole,
// written through the atomic replace.
bool copyThroughReplace(const std::string& from, const std::string& to) {
    // False when the source cannot be read, in which case the destination is not touched, or when
    // the atomic write fails.
    auto bytes = sys::readWholeFile(from);
    return bytes && sys::writeFileAtomic(to, bytes->data(), bytes->size());
}
}  // namespace

yx_Scratch::~yx_Scratch() {
    if (hwnd_ && gui::isWindow(hwnd_)) gui::destroyWindow(hwnd_);
}

// ---- the library's current picture ----

void yx_Scratch::select() {
    // With BildDC 0 no select call is made, so the library keeps whatever bitmap it had selected
    // before.
    if (BildDC != 0) s_.lib.scratchSelectBitmap(BildDC);
}

std::optional<Long> yx_Scratch::waveBytes() {
    auto n = sys::fileSizeOf(WavFile);
    // The library takes the byte count as int32_t, so a size above INT32_MAX gives nullopt just
    // like an unknown size, and build and PaintFadenFlow then skip scratchDrawFlow.
    if (!n || *n > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<Long>(*n);
}

void yx_Scratch::SetWavFile(const std::string& path) {
    WavFile = path;
    durationOf_.clear();
    durationMs_.reset();
}

std::optional<Long> yx_Scratch::waveMs() {
    // The length is cached per path. It is recomputed only when WavFile differs from the path last
    // asked, and on every call while WavFile is empty. A failed AWaveDauer keeps nullopt for that
    // path until SetWavFile.
    if (durationOf_ != WavFile || WavFile.empty()) {
        durationOf_ = WavFile;
        durationMs_.reset();
        // AWaveDauer answers bytes and dividing by 176.4 gives ms, so 352800 bytes give 2000 ms.
        if (Result bytes = s_.lib.AWaveDauer(WavFile)) durationMs_ = converted(*bytes / 176.4);
    }
    return durationMs_;
}

// ---- the window ----

gui::HWND yx_Scratch::ensureWindow() {
    if (hwnd_ && gui::isWindow(hwnd_)) return hwnd_;
    gui::CreateParams p;
    p.parent = SzenenHwnd;
    p.style = SzenenHwnd ? gui::WS_CHILD : gui::WS_POPUP;  // hidden until Start shows it
    p.className = "yx_Scratch";
    // The procedure holds only a weak reference, so messages arriving after the object is gone go
    // to the default procedure. weak_from_this is empty unless the object is owned by a
    // shared_ptr, and then every message goes there as well.
    std::weak_ptr<yx_Scratch> self = weak_from_this();
    p.proc = [self](gui::HWND h, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (auto w = self.lock()) return w->handle(msg, wp, lp);
        return gui::defaultProc(h, msg, wp, lp);
    };
    hwnd_ = gui::createWindow(p);
    if (hwnd_) gui::setPersistent(hwnd_, true);
    return hwnd_;
}

intptr_t yx_Scratch::handle(uint32_t msg, intptr_t wp, intptr_t lp) {
    const gui::HWND h = hwnd_;
    // button keeps only the three mouse-button bits of wp. shift packs Shift as 1, Control as 2
    // and a held VK_MENU key as 4, so Shift with the menu key down gives 5.
    auto button = [&] { return static_cast<int>(wp & (gui::MK_LBUTTON | gui::MK_RBUTTON | gui::MK_MBUTTON)); };
    auto shift = [&] {
        return ((wp & gui::MK_SHIFT) ? 1 : 0) | ((wp & gui::MK_CONTROL) ? 2 : 0) | (gui::isKeyDown(gui::VK_MENU) ? 4 : 0);
    };
    auto at = [&] { return gui::pointFromParam(lp); };
    switch (msg) {
        case gui::WM_LBUTTONDOWN:
        case gui::WM_RBUTTONDOWN:
            showOwnPointer();
            // The capture keeps moves and the button-up coming to this window after the pointer
            // leaves it; it is released on button-up or in close().
            gui::setCapture(h);
            Form_MouseDown(button(), shift(), static_cast<float>(at().x), static_cast<float>(at().y));
            return 0;
        case gui::WM_MOUSEMOVE:
            showOwnPointer();
            Form_MouseMove(button(), shift(), static_cast<float>(at().x), static_cast<float>(at().y));
            return 0;
        case gui::WM_LBUTTONUP:
        case gui::WM_RBUTTONUP:
            if (gui::getCapture() == h) gui::releaseCapture();
            Form_MouseUp(button(), shift(), static_cast<float>(at().x), static_cast<float>(at().y));
            return 0;
        // Only the low three bits of lp reach Form_KeyDown as its shift value.
        case gui::WM_KEYDOWN: Form_KeyDown(static_cast<Long>(wp), static_cast<Long>(lp & 7)); return 0;
        // Answering 0 without the default handler keeps a close request from destroying the
        // window; that happens only through close() or the destructor.
        case gui::WM_CLOSE: return 0;
        default: return gui::defaultProc(h, msg, wp, lp);
    }
}

void yx_Scratch::init(SceneWindow& window, gui::HWND hwnd, const std::string& elementName) {
    // After detach(), init, Start and close all return at once.
    if (!attached_) return;
    SzenenForm = window.weak_from_this();
    SzenenHwnd = hwnd;
    ElementName = elementName;
    // The name display, as every special window binds it: the last with a `related` value wins.
    std::string related;
    (void)s_.ctx.store.GetWert(ElementName, "related").toText(related);
    if (!related.empty()) s_.names.bindNameDisplay(related);
}

void yx_Scratch::Start() {
    if (!attached_) return;
    skin::SkinStore& store = s_.ctx.store;
    // 2.
    Long v = 0;
    // Width and height change only when their values parse, so otherwise the earlier Breite and
    // Hoehe stay; a missing left or top places the window at 0.
    if (store.GetWert(ElementName, "width").toLong(v).isOk()) Breite = v;
    if (store.GetWert(ElementName, "height").toLong(v).isOk()) Hoehe = v;
    // 1., 3., 6. Placed in pixels at the element's rectangle inside the scene window.
    Long left = 0, top = 0;
    (void)store.GetWert(ElementName, "left").toLong(left);
    (void)store.GetWert(ElementName, "top").toLong(top);
    if (ensureWindow()) {
        // A window created under another scene window is moved to the current one before it is
        // placed.
        if (gui::getParent(hwnd_) != SzenenHwnd && SzenenHwnd) gui::setParent(hwnd_, SzenenHwnd);
        gui::moveWindow(hwnd_, left, top, Breite, Hoehe);
    }
    // 4.
    SetzeZeichenfarbe();
    if (hwnd_) {
        gui::showWindow(hwnd_, gui::SW_SHOW);
        if (SzenenHwnd) gui::updateWindow(SzenenHwnd);
    }
    // 7.
    if (auto c = converted(Breite / 2.0)) FadenPos = *c;
    // 8.
    if (auto m = turntables_.ScratchMausSpeed()) MausSpeed = *m;
    // 9. The window's own earlier picture is freed first.
    if (BildDC != 0) {
        // The old bitmap is selected so the delete acts on it. shown_ is invalidated so that
        // copyLineColumns never copies single columns from a newer bitmap.
        select();
        s_.lib.scratchDeleteBitmap();
        shown_.valid = false;
        BildDC = 0;
    }
    // If creation fails, BildDC stays 0 and both copy methods return without touching the window.
    if (Result dc = s_.lib.scratchCreateBitmap(Breite, Hoehe)) BildDC = *dc;
    // 10.
    s_.lib.Sclose();
    // 11.
    build();
}

void yx_Scratch::build() {
    // The bitmap is built in layers. The wave is loaded, drawn and unloaded, then the thread line
    // goes over it and the flow from FloFile over both. Only then is the whole picture copied to
    // the window, and the flow is stopped after that copy.
    select();
    ScratchLibraries& l = s_.lib;
    l.scratchLoadWave(WavFile);
    l.scratchDrawWave();
    l.scratchDeleteWave();
    drawLine();
    int32_t a = 0, b = 0;
    l.scratchGetLineUpdate(a, b, Breite, Hoehe);
    l.scratchStartFlow(FloFile);
    if (auto bytes = waveBytes()) l.scratchDrawFlow(FadenPos, 0, MausSpeed, *bytes);
    l.scratchGetFlowUpdate(a, b, Breite, Hoehe);
    copyAndRefresh();
    l.scratchStopFlow();
}

void yx_Scratch::copyAndRefresh() {
    // Copies the whole bitmap to the window at 0,0, records the copy in shown_ and asks for a
    // refresh. copyAndInvalidate makes the same copy but only invalidates the rectangle.
    if (!hwnd_ || !BildDC) return;
    gdi::bitBlt(gui::getDC(hwnd_), 0, 0, Breite, Hoehe, static_cast<gdi::HDC>(BildDC), 0, 0, gdi::SRCCOPY);
    noteWholeCopy();
    gui::refresh(hwnd_);
}

void yx_Scratch::copyAndInvalidate() {
    if (!hwnd_ || !BildDC) return;
    gdi::bitBlt(gui::getDC(hwnd_), 0, 0, Breite, Hoehe, static_cast<gdi::HDC>(BildDC), 0, 0, gdi::SRCCOPY);
    noteWholeCopy();
    const gui::Rect rahmen{0, 0, Breite, Hoehe};
    gui::invalidateRect(hwnd_, &rahmen);
}

void yx_Scratch::drawLine() {
    // lineDrawn_ keeps where the line went into the bitmap, and copyLineColumns compares it with
    // the position the window last showed.
    s_.lib.scratchDrawLine(FadenPos, 0);
    lineDrawn_ = FadenPos;
}

void yx_Scratch::noteWholeCopy() { shown_ = {true, hwnd_, BildDC, Breite, Hoehe, lineDrawn_}; }

bool yx_Scratch::copyLineColumns() {
    // Single columns are copied only while the window, bitmap and size match those of the last
    // whole copy. Any change returns false, and the caller then copies the whole picture.
    if (!hwnd_ || !BildDC || !shown_.valid || shown_.hwnd != hwnd_ || shown_.dc != BildDC || shown_.width != Breite ||
        shown_.height != Hoehe)
        return false;
    const gdi::HDC window = gui::getDC(hwnd_);
    for (Long x : {shown_.line, lineDrawn_}) {
        if (x < 0 || x >= Breite) continue;
        gdi::bitBlt(window, x, 0, 1, Hoehe, static_cast<gdi::HDC>(BildDC), x, 0, gdi::SRCCOPY);
        const gui::Rect column{x, 0, x + 1, Hoehe};
        gui::invalidateRect(hwnd_, &column);
    }
    shown_.line = lineDrawn_;
    return true;
}

void yx_Scratch::detach() {
    // Closes while still attached, then marks the object detached, so a second call does nothing.
    if (!attached_) return;
    close();
    attached_ = false;
}

void yx_Scratch::close() {
    if (!attached_) return;
    // The window goes but the bitmap in BildDC stays; Ende frees it.
    s_.lib.Sclose();
    if (hwnd_ && gui::isWindow(hwnd_)) {
        if (gui::getCapture() == hwnd_) gui::releaseCapture();
        gui::destroyWindow(hwnd_);
    }
    hwnd_ = 0;
}

void yx_Scratch::CloseScratchRestart() {
    // Rebuilds the bitmap at the current size without moving or showing the window, reading the
    // colour and the mouse speed again on the way.
    s_.lib.Sclose();
    select();
    s_.lib.scratchDeleteBitmap();
    shown_.valid = false;
    BildDC = 0;
    SetzeZeichenfarbe();
    if (auto m = turntables_.ScratchMausSpeed()) MausSpeed = *m;
    if (Result dc = s_.lib.scratchCreateBitmap(Breite, Hoehe)) BildDC = *dc;
    build();
}

void yx_Scratch::Ende() {
    // A live or recorded scratch still running ends with the tool: the cursor goes back to the
    // system and the pointer shows again, or the next window would get no clicks.
    ModuleContext& ctx = s_.ctx;
    if (ctx.LiveScratchLaeuft || ctx.RecScratchLaeuft || s_.scenes.LiveCursorAn) {
        // Recording is stopped only when one runs.
        if (ctx.RecScratchLaeuft) s_.lib.scratchStopRecord();
        ctx.LiveScratchLaeuft = 0;
        ctx.RecScratchLaeuft = 0;
        s_.scenes.LiveCursorAn = false;
        s_.lib.scratchStopAbsoluteCursor();
        ctx.hooks().setMousePointer(ctx, 0);
    }
    s_.lib.Sclose();
    if (BildDC == 0) return;  // nothing of ours to free (another caller's picture stays)
    select();
    s_.lib.scratchDeleteBitmap();
    shown_.valid = false;
    BildDC = 0;
}

void yx_Scratch::LadeSample() {
    shown_.valid = false;  // the picture changes here and reaches the window only with the next whole copy
    select();
    s_.lib.scratchLoadWave(WavFile);
    s_.lib.scratchDrawWave();
    s_.lib.scratchDeleteWave();
}

void yx_Scratch::PaintFaden() {
    // Redraws only the thread line; the window copy falls back to the whole picture when
    // copyLineColumns refuses.
    select();
    drawLine();
    int32_t a = 0, b = 0, w = Breite, h = Hoehe;
    s_.lib.scratchGetLineUpdate(a, b, w, h);
    // Only the thread line moved since the window last matched the picture: its two columns.
    if (!copyLineColumns()) copyAndInvalidate();
    s_.lib.scratchStopFlow();
    if (hwnd_) gui::updateWindow(hwnd_);
}

void yx_Scratch::PaintFadenFlow(const std::string& flowPath) {
    // Makes two copies to the window, one after the line is redrawn and one after the flow from
    // flowPath is drawn over it.
    select();
    ScratchLibraries& l = s_.lib;
    drawLine();
    int32_t a = 0, b = 0, w = Breite, h = Hoehe;
    l.scratchGetLineUpdate(a, b, w, h);
    copyAndInvalidate();
    l.scratchStopFlow();
    l.scratchStartFlow(flowPath);
    if (auto bytes = waveBytes()) l.scratchDrawFlow(FadenPos, 0, MausSpeed, *bytes);
    l.scratchGetFlowUpdate(a, b, w, h);
    copyAndInvalidate();
    l.scratchStopFlow();
    if (hwnd_) gui::updateWindow(hwnd_);
}

void yx_Scratch::PaintActualFaden(Long x) {
    // The share of the wave that has passed is added to StartAnteil and only the fractional part
    // is kept, so the thread wraps. With x 500, d 2000, MausSpeed 1000 and StartAnteil 0.5, s is
    // 0.25 + 0.5 = 0.75, and with Breite 400 FadenPos becomes 300. A total of -0.25 becomes 0.75
    // after the floor.
    double s = StartAnteil;
    // A wave of unread or zero length drops the x term; the share alone places the thread.
    if (auto d = waveMs(); d && *d != 0) s = static_cast<double>(x) / *d * MausSpeed / 1000.0 + StartAnteil;
    s -= std::floor(s);
    if (auto c = converted(s * Breite)) FadenPos = *c;
    PaintFaden();
}

void yx_Scratch::SetzeZeichenfarbe() {
    std::string s;
    // Only a six-character value is read, as three hex pairs; a wrong length or any non-hex
    // character leaves the colour as it was.
    if (s_.ctx.store.GetWert(ElementName, "forecolorrgb").toText(s).isFailed() || s.size() != 6) return;
    int p[3];
    for (int k = 0; k < 3; ++k) {
        const int hi = hexDigit(s[2 * k]), lo = hexDigit(s[2 * k + 1]);
        if (hi < 0 || lo < 0) return;
        p[k] = hi * 16 + lo;
    }
    // The pairs go in reverse order, so "102030" calls scratchRGB(48, 32, 16).
    s_.lib.scratchRGB(p[2], p[1], p[0]);
}

// ---- the window's own pointer ----

std::vector<uint32_t> penPicture() {
    // Along the pen u runs from the tip up to the right, v across it; the tip is a cone
    // over the first 7 pixels, then a metal band, the body and a rubber end.
    std::vector<uint32_t> px(size_t(kPenSide * kPenSide), 0);
    // r is the sine of 45 degrees, which turns x and y around the hot spot into u along the pen
    // and v across it.
    const double r = std::sqrt(0.5);
    for (int32_t y = 0; y < kPenSide; ++y)
        for (int32_t x = 0; x < kPenSide; ++x) {
            const double dx = x - kPenHotX, dy = kPenHotY - y;
            const double u = (dx + dy) * r, v = (dy - dx) * r;
            if (u < -0.5 || u > 40) continue;
            // The half width grows by 0.5 per pixel over the tip (0.6 at u 0, 3.6 at u 6) and is
            // 4.1 over the rest; pixels outside it stay 0.
            const double half = u < 7 ? 0.6 + u * 0.5 : 4.1;
            if (std::abs(v) > half) continue;
            uint32_t c;
            // The outer 1.1 pixels of each side and the end past u 39 are outline, tested before
            // any band colour.
            if (std::abs(v) > half - 1.1 || u > 39) c = 0xFF101318u;   // outline
            else if (u < 3) c = 0xFF202428u;                            // graphite
            else if (u < 7) c = 0xFFE8C890u;                            // wood
            else if (u < 10) c = 0xFFB8BEC8u;                           // metal band
            else if (u < 34) c = 0xFF2E6FD8u;                           // body
            else c = 0xFFFF5CA8u;                                       // rubber
            px[size_t(y * kPenSide + x)] = c;
        }
    return px;
}

gui::HCURSOR yx_Scratch::penPointer() {
    // The cursor is built once and kept in pen_. If creation fails, pen_ stays 0 and the next call
    // tries again.
    if (pen_ == 0) pen_ = gui::createCursor(kPenSide, kPenSide, penPicture(), kPenHotX, kPenHotY);
    return pen_;
}

void yx_Scratch::showOwnPointer(bool onlyWhenOver) {
    SceneModule& sc = s_.scenes;
    // Nothing is set while a screen-wide pointer is in force or the live cursor runs.
    if (!hwnd_ || sc.screenPointer != 0 || sc.LiveCursorAn) return;
    if (onlyWhenOver && gui::windowFromPoint(gui::cursorPos()) != hwnd_) return;
    const gui::HCURSOR want = MousePointer == 99 ? penPointer() : gui::loadCursor(gui::IDC_ARROW);
    if (want == 0) return;
    if (gui::currentCursor() != want) gui::setCursor(want);
    // The scene module records the pen as the window's pointer only for MousePointer 99, and 0
    // otherwise.
    sc.windowPointer = MousePointer == 99 ? want : 0;
}

// ---- mouse and keys ----

void yx_Scratch::Form_MouseDown(int button, int shift, float x, float y) {
    SceneModule& sc = s_.scenes;
    // While the live cursor runs, presses go to the scene's element handler for the current scene
    // window instead.
    if (sc.LiveCursorAn) {
        if (std::shared_ptr<SceneWindow> form = sc.AktuelleForm) sc.ElementMouseDown(*form, button, shift, x, y);
        return;
    }
    // With MousePointer 99 a press starts recording points into TmpFile; other non-zero values
    // ignore the press.
    if (MousePointer == 99) {
        select();
        s_.lib.scratchStartPoint(TmpFile);
        return;
    }
    if (MousePointer != 0) return;
    // With MousePointer 0 the line jumps to the click, the window is redrawn with the flow from
    // TmpFile and positioning starts. The element joins ScratchControlListe once, and only if the
    // button collection knows it.
    if (auto c = converted(x)) FadenPos = *c;
    PaintFadenFlow(TmpFile);
    FadenPositionierung = true;
    std::string b = "YaxoBefehl", v1 = "StartFadenPositionierung", v2 = "Yx_Scratch";
    module::raiseEvent(s_.ctx, b, v1, v2);
    if (!sc.ScratchControlListe.exists(ElementName)) {
        if (const Long* i = s_.ctx.store.ButtonCollection.item(ElementName))
            (void)sc.ScratchControlListe.add(*i, ElementName);
    }
}

void yx_Scratch::Form_MouseMove(int button, int, float x, float y) {
    SceneModule& sc = s_.scenes;
    Long left = 0, top = 0;
    (void)s_.ctx.store.GetWert(ElementName, "left").toLong(left);
    (void)s_.ctx.store.GetWert(ElementName, "top").toLong(top);
    // The position is made relative to the scene window by adding the element's left and top. The
    // input time is updated only when that position really changes.
    const float sx = static_cast<float>(left) + x, sy = static_cast<float>(top) + y;
    if (sx != sc.LetzteMausX || sy != sc.LetzteMausY) sc.LetzteEingabeZeit = static_cast<Long>(sys::tickCount());
    if (const Long* i = s_.ctx.store.ButtonCollection.item(ElementName)) sc.QuicktipElement = *i;
    sc.LetzteMausX = sx;
    sc.LetzteMausY = sy;
    // In drawing mode each move with a button held adds a point and copies the whole picture, even
    // when the coordinates cannot be converted.
    if (MousePointer == 99 && button != 0) {
        auto cx = converted(x), cy = converted(y);
        if (cx && cy) {
            select();
            s_.lib.scratchDrawPoint(*cx, *cy, MausSpeed);
        }
        copyAndRefresh();
    } else if (MousePointer == 0 && FadenPositionierung) {
        // During positioning a move only sets FadenPos, clamped to 0 to Breite, and nothing is
        // repainted here. max keeps the upper bound at 0 when Breite is negative.
        if (auto c = converted(x)) FadenPos = std::clamp(*c, Long{0}, std::max(Breite, Long{0}));
    }
}

void yx_Scratch::Form_MouseUp(int, int, float, float) {
    // Releasing in drawing mode ends the point recording and redraws with the flow just written to
    // TmpFile.
    if (MousePointer == 99) {
        select();
        s_.lib.scratchStopPoint(TmpFile);
        PaintFadenFlow(TmpFile);
    } else if (MousePointer == 0) {
        FadenPositionierung = false;
    }
    auto& held = s_.scenes.ScratchControlListe;
    // When this element is held, the whole list is emptied by removing item 1 until none are left;
    // a failed remove ends the loop.
    if (held.exists(ElementName))
        while (held.count() > 0)
            if (held.remove(1).isFailed()) break;
}

void yx_Scratch::Form_KeyDown(Long keyCode, Long shift) {
    // The key code and shift go out as text in a YaxoKeyCode event; keyCode 115 with shift 4 also
    // sets SchliessenAngefordert.
    std::string b = "YaxoKeyCode", v1 = kit::cstr(keyCode), v2 = kit::cstr(shift);
    module::raiseEvent(s_.ctx, b, v1, v2);
    if (keyCode == 115 && shift == 4) s_.ctx.SchliessenAngefordert = true;
    s_.scenes.LetzteEingabeZeit = static_cast<Long>(sys::tickCount());
}

// ---- live and recorded scratching ----

std::optional<Long> yx_Scratch::volumeOf(Long L, Long R, Long V) {
    // full maps V from 0 to 1000 onto 0 to 32767. When L is at least R, full is returned;
    // otherwise it is scaled by (100 - R) * 2 / 100. V 500 gives 16383.5, and with L 20 and R 75
    // that becomes 16383.5 * 25 * 2 / 100 = 8191.75 before conversion.
    const double full = V * 32767.0 / 1000.0;
    return converted(L >= R ? full : full * (100 - R) * 2 / 100.0);
}

Long yx_Scratch::volume() {
    // A missing fader or volume value counts as 0, and a failed conversion gives volume 0.
    const Long L = turntables_.FaderWertL().value_or(0), R = turntables_.FaderWertR().value_or(0);
    return volumeOf(L, R, turntables_.SampleVolumen().value_or(0)).value_or(0);
}

// The thread's place in the wave as a byte offset at 88.2 bytes per ms, a multiple of 8.
std::optional<Long> yx_Scratch::liveStart(Long d) const {
    // Nullopt for Breite 0 or when FadenPos * d overflows. FadenPos 1, d 2000 and Breite 300 give
    // 2000 * 88.2 / 300 = 588, and clearing the low three bits gives 584.
    Long product = 0;
    if (Breite == 0 || kit::mulChecked(FadenPos, d, product).isFailed()) return std::nullopt;
    auto c = converted(product * 88.2 / Breite);
    if (!c) return std::nullopt;
    return *c & ~Long{7};
}

// The thread's place in the wave in ms, a multiple of 8.
std::optional<Long> yx_Scratch::renderStart(Long d) const {
    // Same checks as liveStart without the 88.2 factor. FadenPos 150, d 2000 and Breite 300 give
    // 1000; FadenPos 1 gives about 6.67, which clears to 0.
    Long product = 0;
    if (Breite == 0 || kit::mulChecked(FadenPos, d, product).isFailed()) return std::nullopt;
    auto c = converted(static_cast<double>(product) / Breite);
    if (!c) return std::nullopt;
    return *c & ~Long{7};
}

void yx_Scratch::startScratch(bool record) {
    ModuleContext& ctx = s_.ctx;
    // 1.
    ctx.hooks().setMousePointer(ctx, 11);
    // 2.
    if (auto L = turntables_.FaderWertL()) FaderBeiStart = ctx.FaderBeiStart = *L;
    // 3.
    (record ? ctx.RecScratchLaeuft : ctx.LiveScratchLaeuft) = -1;
    // 4. The cursor box: the middle two thirds of the visible scene window.
    Long W = 0, H = 0;
    // Without a loaded scene window, W and H stay 0 and the box collapses to 0,0,0,0. A 600 by 300
    // client area gives 100, 50, 500, 250.
    if (std::shared_ptr<SceneWindow> form = s_.scenes.AktuelleForm; form && form->loaded()) {
        const gui::Rect r = gui::clientRect(form->hwnd());
        W = r.width();
        H = r.height();
    }
    const Long left = converted(W / 6.0).value_or(0), top = converted(H / 6.0).value_or(0);
    const Long right = converted(W * 5 / 6.0).value_or(0), bottom = converted(H * 5 / 6.0).value_or(0);
    // 5.
    s_.lib.Sclose();
    // 6., 7.
    Long start = 0;
    // A wave of unknown length or a failed offset starts playback at 0.
    if (auto d = waveMs())
        if (auto st = liveStart(*d)) start = *st;
    // 8.
    if (Breite != 0) StartAnteil = static_cast<double>(FadenPos) / Breite;
    // 9., 10.
    const Long attenuation = 32767 - volume();
    s_.lib.Sinit(WavFile, start, MausSpeed, attenuation);
    // 11.
    turntables_.SetzeMauszeigerSichtbar(false);
    // 12.
    s_.lib.scratchStartAbsoluteCursor(left, top, right, bottom, 1000);
    // The running flag is already set for a recorded session, even when TmpFile is empty and no
    // recording starts.
    if (record && !TmpFile.empty()) s_.lib.scratchStartRecord(TmpFile);
}

void yx_Scratch::StartLiveScratch() { startScratch(false); }
void yx_Scratch::StartRecScratch() { startScratch(true); }

void yx_Scratch::StopLiveScratch() {
    // Sclose runs after the cursor is stopped and before the redraw, which shows the flow from
    // TmpFile.
    ModuleContext& ctx = s_.ctx;
    ctx.LiveScratchLaeuft = 0;
    s_.scenes.LiveCursorAn = false;
    s_.lib.scratchStopAbsoluteCursor();
    ctx.hooks().SetButtonState(ctx, "scratch_live", "passive");
    s_.lib.Sclose();
    ctx.hooks().setMousePointer(ctx, 0);
    PaintFadenFlow(TmpFile);
}

void yx_Scratch::StopRecScratch() {
    ModuleContext& ctx = s_.ctx;
    // 1.
    s_.lib.scratchStopRecord();
    ctx.RecScratchLaeuft = 0;
    s_.scenes.LiveCursorAn = false;
    s_.lib.scratchStopAbsoluteCursor();
    // 2.
    GlaetteFlow(TmpFile, turntables_.TurntableTempoL / 1000.0);
    // 3. A take that short is dropped: the sample's own flow comes back.
    if (auto n = sys::fileSizeOf(TmpFile); n && *n < 180) (void)copyThroughReplace(FloFile, TmpFile);
    // 4.
    PaintFadenFlow(TmpFile);
    turntables_.RecKnopfAus();
    ctx.hooks().setMousePointer(ctx, 0);
    s_.lib.Sclose();
}

// The result is dropped: a flow that cannot be read or smoothed is left as it was.
void yx_Scratch::GlaetteFlow(const std::string& path, double factor) { (void)smoothFlowFile(path, factor); }

// ---- play and save ----

void yx_Scratch::render(const char* befehl) {
    ModuleContext& ctx = s_.ctx;
    // 1., 2.
    if (auto d = waveMs()) WaveDauer = *d;
    Long start = renderStart(WaveDauer).value_or(0);
    // 3.
    const Long vol = volume();
    // 4.
    std::shared_ptr<SceneWindow> form = s_.scenes.AktuelleForm;
    // The scene window is there only while a scene is shown.
    if (form) form->mousePointer = 11;
    // 5.
    const std::string& folder = ctx.store.AppPfad;
    // Every render goes to savetemp.wav in AppPfad and replaces any earlier one.
    SaveTempFile = sys::joinPath(folder, "savetemp.wav");
    // 6. Deleted before the render, so a failed render leaves no file at all.
    if (sys::fileExists(SaveTempFile)) sys::deleteFile(SaveTempFile);
    // 7.
    s_.lib.scratchSaveAudioStreamWithVolume(WavFile, SaveTempFile, TmpFile, start, MausSpeed, vol);
    // 8. The host decides by the file.
    if (form) form->mousePointer = 0;  // no scene window, no pointer to set
    std::string word = befehl;
    module::BefehlAusfuehren(ctx, word, SaveTempFile);
}

// ---- smoothing ----

std::optional<std::vector<scratch::FlowRecord>> smoothFlow(std::vector<scratch::FlowRecord> a, double factor) {
    using scratch::FlowRecord;
    const std::size_t n = a.size();
    // Fewer than two records, or time stamps that fall, give nullopt, and the caller leaves the
    // file alone.
    if (n < 2) return std::nullopt;
    for (std::size_t i = 1; i < n; ++i)
        if (a[i].t < a[i - 1].t) return std::nullopt;  // falling time stamps: refused
    // 3.
    for (FlowRecord& r : a)
        if (auto c = converted(r.t * factor)) r.t = *c;
    // 4.
    auto e = converted(a[n - 1].t + 0.5);
    // The grid's last point comes from the last scaled time, taken plus 0.5 and then divided by
    // 10, each step converted. A last time of 1000 gives m 100 and 101 points from 0 to 1000, one
    // every 10 units.
    if (!e) return std::nullopt;
    auto mm = converted(*e / 10.0);
    // A grid of kMaxFlowRecords points or more, or a negative one, is refused.
    if (!mm || *mm < 0 || static_cast<std::size_t>(*mm) >= scratch::kMaxFlowRecords) return std::nullopt;
    const auto m = static_cast<std::size_t>(*mm);
    // 5., 6.
    std::vector<FlowRecord> B(m + 1), C(m + 1);
    for (std::size_t i = 0; i <= m; ++i) B[i].t = C[i].t = static_cast<int32_t>(10 * i);
    B[0].v = a[0].v;
    // 7. The grid rises, so the first later record is found by one forward walk.
    std::size_t j = 1;
    for (std::size_t i = 1; i <= m; ++i) {
        while (j < n && !(a[j].t > B[i].t)) ++j;
        // Grid points after the last record keep their value-initialized v.
        if (j >= n) break;
        const int64_t span = int64_t{a[j].t} - a[j - 1].t;
        if (span == 0) continue;
        const float dt = static_cast<float>(int64_t{B[i].t} - a[j - 1].t);
        // Linear interpolation between the records on either side: records at (0, 0) and (20, 4)
        // give grid time 10 the value 2.
        B[i].v = dt * (a[j].v - a[j - 1].v) / static_cast<float>(span) + a[j - 1].v;
    }
    // 8.
    if (m >= 1) B[m].v = B[m - 1].v;
    // 9.
    for (std::size_t i = 0; i <= m; ++i) C[i].v = B[i].v;
    // Every mean reads B and never C, so the passes below do not feed into one another.
    auto mean = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t k = from; k <= to; ++k) sum += B[k].v;
        return static_cast<float>(sum / static_cast<double>(to - from + 1));
    };
    // 10.
    for (std::size_t k = 1; k <= 6; ++k)
        if (2 * k <= m) C[k].v = mean(0, 2 * k);
    // 11.
    for (std::size_t k = 1; k <= 5; ++k)
        if (2 * k <= m) C[m - k].v = mean(m - 2 * k, m);
    // 12.
    if (m >= 13)
        for (std::size_t i = 7; i + 6 <= m; ++i) C[i].v = mean(i - 7, i + 6);
    // C[0] and C[m] keep B's values. The first six and the last five points use widening windows
    // centred on them, and the rest use a 14-value window from i - 7 to i + 6; with m below 13
    // that middle pass is skipped.
    return C;
}

bool smoothFlowFile(const std::string& path, double factor, const FlowWriter& write) {
    // Read, smooth, write: false at the first failing step, and the file is written only when
    // smoothed records exist.
    auto records = scratch::readFlow(path);
    if (!records) return false;
    auto smoothed = smoothFlow(std::move(*records), factor);
    if (!smoothed) return false;
    return write(path, *smoothed);
}

bool smoothFlowFile(const std::string& path, double factor) {
    // The flow file is rewritten in place.
    return smoothFlowFile(path, factor, [](const std::string& p, const std::vector<scratch::FlowRecord>& records) {
        return scratch::writeFlow(p, records);
    });
}

}  // namespace yx::scratchtool
