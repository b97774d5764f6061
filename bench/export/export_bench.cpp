// The WAV export of a demo mix as a user makes it, in the whole program headless on an
// installed copy of the demo stage: Ctrl+E, a name typed into the export dialog, OK; timed
// from the press of OK to the finish box shown (the program's report that the export is done,
// which names the closed file): what the user waits for. The box is looked for each
// millisecond, so a time may be up to a millisecond long. The reference in the same run:
// `sox -m` mixing the same tracks' audio (one WAV per track of the song, its placements'
// samples at their places, written beforehand) into one file.
// The song is the start mix, every track of it (the drum track's grooves are not in the
// reference's tracks: they come from the drum machine).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/window_watcher.h"
#include "app/song/archives.h"
#include "app/song/song_model.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "engine/zul32d5.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace {

using namespace yx;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kFolder = "c:\\out\\";

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The processor time of the whole process (every thread of the program), in seconds.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// How long the process's threads have stood ready without a processor, in seconds (the
// second field of each thread's schedstat): on a shared machine the part of the wall time
// that was the other work's, not the program's own waiting.
double processReadyWaitSeconds() {
    double sum = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long running = 0, waiting = 0;
        if (in >> running >> waiting) sum += double(waiting) * 1e-9;
    }
    return sum;
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& wav) {
    const wav::HeaderInfo h = wav::readHeader(std::span<const uint8_t>(wav));
    std::vector<int16_t> s;
    if (h.status != wav::HeaderStatus::Ok) return s;
    const uint64_t end = std::min<uint64_t>(wav.size(), h.dataOffset + h.dataSize);
    for (uint64_t i = h.dataOffset; i + 1 < end; i += 2) s.push_back(int16_t(wav[i] | wav[i + 1] << 8));
    return s;
}

void writeStereoWav(const fs::path& file, const std::vector<int16_t>& frames) {
    const wav::CanonicalHeader h =
        wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), uint32_t(frames.size() * sizeof(int16_t)));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
    out.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * sizeof(int16_t)));
}

// One stereo WAV per track that holds placements: each placement's sample (converted by the
// engine to 16-bit mono, as a pad's is) at its place, to the song's end. Returns the files.
std::vector<fs::path> writeTrackWavs(song::SongContext& s, const fs::path& folder) {
    std::vector<fs::path> files;
    const int64_t songFrames = int64_t(song::ui::songExportBars(s)) * s.ed().TaktBytes / 4;
    for (size_t t = 0; t < s.Spuren.size(); ++t) {
        const song::Spur& track = s.Spuren[t];
        if (track.Anzahl <= 0) continue;
        std::vector<int16_t> frames(size_t(songFrames) * 2, 0);
        for (int32_t i = 0; i < track.Anzahl && i < song::kTrackSlots; ++i) {
            const song::Platzierung& p = track.Slots[size_t(i)];
            if (p.Pos < 0) continue;
            const auto where = song::ArchiveForRow(s, p.SampleNr, song::ArchivePurpose::Measure);
            if (!where) continue;
            const std::string source = where->handle == 0 ? std::string(where->path) : std::string();
            const std::string converted = kFolder + "sample.wav";
            if (RWavToTemp(source.c_str(), converted.c_str(), 0, int32_t(where->handle), where->offset,
                           where->byteSize, 1) != 0)
                continue;
            const auto bytes = sys::readWholeFile(converted);
            if (!bytes) continue;
            const std::vector<int16_t> mono = samplesOf(*bytes);
            const int64_t at = int64_t(p.Pos) * s.ed().TaktBytes / song::kTicksPerBar / 4;
            for (size_t k = 0; k < mono.size() && at + int64_t(k) < songFrames; ++k) {
                frames[size_t(at + int64_t(k)) * 2] = mono[k];
                frames[size_t(at + int64_t(k)) * 2 + 1] = mono[k];
            }
        }
        files.push_back(folder / ("track" + std::to_string(t) + ".wav"));
        writeStereoWav(files.back(), frames);
    }
    return files;
}

// Answers the finish box with Return once it has been shown, and notes when it was first
// shown, with the program's processor time then: the end of the user's wait. The watcher
// looks each millisecond (its timer runs inside the box's modal loop too).
struct FinishBoxWatch {
    app::testing::WindowWatcher watcher;
    bool answered = false;
    Clock::time_point shownAt;
    double cpuAt = 0;
    double readyWaitAt = 0;

    FinishBoxWatch() {
        watcher.periodMs = 1;
        watcher.start("Yx_Box", [this](gui::HWND box) {
            if (!gui::headless::presentedFrame(box)) return false;  // shown once it is presented
            shownAt = Clock::now();
            cpuAt = processSeconds();
            readyWaitAt = processReadyWaitSeconds();
            answered = true;
            gui::headless::pressKey(gui::VK_RETURN);
            return true;
        });
    }
};

// The run of one export; its time and the size of the file it closed, 0 when it failed.
struct ExportRun {
    double seconds = 0;
    uint64_t fileBytes = 0;
    double songSeconds = 0;
    double cpuSeconds = 0;        // the program's processor time over the same span
    double readyWaitSeconds = 0;  // its threads' time ready without a processor, the same span
    int64_t passes = 0;           // main-loop passes from the command to the closed file
    std::vector<fs::path> trackWavs;
};

