// The Hyper and scratch hosts against bare calls through the component model, each a ratio
// measured in the same run (ratio_to_reference, bench/gui/bench_ratio.h):
//   BM_NeuerBlockRatio    one block step of the Hyper player (the heaviest path: a note
//                         followed by a stop while recording), with the studio hosted by the
//                         real adapter on the headless windows layer and the step module
//                         created through the tool switch, both stand-ins behind dispatch,
//                         against the same studio and module calls made directly by id
//                         (target <= 1.5); block_share is one step's time as a share of the
//                         4725-sample block (107 ms) it must fit in;
//   BM_ScratchRelayRatio  one report of the scratch module through the scratch server to the
//                         host's form (module -> server's relay form -> host's EventFunction),
//                         against one bare EventFunction call by id (target <= 2).
// Each round is 10000 steps or reports.
#include <benchmark/benchmark.h>

#include <string>

#include "app/playback/ports_real.h"
#include "app/playback/tools/hyper_host.h"
#include "bench/gui/bench_ratio.h"
#include "outside/Scratch_DLL/scratch_server.h"
#include "platform/gui/gui.h"
#include "app/playback/tools/testing/recording_tool_neighbours.h"

namespace {

using namespace yx;
namespace ids = playback::studio_ids;

constexpr int kRounds = 10000;

// The effect studio behind dispatch: the members a block step calls, by the control's ids,
// each only counted.
class CountingStudio : public com::Dispatchable<CountingStudio> {
  public:
    static void describe(com::ClassBuilder<CountingStudio>& c) {
        c.names("_DYx_dspkern");
        c.method<&CountingStudio::SetMasterVolume>(ids::SetMasterVolume, "SetMasterVolume", {"lVolume"});
        c.method<&CountingStudio::PlaybackPrepareRestart>(ids::PlaybackPrepareRestart, "PlaybackPrepareRestart",
                                                          {"bPrepare"});
        c.method<&CountingStudio::SetPitchTone>(ids::SetPitchTone, "SetPitchTone", {"iHalftone"});
        c.method<&CountingStudio::PlaybackPrepareStop>(ids::PlaybackPrepareStop, "PlaybackPrepareStop");
    }
    void SetMasterVolume(int32_t v) { calls += v >= 0 ? 1 : 0; }
    void PlaybackPrepareRestart(com::Bool32 b) { calls += b ? 1 : 0; }
    void SetPitchTone(int16_t t) { calls += t > -100 ? 1 : 0; }
    void PlaybackPrepareStop() { ++calls; }
    int64_t calls = 0;
};

// The step module behind dispatch: GetMatrixWert answers a note (12) and a stop (-3) in
// turn, so every block step takes its heaviest path.
class StepModule : public com::Dispatchable<StepModule> {
  public:
    static void describe(com::ClassBuilder<StepModule>& c) {
        c.names("_Yaxo_main");
        c.method<&StepModule::GetMatrixWert>(playback::module_member::GetMatrixWert, "GetMatrixWert",
                                             {"position"});
        c.method<&StepModule::YaxoLoop>(playback::module_member::YaxoLoop, "YaxoLoop");
    }
    int32_t GetMatrixWert(int32_t) {
        ++calls;
        return (next_ = !next_) ? 12 : -3;
    }
    com::VBool YaxoLoop() { return com::VBool{true}; }
    int64_t calls = 0;

  private:
    bool next_ = false;
};

class HyperNeighbours : public playback::RecordingToolNeighbours {
  public:
    explicit HyperNeighbours(playback::EffectStudioPort& studio) : studio_(studio) {}
    kit::Status createObject(std::string_view, com::Ref<com::Object>& out) override {
        out = module;
        return kit::Status::ok();
    }
    int32_t fileVersion(const std::string&) override { return 1002391; }
    playback::EffectStudioPort& effectStudio() override { return studio_; }
    bool hyperPlayerRunning() override { return true; }
    bool effectPlayerRunning() override { return true; }
    com::Ref<StepModule> module = com::makeRef<StepModule>();

