#include <cmath>
#include <cstdio>
#include <vector>

#include "experiments.h"
#include "frame/state.h"
#include "simulation/frame_state.h"
#include "simulation/time_step.h"
#include "theory.h"

void runDistribution(const DistributionSettings& settings) {
  startModel(settings.model);
  const double from = settings.rangeGiven ? settings.from : leftEdge + 4.0;
  const double to = settings.rangeGiven ? settings.to : rightEdge + 4.0;
  const int32_t bins = settings.bins;
  const double width = (to - from) / bins;
  std::vector<int64_t> counts(bins, 0);
  int64_t outside = 0;

  Progress progress;
  const int64_t firstSampled = settings.steps - settings.sampleSteps + 1;
  for (int64_t step = 1; step <= settings.steps; step++) {
    stepSimulation();
    updateFrameState();
    // Counted back from the last step, so that the last step is always binned.
    if (step >= firstSampled && (settings.steps - step) % settings.sampleEvery == 0) {
      for (int32_t i = 0; i < particleCount; i++) {
        const double x = positions[i];
        if (!(x >= from && x <= to)) {
          outside++;
          continue;
        }
        int32_t bin = static_cast<int32_t>((x - from) / width);
        if (bin >= bins) bin = bins - 1;
        counts[bin]++;
      }
    }
    if (progress.due())
      std::fprintf(stderr, "distribution: step %lld of %lld\n", (long long)step, (long long)settings.steps);
  }

  std::vector<double> edges(bins + 1);
  for (int32_t j = 0; j <= bins; j++) edges[j] = from + j * width;
  edges[bins] = to;
  const std::vector<double> shares = boltzmannBinShares(edges, noiseLevel);

  int64_t inRange = 0;
  for (int64_t c : counts) inRange += c;
  // Pearson's chi-square over the bins where the normal approximation holds.
  double chiSquare = 0.0;
  int32_t testedBins = 0;
  std::printf("x_left,x_right,count,density,boltzmann_density,expected_count\n");
  for (int32_t j = 0; j < bins; j++) {
    const double binWidth = edges[j + 1] - edges[j];
    const double expected = shares[j] * inRange;
    const double density = inRange > 0 ? counts[j] / (inRange * binWidth) : 0.0;
    std::printf("%.10g,%.10g,%lld,%.10g,%.10g,%.10g\n", edges[j], edges[j + 1], (long long)counts[j], density,
                shares[j] / binWidth, expected);
    if (expected >= 5.0) {
      chiSquare += (counts[j] - expected) * (counts[j] - expected) / expected;
      testedBins++;
    }
  }
  std::fprintf(stderr,
               "distribution: %lld positions in range, %lld outside; chi-square %.4g over %d bins with an "
               "expected count of 5 or more (%d degrees of freedom)\n",
               (long long)inRange, (long long)outside, chiSquare, testedBins,
               testedBins > 0 ? testedBins - 1 : 0);
}
