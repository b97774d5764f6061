/*
 * Turns the arranger's mouse presses, drags and rubber bands into placement moves, copies,
 * removals, selections, loop ranges and cursor moves, and redraws the track rows, the bar ruler
 * and the scroll slider. Every screen position comes from trackView_, which SpurenAnsichtInit
 * fills; the mouse handlers need it filled and return early while TaktBreite or the two pictures
 * Sampi and Rahmen are missing. A press sets Modus, which the later move, follow and release calls
 * read: kBand for a rubber band, kDragging once a drag moves, kPressHandled when the press is
 * already done. Drawing is lazy: flagTrack or AlleSpurenNeu set SpurNeu, and SpurenZeichnen
 * repaints only flagged rows, placement by placement over the row background.
 */
#include "app/song/ui/arranger_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/core/command_words.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"

namespace yx::song::ui {
namespace {

using kit::vbRound;

// Rounds with vbRound, then converts through kit::saturatingCast.
int32_t rnd(double v) {
    return kit::saturatingCast<int32_t>(vbRound(v));
}
// Floors, then converts through kit::saturatingCast; rounding toward minus infinity puts -0.5 at
// -1.
int32_t floorInt(double v) {
    return kit::saturatingCast<int32_t>(std::floor(v));
}
// A tick count in whole bars, halves to even like every rounding here, in integers: the
// redraw walks many placements.
int32_t roundedBars(int64_t ticks) {
    // Example, with N = kTicksPerBar: 2.5N gives q 2 and rem N/2, so the result stays at the even
    // 2; 3.5N gives 4; -1.5N gives q -2 from the ceiling division, rem N/2, so -2.
    const int64_t q = ticks >= 0 ? ticks / kTicksPerBar : -((-ticks + kTicksPerBar - 1) / kTicksPerBar);
    const int64_t rem = ticks - q * kTicksPerBar;
    // Remainder above half rounds up, below half rounds down, and exactly half adds the low bit of
    // q, which is also right for negative q in two's complement (-3 & 1 is 1).
    const int64_t r = rem > kTicksPerBar / 2 ? q + 1 : rem < kTicksPerBar / 2 ? q : q + (q & 1);
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}
// A zero trim gives 0 at once, without a call to vbRound.
int32_t rndTrim(double v) { return v == 0 ? 0 : rnd(v); }
// Floor division, so tick -1 falls in bar -1 and not in bar 0.
int32_t barOf(int32_t tick) {
    return floorInt(static_cast<double>(tick) / kTicksPerBar);
}

// The tile pictures are at most this wide; the drag picture never more.
constexpr int32_t kMaxPictureWidth = 4000;
// Upper limit for BandBreite while a band grows rightwards.
constexpr int32_t kMaxBandWidth = 2400;
// Upper limit for the selection frame's width in placeSelectionFrame.
constexpr int32_t kMaxFrameWidth = 3202;
// Gap end used by PlatzierungZeichnen when a placement has no successor.
constexpr int32_t kNoSuccessorTick = 128000;
constexpr int32_t kRemoveTrack = 62;  // never a valid track: the move removes
// Ordinary rows shown from ErsteSpur on; the drum row is shown apart from them.
constexpr int32_t kVisibleRows = 16;
// Number of bar cells in the ruler; TaktNummerZeichnen and the click tests take only cells 1 to
// this.
constexpr int32_t kRulerCells = 22;

}  // namespace

ArrangerView::ArrangerView(SongContext& song, ArrangerNeighbours n) : song_(song), n_(n) {}

// ---------------------------------------------------------------------------------------
// View and mouse

void ArrangerView::SpurenAnsichtInit(const SpurenAnsicht& record) {
    trackView_ = record;
    // -1 in these fields means no drag and no band, as the mouse handlers test.
    DragX = DragY = BandStartX = BandStartY = -1;
}

int32_t ArrangerView::rowTop(int32_t track) const {
    // The drum row has a fixed place and does not scroll. Other rows: with ErsteSpur 3, pitch() 20
    // and UrsprungY 100, track 5 has its top at 140.
    if (isDrumTrack(track)) return trackView_.DrumY;
    return (track - ErsteSpur) * pitch() + trackView_.UrsprungY;
}

bool ArrangerView::rowVisible(int32_t t) const {
    // A row above ErsteSpur or past the 16 shown rows gives false, and drawing it is skipped.
    return isDrumTrack(t) || (t >= ErsteSpur && t < ErsteSpur + kVisibleRows);
}

int32_t ArrangerView::tickAt(int32_t x) const {
    // Inverse of the placement x used in PlatzierungZeichnen: pixel offset from the origin,
    // through p(), plus the scroll tick LinkerTick.
    return rnd((x - trackView_.UrsprungX) / p() + trackView_.LinkerTick);
}

// An index the library rejects gives width 0.
int32_t ArrangerView::sampleWidth(int32_t sample) const {
    // A width read from a file is kept within what any picture can be, so sums stay in range.
    constexpr int32_t kMaxTileWidth = 1 << 24;
    return song_.library.valid(sample) ? std::clamp(song_.library.Breite[static_cast<size_t>(sample)], 0, kMaxTileWidth) : 0;
}

int32_t ArrangerView::pressRow(int32_t y) const {
    const SpurenAnsicht& a = trackView_;
    // Gives -1 above the rows, below the drum row, or when pitch() is not positive, so the
    // division below never sees zero.
    if (y < a.UrsprungY || y > a.DrumY + a.ZeilenHoehe || pitch() <= 0) return -1;
    // Every press within the drum row's height returns LetzteSpur.
    if (y > a.DrumY) return song_.ed().LetzteSpur;
    const double v = static_cast<double>(y - a.UrsprungY) / pitch() + ErsteSpur;
    const int32_t row = floorInt(v);
    // Example: pitch() 20, ZeilenHoehe 16, UrsprungY 100, ErsteSpur 0. y 130 gives v 1.5, row 1; y
    // 137 gives v 1.85, and 0.85 is past 16/20, so -1.
    if (v - row > static_cast<double>(a.ZeilenHoehe) / pitch()) return -1;  // the gap below a row
    // Between the 16th row and a lower drum row no track is shown: nothing to hit there.
    if (row >= ErsteSpur + kVisibleRows) return -1;
    return row;
}

void ArrangerView::flagTrack(int32_t t) {
    // SpurNeu -1 makes the next SpurenZeichnen repaint the row; SpurenZeichnen skips rows whose
    // SpurNeu is 0.
    if (!song_.trackValid(t)) return;
    song_.SpurNeu[static_cast<size_t>(t)] = -1;
    if (isDrumTrack(t)) song_.DrumSpurGeaendert = true;
}

void ArrangerView::SpurenMausDown(int32_t button, int32_t shift, int32_t x, int32_t y, bool nurDrumSpur) {
    (void)button;
    const SpurenAnsicht& a = trackView_;
    // Each press starts from no mode and no drag; the branches below set the mode for the matching
    // release.
    Modus = kIdle;
    BandStartX = BandStartY = DragX = DragY = -1;
    n_.transport.SofortAus(core::stop_word::QuickSliderOnly);
    if (a.TaktBreite <= 0 || a.Sampi == nullptr || a.Rahmen == nullptr) return;

    const int32_t row = pressRow(y);
    const double zh = a.ZeilenHoehe;
    // With the effect or pad page shown, presses above this line belong to that page; with the
    // matrix or pad page, the same holds above the next line.
    if (n_.page.pageShown(kEffectPage | kPadPage) && y < a.DrumY + 1.5 * zh) return;
    if (n_.page.pageShown(kMatrixPage | kPadPage) && y < a.DrumY - 1.5 * zh) return;

    setFirstBar(ErsterTakt);
    // MausTick is kept for the release, which turns it into the bar for the red cursor.
    MausTick = tickAt(x);
    const int32_t lastTrack = song_.ed().LetzteSpur;
    int32_t t = -1;
    // With nurDrumSpur only a press on the drum row can hit; otherwise the press must fall inside
    // the view's width.
    if ((nurDrumSpur && row == lastTrack) ||
        (!nurDrumSpur && row >= 0 && a.UrsprungX < x && x < a.UrsprungX + viewWidth()))
        t = song_.PlatzierungAn(row, MausTick);

    // A miss starts a rubber band at the press point. BandScrollPx keeps the scroll in pixels at
    // the start, so followBand can hold the band's start at its song position while the view
    // scrolls.
    if (t < 0) {
        BandX = x;
        BandY = y;
        BandBreite = BandHoehe = 0;
        a.Rahmen->place(gdi::rectAt(x, y, 0, 0));
        BandScrollPx = rnd(a.LinkerTick * p());
        BandStartX = static_cast<int16_t>(x);
        BandStartY = static_cast<int16_t>(y);
        Modus = kBand;
        return;
    }
    if (!(row >= lastTrack || !nurDrumSpur)) return;

    Platzierung& pl = song_.Spuren[static_cast<size_t>(row)].Slots[static_cast<size_t>(t)];
    VorhoerSample = pl.SampleNr;
    previewLeft = pl.Links;
    previewRight = pl.Rechts;
    // When DrumDoppelTest holds for the sample, it becomes the drag sample and no preview sample
    // is set; otherwise the preview sample is set and there is no drag sample.
    if (n_.groove.DrumDoppelTest(pl.SampleNr)) {
        ZiehSample = pl.SampleNr;
        VorhoerSample = 0;
    } else {
        ZiehSample = 0;
    }

    // Shift toggles only the mark. With DragX -1 no drag follows, and kPressHandled lets the
    // release redraw.
    if (shift == kShiftKey) {
        pl.Markiert = !pl.Markiert;
        flagTrack(row);
        DragX = DragY = -1;
        Modus = kPressHandled;
        return;
    }

    const double px = p();
    const int32_t origin = isDrumTrack(row) ? a.DrumX : a.UrsprungX;
    // Screen x of the placement start, with 0.5 added before the floor so halves round up. It is
    // measured from the drum origin for the drum row.
    ZiehX = floorInt(pl.Pos * px + origin - a.LinkerTick * px + 0.5);
    const int32_t top = rowTop(row);
    const int32_t breite = sampleWidth(pl.SampleNr);
    // Picture width is the sample width less both trims, capped at kMaxPictureWidth. The picture
    // stays hidden until followDrag first moves it.
    const int32_t w = std::min(breite - rnd(pl.Rechts * px) - rnd(pl.Links * px), kMaxPictureWidth);
    // Left edge held at no less than -20 bar widths, and width no less than 0.
    a.Sampi->place(gdi::rectAt(std::max(ZiehX, -20 * a.TaktBreite), top, std::max(w, 0), a.ZeilenHoehe));
    a.Sampi->show(false);

    placeSelectionFrame();

    DragX = DragStartX = static_cast<int16_t>(x);
    DragY = DragStartY = static_cast<int16_t>(y);
    // The placement, its track and its index are kept for the drop, the click and followDrag.
    BearbeitungsKopie = pl;
    BearbeiteteSpur = row;
    BearbeitetePlatzierung = t;

    n_.list.SampleToHdc(pl.SampleNr, true);
    // The copy leaves off the right trim. A width of 0 or less copies nothing.
    const int32_t copyW = std::min(breite, kMaxPictureWidth) - rnd(pl.Rechts * px);
    if (copyW > 0)
        gdi::bitBlt(a.Sampi->dc(), 0, 0, copyW, a.ZeilenHoehe, a.SampleHDC, 0, 0, gdi::SRCCOPY);
}

// Spans the frame over every marked placement: its columns run from the earliest start tick to the
// latest end tick, its rows from the first marked track to the last. With nothing marked, the
// frame keeps its place.
void ArrangerView::placeSelectionFrame() {
    const SpurenAnsicht& a = trackView_;
    const double px = p();
    int64_t first = INT64_MAX, last = INT64_MIN;
    int32_t lowest = -1, highest = -1;
    // The scan stops at the first track that trackValid rejects, even below LetzteSpur.
    for (int32_t t = 0; t <= song_.ed().LetzteSpur && song_.trackValid(t); ++t) {
        const Spur& s = song_.Spuren[static_cast<size_t>(t)];
        const int32_t anzahl = std::clamp(s.Anzahl, 0, kMaxPlacements);
        for (int32_t i = 0; i < anzahl; ++i) {
            const Platzierung& pl = s.Slots[static_cast<size_t>(i)];
            if (pl.Pos == -1 || !pl.Markiert) continue;
            // End of the placement: start, less the left trim, plus the sample length, less the
            // right trim, in 64 bits so the sum cannot wrap.
            int64_t end = static_cast<int64_t>(pl.Pos) - pl.Links + song_.lengthTicks(pl.SampleNr) - pl.Rechts;
            const Platzierung& next = s.Slots[static_cast<size_t>(i + 1)];
            // A successor that starts before that end cuts the placement there, as drawing does.
            if (i + 1 < anzahl && next.Pos >= 0 && next.Pos < end) end = next.Pos;
            first = std::min<int64_t>(first, pl.Pos);
            last = std::max(last, end);
            if (lowest < 0) lowest = t;
            highest = t;
        }
    }
    if (lowest < 0) return;
    int32_t z = rnd(first * px + a.UrsprungX - a.LinkerTick * px - 1);
    int32_t w = rnd((a.UrsprungX + last * px - a.LinkerTick * px) - z + 2);
    // A very wide frame that starts far off to the left is cut to start at -1000: z -3000, w 5000
    // gives w 3000.
    if (w > 3200 && z < -1000) {
        w += z + 1000;
        z = -1000;
    }
    // One pixel above the lowest marked row; the place call adds one more pixel of margin on each
    // side.
    const int32_t top = isDrumTrack(lowest) ? a.DrumY - 1 : (lowest - ErsteSpur) * pitch() + a.UrsprungY - 1;
    const int32_t h = isDrumTrack(highest)
                          ? a.DrumY + a.ZeilenHoehe - top + 2
                          : pitch() * (highest - ErsteSpur) + a.UrsprungY + a.ZeilenHoehe - top + 2;
    a.Rahmen->place(gdi::rectAt(z - 1, top - 1, std::min(w + 2, kMaxFrameWidth), h + 2));
}

void ArrangerView::SpurenMausMove(int32_t button, int32_t shift, int32_t x, int32_t y) {
    (void)x;
    (void)y;
    const SpurenAnsicht& a = trackView_;
    // Letting go of the button during a band ends it, and this move hides its frame.
    if (button == 0 && Modus == kBand) {
        Modus = kIdle;
        // The band frame exists only once a band was drawn.
        if (a.Rahmen) a.Rahmen->show(false);
    }
    // Any move with the left or right button after a press on a placement counts as a drag;
    // followDrag only moves pictures while Modus is kDragging.
    if ((button & (kLeftButton | kRightButton)) != 0 && DragX != -1) {
        Modus = kDragging;
        // With Ctrl, the status field shows the drag's tick within its bar, divided by 8. Example:
        // tick 3N+40, with N = kTicksPerBar, shows 5. It is rewritten only when the tick changes.
        if ((shift & kCtrlKey) != 0 && a.Sampi && a.Sampi->visible()) {
            const int32_t e = tickAt(ZiehX);
            if (e != LetzterZiehTick) {
                LetzterZiehTick = e;
                const int32_t label = e < 0 ? 0 : (e % kTicksPerBar) / 8;
                n_.page.showField("Status", std::to_string(label));
                // Makes the next release put the mix name back into the field.
                StatusGeaendert = true;
            }
        }
    }
}

void ArrangerView::SpurenMausUp(int32_t button, int32_t shift, int32_t x, int32_t y, bool nurDrumSpur) {
    const SpurenAnsicht& a = trackView_;
    if (StatusGeaendert) {
        n_.page.showField("Mix", kit::ucase(n_.page.mixName()));
        StatusGeaendert = false;
    }
    if (a.Sampi == nullptr || a.Rahmen == nullptr || a.TaktBreite <= 0) {
        Modus = kIdle;
        return;
    }
    // DragX is still set only after a press on a placement without Shift, so the release is a drop
    // or a click.
    if (DragX != -1) {
        dropPlacement(button, shift, x, y);
        return;
    }
    if (Modus == kPressHandled) {
        a.Rahmen->show(false);
        ZSpuren();
        Modus = kIdle;
    } else if (Modus == kBand && BandBreite <= 1 && BandHoehe <= 1) {
        a.Rahmen->show(false);
        if (!n_.page.featurePageShown() && BandY < a.DrumY + a.ZeilenHoehe + 2) {
            const int32_t bar = barOf(MausTick);
            if (bar >= ErsterTakt && bar < ErsterTakt + kRulerCells) n_.transport.SetRot(bar);
            if (n_.editing.AuswahlAufheben()) ZSpuren();
        }
        Modus = kIdle;
    } else if (Modus == kBand) {
        releaseBand(shift, nurDrumSpur);
    } else {
        Modus = kIdle;
    }
}

// The middle line of the band decides what it selects: above the rows, a loop range on the ruler;
// over the rows down to 0.8 row heights below the drum row, placements; further down, list
// entries.
void ArrangerView::releaseBand(int32_t shift, bool nurDrumSpur) {
    const SpurenAnsicht& a = trackView_;
    int32_t bTop = BandY, bBottom = BandY + BandHoehe;
    // With only the drum row active, a band starting above it is moved down to it and keeps its
    // height.
    if (nurDrumSpur && bTop < a.DrumY) {
        bTop = a.DrumY;
        bBottom = a.DrumY + BandHoehe;
    }
    const double m = bTop + (bBottom - bTop) / 2.0;
    // SelTa and SelSa take the band relative to the page layout. MarkierenImRechteck takes screen
    // coordinates.
    const int32_t sx = BandX - n_.page.layoutX(), sy = BandY - n_.page.layoutY();
    a.Rahmen->show(false);
    Modus = kIdle;
    if (m < a.UrsprungY) {
        SelTa(shift, sx, sy, BandBreite, BandHoehe);
    } else if (m <= a.DrumY + 1.8 * a.ZeilenHoehe) {
        // Without Shift the marking replaces the selection; with Shift it adds to it.
        n_.editing.MarkierenImRechteck(BandX, bTop, BandX + BandBreite, bBottom, (shift & kShiftKey) == 0);
        ZSpuren();
    } else {
        n_.list.SelSa(shift, sx, sy, BandBreite, BandHoehe);
    }
}

void ArrangerView::dropPlacement(int32_t button, int32_t shift, int32_t x, int32_t y) {
    const SpurenAnsicht& a = trackView_;
    const double px = p();
    const double zh = a.ZeilenHoehe;

    int32_t o;
    // A drop in the box beside the drum row goes to the drum track. Other drops go to the row
    // under the drag picture's top, or under the mouse when the picture is hidden.
    if (x >= a.DrumX && x <= a.DrumX + rnd(3072 * px) && y >= a.DrumY && y <= a.DrumY + 1.8 * zh) {
        o = song_.ed().DrumSpur;
    } else {
        const int32_t top = a.Sampi->visible() ? a.Sampi->rect().top : y;
        // Half a pitch is added, so a top up to half a row above a row still lands in it. Example:
        // pitch() 20, UrsprungY 100, top 85 gives -0.25. That is held at 0, so the drop goes to
        // ErsteSpur; top 75 gives -0.75, one row above.
        double v = (pitch() * 0.5 + top - a.UrsprungY) / pitch();
        if (v > -0.7 && v < 0) v = 0;
        o = floorInt(v + ErsteSpur);
    }
    // The tick is taken from the picture's start ZiehX, not from the mouse, so the grab point
    // inside the placement does not shift the drop.
    const int32_t v = tickAt(ZiehX);
    int32_t target;
    // Ctrl drops on the exact tick, never below 0. Otherwise the tick is snapped: v 200 gives
    // floor(264 / 128) = 2, times kTicksPerBar.
    if ((shift & kCtrlKey) != 0) target = std::max(v, 0);
    else target = v < 0 ? 0 : floorInt((v + 64) / 128.0) * kTicksPerBar;
    const bool copy = button == kRightButton || (button == kLeftButton && (shift & kAltKey) != 0);

    // Less than two pixels of travel both ways is a click, handled before anything is moved.
    const bool click = std::abs(x - DragStartX) < 2 && std::abs(y - DragStartY) < 2;
    if (click) {
        clickOnPlacement(button, x, y);
        return;
    }
    DragX = DragY = -1;
    const int32_t below = a.DrumY + a.ZeilenHoehe + 2;
    // A drop below the drum row leaves the rows. On the time-stretch page it only cancels the
    // drag; otherwise it removes with the left button and does nothing with the right.
    if (y > below) {
        if (n_.page.pageShown(kTimeStretchPage)) {
            a.Sampi->show(false);
            a.Rahmen->show(false);
            Modus = kIdle;
            return;
        }
        AussenAbwurf = true;
    }
    if (!AussenAbwurf) {
        // Drops at or right of this x inside the rows change nothing; the pictures are still
        // hidden below.
        if (x < a.DrumX + 2816 * px) {
            // Every move or copy inside the rows, of a selection or of one placement, can be
            // taken back by itself.
            n_.editing.UndoSpeichern();
            n_.editing.PlatzierungenVerschieben(o, target, copy);
        }
    } else {
        if (button == kLeftButton) {
            n_.editing.UndoSpeichern();
            // kRemoveTrack as target makes the move a removal of the moved placements.
            n_.editing.PlatzierungenVerschieben(kRemoveTrack, 0, false);
        }
        AussenAbwurf = false;
    }
    a.Sampi->show(false);
    a.Rahmen->show(false);
    ZSpuren();
    Modus = kIdle;
}

void ArrangerView::clickOnPlacement(int32_t button, int32_t x, int32_t y) {
    const SpurenAnsicht& a = trackView_;
    // A click leaves exactly the clicked placement marked, whatever was marked before.
    n_.editing.AuswahlAufheben();
    const int32_t t = BearbeiteteSpur, i = BearbeitetePlatzierung;
    // The stored indices are checked again, since the song may have changed since the press.
    const bool valid = song_.trackValid(t) && i >= 0 && i < kMaxPlacements;
    if (valid) {
        song_.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)].Markiert = true;
        flagTrack(t);
    }
    a.Sampi->show(false);
    a.Rahmen->show(false);
    ZSpuren();
    // For tracks other than the drum track, the edit view opens at the placement's screen
    // position. When not playing, a left click with Rilo4 asks for a preview; every other click
    // sets SEVerzoegerung.
    if (valid && !isDrumTrack(t)) {
        const Platzierung& pl = song_.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)];
        n_.editView.prepareEditView(t, i, rowTop(t), rnd(a.UrsprungX + p() * (pl.Pos - a.LinkerTick)));
        n_.editView.closeQuickSlider();
        if (!n_.transport.playing()) {
            if (song_.ed().Rilo4() && button == kLeftButton) VorhoerAnfrage = true;
            else SEVerzoegerung = 1;
        }
    }
    // Clicks in the rows down to the drum row, right of the origin, also move the red cursor to
    // the clicked bar if its ruler cell is shown.
    if (y < a.DrumY + a.ZeilenHoehe + 2 && x > a.UrsprungX) {
        const int32_t bar = barOf(MausTick);
        if (bar >= ErsterTakt && bar < ErsterTakt + kRulerCells) n_.transport.SetRot(bar);
    }
    DragX = DragY = -1;
    // The release has already returned, so this mode stays until the next press resets it.
    Modus = kPressHandled;
}

