#include "visualiser/core/motion.h"

#include <algorithm>
#include <cmath>

namespace yx::vis {

namespace {

// Truncates toward zero; a value that is not finite counts 0, and the result stays far
// inside 32 bits so the pace product cannot overflow either.
int32_t toInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -1.0e8, 1.0e8));
}
// a / b, or 0 where b is 0 (the term counts 0, as at the centre).
double over(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

struct Centre {
    int32_t x, y;
};

// Default centre and zoom of each motion; -1 keeps the current value.
struct MotionDefaults {
    int32_t centreX, centreY, zoomX, zoomY;
};
constexpr MotionDefaults kDefaults[kMotionCount] = {
    {2048, 2048, 3900, 3900}, {2048, 2048, 3900, 3900}, {2048, 2048, 3800, 3950}, {2048, 2048, -1, -1},
    {2048, 2048, 3300, 3900}, {2048, 4095, 2000, 2000}, {2048, 2048, -1, -1},     {3072, 0, 4200, 4200},
    {1024, 2048, 2000, 2000}, {-1, 2048, 4000, 4000},   {-1, -1, -1, -1},
};

void fill(MotionMaps& maps, const MotionState& s) {
    const int w = maps.width, h = maps.height;
    const int32_t cx = (w * s.centreX) >> 12, cy = (h * s.centreY) >> 12;
    const int32_t zx = s.zoomX, zy = s.zoomY;
    const double k0 = 43.982297150257104 / double(w + h);
    const int32_t s2 = toInt(256.0 * std::sin(-0.05)), c2 = toInt(256.0 * std::cos(-0.05));
    const int32_t s8 = toInt(256.0 * std::sin(-0.01)), c8 = toInt(256.0 * std::cos(-0.01));
    const double halfWidth = double(w / 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t X = x - cx, Y = y - cy;
            const double r = std::sqrt(double(X) * X + double(Y) * Y);
            const int32_t zoomVx = ((zx * X) >> 4) - 256 * X, zoomVy = ((zy * Y) >> 4) - 256 * Y;
            int32_t vx = 0, vy = 0;
            switch (s.motion) {
            case 0:
                vx = (zoomVx >> 1) + toInt(256.0 * std::sin(k0 * (x + y)));
                vy = (zoomVy >> 1) + toInt(256.0 * std::cos(k0 * (x - y)));
                break;
            case 1:
            case 4:
            case 7:
                vx = zoomVx;
                vy = zoomVy;
                break;
            case 2:
                vx = static_cast<int32_t>(((int64_t(c2 * X - s2 * Y) * zx) >> 12) - 256 * X);
                vy = static_cast<int32_t>(((int64_t(s2 * X + c2 * Y) * zy) >> 12) - 256 * Y);
                break;
            case 3:
                vx = toInt(over(512.0 * (cy - y), r));
                vy = toInt(over(512.0 * X, r));
                break;
            case 5: {
                const double t = std::cos(r / 4.0) - 3.0;
                vx = toInt(over(t * X, r) * (zx >> 3) / 2.0);
                vy = toInt(over(t * Y, r) * (zy >> 3) / 2.0);
                break;
            }
            case 6: {
                const double t = std::cos(over(r * 5.0 * M_PI, halfWidth)) - 2.0;
                vx = toInt(over(128.0 * t * X, r) - over(128.0 * Y, r));
                vy = toInt(over(128.0 * t * Y, r) + over(128.0 * X, r));
                break;
            }
            case 8: {
                const double t = std::cos(r / 6.0) - 3.0;
                const double u = x - h / 8, v = x + w / 8 - w;
                const double a = std::sqrt(u * u + v * v);
                vx = toInt(over(t * (zx >> 3) * X, r) + (c8 * X - s8 * Y) - 256.0 * X + over(512.0 * u, a));
                vy = toInt(over(t * (zy >> 3) * Y, r) + (s8 * X + c8 * Y) - 256.0 * Y - over(512.0 * v, a));
                break;
            }
            case 9:
                vx = toInt(4000.0 * std::sin(M_PI * x / w));
                vy = zoomVy;
                break;
            default:  // 10: the picture stands still
                break;
            }
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            maps.xMotion[i] = vx;
            maps.yMotion[i] = vy;
        }
    }
}

}  // namespace

void MotionMaps::allocate(int frameWidth, int frameHeight, int rowPixels) {
    width = frameWidth;
    height = frameHeight;
    bufferWidth = rowPixels;
    const size_t n = size_t(frameWidth) * size_t(frameHeight);
    xMotion.assign(n, 0);
    yMotion.assign(n, 0);
    index.assign(n, -1);
    weights.assign(n, 0);
}

void MotionMaps::release() { *this = MotionMaps{}; }

void addClickSwirl(MotionMaps& maps, const MotionState& state, int direction) {
    const int w = maps.width, h = maps.height;
    const int32_t cx = (w * state.centreX) >> 12, cy = (h * state.centreY) >> 12;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t X = x - cx, Y = y - cy;
            const double r = std::sqrt(double(X) * X + double(Y) * Y);
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            maps.xMotion[i] += toInt(over(double(direction) * 512.0 * Y, r));
            maps.yMotion[i] += toInt(over(-double(direction) * 512.0 * X, r));
        }
    }
}

