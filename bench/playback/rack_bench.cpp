// The effect rack's set-up and the wave editor host's file side, each against a plain
// reference over the same data in the same run. EffektStudioInit on a realistic store A of
// about 10 KB (the control and the page are no-ops, sleeps included) against the same New
// and Get calls on the store alone; EditorBefehl's deletes and renames on a 50 MB work file
// (the editor's save links the file into place, so nothing is written, and is left out of
// the time) against two plain renames of the same files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/playback/editor_host.h"
#include "bench/playback/quiet_studio.h"
#include "app/playback/effect_rack.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "app/playback/testing/recording_effect_rack.h"

namespace yx::playback {
namespace {

namespace fs = std::filesystem;

class QuietWorld : public RecordingRackNeighbours {
  public:
    bool pageShown(int32_t bit) override { return bit == core::pageBitNumber(core::PageBit::Effect); }
    void setElement(int32_t, int16_t) override {}
    void Textanzeige(std::string_view, std::string_view) override {}
    void setEqBand(int32_t, double) override {}
    void sleepMs(int32_t) override {}
    void pointerBusy(bool) override {}
    void AllStop(std::string_view) override {}
    void clearOpenedFile() override {}
    std::string workFile() override { return "c:\\temp\\zul32pb.tmp"; }
    std::string workFileNew() override { return "c:\\temp\\zul33pb.tmp"; }
    std::string workFileBackup() override { return "c:\\temp\\zul34pb.tmp"; }
};

using bench::QuietStudio;

// A store A as a user's library state carries it: the rack's keys among ~300 others.
std::string realisticStoreA() {
    ParameterStore s;
    for (int i = 0; s.text().size() < 10000; ++i) s.New("K_SETTING_" + std::to_string(i), std::to_string(i * 37));
    return s.text();
}

void BM_EffektStudioInit(benchmark::State& st) {
    QuietWorld w;
    QuietStudio fx;
    ParameterStores stores;
    stores.Einstellungen.setText(realisticStoreA());
    EffectSampleState sample;
    EffectRack rack{w, fx, stores, sample};
    rack.EffektStudioInit();  // the defaults are in from now on, as after the first showing
    for (auto _ : st) rack.EffektStudioInit();
}
BENCHMARK(BM_EffektStudioInit);

// The reference: the same keys read (and offered as defaults) on the store alone.
void BM_StoreCallsAlone(benchmark::State& st) {
    ParameterStores stores;
    stores.Einstellungen.setText(realisticStoreA());
    static const char* keys[] = {"EQ", "EQ0", "EQ1", "EQ2", "EQ3", "EQ4", "EQ5", "EQ6", "EQ7", "EQ8", "EQ9",
                                 "K_SFX_ECHOTIME", "K_SFX_ECHOFEEDBACK", "K_SFX_ECHOVOLUME", "K_SFX_OVERFILTER",
                                 "K_SFX_OVERDRIVE", "K_CHORUSCOLOR", "K_CHORUSVOLUME", "Echo", "Over", "Chorus",
                                 "Midsweep", "Hall", "EchoType", "RevNum", "K_EFFECTTRANSPOSE", "K_EFFECTVOLUME"};
    for (const char* k : keys) stores.NeueEinstellung(k, "1");
    for (auto _ : st) {
        size_t n = 0;
        for (const char* k : keys) {
            stores.NeueEinstellung(k, "1");
            n += stores.GetEinstellung(k).size();
        }
        for (int i = 0; i < 12; ++i) n += stores.GetEinstellung(keys[11 + (i % 7)]).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_StoreCallsAlone);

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
}  // namespace yx::playback