void ArrangerView::followDrag(int32_t x, int32_t y) {
    const SpurenAnsicht& a = trackView_;
    if (Modus != kDragging || DragX == -1 || a.Sampi == nullptr || a.Rahmen == nullptr) return;
    // Each call moves the picture and the frame by the mouse travel since the last call. ZiehX
    // follows, so the drop reads the picture's new start.
    const int32_t dx = x - DragX, dy = y - DragY;
    a.Sampi->show(true);
    gdi::Rect s = a.Sampi->rect();
    a.Sampi->place(gdi::rectAt(s.left + dx, s.top + dy, s.width(), s.height()));
    ZiehX += dx;
    gdi::Rect r = a.Rahmen->rect();
    a.Rahmen->place(gdi::rectAt(r.left + dx, r.top + dy, r.width(), r.height()));
    const int32_t t = BearbeiteteSpur, i = BearbeitetePlatzierung;
    // The frame is shown only when the dragged placement is marked; it then frames the whole
    // selection.
    if (song_.trackValid(t) && i >= 0 && i < kMaxPlacements &&
        song_.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)].Markiert)
        a.Rahmen->show(true);
    DragX = static_cast<int16_t>(x);
    DragY = static_cast<int16_t>(y);
}

void ArrangerView::followBand(int32_t x, int32_t y) {
    const SpurenAnsicht& a = trackView_;
    if (Modus != kBand || BandStartX == -1 || a.Rahmen == nullptr) return;
    // Moves of at most one pixel leave the band empty, so the release still takes it as a click.
    if (std::abs(x - BandStartX) <= 1 && std::abs(y - BandStartY) <= 1) return;
    // The start stays at its place in the song while the view scrolls.
    const int32_t start = BandStartX + BandScrollPx - rnd(a.LinkerTick * p());
    if (x >= start) {
        BandX = std::max(start, 0);  // a start scrolled off the screen is held at its edge
        BandBreite = std::min(x - BandX, kMaxBandWidth);
    } else {
        BandX = std::max(x, 0);
        // Dragging left of the start makes the band run from the mouse to the start.
        BandBreite = std::max(start - BandX, 0);
    }
    BandY = std::min<int32_t>(BandStartY, y);
    BandHoehe = std::abs(y - BandStartY);
    a.Rahmen->place(gdi::rectAt(BandX, BandY, BandBreite, BandHoehe));
    a.Rahmen->show(true);
}

