// Writes the message box skin into the program folder of each stage given.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/ui/ui_skin.h"

int main(int argc, char** argv) {
    const std::string text = yx::content::darkSkinText();
    // Every argument is a stage folder, and the skin text is built once for all of them; with no
    // arguments nothing is written and the tool still returns 0.
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path folder = std::filesystem::path(argv[i]) / "Yaxo" / "Yaxo";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::ofstream out(folder / "yxskn.skn", std::ios::binary | std::ios::trunc);
        out << text;
        // The first stage that fails ends the run, so later stages are not written.
        if (!out) {
            std::fprintf(stderr, "make_ui_skin: cannot write %s\n", (folder / "yxskn.skn").c_str());
            return 1;
        }
    }
    return 0;
}
