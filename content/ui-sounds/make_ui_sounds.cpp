// make_ui_sounds: writes the four click sounds into a stage tree:
//   <stage>/Yaxo/Yaxo/AUDIO/Mouse01.zul .. Mouse04.zul.
// Options: --stage DIR (required).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "content/ui-sounds/clicks.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "make_ui_sounds: %s\n", why.c_str());
    return 1;
}

// Through a sibling and a rename, so an interrupted build never leaves half a file.
bool writeFile(const fs::path& path, const std::vector<uint8_t>& b) {
    const fs::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::string stage;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stage" && i + 1 < argc) stage = argv[++i];
        else return fail("unknown argument " + a);
    }
    if (stage.empty()) return fail("usage: make_ui_sounds --stage DIR");
    const fs::path folder = fs::absolute(stage) / "Yaxo/Yaxo/AUDIO";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int n = 1; n <= yx::uisounds::kClickCount; ++n) {
        const std::vector<uint8_t> img = yx::uisounds::clickZul(n);
        if (img.empty() || !writeFile(folder / yx::uisounds::clickFileName(n), img))
            return fail("cannot write " + (folder / yx::uisounds::clickFileName(n)).string());
    }
    return 0;
}
