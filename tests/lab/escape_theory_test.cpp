#include "simulation/escape_theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "lab/plain_landscape.h"
#include "simulation/hop_counter.h"
#include "simulation/landscape.h"
#include "simulation/parameters.h"

namespace {

// The mean first-passage time from bottom `own` to any other bottom, by another method than the
// core's: the backward equation D e^(U/T) (e^(-U/T) T')' = -1 by finite differences on the whole
// window, zero at the other bottoms, and at both window ends the value at rightEdge, where the
// edge rules put a particle that leaves. Its solution is T0 + c T1 (T0 with zero ends, T1 with
// ends 1 and no source), c = T(rightEdge) = T0(r) / (1 - T1(r)). Second order in h, so two grids
// extrapolate.
double finiteDifferenceTime(const State& s, const std::vector<double>& bottoms, size_t own, double h) {
  const double left = s.leftEdge + 4.0, right = s.rightEdge + 4.0, reset = s.rightEdge;
  std::vector<double> points{left, right, reset};
  points.insert(points.end(), bottoms.begin(), bottoms.end());
  std::sort(points.begin(), points.end());
  std::vector<double> x;
  for (size_t k = 0; k + 1 < points.size(); k++) {
    const double width = points[k + 1] - points[k];
    if (width <= 0.0) continue;
    const int n = std::max(1, static_cast<int>(std::ceil(width / h)));
    for (int i = 0; i < n; i++) x.push_back(points[k] + width * i / n);
  }
  x.push_back(right);
  const size_t count = x.size();
  const double diffusion = s.noiseLevel / s.friction;
  std::vector<double> phi(count);
  std::vector<bool> target(count, false);
  size_t start = 0, resetNode = 0;
  for (size_t i = 0; i < count; i++) {
    phi[i] = plain::landscapeAt(s, x[i]).u / s.noiseLevel;
    for (size_t j = 0; j < bottoms.size(); j++) {
      if (x[i] != bottoms[j]) continue;
      if (j == own) {
        start = i;
      } else {
        target[i] = true;
      }
    }
    if (x[i] == reset) resetNode = i;
  }
  // Thomas' algorithm on the tridiagonal system.
  const auto solve = [&](double ends, double source) {
    std::vector<double> a(count, 0.0), b(count, 1.0), c(count, 0.0), d(count, 0.0);
    for (size_t i = 1; i + 1 < count; i++) {
      if (target[i]) continue;
      const double hl = x[i] - x[i - 1], hr = x[i + 1] - x[i];
      const double k = diffusion * std::exp(phi[i]) * 2.0 / (hl + hr);
      a[i] = k * std::exp(-0.5 * (phi[i] + phi[i - 1])) / hl;
      c[i] = k * std::exp(-0.5 * (phi[i] + phi[i + 1])) / hr;
      b[i] = -(a[i] + c[i]);
      d[i] = -source;
    }
    d[0] = d[count - 1] = ends;
    for (size_t i = 1; i < count; i++) {
      const double m = a[i] / b[i - 1];
      b[i] -= m * c[i - 1];
      d[i] -= m * d[i - 1];
    }
    std::vector<double> t(count);
    t[count - 1] = d[count - 1] / b[count - 1];
    for (size_t i = count - 1; i-- > 0;) t[i] = (d[i] - c[i] * t[i + 1]) / b[i];
    return t;
  };
  const std::vector<double> t0 = solve(0.0, 1.0), t1 = solve(1.0, 0.0);
  const double atReset = t0[resetNode] / (1.0 - t1[resetNode]);
  return t0[start] + atReset * t1[start];
}

struct TheoryCase {
  const char* name;
  int32_t wells;
  int32_t irregularPresses;
  double rightOffset;  // wellOffsets[0] put by hand; 0: as drawn
  double depthOverNoise;
};

void PrintTo(const TheoryCase& c, std::ostream* out) { *out << c.name; }

class EscapeTimes : public testing::TestWithParam<TheoryCase> {};

// Every bottom's rate against 1 / (the finite-difference time): interior wells, both end wells
// with the edge rules, rightEdge on a bottom, beside one and between two.
TEST_P(EscapeTimes, AreTheBackwardEquationsSolution) {
  const TheoryCase c = GetParam();
  State s;
  std::ostringstream console;
  core::start(s);
  setWellCount(s, c.wells);
  setWellDepth(s, 4.0);
  setNoiseLevel(s, 4.0 / c.depthOverNoise);
  for (int32_t n = 0; n < c.irregularPresses; n++) core::key(s, 'R', console);
  if (c.rightOffset != 0.0) {
    s.wellOffsets[0] = c.rightOffset;
    refreshWellOffsetBound(s);
  }
  const auto bottoms = std::make_unique<WellBottoms>();
  const auto rates = std::make_unique<EscapeRates>();
  findWellBottoms(s, *bottoms);
  computeEscapeRates(s, *bottoms, *rates);
  const std::vector<double> plainBottoms = plain::bottoms(s);
  ASSERT_TRUE(rates->defined);
  ASSERT_EQ(rates->count, static_cast<int32_t>(plainBottoms.size()));
  for (size_t j = 0; j < plainBottoms.size(); j++) {
    const double coarse = finiteDifferenceTime(s, plainBottoms, j, 0.01);
    const double fine = finiteDifferenceTime(s, plainBottoms, j, 0.005);
    const double time = (4.0 * fine - coarse) / 3.0;
    EXPECT_NEAR(rates->rate[j] * time, 1.0, 1e-6) << "bottom " << j << " at " << plainBottoms[j] << ": rate "
                                                  << rates->rate[j] << ", 1/time " << 1.0 / time;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Landscapes, EscapeTimes,
    testing::Values(TheoryCase{"two wells", 2, 0, 0.0, 2.0},
                    TheoryCase{"three wells, two summed", 3, 0, 0.0, 2.0},
                    TheoryCase{"four wells", 4, 0, 0.0, 2.0}, TheoryCase{"four deeper wells", 4, 0, 0.0, 3.0},
                    TheoryCase{"four irregular wells", 4, 3, 0.0, 3.0},
                    TheoryCase{"rightEdge just right of the right bottom", 4, 1, 0.8, 2.5},
                    TheoryCase{"rightEdge just left of the right bottom", 4, 1, -0.8, 2.5},
                    TheoryCase{"rightEdge far right of the right bottom", 4, 1, 2.5, 2.0},
                    TheoryCase{"rightEdge far left of the right bottom", 4, 1, -2.5, 2.0},
                    TheoryCase{"two wells, rightEdge left of the right bottom", 2, 1, -0.8, 2.0},
                    TheoryCase{"eight irregular wells", 8, 2, 0.0, 3.0}));

// With no wells the integrals are those of free diffusion: (x - a)(b - x) / 2D, which tells a
// missing factor 2 or T for T / friction.
TEST(MeanFirstPassageTime, IsFreeDiffusionsOnAFlatLandscape) {
  struct Row {
    double noise, a, x, b;
  };
  for (const Row& row : {Row{0.4, -3.0, 0.0, 5.0}, Row{2.0, 0.0, 0.1, 10.0}, Row{1.6, -20.0, 7.0, 20.0}}) {
    State s;
    setNoiseLevel(s, row.noise);
    const double diffusion = row.noise / s.friction;
    const double expected = (row.x - row.a) * (row.b - row.x) / (2.0 * diffusion);
    EXPECT_NEAR(meanFirstPassageTime(s, row.a, row.x, row.b) / expected, 1.0, 1e-12) << row.a << " " << row.x;
  }
  State s;
  EXPECT_TRUE(std::isnan(meanFirstPassageTime(s, -1.0, 0.0, 1.0))) << "no noise";
  setNoiseLevel(s, 1.0);
  EXPECT_TRUE(std::isnan(meanFirstPassageTime(s, 1.0, 0.0, -1.0))) << "ends out of order";
}

// A regular row of any even count has three rates: its left end, its interior, its right end,
// the same with 4 wells as with 1024 (each end's exits and resets are the same distances away).
TEST(EscapeRates, OfARegularRowAreThoseOfFourWellsAtAnyLength) {
  const auto bottoms = std::make_unique<WellBottoms>();
  const auto rates = std::make_unique<EscapeRates>();
  double four[3] = {};
  for (const int32_t wells : {4, 8, 64, 1024}) {
    State s;
    setWellCount(s, wells);
    setWellDepth(s, 4.0);
    setNoiseLevel(s, 1.6);
    findWellBottoms(s, *bottoms);
    computeEscapeRates(s, *bottoms, *rates);
    ASSERT_EQ(rates->count, wells);
    const double interior = 1.0 / meanFirstPassageTime(s, -10.0, 0.0, 10.0);
    const double seen[3] = {rates->rate[0], rates->rate[wells / 2], rates->rate[wells - 1]};
    if (wells == 4) std::copy(seen, seen + 3, four);
    for (int32_t j = 1; j < wells - 1; j++)
      ASSERT_NEAR(rates->rate[j] / interior, 1.0, 1e-9) << wells << " " << j;
    EXPECT_NEAR(seen[0] / four[0], 1.0, 1e-9) << wells;
    EXPECT_NEAR(seen[2] / four[2], 1.0, 1e-9) << wells;
  }
  // Leaving the left end lands on a bottom: a hop, which makes it the fastest; leaving the right
  // end lands back on its own bottom, which makes it the slowest.
  EXPECT_GT(four[0], 1.2 * four[1]);
  EXPECT_LT(four[2], 0.8 * four[1]);
}

// Settings at the edges of the ranges: no crash, and no theory where there is none to give.
struct EdgeCase {
  const char* name;
  std::function<void(State&)> set;
  bool defined;
  int32_t bottoms;
  bool allZero;  // every rate 0: no hop possible, or one beyond the double range
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class EdgeOfTheRanges : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeOfTheRanges, GiveNoTheoryOrAFiniteOne) {
  const EdgeCase& c = GetParam();
  State s;
  core::start(s);
  setWellDepth(s, 4.0);
  setNoiseLevel(s, 1.6);
  c.set(s);
  const auto counter = std::make_unique<HopCounter>();
  counter->restart(s);
  const EscapeRates& rates = counter->theory();
  EXPECT_EQ(counter->bottoms().count, c.bottoms);
  EXPECT_EQ(rates.defined, c.defined);
  const double theory = counter->figures().theory;
  if (!c.defined) {
    EXPECT_TRUE(std::isnan(theory));
    return;
  }
  for (int32_t j = 0; j < rates.count; j++) {
    EXPECT_TRUE(std::isfinite(rates.rate[j]) && rates.rate[j] >= 0.0) << j << ": " << rates.rate[j];
    if (c.allZero) {
      EXPECT_EQ(rates.rate[j], 0.0) << j;
    } else {
      EXPECT_GT(rates.rate[j], 0.0) << j;
    }
  }
  EXPECT_TRUE(std::isfinite(theory));
}

void putOffset(State& s, int32_t k, double offset) {
  s.wellOffsets[k] = offset;
  refreshWellOffsetBound(s);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EdgeOfTheRanges,
    testing::Values(
        EdgeCase{"no wells", [](State& s) { setWellCount(s, 0); }, false, 0, false},
        EdgeCase{"one well, which sums none", [](State& s) { setWellCount(s, 1); }, false, 0, false},
        EdgeCase{"depth 0", [](State& s) { setWellDepth(s, 0.0); }, false, 0, false},
        EdgeCase{"bumps", [](State& s) { setWellDepth(s, -1.0); }, false, 0, false},
        EdgeCase{"no noise", [](State& s) { setNoiseLevel(s, 0.0); }, false, 4, false},
        EdgeCase{"negative noise", [](State& s) { setNoiseLevel(s, -0.4); }, false, 4, false},
        EdgeCase{"two wells", [](State& s) { setWellCount(s, 2); }, true, 2, false},
        EdgeCase{"three wells", [](State& s) { setWellCount(s, 3); }, true, 2, false},
        EdgeCase{"1024 irregular wells",
                 [](State& s) {
                   setWellCount(s, 1024);
                   setIrregularity(s, 3.0);
                 },
                 true, 1024, false},
        EdgeCase{"two wells on one spot",
                 [](State& s) {
                   setWellCount(s, 2);
                   putOffset(s, 0, 5.0);
                   putOffset(s, 1, -5.0);
                 },
                 true, 1, true},
        EdgeCase{"two wells sharing a dip", [](State& s) { putOffset(s, 1, -9.6); }, true, 3, false},
        EdgeCase{"a well outside the window", [](State& s) { putOffset(s, 0, -5.0); }, true, 3, false},
        EdgeCase{"wells too deep for the double range", [](State& s) { setWellDepth(s, 1000.0); }, true, 4,
                 true}));

// The shown theory weighs each well's rate by the particles' time in it, by where they are
// before any time has passed, and every well alike while no particle is at a bottom; a particle
// at no bottom weighs nothing.
TEST(HopFigures, TheoryWeighsEachWellByTheParticlesTimeInIt) {
  State s;
  setWellDepth(s, 4.0);
  setNoiseLevel(s, 2.0);
  setParticleCount(s, 5);
  for (int32_t i = 0; i < 5; i++) s.positions[i] = 5.0;
  const auto counter = std::make_unique<HopCounter>();
  counter->restart(s);
  const double* rate = counter->theory().rate;
  EXPECT_NEAR(counter->figures().theory, (rate[0] + rate[1] + rate[2] + rate[3]) / 4.0, 1e-15);
  const double at[5] = {-10.0, -10.2, 9.8, 20.0, 5.0};  // bottoms 0, 0, 2, 3, none
  for (int32_t i = 0; i < 5; i++) s.positions[i] = at[i];
  counter->restart(s);
  const double byPlace = (2.0 * rate[0] + rate[2] + rate[3]) / 4.0;
  EXPECT_NEAR(counter->figures().theory, byPlace, 1e-15);
  // Two observations in place, then particle 2 moves to bottom 3 for three more.
  counter->observe(s);
  counter->observe(s);
  s.positions[2] = 20.1;
  for (int32_t n = 0; n < 3; n++) counter->observe(s);
  const HopFigures f = counter->figures();
  EXPECT_EQ(f.hops, 1);
  EXPECT_NEAR(f.exposure, 20.0 * s.timeStep, 1e-15);
  EXPECT_NEAR(f.time, 5.0 * s.timeStep, 1e-15);
  const double byTime = (10.0 * rate[0] + 3.0 * rate[2] + 7.0 * rate[3]) / 20.0;
  EXPECT_NEAR(f.theory, byTime, 1e-15);
  EXPECT_NEAR(f.rate, 1.0 / f.exposure, 1e-9);
}

}  // namespace
