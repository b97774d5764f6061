#include "content/ui/raster/bmp8.h"

#include <algorithm>
#include <limits>

#include "content/ui/raster/little_endian.h"

namespace yx::content::ui::raster {

namespace {

constexpr size_t kCells = size_t(1) << 18;
constexpr size_t kFixedEntries = 2;  // black and white
// At most this many entries for flat colours, each covering at least 1 / kFlatShare of the
// pictures' pixels.
constexpr size_t kFlatEntries = 96;
constexpr double kFlatShare = 4000;

// A colour the palette stands for: the mean of the pixels of one cell, and how many there were.
struct Sample {
    double channel[3];
    double weight;
    size_t cell;
};

// The sums a run of samples needs for its squared error: sum of w, w x c and w x c^2.
struct Sums {
    double weight = 0, sum[3] = {0, 0, 0}, squares = 0;
    void add(const Sample& s) {
        weight += s.weight;
        for (int c = 0; c < 3; ++c) {
            sum[c] += s.weight * s.channel[c];
            squares += s.weight * s.channel[c] * s.channel[c];
        }
    }
    void remove(const Sums& o) {
        weight -= o.weight;
        for (int c = 0; c < 3; ++c) sum[c] -= o.sum[c];
        squares -= o.squares;
    }
    double error() const {
        if (weight <= 0) return 0;
        double e = squares;
        for (double s : sum) e -= s * s / weight;
        return std::max(0.0, e);
    }
};

struct Box {
    size_t begin, end;
    Sums sums;
};

Sums sumsOf(const std::vector<Sample>& samples, size_t begin, size_t end) {
    Sums s;
    for (size_t i = begin; i < end; ++i) s.add(samples[i]);
    return s;
}

// Splits a box of at least two colours where the two halves' squared errors are least,
// along the channel in which its colours spread most. False when all its colours are one.
bool split(std::vector<Sample>& samples, const Box& box, Box& low, Box& high) {
    if (box.end - box.begin < 2 || box.sums.weight <= 0) return false;
    int axis = 0;
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        double mean = box.sums.sum[c] / box.sums.weight, spread = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            const double d = samples[i].channel[c] - mean;
            spread += samples[i].weight * d * d;
        }
        if (spread > widest) widest = spread, axis = c;
    }
    std::sort(samples.begin() + static_cast<ptrdiff_t>(box.begin), samples.begin() + static_cast<ptrdiff_t>(box.end),
              [axis](const Sample& a, const Sample& b) {
                  return a.channel[axis] != b.channel[axis] ? a.channel[axis] < b.channel[axis] : a.cell < b.cell;
              });
    Sums left;
    double best = std::numeric_limits<double>::max();
    size_t at = 0;
    for (size_t i = box.begin; i + 1 < box.end; ++i) {
        left.add(samples[i]);
        Sums right = box.sums;
        right.remove(left);
        const double e = left.error() + right.error();
        if (e < best) best = e, at = i + 1;
    }
    if (at == 0) return false;
    low = {box.begin, at, sumsOf(samples, box.begin, at)};
    high = {at, box.end, sumsOf(samples, at, box.end)};
    return true;
}

uint32_t packed(double red, double green, double blue) {
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
    return (c(red) << 16) | (c(green) << 8) | c(blue);
}

}  // namespace

PaletteBuilder::PaletteBuilder() : cells_(kCells) {}

void PaletteBuilder::add(const gdi::Surface& s) {
    if (s.bitCount != 24) return;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* p = s.row(y);
        for (int32_t x = 0; x < s.width; ++x, p += 3) {
            // Rows of a 24-bit surface hold blue, green, red.
            Cell& c = cells_[Palette::cellOf(p[2], p[1], p[0])];
            ++c.count;
            c.red += p[2];
            c.green += p[1];
            c.blue += p[0];
        }
    }
}

