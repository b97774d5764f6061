/*
 * Builds a fade map of one weight byte per group of four 3-byte pixels from a formula pattern and
 * blends source 0 toward source 1 through it. Fader keeps the pictures, dimensions and parameters:
 * begin sizes and fills the map with the tick count as seed, setParam Update refills it at the
 * same size, blend turns the fade position into an offset added to every map byte, and end frees
 * it. blend writes only after a successful begin, before end, and while the dimensions match those
 * begin saw.
 */
#include "utils/fader/fader_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sys/clock.h"

namespace yx::fader {

namespace {

constexpr double kPi = 3.14159;
constexpr double kRoot2 = 1.4142;
constexpr size_t kMaxMapBytes = size_t{1} << 28;

// 1 squares and 2 takes the square root; any other value leaves v as it is. On 0..1 both keep v in
// 0..1.
double bend(double v, int32_t how) {
    if (how == 1) return v * v;
    if (how == 2) return std::sqrt(v);
    return v;
}

// Maps the bent coordinates X and Y, each from 0 toward 1, to a weight; a mode without a case
// gives 0.
double pattern(int32_t mode, double X, double Y, Random& random) {
    switch (mode) {
        case 0: {
            if (X == 0) return 0;
            const double E = Y - 1;
            return (std::cos(3 * kRoot2 * std::sqrt(E * E + X * X) + std::atan(E / X)) + 1) * 0.5;
        }
        case 1: {
            const double H = (std::sin(13 * Y) + std::cos(19 * Y) + std::sin(23 * X) + std::sin(17 * X)) * 0.125 + 0.5;
            return H * H;
        }
        case 2: return (Y * Y * Y + X * X * X) * 0.5;
        case 3: return (std::sin(20 * X) + 1) * 0.25 + X * 0.5;
        case 4:
            return std::sin(5 * kPi * X) * std::sin(5 * kPi * Y) * 0.1 + std::sin(2 * kPi * X) * std::sin(2 * kPi * Y) * 0.4 + 0.5;
        case 5: return ((std::sin(kPi * Y) * std::sin(kPi * X) + std::sin((Y + 0.1) * X * 20)) * 0.5 + 1) * 0.5;
        case 6: {
            const double a = (X - 0.6) * (X - 0.6);
            const double b = (Y - 0.2) * (Y - 0.2);
            return (std::sin(std::sin(10 * a) * kPi + 20 * b) + 1) * 0.5;
        }
        case 7: return X;
        case 8: return ((std::sin((Y + 0.5) * Y * X * 40) + std::cos((Y + 0.5) * X * 20)) * 0.5 + 1) * 0.5;
        case 9: return ((1 - X) * (1 - X) * (1 - Y) * (1 - Y) + X * X * Y * Y) * 0.5;
        case 10: return Y * Y * Y * Y;
        case 11: {
            const double D = std::atan((Y - 0.5) * 5) * 0.31831014 + X;
            if (D < 0 || D >= 1) return 0;
            return D <= 0.5 ? D : 1 - D;
        }
        case 12: return X == 0 ? 1 : std::atan(Y / X) * 0.6366203;
        case 13: {
            // Between Y = 0.25 and 0.252 the radicand dips below 0 next to X = 0.75.
            const double radicand = std::max(0.0, (Y - 0.252) * (Y - 0.25) + (X - 0.75) * (X - 0.75));
            const double h = std::exp(-3 * std::sqrt(radicand) * kRoot2);
            return (h + 1) * h;
        }
        case 14: {
            const double d = std::sqrt((X - 0.5) * (X - 0.5) + (Y - 0.5) * (Y - 0.5)) * kRoot2;
            return (std::exp(-3 * d) * std::cos(30 * d) + 1) * 0.5;
        }
        // Draws from random on every call, so the noise depends on the seed and on the order the
        // cells are visited.
        case 15: return random.next() / 32768.0;
        default: return 0;
    }
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Four bytes at once: two lanes of 16 bits per multiplication, each lane below 255 x 128.
inline uint32_t mix32(uint32_t a, uint32_t b, uint32_t w) {
    // Bytes 0 and 2 ride in lo, bytes 1 and 3 in hi, each lane computing (b*w + a*(128 - w)) >> 7:
    // with w = 64, a = 200 and b = 100 the byte becomes (6400 + 12800) >> 7 = 150.
    const uint32_t v = 128 - w;
    const uint32_t lo = (((b & 0x00FF00FFu) * w + (a & 0x00FF00FFu) * v) >> 7) & 0x00FF00FFu;
    const uint32_t hi = ((((b >> 8) & 0x00FF00FFu) * w + ((a >> 8) & 0x00FF00FFu) * v) >> 7) & 0x00FF00FFu;
    return lo | (hi << 8);
}

}  // namespace

// DirX or DirY of 1 mirrors that axis, BendX and BendY shape the coordinates before the pattern,
// and BendZ shapes the result before it is scaled by 128.
uint8_t mapByte(const Params& p, float x, float y, Random& random) {
    const double xm = p.dirX == 1 ? 1 - x : x;
    const double ym = p.dirY == 1 ? 1 - y : y;
    const double u = pattern(p.mode, bend(xm, p.bendX), bend(ym, p.bendY), random);
    double v = p.bendZ == 2 ? std::sqrt(u) * 128 : (p.bendZ == 1 ? u * u * 128 : u * 128);
    // Non-finite or out-of-range values become 0 so the conversion to int32 below is defined.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) v = 0;
    // Values of 256 and more keep only their low 8 bits.
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF);
}

// The map always ends up columns x rows bytes, zeroed, and empty when either count is not
// positive; each build starts a fresh Random from seed.
void buildMap(const Params& p, int32_t columns, int32_t rows, uint32_t seed, std::vector<uint8_t>& map) {
    map.assign(static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0)), 0);
    if (columns <= 0 || rows <= 0) return;
    if (p.mode >= kModeUniform) return;  // the uniform pattern is all zeros
    Random random{seed};
    // Cells sit at x = g/columns and y = r/rows, summed in float, so coordinates run from 0 up to
    // just under 1.
    const float dx = 1.0f / static_cast<float>(columns);
    const float dy = 1.0f / static_cast<float>(rows);
    float y = 0;
    uint8_t* out = map.data();
    for (int32_t r = 0; r < rows; ++r) {
        float x = 0;
        for (int32_t g = 0; g < columns; ++g) {
            *out++ = mapByte(p, x, y, random);
            x += dx;
        }
        y += dy;
    }
}

