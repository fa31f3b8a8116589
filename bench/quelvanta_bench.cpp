// Side-by-side timings of the program's hot paths and of their plain forms, with a summary
// of medians and ratios at the end. Repetitions (--benchmark_repetitions) give the medians;
// the times are the thread's CPU time, which others' load on the machine disturbs least.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/landscape.h"
#include "simulation/pair_histogram.h"
#include "simulation/parameters.h"
#include "simulation/reference_on_program_state.h"
#include "simulation/screen_mapping.h"
#include "simulation/time_step.h"

namespace {

// A small generator of its own, so that the layouts do not move the program's random source.
class LayoutRandom {
 public:
  double uniform() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
  double gaussian() {
    const double u = 1.0 - uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
  }

 private:
  uint64_t state = 0x9e3779b97f4a7c15ULL;
};

// Particles sitting in the default wells (centres 20, 10, 0, -10) in runs of 25, the way the
// start puts them, each a little off its centre: the runs make consecutive samples of a row
// fall into the same bin, which is the hard case for one table.
void placeClustered(State& s, int32_t count) {
  LayoutRandom random;
  for (int32_t i = 0; i < count; i++) {
    const double centre = 20.0 - 10.0 * ((i / 25) % 4);
    s.positions[i] = centre + 0.2 * random.gaussian();
  }
}

// Particles anywhere in the shown range of the default wells, -16 to 24.
void placeSpread(State& s, int32_t count) {
  LayoutRandom random;
  for (int32_t i = 0; i < count; i++) s.positions[i] = -16.0 + 40.0 * random.uniform();
}

// Each benchmark runs on a simulation of its own, made before its timing starts: a State
// and what its frames keep from one to the next, the writes and the description (about
// 50 KB, not on the stack).
struct Simulation {
  State state;
  core::Frame frame{};
};

// Where the window would draw a frame: the frame's writes to the state and its description.
void drawHeadless(Simulation& s) {
  core::frame(s.state, s.frame);
  benchmark::DoNotOptimize(s.frame);
}

// Default wells with noise and depth: what a class sees after a few presses of D and V.
void setLiveState(Simulation& s, int32_t particles) {
  setWellCount(s.state, 4);
  setIrregularity(s.state, 0.0);
  setNoiseLevel(s.state, 0.8);
  setWellDepth(s.state, 2.0);
  setParticleCount(s.state, particles);
  placeClustered(s.state, particles);
  writeFrame(s.state, s.frame.readings);
}

void stepBenchmark(benchmark::State& state, int32_t particles) {
  const auto s = std::make_unique<Simulation>();
  setLiveState(*s, particles);
  int32_t sinceFrame = 0;
  for (auto _ : state) {
    stepSimulation(s->state);
    // A frame now and then keeps the drift current and the bins far from saturation.
    if (++sinceFrame == 16) {
      state.PauseTiming();
      writeFrame(s->state, s->frame.readings);
      sinceFrame = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void histogramBenchmark(benchmark::State& state, void (*count)(State&), void (*place)(State&, int32_t),
                        int32_t particles) {
  const auto s = std::make_unique<State>();
  setWellCount(*s, 4);
  setParticleCount(*s, particles);
  place(*s, particles);
  clearHistogram(*s);
  const int64_t rows = particles / 2 - 1;
  for (auto _ : state) {
    count(*s);
    benchmark::DoNotOptimize(s->histogram.storage);
    benchmark::ClobberMemory();
    clearHistogram(*s);
  }
  state.SetItemsProcessed(state.iterations() * rows * rows);
}

// The potential work of one frame without the drawing: the program's whole frame, its writes
// and its description (the curve points across the window, the gradient at every particle,
// the bars and texts), against the same curve points and particles summed over every well.
// A frame after a key that changed the landscape computes its curve; the frames that follow
// keep it.
void frameWithNewLandscape(Simulation& s) {
  s.frame.readings.curveInputs.known = false;
  drawHeadless(s);
}
void frameWithKeptLandscape(Simulation& s) { drawHeadless(s); }

void framePotentialFullSum(Simulation& simulation) {
  State& s = simulation.state;
  const CurveSpan shown = shownCurvePoints(s);
  for (int32_t k = shown.first; k <= shown.last; k++) {
    evaluatePotentialFullSum(s, curveAbscissa(s, k));
    benchmark::DoNotOptimize(s.potentialSum);
  }
  for (int32_t i = 0; i < s.particleCount; i++) {
    evaluatePotentialFullSum(s, s.positions[i]);
    s.gradients[i] = s.gradientSum;
  }
}

void frameBenchmark(benchmark::State& state, void (*frame)(Simulation&), int32_t wells) {
  const auto simulation = std::make_unique<Simulation>();
  State& s = simulation->state;
  setWellCount(s, wells);
  // One press of R: offsets in (-0.5, 0.5), drawn for this well count.
  setIrregularity(s, 1.0);
  setWellDepth(s, 2.0);
  setParticleCount(s, 200);
  LayoutRandom random;
  for (int32_t i = 0; i < s.particleCount; i++) {
    s.positions[i] = (s.leftEdge + 4.0) + (s.rightEdge - s.leftEdge) * random.uniform();
  }
  for (auto _ : state) {
    frame(*simulation);
    benchmark::ClobberMemory();
  }
  const CurveSpan shown = shownCurvePoints(s);
  state.SetItemsProcessed(state.iterations() *
                          (static_cast<int64_t>(shown.last) - shown.first + 1 + s.particleCount));
}

// Collects the CPU time per iteration of every repetition, for the medians of the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

  // The console shows the aggregates of repeated benchmarks and the single run of the others.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) shown.push_back(run);
    }
    ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      // Keyed by the registered name, without the suffixes that fixed iterations add.
      seconds[run.run_name.function_name].push_back(run.cpu_accumulated_time /
                                                    static_cast<double>(run.iterations));
    }
  }

