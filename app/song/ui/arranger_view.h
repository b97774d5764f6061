// The arranger: 16 track rows from `ErsteSpur` plus the drum row, 22 bars from `ErsterTakt`;
// its drawing from sample tiles and the page picture, the bar ruler with the loop range and
// the red cursor bar, scrolling with auto-repeat, and the mouse gestures on the rows
// (select, toggle, band, drag to move, copy, snap or remove).
//
// Everything runs on the user-interface thread. The cursor bar and the loop range live in
// the player (ArrangerTransport); the view reads and writes them there.
#pragma once

#include <cstdint>

#include "app/song/song_model.h"
#include "app/song/ui/arranger_ports.h"
#include "platform/gui/draw/gdi.h"

namespace yx::song::ui {

struct ArrangerNeighbours {
    ArrangerPage& page;
    ArrangerTransport& transport;
    ArrangerEditing& editing;
    SampleListPort& list;
    EditViewPort& editView;
    GroovePort& groove;
};

// The view record, set once per page build.
struct SpurenAnsicht {
    PictureBox* Sampi = nullptr;
    PictureBox* Rahmen = nullptr;
    double LinkerTick = 0;
    int32_t UrsprungX = 0, UrsprungY = 0;
    gdi::HDC SampleHDC = 0, ZielHDC = 0, HintergrundHDC = 0;
    int32_t HintergrundX = 0, HintergrundY = 0;
    int32_t ZeilenAbstand = 0, ZeilenHoehe = 0, TaktBreite = 0;
    int32_t DrumX = 0, DrumY = 0, DrumHintergrundX = 0, DrumHintergrundY = 0;
};

// Mouse modes of the rows.
enum SpurMausModus : int16_t { kIdle = 0, kDragging = 1, kPressHandled = 2, kBand = 3, kErasing = 4 };

// Mouse buttons and shift mask as the routing passes them.
inline constexpr int32_t kLeftButton = 1, kRightButton = 2;
inline constexpr int32_t kShiftKey = 1, kCtrlKey = 2, kAltKey = 4;

class ArrangerView {
  public:
    ArrangerView(SongContext& song, ArrangerNeighbours n);

    // ---- view and mouse ----
    void SpurenAnsichtInit(const SpurenAnsicht& record);
    void SpurenMausDown(int32_t button, int32_t shift, int32_t x, int32_t y, bool nurDrumSpur);
    void SpurenMausMove(int32_t button, int32_t shift, int32_t x, int32_t y);
    void SpurenMausUp(int32_t button, int32_t shift, int32_t x, int32_t y, bool nurDrumSpur);
    void SpurModusZuruecksetzen() { Modus = kIdle; }
    void LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t breite, int32_t hoehe);
    // Per timer pass: mode 1 moves the drag picture, mode 3 draws the band.
    void followDrag(int32_t x, int32_t y);
    void followBand(int32_t x, int32_t y);

    // ---- drawing ----
    void AlleSpurenNeu() { song_.AlleSpurenNeu(); }
    void ZSpuren();
    void SpurenZeichnen();
    void PlatzierungZeichnen(int32_t t, const Platzierung& p, const Platzierung* next, bool ersteDerZeile);
    void SpurZeileLeeren(int32_t t);
    void HintergrundKopieren(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, bool drumRow);

    // ---- ruler and scrolling ----
    void TaktNummerZeichnen(int32_t zelle, bool normal);
    void HPositionBegrenzen();
    void AnpasseLpos();
    void SetHScroll();
    void TaktNeu();
    int16_t TaktKlick(int32_t button, int32_t shift, int32_t x, int32_t y);
    void SelTa(int32_t shift, int32_t sx, int32_t sy, int32_t sb, int32_t sh);
    void TaktVor() { stepButton(+1); }
    void TaktZurueck() { stepButton(-1); }
    void ScrollWiederholen();
    // A release with no button held stops the auto-repeat.
    void stopRepeat() { WiederholArt = 0; }
    // The timer's countdown: elapsedMs passed; calls ScrollWiederholen when the rest ran out.
    void repeatPass(int32_t elapsedMs);
    // Arms the list's auto-repeat (kinds 3 and 4) after the list moved one row.
    void armListRepeat(int16_t art);

