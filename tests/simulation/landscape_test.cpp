#include "simulation/landscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/state.h"
#include "simulation/parameters.h"
#include "simulation/random_source.h"
#include "simulation/reference_model.h"

namespace {

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::vector<double> offsetTable(const State& s) {
  return std::vector<double>(s.wellOffsets.storage, s.wellOffsets.storage + s.wellOffsets.count);
}

void setOffsets(State& s, const std::vector<double>& values) {
  for (int32_t k = 0; k < s.wellOffsets.count; k++)
    s.wellOffsets[k] = k < static_cast<int32_t>(values.size()) ? values[k] : 0.0;
  refreshWellOffsetBound(s);
}

struct ValueCase {
  const char* name;
  int32_t wells;
  double depth;
  std::vector<double> offsets;
  double x;
  double potential;
  double gradient;
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }

class PotentialValues : public testing::TestWithParam<ValueCase> {};

// Closed forms of single wells; the other wells add tails of at most about exp(-25).
TEST_P(PotentialValues, MatchTheWellShapes) {
  State s;
  const ValueCase& c = GetParam();
  setWellCount(s, c.wells);
  setWellDepth(s, c.depth);
  setOffsets(s, c.offsets);
  evaluatePotential(s, c.x);
  EXPECT_NEAR(s.potentialSum, c.potential, 1e-15);
  EXPECT_NEAR(s.gradientSum, c.gradient, 1e-15);
}

const double e25 = std::exp(-0.25);
const double e49 = std::exp(-0.49);

INSTANTIATE_TEST_SUITE_P(
    Wells, PotentialValues,
    testing::Values(ValueCase{"centre", 4, 1.0, {}, 0.0, -1.0, 0.0},
                    ValueCase{"rightOfCentre", 4, 1.0, {}, 0.5, -e25, e25},
                    ValueCase{"leftOfCentre", 4, 1.0, {}, -0.5, -e25, -e25},
                    ValueCase{"wellAt10", 4, 1.0, {}, 10.0, -1.0, 0.0},
                    ValueCase{"wellAt20", 4, 1.0, {}, 20.0, -1.0, 0.0},
                    ValueCase{"wellAtMinus10", 4, 1.0, {}, -10.0, -1.0, 0.0},
                    ValueCase{"midway", 4, 1.0, {}, 5.0, -2.0 * std::exp(-25.0), 0.0},
                    ValueCase{"noDepth", 4, 0.0, {0.3, 0.1}, 0.5, 0.0, 0.0},
                    // Entry 2 moved by 0.7 puts that well at -0.7.
                    ValueCase{"shiftedCentre", 4, 1.0, {0.0, 0.0, 0.7, 0.0}, -0.7, -1.0, 0.0},
                    ValueCase{"shiftedAtZero", 4, 1.0, {0.0, 0.0, 0.7, 0.0}, 0.0, -e49, 1.4 * e49},
                    ValueCase{"noWells", 0, 1.0, {0.5}, 0.0, 0.0, 0.0},
                    ValueCase{"oneWellSumsNone", 1, 1.0, {0.5}, 0.0, 0.0, 0.0},
                    ValueCase{"oneWellSumsNoneAt10", 1, 1.0, {0.5}, 10.0, 0.0, 0.0},
                    // Two wells: entry 0 at 10 - 0.5, entry 1 at 0 - (-0.25), and none at -10.
                    ValueCase{"twoWellsRight", 2, 1.0, {0.5, -0.25}, 9.5, -1.0, 0.0},
                    ValueCase{"twoWellsLeft", 2, 1.0, {0.5, -0.25}, 0.25, -1.0, 0.0},
                    ValueCase{"twoWellsNothingAtMinus10", 2, 1.0, {0.5, -0.25}, -10.0, 0.0, 0.0},
                    // Three wells sum entries 0 and 1 only, at 10 and 0; the well of entry 2
                    // (it would sit at -10) is left out.
                    ValueCase{"threeWellsSumTwo", 3, 1.0, {}, 10.0, -1.0, 0.0},
                    ValueCase{"threeWellsNoThird", 3, 1.0, {}, -10.0, 0.0, 0.0},
                    ValueCase{"negativeDepthBump", 4, -2.0, {}, 0.0, 2.0, 0.0},
                    ValueCase{"negativeDepthSlope", 4, -2.0, {}, 0.5, 2.0 * e25, -2.0 * e25}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Bit for bit the plain sum over every well the loop names, across the shown range and far
// beyond it, for many well counts and irregular offsets: whatever shortcut the evaluation
// takes must not change a single bit.
TEST(Potential, EqualsThePlainSumToTheLastBit) {
  State s;
  reference::Generator g;
  for (int32_t wells : {2, 3, 4, 8, 16, 64, 1024}) {
    for (double spread : {0.0, 1.0, 3.0, 40.0}) {
      std::vector<double> offsets(maxWellCount);
      for (auto& offset : offsets) offset = (g.draw() - 0.5) * spread;
      setOffsets(s, offsets);
      setWellCount(s, wells);
      setWellDepth(s, 1.0 + spread);
      const double reach = wells * 5.0 + 40.0;
      std::vector<double> xs = {0.0,
                                -0.0,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                4.9e-324};
      for (double x = -reach; x <= reach; x += 0.0731 + wells * 0.01) xs.push_back(x);
      for (double x : xs) {
        evaluatePotential(s, x);
        const reference::Sums expected = reference::potential(x, wells, s.wellSpacing, s.wellDepth, offsets);
        ASSERT_EQ(bitsOf(s.potentialSum), bitsOf(expected.potential))
            << wells << " wells, spread " << spread << ", x " << x;
        ASSERT_EQ(bitsOf(s.gradientSum), bitsOf(expected.gradient))
            << wells << " wells, spread " << spread << ", x " << x;
        // The reading without writes gives the same bits.
        const PotentialSums read = potentialAt(s, x);
        ASSERT_EQ(bitsOf(read.potential), bitsOf(expected.potential)) << wells << " wells, x " << x;
        ASSERT_EQ(bitsOf(read.gradient), bitsOf(expected.gradient)) << wells << " wells, x " << x;
      }
      evaluatePotential(s, std::nan(""));
      EXPECT_TRUE(std::isnan(s.potentialSum));
    }
  }
}

// Rewrites that would change the bits: r * r for the library square, the offset added to x
// before the spacing term, the wells summed from the other end. For each, abscissas are
// searched where the rewrite gives other bits, and the program must give the written order.
enum class Rewrite { squareByProduct, offsetFirst, sumFromTheLeft };

reference::Sums rewritten(const State& state, Rewrite rewrite, double x, const std::vector<double>& offsets) {
  reference::Sums s;
  const int32_t half = state.wellCount / 2;
  for (int32_t n = 0; n < 2 * half; n++) {
    const int32_t i = rewrite == Rewrite::sumFromTheLeft ? half - 1 - n : -half + n;
    const double r = rewrite == Rewrite::offsetFirst
                         ? static_cast<double>(i) * state.wellSpacing + (x + offsets[half + i])
                         : (static_cast<double>(i) * state.wellSpacing + x) + offsets[half + i];
    const double square = rewrite == Rewrite::squareByProduct ? r * r : std::pow(r, 2.0);
    const double term = std::exp(-square) * (-state.wellDepth);
    s.potential = s.potential + term;
    s.gradient = ((-2.0 * term) * r) + s.gradient;
  }
  return s;
}

void PrintTo(Rewrite rewrite, std::ostream* out) { *out << static_cast<int>(rewrite); }

class WrittenOrder : public testing::TestWithParam<Rewrite> {};

TEST_P(WrittenOrder, IsKeptWhereARewriteDiffers) {
  State s;
  setWellCount(s, 4);
  setWellDepth(s, 1.0);
  // Three wells overlap near 10, so the order of the sums shows in the bits too.
  const std::vector<double> offsets = {9.37, -0.813, -9.6, 0.291};
  setOffsets(s, offsets);
  int32_t differing = 0;
  for (double x = -22.0; x < 22.0 && differing < 5; x += 0.000913 * 0.25) {
    const reference::Sums other = rewritten(s, GetParam(), x, offsetTable(s));
    const reference::Sums written =
        reference::potential(x, s.wellCount, s.wellSpacing, s.wellDepth, offsetTable(s));
    if (bitsOf(other.potential) == bitsOf(written.potential) &&
        bitsOf(other.gradient) == bitsOf(written.gradient))
      continue;
    differing++;
    evaluatePotential(s, x);
    EXPECT_EQ(bitsOf(s.potentialSum), bitsOf(written.potential)) << "x " << x;
    EXPECT_EQ(bitsOf(s.gradientSum), bitsOf(written.gradient)) << "x " << x;
  }
  EXPECT_EQ(differing, 5);
}

INSTANTIATE_TEST_SUITE_P(Rewrites, WrittenOrder,
                         testing::Values(Rewrite::squareByProduct, Rewrite::offsetFirst,
                                         Rewrite::sumFromTheLeft),
                         [](const testing::TestParamInfo<Rewrite>& info) {
                           switch (info.param) {
                             case Rewrite::squareByProduct:
                               return "squareByProduct";
                             case Rewrite::offsetFirst:
                               return "offsetFirst";
                             default:
                               return "sumFromTheLeft";
                           }
                         });

// One deviate per well in ascending order, scaled around 0.5; with no irregularity the draws
// still happen and every offset is 0. Entries past wellCount keep their values.
TEST(RandomizeWellOffsets, OneDrawPerWellInOrder) {
  State s;
  reference::Generator g;
  setOffsets(s, std::vector<double>(maxWellCount, 9.0));
  setWellCount(s, 4);
  // The irregularity set past its setter: the test runs the redraw itself.
  s.irregularity = 0.0;
  randomizeWellOffsets(s);
  for (int32_t k = 0; k < 4; k++) {
    g.draw();
    EXPECT_EQ(s.wellOffsets[k], 0.0) << k;
  }
  EXPECT_EQ(s.wellOffsets[4], 9.0);
  EXPECT_EQ(s.randomSeed, g.randomSeed);

  setWellCount(s, 8);
  s.irregularity = 2.0;
  randomizeWellOffsets(s);
  for (int32_t k = 0; k < 8; k++) {
    const double expected = (g.draw() - 0.5) * 2.0;
    EXPECT_EQ(bitsOf(s.wellOffsets[k]), bitsOf(expected)) << k;
    EXPECT_GT(s.wellOffsets[k], -1.0);
    EXPECT_LT(s.wellOffsets[k], 1.0);
  }
  EXPECT_EQ(s.wellOffsets[8], 9.0);
  EXPECT_EQ(s.secondSeed, g.secondSeed);

  // The bound the evaluation relies on follows the new draw.
  double largest = 0.0;
  for (int32_t k = 0; k < maxWellCount; k++) largest = std::fmax(largest, std::fabs(s.wellOffsets[k]));
  EXPECT_EQ(s.wellOffsetBound, largest);
}

}  // namespace