ExportRun exportOnce(const app::testing::StageCopy& stage, bool writeTracks) {
    ExportRun r;
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    app::InputBinding* input = nullptr;
    std::unique_ptr<FinishBoxWatch> box;
    enum { WaitForStart, Exporting, Done } phase = WaitForStart;
    Clock::time_point t0;
    double cpu0 = 0, readyWait0 = 0;
    const auto giveUp = Clock::now() + std::chrono::minutes(5);
    app::ProgramHooks hooks;
    hooks.input.subscribe([&](app::InputBinding& b) { input = &b; });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (phase == Done) return;
        if (Clock::now() > giveUp) {
            phase = Done;
            box.reset();
            ui::Schluss(k);
            return;
        }
        auto* tables = dynamic_cast<app::SongTables*>(&k.tableSet.get());
        if (phase == WaitForStart) {
            if (!k.startup.StartFertig || !k.audio.AudioBereit || !tables || !input) return;
            song::SongContext& s = tables->context();
            r.songSeconds = double(song::ui::songExportBars(s)) * s.ed().TaktBytes / 176400.0;
            sys::createFolderTree(kFolder);
            sys::deleteFile(kFolder + "Song.wav");
            box = std::make_unique<FinishBoxWatch>();
            // The user's Ctrl+E, the name typed into the export dialog, and OK, where the wait
            // begins; Return to the report.
            script->expect({filedialog::Step::changeFolder(kFolder), filedialog::Step::type("Song"),
                            filedialog::Step::look([&](filedialog::Dialog&) {
                                t0 = Clock::now();
                                cpu0 = processSeconds();
                                readyWait0 = processReadyWaitSeconds();
                            }),
                            filedialog::Step::ok()});
            filedialog::setBackend(script);
            phase = Exporting;
            int32_t code = 5;  // Ctrl+E
            input->keyPreview(code, 0, true);
            filedialog::setBackend(nullptr);
            return;
        }
        ++r.passes;
        if (!box->answered) return;
        r.seconds = std::chrono::duration<double>(box->shownAt - t0).count();
        r.cpuSeconds = box->cpuAt - cpu0;
        r.readyWaitSeconds = box->readyWaitAt - readyWait0;
        if (const auto size = sys::fileSizeOf(kFolder + "Song.wav")) r.fileBytes = *size;
        if (writeTracks && tables) {
            const auto native = sys::toNative(kFolder);
            if (native) r.trackWavs = writeTrackWavs(tables->context(), fs::path(*native));
        }
        phase = Done;
        box.reset();
        ui::Schluss(k);
    });
    stage.run(hooks);
    return r;
}

// `sox -m` of the track WAVs into one file; -1 without sox.
double soxMix(const std::vector<fs::path>& tracks, const fs::path& out) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) return -1;
    std::string cmd = "sox -m";
    for (const fs::path& t : tracks) cmd += " '" + t.string() + "'";
    cmd += " '" + out.string() + "' 2>/dev/null";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    return since(t0);
}

void BM_WavExportAgainstSoxMix(benchmark::State& state) {
    static app::testing::StageCopy stage(app::testing::StartKind::Installed);
    const app::testing::SoundStageCheck check = app::testing::prepareDemoSoundRun(stage);
    if (!check.ready) {
        state.SkipWithError(("no demo stage to start: " + check.why).c_str());
        return;
    }
    std::vector<fs::path> tracks;
    double exportSum = 0, cpuSum = 0, readyWaitSum = 0, soxSum = 0, song = 0;
    int64_t runs = 0, passes = 0;
    for (auto _ : state) {
        const ExportRun r = exportOnce(stage, tracks.empty());
        if (r.fileBytes <= 44) {
            state.SkipWithError("the export did not write its file");
            return;
        }
        if (tracks.empty()) tracks = r.trackWavs;
        if (tracks.empty()) {
            state.SkipWithError("no track's audio for the reference");
            return;
        }
        const double sox = soxMix(tracks, fs::path(stage.root()) / "sox_mix.wav");
        if (sox < 0) {
            state.SkipWithError("sox is not installed or failed: no reference");
            return;
        }
        state.SetIterationTime(r.seconds);
        exportSum += r.seconds;
        cpuSum += r.cpuSeconds;
        readyWaitSum += r.readyWaitSeconds;
        soxSum += sox;
        song = r.songSeconds;
        passes += r.passes;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["export_s"] = exportSum / double(runs);
    state.counters["export_cpu_s"] = cpuSum / double(runs);
    // The second bound: the export's wall time over its processor time.
    state.counters["wall_vs_cpu"] = exportSum / cpuSum;
    // Context on a shared machine: the time the program's threads stood ready while other
    // work had the processor (summed over threads, so it can exceed the wall's share).
    state.counters["ready_wait_s"] = readyWaitSum / double(runs);
    state.counters["sox_mix_s"] = soxSum / double(runs);
    state.counters["time_vs_sox_mix"] = exportSum / soxSum;
    state.counters["song_s"] = song;
    state.counters["tracks"] = double(tracks.size());
    state.counters["passes"] = double(passes) / double(runs);
}
BENCHMARK(BM_WavExportAgainstSoxMix)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