    // ---- the values the neighbours read and set ----
    int32_t CursorTakt() { return n_.transport.RotTakt(); }
    void setCursorBar(int32_t bar) { n_.transport.setRedBar(bar); }
    int32_t firstBarValue() const { return ErsterTakt; }
    void setFirstBar(int32_t bar) {
        ErsterTakt = bar;
        trackView_.LinkerTick = static_cast<double>(bar) * kTicksPerBar;
    }
    int32_t SichtbareTakte() const { return song_.ed().SichtbareTakte; }
    int32_t MaxTakte() const { return song_.ed().MaxTakte; }
    int32_t TaktBreite() const { return trackView_.TaktBreite; }
    int32_t arrangerLeft() const { return trackView_.UrsprungX; }
    int32_t MixEndeBerechnen() {
        song_.MixEndeBerechnen();
        return song_.MixEnde;
    }
    // The player shows a new red bar: the old cell normal, the new one red, and the LEDs.
    void redBarShown(int32_t alt, int32_t neu);
    const SpurenAnsicht& trackView() const { return trackView_; }
    double p() const { return trackView_.TaktBreite / 128.0; }

    // ---- state, named as the rules name it ----
    int32_t ErsterTakt = 0;
    int16_t ErsteSpur = 0;
    int16_t RoterSlot = -1;
    int16_t GeklickteTaktZelle = 0;
    bool TaktTastenCursor = false;
    int16_t WiederholArt = 0, WiederholZaehler = 0;
    int32_t WiederholIntervall = 0, WiederholRest = 0;
    int32_t ZuletztGezeichneterTakt = -1;
    int16_t GezeichneteFlaechen = 0;
    int32_t lastCursorBar = -1;

    int16_t Modus = kIdle;  // SpurMausModus
    int16_t DragX = -1, DragY = -1, DragStartX = -1, DragStartY = -1;
    int16_t BandStartX = -1, BandStartY = -1;
    int32_t BandScrollPx = 0;
    int32_t BandX = 0, BandY = 0, BandBreite = 0, BandHoehe = 0;
    int32_t ZiehX = 0;
    int32_t MausTick = 0;
    int32_t BearbeiteteSpur = -1, BearbeitetePlatzierung = -1;
    Platzierung BearbeitungsKopie;
    int16_t VorhoerSample = 0, ZiehSample = 0;
    int32_t previewLeft = 0, previewRight = 0;
    bool StatusGeaendert = false;
    int32_t LetzterZiehTick = -1;
    bool AussenAbwurf = false;
    int16_t SEVerzoegerung = 0;
    bool VorhoerAnfrage = false;
    int32_t QuickRegler = 0;

    // The top of a track's row and the width of the visible bars, in window pixels.
    int32_t rowTop(int32_t track) const;
    int32_t viewWidth() const { return 22 * trackView_.TaktBreite; }

  private:
    int32_t pitch() const { return trackView_.ZeilenHoehe + trackView_.ZeilenAbstand; }
    bool isDrumTrack(int32_t t) const { return t == song_.ed().DrumSpur; }
    bool rowVisible(int32_t t) const;
    int32_t tickAt(int32_t x) const;
    int32_t pressRow(int32_t y) const;
    int32_t sampleWidth(int32_t sample) const;
    void flagTrack(int32_t t);
    void placeSelectionFrame();
    void clickOnPlacement(int32_t button, int32_t x, int32_t y);
    void releaseBand(int32_t shift, bool nurDrumSpur);
    void dropPlacement(int32_t button, int32_t shift, int32_t x, int32_t y);
    void stepButton(int32_t dir);
    void stepBars(int32_t step);
    void restartIfLooping();
    void drawTrack(int32_t t);

    SongContext& song_;
    ArrangerNeighbours n_;
    SpurenAnsicht trackView_;
};

}  // namespace yx::song::ui
