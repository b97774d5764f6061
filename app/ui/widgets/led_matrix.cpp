// The groove page's 16 x 16 LED matrix: cell n = column + 16 x row, values 0 off, 1 on,
// 2 highlighted; each cell is cut from the same offset of its look's copy of the matrix.
#include "app/ui/widgets/rounding.h"
#include "app/ui/widgets/widget_object.h"

namespace yx::ui::widgets {

namespace {

// Cells 0..255 make up the 16 x 16 matrix; index 256 passes validCell as well, and storeValue
// keeps it out of the row masks.
constexpr int32_t kMatrixCells = 256;

bool validCell(int32_t n) {
    return n >= 0 && n <= kMatrixCells;
}

}  // namespace

// Keeps the two row masks in step with the cell values: for n = 37 (row 2, column 5), bit 1 << 5
// of row 2 is set in rowOn_ only for value 1 and in rowOther_ only for values other than 0 and 1.
// MatrixSetLeds relies on these masks to skip rows that have not changed.
void WidgetObject::storeValue(int32_t n, int32_t wert) {
    cells_[static_cast<size_t>(n)].AktuellerWert = wert;
    if (n >= kMatrixCells) return;
    const size_t r = static_cast<size_t>(n / 16);
    const uint16_t bit = static_cast<uint16_t>(1u << (n % 16));
    rowOn_[r] = static_cast<uint16_t>(wert == 1 ? rowOn_[r] | bit : rowOn_[r] & ~bit);
    rowOther_[r] = static_cast<uint16_t>(wert != 0 && wert != 1 ? rowOther_[r] | bit : rowOther_[r] & ~bit);
}

// Every cell starts at 0 and gets the same source offsets. Its draw position is its column times a
// sixteenth of the width, so Breite 320 and c = 3 give ZielX + 60, and DeltaX = 60 then picks the
// same spot in each look's picture.
void WidgetObject::MatrixInit(const MatrixArea& a) {
    const double factor = a.Umrechnungsfaktor;
    for (int32_t r = 0; r < 16; ++r) {
        for (int32_t c = 0; c < 16; ++c) {
            MatrixStruct& m = cells_[static_cast<size_t>(c + 16 * r)];
            storeValue(c + 16 * r, 0);
            m.MainHWND = a.ZielHWND;
            m.CutHDC = a.AusschnittHDC;
            m.TargetHDC = a.Ziel1HDC;
            m.MemoryHDC = a.Ziel2HDC;
            m.SourceX = a.AusschnittPassivX;
            m.SourceY = a.AusschnittPassivY;
            m.XAusschnitt = a.AusschnittAktivX;
            m.YAusschnitt = a.AusschnittAktivY;
            m.XAusschnitt2 = a.AusschnittAktiv2X;
            m.YAusschnitt2 = a.AusschnittAktiv2Y;
            // The LED size is scaled here although the LED element's size already is; the
            // pictures are drawn to match.
            m.ZeichnenBreite = roundPixels(a.LedBreite * factor / 40);
            m.ZeichnenHoehe = roundPixels(a.LedHoehe * factor / 40);
            m.DrawX = roundPixels(a.ZielX + c * (a.Breite / 16.0));
            m.DrawY = roundPixels(a.ZielY + r * (a.Hoehe / 16.0));
            m.XPos = c;
            m.YPos = r;
            m.DeltaX = m.DrawX - a.ZielX;
            m.DeltaY = m.DrawY - a.ZielY;
            m.KlickX = m.DrawX;
            m.KlickY = m.DrawY;
            m.KlickBreite = a.LedBreite;
            m.KlickHoehe = a.LedHoehe;
            // At factor 40 the click box reaches 12 pixels beyond the LED on each side
            // horizontally and 3 vertically, and it scales with the factor like the sizes.
            m.KlickOffsetX = roundPixels(12 * factor / 40);
            m.KlickOffsetY = roundPixels(3 * factor / 40);
        }
    }
}

void WidgetObject::MatrixZelleZeichnen(int32_t n) {
    const MatrixStruct& m = cells_[static_cast<size_t>(n)];
    int32_t sx = 0, sy = 0;
    // Value 0 draws from the passive picture, 1 and 2 from the two active ones; any other value
    // copies from the cut's origin.
    switch (m.AktuellerWert) {
        case 0: sx = m.SourceX + m.DeltaX, sy = m.SourceY + m.DeltaY; break;
        case 1: sx = m.XAusschnitt + m.DeltaX, sy = m.YAusschnitt + m.DeltaY; break;
        case 2: sx = m.XAusschnitt2 + m.DeltaX, sy = m.YAusschnitt2 + m.DeltaY; break;
        default: break;
    }
    gdi::bitBlt(m.TargetHDC, m.DrawX, m.DrawY, m.ZeichnenBreite, m.ZeichnenHoehe, m.CutHDC, sx, sy, gdi::SRCCOPY);
    // When the target and memory handles are the same, the cell's box in the main window is also
    // marked for repainting.
    if (m.MemoryHDC == m.TargetHDC) {
        const gdi::Rect dirty = boxRect(m.DrawX, m.DrawY, m.ZeichnenBreite, m.ZeichnenHoehe);
        gui::invalidateRect(m.MainHWND, &dirty);
    }
}

int16_t WidgetObject::MatrixGetWert(int32_t n) {
    if (!validCell(n)) return -1;
    return static_cast<int16_t>(cells_[static_cast<size_t>(n)].AktuellerWert);
}

void WidgetObject::MatrixSetWert(int32_t n, int32_t wert) {
    if (!validCell(n)) return;
    storeValue(n, wert);
    MatrixZelleZeichnen(n);
}

void WidgetObject::MatrixGetLeds(MatrixRows& rows) {
    for (int32_t r = 0; r < 16; ++r) {
        int32_t mask = 0;
        // Columns 0..14 give bits 0..14, and column 15 stands for the int16 sign bit, so a full
        // row gives 32767 - 32768 = -1.
        for (int32_t c = 0; c < 15; ++c)
            if (cells_[static_cast<size_t>(c + 16 * r)].AktuellerWert == 1) mask += 1 << c;
        if (cells_[static_cast<size_t>(15 + 16 * r)].AktuellerWert == 1) mask -= 32768;
        rows[static_cast<size_t>(r)] = static_cast<int16_t>(mask);
    }
}

void WidgetObject::MatrixSetLeds(const MatrixRows& rows) {
    // Only cells whose value changes are stored and redrawn.
    auto set = [this](int32_t n, int32_t wert) {
        MatrixStruct& m = cells_[static_cast<size_t>(n)];
        if (m.AktuellerWert == wert) return;
        storeValue(n, wert);
        MatrixZelleZeichnen(n);
    };
    for (int32_t r = 0; r < 16; ++r) {
        int32_t e = rows[static_cast<size_t>(r)];
        // A row that already shows exactly this mask (no highlighted or odd values) is left.
        if (rowOther_[static_cast<size_t>(r)] == 0 && rowOn_[static_cast<size_t>(r)] == static_cast<uint16_t>(e)) continue;
        // A negative row turns column 15 on, and adding 32768 leaves bits 0..14 for the other
        // columns: -1 becomes 32767, so every column is on.
        if (e < 0) {
            set(15 + 16 * r, 1);
            e += 32768;
        } else {
            set(15 + 16 * r, 0);
        }
        for (int32_t c = 0; c < 15; ++c) set(c + 16 * r, (e >> c) & 1);
    }
}

void WidgetObject::MatrixDrawGrünToRot(int32_t spalte) {
    // Columns are numbered 1..16 here; column spalte covers cells spalte - 1 + 16 x row.
    if (spalte < 1 || spalte > 16) return;
    for (int32_t r = 0; r < 16; ++r) {
        const int32_t n = spalte - 1 + 16 * r;
        MatrixStruct& m = cells_[static_cast<size_t>(n)];
        if (m.AktuellerWert == 0) continue;
        // The screen shows the highlight; the stored value stays on.
        m.AktuellerWert = 2;
        MatrixZelleZeichnen(n);
        // Storing 1 after the draw resets the row masks to on, so MatrixGetLeds and MatrixGetWert
        // still report the cell as 1.
        storeValue(n, 1);
    }
}

// Redraws every lit cell of the column as 1, which also turns a stored 2 back into 1.
void WidgetObject::MatrixDrawRotToGrün(int32_t spalte) {
    if (spalte < 1 || spalte > 16) return;
    for (int32_t r = 0; r < 16; ++r) {
        const int32_t n = spalte - 1 + 16 * r;
        MatrixStruct& m = cells_[static_cast<size_t>(n)];
        if (m.AktuellerWert == 0) continue;
        storeValue(n, 1);
        MatrixZelleZeichnen(n);
    }
}

int32_t WidgetObject::matrixHit(int32_t x, int32_t y) const {
    // Cell 256 is never set up; its empty rectangle at the origin takes no press.
    for (int32_t n = 0; n < kMatrixCells; ++n) {
        const MatrixStruct& m = cells_[static_cast<size_t>(n)];
        // The bounds are computed in 64 bits so that large offsets cannot overflow. The first cell
        // in number order whose widened box holds the point wins, and -1 is returned when none
        // does.
        const int64_t l = int64_t{m.KlickX} - m.KlickOffsetX, r = int64_t{m.KlickX} + m.KlickOffsetX + m.KlickBreite;
        const int64_t t = int64_t{m.KlickY} - m.KlickOffsetY, b = int64_t{m.KlickY} + m.KlickOffsetY + m.KlickHoehe;
        if (x >= l && x <= r && y >= t && y <= b) return n;
    }
    return -1;
}

int16_t WidgetObject::MatrixMouseDown(int32_t, int32_t, int32_t x, int32_t y) {
    const int32_t n = matrixHit(x, y);
    if (n < 0) return -1;
    MatrixStruct& m = cells_[static_cast<size_t>(n)];
    // A press toggles the cell: 0 becomes 1 and any other value becomes 0. The cell is remembered
    // for dragging.
    storeValue(n, m.AktuellerWert == 0 ? 1 : 0);
    MatrixZelleZeichnen(n);
    lastCell_ = static_cast<int16_t>(n);
    return static_cast<int16_t>(n);
}

int16_t WidgetObject::MatrixMouseMove(int32_t button, int32_t, int32_t x, int32_t y) {
    // Only a drag with button 1 paints.
    if (button != 1) return -1;
    const int32_t n = matrixHit(x, y);
    if (n < 0) return -1;
    // A dragged-over cell takes the value of the cell last pressed, so a drag copies that press's
    // on or off over every cell it crosses.
    storeValue(n, cells_[static_cast<size_t>(lastCell_)].AktuellerWert);
    MatrixZelleZeichnen(n);
    return 0;
}

}  // namespace yx::ui::widgets