  private:
    playback::EffectStudioPort& studio_;
};

void BM_NeuerBlockRatio(benchmark::State& state) {
    if (!gui::initialize(gui::BackendKind::Headless)) {
        state.SkipWithError("no headless windows layer");
        return;
    }
    {
        com::Ref<CountingStudio> studioObject = com::makeRef<CountingStudio>();
        playback::EffectStudioControl studio(studioObject);
        HyperNeighbours n(studio);
        playback::ToolSwitch tools(n);
        tools.AktiviereHyper();
        tools.state().HyperAufnahme = true;
        playback::HyperHost hyper(tools, n);
        if (!studio.present() || !tools.module(playback::Tool::Hyper)) {
            state.SkipWithError("studio or module missing");
        } else {
            StepModule& module = *n.module;
            const com::DispId matrixId = playback::module_member::GetMatrixWert;
            int64_t studioCalls = 0, moduleCalls = 0;
            int64_t refStudio = 0, refModule = 0;
            bench::runWithReference(
                state,
                [&] {
                    const int64_t s0 = studioObject->calls, m0 = module.calls;
                    for (int i = 0; i < kRounds; ++i) hyper.NeuerBlock(i);
                    studioCalls += studioObject->calls - s0;
                    moduleCalls += module.calls - m0;
                },
                [&] {
                    const int64_t s0 = studioObject->calls, m0 = module.calls;
                    for (int i = 0; i < kRounds; ++i) {
                        // What the step calls: two matrix values, then the note, the
                        // restart at the stop and the recording's stop.
                        com::Value a, b;
                        (void)com::call(module, matrixId, &a, int32_t{i + 1});
                        (void)com::call(module, matrixId, &b, int32_t{i + 2});
                        (void)com::call(*studioObject, ids::SetMasterVolume, nullptr, int32_t{1000});
                        (void)com::call(*studioObject, ids::SetPitchTone, nullptr, int16_t{0});
                        (void)com::call(*studioObject, ids::PlaybackPrepareRestart, nullptr,
                                        com::detail::toValue(com::Bool32(true)));
                        (void)com::call(*studioObject, ids::SetMasterVolume, nullptr, int32_t{1000});
                        (void)com::call(*studioObject, ids::PlaybackPrepareStop, nullptr);
                    }
                    refStudio += studioObject->calls - s0;
                    refModule += module.calls - m0;
                });
            if (studioCalls != refStudio || moduleCalls != refModule)
                state.SkipWithError("the step and the reference made different calls");
            const double steps = static_cast<double>(state.iterations()) * kRounds;
            state.counters["studio_calls_per_step"] = steps > 0 ? studioCalls / steps : 0;
            state.counters["module_calls_per_step"] = steps > 0 ? moduleCalls / steps : 0;
            const double stepMs = state.counters["ms_per_op"] / kRounds;
            state.counters["us_per_step"] = stepMs * 1000.0;
            state.counters["block_share"] = stepMs / (playback::kHyperBlockSamples * 1000.0 / 44100.0);
        }
    }
    gui::shutdown();
}
BENCHMARK(BM_NeuerBlockRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

// The scratch module as far as a report needs: it keeps the com form the server hands it.
class ReportingModule : public com::Dispatchable<ReportingModule> {
  public:
    static void describe(com::ClassBuilder<ReportingModule>& c) {
        c.names("_Yaxo_main");
        c.method<&ReportingModule::SetComForm>(1, "SetComForm", {"ComForm"});
    }
    void SetComForm(com::Ref<com::Object>& f) { form = f; }
    com::Ref<com::Object> form;
};

// The host's form: its EventFunction only counts.
class CountingForm : public com::Dispatchable<CountingForm> {
  public:
    static void describe(com::ClassBuilder<CountingForm>& c) {
        c.names("_HostForm");
        c.method<&CountingForm::EventFunction>(playback::host_form::EventFunction, "EventFunction",
                                               {"befehl", "value1", "value2"});
    }
    void EventFunction(std::string& command, std::string&, std::string&) { calls += command.empty() ? 0 : 1; }
    int64_t calls = 0;
};

void BM_ScratchRelayRatio(benchmark::State& state) {
    com::Ref<ReportingModule> module = com::makeRef<ReportingModule>();
    com::Ref<scratchserver::ScratchServer> server = com::makeRef<scratchserver::ScratchServer>(
        [module](com::Ref<com::Object>& out) {
            out = module;
            return com::Status::ok();
        });
    com::Ref<CountingForm> hostForm = com::makeRef<CountingForm>();
    com::Ref<CountingForm> bareForm = com::makeRef<CountingForm>();
    com::Ref<com::Object> formRef = hostForm;
    server->SetComForm(formRef);
    server->HyperStart();  // creates the module, which receives the relay form
    if (!module->form) {
        state.SkipWithError("the module has no com form");
        return;
    }
    com::Object& relayForm = *module->form;
    // The module looks its form's EventFunction up once, as the module library does.
    com::DispId relayEventId = com::kDispIdUnknown;
    if (relayForm.idOfName("EventFunction", relayEventId).isFailed()) {
        state.SkipWithError("the relay form has no EventFunction");
        return;
    }
    bench::runWithReference(
        state,
        [&] {
            for (int i = 0; i < kRounds; ++i) {
                com::Value args[3] = {com::Value("YaxoBefehl"), com::Value("playscratch"), com::Value("1")};
                (void)relayForm.invoke(relayEventId, com::Method, args, nullptr);
            }
        },
        [&] {
            for (int i = 0; i < kRounds; ++i) {
                com::Value args[3] = {com::Value("YaxoBefehl"), com::Value("playscratch"), com::Value("1")};
                (void)bareForm->invoke(playback::host_form::EventFunction, com::Method, args, nullptr);
            }
        });
    if (hostForm->calls != bareForm->calls) state.SkipWithError("not every report reached the host");
    state.counters["ns_per_report"] = state.counters["ms_per_op"] * 1e6 / kRounds;
}
BENCHMARK(BM_ScratchRelayRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
