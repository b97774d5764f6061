// Writes the sample tiles' textures and palettes into the program folder of each stage given.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/gfxtextures/textures.h"

// Each argument is a stage folder that gets the same eight files under Yaxo/Yaxo; with no
// arguments nothing is written and the result is 0.
int main(int argc, char** argv) {
    const auto files = yx::content::tileTextureFiles();
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path folder = std::filesystem::path(argv[i]) / "Yaxo" / "Yaxo";
        std::error_code ec;
        // A folder that cannot be created is not reported here; it shows up as the write failure
        // below.
        std::filesystem::create_directories(folder, ec);
        for (const auto& f : files) {
            std::ofstream out(folder / f.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            // The first failed file stops the run with exit code 1.
            if (!out) {
                std::fprintf(stderr, "make_gfx_textures: cannot write %s\n", (folder / f.name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
