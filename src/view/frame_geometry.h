#pragma once

#include <cstdint>

#include "frame/state.h"

// Where the frame puts things, in the window's coordinates (-1 to 1 on both axes). Each
// value is computed in double, the two products first, and handed to the graphics
// library as a float.

inline float screenAbscissa(double x) { return static_cast<float>((plotScaleX * x) - (4.0 * plotScaleX)); }
inline float screenHeight(double potential) {
  return static_cast<float>((plotScaleY * potential) + (4.0 * plotScaleY));
}

// The curve has 800 * wellCount points, k from -400 * wellCount to 400 * wellCount - 1, one
// abscissa step of wellCount * wellSpacing / 1000 apart.
inline int32_t firstCurvePoint() { return -400 * wellCount; }
inline int32_t lastCurvePoint() { return 400 * wellCount - 1; }
inline double curveAbscissa(int32_t k) {
  return ((static_cast<double>(wellCount) * 0.001) * wellSpacing) * static_cast<double>(k);
}

// The curve points the window needs, first to last (none when last < first): from the last
// one left of the window to the first one right of it, or the curve's own end where the
// window holds it. A segment with both ends left of -1, or both right of 1, covers no pixel,
// so this strip draws exactly what the whole curve draws. The tests are on the float the
// graphics library gets; each screen abscissa grows with k (every rounding on the way is
// monotonic), so two bisections over it find both ends.
struct CurveSpan {
  int32_t first;
  int32_t last;
};
// The smallest k from `from` to `to` for which reached(k) holds, or to + 1 if none does;
// reached must be false up to some k and true from there on.
template <typename Reached>
inline int32_t firstCurvePointWhere(int32_t from, int32_t to, Reached reached) {
  int32_t below = from - 1;
  int32_t above = to + 1;
  while (above - below > 1) {
    const int32_t middle = below + (above - below) / 2;
    if (reached(middle)) {
      above = middle;
    } else {
      below = middle;
    }
  }
  return above;
}
inline CurveSpan shownCurvePoints() {
  if (wellCount <= 0) return {0, -1};
  const auto inOrRightOfWindow = [](int32_t k) { return !(screenAbscissa(curveAbscissa(k)) < -1.0f); };
  const auto rightOfWindow = [](int32_t k) { return screenAbscissa(curveAbscissa(k)) > 1.0f; };
  // The last point left of the window is the one before the first that is not.
  const int32_t leftOnes = firstCurvePointWhere(firstCurvePoint(), lastCurvePoint(), inOrRightOfWindow) - 1;
  const int32_t first = leftOnes < firstCurvePoint() ? firstCurvePoint() : leftOnes;
  const int32_t right = firstCurvePointWhere(first, lastCurvePoint(), rightOfWindow);
  const int32_t last = right > lastCurvePoint() ? lastCurvePoint() : right;
  return {first, last};
}

// Bar i spans one bar width left of its bin: from (i - 1) * 0.04 - 0.8 to i * 0.04 - 0.8.
inline float barLeft(int32_t i) { return static_cast<float>(static_cast<double>(i - 1) * 0.04 + (-0.8)); }
inline float barRight(int32_t i) { return static_cast<float>(static_cast<double>(i) * 0.04 + (-0.8)); }
inline float barTop(int32_t count) {
  return static_cast<float>(((static_cast<double>(count) * plotScaleY) * 0.04) + 0.4);
}

constexpr int32_t barsDrawn = 40;
constexpr float baseLineHeight = 0.4f;
