// The play cursor's visible half: from the song position the position core computed, the
// bar, the elapsed time in the status field, the cursor line over the arranger and the view
// that follows and pages.
#include <algorithm>
#include <cmath>

#include "app/core/text_slots.h"
#include "app/playback/song_player.h"
#include "platform/kit/numbers.h"
#include "platform/sys/clock.h"

namespace yx::playback {
namespace {


}  // namespace

// Turns the play position d into the bar, the elapsed time, the cursor line and the view position.
// For example, d 352800 with TaktHundertstel 1764 gives round(200)/100, which is bar 2.
void SongPlayer::cursorSteps(int64_t d) {
    const auto& ed = song_.ed();
    auto& arr = n_.songPage;
    const int32_t leftBar = arr.leftBar();

    // Derived values.
    const int64_t hs = kit::roundedOrZero(static_cast<double>(d) / 1764);
    // A TaktHundertstel of 0 or less is replaced by 1, so the divisions below never divide by
    // zero.
    const int32_t th = TaktHundertstel > 0 ? TaktHundertstel : 1;
    SpielTakt = static_cast<int32_t>(std::floor(static_cast<double>(kit::roundedOrZero(static_cast<double>(d) / th)) / 100));
    // SetRot is only called when the bar changes.
    if (RotTakt != SpielTakt) {
        SetRot(SpielTakt);
        RotTakt = SpielTakt;
    }
    // A tempo read from a mix may be 0 or negative: the time then runs at the base tempo.
    const int32_t base = ed.BasisTempo > 0 ? ed.BasisTempo : 140;
    const int32_t tempo = song_.Header.Tempo > 0 ? song_.Header.Tempo : base;
    // With tempo equal to base, hs 12000 gives 120 seconds, shown as "2:00". A tempo above base
    // gives fewer seconds.
    const int64_t secs = kit::roundedOrZero(static_cast<double>(hs) / tempo * base / 100);
    const CursorGeometry g = cursor_.view.geometry();
    // x is measured from the view's left bar: 250 hundredths of a bar at barWidth 40 gives 100
    // pixels.
    const int64_t x = kit::roundedOrZero(
        static_cast<double>(kit::roundedOrZero(static_cast<double>(d - static_cast<int64_t>(leftBar) * TaktBytes) / th)) *
        g.barWidth / 100);

    // Status field.
    if (StatusHaltenBis != 0 && sys::nowMs() >= StatusHaltenBis) {
        StatusHaltenBis = 0;
        ZeitAnzeigeTakt = -1;  // the time comes back at once, unchanged or not
    }
    // Rewritten only when the second or the bar changes, and never while the status is being held.
    // For 125 seconds in bar 3 it reads "2:05  <text> 4".
    if (StatusHaltenBis == 0 && (secs != ZeitAnzeigeSek || RotTakt != ZeitAnzeigeTakt)) {
        const int64_t sec = secs % 60;
        std::string text = std::to_string(secs / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec) +
                           "  " + cursor_.widgets.textSlot(core::slotNumber(core::TextSlot::TimeBar)) + " " +
                           std::to_string(RotTakt + 1);
        n_.ui.Textanzeige("Status", text);
        ZeitAnzeigeTakt = RotTakt;
    }
    // Kept up to date even while the status is held.
    ZeitAnzeigeSek = static_cast<int32_t>(secs);

    // Cursor line and view.
    const int64_t maxX = 22LL * g.barWidth;
    // x is clamped to 0..22 bar widths. A clamped position never takes the early return below, so
    // the view still follows.
    const int32_t xc = static_cast<int32_t>(std::clamp<int64_t>(x, 0, maxX));
    const bool clamped = xc != x;
    // An unmoved line skips the view-following and leaves SpielTaktVorher unchanged.
    if (xc == FadenX && !clamped) return;

    const bool mainPage = n_.ui.pageActive(core::PageBit::Main);
    const bool matrixPage = n_.ui.pageActive(core::PageBit::Matrix);
    // Bar 0 reached while the view is scrolled draws no line.
    const bool noLine = SpielTakt == 0 && leftBar != 0;
    const int32_t pitch = g.rowPitch;
    if (mainPage || matrixPage) {
        if (!noLine) {
            if (mainPage) cursor_.screen.drawColumn(g.originX + xc, g.originY, 15 * pitch + g.rowHeight);
            const bool drumColumn = mainPage ? !(ed.Vimsa() || ed.Special()) : !ed.Vimsa();
            if (drumColumn) cursor_.screen.drawColumn(g.originX + xc, g.drumRowY, g.rowHeight);
        }
        // The new line is drawn before the old one is restored. FadenX 0 means that no line is
        // drawn.
        if (xc != FadenX) {
            if (FadenX != 0) cursor_.screen.restoreColumn(g.originX + FadenX, g.originY, 17 * pitch + g.rowHeight);
            FadenX = xc;
        }
    } else {
        // On other pages the line is forgotten without drawing anything.
        FadenX = 0;
    }
    if (AufnahmeAktiv && (mainPage || (matrixPage && AufnahmeSpur == 16))) {
        // The strip grows on the take's track where its row shows (the rows may scroll).
        const int32_t row = AufnahmeSpur == 16 ? 16 : takeTrack - n_.songPage.trackOffset();
        // Rows outside 0..16 are scrolled out of view and are not drawn.
        if (row >= 0 && row <= 16) cursor_.view.RecZeichne(xc, row);
    }

    // View following.
    int32_t left = leftBar;
    const int32_t visible = arr.visibleBarCount();
    const int32_t total = cursor_.view.totalBars();
    bool jump = false;
    // Play wrapped back to the loop's start, which lies left of the view: the view jumps to it.
    if (LoopLinks == SpielTakt + 1 && left != LoopLinks - 1 && SpielTakt < left) {
        left = SpielTakt;
        jump = true;
    }
    // Bar 0 counts as in view while the view is scrolled, so the reset below can run.
    const bool inView = (SpielTakt >= left || (SpielTakt == 0 && left != 0)) && SpielTakt < left + visible + 1;
    if (jump || inView) {
        RotTakt = SpielTakt;
        const int32_t column = SpielTakt - left + 1;
        // Reaching column 21-23 pages the view by 19 bars: left 10 at bar 30 gives column 21, so
        // left becomes 29. The view is then kept within total bars.
        if (jump || column == 21 || column == 22 || column == 23 || RotTakt == 0) {
            if (!jump && RotTakt != 0) left += 19;
            RotTakt = left;
            if (left > total - visible) {
                left = std::max(0, total - visible);
                RotTakt = total - 1;
            }
            // Returning to bar 0 from another bar puts the view back at the start.
            if (SpielTakt == 0 && SpielTaktVorher != 0) {
                left = 0;
                RotTakt = 0;
            }
            if (RotTakt >= total) RotTakt = std::max(0, total - 1);
            if (left != leftBar) arr.setLeftBar(left);
            const int32_t newColumn = RotTakt - left + 1;
            if (newColumn != cursor_.view.cursorColumn()) {
                cursor_.view.setCursorColumn(newColumn);
                cursor_.view.HPositionBegrenzen();
            }
            if (left != leftBar || jump) cursor_.view.ZSpuren();
        } else {
            // The ruler's numbers change colour only when the cursor enters another bar.
            const int32_t old = cursor_.view.cursorColumn();
            if (old != column) {
                if (old >= 1) cursor_.view.TaktNummerZeichnen(old, true);
                cursor_.view.TaktNummerZeichnen(column, false);
                cursor_.view.setCursorColumn(column);
            }
            cursor_.view.TaktNeu();
        }
    }
    SpielTaktVorher = SpielTakt;
}

// Restores the drawn line and sets FadenX to 0, so the next cursorSteps draws it again and has
// nothing stale to restore.
void SongPlayer::clearCursorLine() {
    if (FadenX != 0) {
        const CursorGeometry g = cursor_.view.geometry();
        cursor_.screen.restoreColumn(g.originX + FadenX, g.originY, 17 * g.rowPitch + g.rowHeight);
    }
    FadenX = 0;
}

}  // namespace yx::playback
