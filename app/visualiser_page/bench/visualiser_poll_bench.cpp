// AnimatorZustandAbfragen with no change in the visualiser: the host's poll through a port
// that asks the visualiser object "IsStateChanged" by its dispatch id, as the running
// program's port does, against that one call made directly on the same object
// (ratio_to_reference, target <= 1.5). Each round is 100000 polls.
#include <benchmark/benchmark.h>

#include "app/core/animator_dispatch.h"
#include "app/visualiser_page/visualiser_host.h"
#include "bench/gui/bench_ratio.h"
#include "platform/com/dispatch.h"
#include "app/visualiser_page/testing/recording_visualiser_host.h"

namespace {

using namespace yx;

constexpr int kPolls = 100000;
constexpr com::DispId kIsStateChangedId = core::animator::IsStateChanged;

// The visualiser object as far as the poll sees it: nothing changed.
class IdleVisualiser : public com::Dispatchable<IdleVisualiser> {
  public:
    static void describe(com::ClassBuilder<IdleVisualiser>& c) {
        c.names("_DYx_AnimOcx2");
        c.method<&IdleVisualiser::isStateChanged>(kIsStateChangedId, "IsStateChanged");
    }
    int32_t isStateChanged() { return ++asked_ > 0 ? 0 : 1; }

  private:
    int64_t asked_ = 0;
};

class PollPort : public visualiser_page::RecordingVisualiserHostPort {
  public:
    explicit PollPort(com::Object& front) : front_(front) {}
    bool IsStateChanged() override {
        com::Value r;
        return com::call(front_, kIsStateChangedId, &r).isOk() && r.variant().longOr(0) != 0;
    }

  private:
    com::Object& front_;
};

void BM_VisualiserPollRatio(benchmark::State& state) {
    auto front = com::makeRef<IdleVisualiser>();
    PollPort port(*front);
    visualiser_page::VisualiserHost host(port.ports());
    int64_t changed = 0;
    bench::runWithReference(
        state,
        [&] {
            for (int i = 0; i < kPolls; ++i) host.AnimatorZustandAbfragen();
        },
        [&] {
            for (int i = 0; i < kPolls; ++i) {
                com::Value r;
                (void)com::call(*front, kIsStateChangedId, &r);
                changed += r.variant().longOr(0);
            }
        });
    benchmark::DoNotOptimize(changed);
    state.counters["ns_per_poll"] = state.counters["ms_per_op"] * 1e6 / kPolls;
}
BENCHMARK(BM_VisualiserPollRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
