// The element drawing of the main window: elements in their looks (at once or as a
// cross-fade over the main loop's ticks, one element per tick), the named text fields over
// their background, the tooltip box, the info picture and the arranger's user background.
// Everything is drawn into the main window's backing image and shows where the window is
// invalidated (never erased). User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <string_view>

#include "app/core/stretch_tempos.h"
#include "app/core/connection.h"
#include "app/core/edition.h"
#include "app/core/layout.h"
#include "app/ui/draw/blend_port.h"
#include "app/ui/draw/blend_queue.h"
#include "app/ui/draw/draw_services.h"
#include "app/ui/draw/layout_rules.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/gui.h"

namespace yx::ui::draw {

// Fade durations.
inline constexpr int32_t kActiveFadeMs = 80;
inline constexpr int32_t kPassiveFadeMs = 400;
inline constexpr int32_t kVeryFastLeadMs = 3000;

// The window rectangle of the vocoder tool (ModulFensterRechteck).
struct WindowBox {
    int32_t x = 0, y = 0, breite = 0, hoehe = 0;
};

struct DrawState {
    int16_t ZeichenTiefe = 0;
    std::array<PictureSet, 2> BildSaetze{};  // 0: the main page's looks, 1: the overlay's
    bool NamenRot = false;
    bool InfoBildAn = false;
    // The arranger's user background (Rilo4 edition).
    bool HintergrundGesetzt = false;
    int32_t HintergrundDC = 0, HintergrundBreite = 0, HintergrundHoehe = 0;
    WindowBox ModulFensterRechteck;
    // The name of the sample under time-stretch (its tempos are the setup's).
    std::string stretchSample;
    // The tooltip box's colours (plain RGB) and font.
    gdi::ColorRef tooltipBack = gdi::rgb(255, 255, 225), tooltipText = gdi::rgb(0, 0, 0);
    std::string tooltipFace = "Arial";
    int16_t tooltipSize = 8;
};

// What the drawing works with; all references outlive the drawing.
struct DrawSetup {
    const pages::PageContext& pages;
    const core::Layout& layout;
    const core::Edition& edition;
    BlendPort& blend;
    pages::PictureLoaderPort& pictures;
    widgets::Grafik_FX& widgets;
    DrawServices& services;
    // The time-stretch page's tempos its two fields show.
    const core::StretchTempos& stretch;
};

class ElementDrawing {
  public:
    explicit ElementDrawing(const DrawSetup& setup);
    ~ElementDrawing();
    ElementDrawing(const ElementDrawing&) = delete;
    ElementDrawing& operator=(const ElementDrawing&) = delete;

    // The main window and the tooltip box (a top-level window); creates the hidden picture
    // box Sampi on the main window. 0 draws nothing.
    void attachWindow(gui::HWND mainWindow, gui::HWND tooltipBox);
    gui::HWND window() const { return window_; }
    gui::HWND Sampi() const { return sampi_; }
    gui::HWND tooltipBox() const { return tooltip_; }
    // The cross-fade buffer (at audio start).
    void makeBlendBuffer();

    // ---- primitives (page coordinates get LayoutX/LayoutY added) ----
    void Male(int32_t x, int32_t y, int32_t b, int32_t h, int32_t hdc, int32_t xs, int32_t ys);
    void Invalidate(int32_t x, int32_t y, int32_t b, int32_t h);
    void InvalMale(int32_t x, int32_t y, int32_t b, int32_t h);
    // Fills a window rectangle black (the bands around the layout).
    void fillBlack(int32_t x, int32_t y, int32_t b, int32_t h);
    // Paints what is invalid now.
    void updateWindow();

