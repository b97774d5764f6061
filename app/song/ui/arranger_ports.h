// What the arranger view asks of its neighbours: the main window and its page, the player's
// transport, the editing commands, the sample list's tiles, the sliders and sample edit view,
// and the groove matrix. Each is a narrow port; recording fakes live in tests/arranger_fakes.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/element_ids.h"
#include "platform/gui/draw/gdi.h"

namespace yx::song::ui {

// Page bits of the page mask the arranger asks about (masks of several are asked at once).
constexpr int32_t pageBit(core::PageBit b) { return static_cast<int32_t>(b); }
inline constexpr int32_t kMainPage = pageBit(core::PageBit::Main);
inline constexpr int32_t kPadPage = pageBit(core::PageBit::Pads);
inline constexpr int32_t kTimeStretchPage = pageBit(core::PageBit::TimeStretch);
inline constexpr int32_t kMatrixPage = pageBit(core::PageBit::Matrix);
inline constexpr int32_t kEffectPage = pageBit(core::PageBit::Effect);

// Ruler text colours of the text routine (Windows-1252).
inline constexpr std::string_view kColourLoop = "gr\xFCn";
inline constexpr std::string_view kColourNormal = "weiss";
inline constexpr std::string_view kColourCursor = "rot";

// A child picture of the main window (the drag picture `Sampi`, the frame `Rahmen`).
class PictureBox {
  public:
    virtual ~PictureBox() = default;
    virtual void place(const gdi::Rect& r) = 0;
    virtual gdi::Rect rect() const = 0;
    virtual void show(bool on) = 0;
    virtual bool visible() const = 0;
    virtual gdi::HDC dc() = 0;  // 0 for a window that draws itself
};

// The main window and its page: page mask, element table, text routine, fields, sliders.
class ArrangerPage {
  public:
    virtual ~ArrangerPage() = default;
    virtual bool pageShown(int32_t bits) = 0;
    // Whether a page a feature added to the page switch is shown: it lies over the bar ruler,
    // so a click there is not the ruler's.
    virtual bool featurePageShown() = 0;
    virtual void invalidate(const gdi::Rect& windowRect) = 0;
    virtual int32_t layoutX() = 0;
    virtual int32_t layoutY() = 0;
    // Element rectangle relative to the layout (the bar ruler is element 4).
    virtual gdi::Rect elementRect(int32_t onr) = 0;
    // The text routine, in layout-relative coordinates.
    virtual void drawText(int32_t x, int32_t y, int32_t width, std::string_view text, std::string_view colour) = 0;
    virtual void showField(std::string_view field, std::string_view text) = 0;
    virtual std::string mixName() = 0;
    // Slider widget of an element and the element's `Wert`.
    virtual void setSlider(int32_t onr, int32_t value) = 0;
    virtual void setWert(int32_t onr, int32_t value) = 0;
    virtual void showActive(int32_t onr) = 0;
    virtual void hourglass(bool on) = 0;
    // The Rilo4 alternative arranger background; 0 when none is loaded.
    virtual gdi::HDC alternativeBackground() = 0;
};

// The player's transport: the one home of the cursor bar and the loop range.
class ArrangerTransport {
  public:
    virtual ~ArrangerTransport() = default;
    virtual int32_t RotTakt() = 0;
    virtual void setRedBar(int32_t bar) = 0;
    virtual int32_t LoopLinks() = 0;
    virtual int32_t LoopRechts() = 0;
    virtual void setLoop(int32_t left, int32_t right) = 0;
    virtual bool LoopSchalter() = 0;
    virtual bool playing() = 0;
    // Offset of the play-cursor line from the arranger's left edge, in pixels.
    virtual int32_t cursorColumn() = 0;
    virtual void SetRot(int32_t bar) = 0;
    virtual void AllStop(std::string_view mode) = 0;
    virtual void PlayInit(std::string_view mode) = 0;
    virtual void RotPlayRestart() = 0;
    virtual void SofortAus(std::string_view mode) = 0;
};

// The editing commands on placements and the undo copy.
class ArrangerEditing {
  public:
    virtual ~ArrangerEditing() = default;
    // True when a mark was removed.
    virtual bool AuswahlAufheben() = 0;
    virtual void MarkierenImRechteck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool vorherLeeren) = 0;
    virtual void PlatzierungenVerschieben(int32_t track, int32_t tick, bool copy) = 0;
    virtual void UndoSpeichern() = 0;
};

// The sample list: the tile drawn into the tile context, band selection and its steps.
class SampleListPort {
  public:
    virtual ~SampleListPort() = default;
    virtual void SampleToHdc(int32_t sample, bool markiert) = 0;
    virtual void SelSa(int32_t shift, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void rowUp() = 0;    // one row up, with SetVScroll
    virtual void rowDown() = 0;  // one row down, with SetVScroll
};

// The sliders and the sample edit view.
class EditViewPort {
  public:
    virtual ~EditViewPort() = default;
    virtual void prepareEditView(int32_t track, int32_t index, int32_t rowTop, int32_t x) = 0;
    virtual void closeQuickSlider() = 0;
    virtual void SEDraw(int32_t mode) = 0;
    // A quick volume slider over (x, y, w, h) starting at value; returns its handle.
    virtual int32_t createQuickSlider(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t step) = 0;
    virtual int32_t volume() = 0;  // the edit view's volume
};

// The groove matrix and drum machine.
class GroovePort {
  public:
    virtual ~GroovePort() = default;
    virtual void SetTaktLeds(int32_t bar) = 0;
    virtual bool DrumDoppelTest(int32_t sample) = 0;
};

}  // namespace yx::song::ui
