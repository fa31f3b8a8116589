#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/escape_theory.h"
#include "simulation/frame_writes.h"
#include "simulation/hop_counter.h"
#include "simulation/parameters.h"

// The counted rate of the real step against the escape theory. Every run starts from the fixed
// seed, so each result is the same number in every build on one machine; the tolerances are
// statistical all the same. Counted this way the rate runs 1.8 % (+- 0.2) above the theory at
// V/T 2 to 3: a hop is counted on reaching half a unit from a bottom, not the bottom, which
// alone puts the rate of the continuous motion 2.0 % (V/T 2) to 0.85 % (V/T 3) higher, and the
// time step adds the rest. These runs' errors of 1.3 to 2.3 % cover it; four errors would not
// from about 50 000 hops on.

namespace {

struct RateCase {
  const char* name;
  int32_t wells;
  double depthOverNoise;
  int32_t irregularPresses;  // presses of R
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

struct CountedRun {
  HopFigures figures;
  double interiorRate;  // the rate of a well with a neighbour on each side, for comparison
};

// Start-up, the settings, then step and frame as the program runs them, the counter observing
// after every step.
CountedRun runFor(int32_t wells, double depth, double noise, int32_t irregularPresses, int32_t steps) {
  State s;
  std::ostringstream console;
  core::start(s);
  setWellCount(s, wells);
  setWellDepth(s, depth);
  setNoiseLevel(s, noise);
  for (int32_t n = 0; n < irregularPresses; n++) core::key(s, 'R', console);
  const auto readings = std::make_unique<FrameReadings>();
  const auto counter = std::make_unique<HopCounter>();
  writeFrame(s, *readings);
  counter->restart(s);
  for (int32_t n = 0; n < steps; n++) {
    core::step(s);
    counter->observe(s);
    writeFrame(s, *readings);
  }
  return {counter->figures(), 1.0 / meanFirstPassageTime(s, -10.0, 0.0, 10.0)};
}

class HopRate : public testing::TestWithParam<RateCase> {};

TEST_P(HopRate, IsTheTheorysWithinFourStandardErrors) {
  const RateCase c = GetParam();
  const double depth = 4.0;
  const CountedRun run = runFor(c.wells, depth, depth / c.depthOverNoise, c.irregularPresses, 50000);
  const HopFigures& f = run.figures;
  std::printf("%s: %lld hops, rate %.5f +- %.5f, theory %.5f (measured/theory %.4f, %.2f errors)\n", c.name,
              static_cast<long long>(f.hops), f.rate, f.rateError, f.theory, f.rate / f.theory,
              (f.rate - f.theory) / f.rateError);
  ASSERT_GT(f.hops, 1500);
  EXPECT_NEAR(f.rate, f.theory, 4.0 * f.rateError);
  // With 4 wells the ends' own targets set the mean: one well's rate alone is far off it.
  if (c.wells == 4 && c.irregularPresses == 0) {
    EXPECT_GT(std::fabs(f.rate - run.interiorRate), 4.0 * f.rateError);
  }
}

INSTANTIATE_TEST_SUITE_P(Landscapes, HopRate,
                         testing::Values(RateCase{"4 wells, V/T 2", 4, 2.0, 0},
                                         RateCase{"4 wells, V/T 3", 4, 3.0, 0},
                                         RateCase{"64 wells, V/T 2", 64, 2.0, 0},
                                         RateCase{"64 wells, V/T 3", 64, 3.0, 0},
                                         RateCase{"4 irregular wells, V/T 2", 4, 2.0, 2},
                                         RateCase{"4 irregular wells, V/T 3", 4, 3.0, 2},
                                         RateCase{"64 irregular wells, V/T 2", 64, 2.0, 2},
                                         RateCase{"64 irregular wells, V/T 3", 64, 3.0, 2}));

// The page's goal: at 64 wells, depth 4, noise 1.6 and 200 particles, speed 10 runs 600 steps a
// second; a minute of it gives at least 1000 hops and a rate within 4 errors plus 5 % of the theory.
TEST(HopRate, ReachesThePagesGoalInAMinuteAtSpeedTen) {
  const CountedRun run = runFor(64, 4.0, 1.6, 0, 60 * 600);
  const HopFigures& f = run.figures;
  std::printf("a minute at speed 10: %lld hops, rate %.5f +- %.5f, theory %.5f (measured/theory %.4f)\n",
              static_cast<long long>(f.hops), f.rate, f.rateError, f.theory, f.rate / f.theory);
  EXPECT_GE(f.hops, 1000);
  EXPECT_NEAR(f.rate, f.theory, 4.0 * f.rateError + 0.05 * f.theory);
}

}  // namespace
