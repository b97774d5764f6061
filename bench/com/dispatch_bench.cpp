// Cost of calling an automation object: by dispatch id, and by name as the module library
// calls its host's EventFunction on every drag tick, against a direct virtual call of the
// same member. The ratio counters divide the dispatch time by the direct time, measured
// back to back in one loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/com/dispatch.h"

namespace {

using namespace yx::com;

// The plain reference: the same members behind a virtual interface.
class Direct {
  public:
    virtual ~Direct() = default;
    virtual int32_t add(int16_t a, int16_t b) = 0;
    virtual void eventFunction(const std::string& b, const std::string& v1, const std::string& v2) = 0;
};

// Target registers itself through describe and also implements Direct, so one object with the same
// member bodies serves both the dispatched and the virtual calls, and only the call path differs.
class Target : public Dispatchable<Target>, public Direct {
  public:
    // Add gets id 1 and EventFunction id 2, each with its argument names; ids 3 to 59 reuse add
    // under filler names, so the table holds 59 entries instead of two.
    static void describe(ClassBuilder<Target>& c) {
        c.names("_Target");
        c.method<&Target::add>(1, "Add", {"a", "b"});
        c.method<&Target::eventFunction>(2, "EventFunction", {"befehl", "value1", "value2"});
        for (int i = 3; i < 60; ++i) c.method<&Target::add>(i, "Filler" + std::to_string(i));  // a realistic table size
    }
    // Returns the running total, not a + b alone: add(1, 3) twice returns 4, then 8.
    int32_t add(int16_t a, int16_t b) override { return sum += a + b; }
    // Adds the three string lengths; the strings the benchmarks pass add 10 + 6 + 4 = 20 per call.
    void eventFunction(const std::string& b, const std::string& v1, const std::string& v2) override {
        sum += static_cast<int32_t>(b.size() + v1.size() + v2.size());
    }
    int32_t sum = 0;
};

// One Target per process, made on first use and held by the static Ref, so every benchmark calls
// the same object and its sum keeps growing across them.
Target& target() {
    static Ref<Target> t = makeRef<Target>();
    return *t;
}

// i & 0xFF keeps the first argument in 0..255 so it fits int16_t and still changes per call; i =
// 300 passes 44.
void directAdd(Direct* d, int i) { benchmark::DoNotOptimize(d->add(static_cast<int16_t>(i & 0xFF), 3)); }
void byIdAdd(Object* o, int i) {
    Value args[2] = {Value(static_cast<int16_t>(i & 0xFF)), Value(int16_t{3})};
    Value r;
    // Id 1 is the id describe gave Add.
    benchmark::DoNotOptimize(o->invoke(1, Method, args, &r));
}
void byNameAdd(Object* o, int i) {
    Value args[2] = {Value(static_cast<int16_t>(i & 0xFF)), Value(int16_t{3})};
    Value r;
    benchmark::DoNotOptimize(callByName(*o, "add", args, &r));
}
void directEvent(Direct* d, int) {
    // The three std::string temporaries are built on every call, so the direct reference also pays
    // for building the strings.
    d->eventFunction(std::string("YaxoBefehl"), std::string("Slider"), std::string("0.25"));
}
void byNameEvent(Object* o, int) {
    // Unlike byNameAdd, no result Value is passed, since EventFunction returns nothing.
    Value args[3] = {Value("YaxoBefehl"), Value("Slider"), Value("0.25")};
    benchmark::DoNotOptimize(callByName(*o, "EventFunction", args));
}

void BM_DirectVirtualAdd(benchmark::State& state) {
    Direct* d = &target();
    // Hiding the pointer keeps the compiler from learning the dynamic type and turning the virtual
    // call into a direct one.
    benchmark::DoNotOptimize(d);
    int i = 0;
    for (auto _ : state) directAdd(d, ++i);
}
BENCHMARK(BM_DirectVirtualAdd);

void BM_ByIdAdd(benchmark::State& state) {
    Object* o = &target();
    int i = 0;
    for (auto _ : state) byIdAdd(o, ++i);
}
BENCHMARK(BM_ByIdAdd);

void BM_ByNameAdd(benchmark::State& state) {
    Object* o = &target();
    int i = 0;
    for (auto _ : state) byNameAdd(o, ++i);
}
BENCHMARK(BM_ByNameAdd);

void BM_ByNameEventFunction(benchmark::State& state) {
    Object* o = &target();
    // byNameEvent ignores its int argument, so 0 is passed.
    for (auto _ : state) byNameEvent(o, 0);
}
BENCHMARK(BM_ByNameEventFunction);

// Blocks of 1000 calls of each kind, timed back to back.
void BM_Ratios(benchmark::State& state) {
    // Each iteration runs the five blocks of kBlock calls in the same fixed order.
    constexpr int kBlock = 1000;
    Direct* d = &target();
    Object* o = &target();
    benchmark::DoNotOptimize(d);
    // Seconds per kind, summed over all iterations.
    double direct = 0, byId = 0, byName = 0, directEv = 0, nameEv = 0;
    auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) directAdd(d, i);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) byIdAdd(o, i);
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) byNameAdd(o, i);
        auto t3 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) directEvent(d, i);
        auto t4 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) byNameEvent(o, i);
        auto t5 = std::chrono::steady_clock::now();
        direct += secs(t0, t1);
        byId += secs(t1, t2);
        byName += secs(t2, t3);
        directEv += secs(t3, t4);
        nameEv += secs(t4, t5);
    }
    // Calls per kind: with 50 iterations, 50000 calls; 0.002 s of by-id time then gives 40 ns.
    double calls = static_cast<double>(state.iterations()) * kBlock;
    state.counters["id_ns"] = byId / calls * 1e9;
    state.counters["name_ns"] = byName / calls * 1e9;
    state.counters["event_by_name_ns"] = nameEv / calls * 1e9;
    // A zero reference time gives a ratio of 0 instead of a division by zero.
    state.counters["id_over_direct"] = direct > 0 ? byId / direct : 0;
    state.counters["name_over_direct"] = direct > 0 ? byName / direct : 0;
    // The event ratio divides by the direct event block, not the direct add block.
    state.counters["event_name_over_direct"] = directEv > 0 ? nameEv / directEv : 0;
}
BENCHMARK(BM_Ratios)->Unit(benchmark::kMicrosecond);

}  // namespace
