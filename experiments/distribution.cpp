#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "experiments.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/time_step.h"
#include "theory.h"

namespace {

// Centre of the well of loop index i (table entry wellCount/2 + i).
double wellCentre(const State& s, int32_t i) {
  return -(i * s.wellSpacing) - s.wellOffsets[s.wellCount / 2 + i];
}

// Loop index of the well whose centre lies nearest to x.
int32_t nearestWell(const State& s, double x) {
  const int32_t first = (-s.wellCount) / 2, last = s.wellCount / 2 - 1;
  // The unshifted centres are -i * wellSpacing; the offsets move each by less than a
  // spacing, so the nearest lies within one index of the rounded guess.
  const double guess = std::round(-x / s.wellSpacing);
  int32_t best = guess < first ? first : guess > last ? last : static_cast<int32_t>(guess);
  for (int32_t i = best - 1; i <= best + 1; i++) {
    if (i >= first && i <= last && std::fabs(x - wellCentre(s, i)) < std::fabs(x - wellCentre(s, best)))
      best = i;
  }
  return best;
}

// A particle hops when it reaches the bottom (within half a length unit of the centre) of
// a well other than the last one whose bottom it reached; the edge rules' jump to the right
// edge counts as well, once the particle settles there.
constexpr double bottomReach = 0.5;

}  // namespace

void runDistribution(const DistributionSettings& settings) {
  const auto simulation = std::make_unique<Simulation>();
  State& s = simulation->state;
  startModel(*simulation, settings.model);
  const double from = settings.rangeGiven ? settings.from : s.leftEdge + 4.0;
  const double to = settings.rangeGiven ? settings.to : s.rightEdge + 4.0;
  const int32_t bins = settings.bins;
  const double width = (to - from) / bins;
  std::vector<int64_t> counts(bins, 0);
  int64_t outside = 0;
  // The potential sums over loop indices -wellCount/2 to wellCount/2 - 1: an odd count
  // leaves one table entry out.
  const int32_t loopWells = 2 * (s.wellCount / 2);
  const bool hasWells = loopWells > 0;
  std::vector<int32_t> home(s.particleCount, INT32_MIN);
  int64_t hops = 0;

  Progress progress;
  const int64_t firstSampled = settings.steps - settings.sampleSteps + 1;
  for (int64_t step = 1; step <= settings.steps; step++) {
    stepSimulation(s);
    writeFrame(s, simulation->readings);
    if (hasWells) {
      for (int32_t i = 0; i < s.particleCount; i++) {
        const int32_t well = nearestWell(s, s.positions[i]);
        if (well == home[i] || !(std::fabs(s.positions[i] - wellCentre(s, well)) < bottomReach)) continue;
        if (home[i] != INT32_MIN) hops++;
        home[i] = well;
      }
    }
    // Counted back from the last step, so that the last step is always binned.
    if (step >= firstSampled && (settings.steps - step) % settings.sampleEvery == 0) {
      for (int32_t i = 0; i < s.particleCount; i++) {
        const double x = s.positions[i];
        if (!(x >= from && x <= to)) {
          outside++;
          continue;
        }
        int32_t bin = static_cast<int32_t>((x - from) / width);
        if (bin >= bins) bin = bins - 1;
        counts[bin]++;
      }
    }
    if (progress.due()) {
      std::fprintf(stderr, "distribution: step %lld of %lld\n", (long long)step, (long long)settings.steps);
    }
  }

  // Where the particles are at the end, by nearest well, from the leftmost well on.
  if (hasWells && loopWells <= 16) {
    std::vector<int32_t> occupants(loopWells, 0);
    for (int32_t i = 0; i < s.particleCount; i++)
      occupants[s.wellCount / 2 - 1 - nearestWell(s, s.positions[i])]++;
    std::fprintf(stderr, "distribution: %.2f hops per particle; at the end, by well from the left:",
                 static_cast<double>(hops) / s.particleCount);
    // + 0.0 writes the well at the origin as 0, not -0.
    for (int32_t k = 0; k < loopWells; k++) {
      std::fprintf(stderr, "%s x = %g: %.0f %%", k > 0 ? "," : "",
                   wellCentre(s, s.wellCount / 2 - 1 - k) + 0.0, 100.0 * occupants[k] / s.particleCount);
    }
    std::fprintf(stderr, "\n");
  }

  std::vector<double> edges(bins + 1);
  for (int32_t j = 0; j <= bins; j++) edges[j] = from + j * width;
  edges[bins] = to;
  const std::vector<double> shares = boltzmannBinShares(s, edges, s.noiseLevel);
  const std::vector<double> emShares = eulerMaruyamaBinShares(s, edges, s.noiseLevel, s.timeStep, s.friction);

  int64_t inRange = 0;
  for (int64_t c : counts) inRange += c;
  // Pearson's chi-square over the bins where the normal approximation holds, against both.
  double chiSquare = 0.0, emChiSquare = 0.0;
  int32_t testedBins = 0;
  std::printf("x_left,x_right,count,density,boltzmann_density,expected_count,em_density,em_expected_count\n");
  for (int32_t j = 0; j < bins; j++) {
    const double binWidth = edges[j + 1] - edges[j];
    const double expected = shares[j] * inRange;
    const double emExpected = emShares[j] * inRange;
    const double density = inRange > 0 ? counts[j] / (inRange * binWidth) : 0.0;
    std::printf("%.10g,%.10g,%lld,%.10g,%.10g,%.10g,%.10g,%.10g\n", edges[j], edges[j + 1],
                (long long)counts[j], density, shares[j] / binWidth, expected, emShares[j] / binWidth,
                emExpected);
    if (expected >= 5.0) {
      chiSquare += (counts[j] - expected) * (counts[j] - expected) / expected;
      emChiSquare += (counts[j] - emExpected) * (counts[j] - emExpected) / emExpected;
      testedBins++;
    }
  }
  std::fprintf(
      stderr,
      "distribution: %lld positions in range, %lld outside; chi-square %.4g against exp(-U/T), %.4g "
      "against the Euler-Maruyama density, over %d bins with an expected count of 5 or more (%d degrees "
      "of freedom)\n",
      (long long)inRange, (long long)outside, chiSquare, emChiSquare, testedBins,
      testedBins > 0 ? testedBins - 1 : 0);
}
