// The sample edit view: a placement's whole strip overlaid with its start and end markers
// and the volume line with its diamond handle, drawn straight to the screen image. Offsets
// are ticks (128 a bar); PixelProTakt pixels make one bar.
#include <algorithm>

#include "app/ui/widgets/rounding.h"
#include "app/ui/widgets/widget_object.h"

namespace yx::ui::widgets {

namespace {

constexpr gdi::ColorRef kBlack = 0x000000, kWhite = 0xFFFFFF;
// Strips this wide or wider are not drawn.
constexpr int32_t kWidestStrip = 14001;

struct Painter {
    gdi::HDC dc;
    void fill(int32_t x, int32_t y, int32_t b, int32_t h, gdi::ColorRef c) const {
        if (b > 0 && h > 0) gdi::fillSolid(dc, boxRect(x, y, b, h), c);
    }
    void pixel(int32_t x, int32_t y, gdi::ColorRef c) const { gdi::setPixel(dc, x, y, c); }
};

void invalidate(gui::HWND w, int32_t x, int32_t y, int32_t b, int32_t h) {
    const gdi::Rect r = boxRect(x, y, b, h);
    gui::invalidateRect(w, &r);
}

// Ticks to pixels, exact.
double pixelsOf(int32_t ticks, int32_t pixelsPerBar) {
    return static_cast<double>(ticks) * pixelsPerBar / 128.0;
}

// Pixels to ticks, rounded.
int32_t ticksOf(double pixels, int32_t pixelsPerBar) {
    return roundPixels(pixels / pixelsPerBar * 128.0);
}

// The nearest multiple of 8 ticks, halves up.
int32_t toSixteenth(int32_t ticks) {
    return static_cast<int32_t>((int64_t{ticks} + 4) & ~int64_t{7});
}

}  // namespace

void WidgetObject::SEEditInit(const SampleEditArea& a) {
    if (a.SampleBreite == 0) return;
    se_.ZielHDC = a.ZielHDC;
    se_.Volume = a.Volume;
    se_.PixelProTakt = a.PixelProTakt;
    se_.ZielX = a.ZielX;
    se_.ZielY = a.ZielY;
    se_.SampleBreite = a.SampleBreite;
    se_.SampleHoehe = a.SampleHoehe;
    se_.ZielHWND = a.ZielHWND;
    se_.EndOffset = a.EndOffset;
    se_.StartOffset = se_.AnfOffset = a.AnfangsOffset;
    se_.VolumeClickBreite = se_.VolumeClickHoehe = 12;
    se_.MarkClickBreite = 9;
    se_.MarkClickHoehe = 7;
    se_.Aktive = kit::kTrue;
    se_.Clicked = 0;
    SEDraw(2);
}

void WidgetObject::SEDraw(int32_t iEnde) {
    // Negative or zero sizes come from a broken arranger geometry: nothing to draw.
    if (se_.SampleBreite == 0 || se_.Aktive == 0 || se_.SampleBreite >= kWidestStrip || se_.SampleBreite < 0 ||
        se_.SampleHoehe <= 0)
        return;
    drawSampleView(iEnde);
}

void WidgetObject::drawSampleView(int32_t iEnde) {
    const SampleStruct& s = se_;
    const int32_t a = roundPixels(pixelsOf(s.AnfOffset, s.PixelProTakt));
    const int32_t b = roundPixels(pixelsOf(s.StartOffset, s.PixelProTakt));
    const int32_t c = roundPixels(pixelsOf(s.EndOffset, s.PixelProTakt));
    const int32_t X0 = s.ZielX - a, Y0 = s.ZielY, W = s.SampleBreite, H = s.SampleHoehe;
    const int32_t L = X0 + b, R = X0 + W - c, V = W - b - c;
    const gui::HWND win = s.ZielHWND;
    if (iEnde == 1) {
        invalidate(win, X0, Y0, W, H);
        return;
    }
    const int32_t vy = roundPixels(Y0 + (H - 2) * (32767.0 - s.Volume) / 32767.0);
    const int32_t t = vy - Y0 - 1;
    const double u = V / 2.0;
    const int32_t hx = roundPixels(X0 + u - 4 + b);
    // Erase above and below the line; the window repaints from its page image at once.
    invalidate(win, L + 4, Y0, V - 8, t);
    invalidate(win, L + 4, Y0 + t + 4, V - 8, Y0 + H - (Y0 + t + 4));
    gui::updateWindow(win);

    const Painter p{s.ZielHDC};
    const std::optional<gdi::Rect> clip = services_.trackArea();
    if (clip) gdi::setClipRect(p.dc, *clip);

    // The left marker's flag at the top, pointing right.
    p.fill(L + 3, Y0 + 1, 2, 5, kBlack);
    p.fill(L + 4, Y0 + 2, 2, 3, kBlack);
    p.fill(L + 5, Y0 + 3, 2, 1, kBlack);
    p.pixel(L + 3, Y0, kWhite);
    p.pixel(L + 4, Y0 + 1, kWhite);
    p.pixel(L + 5, Y0 + 2, kWhite);
    p.pixel(L + 6, Y0 + 3, kWhite);
    p.pixel(L + 5, Y0 + 4, kWhite);
    p.pixel(L + 4, Y0 + 5, kWhite);
    // The bars.
    p.fill(R - 4, Y0, 1, H - 6, kWhite);
    p.fill(R - 1, Y0, 1, H, kWhite);
    p.fill(L, Y0, 1, H, kWhite);
    p.fill(L + 3, Y0 + 6, 1, H - 6, kWhite);
    p.fill(R - 3, Y0, 2, H, kBlack);
    p.fill(L + 1, Y0, 2, H, kBlack);
    // The volume line with white accents above and below, split around the handle.
    p.fill(L + 2, vy, V - 4, 2, kBlack);
    const int32_t h = roundPixels(u - 8), f = roundPixels(u - 6), g = roundPixels(L + 3 + u);
    auto accents = [&](int32_t x, int32_t width) {
        if (vy > Y0) p.fill(x, vy - 1, width, 1, kWhite);
        if (!(vy - Y0 + 2 >= H)) p.fill(x, vy + 2, width, 1, kWhite);
    };
    if (h > 0) accents(L + 4, h);
    if (f > 0) accents(g, f);
    if (iEnde == 2) services_.LautstaerkeReglerAnlegen(hx, vy - 4, 6, 8);
    // The diamond handle centred on D, nine pixels wide.
    const int32_t D = hx + 3;
    auto diamondRow = [&](int32_t y, int32_t i) {
        if (y < Y0 || y > Y0 + H - 1) return;
        if (i > 0) p.fill(D - i + 1, y, 2 * i - 1, 1, kBlack);
        p.pixel(D - i, y, kWhite);
        p.pixel(D + i, y, kWhite);
    };
    for (int32_t i = 0; i <= 4; ++i) {
        diamondRow(vy - 5 + i, i);
        diamondRow(vy + 6 - i, i);
    }
    se_.VolumeClickX = hx;
    se_.VolumeClickY = vy - 4;
    // The right marker's flag at the bottom, pointing left.
    p.fill(R - 4, Y0 + H - 6, 2, 5, kBlack);
    p.fill(R - 5, Y0 + H - 5, 2, 3, kBlack);
    p.fill(R - 6, Y0 + H - 4, 2, 1, kBlack);
    p.pixel(R - 5, Y0 + H - 2, kWhite);
    p.pixel(R - 6, Y0 + H - 3, kWhite);
    p.pixel(R - 7, Y0 + H - 4, kWhite);
    p.pixel(R - 6, Y0 + H - 5, kWhite);
    p.pixel(R - 5, Y0 + H - 6, kWhite);
    se_.LeftMarkClickX = L;
    se_.LeftMarkClickY = Y0;
    se_.RightMarkClickX = R - 9;
    se_.RightMarkClickY = Y0 + H - 7;
    // The trimmed-off parts come back from the page image at the next paint.
    invalidate(win, R, Y0, c + 5, H + 1);
    invalidate(win, X0 - 5, Y0, b + 5, H + 2);
    if (clip) gdi::setClipRect(p.dc, std::nullopt);
}

void WidgetObject::SEClose() {
    if (se_.Aktive == 0) return;
    SEDraw(1);
    se_.SampleBreite = 0;
    se_.Aktive = kit::kFalse;
}

int16_t WidgetObject::SEMouseDown(int32_t, int32_t, int32_t x, int32_t y) {
    SampleStruct& s = se_;
    if (s.Aktive == 0) return 0;
    const int64_t X = x, Y = y;
    if (X >= s.LeftMarkClickX && X <= int64_t{s.LeftMarkClickX} + 9 && Y >= s.LeftMarkClickY &&
        Y <= int64_t{s.LeftMarkClickY} + 7) {
        s.Clicked = 2;
        s.MouseDelta = x - s.LeftMarkClickX;
        return 2;
    }
    if (X > s.RightMarkClickX && X < int64_t{s.RightMarkClickX} + 9 && Y >= s.RightMarkClickY &&
        Y <= int64_t{s.RightMarkClickY} + 7) {
        s.Clicked = 3;
        s.MouseDelta = s.RightMarkClickX - x;
        return 3;
    }
    if (X >= s.VolumeClickX && X <= int64_t{s.VolumeClickX} + 12 && Y >= s.VolumeClickY &&
        Y <= int64_t{s.VolumeClickY} + 12) {
        s.Clicked = 1;
        return 1;
    }
    return 0;
}

int16_t WidgetObject::SEMouseMove(int32_t button, int32_t, int32_t x, int32_t) {
    SampleStruct& s = se_;
    if (s.SampleBreite == 0 || s.Aktive == 0) return 0;
    if (button == 0) {
        s.Clicked = 0;
        return 0;
    }
    // Without a bar width there is no tick to move to.
    if (button != 1 || s.PixelProTakt <= 0 || (s.Clicked != 2 && s.Clicked != 3)) return 0;
    const int32_t ppt = s.PixelProTakt;
    const double W = s.SampleBreite;
    const double anf = pixelsOf(s.AnfOffset, ppt);
    if (s.Clicked == 2) {
        int32_t start = std::max(0, ticksOf(static_cast<double>(x) - s.ZielX + anf - s.MouseDelta, ppt));
        const double limit = W - pixelsOf(s.EndOffset, ppt) - 9;
        if (pixelsOf(start, ppt) > limit) start = ticksOf(limit, ppt);
        s.StartOffset = std::max(0, toSixteenth(start));
    } else {
        int32_t end = std::max(0, ticksOf(static_cast<double>(s.ZielX) - anf + W - x + s.MouseDelta, ppt));
        const double limit = W - 9 - pixelsOf(s.StartOffset, ppt);
        if (pixelsOf(end, ppt) > limit) end = ticksOf(limit, ppt);
        s.EndOffset = std::max(0, toSixteenth(end));
    }
    SEDraw(0);
    return -1;
}

int16_t WidgetObject::SEMouseUp(int32_t, int32_t, int32_t, int32_t) {
    se_.Clicked = 0;
    return se_.Aktive != 0 ? -1 : 0;
}

}  // namespace yx::ui::widgets
