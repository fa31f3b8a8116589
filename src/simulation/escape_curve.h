#pragma once

#include <cstdint>

#include "frame/state.h"
#include "simulation/escape_theory.h"
#include "simulation/well_bottoms.h"

class HopCounter;

// The theory's escape rate along a range of V/T on one landscape, for the lab's Arrhenius plot:
// the state's wells, their depth V and offsets as they are, with the noise T = V / x at each
// point x of the range. A point costs one computeEscapeRates, as much as a new measurement's
// theory (about 40 ms at 1024 wells), so a front end computes one point at a time, between its
// frames, and keeps the curve while the landscape stays: a change of noise or particles leaves
// it as it is. It reads the state and writes nothing to it.
//
// About 200 KB with the landscape it keeps: allocate it, or make it static.
class EscapeCurve {
 public:
  // V/T = 1, 1.5, ..., 7: from wells as deep as the noise, where hops are too frequent to be
  // told from rattling, to where a class waits minutes for a few.
  static constexpr int32_t points = 13;
  static double depthOverNoise(int32_t point) { return 1.0 + 0.5 * point; }

  // Starts a new curve, with no point computed, when the state's landscape is not this curve's;
  // true when it did.
  bool follow(const State& state);

  // Computes the next point of the curve; nothing once all are.
  void computeNext();
  int32_t computed() const { return computed_; }

  // The rate at a computed point: each well's, weighted by the particle-time the counter's
  // measurement has spent in it (every well alike before there is any), as the counter weights
  // its theory; so at the measurement's own V/T the curve passes through its theory. NaN where
  // the theory has none (no wells to hop between), or when the counter measures other wells.
  double rate(int32_t point, const HopCounter& counter) const;

 private:
  bool sameLandscape(const State& state) const;

  State landscape_;  // the followed landscape, with each point's noise when it is computed
  bool known_ = false;
  int32_t computed_ = 0;
  WellBottoms bottoms_{};
  EscapeRates scratch_{};
  bool defined_[points]{};
  double rates_[points][maxWellCount]{};
};
