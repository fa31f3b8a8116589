#include "simulation/initial_configuration.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "reliability/allocation_counter.h"
#include "simulation/parameters.h"
#include "simulation/reference_model.h"
#include "simulation/time_step.h"
#include "simulation/whole_state.h"
#include "support/headless_frame.h"

namespace {

// The start state: runs of 25 alternating between +b and -b, no offsets, an empty histogram,
// and exactly the four draws of the offsets (compared with a generator in exact arithmetic).
TEST(PlaceParticles, EightGroupsOffsetsAndFourDraws) {
  for (int32_t i = 0; i < maxParticleCount; i++) positions[i] = -3.25;
  for (int32_t k = 0; k < 6; k++) wellOffsets[k] = 0.6;
  for (int32_t bin = 0; bin < histogramBins; bin++) histogram[bin] = 7;

  placeParticles();

  EXPECT_EQ(particleCount, 200);
  const double sites[8] = {10.0, -10.0, 10.0, -10.0, 10.0, -10.0, 10.0, -10.0};
  for (int32_t i = 0; i < 200; i++) EXPECT_EQ(positions[i], sites[i / 25]) << "particle " << i;
  for (int32_t i = 200; i < maxParticleCount; i++) ASSERT_EQ(positions[i], -3.25) << "particle " << i;
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(wellOffsets[k], 0.0) << "well " << k;
  EXPECT_EQ(wellOffsets[4], 0.6);
  for (int32_t bin = 0; bin < histogramBins; bin++) EXPECT_EQ(histogram[bin], 0) << "bin " << bin;

  reference::Generator g;
  for (int k = 0; k < 4; k++) g.draw();
  EXPECT_EQ(randomSeed, g.randomSeed);
  EXPECT_EQ(secondSeed, g.secondSeed);
  EXPECT_EQ(lastOutput, g.lastOutput);
  ASSERT_NE(shuffleTable, nullptr);
  for (int32_t n = 0; n < 32; n++) EXPECT_EQ((*shuffleTable)[n], g.shuffleTable[n]) << "entry " << n;
}

struct DistanceCase {
  const char* name;
  int32_t wells;
  double spacing;
  double site;
};

void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }

class StartDistance : public testing::TestWithParam<DistanceCase> {};

// b = wellCount * wellSpacing / 4 in double, then through a float; with a spacing of 0.1
// the float rounding shows.
TEST_P(StartDistance, PassesThroughAFloat) {
  const DistanceCase& c = GetParam();
  setWellCount(c.wells);
  // No key changes the spacing, so it has no setter; other spacings show the float rounding.
  wellSpacing = c.spacing;
  placeParticles();
  for (int32_t i = 0; i < 200; i++)
    ASSERT_EQ(positions[i], (i / 25) % 2 == 0 ? c.site : -c.site) << "particle " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, StartDistance,
    testing::Values(DistanceCase{"loadValues", 4, 10.0, 10.0}, DistanceCase{"threeWells", 3, 10.0, 7.5},
                    // float 0.1 widened: 0.100000001490116119384765625
                    DistanceCase{"floatRounding", 4, 0.1, 0.100000001490116119384765625}),
    [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

// Keys as the window takes them, "s" a step, "f" a frame's state work.
void play(const char* script) {
  for (const char* c = script; *c != '\0'; c++) {
    if (*c == 's') {
      stepSimulation();
    } else if (*c == 'f') {
      buildHeadlessFrame();
    } else {
      keyboard(static_cast<unsigned char>(*c), 0, 0);
    }
  }
}

// From whatever state a run left, the start state comes back byte for byte, as a fresh
// process has it, without an allocation; and the same run from there ends the same way.
TEST(StartState, RestoredAfterAnyRunEqualsAFreshStart) {
  const std::string atLoad = whole_state::snapshot();
  placeParticles();
  const std::string atStart = whole_state::snapshot();
  const char* const run = "fDDVVRsfsfMNNNsfsfsfsfRmsfsssf";
  play(run);
  const std::string afterRun = whole_state::snapshot();
  ASSERT_NE(afterRun, atStart);

  // Far from the start: negative noise, a thousand wells, no particles, bins left full.
  play("ddddddrrMMMMMMMMsfnnnnnnnnnnsssvvvNNNNs");
  restoreLoadValues();
  EXPECT_TRUE(whole_state::snapshot() == atLoad) << "the values at load";

  play("DDMMMRNNNsfs");
  allocation_counter::start();
  restoreStartState();
  allocation_counter::stop();
  EXPECT_TRUE(whole_state::snapshot() == atStart) << "the start state";
  EXPECT_EQ(allocation_counter::newCalls(), 0u);
  EXPECT_EQ(allocation_counter::mallocCalls(), 0u);

  play(run);
  EXPECT_TRUE(whole_state::snapshot() == afterRun) << "the same run from the restored start";
}

}  // namespace