// The uniform mode shifts t to (t + 1) / 2 since its map is all zeros: t = 0 gives 128.5, so 128.
// Other modes round t * 256, so t = 0.5 gives 128; the result stays in 0..256.
int32_t positionOf(float t, int32_t mode) {
    const double p = mode == kModeUniform ? (static_cast<double>(t) + 1) * 0.5 : static_cast<double>(t);
    const double v = p * 256 + 0.5;
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 256) return 256;
    return static_cast<int32_t>(v);
}

// Each map byte m weights source 1 by clamp(m + c - 128, 0, 128) out of 128: at c = 0 any byte up
// to 128 shows source 0 only, at c = 256 every byte shows source 1 only, and m = 64 with c = 128
// blends them half and half.
void blendRows(const uint8_t* map, int32_t columns, int32_t rows, int32_t rowBytes, int32_t c, Picture s0, Picture s1,
               uint8_t* dst, int64_t dstStride) {
    // Twelve bytes are the four 3-byte pixels one map byte covers; rest is the 3, 6 or 9 bytes of
    // a final partial group.
    const int32_t full = rowBytes / 12;
    const int32_t rest = rowBytes - full * 12;
    const uint8_t* a = s0.bits;
    const uint8_t* b = s1.bits;
    // A map of one weight (the uniform cross-fade) blends whole rows with one weight.
    if (columns > 0 && rows > 0 && std::all_of(map, map + static_cast<size_t>(columns) * static_cast<size_t>(rows),
                                               [&](uint8_t v) { return v == map[0]; })) {
        const uint16_t w = static_cast<uint16_t>(std::clamp(map[0] + c - 128, 0, 128));
        const uint16_t v = static_cast<uint16_t>(128 - w);
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t o = 0; o < rowBytes; ++o)
                dst[o] = static_cast<uint8_t>(static_cast<uint16_t>(b[o] * w + a[o] * v) >> 7);
            // Rows advance by each stride with its low two bits cleared.
            a += s0.stride & ~int64_t{3};
            b += s1.stride & ~int64_t{3};
            dst += dstStride & ~int64_t{3};
        }
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* m = map + static_cast<size_t>(r) * static_cast<size_t>(columns);
        for (int32_t g = 0; g < full; ++g) {
            const uint32_t w = static_cast<uint32_t>(std::clamp(m[g] + c - 128, 0, 128));
            const int32_t o = g * 12;
            for (int32_t k = 0; k < 12; k += 4) {
                const uint32_t v = mix32(load32(a + o + k), load32(b + o + k), w);
                std::memcpy(dst + o + k, &v, 4);
            }
        }
        if (rest > 0) {
            // The partial group has its own map byte.
            const int32_t w = std::clamp(m[full] + c - 128, 0, 128);
            for (int32_t o = full * 12; o < rowBytes; ++o)
                dst[o] = static_cast<uint8_t>((b[o] * w + a[o] * (128 - w)) >> 7);
        }
        a += s0.stride & ~int64_t{3};
        b += s1.stride & ~int64_t{3};
        dst += dstStride & ~int64_t{3};
    }
}

