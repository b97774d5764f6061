#include "visualiser/core/drawing.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "platform/kit/saturating_cast.h"
#include "visualiser/core/analysis.h"
#include "visualiser/core/motion.h"

namespace yx::vis {

namespace {

constexpr double kPi = 3.14159265358979323846;

int64_t wrapIndex(int64_t index, int count) {
    if (count <= 0) return 0;
    // Most indices are a colour index (below the count) plus a short distance: no division.
    if (index >= 0 && index < 2 * int64_t(count)) return index < count ? index : index - count;
    const int64_t r = index % count;
    return r < 0 ? r + count : r;
}

// (c x wc + p x (65535 - wc)) / 65536 per channel.
uint32_t mixWeighted(uint32_t c, uint32_t p, uint32_t wc) {
    const uint32_t wp = 65535 - wc;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t a = (c >> shift) & 255, b = (p >> shift) & 255;
        out |= ((a * wc + b * wp) >> 16) << shift;
    }
    return out;
}

uint32_t scaleChannels(uint32_t c, double factor) {
    const auto ch = [&](int v) { return std::min(255, kit::saturatingCast<int>(v * factor)); };
    return pixelOf(ch(redOfPixel(c)), ch(greenOfPixel(c)), ch(blueOfPixel(c)));
}

// std::floor for values well inside the 64-bit range, without the library call the
// baseline instruction set needs.
inline int64_t floorToInt(double v) {
    const auto i = static_cast<int64_t>(v);
    return double(i) > v ? i - 1 : i;
}

// The pair line with a colour per step (its distance from the start in steps and the step
// count, whole numbers held in doubles). The segment is clipped to the frame in doubles
// before anything becomes an integer: the major coordinate to the frame's rows (or columns),
// then to the run of steps whose pair lies inside across it, so a segment of any length
// walks at most one side of the frame. Along the steps the minor coordinate moves one way
// (every operation computing it is monotonic), so that run is found by halving.
template <class ColourAt>
void pairLine(const FrameView& f, double x0, double y0, double x1, double y1, ColourAt colourAt) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (f.width <= 0 || f.height <= 0) return;
    // Ends further apart than the largest double are measured at half scale.
    const double s = std::isfinite(x1 - x0) && std::isfinite(y1 - y0) ? 1.0 : 0.5;
    const double dx = x1 * s - x0 * s, dy = y1 * s - y0 * s;
    const bool rows = std::fabs(dy) >= std::fabs(dx);
    const double a0 = rows ? y0 : x0, a1 = rows ? y1 : x1;  // major axis
    const double b0 = rows ? x0 : y0, db = rows ? dx : dy;
    const double da = a1 * s - a0 * s;
    const int majorSide = rows ? f.height : f.width, minorSide = rows ? f.width : f.height;
    const double m0 = std::round(a0), m1 = std::round(a1);
    const auto minorAt = [&](double major) {
        return b0 + (da != 0.0 ? (major * s - a0 * s) / da : 0.0) * db / s;
    };
    // The steps are the whole numbers from m0 to m1; those on the frame's rows (columns).
    const double lo = std::max(0.0, std::min(m0, m1)), hi = std::min(double(majorSide - 1), std::max(m0, m1));
    if (!(lo <= hi)) return;
    int first = static_cast<int>(lo), last = static_cast<int>(hi);  // whole numbers inside the frame
    // -1 before the frame's minor side, 1 past it, 0 where the step's pair fits (the test
    // below, in one comparison pair).
    const auto side = [&](int major) {
        const double minor = minorAt(major);
        return minor < 0.0 ? -1 : minor >= double(minorSide - 1) ? 1 : 0;
    };
    if (last - first > 8) {
        const int atFirst = side(first), atLast = side(last);
        if (atFirst != 0 && atFirst == atLast) return;
        if (atFirst != 0) {  // the first step past the run before the frame
            int outside = first, from = last;
            while (from - outside > 1) {
                const int mid = outside + (from - outside) / 2;
                (side(mid) == atFirst ? outside : from) = mid;
            }
            first = from;
        }
        if (atLast != 0) {  // the last step before the run past the frame
            int from = first, outside = last;
            while (outside - from > 1) {
                const int mid = from + (outside - from) / 2;
                (side(mid) == atLast ? outside : from) = mid;
            }
            last = from;
        }
    }
    const double length = std::fabs(m1 - m0);
    for (int mj = first; mj <= last; ++mj) {
        const double major = mj;
        const double minor = minorAt(major);
        if (!(minor >= -1.0 && minor < minorSide)) continue;
        const int64_t fixed = floorToInt(minor * 65536.0);
        const int64_t mi = fixed >> 16;
        const uint32_t frac = uint32_t(fixed & 0xFFFF);
        if (mi < 0 || mi + 1 >= minorSide) continue;
        const uint32_t colour = colourAt(std::fabs(major - m0), length);
        const int n = static_cast<int>(mi);
        uint32_t& p0 = rows ? f.at(n, mj) : f.at(mj, n);
        uint32_t& p1 = rows ? f.at(n + 1, mj) : f.at(mj, n + 1);
        p0 = mixWeighted(colour, p0, 65535 - frac);
        p1 = mixWeighted(colour, p1, frac);
    }
}

