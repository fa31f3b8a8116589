/*
 * Checks the fixed-size tables a State is built on, then the State itself at two moments: just
 * constructed, and after placeParticles has run on it. Each test builds its own objects, so none
 * depends on another having run first. Floating-point values are compared exactly, not within a
 * tolerance, so a change in how a derived value is rounded can fail here.
 */
#include "frame/state.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "frame/fixed_array.h"
#include "simulation/initial_configuration.h"

namespace {

// Compares by value, so a double holding -0.0 passes as zero. With from at or past count nothing
// is examined and the result is true.
template <typename T>
bool allZero(const FixedArray<T>& table, int32_t from = 0) {
  for (int32_t i = from; i < table.count; i++) {
    if (table[i] != T{}) return false;
  }
  return true;
}

TEST(FixedArray, StartsZeroAndKeepsWhatIsWritten) {
  FixedArray<int32_t> bins(60);
  EXPECT_EQ(bins.count, 60);
  EXPECT_TRUE(allZero(bins));
  bins[59] = -7;
  int32_t& ref = bins[3];
  // Writing through the reference must show up in the table: indexing gives the stored element,
  // not a copy.
  ref = 12;
  EXPECT_EQ(bins[3], 12);
  EXPECT_EQ(bins[59], -7);
  EXPECT_EQ(bins.storage + 3, &bins[3]);

  FixedArray<double> values(4);
  values[1] = 0.25;
  EXPECT_EQ(values[1], 0.25);
  EXPECT_EQ(values[0], 0.0);
}

TEST(FixedArray, IsNeverCopiedOrAssigned) {
  // Checked while compiling: a FixedArray that became copyable would stop the build, not fail at
  // run time.
  static_assert(!std::is_copy_constructible_v<FixedArray<double>>);
  static_assert(!std::is_copy_assignable_v<FixedArray<double>>);
  static_assert(!std::is_move_assignable_v<FixedArray<int32_t>>);
}

// A fresh State, as static initialisation leaves the program's, before the initial
// configuration.
TEST(StaticInitialisation, ValuesCapacitiesAndZeroTables) {
  const State s;
  EXPECT_EQ(s.wellCount, 4);
  EXPECT_EQ(s.wellSpacing, 10.0);
  EXPECT_EQ(s.plotScaleY, 0.035);
  EXPECT_EQ(s.particleCount, 1000);
  EXPECT_EQ(s.timeStep, 0.002);
  EXPECT_EQ(s.friction, 0.1);
  EXPECT_EQ(s.noiseLevel, 0.0);
  EXPECT_EQ(s.wellDepth, 0.0);
  EXPECT_EQ(s.irregularity, 0.0);

  // Four wells give 2.0 / 4 = 0.5, and 0.5 / 10.0 rounds just once, to the same double as the
  // literal 0.05.
  EXPECT_EQ(s.plotScaleX, (2.0 / 4) / 10.0);
  EXPECT_EQ(s.plotScaleX, 0.05);
  EXPECT_EQ(s.noiseAmplitude, 0.0);
  EXPECT_EQ(s.mobilityStep, 0.002 / 0.1);
  EXPECT_EQ(s.leftEdge, -20.0);
  EXPECT_EQ(s.rightEdge, 20.0);

  EXPECT_EQ(s.positions.count, 1000);
  EXPECT_EQ(s.gradients.count, 1000);
  EXPECT_EQ(s.noiseSamples.count, 1000);
  EXPECT_EQ(s.wellOffsets.count, 1024);
  EXPECT_EQ(s.histogram.count, 60);
  EXPECT_TRUE(allZero(s.positions));
  EXPECT_TRUE(allZero(s.gradients));
  EXPECT_TRUE(allZero(s.noiseSamples));
  EXPECT_TRUE(allZero(s.wellOffsets));
  EXPECT_TRUE(allZero(s.histogram));

  EXPECT_EQ(s.randomSeed, 121);
  EXPECT_EQ(s.secondSeed, 123456789);
  EXPECT_EQ(s.lastOutput, 0);
  // Still null because no random number has been drawn yet.
  EXPECT_EQ(s.shuffleTable, nullptr);
  EXPECT_EQ(s.potentialSum, 0.0);
  EXPECT_EQ(s.gradientSum, 0.0);
  EXPECT_EQ(s.ratioTextRed, 0.0f);
  EXPECT_EQ(s.ratioTextGreen, 0.0f);
  for (char c : s.textBuffer) EXPECT_EQ(c, '\0');
}

TEST(InitialConfiguration, LowersTheCountButNotTheCapacities) {
  State s;
  placeParticles(s);
  // Only the number in play drops, from 1000 to 200; elements 200 to 999 stay allocated and zero.
  EXPECT_EQ(s.particleCount, 200);
  EXPECT_EQ(s.positions.count, 1000);
  EXPECT_EQ(s.gradients.count, 1000);
  EXPECT_EQ(s.noiseSamples.count, 1000);
  EXPECT_EQ(s.wellOffsets.count, 1024);
  EXPECT_EQ(s.histogram.count, 60);
  // Particles not yet in play, gradients no frame has stored, offsets no draw reached.
  EXPECT_TRUE(allZero(s.positions, 200));
  EXPECT_TRUE(allZero(s.gradients));
  EXPECT_TRUE(allZero(s.noiseSamples));
  EXPECT_TRUE(allZero(s.wellOffsets));
  EXPECT_TRUE(allZero(s.histogram));
  // Placing the particles draws random numbers, and the first draw creates this table.
  ASSERT_NE(s.shuffleTable, nullptr);
  EXPECT_EQ(s.shuffleTable->count, 32);
  // Derived values do not depend on the particle count.
  EXPECT_EQ(s.plotScaleX, 0.05);
  EXPECT_EQ(s.leftEdge, -20.0);
  EXPECT_EQ(s.rightEdge, 20.0);
}

}  // namespace