void ArrangerView::LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t breite, int32_t hoehe) {
    constexpr int32_t kVolumeZero = 16384, kStep = 5000;
    // The slider starts at the volume shifted by kVolumeZero and moves in steps of kStep.
    QuickRegler = n_.editView.createQuickSlider(x, y, breite, hoehe, n_.editView.volume() + kVolumeZero, kStep) + 1;
}

// ---------------------------------------------------------------------------------------
// Drawing

void ArrangerView::ZSpuren() {
    const SpurenAnsicht& a = trackView_;
    if (!n_.page.pageShown(kMainPage | kMatrixPage)) return;
    // While playing, a one-pixel column at the play cursor is invalidated over the rows and the
    // drum row, so the cursor is painted again.
    if (n_.transport.playing())
        n_.page.invalidate(gdi::rectAt(a.UrsprungX + n_.transport.cursorColumn(), a.UrsprungY, 1, 17 * pitch() + a.ZeilenHoehe));
    SpurenZeichnen();
    n_.transport.SofortAus(core::stop_word::QuickSliderOnly);
    n_.editView.SEDraw(2);
}

void ArrangerView::SpurenZeichnen() {
    const int32_t lastTrack = std::min(song_.ed().LetzteSpur, song_.ed().SpurenMax);
    int32_t from;
    // The matrix page draws only from LetzteSpur on; the main page draws every track. Other pages
    // draw nothing.
    if (n_.page.pageShown(kMatrixPage)) from = lastTrack;
    else if (n_.page.pageShown(kMainPage)) from = 0;
    else return;
    if (trackView_.TaktBreite <= 0) return;
    setFirstBar(ErsterTakt);
    // A first bar other than the one last drawn flags every track, since every row's content has
    // shifted. The bar is stored plus one.
    if (ZuletztGezeichneterTakt != ErsterTakt + 1) {
        song_.AlleSpurenNeu();
        ZuletztGezeichneterTakt = ErsterTakt + 1;
    }
    for (int32_t t = from; t <= lastTrack; ++t) {
        Spur& s = song_.Spuren[static_cast<size_t>(t)];
        // -1 is written into the slot after the last placement, the Pos the code reads as an empty
        // slot.
        s.Slots[static_cast<size_t>(std::clamp(s.Anzahl, 0, kMaxPlacements))].Pos = -1;
        if (song_.SpurNeu[static_cast<size_t>(t)] == 0) continue;
        if (isDrumTrack(t)) song_.DrumSpurGeaendert = true;
        // The flag is cleared before drawing, so a flag set while drawing is not lost but waits
        // for the next redraw.
        song_.SpurNeu[static_cast<size_t>(t)] = 0;
        drawTrack(t);
        if (rowVisible(t)) {
            const int32_t x = isDrumTrack(t) ? trackView_.DrumX : trackView_.UrsprungX;
            n_.page.invalidate(gdi::rectAt(x, rowTop(t), viewWidth(), trackView_.ZeilenHoehe));
        }
    }
}

