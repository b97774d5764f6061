// The geometry the arranger's tests and benchmark draw in: rows from (100, 50), 20 high with
// a gap of 4, 32 pixels per bar, the drum row at (100, 450); the page picture has the same
// layout as the window.
#pragma once

#include "app/song/ui/arranger_view.h"

namespace yx::song::ui::testing {

inline SpurenAnsicht testGeometry(PictureBox* sampi, PictureBox* rahmen, gdi::HDC tile, gdi::HDC target,
                                  gdi::HDC background) {
    SpurenAnsicht a;
    a.Sampi = sampi;
    a.Rahmen = rahmen;
    a.UrsprungX = 100;
    a.UrsprungY = 50;
    a.SampleHDC = tile;
    a.ZielHDC = target;
    a.HintergrundHDC = background;
    a.HintergrundX = 100;
    a.HintergrundY = 50;
    a.ZeilenAbstand = 4;
    a.ZeilenHoehe = 20;
    a.TaktBreite = 32;
    a.DrumX = 100;
    a.DrumY = 450;
    a.DrumHintergrundX = 100;
    a.DrumHintergrundY = 450;
    return a;
}

}  // namespace yx::song::ui::testing
