// The host side of the tool protocol against bare calls by dispatch id, measured back to back
// in blocks within one run: one event from a module through its form's EventFunction to its
// routed action, against one call of an EventFunction that does nothing; and the host side of
// one tick with all four tools shown, against four YaxoLoop calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/playback/tools/tool_switch.h"
#include "app/playback/tools/testing/recording_tool_neighbours.h"

namespace {

using namespace yx;
using playback::Tool;
using playback::ToolForm;

// A module with the members a tick calls, each doing nothing.
class QuietModule : public com::Dispatchable<QuietModule> {
  public:
    static void describe(com::ClassBuilder<QuietModule>& c) {
        c.names("_QuietModule");
        c.method<&QuietModule::YaxoLoop>(playback::module_member::YaxoLoop, "YaxoLoop");
        c.method<&QuietModule::HyperSchleife>(playback::scratch_member::HyperSchleife, "HyperSchleife");
        c.method<&QuietModule::SetFocus>(playback::scratch_member::SetFocus, "SetFocus");
        c.method<&QuietModule::Version>(playback::module_member::Version, "Version");
        c.method<&QuietModule::ModulBefehl>(playback::module_member::ModulBefehl, "ModulBefehl",
                                            {"befehl", "befehlvalue"})
            .defaults({""});
    }
    com::VBool YaxoLoop() { return com::VBool{true}; }
    void HyperSchleife() {}
    void SetFocus() {}
    int32_t Version() { return 1002391; }
    void ModulBefehl(std::string&, std::string&) {}
};

// A form whose EventFunction does nothing: the bare call's reference.
class EmptyForm : public com::Dispatchable<EmptyForm> {
  public:
    static void describe(com::ClassBuilder<EmptyForm>& c) {
        c.names("_EmptyForm");
        c.method<&EmptyForm::EventFunction>(playback::host_form::EventFunction, "EventFunction",
                                            {"befehl", "value1", "value2"});
    }
    void EventFunction(std::string&, std::string&, std::string&) {}
};

// Neighbours that only count what the routed actions reach.
class CountingNeighbours : public playback::RecordingToolNeighbours {
  public:
    void HypEffekte(const std::string&, const std::string&, const std::string&) override { ++effects; }
    void AllStop(std::string_view) override { ++stops; }
    kit::Status createObject(std::string_view, com::Ref<com::Object>& out) override {
        out = com::makeRef<QuietModule>();
        return kit::Status::ok();
    }
    int32_t fileVersion(const std::string&) override { return 1002391; }
    long effects = 0, stops = 0;
};

struct Setup {
    CountingNeighbours n;
    playback::ToolSwitch sw{n};
    com::Ref<EmptyForm> empty = com::makeRef<EmptyForm>();
    com::Ref<QuietModule> bare = com::makeRef<QuietModule>();
    Setup() {
        sw.AktiviereHyper();
        sw.AktiviereRobot();
        sw.AktiviereBild();
        sw.setScratchObject(com::makeRef<QuietModule>());
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// What a module does to report a word: a call by the form's EventFunction id (which the
// module library looks up once per form) with three string variables.
void routedEvent(Setup& s) {
    com::Value args[3] = {com::Value("YaxoBefehl"), com::Value("Buttonpressed"), com::Value("STOP")};
    benchmark::DoNotOptimize(
        s.sw.form(ToolForm::Hyper).invoke(playback::host_form::EventFunction, com::Method, args, nullptr));
}
void bareEvent(Setup& s) {
    com::Value args[3] = {com::Value("YaxoBefehl"), com::Value("Buttonpressed"), com::Value("STOP")};
    benchmark::DoNotOptimize(s.empty->invoke(playback::host_form::EventFunction, com::Method, args, nullptr));
}
void hostTick(Setup& s) {
    for (Tool t : {Tool::Hyper, Tool::Robot, Tool::Scratch, Tool::Vocoder}) s.sw.mainLoop(t);
}
void bareTick(Setup& s) {
    for (int i = 0; i < 4; ++i)
        benchmark::DoNotOptimize(s.bare->invoke(playback::module_member::YaxoLoop, com::Method, {}, nullptr));
}

void BM_RoutedEvent(benchmark::State& state) {
    for (auto _ : state) routedEvent(setup());
}
BENCHMARK(BM_RoutedEvent);

void BM_HostTick(benchmark::State& state) {
    for (auto _ : state) hostTick(setup());
}
BENCHMARK(BM_HostTick);

void BM_Ratios(benchmark::State& state) {
    constexpr int kBlock = 1000;
    Setup& s = setup();
    double routed = 0, bare = 0, tick = 0, loops = 0;
    auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) routedEvent(s);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) bareEvent(s);
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) hostTick(s);
        auto t3 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) bareTick(s);
        auto t4 = std::chrono::steady_clock::now();
        routed += secs(t0, t1);
        bare += secs(t1, t2);
        tick += secs(t2, t3);
        loops += secs(t3, t4);
    }
    const double calls = static_cast<double>(state.iterations()) * kBlock;
    state.counters["event_ns"] = routed / calls * 1e9;
    state.counters["event_over_bare_call"] = bare > 0 ? routed / bare : 0;
    state.counters["tick_ns"] = tick / calls * 1e9;
    state.counters["tick_over_four_loops"] = loops > 0 ? tick / loops : 0;
    benchmark::DoNotOptimize(s.n.effects);
}
BENCHMARK(BM_Ratios)->Unit(benchmark::kMicrosecond);

}  // namespace
