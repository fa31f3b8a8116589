#include "simulation/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/state.h"
#include "simulation/parameters.h"
#include "simulation/reference_model.h"

namespace {

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void expectGeneratorEquals(const State& s, const reference::Generator& g) {
  EXPECT_EQ(s.randomSeed, g.randomSeed);
  EXPECT_EQ(s.secondSeed, g.secondSeed);
  EXPECT_EQ(s.lastOutput, g.lastOutput);
  ASSERT_NE(s.shuffleTable, nullptr);
  for (int32_t n = 0; n < 32; n++) EXPECT_EQ((*s.shuffleTable)[n], g.shuffleTable[n]) << "entry " << n;
}

// The first draws from the values at load. The literals are 121 * 40014 and the powers of
// the multipliers mod m, worked out by hand; the first output is 2147483562 - 739987727,
// because entry 0 still holds 0.
TEST(UniformDeviate, FirstDrawsFromTheLoadValues) {
  State s;
  EXPECT_EQ(s.shuffleTable, nullptr);
  const double first = uniformDeviate(s, s.randomSeed);
  ASSERT_NE(s.shuffleTable, nullptr);
  EXPECT_EQ(s.shuffleTable->count, 32);
  EXPECT_EQ(s.randomSeed, 4841694);
  EXPECT_EQ(s.secondSeed, 739987727);
  EXPECT_EQ(s.lastOutput, 1407495835);
  // Entry 0 was read and now holds the new first state; every other entry is still 0.
  EXPECT_EQ((*s.shuffleTable)[0], 4841694);
  for (int32_t n = 1; n < 32; n++) EXPECT_EQ((*s.shuffleTable)[n], 0) << "entry " << n;
  EXPECT_EQ(bitsOf(first), bitsOf(1407495835 * (1.0 / 2147483563.0)));

  reference::Generator g;
  std::vector<double> expected;
  for (int k = 0; k < 4; k++) expected.push_back(g.draw());
  EXPECT_EQ(bitsOf(first), bitsOf(expected[0]));
  for (int k = 1; k < 4; k++)
    EXPECT_EQ(bitsOf(uniformDeviate(s, s.randomSeed)), bitsOf(expected[k])) << "draw " << k;
  EXPECT_EQ(s.randomSeed, 1686325697);
  EXPECT_EQ(s.secondSeed, 1542136844);
  expectGeneratorEquals(s, g);
}

// A long run against exact 64-bit arithmetic: Schrage's steps must never overflow, every
// result lies strictly inside (0, 1), and the deviate is the product with the scale, which
// for about 8 % of the outputs differs from a division by the modulus.
TEST(UniformDeviate, LongRunMatchesExactArithmeticInsideTheOpenInterval) {
  State s;
  reference::Generator g;
  double smallest = 1.0;
  double largest = 0.0;
  int32_t mismatches = 0;
  int32_t divisionWouldDiffer = 0;
  for (int32_t k = 0; k < 2000000; k++) {
    const double value = uniformDeviate(s, s.randomSeed);
    const int64_t output = g.drawInteger();
    const double product = static_cast<double>(output) * (1.0 / 2147483563.0);
    if (bitsOf(value) != bitsOf(product)) mismatches++;
    if (bitsOf(product) != bitsOf(static_cast<double>(output) / 2147483563.0)) divisionWouldDiffer++;
    if (value < smallest) smallest = value;
    if (value > largest) largest = value;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(divisionWouldDiffer, 100000);
  EXPECT_GT(smallest, 0.0);
  EXPECT_LT(largest, 1.0);
  EXPECT_LT(smallest, 1e-5);
  EXPECT_GT(largest, 1.0 - 1e-5);
  expectGeneratorEquals(s, g);
}

// A seed word of 0 fills the table exactly as -1 does, and afterwards nothing drawn before
// matters.
TEST(UniformDeviate, SeedWordZeroBehavesAsMinusOne) {
  State s;
  for (int k = 0; k < 7; k++) uniformDeviate(s, s.randomSeed);

  int32_t zero = 0;
  std::vector<double> fromZero;
  for (int k = 0; k < 50; k++) fromZero.push_back(uniformDeviate(s, zero));
  const int32_t seedAfterZero = zero;
  const int32_t secondAfterZero = s.secondSeed;

  for (int k = 0; k < 3; k++) uniformDeviate(s, s.randomSeed);

  int32_t minusOne = -1;
  std::vector<double> fromMinusOne;
  for (int k = 0; k < 50; k++) fromMinusOne.push_back(uniformDeviate(s, minusOne));
  EXPECT_EQ(minusOne, seedAfterZero);
  EXPECT_EQ(s.secondSeed, secondAfterZero);

  reference::Generator g;
  g.randomSeed = 0;
  g.secondSeed = 987654321;  // overwritten by the filling
  g.lastOutput = 17;
  for (int k = 0; k < 50; k++) {
    const double expected = g.draw();
    EXPECT_EQ(bitsOf(fromZero[k]), bitsOf(expected)) << "draw " << k;
    EXPECT_EQ(bitsOf(fromMinusOne[k]), bitsOf(expected)) << "draw " << k;
  }
  EXPECT_EQ(minusOne, g.randomSeed);
  EXPECT_EQ(s.secondSeed, g.secondSeed);
  EXPECT_EQ(s.lastOutput, g.lastOutput);
  for (int32_t n = 0; n < 32; n++) EXPECT_EQ((*s.shuffleTable)[n], g.shuffleTable[n]) << "entry " << n;
}

// The most negative seed word has no 32-bit negation; the filling still ends with every
// state in range and the draws inside (0, 1), without overflow (the sanitizer build traps
// on any).
TEST(UniformDeviate, MostNegativeSeedWordFillsInRange) {
  State s;
  int32_t seed = INT32_MIN;
  for (int k = 0; k < 1000; k++) {
    const double value = uniformDeviate(s, seed);
    ASSERT_GT(value, 0.0);
    ASSERT_LT(value, 1.0);
    ASSERT_GE(seed, 1);
    ASSERT_LE(seed, 2147483562);
  }
  EXPECT_GE(s.secondSeed, 1);
  EXPECT_LE(s.secondSeed, 2147483398);
  for (int32_t n = 0; n < 32; n++) {
    EXPECT_GE((*s.shuffleTable)[n], 1);
    EXPECT_LE((*s.shuffleTable)[n], 2147483562);
  }
}

struct LayoutCase {
  int32_t count;
  int32_t draws;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.count << " particles"; }

class NoiseLayout : public testing::TestWithParam<LayoutCase> {};

// Cosines at i, sines at P / 2 + i; the bound is the double P * 0.5, so an odd count runs one
// pair more and overwrites entry P / 2 with the last cosine. Nothing at or beyond P is
// written, and a count of 0 or less draws nothing at all (the table is not even created).
TEST_P(NoiseLayout, MatchesTheBoxMullerPairs) {
  State s;
  const LayoutCase c = GetParam();
  const double untouched = 12345.5;
  std::vector<double> expected(maxParticleCount, untouched);
  for (int32_t i = 0; i < maxParticleCount; i++) s.noiseSamples[i] = untouched;
  setParticleCount(s, c.count);

  fillNoiseSamples(s);

  reference::Generator g;
  reference::fillNoise(g, c.count, expected);
  for (int32_t i = 0; i < maxParticleCount; i++) {
    EXPECT_EQ(bitsOf(s.noiseSamples[i]), bitsOf(expected[i])) << "entry " << i;
  }
  reference::Generator counted;
  for (int32_t k = 0; k < c.draws; k++) counted.draw();
  EXPECT_EQ(s.randomSeed, counted.randomSeed);
  EXPECT_EQ(s.secondSeed, counted.secondSeed);
  if (c.draws == 0) {
    EXPECT_EQ(s.shuffleTable, nullptr);
  } else {
    expectGeneratorEquals(s, g);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, NoiseLayout,
                         testing::Values(LayoutCase{200, 200}, LayoutCase{1000, 1000}, LayoutCase{5, 6},
                                         LayoutCase{1, 2}, LayoutCase{0, 0}, LayoutCase{-50, 0}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           const int32_t n = info.param.count;
                           return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
                         });

// The radius is pow(-2 ln u1, 0.5), not sqrt, and the angle factor is 6.283, not 2 pi:
// steps of 200 particles are drawn until a pair comes up where sqrt would give other bits
// (about 1 radius in 1500), and the program must match the power function there.
TEST(NoiseLayout, RadiusUsesThePowerFunction) {
  State s;
  setParticleCount(s, 200);
  reference::Generator g;
  int32_t pinned = 0;
  for (int32_t step = 0; step < 200 && pinned < 3; step++) {
    fillNoiseSamples(s);
    for (int32_t i = 0; i < 100; i++) {
      const double u1 = g.draw();
      const double u2 = g.draw();
      const double lengthSquared = std::log(u1) * -2.0;
      const double angle = 6.283 * u2;
      const double byPow = std::cos(angle) * std::pow(lengthSquared, 0.5);
      const double bySqrt = std::cos(angle) * std::sqrt(lengthSquared);
      const double byTwoPi = std::cos(2.0 * M_PI * u2) * std::pow(lengthSquared, 0.5);
      ASSERT_NE(bitsOf(byPow), bitsOf(byTwoPi));
      ASSERT_EQ(bitsOf(s.noiseSamples[i]), bitsOf(byPow)) << "step " << step << " pair " << i;
      if (bitsOf(byPow) != bitsOf(bySqrt)) pinned++;
    }
  }
  EXPECT_EQ(pinned, 3);
}

}  // namespace
