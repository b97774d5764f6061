// The cross-fade: parameters, the fade map and the integer blend.
//
// The map has one byte m per group of four pixels (12 bytes of a row), 0..128: the group
// turns from source 0 to source 1 while the fade position's c = round(t x 256) runs from
// 128 - m to 256 - m. Seventeen patterns, each mirrored and bent on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace yx::fader {

inline constexpr int32_t kModeCount = 17;
inline constexpr int32_t kModeUniform = 16;

struct Params {
    int32_t mode = 0;
    int32_t dirX = 0, dirY = 0;
    int32_t bendX = 0, bendY = 0, bendZ = 0;
};

// The pattern generator of the noise mode: seed x 214013 + 2531011, yielding bits 16..30.
struct Random {
    uint32_t seed = 0;
    int32_t next() {
        seed = seed * 214013u + 2531011u;
        return static_cast<int32_t>((seed >> 16) & 0x7FFF);
    }
};

// The map byte of one position (x, y in 0..1) for the parameters.
uint8_t mapByte(const Params& p, float x, float y, Random& random);
// Fills columns x rows bytes.
void buildMap(const Params& p, int32_t columns, int32_t rows, uint32_t seed, std::vector<uint8_t>& map);
// Map columns for a row of rowBytes bytes: one per started group of 12.
constexpr int32_t mapColumns(int64_t rowBytes) { return static_cast<int32_t>((rowBytes + 11) / 12); }
// The fade position as the blend uses it: 0..256.
int32_t positionOf(float t, int32_t mode);

struct Picture {
    const uint8_t* bits = nullptr;
    int64_t stride = 0;
};

// Blends rows x rowBytes bytes: dst = (s1 x w + s0 x (128 - w)) >> 7 per byte, w from the
// map byte of the byte's group. Rows advance by each picture's stride with the two low bits
// cleared.
void blendRows(const uint8_t* map, int32_t columns, int32_t rows, int32_t rowBytes, int32_t c, Picture s0, Picture s1,
               uint8_t* dst, int64_t dstStride);

class Fader {
public:
    // tick: the millisecond count that seeds the noise pattern.
    explicit Fader(std::function<uint32_t()> tick = {});

    void setDimensions(int32_t width, int32_t height);
    int32_t setSource0(const uint8_t* bits, int32_t stride, int32_t x, int32_t y);
    void setSource1(const uint8_t* bits, int32_t stride, int32_t x, int32_t y);
    void setDestination(uint8_t* bits, int32_t stride, int32_t x, int32_t y);
    int32_t setParam(std::string_view name, int32_t value);
    int32_t begin();
    int32_t blend(float t);
    void end();

    const Params& params() const { return params_; }
    const std::vector<uint8_t>& map() const { return map_; }
    bool hasMap() const { return hasMap_; }

private:
    void rebuild();

    std::function<uint32_t()> tick_;
    int32_t width_ = 0, height_ = 0;
    Params params_;
    const uint8_t* source0_ = nullptr;
    const uint8_t* source1_ = nullptr;
    uint8_t* destination_ = nullptr;
    int64_t stride0_ = 0, stride1_ = 0, strideDst_ = 0;
    std::vector<uint8_t> map_;
    bool hasMap_ = false;
    int32_t mapWidth_ = 0, mapHeight_ = 0;  // the dimensions the map was built for
    uint32_t seed_ = 0;
};

}  // namespace yx::fader