void ArrangerView::drawTrack(int32_t t) {
    if (!rowVisible(t)) return;  // nothing of it would reach the screen
    const Spur& s = song_.Spuren[static_cast<size_t>(t)];
    const int32_t anzahl = std::clamp(s.Anzahl, 0, kMaxPlacements);
    if (anzahl == 0) {
        SpurZeileLeeren(t);
        return;
    }
    // Counts the pictures copied into the row.
    GezeichneteFlaechen = 0;
    const int32_t a = ErsterTakt;
    auto startBar = [&](int32_t i) { return roundedBars(s.Slots[static_cast<size_t>(i)].Pos); };
    // Placements are in time order: begin at the last one starting more than two bars
    // before the view. Every earlier one is cut at its successor, so none reaches the view;
    // this one is drawn as the row's first so its gap restores the row up to its successor.
    const auto* begin = s.Slots.data();
    // partition_point needs the slots ordered by rounded start bar. Example: ErsterTakt 10, starts
    // at bars 2, 7, 9 and 15: it finds index 2, the first starting at bar 8 or later.
    const auto* found = std::partition_point(begin, begin + anzahl, [&](const Platzierung& pl) {
        return roundedBars(pl.Pos) < a - 2;
    });
    int32_t i = static_cast<int32_t>(found - begin);
    bool first = true;
    bool drewAny = false;
    // In that example, bar 7's placement is drawn as the row's first, and the loop goes on from
    // index 2.
    if (i > 0) {
        --i;
        const Platzierung* next = i + 1 < anzahl ? &s.Slots[static_cast<size_t>(i + 1)] : nullptr;
        PlatzierungZeichnen(t, s.Slots[static_cast<size_t>(i)], next, true);
        first = false;
        drewAny = true;
        ++i;
    }
    for (; i < anzahl; ++i) {
        const Platzierung& pl = s.Slots[static_cast<size_t>(i)];
        const int32_t d = startBar(i);
        // Placements starting more than 24 bars after the first bar end the loop; each later one
        // starts later still.
        if (d > a + 24) break;
        const int32_t c = roundedBars(static_cast<int64_t>(pl.Pos) + song_.lengthTicks(pl.SampleNr));
        // Drawn when the placement starts before the left margin of two bars but ends after it, or
        // starts within the shown bars.
        const bool shown = (d < a - 2 && c > a - 2) || (d >= a - 2 && d < a + 24);
        if (!shown) continue;
        const Platzierung* next = i + 1 < anzahl ? &s.Slots[static_cast<size_t>(i + 1)] : nullptr;
        PlatzierungZeichnen(t, pl, next, first);
        first = false;
        drewAny = true;
    }
    if (!drewAny) SpurZeileLeeren(t);
}

