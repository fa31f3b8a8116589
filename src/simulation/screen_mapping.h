#pragma once

#include <cstdint>

#include "frame/state.h"

// Where the frame puts the landscape in the window's coordinates (-1 to 1 on both axes), and
// which points of the curve it evaluates. Each value is computed in double, the two products
// first, and handed to the graphics library as a float.

inline float screenAbscissa(const State& s, double x) {
  return static_cast<float>((s.plotScaleX * x) - (4.0 * s.plotScaleX));
}
inline float screenHeight(const State& s, double potential) {
  return static_cast<float>((s.plotScaleY * potential) + (4.0 * s.plotScaleY));
}

// The curve has 800 * wellCount points, k from -400 * wellCount to 400 * wellCount - 1, one
// abscissa step of wellCount * wellSpacing / 1000 apart.
inline int32_t firstCurvePoint(const State& s) { return -400 * s.wellCount; }
inline int32_t lastCurvePoint(const State& s) { return 400 * s.wellCount - 1; }
inline double curveAbscissa(const State& s, int32_t k) {
  return ((static_cast<double>(s.wellCount) * 0.001) * s.wellSpacing) * static_cast<double>(k);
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
inline CurveSpan shownCurvePoints(const State& s) {
  if (s.wellCount <= 0) return {0, -1};
  const auto inOrRightOfWindow = [&s](int32_t k) {
    return !(screenAbscissa(s, curveAbscissa(s, k)) < -1.0f);
  };
  const auto rightOfWindow = [&s](int32_t k) { return screenAbscissa(s, curveAbscissa(s, k)) > 1.0f; };
  // The last point left of the window is the one before the first that is not.
  const int32_t leftOnes = firstCurvePointWhere(firstCurvePoint(s), lastCurvePoint(s), inOrRightOfWindow) - 1;
  const int32_t first = leftOnes < firstCurvePoint(s) ? firstCurvePoint(s) : leftOnes;
  const int32_t right = firstCurvePointWhere(first, lastCurvePoint(s), rightOfWindow);
  const int32_t last = right > lastCurvePoint(s) ? lastCurvePoint(s) : right;
  return {first, last};
}

// The curve's strip holds about 1000 points at any well count (its screen step is 0.002);
// the frame never evaluates more than this room.
constexpr int32_t maxCurveVertices = 1024;

// The frame shows bins 0 to 39 of the histogram as bars.
constexpr int32_t barsDrawn = 40;
