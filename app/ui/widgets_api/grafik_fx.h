// Grafik_FX: the main window's one widget object (its instance RExtra): up to 97 custom-drawn
// sliders (handles 0..96), the 16 x 16 LED matrix, the sample edit view and the level bars.
// The page engine, the song player and the input routing speak to it through this
// interface; the widgets implement it. Window coordinates throughout; user-interface thread.
#pragma once

#include <array>
#include <cstdint>

namespace yx::ui::widgets {

// One slider's record, filled by the page engine and handed to ReglerInit. Device contexts
// and windows are handles of the windows layer.
struct ReglerStruct {
    int16_t RExists = 0;
    int32_t RHintergrundHDC = 0;
    int32_t RHintergrundXPos = 0, RHintergrundYPos = 0;
    int32_t RHintergrundBreite = 0, RHintergrundHoehe = 0;
    int32_t RKopfHDC = 0;
    int32_t RKopfXPos = 0, RKopfYPos = 0, RKopfBreite = 0, RKopfHoehe = 0;
    int32_t ZielHDC = 0;
    int32_t ZielXPos = 0, ZielYPos = 0, ZielBreite = 0, ZielHoehe = 0;
    int32_t XClickPos = 0, YClickPos = 0, ClickPosBreite = 0, ClickPosHoehe = 0;
    int16_t FixFlag = 0;  // -1 fixed slider, 0 quick slider
    int32_t ReglerDX = 0, ReglerDY = 0;
    int32_t RAktWert = 0;
    int16_t RActive = 0;
    double WertProPixel = 0;
    int32_t MouseDownX = 0, MouseDownY = 0;
    int32_t RStartWert = 0;
    int32_t AusgabeHDC = 0;
    int32_t RAddWert = 0;
    int16_t Vertikal = 0;
    int32_t MainHWND = 0;
};

// What MatrixInit takes: the matrix element's place and looks, the scale and the contexts.
struct MatrixArea {
    int16_t ZielX = 0, ZielY = 0;
    int16_t AusschnittPassivX = 0, AusschnittPassivY = 0;
    int16_t AusschnittAktivX = 0, AusschnittAktivY = 0;
    int16_t AusschnittAktiv2X = 0, AusschnittAktiv2Y = 0;
    int16_t Umrechnungsfaktor = 0;
    int32_t AusschnittHDC = 0, Ziel1HDC = 0, Ziel2HDC = 0, ZielHWND = 0;
    int32_t LedBreite = 0, LedHoehe = 0;
    // The matrix element's own size (Breite and Hoehe of the matrix area element).
    int32_t Breite = 0, Hoehe = 0;
};

// One row mask per pad: bit c is step column c (bit 15 the sign bit).
using MatrixRows = std::array<int16_t, 16>;

// What SEEditInit takes: the placement's strip, its trims and its volume, and where to draw.
struct SampleEditArea {
    int32_t SampleHDC = 0;
    int32_t ZielX = 0, ZielY = 0;
    int32_t SampleBreite = 0, SampleHoehe = 0;
    int32_t PixelProTakt = 0;
    int32_t AnfangsOffset = 0, EndOffset = 0;
    int32_t Volume = 0;
    int32_t BilschirmBreite = 0;
    int32_t ZielHDC = 0, ZielHWND = 0;
};

class Grafik_FX {
  public:
    virtual ~Grafik_FX() = default;

