// The effect rack's set-up against a plain reference over the same data in the same run:
// EffektStudioInit on a realistic store A of about 10 KB (the control and the page are
// no-ops, sleeps included) against the same New and Get calls on the store alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/playback/quiet_studio.h"
#include "app/playback/effect_rack.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "app/playback/testing/recording_effect_rack.h"

namespace yx::playback {
namespace {

using bench::QuietStudio;
using bench::QuietWorld;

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

}  // namespace
}  // namespace yx::playback
