// Writes one pan-knob strip: make_panstrip <file.bmp> <frames> <frame size>.
#include <cstdio>
#include <cstdlib>

#include "content/panstrips/knob_strip.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_panstrip <file.bmp> <frames> <frame size>\n");
        return 2;
    }
    // atoi yields 0 for text that is not a number, so the size check rejects it with exit code 2,
    // the same code as a wrong argument count; a failed write returns 1.
    const int frames = std::atoi(argv[2]), size = std::atoi(argv[3]);
    if (!yx::content::knobStripSizeValid(frames, size)) {
        std::fprintf(stderr, "make_panstrip: 1..1000 frames of 8..256 pixels, at most 32767 rows\n");
        return 2;
    }
    if (!yx::content::writeKnobStrip(argv[1], frames, size)) {
        std::fprintf(stderr, "make_panstrip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
