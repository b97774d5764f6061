#include "padfx/overdrive.h"

#include <cmath>

#include "padfx/arith.h"

namespace yx::padfx {

cOverdrive::cOverdrive() : table_(new uint16_t[kTableSize]) {
    for (int i = 0; i < kTableSize - 1; ++i)
        table_[i] = static_cast<uint16_t>(std::trunc(std::sin(i / 8192.0 * 1.570796) * 65535.0));
    table_[kTableSize - 1] = 65535;
}

void cOverdrive::setFilter(int32_t value) {
    const int32_t v = clampInt(value, 1, 1000);
    const int32_t b = v * 9 / 10 + 100;
    c_ = static_cast<uint16_t>(((b * b / 1000) * 1024) / 1000);
}

void cOverdrive::setDrive(int32_t value) {
    if (value < 0) return;
    target_ = value * 19 / 10 + 128;
}

void cOverdrive::reset() { state_[0] = state_[1] = 0; }

int32_t cOverdrive::shape(int32_t x, int64_t& state, uint32_t m) const {
    const int64_t c = c_;
    state = (c * x * 1024 + (1024 - c) * state) / 1024;
    const int32_t l = static_cast<int32_t>(state / 1024);
    const int32_t s = wrapMul(l, static_cast<int32_t>(m));
    // |s| as unsigned, so the most negative product is still a large magnitude.
    const uint32_t a = s < 0 ? 0u - static_cast<uint32_t>(s) : static_cast<uint32_t>(s);
    uint32_t i = a / 1024;
    uint32_t f = (a / 4) % 256;
    if (i > 8191) {
        i = 8191;
        f = 0;
    }
    int32_t t = static_cast<int32_t>(table_[i] * (256 - f) + table_[i + 1] * f);
    if (s < 0) t = -t;
    if (m > 0 && m < 256) return t / static_cast<int32_t>(2 * m);
    return t >> 9;
}

void cOverdrive::process(const int32_t* in, const int32_t* in2, int32_t* out, int32_t* out2, int32_t count) {
    // The running states in locals: the output stores could otherwise alias them, and each
    // sample would wait for the last one's state to come back from memory.
    int64_t first = state_[0], second = state_[1];
    int32_t current = current_;
    const int32_t target = wrapMul(target_, 1024);
    const bool both = in2 && out2;
    for (int32_t n = 0; n < count; ++n) {
        const uint32_t m = static_cast<uint32_t>(current / 1024) & 0xFFFFu;
        out[n] = shape(in[n], first, m);
        if (both) out2[n] = shape(in2[n], second, m);
        current = wrapAdd(target, wrapMul(current, 1023)) / 1024;
    }
    state_[0] = first;
    state_[1] = second;
    current_ = current;
}

}  // namespace yx::padfx
