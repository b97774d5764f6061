// The dispatcher's cost per command against the one host call it must make, and the cost of
// an event raised while events are off against the cheapest call by dispatch id. Each ratio is
// measured back to back in blocks within one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"

namespace {

using namespace yx;
using namespace yx::module;

struct Setup {
    testing::RecordedContext recorded;
    ModuleContext& ctx = recorded.ctx;
    com::Ref<Yaxo_main> obj = com::makeRef<Yaxo_main>(ctx);
    com::Ref<testing::FakeHostForm> form = com::makeRef<testing::FakeHostForm>();
    long handled = 0;
    com::DispId formEventId = com::kDispIdUnknown;
    Setup() {
        (void)form->idOfName("EventFunction", formEventId);
        com::Ref<com::Object> self(obj);
        obj->InstanzUebergabe(self);
        com::Ref<com::Object> f(form);
        obj->SetComForm(f);
        obj->sendEvents = true;
        // The first and a late row of the table, each with a handler that only counts.
        for (const char* w : {"livescratchkey", "setvocodercontour"})
            ctx.registry.registerCommand(w, [this](ModuleContext&, const std::string&, kit::Long, kit::Long) { ++handled; });
        form->events.reserve(1);
    }
    ~Setup() { ctx.ModulInstanz.reset(); }
};

Setup& setup() {
    static Setup s;
    return s;
}

void command(Setup& s, const char* word) {
    std::string command = word;
    BefehlAusfuehren(s.ctx, command, "value");
    s.form->events.clear();
}
// The same report as the command makes, as one bare call of the form's EventFunction by the
// id the module library looks up once per form.
void reportAlone(Setup& s, const char* word) {
    com::Value args[3] = {com::Value("YaxoBefehl"), com::Value(word), com::Value("value")};
    benchmark::DoNotOptimize(s.form->invoke(s.formEventId, com::Method, args, nullptr));
    s.form->events.clear();
}
// The host passes its own string variables by reference: they exist before the call.
void gatedEvent(Setup& s) {
    static com::Value args[3] = {com::Value("YaxoBefehl"), com::Value("livescratchkey"), com::Value("value")};
    benchmark::DoNotOptimize(s.obj->invoke(yaxo_main::EventAusloesen, com::Method, args, nullptr));
}
// The class's own empty member, SpeedTest.
void emptyMember(Setup& s) {
    benchmark::DoNotOptimize(s.obj->invoke(yaxo_main::SpeedTest, com::Method, {}, nullptr));
}

void BM_EarlyWord(benchmark::State& state) {
    for (auto _ : state) command(setup(), "LiveScratchKey");
}
BENCHMARK(BM_EarlyWord);

void BM_LateWord(benchmark::State& state) {
    for (auto _ : state) command(setup(), "SetVocoderContour");
}
BENCHMARK(BM_LateWord);

void BM_ReportAlone(benchmark::State& state) {
    for (auto _ : state) reportAlone(setup(), "LiveScratchKey");
}
BENCHMARK(BM_ReportAlone);

void BM_Ratios(benchmark::State& state) {
    constexpr int kBlock = 1000;
    Setup& s = setup();
    double early = 0, late = 0, reportEarly = 0, reportLate = 0, gated = 0, empty = 0;
    auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        s.obj->sendEvents = true;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) command(s, "LiveScratchKey");
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) reportAlone(s, "LiveScratchKey");
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) command(s, "SetVocoderContour");
        auto t3 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) reportAlone(s, "SetVocoderContour");
        auto t4 = std::chrono::steady_clock::now();
        s.obj->sendEvents = false;
        for (int i = 0; i < kBlock; ++i) gatedEvent(s);
        auto t5 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) emptyMember(s);
        auto t6 = std::chrono::steady_clock::now();
        early += secs(t0, t1);
        reportEarly += secs(t1, t2);
        late += secs(t2, t3);
        reportLate += secs(t3, t4);
        gated += secs(t4, t5);
        empty += secs(t5, t6);
    }
    double calls = static_cast<double>(state.iterations()) * kBlock;
    state.counters["early_ns"] = early / calls * 1e9;
    state.counters["report_ns"] = reportEarly / calls * 1e9;
    state.counters["early_over_report"] = reportEarly > 0 ? early / reportEarly : 0;
    state.counters["late_over_report"] = reportLate > 0 ? late / reportLate : 0;
    state.counters["late_over_early"] = early > 0 ? late / early : 0;
    state.counters["gated_event_over_empty_member"] = empty > 0 ? gated / empty : 0;
    benchmark::DoNotOptimize(s.handled);
}
BENCHMARK(BM_Ratios)->Unit(benchmark::kMicrosecond);

}  // namespace