int clampInt(double v, int lo, int hi) {
    if (!(v >= lo)) return lo;  // NaN too
    if (v > hi) return hi;
    return static_cast<int>(v);
}

// The spectrum at a frequency position (bins, fraction in 1/4096) with the peak hold.
int32_t heldSpectrum(const SoundAnalysis& s, double position, int16_t& peak) {
    const int bin = std::clamp(kit::saturatingCast<int>(position), 0, kFftLength / 2 - 1);
    const int32_t frac = std::clamp(kit::saturatingCast<int32_t>((position - bin) * 4096.0), 0, 4095);
    int32_t u = (int32_t(s.spectrum[size_t(bin)]) * (4096 - frac) + int32_t(s.spectrum[size_t(bin + 1)]) * frac) / 4096;
    u = std::max<int32_t>(u, peak);
    peak = static_cast<int16_t>(std::clamp<int32_t>(u - 256, 0, INT16_MAX));
    return u;
}

void styleSpectrum(const FrameView& a, DrawingState& st, const ColourTables& t, const SoundAnalysis& s) {
    const int w = a.width, h = a.height;
    if (w < 2) return;  // the frequency scale divides by width - 1
    const int64_t baseline = h - h / 8;
    const double scale = std::log(512.0) / double(w - 1);
    int64_t prevTop = 0;
    int prevIndex = 0;
    for (int i = 0; i < w; ++i) {
        const int32_t u = heldSpectrum(s, std::exp(i * scale) - 1.0, st.peaks[size_t(i)]);
        const int64_t bar = std::clamp<int64_t>(((int64_t(u) * h / 1024) * 11500) / 131072, 0, baseline);
        const int64_t top = baseline - bar;
        const int index = std::min(255, u / 16);
        if (i > 0) drawGradientLine(a, i - 1, double(prevTop), i, double(top), t.spectrum, prevIndex, index);
        prevTop = top;
        prevIndex = index;
    }
}

void styleStar(const FrameView& a, DrawingState& st, const ColourTables& t, const SoundAnalysis& s) {
    const int w = a.width, h = a.height;
    st.rotation += 0.1;
    if (st.rotation > 2 * kPi) st.rotation -= 2 * kPi;
    const int count = w / 16;
    if (count < 2) return;  // the ray angle divides by count - 1
    const double scale = std::log(512.0) / double(count - 1);
    const double cx = w / 2, cy = h / 2, r = h / 64;
    for (int i = 0; i < count; ++i) {
        const int32_t u = heldSpectrum(s, std::exp(i * scale) - 1.0, st.peaks[size_t(i)]);
        const int64_t v = std::clamp<int64_t>(((int64_t(u) * h / 1024) * 8192) / 131072, 0, h / 2);
        const double angle = i * kPi / (count - 1) + st.rotation;
        const double c = std::cos(angle), sn = std::sin(angle);
        const double x0 = clampInt(cx + (double(v) + r) * c * 12288 / 4096, 0, w - 1);
        const double y0 = clampInt(cy + (double(v) + r) * sn * 8192 / 4096, 0, h - 1);
        const double x1 = clampInt(cx + r * c * 12288 / 4096, 0, w - 1);
        const double y1 = clampInt(cy + r * sn * 8192 / 4096, 0, h - 1);
        drawGradientLine(a, x0, y0, x1, y1, t.spectrum);
    }
}

void styleRing(const FrameView& a, const DrawingState& st, const SoundAnalysis& s) {
    const int w = a.width, h = a.height;
    if (w < 2) return;  // the angle step divides by width - 1
    const int64_t r0 = int64_t(s.latestRightLevel()) * h * 9 / 8 / 10000;
    const auto point = [&](int i, double angle) {
        const double radius = double(r0 + s.rightShaped[size_t(i)]);
        return std::pair<double, double>{clampInt(w / 2 + std::cos(angle) * 1200 * radius / 4096, 0, w - 1),
                                         clampInt(h / 2 + std::sin(angle) * 500 * radius / 4096, 0, h - 1)};
    };
    const std::pair<double, double> first{clampInt(w / 2 + double(r0 + s.rightShaped[0]) * 1200 / 4096, 0, w - 1),
                                          clampInt(h / 2, 0, h - 1)};
    std::pair<double, double> prev{};
    for (int i = 0; i <= w - 2; ++i) {
        const auto p = point(i + 1, 2 * kPi * i / (w - 1));
        if (i > 0) drawPairLine(a, prev.first, prev.second, p.first, p.second, st.drawingColour);
        prev = p;
    }
    drawPairLine(a, prev.first, prev.second, first.first, first.second, st.drawingColour);
}

