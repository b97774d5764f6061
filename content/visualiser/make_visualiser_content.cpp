// Writes the visualiser's colour sets and pictures into <stage>/Yaxo/Yaxo/animator/ of each
// stage given on the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/visualiser/visual_content.h"

// Exits with 2 when no stage is given. The file list is built once and written into each stage's
// animator folder, each file truncated and rewritten; the first failed write ends with exit 1 and
// leaves files already written in place.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_visualiser_content <stage folder>...\n");
        return 2;
    }
    const auto files = yx::content::animatorFolder();
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path folder = std::filesystem::path(argv[i]) / "Yaxo" / "Yaxo" / "animator";
        std::error_code ec;
        // A failed create_directories is not reported here; it shows up as a write error below.
        std::filesystem::create_directories(folder, ec);
        for (const auto& f : files) {
            std::ofstream out(folder / f.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
            // Closing before the check makes a failed flush count as a failed write.
            out.close();
            if (!out) {
                std::fprintf(stderr, "make_visualiser_content: cannot write %s\n", (folder / f.name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
