// The main window's one widget object: the custom-drawn sliders (handles 0..96), the 16 x 16
// LED matrix of the groove page, the sample edit view over a placement of the arranger and
// the output level bars drawn from the hidden window Yx_Grafik's pictures.
//
// Fixed sliders and matrix cells draw into the contexts their callers give (the main window's
// backing image) and invalidate their rectangles; the sample edit view and the level bars
// draw straight to the screen image and erase by invalidation, so the next repaint restores
// the page from the backing image. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/edition.h"
#include "app/core/layout.h"
#include "app/ui/pages/page_ports.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/gui.h"

namespace yx::ui::widgets {

// An element's place and size in page coordinates.
struct ElementBox {
    int32_t ZielX = 0, ZielY = 0, Breite = 0, Hoehe = 0;
};

// What the widgets ask of their neighbours: the page tables, the picture loader and the
// arranger.
class WidgetServices {
  public:
    virtual ~WidgetServices() = default;

    // The geometry of element onr, when the page tables know it.
    virtual std::optional<ElementBox> elementBox(int32_t onr) = 0;
    virtual pages::LoadedPicture ALoad(const std::string& path) = 0;
    // The arranger creates the sample edit view's volume handle (a quick slider) at this
    // window rectangle.
    virtual void LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t b, int32_t h) = 0;
    // The arranger's track area in window pixels (left edge for 22 bar widths, its top and
    // bottom edges); nothing while no arranger is bound.
    virtual std::optional<gdi::Rect> trackArea() = 0;
};

// One LED of the matrix.
struct MatrixStruct {
    int32_t AktuellerWert = 0;
    int32_t CutHDC = 0, MemoryHDC = 0, TargetHDC = 0;
    int32_t XAusschnitt = 0, YAusschnitt = 0;
    int32_t ZeichnenBreite = 0;
    int32_t KlickBreite = 0, KlickHoehe = 0, KlickX = 0, KlickY = 0;
    int32_t XAusschnitt2 = 0, YAusschnitt2 = 0;
    int32_t DeltaX = 0, DeltaY = 0;
    int32_t SourceX = 0, SourceY = 0;
    int32_t MainHWND = 0;
    int32_t ZeichnenHoehe = 0;
    int32_t YPos = 0, XPos = 0;
    int32_t DrawX = 0, DrawY = 0;
    int32_t KlickOffsetX = 0, KlickOffsetY = 0;
};

// The sample edit view's record.
struct SampleStruct {
    int32_t ZielHDC = 0;
    int32_t Volume = 0;
    int32_t PixelProTakt = 0;
    int32_t ZielX = 0, ZielY = 0;
    int32_t SampleBreite = 0, SampleHoehe = 0;
    int32_t ZielHWND = 0;
    int32_t EndOffset = 0, StartOffset = 0, AnfOffset = 0;
    int32_t VolumeClickX = 0, VolumeClickY = 0, VolumeClickBreite = 0, VolumeClickHoehe = 0;
    int32_t Clicked = 0;
    int32_t LeftMarkClickX = 0, LeftMarkClickY = 0, RightMarkClickX = 0, RightMarkClickY = 0;
    int32_t MarkClickBreite = 0, MarkClickHoehe = 0;
    int32_t MouseDelta = 0;
    int16_t Aktive = 0;
};

// The hidden window's four level-bar pictures: VU(0)/VU(1) lit and unlit output bars,
// VU(2)/VU(3) those of element 1252. Loaded once per run.
class Yx_Grafik {
  public:
    Yx_Grafik(WidgetServices& services, const core::Layout& layout, const core::Edition& edition);
    ~Yx_Grafik();
    Yx_Grafik(const Yx_Grafik&) = delete;
    Yx_Grafik& operator=(const Yx_Grafik&) = delete;

    void InitVU();
    // The level bar of element konstante at wert (0..1; other values are clamped, NaN is 0),
    // drawn on window's screen image.
    void ZeigeVU(gui::HWND window, int32_t konstante, double wert);
    const pages::LoadedPicture& VU(int i) const { return vu_[static_cast<size_t>(i)]; }

  private:
    WidgetServices& services_;
    const core::Layout& layout_;
    const core::Edition& edition_;
    std::array<pages::LoadedPicture, 4> vu_{};
    // The same pictures as 32-bit colour words, the screen image's own format: a bar whose
    // level stayed the same is recognised a row at a time.
    std::array<std::shared_ptr<gdi::Surface>, 4> vuColors_{};
    bool loaded_ = false;
};

class WidgetObject final : public Grafik_FX {
  public:
    static constexpr int kSliders = 97;
    static constexpr int kCells = 257;

