#pragma once

// The landscape written out from its definition, apart from the core: U, U' and U'' summed
// over every summed well with no narrowing, and the bottoms found by Newton's method from each
// well's centre. The hop counter and the escape theory are checked against these.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame/state.h"

namespace plain {

struct Derivatives {
  double u, slope, curvature;
};

// U = sum of -V exp(-r^2), r = (i * spacing + x) + offset, over i from -(count/2) to count/2 - 1.
inline Derivatives landscapeAt(const State& s, double x) {
  Derivatives d{0.0, 0.0, 0.0};
  const int32_t half = s.wellCount / 2;
  for (int32_t i = -half; i < half; i++) {
    const double r = (i * s.wellSpacing + x) + s.wellOffsets[half + i];
    const double g = -s.wellDepth * std::exp(-r * r);
    d.u += g;
    d.slope += -2.0 * r * g;
    d.curvature += (4.0 * r * r - 2.0) * g;
  }
  return d;
}

// Each summed well's minimum, from its centre by Newton's method on U' (the wells of these
// tests never overlap, so U'' > 0 all the way), those inside the window, in increasing x.
inline std::vector<double> bottoms(const State& s) {
  std::vector<double> found;
  const int32_t half = s.wellCount / 2;
  for (int32_t k = 0; k < 2 * half; k++) {
    double x = (half - k) * s.wellSpacing - s.wellOffsets[k];
    for (int n = 0; n < 50; n++) {
      const Derivatives d = landscapeAt(s, x);
      if (d.slope == 0.0) break;
      x -= d.slope / d.curvature;
    }
    if (x > s.leftEdge + 4.0 && x < s.rightEdge + 4.0) found.push_back(x);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace plain
