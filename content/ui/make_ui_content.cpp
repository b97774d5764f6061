// Writes the main window's page description, coordinate and language files into
// <stage>/Yaxo/Yaxo/ of each stage given, and the help documents into <stage>/, from the
// master table folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/ui/help_documents.h"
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
    const auto help = yx::content::ui::helpDocuments(*table);
    // Written beside the target and renamed over it, so a reader never sees half a file.
    const auto write = [](const std::filesystem::path& folder, const yx::content::ui::OutputFile& f) {
        const std::filesystem::path target = folder / f.name, part = folder / (f.name + ".part");
        std::error_code ec;
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        out.close();
        std::filesystem::rename(part, target, ec);
        if (!out || ec) {
            std::fprintf(stderr, "make_ui_content: cannot write %s\n", target.c_str());
            return false;
        }
        return true;
    };
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path root(argv[i]), folder = root / "Yaxo" / "Yaxo";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (const auto& f : files)
            if (!write(folder, f)) return 1;
        // The help documents lie in the install root.
        for (const auto& f : help)
            if (!write(root, f)) return 1;
    }
    return 0;
}
