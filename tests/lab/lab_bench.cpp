// What the lab's measurement costs: the hop counter per step beside the step and frame it
// follows, and a new measurement (the bottoms and the escape theory) by the number of wells.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/hop_counter.h"
#include "simulation/parameters.h"

namespace {

// The page's goal setting: 64 wells, depth 4, noise 1.6, with range(0) particles, run for a
// while so that the particles are spread over the wells and their slopes as they are in a lesson.
struct Lesson {
  State state;
  std::unique_ptr<FrameReadings> readings = std::make_unique<FrameReadings>();
  std::unique_ptr<HopCounter> counter = std::make_unique<HopCounter>();

  explicit Lesson(int32_t particles, int32_t wells = 64) {
    core::start(state);
    setParticleCount(state, particles);
    setWellCount(state, wells);
    setWellDepth(state, 4.0);
    setNoiseLevel(state, 1.6);
    writeFrame(state, *readings);
    for (int32_t n = 0; n < 2000; n++) stepAndFrame();
    counter->restart(state);
  }
  void stepAndFrame() {
    core::step(state);
    writeFrame(state, *readings);
  }
};

// Positions after each of 256 steps, replayed into the state: the counter sees real motion.
struct Recorded {
  Lesson lesson;
  std::vector<std::vector<double>> positions;
  explicit Recorded(int32_t particles) : lesson(particles) {
    for (int32_t n = 0; n < 256; n++) {
      lesson.stepAndFrame();
      positions.emplace_back(lesson.state.positions.storage, lesson.state.positions.storage + particles);
    }
  }
  void replay(size_t n) {
    const std::vector<double>& p = positions[n % positions.size()];
    std::memcpy(lesson.state.positions.storage, p.data(), p.size() * sizeof(double));
  }
};

void StepAndFrame(benchmark::State& bench) {
  Lesson lesson(static_cast<int32_t>(bench.range(0)));
  for (auto _ : bench) lesson.stepAndFrame();
}

// The replay alone, to take from the next.
void ReplayOnly(benchmark::State& bench) {
  Recorded recorded(static_cast<int32_t>(bench.range(0)));
  size_t n = 0;
  for (auto _ : bench) {
    recorded.replay(n++);
    benchmark::ClobberMemory();
  }
}

void ReplayAndObserve(benchmark::State& bench) {
  Recorded recorded(static_cast<int32_t>(bench.range(0)));
  size_t n = 0;
  for (auto _ : bench) {
    recorded.replay(n++);
    recorded.lesson.counter->observe(recorded.lesson.state);
  }
  benchmark::DoNotOptimize(recorded.lesson.counter->figures().hops);
}

// A new measurement: the bottoms found and every well's escape rate computed.
void Restart(benchmark::State& bench) {
  Lesson lesson(200, static_cast<int32_t>(bench.range(0)));
  for (auto _ : bench) lesson.counter->restart(lesson.state);
  benchmark::DoNotOptimize(lesson.counter->figures().theory);
}

BENCHMARK(StepAndFrame)->Arg(200)->Arg(1000);
BENCHMARK(ReplayOnly)->Arg(200)->Arg(1000);
BENCHMARK(ReplayAndObserve)->Arg(200)->Arg(1000);
BENCHMARK(Restart)->Arg(4)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