// ---- the process-wide fade ----

Fader::Fader(std::function<uint32_t()> tick) : tick_(tick ? std::move(tick) : std::function<uint32_t()>(sys::tickCount)) {}

// Negative sizes become 0; the map keeps the size begin saw, so blend writes nothing until the
// next begin.
void Fader::setDimensions(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

// The pointer is moved to pixel (x, y) of 3-byte pixels; a null bits keeps the previous source,
// and 0 is returned either way.
int32_t Fader::setSource0(const uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    if (!bits) return 0;
    source0_ = bits + int64_t{y} * stride + 3 * int64_t{x};
    stride0_ = stride;
    return 0;
}

void Fader::setSource1(const uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    if (!bits) return;
    source1_ = bits + int64_t{y} * stride + 3 * int64_t{x};
    stride1_ = stride;
}

void Fader::setDestination(uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    if (!bits) return;
    destination_ = bits + int64_t{y} * stride + 3 * int64_t{x};
    strideDst_ = stride;
}

// Values are clamped (Mode 0..kModeUniform, DirX and DirY 0 or 1, bends 0, 1 or 2, anything above
// 1 becoming 2), but the map changes only on Update or the next begin; unknown names change
// nothing.
int32_t Fader::setParam(std::string_view name, int32_t value) {
    if (name == "Mode") params_.mode = std::clamp(value, 0, kModeUniform);
    else if (name == "DirX") params_.dirX = value > 0 ? 1 : 0;
    else if (name == "DirY") params_.dirY = value > 0 ? 1 : 0;
    else if (name == "BendX") params_.bendX = value < 0 ? 0 : (value > 1 ? 2 : value);
    else if (name == "BendY") params_.bendY = value < 0 ? 0 : (value > 1 ? 2 : value);
    else if (name == "BendZ") params_.bendZ = value < 0 ? 0 : (value > 1 ? 2 : value);
    else if (name == "Update") rebuild();
    return value;
}

// Refills at the size saved by begin and with its seed, so Update after SetDimensions keeps the
// old size.
void Fader::rebuild() {
    if (!hasMap_) return;
    buildMap(params_, mapColumns(3 * int64_t{mapWidth_}), mapHeight_, seed_, map_);
}

// end runs before the size check, so a refused begin also drops the old map.
int32_t Fader::begin() {
    if (!source0_) return 0;
    end();
    const int32_t columns = mapColumns(3 * int64_t{width_});
    if (static_cast<size_t>(columns) * static_cast<size_t>(height_) > kMaxMapBytes) return 0;
    seed_ = tick_();
    mapWidth_ = width_;
    mapHeight_ = height_;
    hasMap_ = true;
    rebuild();
    return 1;
}

int32_t Fader::blend(float t) {
    // Nothing is written without a map for these dimensions and all three pictures.
    if (!source0_ || !source1_ || !destination_ || !hasMap_) return 1;
    // A map built for other dimensions would not fit the pictures, so blend waits for a new begin.
    if (width_ != mapWidth_ || height_ != mapHeight_) return 1;
    const int32_t c = positionOf(t, params_.mode);
    blendRows(map_.data(), mapColumns(3 * int64_t{width_}), height_, 3 * width_, c, {source0_, stride0_},
              {source1_, stride1_}, destination_, strideDst_);
    return 1;
}

// shrink_to_fit asks for the map's memory back, not just its contents.
void Fader::end() {
    map_.clear();
    map_.shrink_to_fit();
    hasMap_ = false;
}

}  // namespace yx::fader
