#include <cstdint>

#include "frame/state.h"
#include "simulation/time_step.h"

void countPairSeparations() {
  const int32_t halfLess = particleCount / 2 - 1;
  // One step adds at most 499 * 499 counts, so a step's own counts fit in int32; the sum
  // with what the bins already hold saturates, since a hidden window may not empty them.
  int32_t stepCounts[histogramBins] = {};
  // The pairs include each particle with itself (j = 0) and leave the last particles out.
  for (int32_t i = 0; i < halfLess; i++) {
    for (int32_t j = 0; j < halfLess; j++) {
      double d = positions[i + j] - positions[i];
      if (d < 0) d = -d;
      // Compared as a double first: a separation of 60 or more has no bin.
      if (d < histogramBins) stepCounts[static_cast<int32_t>(d)] += 1;
    }
  }
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    const int64_t sum = static_cast<int64_t>(histogram[bin]) + stepCounts[bin];
    histogram[bin] = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  }
}
