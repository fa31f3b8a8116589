#pragma once

#include <cstdint>

#include "frame/state.h"

// The bottoms of the landscape's wells, where the hop counter tells which well a particle is
// in and where the escape theory starts and ends its passages.

// Half the width of a bottom's band: a particle within this distance (in x) of a well's
// minimum of U is at that well's bottom.
constexpr double bottomReach = 0.5;

// The minima of U, one for each summed well, on the landscape as it is (offsets included), in
// increasing x. Wells whose minima coincide (overlapping wells sharing one dip) are kept once,
// and a minimum outside the range the edge rules keep particles in is left out: no particle
// can ever be there. None when the wells are not wells (depth 0 or less, or not a number).
struct WellBottoms {
  int32_t count;
  double position[maxWellCount];
  double potential[maxWellCount];  // U at each bottom
  // The range every particle lies in after a step: leftEdge + 4 to rightEdge + 4.
  double windowLeft, windowRight;
};

// Finds every bottom by walking downhill from its well's centre, with potentialAt, which
// writes nothing to the state.
void findWellBottoms(const State& state, WellBottoms& bottoms);

// The bottom whose band holds x, the nearest if two bands overlap; -1 when x lies in none.
int32_t bottomAt(const WellBottoms& bottoms, double x);
