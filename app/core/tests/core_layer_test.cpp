// The layers point down: a source file includes headers of its own layer and of the layers
// below it, never of one above. From the bottom: the platform; the libraries on the platform
// alone (engine, pad effects, visualiser, dialogs, wave editor); the stand-ins for outside
// libraries; the controls, modules, utilities and the language chooser; then the main
// program's core, song model, (content generators,) playback, user interface, the features
// and the wiring. Tests and benchmarks sit above everything and are not checked.
//
// A feature's folder is its own: no file outside it includes its headers, tests and
// benchmarks included, except the list of features that makes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/tests/testroot_support.h"

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string_view folder;  // relative to the source root, with a trailing "/"
    int height;               // a file may include headers of this height and lower
    bool feature = false;     // a feature's folder: its headers are its own
};

// Longer folders come before the folders that hold them.
constexpr std::array kLayers{
    Layer{"platform/", 0},      Layer{"fuzz/", 0},         Layer{"engine/", 1},     Layer{"padfx/", 1},
    Layer{"visualiser/", 1},    Layer{"dialogs/", 1},      Layer{"editorctrl/", 1}, Layer{"outside/", 2},
    Layer{"utils/", 3},         Layer{"controls/", 3},     Layer{"modules/", 3},    Layer{"language/", 3},
    Layer{"app/core/", 4},      Layer{"app/song/", 5},     Layer{"content/", 6},    Layer{"app/playback/", 7},
    Layer{"app/ui/", 8},        Layer{"app/visualiser_page/", 9, true},
    Layer{"app/drum_pads/", 9, true},     Layer{"app/wave_editor/", 9, true},
    Layer{"app/main/", 10},     Layer{"app/", 10},
};

// The files that make the features, the one place outside a feature that names its headers.
constexpr std::array<std::string_view, 2> kFeatureList{"app/main/feature_list.h", "app/main/feature_list.cpp"};

// Top folders that hold no product code, or only code above every layer.
constexpr std::array<std::string_view, 4> kUnlayered{"bench", "cmake", "docs", "scripts"};

const Layer* layerOf(std::string_view path) {
    for (const Layer& l : kLayers)
        if (path.substr(0, l.folder.size()) == l.folder) return &l;
    return nullptr;
}

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c";
}

bool isTest(const fs::path& relative) {
    return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == "tests"; });
}

// The header a line includes by a quoted name, or empty.
std::string quotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    const size_t open = line.find('"', i + 7);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

// Calls f(line number, header) for each quoted include of the file.
template <class F>
void forEachInclude(const fs::path& file, F&& f) {
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (const std::string header = quotedInclude(line); !header.empty()) f(number, header);
}

// Every include in the tree under `root` that reaches a layer above its file's, as
// "file:line includes header", plus every source folder that has no layer.
std::vector<std::string> upwardIncludes(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.front() == '.') continue;
        if (std::find(kUnlayered.begin(), kUnlayered.end(), name) != kUnlayered.end()) continue;
        // Build trees are not sources; every source folder is added by a CMakeLists.txt.
        if (!fs::exists(top.path() / "CMakeLists.txt")) continue;
        if (layerOf(name + "/") == nullptr) found.push_back(name + "/ has no layer");
    }
    for (const Layer& layer : kLayers) {
        const fs::path folder = root / layer.folder;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const fs::path relative = entry.path().lexically_relative(root);
            const std::string file = relative.generic_string();
            if (!entry.is_regular_file() || !isSource(entry.path()) || isTest(relative)) continue;
            if (layerOf(file) != &layer) continue;  // a nested folder with a layer of its own
            forEachInclude(entry.path(), [&](int number, const std::string& header) {
                const Layer* target = layerOf(header);
                if (target != nullptr && target->height > layer.height)
                    found.push_back(file + ":" + std::to_string(number) + " includes " + header);
            });
        }
    }
    return found;
}

// Every include of a feature's header from a file outside the feature's folder and outside the
// list of features, as "file:line includes header".
std::vector<std::string> featureIncludesFromOutside(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.front() == '.' || !fs::exists(top.path() / "CMakeLists.txt")) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            if (std::find(kFeatureList.begin(), kFeatureList.end(), file) != kFeatureList.end()) continue;
            forEachInclude(entry.path(), [&](int number, const std::string& header) {
                const Layer* target = layerOf(header);
                if (target != nullptr && target->feature && file.substr(0, target->folder.size()) != target->folder)
                    found.push_back(file + ":" + std::to_string(number) + " includes " + header);
            });
        }
    }
    return found;
}

// Every cast by which a part of the composition under `folder` finds another, as
// "file:line": the parts are given to each other as what they are when made. Tests may cast.
std::vector<std::string> partsFoundByCasting(const fs::path& root, const fs::path& folder) {
    std::vector<std::string> found;
    if (!fs::is_directory(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path relative = entry.path().lexically_relative(root);
        if (!entry.is_regular_file() || !isSource(entry.path()) || isTest(relative)) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const size_t cast = line.find("dynamic_cast<");
            if (cast != std::string::npos && line.rfind("//", cast) == std::string::npos)
                found.push_back(relative.generic_string() + ":" + std::to_string(number));
        }
    }
    return found;
}

TEST(Layers, NoPartOfTheCompositionFindsAnotherByCasting) {
    const fs::path source = YX_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(source / "app" / "main"));
    EXPECT_EQ(partsFoundByCasting(source, source / "app" / "main"), std::vector<std::string>{});
}

