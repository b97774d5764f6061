#include "app/main/tests/program_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/main/page_binding.h"
#include "app/ui/start/start_context.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"

namespace yx::app::testing {
namespace {

namespace fs = std::filesystem;

bool isElf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The layout classes' picture folders ("grafik" + the class letter): the program only reads
// them, and they are most of the stage's bytes.
bool isPictureFolder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    return name.size() == 7 && name.compare(0, 6, "grafik") == 0;
}

// The sample archives beside the shipped indexes in "Yaxo/zul" (every edition's, a few hundred
// MB together): the program only reads them.
bool isSampleArchive(const fs::path& file) {
    return file.parent_path().filename() == "zul" && file.extension() != ".inf";
}

// Folders are made, programs, libraries, page pictures and sample archives hard-linked (the
// program only reads them), every other file copied, so what the program writes never
// reaches the build's stage.
bool copyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return false;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().lexically_relative(from);
        if (it->is_symlink()) {
            fs::copy_symlink(it->path(), target, ec);
        } else if (it->is_directory()) {
            fs::create_directories(target, ec);
        } else if (it->is_regular_file() &&
                   (isPictureFolder(it->path().parent_path()) || isSampleArchive(it->path()) || isElf(it->path()))) {
            // A hard link, not a symbolic one: the program loads components only from its
            // own folders, links resolved, so a library must lie inside the copy.
            fs::create_hard_link(it->path(), target, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(it->path(), target, ec);
            }
        } else if (it->is_regular_file()) {
            fs::copy_file(it->path(), target, ec);
        }
        if (ec) {
            std::fprintf(stderr, "stage copy: %s: %s\n", target.c_str(), ec.message().c_str());
            return false;
        }
    }
    if (ec) std::fprintf(stderr, "stage copy: %s: %s\n", from.c_str(), ec.message().c_str());
    return !ec;
}

std::string newTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "yx-program-XXXXXX").string();
    return mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

// The system folder and class registry after one first start of the stage, made once per test
// program: the start copies and registers every component, and that is most of a start's work.
class InstalledState {
  public:
    static const InstalledState& get() {
        static const InstalledState state;
        return state;
    }
    ~InstalledState() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    bool ready() const { return ready_; }
    // Lays the installed system folder and registry over a fresh copy of the stage.
    bool applyTo(const fs::path& copy) const {
        const fs::path from = root_;
        std::error_code ec;
        fs::remove_all(copy / "WINDOWS" / "SYSTEM", ec);
        if (ec || !copyTree(from / "WINDOWS" / "SYSTEM", copy / "WINDOWS" / "SYSTEM")) return false;
        fs::copy_file(from / "registry" / "HKCR", copy / "registry" / "HKCR", fs::copy_options::overwrite_existing, ec);
        return !ec;
    }

  private:
    InstalledState() {
        root_ = newTempFolder();
        if (root_.empty() || !copyTree(YX_STAGE_DIR, root_)) return;
        std::error_code ec;
        fs::remove(fs::path(root_) / "Yaxo" / "Yaxo" / "logo.wav", ec);  // no splash to wait for
        ProgramHooks hooks;
        bool asked = false;
        hooks.everyPass.subscribe([&asked](ui::StartContext& k) {
            if (!asked) ui::Schluss(k);
            asked = true;
        });
        const std::vector<std::string> options = {"--root", root_, "--headless"};
        ready_ = runProgram(options, hooks) == 0;
        if (!ready_) std::fprintf(stderr, "stage copy: the installing first start failed\n");
    }
    std::string root_;
    bool ready_ = false;
};

}  // namespace

StageCopy::StageCopy(StartKind start, Jingle jingle) {
    const fs::path stage = YX_STAGE_DIR;
    if (!fs::exists(stage / "Yaxo" / "Yaxo")) return;
    staged_ = true;
    root_ = newTempFolder();
    if (root_.empty()) return;
    copied_ = copyTree(stage, root_);
    if (copied_ && jingle == Jingle::Left) {
        std::error_code ec;
        fs::remove(fs::path(root_) / "Yaxo" / "Yaxo" / "logo.wav", ec);
        copied_ = !ec;
    }
    if (copied_ && start == StartKind::Installed) {
        const InstalledState& installed = InstalledState::get();
        copied_ = installed.ready() && installed.applyTo(root_);
    }
}

StageCopy::~StageCopy() {
    if (root_.empty()) return;
    std::error_code ec;
    fs::remove_all(root_, ec);
}

int StageCopy::run(const ProgramHooks& hooks, const std::vector<std::string>& extraOptions) const {
    std::vector<std::string> options = {"--root", root_, "--headless"};
    options.insert(options.end(), extraOptions.begin(), extraOptions.end());
    return runProgram(options, hooks);
}

SoundStageCheck prepareDemoSoundRun(const StageCopy& stage) {
    if (!stage.staged()) return {true, false, "no stage in this build"};
    if (!stage.copied()) return {false, false, "incomplete stage copy at " + stage.root()};
    if (!fs::exists(fs::path(stage.root()) / "mix" / "Start.mix")) return {true, false, "the demo library is not generated"};
    // The start jingle would still sound when a quick start is ready: a listening run hears
    // only what it starts itself.
    std::error_code ec;
    fs::remove(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "logo.wav", ec);
    if (ec) return {false, false, "the start jingle cannot be removed from " + stage.root()};
    snd::selectBackend(snd::BackendKind::Virtual);
    if (!snd::virtualBackend().reset()) return {false, false, "the virtual sound device cannot be reset"};
    return {};
}

bool startSettled(ui::StartContext& k) {
    return k.startup.StartFertig && k.mainWindow->shownPointer() != ui::Pointer::Hourglass;
}

gui::Point elementCentre(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(k.pages);
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e || e->Breite() <= 0 || e->Hoehe() <= 0) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}

std::vector<std::string> debugLogLines(const StageCopy& stage) {
    std::ifstream in(fs::path(stage.root()) / "log" / "vdebug.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace yx::app::testing
