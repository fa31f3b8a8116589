#include "simulation/escape_theory.h"

#include <algorithm>
#include <cmath>

#include "simulation/landscape.h"

namespace {

// Grid step of the integrals. With the h^2 term cancelled (below), 1/16 puts the rates within
// 2e-7 of their limit at V/T up to 2 and 5e-5 at 20, far below any run's sampling error, at a
// cost of one potential evaluation per 1/16 of the window.
constexpr double gridStep = 1.0 / 16.0;
// Beyond exp(600) the sums below would come close to the double range; rates that small are 0.
constexpr double largestExponent = 600.0;

// The weights at one node: E = exp(U/T), which never exceeds 1 where U <= 0, and
// exp(lowest - U/T) = exp(-U/T) scaled by exp(lowest), lowest the least U/T of the landscape,
// so that neither overflows; every product E J is then the true one times exp(lowest).
struct Node {
  double e;
  double f;
};

Node nodeAt(const State& state, double x, double lowest) {
  const double phi = potentialAt(state, x).potential / state.noiseLevel;
  return {std::exp(phi), std::exp(lowest - phi)};
}

struct Sums {
  double e, j, ej;
};

// Running trapezoid sums of Int E, J = Int f and Int E J over one gap, on the grid and on every
// other node of it. The nested trapezoid rule's error is c h^2 + O(h^4), so (4 fine - coarse) / 3
// is of fourth order at no extra potential evaluation.
class GapIntegrals {
 public:
  GapIntegrals(const State& state, double lowest) : state_(state), lowest_(lowest) {}

  // A new gap from x on: J counts from here.
  void begin(double x) {
    fine_ = coarse_ = Sums{0.0, 0.0, 0.0};
    last_ = lastEven_ = nodeAt(state_, x, lowest_);
    at_ = x;
  }

  // Carries the sums on to `to` over an even number of steps, so every segment's end is a node
  // of both grids.
  void extendTo(double to) {
    const double from = at_;
    const int32_t halfSteps = std::max(1, static_cast<int32_t>(std::ceil((to - from) / (2.0 * gridStep))));
    const int32_t steps = 2 * halfSteps;
    const double h = (to - from) / steps;
    for (int32_t i = 1; i <= steps; i++) {
      const double x = i == steps ? to : from + (to - from) * i / steps;
      const Node node = nodeAt(state_, x, lowest_);
      add(fine_, last_, node, h);
      if (i % 2 == 0) {
        add(coarse_, lastEven_, node, 2.0 * h);
        lastEven_ = node;
      }
      last_ = node;
    }
    at_ = to;
  }

  Sums sums() const {
    return {(4.0 * fine_.e - coarse_.e) / 3.0, (4.0 * fine_.j - coarse_.j) / 3.0,
            (4.0 * fine_.ej - coarse_.ej) / 3.0};
  }

 private:
  static void add(Sums& sums, const Node& left, const Node& right, double h) {
    const double j = sums.j + 0.5 * h * (left.f + right.f);
    sums.ej += 0.5 * h * (left.e * sums.j + right.e * j);
    sums.e += 0.5 * h * (left.e + right.e);
    sums.j = j;
  }

  const State& state_;
  double lowest_;
  Sums fine_{}, coarse_{};
  Node last_{}, lastEven_{};
  double at_ = 0.0;
};

// The two-absorbing-ends time at a point of an interval, from the sums up to the point and over
// the whole interval, with the probability w of leaving by the right end first.
struct Passage {
  double time;  // times exp(lowest), per unit of 1/D
  double w;
};

Passage passageAt(const Sums& toPoint, const Sums& whole) {
  const double w = toPoint.e / whole.e;
  return {w * whole.ej - toPoint.ej, w};
}

// The sums of two neighbouring gaps as one interval: J of the second goes on from the first's.
Sums joined(const Sums& left, const Sums& right) {
  return {left.e + right.e, left.j + right.j, left.ej + right.ej + left.j * right.e};
}

Sums gapSums(const EscapeRates::Gap& gap) { return {gap.e, gap.j, gap.ej}; }
Sums gapSumsToReset(const EscapeRates::Gap& gap) { return {gap.eToReset, gap.jToReset, gap.ejToReset}; }

}  // namespace

double meanFirstPassageTime(const State& state, double a, double start, double b) {
  const double noise = state.noiseLevel;
  if (!(noise > 0.0) || !std::isfinite(noise) || !(a < start && start < b)) return NAN;
  // The least U/T on the grid, so that the weights cannot overflow.
  double lowest = INFINITY;
  const double segments[2][2] = {{a, start}, {start, b}};
  for (const auto& segment : segments) {
    const double width = segment[1] - segment[0];
    const int32_t steps = 2 * std::max(1, static_cast<int32_t>(std::ceil(width / (2.0 * gridStep))));
    for (int32_t i = 0; i <= steps; i++) {
      lowest = std::min(lowest, potentialAt(state, segment[0] + width * i / steps).potential / noise);
    }
  }
  GapIntegrals integrals(state, lowest);
  integrals.begin(a);
  integrals.extendTo(start);
  const Sums toStart = integrals.sums();
  integrals.extendTo(b);
  const Passage passage = passageAt(toStart, integrals.sums());
  // exp(-lowest) can overflow to +inf: the time is then beyond the double range.
  return passage.time / (noise / state.friction) * std::exp(-lowest);
}

