/*
 * Writes the gap to stderr, flushes it, then aborts the process.
 */
#include "platform/kit/required.h"

#include <cstdio>
#include <cstdlib>

namespace yx::kit {

void stopIncomplete(std::string_view what) {
    std::fprintf(stderr, "r_yaxo3d: the program is incomplete: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace yx::kit
