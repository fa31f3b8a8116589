#include "simulation/landscape.h"

#include <cmath>

#include "frame/state.h"
#include "simulation/random_source.h"

namespace {

// exp(-r * r) is exactly 0.0 in double once r * r passes about 745.13, that is for |r| above
// about 27.3; beyond this distance a well adds nothing to either sum.
constexpr double reachOfOneWell = 27.5;

// Narrows [first, last) to the loop indices whose well can be within reach of x. A skipped
// well's term and slope are exact zeros, and adding a zero never changes either sum (neither
// sum can be -0.0), so the result is the full sum to the last bit.
// Returns whether it narrowed: only then are every well distance and the depth finite.
bool narrowToWellsInReach(const State& state, double x, int32_t& first, int32_t& last) {
  const double wellSpacing = state.wellSpacing;
  const double reach = reachOfOneWell + state.wellOffsetBound;
  // Without finite inputs the zeros are not exact (0 * inf); keep the full sum.
  if (!std::isfinite(x) || !std::isfinite(reach) || !std::isfinite(state.wellDepth) || !(wellSpacing > 0.0) ||
      !std::isfinite(wellSpacing)) {
    return false;
  }
  if (first >= last) return true;
  // Most points of a long curve lie beyond both ends of the row: settle those with two
  // products before any division. Rounding is monotonic, so no well is nearer than the end
  // well before its offset; the extra spacing in the margin leaves ample room for rounding.
  const double margin = reach + wellSpacing;
  if (first * wellSpacing + x > margin || (last - 1) * wellSpacing + x < -margin) {
    last = first;
    return true;
  }
  // Well i is centred where i * wellSpacing + x + offset = 0; one index of margin on each
  // side covers the rounding of these bounds.
  const double lowest = std::floor((-x - reach) / wellSpacing) - 1.0;
  const double highest = std::ceil((-x + reach) / wellSpacing) + 1.0;
  if (lowest > first) first = lowest < last ? static_cast<int32_t>(lowest) : last;
  if (highest + 1.0 < last) last = highest + 1.0 > first ? static_cast<int32_t>(highest + 1.0) : first;
  return true;
}

}  // namespace

PotentialSums potentialAt(const State& state, double x) {
  const int32_t wellCount = state.wellCount;
  double potentialSum = 0.0;
  double gradientSum = 0.0;
  int32_t first = (-wellCount) / 2;
  int32_t last = wellCount / 2;
  const bool narrowed = narrowToWellsInReach(state, x, first, last);
  for (int32_t i = first; i < last; i++) {
    // The well distance in two roundings, spacing term first, then the offset.
    const double t = i * state.wellSpacing + x;
    const double r = t + state.wellOffsets[wellCount / 2 + i];
    // The margins of the narrowing leave a few wells out of reach: their terms are exact
    // zeros too, so skip their exp and pow.
    if (narrowed && std::fabs(r) > reachOfOneWell) continue;
    // The library power function, not r * r: the two differ in the last bit.
    const double term = std::exp(-std::pow(r, 2.0)) * (-state.wellDepth);
    potentialSum = potentialSum + term;
    gradientSum = ((-2.0 * term) * r) + gradientSum;
  }
  return {potentialSum, gradientSum};
}

void evaluatePotential(State& state, double x) {
  const PotentialSums sums = potentialAt(state, x);
  state.potentialSum = sums.potential;
  state.gradientSum = sums.gradient;
}

void randomizeWellOffsets(State& state) {
  for (int32_t k = 0; k < state.wellCount; k++) {
    const double u = uniformDeviate(state, state.randomSeed);
    state.wellOffsets[k] = (u - 0.5) * state.irregularity;
  }
  refreshWellOffsetBound(state);
}

void refreshWellOffsetBound(State& state) {
  const FixedArray<double>& wellOffsets = state.wellOffsets;
  double& wellOffsetBound = state.wellOffsetBound;
  double bound = 0.0;
  for (int32_t k = 0; k < wellOffsets.count; k++) {
    const double size = std::fabs(wellOffsets[k]);
    // A NaN offset makes the bound NaN, which turns the narrowing off.
    if (std::isnan(size)) {
      wellOffsetBound = size;
      return;
    }
    if (size > bound) bound = size;
  }
  wellOffsetBound = bound;
}
