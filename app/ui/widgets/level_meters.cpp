// The level bars (output left 44, right 45, and 1252): the lit picture from the bottom up to
// the level, the unlit one above it, painted on the main window's screen image only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "app/ui/widgets/rounding.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/gui/draw/gdi.h"

namespace yx::ui::widgets {

namespace {

constexpr int32_t kThirdMeter = 1252;

// True when the screen's w x h area at (x, y) already shows the picture's area at (sx, sy):
// a bar whose level stayed the same is not drawn again, so its frame is not sent again. With
// the picture's 32-bit copy `words` and a 32-bit screen image the rows are compared as words.
bool showsAlready(gdi::HDC screen, int32_t x, int32_t y, int32_t w, int32_t h, gdi::HDC picture,
                  const gdi::Surface* words, int32_t sx, int32_t sy) {
    const gdi::SurfacePtr to = gdi::dcSurface(screen), from = gdi::dcSurface(picture);
    if (!to || !from || to == from) return false;
    std::scoped_lock lock(to->guard, from->guard);
    if (!to->contains(x, y) || !to->contains(x + w - 1, y + h - 1) || !from->contains(sx, sy) ||
        !from->contains(sx + w - 1, sy + h - 1))
        return false;
    if (words && to->bitCount == 32 && words->bitCount == 32 && words->width == from->width &&
        words->height == from->height) {
        // A colour is the word's low three bytes; the fourth is not part of it.
        constexpr uint32_t kColourBytes = 0x00FFFFFFu;
        for (int32_t j = 0; j < h; ++j) {
            const uint8_t* shown = to->row(y + j) + 4 * static_cast<size_t>(x);
            const uint8_t* wanted = words->row(sy + j) + 4 * static_cast<size_t>(sx);
            for (int32_t i = 0; i < w; ++i) {
                uint32_t a, b;
                std::memcpy(&a, shown + 4 * static_cast<size_t>(i), 4);
                std::memcpy(&b, wanted + 4 * static_cast<size_t>(i), 4);
                if ((a ^ b) & kColourBytes) return false;
            }
        }
        return true;
    }
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (to->getColor(x + i, y + j) != from->getColor(sx + i, sy + j)) return false;
    return true;
}

}  // namespace

Yx_Grafik::Yx_Grafik(WidgetServices& services, const core::Layout& layout, const core::Edition& edition)
    : services_(services), layout_(layout), edition_(edition) {}

Yx_Grafik::~Yx_Grafik() = default;

void Yx_Grafik::InitVU() {
    if (loaded_) return;
    loaded_ = true;
    const bool sameBars = edition_.Vimsa() || edition_.Kolbo();
    const char* names[4] = {"yaxo40", "yaxo41", sameBars ? "yaxo40" : "yaxo42", sameBars ? "yaxo41" : "yaxo43"};
    // Layout pictures carry no extension; the trailing "." says so to the path service.
    for (size_t i = 0; i < 4; ++i) {
        vu_[i] = services_.ALoad(layout_.GrafikPfad + names[i] + layout_.LayoutBuchstabe + ".");
        if (const gdi::SurfacePtr picture = gdi::dcSurface(vu_[i].hdc)) {
            std::lock_guard<std::mutex> lock(picture->guard);
            vuColors_[i] = picture->convertTo(32, true);
        }
    }
}

void Yx_Grafik::ZeigeVU(gui::HWND window, int32_t konstante, double wert) {
    InitVU();
    const std::optional<ElementBox> e = services_.elementBox(konstante);
    if (!e || window == 0) return;
    // Levels outside 0..1 would give negative sizes.
    if (std::isnan(wert)) wert = 0;
    wert = std::clamp(wert, 0.0, 1.0);
    const int32_t w = e->Breite;
    const int32_t lit = roundPixels(e->Hoehe * wert);
    const int32_t unlit = e->Hoehe - lit;
    const int32_t x = e->ZielX + layout_.LayoutX;
    int32_t y = e->ZielY + layout_.LayoutY;
    // The 1280 class's coordinates put the bars 32 pixels low; one coordinate file serves every
    // edition, so the lift holds in all of them (left out in the special and Rilo4 editions, their
    // bars landed on the pages below the top bar). The 1600 class reads the same coordinates at
    // its own scale, so its bars move by as much scaled.
    if (layout_.LayoutHoehe == 960) y -= 32;
    if (layout_.LayoutHoehe == 1200) y -= roundPixels(32 * layout_.Umrechnungsfaktor / 40.0);
    const size_t first = konstante == kThirdMeter ? 2 : 0;
    const gdi::HDC screen = gui::screenDC(window);
    if (lit > 0 && !showsAlready(screen, x, y + unlit, w, lit, vu_[first].hdc, vuColors_[first].get(), 0, unlit))
        gdi::bitBlt(screen, x, y + unlit, w, lit, vu_[first].hdc, 0, unlit, gdi::SRCCOPY);
    if (unlit > 0 && !showsAlready(screen, x, y, w, unlit, vu_[first + 1].hdc, vuColors_[first + 1].get(), 0, 0))
        gdi::bitBlt(screen, x, y, w, unlit, vu_[first + 1].hdc, 0, 0, gdi::SRCCOPY);
}

}  // namespace yx::ui::widgets