void styleTiles(const FrameView& a, DrawingState& st, const ColourTables& t, const SoundAnalysis& s) {
    const int w = a.width, h = a.height;
    const int columns = w / 20, rows = h / 20;
    const int ox = (w - columns * 20) / 2, oy = (h - rows * 20) / 2;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const int sum = row + col;
            const int64_t number = int64_t(sum) * (sum + 1) / 2 + (sum % 2 == 0 ? row : col) + 1;
            const int tx = ox + col * 20, ty = oy + row * 20;
            for (int k = 0; k <= 24; ++k) {
                const double dx = double(s.rightShaped[size_t(wrapIndex(k + w / 2 + number, w))]) * 40 / h;
                const double dy = double(s.leftShaped[size_t(wrapIndex(k + number, w))]) * 40 / h;
                const int px = clampInt(tx + dx, 0, w - 1), py = clampInt(ty + dy, 0, h - 1);
                const int64_t d = kit::saturatingCast<int64_t>(
                    std::sqrt(double(px - tx) * (px - tx) + double(py - ty) * (py - ty)));
                const uint32_t c = t.oscilloscope.entry(d + st.colourIndex);
                const int weight = 13 - std::abs(k - 13);
                uint32_t& p = a.at(px, py);
                const auto mix = [&](int cc, int pp) { return (cc * weight + pp * (13 - weight)) / 13; };
                p = pixelOf(mix(redOfPixel(c), redOfPixel(p)), mix(greenOfPixel(c), greenOfPixel(p)),
                            mix(blueOfPixel(c), blueOfPixel(p)));
            }
        }
    }
    st.phase = (st.phase + 64) & 8191;
}

void styleDiscs(const FrameView& a, DrawingState& st, const ColourTables& t, const DrawingInputs& in,
                std::mt19937& random) {
    const SoundAnalysis& s = *in.sound;
    if (!s.beat && in.nowMs % 7 != 0) return;
    const int w = a.width, h = a.height;
    const int cx = kit::saturatingCast<int>(randomIn(random, 0.375 * w, 0.625 * w));
    const int cy = kit::saturatingCast<int>(randomIn(random, 0.375 * h, 0.625 * h));
    const int64_t r = (int64_t(s.latestLeftLevel()) + s.latestRightLevel() - 8000) * 25 / 12000;
    if (r <= 0) return;
    const int64_t r2 = r * r, inner = r2 / 5, span = std::max<int64_t>(1, 4 * r2 / 5);
    for (int64_t y = std::max<int64_t>(0, cy - r); y <= std::min<int64_t>(h - 1, cy + r); ++y) {
        for (int64_t x = std::max<int64_t>(0, cx - r); x <= std::min<int64_t>(w - 1, cx + r); ++x) {
            const int64_t m = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (m >= r2) continue;
            const uint32_t c = t.oscilloscope.entry(m + st.colourIndex);
            uint32_t& p = a.at(int(x), int(y));
            if (m < inner) {
                p = c;
                continue;
            }
            const auto mix = [&](int cc, int pp) { return int((cc * (r2 - m) + pp * (m - inner)) / span); };
            p = pixelOf(std::min(255, mix(redOfPixel(c), redOfPixel(p))), std::min(255, mix(greenOfPixel(c), greenOfPixel(p))),
                        std::min(255, mix(blueOfPixel(c), blueOfPixel(p))));
        }
    }
}

void styleFan(const FrameView& a, DrawingState& st, const ColourTables& t, const SoundAnalysis& s) {
    const int w = a.width, h = a.height;
    const double h1 = std::cos(1.1), l1 = std::sin(1.1), t2 = std::cos(0.1), f2 = std::sin(0.1), m3 = std::cos(0.1),
                 g3 = std::sin(0.1);
    const double scale = std::min(w, h) * 0.08;
    const auto project = [&](double X, double Y, double Z) {
        const double u = Y * (f2 * g3 * h1 - l1 * m3) + X * (g3 * l1 + h1 * f2 * m3) + Z * h1 * t2;
        const double v = t2 * (m3 * X + g3 * Y) - f2 * Z;
        const double ww = X * (l1 * f2 * m3 - g3 * h1) + Y * (h1 * m3 + f2 * g3 * l1) + Z * l1 * t2;
        const double den = 30.1 * u + 500;
        return std::pair<double, double>{clampInt(w / 2 + scale * 500 * 30.1 * v / den, 0, w - 1),
                                         clampInt(h / 2 + scale * 500 * 30.1 * ww / den, 0, h - 1)};
    };
    const double oldRad = st.angle * kPi / 180;
    st.angle += 4.0f;
    if (st.angle >= 360.0f) st.angle -= 360.0f;
    const double newRad = st.angle * kPi / 180;
    const double co = std::cos(oldRad), so = std::sin(oldRad), cn = std::cos(newRad), sn = std::sin(newRad);
    const uint32_t grey = pixelOf(80, 80, 80);
    const auto line = [&](std::pair<double, double> p, std::pair<double, double> q, uint32_t c) {
        drawPairLine(a, p.first, p.second, q.first, q.second, c);
    };
    const double wd = w;
    line(project(0, 0, 0), project((w - 1) * cn / (3 * wd), (w - 1) * sn / (3 * wd), 0), grey);
    for (int r = 0; r < w / 3; r += 3) line(project(r * co / wd, r * so / wd, 0), project(r * cn / wd, r * sn / wd, 0), grey);
    std::pair<double, double> prev{};
    for (int i = 0; i < w / 3; i += 3) {
        const int16_t level = s.rightShaped[size_t(w / 3 - i)];
        const double z = std::min(0.0, double(level) * 8000 / wd / 32768);
        const auto p = project(i * cn / wd, i * sn / wd, z);
        const uint32_t c = t.oscilloscope.entry(int64_t(level) + st.colourIndex);
        if (i > 0) line(prev, p, c);
        int16_t* stored = &st.peaks[size_t(2 * i)];
        line(p, {clampInt(stored[0], 0, w - 1), clampInt(stored[1], 0, h - 1)}, c);
        stored[0] = kit::saturatingCast<int16_t>(p.first);
        stored[1] = kit::saturatingCast<int16_t>(p.second);
        prev = p;
    }
}

}  // namespace

