#pragma once

// The reference's plain loops run on the program's own state, for the fast-path tests and
// the benchmarks: same state, same order of operations, none of the shortcuts.

#include "frame/state.h"
#include "simulation/reference_model.h"

// Adds the step's pair separations to histogram in one table, sample after sample.
inline void countPairSeparationsStraightforward() {
  reference::countSeparations(positions, particleCount, histogram);
}

// potentialSum and gradientSum summed over every well, whether or not it can reach x.
inline void evaluatePotentialFullSum(double x) {
  const reference::Sums s = reference::potential(x, wellCount, wellSpacing, wellDepth, wellOffsets);
  potentialSum = s.potential;
  gradientSum = s.gradient;
}
