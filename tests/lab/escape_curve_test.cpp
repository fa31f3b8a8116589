#include "simulation/escape_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/hop_counter.h"
#include "simulation/parameters.h"
#include "simulation/whole_state.h"

namespace {

struct CurveCase {
  const char* name;
  int32_t wells;
  double depth;
  double noise;  // V/T on one of the curve's points
  int32_t irregularPresses;
};

void PrintTo(const CurveCase& c, std::ostream* out) { *out << c.name; }

// A measurement run for a while on the case's landscape, the counter observing every step.
struct Measured {
  State state;
  std::unique_ptr<core::Frame> frame = std::make_unique<core::Frame>();
  std::unique_ptr<HopCounter> counter = std::make_unique<HopCounter>();
  std::unique_ptr<EscapeCurve> curve = std::make_unique<EscapeCurve>();

  explicit Measured(const CurveCase& c) {
    std::ostringstream console;
    core::start(state);
    setWellCount(state, c.wells);
    setWellDepth(state, c.depth);
    setNoiseLevel(state, c.noise);
    for (int32_t n = 0; n < c.irregularPresses; n++) core::key(state, 'R', console);
    core::frame(state, *frame);
    counter->restart(state);
    core::run(state, *frame, 3000, counter.get());
  }
};

class CurveOnALandscape : public testing::TestWithParam<CurveCase> {};

// At the measurement's own V/T the curve is the counter's theory, wells weighted alike; along
// the range it falls as V/T grows, as an escape over a higher barrier must.
TEST_P(CurveOnALandscape, PassesThroughTheMeasurementsTheoryAndFalls) {
  const CurveCase c = GetParam();
  Measured m(c);
  ASSERT_TRUE(m.curve->follow(m.state));
  const std::string before = whole_state::snapshot(m.state);
  for (int32_t p = 0; p < EscapeCurve::points; p++) m.curve->computeNext();
  EXPECT_EQ(whole_state::snapshot(m.state), before) << "the curve wrote to the state";
  ASSERT_EQ(m.curve->computed(), EscapeCurve::points);

  const HopFigures f = m.counter->figures();
  ASSERT_GT(f.exposure, 0.0);
  ASSERT_TRUE(std::isfinite(f.theory));
  int32_t own = -1;
  for (int32_t p = 0; p < EscapeCurve::points; p++) {
    if (EscapeCurve::depthOverNoise(p) == c.depth / c.noise) own = p;
  }
  ASSERT_GE(own, 0);
  EXPECT_NEAR(m.curve->rate(own, *m.counter), f.theory, 1e-12 * f.theory);
  for (int32_t p = 1; p < EscapeCurve::points; p++) {
    EXPECT_LT(m.curve->rate(p, *m.counter), m.curve->rate(p - 1, *m.counter))
        << "at V/T " << EscapeCurve::depthOverNoise(p);
    EXPECT_GT(m.curve->rate(p, *m.counter), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Landscapes, CurveOnALandscape,
                         testing::Values(CurveCase{"FourWellsAtTwo", 4, 4.0, 2.0, 0},
                                         CurveCase{"SixtyFourIrregularAtThree", 64, 3.0, 1.0, 2},
                                         CurveCase{"SixteenAtTwoAndAHalf", 16, 5.0, 2.0, 0}),
                         [](const testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

// A new curve for a new landscape (depth, offsets, wells), the same one for new noise or
// particles, whose measurements it is drawn beside.
TEST(EscapeCurve, FollowsTheLandscapeNotTheNoise) {
  Measured m(CurveCase{"", 4, 4.0, 2.0, 0});
  std::ostringstream console;
  ASSERT_TRUE(m.curve->follow(m.state));
  m.curve->computeNext();
  const struct {
    const char* keys;
    bool anew;
  } presses[] = {{"", false}, {"D", false}, {"dN", false}, {"V", true},
                 {"R", true}, {"M", true},  {"n", false}};
  for (const auto& press : presses) {
    for (const char* k = press.keys; *k != '\0'; k++)
      core::key(m.state, static_cast<unsigned char>(*k), console);
    EXPECT_EQ(m.curve->follow(m.state), press.anew) << "after \"" << press.keys << "\"";
    EXPECT_EQ(m.curve->computed(), press.anew ? 0 : 1) << "after \"" << press.keys << "\"";
    if (press.anew) m.curve->computeNext();
  }
}

// No curve where the theory has none, or against a measurement of other wells.
TEST(EscapeCurve, HasNoRateWithoutWellsOrForOtherWells) {
  Measured m(CurveCase{"", 4, 4.0, 2.0, 0});
  std::ostringstream console;
  m.curve->follow(m.state);
  m.curve->computeNext();
  EXPECT_TRUE(std::isfinite(m.curve->rate(0, *m.counter)));
  EXPECT_TRUE(std::isnan(m.curve->rate(1, *m.counter))) << "a point not computed yet";
  core::key(m.state, 'M', console);
  m.counter->restart(m.state);
  EXPECT_TRUE(std::isnan(m.curve->rate(0, *m.counter))) << "the counter measures 8 wells, the curve 4";
  setWellDepth(m.state, 0.0);
  m.counter->restart(m.state);
  m.curve->follow(m.state);
  m.curve->computeNext();
  EXPECT_TRUE(std::isnan(m.curve->rate(0, *m.counter))) << "flat ground";
}

}  // namespace