    // ---- sliders ----
    virtual void setsampi(int32_t pictureBox) = 0;
    // The handle (0..96) or -1 when no slider could be made.
    virtual int16_t ReglerInit(const ReglerStruct& neu) = 0;
    virtual int16_t ReglerGetWert(int32_t handle) = 0;
    virtual bool ReglerSetWert(int32_t handle, int32_t internalValue) = 0;
    virtual int32_t ReglerSetAdder(int32_t handle, int32_t wert) = 0;
    virtual int32_t ReglerClose(int32_t handle) = 0;
    // The quick slider's margin above and below its track.
    virtual void setQuickSliderInset(int16_t pixels) = 0;
    virtual int16_t QAbstand() const = 0;
    // A press, a move and a release on the window: the slider's handle or -1.
    virtual int16_t MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;
    virtual int16_t MouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;
    virtual int16_t MouseUp(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;

    // ---- LED matrix ----
    virtual void MatrixInit(const MatrixArea& area) = 0;
    // A cell's value (0 off, 1 on, 2 highlighted); -1 for a cell number outside 0..256.
    virtual int16_t MatrixGetWert(int32_t cell) = 0;
    virtual void MatrixSetWert(int32_t cell, int32_t wert) = 0;
    virtual void MatrixGetLeds(MatrixRows& rows) = 0;
    virtual void MatrixSetLeds(const MatrixRows& rows) = 0;
    // The step highlight on and off for column spalte (1..16).
    virtual void MatrixDrawGrünToRot(int32_t spalte) = 0;
    virtual void MatrixDrawRotToGrün(int32_t spalte) = 0;
    // The pressed cell or -1; a painting move answers 0, else -1.
    virtual int16_t MatrixMouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;
    virtual int16_t MatrixMouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;

    // ---- sample edit view and level bars ----
    // 1 erases the view, 0 redraws it, 2 redraws it and offers the volume handle again.
    virtual void SEDraw(int32_t iEnde) = 0;
    virtual void SEClose() = 0;
    virtual void SEEditInit(const SampleEditArea& area) = 0;
    virtual void SESetVolume(int32_t volume) = 0;
    // The placement's volume (view volume - 16384), start trim and end trim in ticks.
    virtual int32_t SEGetVolume() = 0;
    virtual int32_t SEGetLinks() = 0;
    virtual int32_t SEGetRechts() = 0;
    // 0 nothing hit, 1 volume handle, 2 left marker, 3 right marker.
    virtual int16_t SEMouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;
    // -1 when a marker moved, else 0.
    virtual int16_t SEMouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;
    // -1 when the view is open, else 0.
    virtual int16_t SEMouseUp(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;
    // The level bar of element konstante at wert (0..1).
    virtual void ZeigeVU(int32_t konstante, double wert) = 0;
};

// The program's widget object until the widgets are built: no slider can be made (ReglerInit
// answers -1, the failure the page engine handles), every other call does nothing.
class NoWidgets : public Grafik_FX {
  public:
    void setsampi(int32_t) override {}
    int16_t ReglerInit(const ReglerStruct&) override { return -1; }
    int16_t ReglerGetWert(int32_t) override { return -1; }
    bool ReglerSetWert(int32_t, int32_t) override { return false; }
    int32_t ReglerSetAdder(int32_t, int32_t) override { return 0; }
    int32_t ReglerClose(int32_t) override { return -1; }
    void setQuickSliderInset(int16_t pixels) override { qAbstand_ = pixels; }
    int16_t QAbstand() const override { return qAbstand_; }
    int16_t MouseDown(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MouseMove(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MouseUp(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    void MatrixInit(const MatrixArea&) override {}
    int16_t MatrixGetWert(int32_t) override { return -1; }
    void MatrixSetWert(int32_t, int32_t) override {}
    void MatrixGetLeds(MatrixRows& rows) override { rows.fill(0); }
    void MatrixSetLeds(const MatrixRows&) override {}
    void MatrixDrawGrünToRot(int32_t) override {}
    void MatrixDrawRotToGrün(int32_t) override {}
    int16_t MatrixMouseDown(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    int16_t MatrixMouseMove(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    void SEDraw(int32_t) override {}
    void SEClose() override {}
    void SEEditInit(const SampleEditArea&) override {}
    void SESetVolume(int32_t) override {}
    int32_t SEGetVolume() override { return 0; }
    int32_t SEGetLinks() override { return 0; }
    int32_t SEGetRechts() override { return 0; }
    int16_t SEMouseDown(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int16_t SEMouseMove(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int16_t SEMouseUp(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void ZeigeVU(int32_t, double) override {}

  private:
    int16_t qAbstand_ = 0;
};

}  // namespace yx::ui::widgets
