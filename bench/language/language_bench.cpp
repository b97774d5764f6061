// Start to the first presented frame on the headless screen: "langinfo" read and parsed, the
// window made, the background and 24 flags loaded and drawn, and the frame presented. The
// reference in the same iteration decodes the same picture files with the layer's readers
// and blits each once into a memory picture of the window's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "language/chooser.h"
#include "language/language_window.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace yx;

// 6 x 4 gives 24 flags on a 640 x 480 window. These values must agree with the langinfo text
// written by Tree.
constexpr int kColumns = 6, kRows = 4, kWidth = 640, kHeight = 480;

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds a 24-bit BMP file image with a gradient. The seed shifts the colours, so each of the 24
// flag files differs from the others and from the background.
std::vector<uint8_t> picture(int32_t w, int32_t h, int seed) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->setColor(x, y, gdi::rgb(x * 3 + seed * 40, y * 5 + seed, (x ^ y) + seed * 7));
    return gdi::writeBmp24(*s);
}

// A root with "langinfo" for 6 x 4 flags of 80 x 56 on a 640 x 480 background.
struct Tree {
    // The root is named by process id, so separate runs do not share a folder. configureRoot
    // points the program's paths at this root, and every file goes into root/Yaxo/Yaxo.
    Tree() {
        root = fs::temp_directory_path() / ("language_bench_" + std::to_string(::getpid()));
        const fs::path program = root / "Yaxo" / "Yaxo";
        fs::create_directories(program);
        sys::configureRoot(root.string());
        writeFile(program / "back.bmp", picture(kWidth, kHeight, 0));
        names.push_back("back.bmp");
        // Each key and its value sit on alternate CRLF lines, and #PICTURE# is given an empty
        // value. The flag pairs are appended after #FLAGS&LANGUAGES# by the loop below.
        std::string text = "#FORMWIDTH#\r\n640\r\n#FORMHEIGHT#\r\n480\r\n#BACKGROUND#\r\nback.bmp\r\n#PICTURE#\r\n\r\n"
                           "#WINDOWTITLE#\r\nLanguage\r\n#STARTPOSITION_X#\r\n20\r\n#STARTPOSITION_Y#\r\n40\r\n"
                           "#DISTANCE_X#\r\n20\r\n#DISTANCE_Y#\r\n40\r\n"
                           "#FLAGSIZE_X#\r\n80\r\n#FLAGSIZE_Y#\r\n56\r\n#COLOUMS#\r\n6\r\n#ROWS#\r\n4\r\n"
                           "#FLAGS&LANGUAGES#\r\n";
        for (int i = 0; i < kColumns * kRows; ++i) {
            // For example, i = 5 gives the id "l5" and the file flag_l5.bmp, drawn with seed 6.
            const std::string id = std::string(1, 'l').append(std::to_string(i));
            const std::string name = std::string("flag_").append(id).append(".bmp");
            writeFile(program / name, picture(80, 56, i + 1));
            names.push_back(name);
            text.append(id).append("\r\n").append(name).append("\r\n");
        }
        std::ofstream(program / "langinfo", std::ios::binary) << text;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    // Holds the background first and then the 24 flag files. The reference decodes each of these
    // once.
    std::vector<std::string> names;
};

// Tree comes first, so the root is configured and the files exist before the folders are asked for
// or anything is loaded.
void BM_StartToFirstFrame(benchmark::State& state) {
    Tree tree;
    gui::initialize(gui::BackendKind::Headless);
    gui::headless::setScreenSize(1280, 1024);
    const language::ChooserFolders folders = language::chooserFolders();

    // Every iteration parses langinfo anew and opens a new window. It then pumps until the present
    // count rises above the value taken just after open(), which marks the first presented frame.
    // The window is destroyed when the lambda's scope ends.
    auto chooser = [&] {
        const auto parsed = language::loadLangInfo(folders);
        language::LanguageWindow window(parsed->info, folders.program);
        window.open();
        const int before = gui::headless::presentCount(window.hwnd());
        while (gui::headless::presentCount(window.hwnd()) == before) gui::pumpOnce();
    };
    // The reference draws all 25 pictures at (0, 0) into one 32-bit target of the window's size,
    // which leaves out the parsing, the window and the presenting.
    auto reference = [&] {
        gdi::SurfacePtr target = gdi::makeSurface(kWidth, kHeight, 32);
        const gdi::HDC dc = gdi::createSurfaceDC(target);
        for (const std::string& name : tree.names) {
            const auto bytes = sys::readWholeFile(folders.program + name);
            gdi::SurfacePtr p = gdi::readBmp(bytes->data(), bytes->size());
            const gdi::HDC src = gdi::createSurfaceDC(p);
            gdi::bitBlt(dc, 0, 0, p->width, p->height, src, 0, 0, gdi::SRCCOPY);
            gdi::deleteDC(src);
        }
        gdi::deleteDC(dc);
        // Keeps the target's pixels observable, so the blits into it are not removed.
        benchmark::DoNotOptimize(target->bits);
    };
    bench::runWithReference(state, chooser, reference);
    gui::shutdown();
}
// The run is fixed at 200 iterations. Manual time reports only the chooser's time, with the
// reference kept in the ratio counters.
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