uint32_t ColourTable::entry(int64_t index) const {
    if (entries.empty()) return 0;
    return entries[size_t(wrapIndex(index, count))];
}

void ColourTables::setDefaults() {
    spectrum.entries.resize(kSpectrumEntries);
    for (int i = 0; i < kSpectrumEntries; ++i) spectrum.entries[size_t(i)] = pixelOf(255 - i, 255 - i, 255 - i);
    spectrum.count = kSpectrumEntries;
    oscilloscope.entries.resize(kTableEntries);
    for (int i = 0; i < kTableEntries; ++i) oscilloscope.entries[size_t(i)] = pixelOf(255 - i / 16, 255 - i / 16, 255 - i / 16);
    oscilloscope.count = kTableEntries;
    for (ColourTable& l : lights) {
        l.entries.assign(kTableEntries, pixelOf(200, 200, 200));
        l.count = kTableEntries;
    }
}

void DrawingState::setUp(int width) {
    peaks.assign(size_t(std::max(width, 2)) + 2, 0);
    rotation = 0.0;
    angle = 0.0f;
    colourIndex = 0;
}

double randomIn(std::mt19937& random, double lo, double hi) {
    return lo + (hi - lo) * std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

void drawPairLine(const FrameView& f, double x0, double y0, double x1, double y1, uint32_t colour) {
    pairLine(f, x0, y0, x1, y1, [colour](double, double) { return colour; });
}

void drawGradientLine(const FrameView& f, double x0, double y0, double x1, double y1, const ColourTable& table, int first,
                      int last) {
    pairLine(f, x0, y0, x1, y1, [&](double k, double length) {
        if (last < 0) return table.entry(kit::saturatingCast<int64_t>(k));
        if (!(length > 0)) return table.entry(first);
        // Exact in 64 bits for every length a frame can show (k <= length); the share in
        // doubles for segments reaching far beyond it.
        if (length <= 2147483648.0)
            return table.entry(first + (int64_t(last) - first) * int64_t(k) / int64_t(length));
        return table.entry(first + kit::saturatingCast<int64_t>((double(last) - first) * (k / length)));
    });
}

namespace {

// The pair line from (x, y0) to (x + 1, y1), both rows inside the frame and x + 1 a column
// of it, in integers. A flat segment visits columns x and x + 1 with the pair (y0, y0 + 1)
// at fraction 0. A steep one visits the n rows from y0 towards y1 with the pair (x, x + 1)
// at the 16-bit fraction floor(k x 65536 / n) on its k-th row, kept by a running quotient
// and remainder, and row y1 with the pair (x + 1, x + 2) at fraction 0. The general pair
// line lands on the same fractions: x + k / n is a whole number of fraction steps, which
// its doubles hold exactly, or at least 1/n of a step from one, far beyond their rounding
// for frames of at most 8192 rows.
void oscilloscopeSegment(const FrameView& f, int x, int y0, int y1, uint32_t colour) {
    if (y0 == y1) {
        if (y0 + 1 >= f.height) return;
        for (int k = 0; k < 2; ++k) {
            uint32_t& p0 = f.at(x + k, y0);
            uint32_t& p1 = f.at(x + k, y0 + 1);
            p0 = mixWeighted(colour, p0, 65535);
            p1 = mixWeighted(colour, p1, 0);
        }
        return;
    }
    const uint32_t n = uint32_t(std::abs(y1 - y0));
    const uint32_t wholeStep = 65536 / n, restStep = 65536 % n;
    const ptrdiff_t rowStep = y1 > y0 ? ptrdiff_t(f.stride) : -ptrdiff_t(f.stride);
    uint32_t* p = &f.at(x, y0);
    uint32_t fraction = 0, rest = 0;
    for (uint32_t k = 0; k < n; ++k, p += rowStep) {
        p[0] = mixWeighted(colour, p[0], 65535 - fraction);
        p[1] = mixWeighted(colour, p[1], fraction);
        fraction += wholeStep;
        rest += restStep;
        if (rest >= n) ++fraction, rest -= n;
    }
    if (x + 2 < f.width) {
        p[1] = mixWeighted(colour, p[1], 65535);
        p[2] = mixWeighted(colour, p[2], 0);
    }
}

}  // namespace

void drawOscilloscopeLines(const FrameView& a, const SoundAnalysis& s, uint32_t colour) {
    const int w = a.width, h = a.height;
    const auto y = [&](const std::vector<int16_t>& wave, int i, int row) {
        return clampInt(row + double(wave[size_t(i)]) * 1024 / 4096, 0, h - 1);
    };
    for (int i = 0; i + 1 < w; ++i) {
        oscilloscopeSegment(a, i, y(s.leftShaped, i, 3 * h / 8), y(s.leftShaped, i + 1, 3 * h / 8), colour);
        oscilloscopeSegment(a, i, y(s.rightShaped, i, 5 * h / 8), y(s.rightShaped, i + 1, 5 * h / 8), colour);
    }
}

void drawStyle(const FrameView& a, DrawingState& st, const ColourTables& t, const DrawingInputs& in, std::mt19937& random) {
    if (!in.sound || !in.sound->ready() || a.width < 1 || a.height < 1) return;
    const SoundAnalysis& s = *in.sound;
    switch (st.style) {
    case 1: drawOscilloscopeLines(a, s, scaleChannels(st.drawingColour, 2 * std::sqrt(std::max(0.0, st.brightness)))); break;
    case 2: styleSpectrum(a, st, t, s); break;
    case 3: styleStar(a, st, t, s); break;
    case 4: styleRing(a, st, s); break;
    case 5: styleTiles(a, st, t, s); break;
    case 6: styleDiscs(a, st, t, in, random); break;
    case 7: styleFan(a, st, t, s); break;
    default: break;  // 0: feedback, overlays and lights only
    }
}

void drawStereoscope(const FrameView& a, const SoundAnalysis& s, const ColourTable& table) {
    const int w = a.width, h = a.height;
    const double norm = std::sqrt((double(w) * w + double(h) * h) * 1800 / 16384);
    for (int i = 0; i < w; ++i) {
        const int64_t x = w / 2 + int64_t(s.rightShaped[size_t((i + w / 2) % w)]) * 1800 / 4096;
        const int64_t y = h / 2 + int64_t(s.leftShaped[size_t(i)]) * 1800 / 4096;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const double d = std::sqrt(double(x - w / 2) * double(x - w / 2) + double(y - h / 2) * double(y - h / 2));
        const int64_t index = std::min<int64_t>(std::max(0, table.count - 1),
                                                kit::saturatingCast<int64_t>(d / norm * table.count));
        a.at(int(x), int(y)) = table.entry(index);
    }
}

void drawRandomDiscs(const FrameView& a, std::mt19937& random) {
    const int w = a.width, h = a.height;
    const int cx = kit::saturatingCast<int>(randomIn(random, 0.4375 * w, 0.5625 * w));
    const int cy = kit::saturatingCast<int>(randomIn(random, 0.4375 * h, 0.5625 * h));
    for (int y = std::max(0, cy - 15); y <= std::min(h - 1, cy + 15); ++y) {
        for (int x = std::max(0, cx - 15); x <= std::min(w - 1, cx + 15); ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d > 225) continue;
            uint32_t& p = a.at(x, y);
            p = pixelOf(redOfPixel(p), std::min(255, greenOfPixel(p) + d / 8), (d + 100) & 255);
        }
    }
}

