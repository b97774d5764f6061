#include "app/main/tests/program_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/main/page_binding.h"
#include "app/main/tests/step_wait.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/screen_state.h"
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

// A run of the program is watched from another thread. A main loop that makes no pass for
// kStepPatience leaves the hooks of a test waiting in vain (a start that never ends, a box
// nobody answers, a pass that never returns): the watch says so on stderr, naming where the
// run stands, so a run the test's time limit ends is a failure that names what it waited
// for. A run whose user-interface thread also serves no message for that long, once the
// main loop runs, is stuck for good: the watch ends the test program then and there. (The
// start, and a long export inside one pass, serve messages only now and then: they are
// told of, not ended.)
class StuckRunWatch {
  public:
    StuckRunWatch(const ProgramHooks& hooks, std::string run) : passes_(hooks.everyPass), run_(std::move(run)) {
        counting_ = passes_.watch([this](ui::StartContext&) { passCount_.fetch_add(1, std::memory_order_relaxed); });
        thread_ = std::thread([this] { watch(); });
    }
    ~StuckRunWatch() {
        {
            std::lock_guard<std::mutex> lock(m_);
            ended_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    StuckRunWatch(const StuckRunWatch&) = delete;
    StuckRunWatch& operator=(const StuckRunWatch&) = delete;

  private:
    using Clock = std::chrono::steady_clock;

    // A count that another thread makes grow, and when it last grew.
    struct Progress {
        uint64_t seen = 0;
        Clock::time_point since = Clock::now();
        // True when the count has not grown for kStepPatience.
        bool stalled(uint64_t now, Clock::time_point at) {
            if (now != seen) {
                seen = now;
                since = at;
            }
            return at - since > kStepPatience;
        }
    };

    void watch() {
        Progress passes, pumps;
        pumps.seen = gui::uiPumpCount();
        bool told = false;
        std::unique_lock<std::mutex> lock(m_);
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return ended_; })) {
            const auto now = Clock::now();
            const uint64_t passCount = passCount_.load(std::memory_order_relaxed);
            const bool noPass = passes.stalled(passCount, now), noPump = pumps.stalled(gui::uiPumpCount(), now);
            if (!noPass) {
                told = false;
                continue;
            }
            const std::string where = passCount == 0 ? "before the main loop's first pass"
                                                     : "after main-loop pass " + std::to_string(passCount);
            const bool stuckForGood = noPump && passCount > 0;
            if (!told || stuckForGood) {
                std::fprintf(stderr, "%s: no main-loop pass for %lld s, %s%s\n", run_.c_str(),
                             static_cast<long long>(kStepPatience.count()), where.c_str(),
                             noPump ? ", and no window message served" : " (window messages are served)");
                std::fflush(stderr);
                told = true;
            }
            if (stuckForGood) std::abort();
        }
    }

    kit::Observers<ui::StartContext&> passes_;
    kit::Subscription counting_;
    std::string run_;
    std::atomic<uint64_t> passCount_{0};
    std::mutex m_;
    std::condition_variable wake_;
    bool ended_ = false;
    std::thread thread_;
};

// runProgram under the watch.
int watchedRun(const std::vector<std::string>& options, const ProgramParts& parts, const ProgramHooks& hooks,
               const std::string& root) {
    const StuckRunWatch watch(hooks, "the program run on " + root);
    return runProgram(options, parts, hooks);
}

// The copies' folders are named after the test process that made them ("yx-program-<pid>-…"):
// a copy is removed by its owner when the test or the test program ends, but a test program
// that does not end normally (ended at its time limit, or by the stuck-run watch) leaves its
// copies behind. The first copy of every test program removes those of processes that have
// ended; a process that still runs (another test program beside this one) keeps its own.
constexpr std::string_view kCopyPrefix = "yx-program-";

void removeCopiesOfEndedProcesses(const fs::path& temp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kCopyPrefix)) continue;
        const char* digits = name.c_str() + kCopyPrefix.size();
        char* end = nullptr;
        const long owner = std::strtol(digits, &end, 10);
        if (end == digits || *end != '-' || owner <= 0) continue;  // not named after a process
        if (::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) {
            std::error_code removal;
            fs::remove_all(entry.path(), removal);
        }
    }
}