void computeEscapeRates(const State& state, const WellBottoms& bottoms, EscapeRates& rates) {
  const int32_t n = bottoms.count;
  const double noise = state.noiseLevel;
  rates.count = n;
  rates.defined = n > 0 && noise > 0.0 && std::isfinite(noise);
  if (!rates.defined) {
    for (int32_t j = 0; j < n; j++) rates.rate[j] = NAN;
    return;
  }
  // A lone bottom has nowhere to hop to: the edge rules bring a particle that leaves back to
  // rightEdge, and from there it can reach no other bottom.
  if (n == 1) {
    rates.rate[0] = 0.0;
    return;
  }
  const double left = bottoms.windowLeft;
  const double right = bottoms.windowRight;
  // The least U lies at a bottom, or at a window end beside a well whose minimum lies outside.
  double lowest = std::min(potentialAt(state, left).potential, potentialAt(state, right).potential);
  for (int32_t j = 0; j < n; j++) lowest = std::min(lowest, bottoms.potential[j]);
  lowest /= noise;
  if (-lowest > largestExponent) {
    for (int32_t j = 0; j < n; j++) rates.rate[j] = 0.0;
    return;
  }

  // Gap g runs from point g to point g + 1 of: the window's left end, the bottoms, its right end.
  const auto point = [&](int32_t g) { return g == 0 ? left : g == n + 1 ? right : bottoms.position[g - 1]; };
  // Where the edge rules put a particle that leaves the window: rightEdge, which lies inside it.
  const double reset = state.rightEdge;
  int32_t resetGap = -1;     // the gap with rightEdge strictly inside
  int32_t resetBottom = -1;  // or the bottom at rightEdge
  GapIntegrals integrals(state, lowest);
  for (int32_t g = 0; g <= n; g++) {
    const double from = point(g);
    const double to = point(g + 1);
    EscapeRates::Gap& gap = rates.gaps[g];
    integrals.begin(from);
    if (from < reset && reset < to) {
      resetGap = g;
      integrals.extendTo(reset);
      const Sums toReset = integrals.sums();
      gap.eToReset = toReset.e;
      gap.jToReset = toReset.j;
      gap.ejToReset = toReset.ej;
    }
    if (g < n && to == reset) resetBottom = g;
    integrals.extendTo(to);
    const Sums sums = integrals.sums();
    gap.e = sums.e;
    gap.j = sums.j;
    gap.ej = sums.ej;
  }

  const double diffusion = noise / state.friction;
  // The mean time from rightEdge to a bottom when it lies in a gap whose two ends are both
  // targets for the well being left (every well but the two whose own interval holds it).
  double resetTimeElsewhere = 0.0;
  if (resetBottom < 0 && resetGap >= 0) {
    const EscapeRates::Gap& gap = rates.gaps[resetGap];
    const Passage p = passageAt(gapSumsToReset(gap), gapSums(gap));
    // From the end gaps a particle can also leave the window and start again at rightEdge:
    // T(r) = (1 - w) T(r) + tau0(r) on the left end's gap, T(r) = w T(r) + tau0(r) on the right's.
    resetTimeElsewhere = resetGap == 0 ? p.time / p.w : resetGap == n ? p.time / (1.0 - p.w) : p.time;
  }

  for (int32_t j = 0; j < n; j++) {
    // Bottom j lies between gaps j and j + 1; its neighbours' bottoms absorb, and so do the
    // window's ends for the end bottoms, with the time from rightEdge added (below).
    const Sums leftGap = gapSums(rates.gaps[j]);
    const Sums whole = joined(leftGap, gapSums(rates.gaps[j + 1]));
    const Passage own = passageAt(leftGap, whole);
    double time = own.time;
    const bool leftExit = j == 0;
    const bool rightExit = j == n - 1;
    if (leftExit || rightExit) {
      // T(x) = (1 - w(x)) T(left end) + w(x) T(right end) + tau0(x), an exit end's T being
      // T(rightEdge). When rightEdge lies inside this interval, T(rightEdge) is found from the
      // same equation at rightEdge; otherwise every path from it meets another bottom first.
      double resetTime = resetTimeElsewhere;
      const double m = bottoms.position[j];
      if (point(j) < reset && reset < point(j + 2)) {
        const Sums toReset = reset == m  ? leftGap
                             : reset < m ? gapSumsToReset(rates.gaps[j])
                                         : joined(leftGap, gapSumsToReset(rates.gaps[j + 1]));
        const Passage r = passageAt(toReset, whole);
        resetTime = leftExit ? r.time / r.w : r.time / (1.0 - r.w);
      }
      time += leftExit ? (1.0 - own.w) * resetTime : own.w * resetTime;
    }
    rates.rate[j] = diffusion * std::exp(lowest) / time;
  }
}