void ArrangerView::PlatzierungZeichnen(int32_t t, const Platzierung& pl, const Platzierung* next, bool ersteDerZeile) {
    const SpurenAnsicht& a = trackView_;
    if (pl.Pos < 0 || !rowVisible(t)) return;
    const bool drum = isDrumTrack(t);
    const double px = p();
    // e is the start in pixels from tick 0 and f the scroll in pixels, so placeX = e + origin - f
    // is its x on screen.
    const int32_t e = rnd(pl.Pos * px), f = rnd(a.LinkerTick * px);
    const int32_t origin = drum ? a.DrumX : a.UrsprungX;
    const int32_t y = rowTop(t);
    const int32_t viewEnd = origin + viewWidth();
    int32_t x = e + origin - f;
    const int32_t placeX = x;

    n_.list.SampleToHdc(pl.SampleNr, pl.Markiert);
    const int32_t m = rndTrim(pl.Links * px), r = rndTrim(pl.Rechts * px);
    constexpr int64_t kWidthBound = int64_t{1} << 30;  // trims read from a file stay in range
    // d is the width drawn: sample width less both trims.
    int32_t d = static_cast<int32_t>(std::clamp(int64_t{sampleWidth(pl.SampleNr)} - r - m, -kWidthBound, kWidthBound));

    const int32_t b = (next != nullptr && next->Pos >= 0) ? next->Pos : kNoSuccessorTick;
    // c is the gap in pixels between this placement's end and its successor's start. Example:
    // start 100, d 80, successor at 150 gives c -30, so d shrinks to 50 and the picture stops at
    // the successor. A successor at 300 gives c 120 of background.
    int32_t c = rnd(b * px - (static_cast<double>(e) + d));
    c = std::min(c, viewEnd - (placeX + d));  // the gap ends at the view's right end
    if (c < 0) d += c;                        // overlap with the successor (or the view's end)

    int32_t clip = 0, sourceX = 0;
    // A start left of the origin is clipped, and the picture is read from the clipped offset.
    if (x < origin) {
        clip = origin - x;
        x = origin;
        sourceX = clip;
        // Tile pictures repeat every 8 bars; long placements reuse the start of the tile.
        if (sourceX > 500 && sourceX < 60000)
            while (sourceX >= 500) sourceX -= 8 * a.TaktBreite;
    }
    // Copied only while some of the placement is left after clipping and its left end lies inside
    // the view.
    if (x >= origin && x < viewEnd && clip < d) {
        ++GezeichneteFlaechen;
        const int32_t w = std::min(d - clip, viewEnd - x);
        // A negative left trim shifts the source left by that many pixels.
        gdi::bitBlt(a.ZielHDC, x, y, w, a.ZeilenHoehe, a.SampleHDC, sourceX + (m < 0 ? m : 0), 0, gdi::SRCCOPY);
    }
    // The row background is read at the same offset from HintergrundY as the row from UrsprungY;
    // the drum row has its own.
    const int32_t rowBgY = drum ? a.DrumHintergrundY : a.HintergrundY + (y - a.UrsprungY);
    const int32_t bgX0 = drum ? a.DrumHintergrundX : a.HintergrundX;
    // The gap up to the successor, or up to the view's end, is painted with background, starting
    // no further left than the origin.
    if (c > 0) {
        const int32_t end = placeX + d;
        const int32_t gx = std::max(end, origin);
        const int32_t w = end + c - gx;
        if (w > 0) HintergrundKopieren(gx, y, w, a.ZeilenHoehe, bgX0 + (gx - origin), rowBgY, drum);
    }
    // Only the row's first placement paints the background from the origin up to its start; the
    // later ones are covered by the gaps of the ones before them.
    if (ersteDerZeile && placeX > origin) {
        const int32_t w = std::min(placeX, viewEnd) - origin;
        HintergrundKopieren(origin, y, w, a.ZeilenHoehe, bgX0, rowBgY, drum);
    }
}