    // ---- looks ----
    void Plotaktiv(int32_t item);
    void Plotaktiv2(int32_t item);
    void Plotaktiv2superschnell(int32_t item);
    void Plotpassiv(int32_t item);
    void PlotaktivSchnell(int32_t item);
    void Plotaktiv2Schnell(int32_t item);
    void PlotpassivSchnell(int32_t item);
    void WiederherstelleFeld(int32_t fnum);
    // The look a Wert asks for, drawn at once (0 passive, 1 active, 2 second active).
    void drawLookNow(int32_t item, int32_t wert);
    void BlendZeichne(int32_t onr, int32_t prozent, int32_t typ);
    void Blender();
    // Milliseconds until Blender draws its next step; -1 when no fade runs.
    int64_t blendStepDueInMs() const;
    // Milliseconds until the window's next frame; on a display without a refresh period, 0.
    int64_t frameDueInMs() const;
    // The interval of fade steps: on a display without a refresh period a step per 60 Hz
    // frame; on one with a refresh about 30 steps a second (every other 60 Hz frame), smooth
    // to the eye at half the wake-ups.
    static constexpr int64_t kUnpacedFadeStepMs = 16;
    static constexpr int64_t kPacedFadeStepMs = 33;
    void BlendFertig();
    const BlendQueue& queue() const { return queue_; }

    // ---- texts ----
    void Textanzeige(std::string_view ziel, std::string_view text, int32_t num);
    void TextZeichnen(int32_t versatz, int32_t element, int32_t x, int32_t y, int32_t breite, int32_t hoehe,
                      std::string_view farbe, int16_t schrift, std::string_view text);
    // How often a font was set on the window (it is set only when its number changes).
    int fontChanges() const { return fontChanges_; }
    // The text last drawn into a box (after fitting), and into an element's box (empty for
    // one never drawn into).
    const std::string& lastText() const { return lastText_; }
    std::string shownText(int32_t element) const {
        const auto it = shown_.find(element);
        return it == shown_.end() ? std::string() : it->second;
    }

    // ---- tooltip, info picture, user background ----
    void HilfeTextZeigen(int32_t x, int32_t y, std::string_view text);
    void HilfeTextVerstecken();
    bool tooltipShown() const;
    // The text the tooltip box shows (the last one shown; empty before the first).
    const std::string& tooltipText() const { return tooltipText_; }
    void InfoBildZeigen();
    // Hides the info picture again: the box cleared and hidden, the window refreshed,
    // InfoBildAn cleared and the cross-fades finished.
    void hideInfoPicture();
    void SetzeHintergrund();

    // A press on the picture box Sampi: button (1 left, 2 right, 4 middle), the shift mask
    // and the point in the box.
    core::Slot<void(int32_t button, int32_t shift, int32_t x, int32_t y)> sampiPressed{"drawing: sample press"};

    DrawState& state() { return state_; }
    const core::StretchTempos& stretchTempos() const { return stretch_; }
    const DrawState& state() const { return state_; }

  private:
    gdi::HDC target() const;
    void blitFromBuffer(int32_t x, int32_t y, int32_t b, int32_t h);
    void useFont(int16_t schrift);
    void invalidateWindowRect(int32_t x, int32_t y, int32_t b, int32_t h);

    const pages::PageContext& pages_;
    const core::Layout& layout_;
    const core::Edition& edition_;
    BlendPort& blend_;
    pages::PictureLoaderPort& pictures_;
    widgets::Grafik_FX& widgets_;
    DrawServices& services_;
    const core::StretchTempos& stretch_;

    DrawState state_;
    BlendQueue queue_;
    int64_t fadeStepMs() const;
    int64_t lastBlendStepMs_ = 0;  // when Blender drew its last step
    gui::HWND window_ = 0, tooltip_ = 0, sampi_ = 0;
    std::string tooltipText_;
    int16_t fontMemory_ = 0;  // font number + 1; 0 = none set
    gdi::HFONT font_ = 0;
    int fontChanges_ = 0;
    std::string lastText_;
    std::unordered_map<int32_t, std::string> shown_;
};

}  // namespace yx::ui::draw
