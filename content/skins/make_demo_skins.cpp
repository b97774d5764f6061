// Writes the demo skins and the language chooser's files into each stage given (the program
// folder <stage>/Yaxo/Yaxo/ and the install root <stage>/).
//
// make_demo_skins <stage folder>...
// make_demo_skins --preview <folder>   also writes contact sheets of every tool and class, and
//                                      screenshots of the scenes when make_demo_skin_shots
//                                      is built beside this program
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/skins/demo_skins.h"
#include "platform/sys/process.h"

namespace {

namespace fs = std::filesystem;

// Written beside the target and renamed over it, so a reader never sees half a file.
bool writeFile(const fs::path& target, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const fs::path part = target.string() + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return false;
    fs::rename(part, target, ec);
    return !ec;
}

// The scenes as the scene module shows them, by the screenshot tool beside this program; it
// reads the generated files from an install root, here a temporary one unless a stage was given.
bool writeSceneShots(const std::vector<fs::path>& roots,
                     const std::map<std::string, std::vector<uint8_t>>& files, const fs::path& preview) {
    std::error_code ec;
    const fs::path tool = fs::read_symlink("/proc/self/exe", ec).parent_path() / "make_demo_skin_shots";
    if (ec || !fs::exists(tool, ec)) {
        std::printf(
            "make_demo_skins: no make_demo_skin_shots beside this program (built with the tests): "
            "contact sheets only\n");
        return true;
    }
    fs::path installRoot = roots.empty() ? fs::path() : roots.front();
    std::string temporary;
    if (installRoot.empty()) {
        temporary = (fs::temp_directory_path() / "yx-skins-XXXXXX").string();
        if (!mkdtemp(temporary.data())) {
            std::fprintf(stderr, "make_demo_skins: cannot create a temporary folder for the screenshots\n");
            return false;
        }
        installRoot = temporary;
        for (const auto& [relative, bytes] : files)
            if (!writeFile(installRoot / relative, bytes)) {
                std::fprintf(stderr, "make_demo_skins: cannot write %s\n",
                             (installRoot / relative).string().c_str());
                fs::remove_all(temporary, ec);
                return false;
            }
    }
    const yx::sys::SpawnResult r = yx::sys::spawnProgram(
        tool.string(), {installRoot.string(), fs::absolute(preview, ec).string()}, yx::sys::SpawnMode::Wait);
    if (!temporary.empty()) fs::remove_all(temporary, ec);
    if (!r.started || r.exitCode != 0) {
        std::fprintf(stderr, "make_demo_skins: the scene screenshots failed (%s)\n",
                     r.started ? ("exit code " + std::to_string(r.exitCode)).c_str() : r.error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> roots;
    fs::path preview;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else
            roots.push_back(fs::path(argv[i]));
    }
    if (roots.empty() && preview.empty()) {
        std::fprintf(stderr, "usage: make_demo_skins [--preview <folder>] <stage folder>...\n");
        return 2;
    }
    std::map<std::string, std::vector<uint8_t>> kept;
    bool ok = yx::content::skins::writeDemoSkins([&](const std::string& relative,
                                                     const std::vector<uint8_t>& bytes) {
        if (!preview.empty()) kept[relative] = bytes;
        for (const fs::path& p : roots)
            if (!writeFile(p / relative, bytes)) {
                std::fprintf(stderr, "make_demo_skins: cannot write %s\n", (p / relative).string().c_str());
                return false;
            }
        return true;
    });
    if (ok && !preview.empty())
        ok = yx::content::skins::writePreviews(
            [&](const std::string& path) -> const std::vector<uint8_t>* {
                auto it = kept.find(path);
                return it == kept.end() ? nullptr : &it->second;
            },
            [&](const std::string& relative, const std::vector<uint8_t>& bytes) {
                return writeFile(preview / relative, bytes);
            });
    if (ok && !preview.empty()) ok = writeSceneShots(roots, kept, preview);
    return ok ? 0 : 1;
}