void ArrangerView::SpurZeileLeeren(int32_t t) {
    const SpurenAnsicht& a = trackView_;
    if (!rowVisible(t)) return;
    const bool drum = isDrumTrack(t);
    const int32_t y = rowTop(t);
    // The whole row width gets background, used for rows with nothing to draw.
    if (drum) HintergrundKopieren(a.DrumX, y, viewWidth(), a.ZeilenHoehe, a.DrumHintergrundX, a.DrumHintergrundY, true);
    else HintergrundKopieren(a.UrsprungX, y, viewWidth(), a.ZeilenHoehe, a.HintergrundX, a.HintergrundY + (y - a.UrsprungY), false);
}

void ArrangerView::HintergrundKopieren(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, bool drumRow) {
    const SpurenAnsicht& a = trackView_;
    // With Rilo4 and an alternative background, rows come from that picture instead. Its
    // coordinates count from the background origins, and drum rows read one fixed line at DrumY -
    // UrsprungY + 1.
    const gdi::HDC alt = song_.ed().Rilo4() ? n_.page.alternativeBackground() : 0;
    if (alt == 0) {
        gdi::bitBlt(a.ZielHDC, x, y, w, h, a.HintergrundHDC, sx, sy, gdi::SRCCOPY);
    } else if (drumRow) {
        gdi::bitBlt(a.ZielHDC, x, y, w, h, alt, sx - a.DrumHintergrundX, a.DrumY - a.UrsprungY + 1, gdi::SRCCOPY);
    } else {
        gdi::bitBlt(a.ZielHDC, x, y, w, h, alt, sx - a.HintergrundX, sy + 1 - a.HintergrundY, gdi::SRCCOPY);
    }
}

