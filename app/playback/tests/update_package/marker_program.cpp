// A tiny stand-in for an update package: writes its argument count and arguments, one a
// line, to the file named by YX_UPDATE_MARKER.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* marker = std::getenv("YX_UPDATE_MARKER");
    if (!marker) return 2;
    std::FILE* f = std::fopen(marker, "w");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc);
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
