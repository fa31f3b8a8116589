#include "frame/state.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "frame/fixed_array.h"
#include "simulation/initial_configuration.h"

namespace {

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
  static_assert(!std::is_copy_constructible_v<FixedArray<double>>);
  static_assert(!std::is_copy_assignable_v<FixedArray<double>>);
  static_assert(!std::is_move_assignable_v<FixedArray<int32_t>>);
}

// The state as static initialisation leaves it, before the initial configuration.
TEST(StaticInitialisation, ValuesCapacitiesAndZeroTables) {
  EXPECT_EQ(wellCount, 4);
  EXPECT_EQ(wellSpacing, 10.0);
  EXPECT_EQ(plotScaleY, 0.035);
  EXPECT_EQ(particleCount, 1000);
  EXPECT_EQ(timeStep, 0.002);
  EXPECT_EQ(friction, 0.1);
  EXPECT_EQ(noiseLevel, 0.0);
  EXPECT_EQ(wellDepth, 0.0);
  EXPECT_EQ(irregularity, 0.0);

  EXPECT_EQ(plotScaleX, (2.0 / 4) / 10.0);
  EXPECT_EQ(plotScaleX, 0.05);
  EXPECT_EQ(noiseAmplitude, 0.0);
  EXPECT_EQ(mobilityStep, 0.002 / 0.1);
  EXPECT_EQ(leftEdge, -20.0);
  EXPECT_EQ(rightEdge, 20.0);

  EXPECT_EQ(positions.count, 1000);
  EXPECT_EQ(gradients.count, 1000);
  EXPECT_EQ(noiseSamples.count, 1000);
  EXPECT_EQ(wellOffsets.count, 1024);
  EXPECT_EQ(histogram.count, 60);
  EXPECT_TRUE(allZero(positions));
  EXPECT_TRUE(allZero(gradients));
  EXPECT_TRUE(allZero(noiseSamples));
  EXPECT_TRUE(allZero(wellOffsets));
  EXPECT_TRUE(allZero(histogram));

  EXPECT_EQ(randomSeed, 121);
  EXPECT_EQ(secondSeed, 123456789);
  EXPECT_EQ(lastOutput, 0);
  EXPECT_EQ(shuffleTable, nullptr);
  EXPECT_EQ(potentialSum, 0.0);
  EXPECT_EQ(gradientSum, 0.0);
  EXPECT_EQ(ratioTextRed, 0.0f);
  EXPECT_EQ(ratioTextGreen, 0.0f);
  for (char c : textBuffer) EXPECT_EQ(c, '\0');
}

TEST(InitialConfiguration, LowersTheCountButNotTheCapacities) {
  placeParticles();
  EXPECT_EQ(particleCount, 200);
  EXPECT_EQ(positions.count, 1000);
  EXPECT_EQ(gradients.count, 1000);
  EXPECT_EQ(noiseSamples.count, 1000);
  EXPECT_EQ(wellOffsets.count, 1024);
  EXPECT_EQ(histogram.count, 60);
  // Particles not yet in play, gradients no frame has stored, offsets no draw reached.
  EXPECT_TRUE(allZero(positions, 200));
  EXPECT_TRUE(allZero(gradients));
  EXPECT_TRUE(allZero(noiseSamples));
  EXPECT_TRUE(allZero(wellOffsets));
  EXPECT_TRUE(allZero(histogram));
  ASSERT_NE(shuffleTable, nullptr);
  EXPECT_EQ(shuffleTable->count, 32);
  // Derived values do not depend on the particle count.
  EXPECT_EQ(plotScaleX, 0.05);
  EXPECT_EQ(leftEdge, -20.0);
  EXPECT_EQ(rightEdge, 20.0);
}

}  // namespace