// ---------------------------------------------------------------------------------------
// Ruler and scrolling

void ArrangerView::TaktNummerZeichnen(int32_t zelle, bool normal) {
    if (n_.page.pageShown(kEffectPage | kPadPage)) return;
    // Cells outside 1 to kRulerCells are ignored, so callers may pass a cell that is out of view.
    if (zelle < 1 || zelle > kRulerCells) return;
    const int32_t bar = ErsterTakt + zelle;
    std::string text = std::to_string(bar);
    // Numbers below 100 get a trailing space.
    if (bar < 100) text += ' ';
    const gdi::Rect ruler = n_.page.elementRect(core::elementNumber(core::Element::BarRuler));
    const int32_t tb = trackView_.TaktBreite;
    const int32_t l = n_.transport.LoopLinks(), rr = n_.transport.LoopRechts();
    std::string_view colour = kColourCursor;
    // normal false paints the cursor colour. Otherwise the loop colour is used when a loop is set
    // and the bar lies in it: ErsterTakt 10, loop 12 to 14, cell 3 shows 13 in the loop colour.
    if (normal) colour = ((l != 0 || rr != 0) && bar >= l && bar <= rr) ? kColourLoop : kColourNormal;
    n_.page.drawText(ruler.left + tb * (zelle - 1), ruler.top, tb - 2, text, colour);
}

void ArrangerView::HPositionBegrenzen() {
    const int32_t sicht = SichtbareTakte(), max = MaxTakte();
    // The first bar is held between 0 and the last one that still fills the view.
    setFirstBar(std::clamp(ErsterTakt, 0, std::max(max - sicht, 0)));
    // The cell that last held the cursor is redrawn in its normal colour first.
    if (RoterSlot + 1 >= 1 && RoterSlot + 1 <= kRulerCells) TaktNummerZeichnen(RoterSlot + 1, true);
    int32_t cursor = n_.transport.RotTakt();
    // Cursor bars below 1600 are held to 0 through MaxTakte - 1, and the transport is told only
    // when the value changed.
    if (cursor < 1600) {
        const int32_t limited = std::clamp(cursor, 0, max - 1);
        if (limited != cursor) n_.transport.setRedBar(limited);
        cursor = limited;
    }
    const bool visible = cursor >= ErsterTakt && cursor < ErsterTakt + sicht;
    if (visible) RoterSlot = static_cast<int16_t>(cursor - ErsterTakt);
    // Every shown cell is redrawn. The cursor's cell, cursor - ErsterTakt + 1, is painted in the
    // cursor colour.
    for (int32_t z = 1; z <= sicht; ++z) TaktNummerZeichnen(z, !(visible && z == cursor - ErsterTakt + 1));
    TaktNeu();
    SetHScroll();
}

void ArrangerView::AnpasseLpos() {
    const int32_t cursor = n_.transport.RotTakt(), sicht = SichtbareTakte();
    int32_t e = ErsterTakt;
    // The view scrolls so the cursor stays at least three bars from the right end and two from the
    // left. Example: 20 shown bars, cursor 19 and first bar 0 move the first bar to 2.
    if (e + sicht - 3 < cursor) e = cursor - sicht + 3;
    if (cursor < e + 2) e = cursor - 2;
    setFirstBar(std::clamp(e, 0, std::max(MaxTakte() - sicht, 0)));
}

void ArrangerView::SetHScroll() {
    const int32_t range = MaxTakte() - SichtbareTakte();
    // The first bar is mapped to 0 to 32767: range 100 and first bar 50 give 16383.5, which rounds
    // to the even 16384.
    const int32_t a = range > 0 ? rnd(ErsterTakt * 32767.0 / range) : 0;
    if (n_.page.pageShown(kMainPage))
        n_.page.setSlider(core::elementNumber(core::Element::ArrangerSlider), 32767 - a);
    n_.page.setWert(core::elementNumber(core::Element::ArrangerSlider), a);
}

