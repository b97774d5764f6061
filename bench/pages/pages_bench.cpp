// The page description readers against a plain reference in the same run: "fonts", "pkonst",
// "seiten" and "k_1280" of a generated set of 800 elements, read into a fresh page context
// (picture loads are a fake), against reading the same four files through the same path
// service and splitting them into lines.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/ui/pages/page_context.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "app/ui/pages/testing/recording_page_ports.h"

namespace {

using namespace yx::ui::pages;

// Sizes of the generated description: 800 elements spread over four pages of 200 each.
constexpr int kElements = 800;
// Windows-style program folder; the path service resolves it inside the private root.
const std::string kProgram = "c:\\Yaxo\\Yaxo\\";
// The four files that both the page readers and the line-splitting reference read.
const char* const kFiles[] = {"fonts", "pkonst", "seiten", "k_1280"};

// Stays empty until writeFiles has made the root; it doubles as the once-only guard and tells
// deleteRoot whether there is anything to remove.
std::string rootPath;

// The error_code overload keeps a failed removal from throwing during process exit.
void deleteRoot() {
    std::error_code ec;
    if (!rootPath.empty()) std::filesystem::remove_all(rootPath, ec);
}

// Every line, the last included, ends in CR LF.
std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Writes through the path service, so the Windows path lands inside the configured root.
void write(const std::string& name, const std::string& text) {
    yx::sys::writeFileAtomic(kProgram + name, text.data(), text.size());
}

// The generated set: 800 elements over four pages, every eighth a slider with one of five
// knobs, every fifth a radio button; eleven fonts; ten coordinates per element.
void writeFiles() {
    // Runs once per process. If mkdtemp fails, rootPath stays empty and a later call tries again.
    if (!rootPath.empty()) return;
    std::string v = std::filesystem::temp_directory_path().string() + "/yx-pagesbench-XXXXXX";
    if (!mkdtemp(v.data())) return;
    rootPath = v;
    yx::sys::configureRoot(rootPath);
    yx::sys::createFolderTree(kProgram);
    // Cleanup is registered only once a root really exists.
    std::atexit(deleteRoot);

    std::vector<std::string> fonts, pkonst, seiten, coordinates;
    // 110 six-line font records, alternating bold and normal, with sizes cycling from 8 to 16.
    for (int r = 0; r < 110; ++r)
        fonts.insert(fonts.end(), {"Liberation Sans (face)", r % 2 ? "bold" : "normal", std::to_string(8 + r % 9),
                                   std::to_string(r % 4), std::to_string(r % 3), "0"});
    const char* const pages[] = {":Hauptbild", ":Mixer", ":Matrix", ":Effect"};
    for (int p = 0; p < 4; ++p)
        seiten.insert(seiten.end(), {pages[p], "yaxo0" + std::to_string(p), "yaxo1" + std::to_string(p)});
    for (int i = 1; i <= kElements; ++i) {
        const std::string name = "B_ELEMENT" + std::to_string(i);
        pkonst.insert(pkonst.end(), {name, std::to_string(2 * i)});
        // A page heading precedes elements 1, 201, 401 and 601; for element 201, (201 − 1) / 200 =
        // 1 selects ":Mixer".
        if ((i - 1) % 200 == 0) seiten.push_back(pages[(i - 1) / 200]);
        seiten.push_back(name + " (element " + std::to_string(i) + ")");
        // The slider test comes first, so an element divisible by both 8 and 5, such as 40,
        // becomes a slider with "knob0".
        if (i % 8 == 0) {
            seiten.insert(seiten.end(), {"Regler", std::to_string(i * 20), "knob" + std::to_string(i % 5)});
        } else if (i % 5 == 0) {
            seiten.insert(seiten.end(), {"RadioButton", "Soundgruppe", "Group " + std::to_string(i)});
        } else {
            seiten.push_back(i % 2 ? "OnOffButton" : "Button");
        }
        coordinates.push_back(name);
        // Ten values per element, each below 1280; element 1 gets 7, 20, 33 and so on in steps of
        // 13.
        for (int k = 0; k < 10; ++k) coordinates.push_back(std::to_string((i * 7 + k * 13) % 1280));
    }
    write("fonts", crlf(fonts));
    write("pkonst", crlf(pkonst));
    write("seiten", crlf(seiten));
    write("k_1280", crlf(coordinates));
}

// Answers every message box with 1 at once, so no prompt stops the reading.
class SilentBox : public MessageBoxPort {
  public:
    int MeldungsBox(const std::string&, int, const std::string&) override { return 1; }
    std::string programTitle() const override { return "Yaxo"; }
};

class FakePictures : public PictureLoaderPort {
  public:
    // Reports an 8 × 8 picture without touching the disk; the first field comes from the path
    // length only to vary by file.
    LoadedPicture ALoad(const std::string& path) override { return {static_cast<int32_t>(path.size()), 8, 8, 0, 0}; }
    void AClose(int32_t) override {}
};

class QuietTooltip : public RecordingTooltipFontSeam {
  public:
    void setTooltipFont(const std::string&, std::optional<int16_t>) override {}
};

// Thread CPU time: on a shared machine the wall clock counts other processes' turns.
double cpuNow() {
    // Counts CPU time of this thread only, as the comment above explains.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double seconds(F&& f) {
    const double t0 = cpuNow();
    f();
    return cpuNow() - t0;
}

// Both sides read the same four files in each iteration, and their CPU times are summed
// separately.
void BM_ReadPageDescription(benchmark::State& state) {
    writeFiles();
    // Layout values for the 1280-wide layout that the generated "k_1280" coordinates belong to.
    yx::core::Layout layout;
    layout.LayoutBreite = 1280;
    layout.Umrechnungsfaktor = 40;
    layout.SchriftIndex = 8;
    layout.GrafikPfad = "c:\\Yaxo\\Yaxo\\grafikj\\";
    layout.LayoutBuchstabe = std::string(1, 'J');
    SilentBox box;
    FakePictures pictures;
    QuietTooltip tooltip;
    double readers = 0, lines = 0;
    size_t lineCount = 0;
    for (auto _ : state) {
        readers += seconds([&] {
            // A fresh PageContext on every pass, so nothing read in an earlier iteration is
            // reused.
            PageContext pages(box, pictures, tooltip);
            pages.readPageFiles(kProgram, layout);
            pages.readCoordinates(kProgram, layout);
            benchmark::DoNotOptimize(pages.elements().HoechsteObjektNummer());
        });
        lines += seconds([&] {
            lineCount = 0;
            for (const char* name : kFiles) {
                auto bytes = yx::sys::readWholeFile(kProgram + name);
                yx::kit::TextInput in(std::string(bytes->begin(), bytes->end()));
                std::string line;
                while (!in.atEnd() && in.lineInput(line)) lineCount += line.size() > 0;
            }
            benchmark::DoNotOptimize(lineCount);
        });
    }
    // lineCount keeps the value from the last iteration: the non-empty lines across the four
    // files.
    state.counters["lines"] = static_cast<double>(lineCount);
    // Above 1 means the readers cost that many times more CPU than merely splitting the same files
    // into lines.
    state.counters["vs_lines_alone"] = readers / lines;
}
// Fixed at 200 iterations; the framework's reported time is wall time, while the ratio uses thread
// CPU time.
BENCHMARK(BM_ReadPageDescription)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

// Supplies main(), which the other bench files in this document do not define.
BENCHMARK_MAIN();