int shadeBorder(const FrameView& a) {
    const int w = a.width, h = a.height;
    const int border = std::min(10, std::min(w, h) / 10);
    if (border <= 0) return 0;  // no rows to shade, and the step would divide by zero
    const auto shade = [](uint32_t& p, int factor) {
        p = pixelOf(redOfPixel(p) * factor / 4096, greenOfPixel(p) * factor / 4096, blueOfPixel(p) * factor / 4096);
    };
    for (int k = 0; k < border; ++k) {
        const int factor = 512 + k * (3584 / border);
        for (int x = 0; x < w; ++x) {
            shade(a.at(x, k), factor);
            shade(a.at(x, h - 1 - k), factor);
        }
    }
    // The columns after the rows (corners take both factors in that order), row by row:
    // the left and right columns never meet, as the frame is at least ten borders wide.
    int factors[10];
    for (int k = 0; k < border; ++k) factors[k] = 512 + k * (3584 / border);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = &a.at(0, y);
        for (int k = 0; k < border; ++k) {
            shade(row[k], factors[k]);
            shade(row[w - 1 - k], factors[k]);
        }
    }
    return border;
}

namespace {

// One light's share of one row.
struct LightRow {
    bool on;
    const double* dx2;
    double s2, dy2;
    int32_t r, g, b;
    // The same squares in single precision for the vector estimate: dx2 and s2 + dy2.
    const float* dx2Single;
    float s2dy2Single;
};
// One row under the four lights: each light's intensity at each column added, per channel,
// to the sums, then the row's pixels scaled by them. Intensities reach 1024 at most (the
// size squared over at least itself), so the 32-bit sums cannot overflow. The division
// dominates the frame with lights: the wider vector paths run where the processor has them,
// each with the same arithmetic.
__attribute__((always_inline)) inline void lightRowBody(const LightRow (&lights)[4], int32_t* __restrict sr,
                                                         int32_t* __restrict sg, int32_t* __restrict sb,
                                                         uint32_t* __restrict row, int x0, int w) {
    for (int x = x0; x < w; ++x) sr[x] = sg[x] = sb[x] = 0;
    for (const LightRow& l : lights) {
        if (!l.on) continue;
        const double top = l.s2 * 256;
        for (int x = x0; x < w; ++x) {
            const int32_t intensity = static_cast<int32_t>(top / (l.dx2[x] + l.s2 + l.dy2)) * 4;
            sr[x] += l.r * intensity / 256;
            sg[x] += l.g * intensity / 256;
            sb[x] += l.b * intensity / 256;
        }
    }
    for (int x = x0; x < w; ++x) {
        const uint32_t p = row[x];
        row[x] = pixelOf(std::min(255, redOfPixel(p) * sr[x] / 256), std::min(255, greenOfPixel(p) * sg[x] / 256),
                         std::min(255, blueOfPixel(p) * sb[x] / 256));
    }
}
using LightRowFn = void (*)(const LightRow (&)[4], int32_t*, int32_t*, int32_t*, uint32_t*, int);
void lightRowPlain(const LightRow (&l)[4], int32_t* sr, int32_t* sg, int32_t* sb, uint32_t* row, int w) {
    lightRowBody(l, sr, sg, sb, row, 0, w);
}
__attribute__((target("avx2"))) void lightRowAvx2(const LightRow (&l)[4], int32_t* sr, int32_t* sg, int32_t* sb,
                                                  uint32_t* row, int w) {
    lightRowBody(l, sr, sg, sb, row, 0, w);
}
// (GCC 12 reports the undefined upper halves its own 512-bit intrinsics start from as
// uninitialised.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen pixels at a time with the sums in registers. The quotient is first estimated in
// single precision from the denominator summed in single precision and a reciprocal
// (relative error below 2^-20 together, so less than 1/4096 off at its largest, 256); where
// the estimate is within 1/2048 of a whole number above 1/2 the whole block takes the double
// division, so the whole part is always the one above. A whole part is at most 256 and a
// channel at most 255, so their product is a 16-bit multiply: r x 4 whole / 256 is
// r x whole / 64.
__attribute__((target("avx512f,avx512bw"))) void lightRowAvx512(const LightRow (&lights)[4], int32_t* sr, int32_t* sg,
                                                                  int32_t* sb, uint32_t* row, int w) {
    const __m512 one = _mm512_set1_ps(1.0f), half = _mm512_set1_ps(0.5f), close = _mm512_set1_ps(1.0f / 2048);
    const __m512i channel = _mm512_set1_epi32(255), most = _mm512_set1_epi32(255);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        __m512i accR = _mm512_setzero_si512(), accG = accR, accB = accR;
        for (const LightRow& l : lights) {
            if (!l.on) continue;
            const __m512 den = _mm512_add_ps(_mm512_loadu_ps(l.dx2Single + x), _mm512_set1_ps(l.s2dy2Single));
            const __m512 r0 = _mm512_rcp14_ps(den);
            const __m512 reciprocal = _mm512_fmadd_ps(r0, _mm512_fnmadd_ps(den, r0, one), r0);
            const __m512 estimate = _mm512_mul_ps(_mm512_set1_ps(float(l.s2 * 256)), reciprocal);
            const __m512 off = _mm512_abs_ps(_mm512_sub_ps(estimate, _mm512_roundscale_ps(estimate, _MM_FROUND_TO_NEAREST_INT |
                                                                                                        _MM_FROUND_NO_EXC)));
            const __mmask16 doubtful =
                _mm512_cmp_ps_mask(off, close, _CMP_LT_OQ) & _mm512_cmp_ps_mask(estimate, half, _CMP_GT_OQ);
            __m512i whole;
            if (doubtful == 0) {
                whole = _mm512_cvttps_epi32(estimate);
            } else {
                const __m512d s2 = _mm512_set1_pd(l.s2), dy2 = _mm512_set1_pd(l.dy2), top = _mm512_set1_pd(l.s2 * 256);
                const __m512d den0 = _mm512_add_pd(_mm512_add_pd(_mm512_loadu_pd(l.dx2 + x), s2), dy2);
                const __m512d den1 = _mm512_add_pd(_mm512_add_pd(_mm512_loadu_pd(l.dx2 + x + 8), s2), dy2);
                whole = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(_mm512_div_pd(top, den0))),
                                           _mm512_cvttpd_epi32(_mm512_div_pd(top, den1)), 1);
            }
            // Intensities and colours are never negative: dividing is the shift.
            accR = _mm512_add_epi32(accR, _mm512_srli_epi32(_mm512_mullo_epi16(_mm512_set1_epi32(l.r), whole), 6));
            accG = _mm512_add_epi32(accG, _mm512_srli_epi32(_mm512_mullo_epi16(_mm512_set1_epi32(l.g), whole), 6));
            accB = _mm512_add_epi32(accB, _mm512_srli_epi32(_mm512_mullo_epi16(_mm512_set1_epi32(l.b), whole), 6));
        }
        const __m512i p = _mm512_loadu_si512(row + x);
        const __m512i red = _mm512_and_si512(_mm512_srli_epi32(p, 16), channel);
        const __m512i green = _mm512_and_si512(_mm512_srli_epi32(p, 8), channel);
        const __m512i blue = _mm512_and_si512(p, channel);
        const __m512i r = _mm512_min_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(red, accR), 8), most);
        const __m512i g = _mm512_min_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(green, accG), 8), most);
        const __m512i b = _mm512_min_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(blue, accB), 8), most);
        _mm512_storeu_si512(row + x, _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(r, 16), _mm512_slli_epi32(g, 8)), b));
    }
    lightRowBody(lights, sr, sg, sb, row, x, w);
}
#pragma GCC diagnostic pop
LightRowFn lightRow(FeedbackPath path) {
    if (!feedbackPathAvailable(path)) path = FeedbackPath::Pixel;
    switch (path) {
    case FeedbackPath::Avx512: return lightRowAvx512;
    case FeedbackPath::Avx2: return lightRowAvx2;
    case FeedbackPath::Pixel: break;
    }
    return lightRowPlain;
}

}  // namespace

