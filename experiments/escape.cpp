/*
 * Measures how long particles take to get from the middle well's bottom to a neighbouring one, and
 * sets the mean beside the theory's first passage time. For each ratio T/V the noise level is set,
 * a sweep point is run until its passages are done or the step cap is met, and one CSV row goes to
 * standard output. All points share one simulation, so they run in the order of the list. A point
 * without a finished passage ends the sweep with status 1.
 */
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "experiments.h"
#include "frame/state.h"
#include "simulation/escape_theory.h"
#include "simulation/frame_writes.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"
#include "theory.h"

namespace {

// Centre of the well of loop index i (table entry wellCount/2 + i).
double wellCentre(const State& s, int32_t i) {
  // The centre is where i * wellSpacing + x + offset is zero, so indices run from right to left:
  // with spacing 10 and no offsets, index -1 lies at 10 and index 1 at -10.
  return -(i * s.wellSpacing) - s.wellOffsets[s.wellCount / 2 + i];
}

// Passage times of all particles together, in the model's time and in the order they ended;
// unfinished counts particles, not passages.
struct Passages {
  std::vector<double> times;
  int32_t unfinished = 0;
};

// Every particle starts at the middle well's bottom; on reaching a neighbour's bottom its
// time is kept and it starts again, until it has run its share of passages.
Passages runSweepPoint(Simulation& simulation, const EscapeSettings& settings, double start, double left,
                       double right) {
  State& s = simulation.state;
  const int32_t count = s.particleCount;
  std::vector<int64_t> startStep(count, 0);
  std::vector<int32_t> done(count, 0);
  for (int32_t i = 0; i < count; i++) s.positions[i] = start;
  // The next step uses the gradients this writes, so they must belong to the new positions.
  writeFrame(s, simulation.readings);

  Passages result;
  int32_t finished = 0;
  Progress progress;
  for (int64_t step = 1; step <= settings.steps && finished < count; step++) {
    stepSimulation(s);
    for (int32_t i = 0; i < count; i++) {
      // A particle that has run its share still moves with the others but is no longer timed.
      if (done[i] == settings.passagesPerParticle) continue;
      if (s.positions[i] >= right || s.positions[i] <= left) {
        // Each passage counts from its own restart: begun at step 40 and ended at step 100, it
        // lasts 60 time steps.
        result.times.push_back((step - startStep[i]) * s.timeStep);
        if (++done[i] == settings.passagesPerParticle) {
          finished++;
        } else {
          s.positions[i] = start;
          startStep[i] = step;
        }
      }
    }
    // After the restarts, so that the next step drifts from the new positions.
    writeFrame(s, simulation.readings);
    if (progress.due()) {
      std::fprintf(stderr, "escape: T/V %.4g, step %lld, %zu of %lld passages\n", s.noiseLevel / s.wellDepth,
                   (long long)step, result.times.size(), (long long)count * settings.passagesPerParticle);
    }
  }
  result.unfinished = count - finished;
  return result;
}

}  // namespace

int runEscape(const EscapeSettings& settings) {
  ModelSettings model = settings.model;
  // Start-up needs some noise level, so it gets the first ratio's; the list must not be empty.
  model.noise = settings.ratios.front() * model.depth;
  const auto simulation = std::make_unique<Simulation>();
  State& s = simulation->state;
  startModel(*simulation, model);
  // Indices -1 to 1 must all have wells, which takes a well count of at least 4: with 4 the
  // indices run from -2 to 1.
  const double start = wellCentre(s, 0);
  const double right = wellCentre(s, -1);
  const double left = wellCentre(s, 1);

  std::printf(
      "noise_over_depth,depth_over_noise,noise,depth,total_passages,mean_time,standard_error,predicted_time,"
      "measured_over_predicted,unfinished\n");
  for (double ratio : settings.ratios) {
    // As key D would leave it.
    setNoiseLevel(s, ratio * s.wellDepth);
    const Passages p = runSweepPoint(*simulation, settings, start, left, right);
    if (p.times.empty()) {
      std::fprintf(
          stderr,
          "quelvanta-experiments: escape: at T/V %.4g no particle reached a neighbouring well within %lld "
          "steps, so there is no mean time; give more --steps or a higher T/V\n",
          ratio, (long long)settings.steps);
      return 1;
    }
    const double n = static_cast<double>(p.times.size());
    double mean = 0.0, spread = 0.0;
    for (double t : p.times) mean += t;
    mean /= n;
    for (double t : p.times) spread += (t - mean) * (t - mean);
    // Sample deviation over the root of n: times 2, 4 and 6 give a spread of 8 and an error of
    // sqrt(8 / 2 / 3), about 1.15.
    const double standardError = n > 1 ? std::sqrt(spread / (n - 1) / n) : NAN;
    if (n < 2)
      std::fprintf(stderr, "escape: at T/V %.4g only one passage finished: no standard error\n", ratio);
    const double predicted = meanFirstPassageTime(s, left, start, right);
    std::printf("%.10g,%.10g,%.10g,%.10g,%zu,%.10g,%.10g,%.10g,%.10g,%d\n", ratio, 1.0 / ratio, s.noiseLevel,
                s.wellDepth, p.times.size(), mean, standardError, predicted, mean / predicted, p.unfinished);
    // Flushed row by row, so that finished points are already out if a later one fails.
    std::fflush(stdout);
    if (p.unfinished > 0) {
      std::fprintf(
          stderr,
          "escape: at T/V %.4g, %d particles had not finished within %lld steps; the mean leaves out "
          "the longest passages\n",
          ratio, p.unfinished, (long long)settings.steps);
    }
  }
  return 0;
}