void buildMotionMap(MotionMaps& maps, MotionState& state, std::mt19937& random) {
    if (!maps.ready()) return;
    state.motion = std::clamp(state.motion, 0, kMotionCount - 1);
    if (state.request == MotionRequest::ReplayedLeft) {
        state.centreX = state.clickX;
        state.centreY = state.clickY;
        addClickSwirl(maps, state, (random() & 1) ? 1 : -1);
        state.request = MotionRequest::None;
        return;
    }
    if (state.request == MotionRequest::ReplayedRight) {
        state.centreX = state.clickX;
        state.centreY = state.clickY;
        state.request = MotionRequest::MouseCentre;
    }
    const MotionDefaults& d = kDefaults[state.motion];
    if (state.request != MotionRequest::MouseCentre) {
        if (d.centreX >= 0) state.centreX = d.centreX;
        if (d.centreY >= 0) state.centreY = d.centreY;
    }
    if (d.zoomX >= 0) state.zoomX = d.zoomX;
    if (d.zoomY >= 0) state.zoomY = d.zoomY;
    fill(maps, state);
    state.request = MotionRequest::None;
}

void buildIndexMap(MotionMaps& maps, double pace) {
    if (!maps.ready()) return;
    const int64_t m = std::isfinite(pace) ? static_cast<int64_t>(std::clamp(pace, -100.0, 100.0) * 192.0) : 0;
    const int w = maps.width, h = maps.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const int64_t vx = m * maps.xMotion[i], vy = m * maps.yMotion[i];
            const int64_t sx = x + (vx >> 16), sy = y + (vy >> 16);
            if (sx < 0 || sx > w - 2 || sy < 0 || sy > h - 2) {
                maps.index[i] = -1;
                maps.weights[i] = 0;
                continue;
            }
            const uint32_t fx = uint32_t(vx >> 8) & 255u, fy = uint32_t(vy >> 8) & 255u;
            uint32_t w0 = (((256 - fy) * (256 - fx) + 127) / 256) & 255u;
            const uint32_t w1 = ((fx * (256 - fy) + 127) / 256) & 255u;
            const uint32_t w2 = ((fy * (256 - fx) + 127) / 256) & 255u;
            const uint32_t w3 = ((fx * fy + 127) / 256) & 255u;
            if ((w0 | w1 | w2 | w3) == 0) w0 = 255;
            maps.index[i] = static_cast<int32_t>(sx + sy * maps.bufferWidth);
            maps.weights[i] = w0 | (w1 << 8) | (w2 << 16) | (w3 << 24);
        }
    }
}

void feedbackStep(const MotionMaps& maps, const uint32_t* a, uint32_t* b, int32_t fade) {
    // Four times the brightness per frame at most keeps the weighted sums inside 32 bits.
    const uint32_t f = uint32_t(std::clamp(fade, 0, 4 * kFadeUnity - 1));
    const int w = maps.width, h = maps.height, bw = maps.bufferWidth;
    for (int y = 0; y < h; ++y) {
        const int32_t* index = maps.index.data() + size_t(y) * size_t(w);
        const uint32_t* weights = maps.weights.data() + size_t(y) * size_t(w);
        const uint32_t* srcRow = a + size_t(y) * size_t(bw);
        uint32_t* dst = b + size_t(y) * size_t(bw);
        for (int x = 0; x < w; ++x) {
            const int32_t at = index[x];
            if (at < 0) {
                const uint32_t p = srcRow[x];
                const uint32_t rb = (((p & 0xFF00FFu) * 235u) >> 8) & 0xFF00FFu;
                const uint32_t g = (((p & 0x00FF00u) * 235u) >> 8) & 0x00FF00u;
                dst[x] = rb | g;
                continue;
            }
            const uint32_t wt = weights[x];
            const uint32_t w0 = wt & 255u, w1 = (wt >> 8) & 255u, w2 = (wt >> 16) & 255u, w3 = wt >> 24;
            const uint32_t* s = a + at;
            const uint32_t p0 = s[0], p1 = s[1], p2 = s[bw], p3 = s[bw + 1];
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sum = ((p0 >> shift) & 255u) * w0 + ((p1 >> shift) & 255u) * w1 +
                                     ((p2 >> shift) & 255u) * w2 + ((p3 >> shift) & 255u) * w3;
                out |= std::min<uint32_t>(255u, (sum * f) >> 20) << shift;
            }
            dst[x] = out;
        }
    }
}

void leftClick(MotionMaps& maps, MotionState& state, int x, int y, std::mt19937& random) {
    if (!maps.ready() || x < 0 || y < 0 || x >= maps.width || y >= maps.height) return;
    state.centreX = x * 4096 / maps.width;
    state.centreY = y * 4096 / maps.height;
    addClickSwirl(maps, state, (random() & 1) ? 1 : -1);
    state.clickX = state.centreX;
    state.clickY = state.centreY;
}

void rightClick(MotionMaps& maps, MotionState& state, int x, int y, std::mt19937& random) {
    if (!maps.ready() || x < 0 || y < 0 || x >= maps.width || y >= maps.height) return;
    state.request = MotionRequest::MouseCentre;
    state.centreX = x * 4096 / maps.width;
    state.centreY = y * 4096 / maps.height;
    buildMotionMap(maps, state, random);
    state.clickX = state.centreX;
    state.clickY = state.centreY;
}

}  // namespace yx::vis
