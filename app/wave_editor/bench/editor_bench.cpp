// The wave editor host's file side against a plain reference in the same run: EditorBefehl's
// deletes and renames on a 50 MB work file (the editor's save links the file into place, so
// nothing is written, and is left out of the time) against two plain renames of the same
// files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/wave_editor/editor_host.h"
#include "bench/playback/quiet_studio.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::wave_editor {
namespace {

namespace fs = std::filesystem;
using playback::EditorPort;
using playback::EffectSampleState;
using playback::bench::QuietWorld;

// Three distinct 50 MB files, each kept by a second link in keep/, so a rename that drops
// a name frees nothing. The work file and the backup start as two of them; the third is
// the next new copy. Every rotation is then a real rename onto an existing backup (renames
// between links of one file do nothing, which would time nothing).
struct FileScene {
    FileScene() {
        root = fs::temp_directory_path() / ("yx_rack_bench_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "temp");
        fs::create_directories(root / "keep");
        (void)sys::configureRoot(root.string());
        const std::string block(1 << 20, '\x11');
        for (int k = 0; k < 3; ++k) {
            std::ofstream f(keep(k), std::ios::binary);
            for (int i = 0; i < 50; ++i) f << block;
        }
        fs::create_hard_link(keep(0), work());
        fs::create_hard_link(keep(1), backup());
    }
    ~FileScene() { fs::remove_all(root); }
    fs::path keep(int k) const { return root / "keep" / std::to_string(k); }
    fs::path work() const { return root / "temp" / "zul32pb.tmp"; }
    fs::path fresh() const { return root / "temp" / "zul33pb.tmp"; }
    fs::path backup() const { return root / "temp" / "zul34pb.tmp"; }
    fs::path spare() const { return root / "temp" / "spare.tmp"; }
    // Links the file that is neither work file nor backup to `to`, then moves the roles on
    // as one rotation does (new -> work, work -> backup, the backup's file is free again).
    void prepareNext(const fs::path& to) {
        fs::create_hard_link(keep(free_), to);
        const int w = work_;
        work_ = free_;
        free_ = backup_;
        backup_ = w;
    }
    fs::path root;

  private:
    int work_ = 0, backup_ = 1, free_ = 2;
};

// The editor's save: the prepared copy becomes the new copy by one rename. The save is not
// part of what is timed, and like the real editor's save it goes through the file services,
// which keep the path service's folder tables in step.
class LinkingEditor : public EditorPort {
  public:
    LinkingEditor(const FileScene& s, benchmark::State& st) : s_(s), st_(st) {}
    void command(int32_t) override {}
    void LoadMix(const std::string&) override {}
    bool SaveMix(const std::string&) override {
        st_.PauseTiming();
        const auto from = sys::fromNative(s_.spare().string()), to = sys::fromNative(s_.fresh().string());
        const bool saved = from && to && sys::renameFile(*from, *to, true);
        st_.ResumeTiming();
        return saved;
    }

  private:
    const FileScene& s_;
    benchmark::State& st_;
};

void BM_EditorBefehlFiles(benchmark::State& st) {
    FileScene s;
    QuietWorld w;
    LinkingEditor editor(s, st);
    EffectSampleState sample;
    EditorHost host{w, editor, sample};
    for (auto _ : st) {
        st.PauseTiming();
        s.prepareNext(s.spare());
        st.ResumeTiming();
        host.EditorBefehl(359);
    }
}
BENCHMARK(BM_EditorBefehlFiles);

// The reference: two plain renames (work -> backup, new -> work) of the same 50 MB file.
void BM_TwoRenames(benchmark::State& st) {
    FileScene s;
    for (auto _ : st) {
        st.PauseTiming();
        s.prepareNext(s.fresh());
        st.ResumeTiming();
        std::rename(s.work().c_str(), s.backup().c_str());
        std::rename(s.fresh().c_str(), s.work().c_str());
    }
}
BENCHMARK(BM_TwoRenames);

}  // namespace
}  // namespace yx::wave_editor
