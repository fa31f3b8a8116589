/*
 * Plain loops over the simulation state that the benchmarks time against the program's own: one
 * adds a step's pair separations to the histogram, the other sums potential and gradient over the
 * wells.
 */
#include "reference.h"

#include <cmath>
#include <cstdint>

#include "frame/state.h"

void countPairSeparationsStraightforward() {
  const int32_t halfLess = particleCount / 2 - 1;
  int32_t stepCounts[histogramBins] = {};
  for (int32_t i = 0; i < halfLess; i++) {
    for (int32_t j = 0; j < halfLess; j++) {
      double d = positions[i + j] - positions[i];
      if (d < 0) d = -d;
      if (d < histogramBins) stepCounts[static_cast<int32_t>(d)] += 1;
    }
  }
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    // Summed in 64 bits so that a full bin stays at INT32_MAX instead of overflowing.
    const int64_t sum = static_cast<int64_t>(histogram[bin]) + stepCounts[bin];
    histogram[bin] = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  }
}

void evaluatePotentialFullSum(double x) {
  potentialSum = 0.0;
  gradientSum = 0.0;
  for (int32_t i = (-wellCount) / 2; i < wellCount / 2; i++) {
    const double t = i * wellSpacing + x;
    const double r = t + wellOffsets[wellCount / 2 + i];
    const double term = std::exp(-std::pow(r, 2.0)) * (-wellDepth);
    // Each well adds -V exp(-r^2), whose derivative is -2r times that term.
    potentialSum = potentialSum + term;
    gradientSum = ((-2.0 * term) * r) + gradientSum;
  }
}