    WidgetObject(WidgetServices& services, const core::Layout& layout, const core::Edition& edition);

    // The main window, whose screen image the level bars go to.
    void setMainWindow(gui::HWND window) { mainWindow_ = window; }

    // ---- sliders ----
    void setsampi(int32_t pictureBox) override { sampi_ = pictureBox; }
    int16_t ReglerInit(const ReglerStruct& neu) override;
    int16_t ReglerGetWert(int32_t handle) override;
    bool ReglerSetWert(int32_t handle, int32_t internalValue) override;
    int32_t ReglerSetAdder(int32_t handle, int32_t wert) override;
    int32_t ReglerClose(int32_t handle) override;
    void setQuickSliderInset(int16_t pixels) override { qAbstand_ = pixels; }
    int16_t QAbstand() const override { return qAbstand_; }
    int16_t MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    int16_t MouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    int16_t MouseUp(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    static void Validate(int32_t hwnd, int16_t x, int16_t y, int16_t b, int16_t h);
    static void Invalidate(int32_t hwnd, int16_t x, int16_t y, int16_t b, int16_t h);
    // Every field but RStartWert.
    static void copy(ReglerStruct& ziel, const ReglerStruct& quelle);
    // A slot's record (for tests and the drawing); nullptr outside 0..96.
    const ReglerStruct* slider(int32_t handle) const;

    // ---- LED matrix ----
    void MatrixInit(const MatrixArea& area) override;
    int16_t MatrixGetWert(int32_t cell) override;
    void MatrixSetWert(int32_t cell, int32_t wert) override;
    void MatrixGetLeds(MatrixRows& rows) override;
    void MatrixSetLeds(const MatrixRows& rows) override;
    void MatrixDrawGrünToRot(int32_t spalte) override;
    void MatrixDrawRotToGrün(int32_t spalte) override;
    int16_t MatrixMouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    int16_t MatrixMouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    const MatrixStruct& cell(int32_t n) const { return cells_[static_cast<size_t>(n)]; }
    int16_t lastPressedCell() const { return lastCell_; }

    // ---- sample edit view and level bars ----
    void SEEditInit(const SampleEditArea& area) override;
    void SEDraw(int32_t iEnde) override;
    void SEClose() override;
    void SESetVolume(int32_t volume) override { se_.Volume = volume; }
    int32_t SEGetVolume() override { return se_.Volume - 16384; }
    int32_t SEGetLinks() override { return se_.StartOffset; }
    int32_t SEGetRechts() override { return se_.EndOffset; }
    int16_t SEMouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    int16_t SEMouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    int16_t SEMouseUp(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    const SampleStruct& sampleView() const { return se_; }
    void ZeigeVU(int32_t konstante, double wert) override { pictureWindow_.ZeigeVU(mainWindow_, konstante, wert); }
    Yx_Grafik& pictureWindow() { return pictureWindow_; }

  private:
    struct KnobPos {
        int32_t x = 0, y = 0;
    };
    bool inUse(int32_t handle) const;
    KnobPos knobPosition(const ReglerStruct& r) const;
    void ReglerZeichnen(int32_t handle);
    void ReglerKopfZeichnen(int32_t handle, int32_t x, int32_t y);
    void ReglerMausZeichnen(int32_t handle);
    // The track and the knob at (knobX, knobY) into the pop-up box, shown at once.
    void drawPopUp(const ReglerStruct& r, int32_t knobX, int32_t knobY);
    // While a fixed slider is dragged, its value (in per cent of the travel) beside the knob.
    void drawValueLabel(gdi::HDC target, const ReglerStruct& r, KnobPos knob) const;
    void MatrixZelleZeichnen(int32_t cell);
    // Every change of a cell's value goes through here, so the row summaries stay true.
    void storeValue(int32_t cell, int32_t wert);
    int32_t matrixHit(int32_t x, int32_t y) const;
    void drawSampleView(int32_t iEnde);

    WidgetServices& services_;
    const core::Layout& layout_;
    gui::HWND mainWindow_ = 0;
    gui::HWND sampi_ = 0;
    int16_t qAbstand_ = 0;
    std::array<ReglerStruct, kSliders> sliders_{};
    std::array<MatrixStruct, kCells> cells_{};
    int16_t lastCell_ = 0;
    // Per row: the columns whose value is 1, and those whose value is neither 0 nor 1.
    std::array<uint16_t, 16> rowOn_{}, rowOther_{};
    SampleStruct se_{};
    Yx_Grafik pictureWindow_;
};

}  // namespace yx::ui::widgets
