#pragma once

// The reference's plain loops run on the program's own state, for the fast-path tests and
// the benchmarks: same state, same order of operations, none of the shortcuts.

#include "frame/state.h"
#include "simulation/reference_model.h"

// Adds the step's pair separations to histogram in one table, sample after sample.
inline void countPairSeparationsStraightforward(State& state) {
  reference::countSeparations(state.positions, state.particleCount, state.histogram);
}

// potentialSum and gradientSum summed over every well, whether or not it can reach x.
inline void evaluatePotentialFullSum(State& state, double x) {
  const reference::Sums s =
      reference::potential(x, state.wellCount, state.wellSpacing, state.wellDepth, state.wellOffsets);
  state.potentialSum = s.potential;
  state.gradientSum = s.gradient;
}