void ArrangerView::TaktNeu() {
    if (!n_.page.pageShown(kMatrixPage)) return;
    const int32_t cursor = n_.transport.RotTakt();
    // The LEDs are set only when the cursor bar changed since the last call.
    if (cursor == lastCursorBar) return;
    lastCursorBar = cursor;
    n_.groove.SetTaktLeds(cursor);
}

void ArrangerView::redBarShown(int32_t alt, int32_t neu) {
    TaktNummerZeichnen(alt - ErsterTakt + 1, true);
    TaktNummerZeichnen(neu - ErsterTakt + 1, false);
    // RoterSlot changes only when the new bar is in view.
    if (neu >= ErsterTakt && neu < ErsterTakt + SichtbareTakte()) RoterSlot = static_cast<int16_t>(neu - ErsterTakt);
    TaktNeu();
}

int16_t ArrangerView::TaktKlick(int32_t button, int32_t shift, int32_t x, int32_t y) {
    (void)button;
    (void)shift;
    const gdi::Rect ruler = n_.page.elementRect(core::elementNumber(core::Element::BarRuler));
    const int32_t rx = ruler.left + n_.page.layoutX(), ry = ruler.top + n_.page.layoutY();
    const int32_t tb = trackView_.TaktBreite;
    for (int32_t i = 1; i <= kRulerCells; ++i) {
        const int32_t cx = rx + tb * (i - 1);
        // Hit test in layout coordinates; the last two pixels of each cell do not count.
        if (x < cx || x >= cx + tb - 2 || y < ry || y >= ry + ruler.height()) continue;
        n_.transport.setLoop(0, 0);
        HPositionBegrenzen();
        GeklickteTaktZelle = static_cast<int16_t>(i);
        // A click on the ruler clears the loop. When playing, it stops and starts playback again.
        if (n_.transport.playing()) {
            n_.transport.AllStop(core::stop_word::Normal);
            n_.page.hourglass(true);
            n_.page.showActive(core::elementNumber(core::Element::PlayButton));
            n_.transport.PlayInit(core::play_word::Normal);
        }
        break;
    }
    return 0;
}

void ArrangerView::SelTa(int32_t shift, int32_t sx, int32_t sy, int32_t sb, int32_t sh) {
    (void)shift;
    (void)sy;
    (void)sh;
    const int32_t tb = trackView_.TaktBreite;
    if (tb <= 0) return;
    const int32_t rulerX = n_.page.elementRect(core::elementNumber(core::Element::BarRuler)).left;
    // The band's edges snap to the nearest cell border. Example: tb 32, ruler at 0, ErsterTakt 0,
    // sx 40, sb 70 give end bar 3 and start bar 2.
    int32_t endBar = rnd(ErsterTakt + std::floor((0.5 + sx + sb - rulerX + tb / 2.0) / tb));
    int32_t startBar = rnd(ErsterTakt + std::floor(0.5 + (sx - rulerX + tb / 2.0) / tb));
    if (endBar > 0 && startBar <= 0) startBar = 1;
    // An empty or reversed range sets no loop (0, 0).
    if (startBar >= endBar) startBar = endBar = 0;
    n_.transport.setLoop(startBar, endBar);
    HPositionBegrenzen();
    n_.editing.AuswahlAufheben();
    ZSpuren();
    // When the loop switch is on and playing, playback restarts so the new loop takes effect.
    if (n_.transport.LoopSchalter() && n_.transport.playing()) {
        n_.transport.AllStop(core::stop_word::Normal);
        n_.page.showActive(core::elementNumber(core::Element::LoopButton));
        n_.page.showActive(core::elementNumber(core::Element::PlayButton));
        n_.transport.PlayInit(core::play_word::Normal);
    }
}

void ArrangerView::stepBars(int32_t step) {
    // In cursor-key mode the red cursor steps, playback restarts at it, and the view follows it;
    // otherwise only the view scrolls. HPositionBegrenzen then clamps and redraws the ruler.
    if (TaktTastenCursor) {
        n_.transport.setRedBar(n_.transport.RotTakt() + step);
        if (n_.transport.playing()) n_.transport.RotPlayRestart();
        AnpasseLpos();
    } else {
        setFirstBar(ErsterTakt + step);
    }
    HPositionBegrenzen();
}

void ArrangerView::stepButton(int32_t dir) {
    const int32_t before = ErsterTakt;
    stepBars(dir);
    // The rows are redrawn only when the view really moved.
    if (ErsterTakt != before) ZSpuren();
    // Arms the repeat: kind 2 steps forward, kind 1 back, first repeat after 500 ms.
    WiederholArt = dir > 0 ? 2 : 1;
    WiederholZaehler = 0;
    WiederholIntervall = WiederholRest = 500;
}

void ArrangerView::armListRepeat(int16_t art) {
    // Kinds 3 and 4 step the list up or down.
    WiederholArt = art;
    WiederholZaehler = 0;
    WiederholIntervall = WiederholRest = 500;
}

void ArrangerView::repeatPass(int32_t elapsedMs) {
    if (WiederholArt == 0) return;
    WiederholRest -= elapsedMs;
    // Nothing happens until the countdown reaches zero; after the first repeat it restarts at 230
    // ms.
    if (WiederholRest > 0) return;
    ScrollWiederholen();
}

void ArrangerView::ScrollWiederholen() {
    ++WiederholZaehler;
    WiederholIntervall = 230;
    WiederholRest = WiederholIntervall;
    switch (WiederholArt) {
        case 3: n_.list.rowUp(); break;
        case 4: n_.list.rowDown(); break;
        case 1:
        case 2: {
            // The step grows with repeats: one bar for repeats 1 to 3, three bars for 4 to 6, then
            // six.
            const int32_t size = WiederholZaehler <= 3 ? 1 : WiederholZaehler <= 6 ? 3 : 6;
            stepBars(WiederholArt == 1 ? -size : size);
            ZSpuren();
            break;
        }
        default: break;
    }
}

}  // namespace yx::song::ui
