// Draws the main window's pictures into <stage>/Yaxo/Yaxo/ of each stage given: one folder
// per layout class and the program's icons beside the program, from the master table folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/core/pan_strips.h"
#include "content/panstrips/knob_strip.h"
#include "content/ui/pictures/ui_pictures.h"

namespace {

namespace fs = std::filesystem;
using yx::content::ui::pictures::PictureFile;

// Written beside the target and renamed over it, so a reader never sees half a file.
bool writeFile(const fs::path& folder, const PictureFile& f) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path target = folder / f.name, part = folder / (f.name + ".part");
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    out.close();
    if (!out) return false;
    fs::rename(part, target, ec);
    return !ec;
}

// The pan-knob strips "yaxo30" and "yaxo31" + letter, drawn by the strip generator of
// content/panstrips/ when that library is part of the build: frames of the pan knob's size
// in the class (the pan elements' Breite x Hoehe), once with the default edition's frame
// count and once with each other edition's, under the name that edition reads.
bool writePanStrips(const fs::path& folder, const yx::content::ui::pictures::PictureClass& k) {
    // The pan knobs are 32 x 32 at the 1280 class, scaled as the page readers scale them.
    const int size = yx::content::ui::pictures::scaled(32, k.factor);
    bool ok = true;
    for (const int32_t frames : yx::core::panFrameCounts()) {
        for (const char* name : {"yaxo30", "yaxo31"}) {
            const fs::path file = folder / (yx::core::panStripName(name, frames) + k.letter);
            if (!yx::content::writeKnobStrip(file.string(), frames, size)) {
                std::fprintf(stderr, "make_ui_pictures: cannot write %s\n", file.string().c_str());
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ui_pictures <table folder> <stage folder>...\n");
        return 2;
    }
    std::string error;
    const auto table = yx::content::ui::readTable(argv[1], error);
    if (!table) {
        std::fprintf(stderr, "make_ui_pictures: %s\n", error.c_str());
        return 1;
    }
    std::vector<fs::path> programs;
    for (int i = 2; i < argc; ++i) programs.push_back(fs::path(argv[i]) / "Yaxo" / "Yaxo");
    bool ok = true;
    auto writeAll = [&](const std::string& sub, const PictureFile& f) {
        for (const fs::path& program : programs) {
            const fs::path folder = sub.empty() ? program : program / sub;
            if (!writeFile(folder, f)) {
                std::fprintf(stderr, "make_ui_pictures: cannot write %s\n", (folder / f.name).c_str());
                ok = false;
            }
        }
    };
    for (const auto& k : yx::content::ui::pictures::pictureClasses()) {
        yx::content::ui::pictures::renderClass(*table, k, [&](PictureFile&& f) { writeAll(k.folder, f); });
        for (const fs::path& program : programs) ok = writePanStrips(program / k.folder, k) && ok;
    }
    yx::content::ui::pictures::renderProgramFolder([&](PictureFile&& f) { writeAll("", f); });
    return ok ? 0 : 1;
}
