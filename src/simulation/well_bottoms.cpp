#include "simulation/well_bottoms.h"

#include <algorithm>
#include <cmath>

#include "simulation/landscape.h"

namespace {

// Steps of the downhill walk: a well is about 1 wide, so a stride this short cannot step over
// a minimum and the next well's slope beside it.
constexpr double stride = 1.0 / 32.0;
// A well whose own dip has been swallowed by a deeper neighbour's slope has no minimum near its
// centre; the walk gives up after one spacing (the neighbour's minimum is found from its own).
constexpr int32_t maxStrides = 320;
// Two wells whose walks end this close found the same dip.
constexpr double sameBottom = 1e-6;

double slopeAt(const State& state, double x) { return potentialAt(state, x).gradient; }

// The minimum of U in [a, b], where U' <= 0 at a and >= 0 at b, by bisection down to two
// neighbouring doubles; of those, the one whose slope is nearer zero (on a regular row that
// is the well's centre itself, where the well's own slope is exactly zero).
double bisectMinimum(const State& state, double a, double b) {
  double slopeA = slopeAt(state, a);
  double slopeB = slopeAt(state, b);
  for (int32_t n = 0; n < 200 && slopeA != 0.0 && slopeB != 0.0; n++) {
    const double middle = a + (b - a) / 2.0;
    if (middle <= a || middle >= b) break;
    const double slope = slopeAt(state, middle);
    if (slope <= 0.0) {
      a = middle;
      slopeA = slope;
    } else {
      b = middle;
      slopeB = slope;
    }
  }
  return std::fabs(slopeA) <= std::fabs(slopeB) ? a : b;
}

// Walks downhill from the centre until the slope turns; false when it never does within reach.
bool minimumNear(const State& state, double centre, double& minimum) {
  const double slope = slopeAt(state, centre);
  if (!std::isfinite(slope)) return false;
  const double direction = slope > 0.0 ? -1.0 : 1.0;
  double from = centre;
  for (int32_t n = 1; n <= maxStrides; n++) {
    const double to = centre + direction * (stride * n);
    const double next = slopeAt(state, to);
    if (direction * next >= 0.0) {
      minimum = direction > 0.0 ? bisectMinimum(state, from, to) : bisectMinimum(state, to, from);
      return true;
    }
    from = to;
  }
  return false;
}

}  // namespace

void findWellBottoms(const State& state, WellBottoms& bottoms) {
  // The same sums as moveParticles' edge tests, so a bottom inside them is one a particle reaches.
  bottoms.windowLeft = state.leftEdge + 4.0;
  bottoms.windowRight = state.rightEdge + 4.0;
  bottoms.count = 0;
  // Bumps or no landscape at all: nothing holds a particle.
  if (!(state.wellDepth > 0.0) || !std::isfinite(state.wellDepth)) return;
  const int32_t half = state.wellCount / 2;
  int32_t found = 0;
  // The summed wells: table entries 0 to 2 * (wellCount / 2) - 1, the last entry of an odd count
  // never summed; entry k is centred at (wellCount / 2 - k) * wellSpacing - wellOffsets[k].
  for (int32_t k = 0; k < 2 * half; k++) {
    const double centre = (half - k) * state.wellSpacing - state.wellOffsets[k];
    double minimum = 0.0;
    if (!minimumNear(state, centre, minimum)) continue;
    if (!(minimum > bottoms.windowLeft && minimum < bottoms.windowRight)) continue;
    bottoms.position[found++] = minimum;
  }
  std::sort(bottoms.position, bottoms.position + found);
  int32_t kept = 0;
  for (int32_t j = 0; j < found; j++) {
    if (kept > 0 && bottoms.position[j] - bottoms.position[kept - 1] <= sameBottom) continue;
    bottoms.position[kept] = bottoms.position[j];
    bottoms.potential[kept] = potentialAt(state, bottoms.position[j]).potential;
    kept++;
  }
  bottoms.count = kept;
}

int32_t bottomAt(const WellBottoms& bottoms, double x) {
  const double* begin = bottoms.position;
  const double* end = bottoms.position + bottoms.count;
  const int32_t right = static_cast<int32_t>(std::lower_bound(begin, end, x) - begin);
  int32_t nearest = -1;
  double distance = bottomReach;
  // The bottom at or right of x, then the one left of it, which wins a tie.
  for (const int32_t j : {right, right - 1}) {
    if (j < 0 || j >= bottoms.count) continue;
    const double d = std::fabs(x - bottoms.position[j]);
    if (d <= distance) {
      nearest = j;
      distance = d;
    }
  }
  return nearest;
}