  // Median seconds per iteration, or NaN when the benchmark did not run (a filter).
  double median(const std::string& name) const {
    const auto found = seconds.find(name);
    if (found == seconds.end() || found->second.empty()) return NAN;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  }

 private:
  std::map<std::string, std::vector<double>> seconds;
};

const int32_t stepParticles[] = {200, 1000};
const int32_t histogramParticles[] = {200, 1000};
const char* const layoutNames[] = {"clustered", "spread"};
void (*const layouts[])(State&, int32_t) = {placeClustered, placeSpread};

std::vector<int32_t> frameWellCounts() {
  std::vector<int32_t> counts;
  for (int32_t wells = 4; wells <= maxWellCount; wells *= 2) counts.push_back(wells);
  return counts;
}

std::string stepName(int32_t particles) { return "step/" + std::to_string(particles); }
std::string histogramName(const char* kind, const char* layout, int32_t particles) {
  return std::string("pair_histogram/") + kind + "/" + layout + "/" + std::to_string(particles);
}
std::string frameName(const char* kind, int32_t wells) {
  return std::string("frame_potential/") + kind + "/" + std::to_string(wells);
}

void registerAll() {
  for (int32_t particles : stepParticles) {
    benchmark::RegisterBenchmark(stepName(particles).c_str(), stepBenchmark, particles)
        ->Unit(benchmark::kMicrosecond);
  }
  for (int32_t particles : histogramParticles) {
    for (int layout = 0; layout < 2; layout++) {
      benchmark::RegisterBenchmark(histogramName("straightforward", layoutNames[layout], particles).c_str(),
                                   histogramBenchmark, countPairSeparationsStraightforward, layouts[layout],
                                   particles)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(histogramName("program", layoutNames[layout], particles).c_str(),
                                   histogramBenchmark, countPairSeparations, layouts[layout], particles)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (int32_t wells : frameWellCounts()) {
    benchmark::RegisterBenchmark(frameName("program", wells).c_str(), frameBenchmark, frameWithNewLandscape,
                                 wells)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(frameName("kept_curve", wells).c_str(), frameBenchmark,
                                 frameWithKeptLandscape, wells)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(frameName("full_sum", wells).c_str(), frameBenchmark, framePotentialFullSum,
                                 wells)
        ->Unit(benchmark::kMillisecond);
  }
}

// A figure, or "-" where a filter left its benchmark out.
std::string cell(double value, const char* format) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Only the rows and sections whose benchmarks ran: a filter leaves the others out.
void printSummary(const SummaryReporter& report) {
  std::printf("\nSummary: medians of the CPU time per call over the repetitions\n");
  bool header = false;
  for (int32_t particles : stepParticles) {
    const double step = report.median(stepName(particles));
    if (std::isnan(step)) continue;
    if (!header) std::printf("\nTime step (stepSimulation, default wells, noise 0.8, depth 2)\n");
    header = true;
    std::printf("  %4d particles: %10.1f us a step\n", particles, step * 1e6);
  }
  header = false;
  for (int32_t particles : histogramParticles) {
    for (const char* layout : layoutNames) {
      const double plain = report.median(histogramName("straightforward", layout, particles));
      const double fast = report.median(histogramName("program", layout, particles));
      if (std::isnan(plain) && std::isnan(fast)) continue;
      if (!header) {
        std::printf("\nPair histogram (countPairSeparations) against the straightforward loop\n");
        std::printf("  %-10s %9s %18s %12s %8s\n", "layout", "particles", "straightforward us", "program us",
                    "speed-up");
      }
      header = true;
      std::printf("  %-10s %9d %18s %12s %8s\n", layout, particles, cell(plain * 1e6, "%.1f").c_str(),
                  cell(fast * 1e6, "%.1f").c_str(), cell(plain / fast, "%.2fx").c_str());
    }
  }
  header = false;
  const double base = report.median(frameName("program", 4));
  for (int32_t wells : frameWellCounts()) {
    const double pruned = report.median(frameName("program", wells));
    const double kept = report.median(frameName("kept_curve", wells));
    const double full = report.median(frameName("full_sum", wells));
    if (std::isnan(pruned) && std::isnan(kept) && std::isnan(full)) continue;
    if (!header) {
      std::printf(
          "\nFrame's work: the program's whole frame, its writes and its description (the curve points "
          "across\n"
          "the window, 200 particles, the bars and texts), with its curve computed (after a key that "
          "changed\n"
          "the landscape) and kept (every frame after), against the same potentials summed over every "
          "well\n");
      std::printf("  %6s %12s %12s %14s %10s %16s\n", "wells", "program ms", "kept ms", "full sum ms",
                  "full/prog", "prog / prog(4)");
    }
    header = true;
    std::printf("  %6d %12s %12s %14s %10s %16s\n", wells, cell(pruned * 1e3, "%.3f").c_str(),
                cell(kept * 1e3, "%.3f").c_str(), cell(full * 1e3, "%.3f").c_str(),
                cell(full / pruned, "%.1fx").c_str(), cell(pruned / base, "%.2fx").c_str());
  }
  if (header) std::printf("  the goal: at most 1.5x from 4 to 1024 wells\n");
}

}  // namespace

// The reporter is ours, so the library's --benchmark_color does not reach it: colour only
// on a terminal, and never when the flag turns it off.
bool wantsColour(int argc, char** argv) {
  for (int k = 1; k < argc; k++) {
    const std::string arg = argv[k];
    if (arg == "--benchmark_color=false" || arg == "--benchmark_color=no" || arg == "--benchmark_color=0") {
      return false;
    }
  }
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term != nullptr && std::string(term) != "dumb";
}

int main(int argc, char** argv) {
  registerAll();
  const bool colour = wantsColour(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter(colour);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
