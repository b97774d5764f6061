// A tiny component for the library and version tests.
#include "platform/sys/version.h"

YX_VERSION_RECORD(1, 2, 3, 4);

extern "C" __attribute__((visibility("default"))) int yx_probe_add(int a, int b) {
    return a + b;
}