void applyLights(const FrameView& a, DrawingState& st, const ColourTables& t, std::mt19937& random) {
    static const FeedbackPath best = feedbackPathAvailable(FeedbackPath::Avx512) ? FeedbackPath::Avx512
                                     : feedbackPathAvailable(FeedbackPath::Avx2) ? FeedbackPath::Avx2
                                                                                  : FeedbackPath::Pixel;
    applyLightsOn(best, a, st, t, random);
}

void applyLightsOn(FeedbackPath path, const FrameView& a, DrawingState& st, const ColourTables& t, std::mt19937& random) {
    const int w = a.width, h = a.height;
    if (w < 1 || h < 1) return;
    st.lightClock += 0.03;
    const double c = st.lightClock;
    struct Light {
        bool on;
        double x, y, size;
        int r, g, b;
    } lights[4];
    const double xs[3] = {std::sin(c), std::sin(3 * c), std::sin(1.7 * c)};
    const double ys[3] = {std::sin(1.58 * c), std::sin(5 * c), std::sin(7.2 * c)};
    const double ss[3] = {std::sin(2.3 * c), std::sin(0.1 * c), std::sin(3.2 * c)};
    for (int j = 0; j < 4; ++j) {
        Light& l = lights[j];
        l.on = (st.lightMask >> j) & 1;
        const ColourTable& table = t.lights[j];
        st.lightIndex[j] = table.count > 0 ? (st.lightIndex[j] + 1) % table.count : 0;
        const uint32_t colour = table.entry(st.lightIndex[j]);
        const auto dim = [&](int ch) { return std::clamp(static_cast<int>(int64_t(ch) * st.dimmer / 256), 0, 255); };
        l.r = dim(redOfPixel(colour));
        l.g = dim(greenOfPixel(colour));
        l.b = dim(blueOfPixel(colour));
        if (j < 3) {
            l.x = 140 + 140 * xs[j];
            l.y = 100 + 100 * ys[j];
            l.size = 24 + 12 * ss[j];
        } else {
            l.x = randomIn(random, 40, 40 + w);
            l.y = randomIn(random, 20, 180);
            l.size = randomIn(random, 1, 41);
        }
    }
    // Row by row and light by light, so the loops over x vectorise; the arithmetic per pixel
    // is the formula's, in its order.
    std::vector<double> dx2(size_t(w) * 4);
    std::vector<float> dx2Single(size_t(w) * 4);
    for (int j = 0; j < 4; ++j)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(j) * size_t(w) + size_t(x);
            dx2[at] = (lights[j].x - x) * (lights[j].x - x);
            dx2Single[at] = float(dx2[at]);
        }
    std::vector<int32_t> sums(size_t(w) * 3);
    const LightRowFn lightRowOn = lightRow(path);
    for (int y = 0; y < h; ++y) {
        LightRow rows[4];
        for (int j = 0; j < 4; ++j) {
            const Light& l = lights[j];
            const double s2 = l.size * l.size, dy2 = (l.y - y) * (l.y - y);
            rows[j] = {l.on, dx2.data() + size_t(j) * size_t(w), s2, dy2, l.r, l.g, l.b,
                       dx2Single.data() + size_t(j) * size_t(w), float(s2 + dy2)};
        }
        lightRowOn(rows, sums.data(), sums.data() + w, sums.data() + 2 * size_t(w), &a.at(0, y), w);
    }
}