// The cast check on a small tree: a cast in the code is reported, one in a comment or a test
// is not.
TEST(Layers, TheCastCheckReportsACastInTheComposition) {
    yx::sys::testing::ScopedTestRoot tree;
    tree.writeNative("app/main/binding.cpp", "int a;\nauto* c = dynamic_cast<Control*>(&port);\n");
    tree.writeNative("app/main/other.h", "// no dynamic_cast<Control*> here\n");
    tree.writeNative("app/main/tests/binding_test.cpp", "auto* c = dynamic_cast<Control*>(&port);\n");
    EXPECT_EQ(partsFoundByCasting(tree.root(), fs::path(tree.root()) / "app" / "main"),
              std::vector<std::string>{"app/main/binding.cpp:2"});
}

TEST(Layers, NoIncludePointsUp) {
    const fs::path source = YX_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(source / "app" / "core"));
    EXPECT_EQ(upwardIncludes(source), std::vector<std::string>{});
    EXPECT_EQ(featureIncludesFromOutside(source), std::vector<std::string>{});
}

// The feature check on a small tree: a feature's own files, its tests and the list of
// features may name its headers; nothing else may, a test or a benchmark neither.
TEST(Layers, TheCheckReportsAFeatureIncludedFromOutsideItsFolder) {
    yx::sys::testing::ScopedTestRoot tree;
    const auto source = [&](std::string_view path, std::string_view includes) {
        tree.writeNative(path, includes);
    };
    source("app/CMakeLists.txt", "");
    source("bench/CMakeLists.txt", "");
    source("app/visualiser_page/page.h", "#include \"app/ui/scene/page_scene.h\"\n");
    source("app/visualiser_page/page.cpp", "#include \"app/visualiser_page/page.h\"\n");
    source("app/visualiser_page/tests/page_test.cpp", "#include \"app/visualiser_page/page.h\"\n");
    source("app/main/feature_list.cpp", "#include \"app/visualiser_page/page.h\"\n");
    source("app/main/tool_binding.cpp", "#include \"app/ui/scene/page_scene.h\"\n#include \"app/visualiser_page/page.h\"\n");
    source("app/ui/scene/tests/scene_test.cpp", "#include \"app/visualiser_page/page.h\"\n");
    source("bench/page_bench.cpp", "// a bench\n#include \"app/visualiser_page/page.h\"\n");

    std::vector<std::string> found = featureIncludesFromOutside(tree.root());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "app/main/tool_binding.cpp:2 includes app/visualiser_page/page.h",
                         "app/ui/scene/tests/scene_test.cpp:1 includes app/visualiser_page/page.h",
                         "bench/page_bench.cpp:2 includes app/visualiser_page/page.h",
                     }));
}

// The check on a small tree: what it must report and what it must let pass.
TEST(Layers, TheCheckReportsEveryUpwardInclude) {
    yx::sys::testing::ScopedTestRoot tree;
    const auto source = [&](std::string_view path, std::string_view includes) {
        tree.writeNative(path, includes);
    };
    source("platform/CMakeLists.txt", "");
    source("app/CMakeLists.txt", "");
    source("outside/CMakeLists.txt", "");
    source("controls/CMakeLists.txt", "");
    source("content/CMakeLists.txt", "");
    source("language/CMakeLists.txt", "");
    source("platform/kit/text.h", "#pragma once\n#include <string>\n");
    source("app/core/ids.h", "#include \"app/core/other.h\"\n#include \"platform/kit/text.h\"\n"
                             "#include \"controls/knob/knob_ids.h\"\n#include \"app/song/song.h\"\n");
    source("app/song/song.h", "  #  include \"app/core/ids.h\"\n#include \"app/playback/player.h\"\n");
    source("app/ui/page.cpp", "#include \"app/main/program.h\"  // the wiring\n#include \"app/song/song.h\"\n");
    source("app/ui/tests/page_test.cpp", "#include \"app/main/program.h\"\n");
    source("app/ui/testing/recording_page.h", "#include \"app/main/program.h\"\n");
    source("outside/Knob/exports.cpp", "#include \"controls/stream/player.h\"\n#include \"padfx/chain.h\"\n");
    source("controls/knob/knob.cpp", "#include \"outside/Knob/knob.h\"\n#include \"app/core/ids.h\"\n");
    source("content/ui/pictures.cpp", "#include \"app/song/song.h\"\n#include \"app/ui/pages/page.h\"\n");
    source("language/chooser.cpp", "#include \"app/ui/start/options.h\"\n#include \"platform/sys/paths.h\"\n");
    source("platform/sys/paths.cpp", "#include \"engine/engine.h\"\n");
    source("newlib/CMakeLists.txt", "");
    source("build/app/core/generated.h", "#include \"app/main/program.h\"\n");

    std::vector<std::string> found = upwardIncludes(tree.root());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "app/core/ids.h:4 includes app/song/song.h",
                         "app/song/song.h:2 includes app/playback/player.h",
                         "app/ui/page.cpp:1 includes app/main/program.h",
                         "app/ui/testing/recording_page.h:1 includes app/main/program.h",
                         "content/ui/pictures.cpp:2 includes app/ui/pages/page.h",
                         "controls/knob/knob.cpp:2 includes app/core/ids.h",
                         "language/chooser.cpp:1 includes app/ui/start/options.h",
                         "newlib/ has no layer",
                         "outside/Knob/exports.cpp:1 includes controls/stream/player.h",
                         "platform/sys/paths.cpp:1 includes engine/engine.h",
                     }));
}

}  // namespace
