// 8-bit BMPs with a colour table, for the layout class whose pictures even at 16 bits would
// pass the engine loader's limit of 9000000 pixel bytes. One palette serves every picture of
// the class and maps each colour the same way wherever it stands, so a look copied from one
// picture onto another lines up with it pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::content::ui::raster {

// 256 colours chosen for a set of pictures, and the colour each pixel colour maps to.
class Palette {
  public:
    static constexpr size_t kEntries = 256;

    // The index a colour maps to: the nearest entry to its cell's colours.
    uint8_t indexOf(uint8_t red, uint8_t green, uint8_t blue) const { return lookup_[cellOf(red, green, blue)]; }
    // Entry i as 0x00RRGGBB.
    uint32_t colour(size_t i) const { return colours_[i]; }

  private:
    friend class PaletteBuilder;
    static size_t cellOf(uint8_t red, uint8_t green, uint8_t blue) {
        return (static_cast<size_t>(red >> 2) << 12) | (static_cast<size_t>(green >> 2) << 6) | (blue >> 2);
    }
    std::array<uint32_t, kEntries> colours_{};
    std::vector<uint8_t> lookup_;  // one index per cell of 6 bits a channel
};

// Counts the colours of pictures and chooses the palette that serves them best: black and
// white exactly (the splash mask and its picture), the rest by splitting the colours where
// they differ most, each entry the mean of the colours it stands for.
class PaletteBuilder {
  public:
    PaletteBuilder();
    void add(const gdi::Surface& s);
    Palette build() const;

  private:
    struct Cell {
        uint64_t count = 0, red = 0, green = 0, blue = 0;
    };
    std::vector<Cell> cells_;
};

// Each pixel of a 24-bit surface replaced by its palette colour, so that masks and other
// pictures derived from it match what the 8-bit file shows.
void quantize(gdi::Surface& s, const Palette& palette);
// The surface as a bottom-up 8-bit BMP file with the palette as its colour table; empty when
// the surface is empty or not 24-bit.
std::vector<uint8_t> writeBmp8(const gdi::Surface& s, const Palette& palette);

}  // namespace yx::content::ui::raster