namespace {

void copyRows(const FrameView& a, const FrameView& b, int from, int to) {
    for (int y = std::max(0, from); y < std::min(to, a.height); ++y) std::copy_n(&a.at(0, y), a.width, &b.at(0, y));
}

// (2 p0 + p1 + .. + p6) / 8 per channel: red and blue summed side by side in one word, green
// in another (each sum is at most 2040, so the channels never carry into each other).
__attribute__((always_inline)) inline uint32_t weightedSum(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                                                          uint32_t p5, uint32_t p6) {
    constexpr uint32_t kRedBlue = 0xFF00FF, kGreen = 0xFF00;
    const uint32_t rb = 2 * (p0 & kRedBlue) + (p1 & kRedBlue) + (p2 & kRedBlue) + (p3 & kRedBlue) + (p4 & kRedBlue) +
                        (p5 & kRedBlue) + (p6 & kRedBlue);
    const uint32_t g = 2 * (p0 & kGreen) + (p1 & kGreen) + (p2 & kGreen) + (p3 & kGreen) + (p4 & kGreen) + (p5 & kGreen) +
                       (p6 & kGreen);
    return ((rb >> 3) & kRedBlue) | ((g >> 3) & kGreen);
}

// One row of a smoothing: the pixel twice and its six neighbours from rows n1 (one away, at
// x - 1, x, x + 1 or the smoothing-1 pattern) and n2; row pointers, so the loop vectorises.
// The pixels the weighted sum does not reach (one or two at each end) are copied.
__attribute__((always_inline)) inline void smoothRow1Body(const uint32_t* __restrict up, const uint32_t* __restrict row,
                                                         const uint32_t* __restrict down, uint32_t* __restrict out,
                                                         int w) {
    out[0] = row[0];
    out[w - 1] = row[w - 1];
    for (int x = 1; x + 1 < w; ++x)
        out[x] = weightedSum(row[x], row[x + 1], row[x - 1], up[x], up[x - 1], down[x], down[x + 1]);
}
__attribute__((always_inline)) inline void smoothRow2Body(const uint32_t* __restrict row, const uint32_t* __restrict n1,
                                                         const uint32_t* __restrict n2, uint32_t* __restrict out, int w) {
    out[0] = row[0], out[1] = row[1], out[w - 2] = row[w - 2], out[w - 1] = row[w - 1];
    for (int x = 2; x < w - 2; ++x) out[x] = weightedSum(row[x], n1[x - 1], n1[x], n1[x + 1], n2[x - 2], n2[x], n2[x + 2]);
}
using SmoothRowFn = void (*)(const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*, int);
struct SmoothRows {
    SmoothRowFn first, second;
};
void smoothRow1Plain(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int w) { smoothRow1Body(a, b, c, out, w); }
void smoothRow2Plain(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int w) { smoothRow2Body(a, b, c, out, w); }
__attribute__((target("avx2"))) void smoothRow1Avx2(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int w) {
    smoothRow1Body(a, b, c, out, w);
}
__attribute__((target("avx2"))) void smoothRow2Avx2(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int w) {
    smoothRow2Body(a, b, c, out, w);
}
__attribute__((target("avx512f,avx512bw"))) void smoothRow1Avx512(const uint32_t* a, const uint32_t* b, const uint32_t* c,
                                                                  uint32_t* out, int w) {
    smoothRow1Body(a, b, c, out, w);
}
__attribute__((target("avx512f,avx512bw"))) void smoothRow2Avx512(const uint32_t* a, const uint32_t* b, const uint32_t* c,
                                                                  uint32_t* out, int w) {
    smoothRow2Body(a, b, c, out, w);
}
const SmoothRows& smoothRows() {
    static const SmoothRows chosen = feedbackPathAvailable(FeedbackPath::Avx512) ? SmoothRows{smoothRow1Avx512, smoothRow2Avx512}
                                     : feedbackPathAvailable(FeedbackPath::Avx2) ? SmoothRows{smoothRow1Avx2, smoothRow2Avx2}
                                                                                  : SmoothRows{smoothRow1Plain, smoothRow2Plain};
    return chosen;
}

}  // namespace

