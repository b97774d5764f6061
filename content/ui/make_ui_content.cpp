// Writes the main window's page description, coordinate and language files into
// <stage>/Yaxo/Yaxo/ of each stage given, from the master table folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/ui/ui_files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ui_content <table folder> <stage folder>...\n");
        return 2;
    }
    std::string error;
    const auto table = yx::content::ui::readTable(argv[1], error);
    if (!table) {
        std::fprintf(stderr, "make_ui_content: %s\n", error.c_str());
        return 1;
    }
    const auto files = yx::content::ui::generate(*table);
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path folder = std::filesystem::path(argv[i]) / "Yaxo" / "Yaxo";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (const auto& f : files) {
            // Written beside the target and renamed over it, so a reader never sees half a file.
            const std::filesystem::path target = folder / f.name, part = folder / (f.name + ".part");
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
            out.close();
            std::filesystem::rename(part, target, ec);
            if (!out || ec) {
                std::fprintf(stderr, "make_ui_content: cannot write %s\n", target.c_str());
                return 1;
            }
        }
    }
    return 0;
}
