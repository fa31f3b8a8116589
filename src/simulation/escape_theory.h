#pragma once

#include <cstdint>

#include "frame/state.h"
#include "simulation/well_bottoms.h"

// The escape theory of overdamped motion dx = -U'(x) / friction dt + sqrt(2 T / friction) dW on
// the state's landscape as it is (offsets included), with D = T / friction. Everything here
// reads the landscape through potentialAt and writes nothing to the state.

// Mean first-passage time from start to a or b (a < start < b), both absorbing:
//   tau(x) = (1/D) [ (Int_a^x E / Int_a^b E) Int_a^b E J - Int_a^x E J ],
// E = exp(U/T), J(y) = Int_a^y exp(-U/T). +inf where the time is beyond the double range; NaN
// without noise (T <= 0 or not a number) or with a, start, b out of order.
double meanFirstPassageTime(const State& state, double a, double start, double b);

// Per bottom: the escape rate 1/tau, tau the mean first-passage time from the bottom to any
// other bottom, with the edge rules: a particle that leaves the window on either side goes on
// from rightEdge. Rates are per unit of simulated time, in the order of WellBottoms.
//
// Between the bottom's neighbours (or the window's end, for an end bottom) the time T(x) solves
// the backward equation with T = 0 at the neighbours, so T(x) = (1 - w) T(left) + w T(right) +
// tau0(x), w(x) = Int_left^x E / Int_left^right E the chance of meeting the right end first and
// tau0 the two-absorbing-ends time above. A window end is no target: there T = T(rightEdge).
// With rightEdge inside the interval the same equation at rightEdge gives it: on the right end
// bottom's interval T(r) = tau0(r) / (1 - w(r)), and on the left end bottom's tau0(r) / w(r).
// Elsewhere every path from rightEdge meets another bottom first, which is a hop; T(rightEdge) is
// then the time to that bottom (0 when rightEdge is one). So in the row of 4 at start, leaving
// the left well to the left is a hop at once (rightEdge, 20, is the right well's bottom), and the
// right well's tau is tau0(20) / (1 - w(20)) on 10 to 24, as leaving to the right comes back.
struct EscapeRates {
  bool defined;  // false with no bottom (depth 0 or less) or no noise (T 0 or less, or NaN)
  int32_t count;
  double rate[maxWellCount];
  // What one pass over the window leaves for each gap between neighbouring bottoms (and between
  // the window's ends and the end bottoms), kept here so that nothing is allocated.
  struct Gap {
    double e;         // Int E over the gap
    double j;         // Int exp(-U/T) over the gap: J at its right end, J counted from its left
    double ej;        // Int E J over the gap
    double eToReset;  // the same three from the gap's left end up to rightEdge, when it lies inside
    double jToReset;
    double ejToReset;
  } gaps[maxWellCount + 1];
};

void computeEscapeRates(const State& state, const WellBottoms& bottoms, EscapeRates& rates);