void smoothing1(const FrameView& a, const FrameView& b) {
    // The outer rows and columns stay as they are.
    const int h = a.height;
    const SmoothRowFn row = smoothRows().first;
    copyRows(a, b, 0, 1);
    for (int y = 1; y + 1 < h; ++y) row(&a.at(0, y - 1), &a.at(0, y), &a.at(0, y + 1), &b.at(0, y), a.width);
    copyRows(a, b, std::max(1, h - 1), h);
}

void smoothing2(const FrameView& a, const FrameView& b) {
    // The two outer columns and the two lowest rows stay as they are.
    const int w = a.width, h = a.height;
    if (w < 5 || h < 4) {
        copyRows(a, b, 0, h);
        return;
    }
    const SmoothRowFn row = smoothRows().second;
    for (int y = 0; y < h / 2; ++y) row(&a.at(0, y), &a.at(0, y + 1), &a.at(0, y + 2), &b.at(0, y), w);
    const int lowerRows = h / 2 - 2 + (h & 1);
    for (int y = h / 2; y < h / 2 + lowerRows; ++y) row(&a.at(0, y), &a.at(0, y - 1), &a.at(0, y - 2), &b.at(0, y), w);
    copyRows(a, b, h / 2 + lowerRows, h);
}

}  // namespace yx::vis
