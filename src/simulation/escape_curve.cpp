/*
 * Keeps one row of per-well escape rates for each V/T and averages a row into a single rate on
 * request. follow comes first: it copies the landscape in and resets computed_, the count of valid
 * rows that computeNext advances and rate checks. The weights are read at each query, so a growing
 * measurement moves the curve without any row being recomputed.
 */
#include "simulation/escape_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "simulation/hop_counter.h"

namespace {

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

int32_t offsetsInUse(const State& state) { return std::min(std::max(state.wellCount, 0), maxWellCount); }

}  // namespace

// Everything the bottoms and the escape theory read but the noise: potentialAt reads the
// offsets' bound too, which must be the followed state's for its sums to be the same bits.
bool EscapeCurve::sameLandscape(const State& s) const {
  const State& l = landscape_;
  const bool same = known_ && l.wellCount == s.wellCount && sameBits(l.wellSpacing, s.wellSpacing) &&
                    sameBits(l.wellDepth, s.wellDepth) && sameBits(l.wellOffsetBound, s.wellOffsetBound) &&
                    sameBits(l.friction, s.friction) && sameBits(l.leftEdge, s.leftEdge) &&
                    sameBits(l.rightEdge, s.rightEdge);
  const size_t offsets = static_cast<size_t>(offsetsInUse(s));
  // Reached only with equal well counts; offsets past the count are ignored, so leftovers there
  // start no new curve.
  return same && std::memcmp(l.wellOffsets.storage, s.wellOffsets.storage, offsets * sizeof(double)) == 0;
}

bool EscapeCurve::follow(const State& s) {
  if (sameLandscape(s)) return false;
  State& l = landscape_;
  l.wellCount = s.wellCount;
  l.wellSpacing = s.wellSpacing;
  l.wellDepth = s.wellDepth;
  l.wellOffsetBound = s.wellOffsetBound;
  l.friction = s.friction;
  l.leftEdge = s.leftEdge;
  l.rightEdge = s.rightEdge;
  std::memcpy(l.wellOffsets.storage, s.wellOffsets.storage,
              static_cast<size_t>(offsetsInUse(s)) * sizeof(double));
  known_ = true;
  computed_ = 0;
  findWellBottoms(l, bottoms_);
  return true;
}

void EscapeCurve::computeNext() {
  if (!known_ || computed_ >= points) return;
  const int32_t point = computed_++;
  // sameLandscape leaves noiseLevel out, so overwriting it here does not restart the curve. At
  // depth 4, point 2 has V/T = 2 and noise 2.
  landscape_.noiseLevel = landscape_.wellDepth / depthOverNoise(point);
  computeEscapeRates(landscape_, bottoms_, scratch_);
  defined_[point] = scratch_.defined;
  std::copy(scratch_.rate, scratch_.rate + scratch_.count, rates_[point]);
}

double EscapeCurve::rate(int32_t point, const HopCounter& counter) const {
  if (point < 0 || point >= computed_ || !defined_[point]) return NAN;
  const WellBottoms& measured = counter.bottoms();
  const int32_t n = bottoms_.count;
  // Times and rates are paired by index, so the bottoms must match exactly.
  if (measured.count != n || !std::equal(bottoms_.position, bottoms_.position + n, measured.position))
    return NAN;
  double time = 0.0;
  double weighted = 0.0;
  for (int32_t j = 0; j < n; j++) {
    time += counter.wellTime(j);
    weighted += counter.wellTime(j) * rates_[point][j];
  }
  // Times 3 and 1 with rates 0.2 and 0.6 give 1.2 / 4 = 0.3.
  if (time > 0.0) return weighted / time;
  for (int32_t j = 0; j < n; j++) weighted += rates_[point][j];
  return weighted / n;
}
