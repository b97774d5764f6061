// The kit's letter fold (Windows-1252) as a table, for comparisons that run over many
// names or long strings without a call per letter.
#pragma once
#include <array>
#include <cstddef>

#include "platform/kit/text.h"

namespace yx::skin {

inline const std::array<char, 256>& foldTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = kit::lowerChar(static_cast<char>(i));
        return t;
    }();
    return table;
}

}  // namespace yx::skin
