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

// The well distance in two roundings, spacing term first, then the offset.
double wellDistance(const State& state, double x, int32_t i) {
  const double t = i * state.wellSpacing + x;
  return t + state.wellOffsets[state.wellCount / 2 + i];
}

// One well's term at distance r.
double wellTerm(const State& state, double r) {
  // The library power function, not r * r: the two differ in the last bit.
  return std::exp(-std::pow(r, 2.0)) * (-state.wellDepth);
}

// The term and its slope added to the sums, in the program's order.
void addWell(double term, double r, double& potentialSum, double& gradientSum) {
  potentialSum = potentialSum + term;
  gradientSum = ((-2.0 * term) * r) + gradientSum;
}

// 4 exp(-k * k) for each whole distance k in reach: above exp(-pow(r, 2)) for every r with
// k <= |r| < k + 1, with room for the library's rounding (and for the subnormal results near
// the end of the reach, whose rounding is absolute).
constexpr int32_t wholeDistancesInReach = static_cast<int32_t>(reachOfOneWell) + 1;
struct TermBounds {
  double atDistance[wholeDistancesInReach];
  TermBounds() {
    for (int32_t k = 0; k < wholeDistancesInReach; k++)
      atDistance[k] = 4.0 * std::exp(-static_cast<double>(k * k));
  }
};
const TermBounds termBounds;

// A little above the absolute rounding of any product or sum in the subnormal range, so that
// no bound below rounds to less than what it bounds.
constexpr double subnormalSlack = 0x1p-1060;

// Bounds of one well's term and of its slope ((-2 term) r) at distance r within reach.
struct WellBound {
  double term;
  double slope;
};
WellBound wellBound(double r, double depthSize) {
  const double size = std::fabs(r);
  const double term = termBounds.atDistance[static_cast<int32_t>(size)] * depthSize + subnormalSlack;
  return {term, 4.0 * size * term + subnormalSlack};
}

// Whether adding a term of at most this bound leaves a finite sum exactly as it is: 2^-55 of
// the sum is below a quarter of its ulp, so the term rounds away in round-to-nearest, also
// at a binade's lower edge, where the spacing below the sum is half its ulp.
bool absorbed(double bound, double sum) { return std::isfinite(sum) && bound <= std::fabs(sum) * 0x1p-55; }

}  // namespace

// Most wells within reach of x are so far that their terms cannot change either sum: each
// such term, added to the sums, rounds away. Those wells' exp and pow are skipped, and the
// sums are the full sums to the last bit. A well is skipped on bounds taken before its term
// is computed: against the running sums, or, for the wells the loop meets before the one
// nearest x, against that well's own term and slope, which the sums then reach whatever came
// before them.
PotentialSums potentialAt(const State& state, double x) {
  const int32_t wellCount = state.wellCount;
  double potentialSum = 0.0;
  double gradientSum = 0.0;
  int32_t first = (-wellCount) / 2;
  int32_t last = wellCount / 2;
  if (!narrowToWellsInReach(state, x, first, last)) {
    for (int32_t i = first; i < last; i++) {
      const double r = wellDistance(state, x, i);
      addWell(wellTerm(state, r), r, potentialSum, gradientSum);
    }
    return {potentialSum, gradientSum};
  }
  if (first >= last) return {potentialSum, gradientSum};
  // The well centred nearest x but for its offset; any well would do for exactness, this
  // one has the largest term but where the offsets are large.
  double guess = std::floor(-x / state.wellSpacing + 0.5);
  if (guess < first) guess = first;
  if (guess > last - 1) guess = last - 1;
  const int32_t nearest = static_cast<int32_t>(guess);
  const double nearestDistance = wellDistance(state, x, nearest);
  const bool nearestInReach = std::fabs(nearestDistance) <= reachOfOneWell;
  const double nearestTerm = nearestInReach ? wellTerm(state, nearestDistance) : 0.0;
  const double depthSize = std::fabs(state.wellDepth);
  bool skipBefore = false;
  if (nearestInReach) {
    // The sums of the wells before the nearest one stay below these bounds.
    double before = 0.0;
    double slopeBefore = 0.0;
    for (int32_t i = first; i < nearest; i++) {
      const double r = wellDistance(state, x, i);
      if (std::fabs(r) > reachOfOneWell) continue;
      const WellBound bound = wellBound(r, depthSize);
      before = before + bound.term;
      slopeBefore = slopeBefore + bound.slope;
    }
    skipBefore =
        absorbed(before, nearestTerm) && absorbed(slopeBefore, (-2.0 * nearestTerm) * nearestDistance);
  }
  for (int32_t i = skipBefore ? nearest : first; i < last; i++) {
    const double r = wellDistance(state, x, i);
    // The margins of the narrowing leave a few wells out of reach: their terms are exact
    // zeros.
    if (std::fabs(r) > reachOfOneWell) continue;
    if (i == nearest) {
      addWell(nearestTerm, r, potentialSum, gradientSum);
      continue;
    }
    const WellBound bound = wellBound(r, depthSize);
    if (absorbed(bound.term, potentialSum) && absorbed(bound.slope, gradientSum)) continue;
    addWell(wellTerm(state, r), r, potentialSum, gradientSum);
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