std::string newTempFolder() {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return {};
    static const bool swept = [&temp] {
        removeCopiesOfEndedProcesses(temp);
        return true;
    }();
    (void)swept;
    std::string pattern = (temp / (std::string(kCopyPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

// A lock on a file of the build folder, held while the object lives (an empty object when
// the file cannot be opened: the state is then made for this process alone).
class FileLock {
  public:
    FileLock(int fd, int how) : fd_(fd) {
        if (fd_ >= 0)
            while (::flock(fd_, how) != 0 && errno == EINTR) {
            }
    }
    ~FileLock() {
        if (fd_ >= 0) ::flock(fd_, LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_;
};

// The system folder and class registry after one first start of the stage: the start copies
// and registers every component, and that is most of a first start's work. The test programs
// that run at the same time (CTest's parallel entries) share one such state in the temp folder,
// made by the first of them; the last one to end removes it. Two locks on files beside the
// stage order this: the maker lock, held exclusively while the state is made or removed and
// shared while a copy takes from it; the users lock, held shared by every test program that has
// taken the state, from then until it ends. A state left half made (its test program ended
// during the installing start), or made from an earlier build of the stage, is made again.
class InstalledState {
  public:
    static const InstalledState& get() {
        static const InstalledState state;
        return state;
    }
    ~InstalledState() {
        std::error_code ec;
        if (!shared()) {
            if (!root_.empty()) fs::remove_all(root_, ec);
            return;
        }
        {
            const FileLock making(makerFd_, LOCK_EX);
            // Nobody else holds the users lock: no other test program uses the state any more.
            if (::flock(usersFd_, LOCK_EX | LOCK_NB) == 0) fs::remove_all(root_, ec);
        }
        ::close(usersFd_);
        ::close(makerFd_);
    }
    InstalledState(const InstalledState&) = delete;
    InstalledState& operator=(const InstalledState&) = delete;

    bool ready() const { return ready_; }
    // Lays the installed system folder and registry over a fresh copy of the stage.
    bool applyTo(const fs::path& copy) const {
        const FileLock taking(makerFd_, LOCK_SH);
        const fs::path from = root_;
        std::error_code ec;
        fs::remove_all(copy / "WINDOWS" / "SYSTEM", ec);
        if (ec || !copyTree(from / "WINDOWS" / "SYSTEM", copy / "WINDOWS" / "SYSTEM")) return false;
        fs::copy_file(from / "registry" / "HKCR", copy / "registry" / "HKCR", fs::copy_options::overwrite_existing, ec);
        return !ec;
    }

  private:
    // Written into the state once it is complete: which build of the stage it was made from.
    static constexpr const char* kMadeFrom = "installed-from";

    InstalledState() {
        const fs::path build = fs::path(YX_STAGE_DIR).parent_path();
        makerFd_ = ::open((build / "program-install.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        usersFd_ = ::open((build / "program-install.users").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        std::error_code ec;
        const fs::path temp = fs::temp_directory_path(ec);
        if (ec) return;
        if (!shared()) {
            // Without the locks the state is this process's own, removed at its end.
            for (int* fd : {&makerFd_, &usersFd_}) {
                if (*fd >= 0) ::close(*fd);
                *fd = -1;
            }
            root_ = newTempFolder();
            ready_ = !root_.empty() && make();
            return;
        }
        // Named after the build, so builds that share a temp folder (test programs started by
        // hand, without the suite's own temp folder) never take each other's state.
        const std::string buildKey = std::to_string(std::hash<std::string>{}(build.string()));
        root_ = (temp / ("yx-installed-stage-" + buildKey)).string();
        const FileLock making(makerFd_, LOCK_EX);
        while (::flock(usersFd_, LOCK_SH) != 0 && errno == EINTR) {
        }
        if (madeFrom() == stageBuild() && !stageBuild().empty()) {
            ready_ = true;
            return;
        }
        fs::remove_all(root_, ec);
        ready_ = fs::create_directory(root_, ec) && make();
        if (ready_) std::ofstream(fs::path(root_) / kMadeFrom, std::ios::binary) << stageBuild();
    }

    // The installing first start on a copy of the stage in root_.
    bool make() const {
        if (!copyTree(YX_STAGE_DIR, root_)) return false;
        std::error_code ec;
        fs::remove(fs::path(root_) / "Yaxo" / "Yaxo" / "logo.wav", ec);  // no splash to wait for
        ProgramHooks hooks;
        bool asked = false;
        hooks.everyPass.subscribe([&asked](ui::StartContext& k) {
            if (!asked) ui::Schluss(k);
            asked = true;
        });
        const std::vector<std::string> options = {"--root", root_, "--headless"};
        const bool made = watchedRun(options, ownParts(), hooks, root_) == 0;
        if (!made) std::fprintf(stderr, "stage copy: the installing first start failed\n");
        return made;
    }

    // The build of the stage: its class registry is written again whenever the stage is laid
    // out anew (every component registered), so its time and size tell one build from another.
    static std::string stageBuild() {
        const fs::path registry = fs::path(YX_STAGE_DIR) / "registry" / "HKCR";
        std::error_code ec;
        const auto written = fs::last_write_time(registry, ec);
        if (ec) return {};
        const auto size = fs::file_size(registry, ec);
        if (ec) return {};
        return std::to_string(written.time_since_epoch().count()) + " " + std::to_string(size);
    }
    bool shared() const { return makerFd_ >= 0 && usersFd_ >= 0; }
    std::string madeFrom() const {
        std::ifstream in(fs::path(root_) / kMadeFrom, std::ios::binary);
        std::string line;
        std::getline(in, line);
        return line;
    }

    std::string root_;
    int makerFd_ = -1, usersFd_ = -1;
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
    return run(ownParts(), hooks, extraOptions);
}

int StageCopy::run(const ProgramParts& parts, const ProgramHooks& hooks,
                   const std::vector<std::string>& extraOptions) const {
    std::vector<std::string> options = {"--root", root_, "--headless"};
    options.insert(options.end(), extraOptions.begin(), extraOptions.end());
    return watchedRun(options, parts, hooks, root_);
}

ProgramParts partsWithMixDialogs(song::DialogLibrary& library, song::DialogControl& control) {
    ProgramParts parts = ownParts();
    parts.mixDialogs = [&library, &control](DialogLibrary&, HostedDialogControl&) {
        return MixDialogs{library, control};
    };
    return parts;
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
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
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
