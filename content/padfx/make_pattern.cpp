// Writes our reverb constants file to the path given on the command line.
#include <cstdio>
#include <fstream>

#include "content/padfx/pattern_content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pattern <output file>\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << yx::content::makePatternText();
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_pattern: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