Palette PaletteBuilder::build() const {
    Palette palette;
    palette.colours_[0] = 0x000000;
    palette.colours_[1] = 0xFFFFFF;
    std::vector<Sample> samples;
    uint64_t total = 0;
    for (size_t i = 0; i < kCells; ++i) {
        const Cell& c = cells_[i];
        if (c.count == 0) continue;
        const double n = static_cast<double>(c.count);
        samples.push_back({{c.red / n, c.green / n, c.blue / n}, n, i});
        total += c.count;
    }
    // The flat colours that cover much of the pictures (grounds, panels, rows) keep their own
    // entries, so neighbouring shades stay apart; the most covering first.
    size_t used = kFixedEntries;
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.weight > b.weight; });
    size_t flat = 0;
    while (flat < samples.size() && flat < kFlatEntries && samples[flat].weight * kFlatShare >= static_cast<double>(total)) {
        const Sample& s = samples[flat++];
        palette.colours_[used++] = packed(s.channel[0], s.channel[1], s.channel[2]);
    }
    samples.erase(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(flat));
    // The box whose colours differ most is split next, until the entries are used up.
    std::vector<Box> boxes;
    if (!samples.empty()) boxes.push_back({0, samples.size(), sumsOf(samples, 0, samples.size())});
    while (boxes.size() < Palette::kEntries - used) {
        size_t worst = boxes.size();
        double most = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].end - boxes[i].begin > 1 && boxes[i].sums.error() > most) most = boxes[i].sums.error(), worst = i;
        Box low{}, high{};
        if (worst == boxes.size() || !split(samples, boxes[worst], low, high)) break;
        boxes[worst] = low;
        boxes.push_back(high);
    }
    for (const Box& b : boxes) {
        const Sums& s = b.sums;
        palette.colours_[used++] = packed(s.sum[0] / s.weight, s.sum[1] / s.weight, s.sum[2] / s.weight);
    }
    // Every cell maps to the entry nearest its pixels' mean (an empty cell: its centre).
    palette.lookup_.resize(kCells);
    for (size_t i = 0; i < kCells; ++i) {
        const Cell& c = cells_[i];
        double ch[3];
        if (c.count > 0) {
            const double n = static_cast<double>(c.count);
            ch[0] = c.red / n, ch[1] = c.green / n, ch[2] = c.blue / n;
        } else {
            ch[0] = static_cast<double>((i >> 12) << 2) + 1.5;
            ch[1] = static_cast<double>(((i >> 6) & 63) << 2) + 1.5;
            ch[2] = static_cast<double>((i & 63) << 2) + 1.5;
        }
        double best = std::numeric_limits<double>::max();
        uint8_t index = 0;
        for (size_t e = 0; e < used; ++e) {
            const uint32_t v = palette.colours_[e];
            const double dr = ch[0] - (v >> 16), dg = ch[1] - ((v >> 8) & 255), db = ch[2] - (v & 255);
            const double d = dr * dr + dg * dg + db * db;
            if (d < best) best = d, index = static_cast<uint8_t>(e);
        }
        palette.lookup_[i] = index;
    }
    return palette;
}

void quantize(gdi::Surface& s, const Palette& palette) {
    if (s.bitCount != 24) return;
    for (int32_t y = 0; y < s.height; ++y) {
        uint8_t* p = s.row(y);
        for (int32_t x = 0; x < s.width; ++x, p += 3) {
            const uint32_t v = palette.colour(palette.indexOf(p[2], p[1], p[0]));
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
        }
    }
}

std::vector<uint8_t> writeBmp8(const gdi::Surface& s, const Palette& palette) {
    if (s.width <= 0 || s.height <= 0 || s.bitCount != 24) return {};
    const size_t stride = gdi::dibStride(s.width, 8);
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * static_cast<size_t>(s.height));
    constexpr uint32_t kBitsAt = 14 + 40 + 4 * Palette::kEntries;
    std::vector<uint8_t> b;
    b.reserve(kBitsAt + pixelBytes);
    b.push_back('B');
    b.push_back('M');
    put32(b, kBitsAt + pixelBytes);
    put32(b, 0);
    put32(b, kBitsAt);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(s.width));
    put32(b, static_cast<uint32_t>(s.height));
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    put32(b, pixelBytes);
    put32(b, 0);
    put32(b, 0);
    put32(b, Palette::kEntries);
    put32(b, 0);
    for (size_t i = 0; i < Palette::kEntries; ++i) put32(b, palette.colour(i));  // blue, green, red, 0
    for (int32_t y = s.height - 1; y >= 0; --y) {
        const size_t start = b.size();
        const uint8_t* p = s.row(y);
        for (int32_t x = 0; x < s.width; ++x, p += 3) b.push_back(palette.indexOf(p[2], p[1], p[0]));
        b.resize(start + stride, 0);
    }
    return b;
}

}  // namespace yx::content::ui::raster
