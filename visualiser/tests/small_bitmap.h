// A 4 x 4 24-bit bitmap file of one grey level, for tests that need a picture on disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace yx::vis::testing {

inline std::string smallBitmap(char level) {
    std::string picture(54 + 4 * 4 * 3, level);
    const auto put = [&](size_t at, uint32_t v) { std::memcpy(&picture[at], &v, 4); };
    picture[0] = 'B', picture[1] = 'M';
    put(2, uint32_t(picture.size())), put(6, 0), put(10, 54), put(14, 40), put(18, 4), put(22, 4);
    picture[26] = 1, picture[27] = 0, picture[28] = 24, picture[29] = 0;
    put(30, 0), put(34, 0), put(38, 0), put(42, 0), put(46, 0), put(50, 0);
    return picture;
}

}  // namespace yx::vis::testing
