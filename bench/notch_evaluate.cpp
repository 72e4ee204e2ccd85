// Cost of one pointer event through the open/close decision, in its two common cases.
#include "AllocationCounter.h"
#include "Notch/NotchController.h"
#include "support/FakePlatform.h"

#include <benchmark/benchmark.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

struct Fixture {
    FakePlatform fx;
    std::shared_ptr<NotchController> controller;
    Fixture()
    {
        fx.settings.stored = {{"welcomed", "true"}, {"autostartConfigured", "true"}};
        controller = NotchController::create(fx.platform());
        controller->start();
        fx.queue.runPending();
    }
};

void run(benchmark::State& state, Fixture& f)
{
    const long before = allocationCount();
    for (auto _ : state) {
        f.controller->evaluate(MouseEventKind::MouseMoved);
        benchmark::ClobberMemory();
    }
    state.counters["allocations/event"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void EvaluateClosedOutsideTheZone(benchmark::State& state)
{
    Fixture f;
    f.fx.pointer.at = {100, 100};
    run(state, f);
}

void EvaluateOpenInsideTheSheet(benchmark::State& state)
{
    Fixture f;
    f.fx.pointer.at = {720, 895};
    f.controller->evaluate(MouseEventKind::MouseMoved);  // opens
    f.fx.pointer.at = {720, 800};
    run(state, f);
}

// Reference in the same run: one virtual call and a rectangle test, the least any decision can cost.
void ReferencePointerReadAndContains(benchmark::State& state)
{
    Fixture f;
    const Rect zone = f.controller->closedHoverZone();
    const Pointer& pointer = f.fx.pointer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zone.contains(*pointer.location()));
    }
}

}  // namespace

BENCHMARK(EvaluateClosedOutsideTheZone);
BENCHMARK(EvaluateOpenInsideTheSheet);
BENCHMARK(ReferencePointerReadAndContains);
BENCHMARK_MAIN();
