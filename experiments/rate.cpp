#include <cstdio>
#include <memory>

#include "experiments.h"
#include "simulation/hop_counter.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"

int runRate(const RateSettings& settings) {
  ModelSettings model = settings.model;
  model.noise = settings.ratios.front() * model.depth;
  const auto simulation = std::make_unique<Simulation>();
  State& s = simulation->state;
  startModel(*simulation, model);
  // About 90 KB: not on the stack.
  const auto counter = std::make_unique<HopCounter>();

  std::printf(
      "noise_over_depth,depth_over_noise,noise,depth,wells,particles,steps,hops,rate,rate_error,theory,"
      "rate_over_theory\n");
  for (double ratio : settings.ratios) {
    // As key D would leave it; the particles go on from where the last point left them, as
    // they do on the page when the class raises the noise.
    setNoiseLevel(s, ratio * s.wellDepth);
    writeFrame(s, simulation->readings);
    counter->restart(s);
    Progress progress;
    for (int64_t step = 1; step <= settings.steps; step++) {
      stepSimulation(s);
      counter->observe(s);
      writeFrame(s, simulation->readings);
      if (progress.due()) {
        std::fprintf(stderr, "rate: T/V %.4g, step %lld of %lld, %lld hops\n", ratio, (long long)step,
                     (long long)settings.steps, (long long)counter->figures().hops);
      }
    }
    const HopFigures f = counter->figures();
    std::printf("%.10g,%.10g,%.10g,%.10g,%d,%d,%lld,%lld,%.10g,%.10g,%.10g,%.10g\n", ratio, 1.0 / ratio,
                s.noiseLevel, s.wellDepth, static_cast<int>(s.wellCount), static_cast<int>(s.particleCount),
                (long long)f.steps, (long long)f.hops, f.rate, f.rateError, f.theory, f.rate / f.theory);
    std::fflush(stdout);
  }
  return 0;
}
