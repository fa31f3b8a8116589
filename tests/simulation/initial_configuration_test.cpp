#include "simulation/initial_configuration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "reliability/allocation_counter.h"
#include "simulation/frame_writes.h"
#include "simulation/parameters.h"
#include "simulation/reference_model.h"
#include "simulation/time_step.h"
#include "simulation/whole_state.h"

namespace {

// The start state: runs of 25 alternating between +b and -b, no offsets, an empty histogram,
// and exactly the four draws of the offsets (compared with a generator in exact arithmetic).
TEST(PlaceParticles, EightGroupsOffsetsAndFourDraws) {
  State s;
  for (int32_t i = 0; i < maxParticleCount; i++) s.positions[i] = -3.25;
  for (int32_t k = 0; k < 6; k++) s.wellOffsets[k] = 0.6;
  for (int32_t bin = 0; bin < histogramBins; bin++) s.histogram[bin] = 7;

  placeParticles(s);

  EXPECT_EQ(s.particleCount, 200);
  const double sites[8] = {10.0, -10.0, 10.0, -10.0, 10.0, -10.0, 10.0, -10.0};
  for (int32_t i = 0; i < 200; i++) EXPECT_EQ(s.positions[i], sites[i / 25]) << "particle " << i;
  for (int32_t i = 200; i < maxParticleCount; i++) ASSERT_EQ(s.positions[i], -3.25) << "particle " << i;
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(s.wellOffsets[k], 0.0) << "well " << k;
  EXPECT_EQ(s.wellOffsets[4], 0.6);
  for (int32_t bin = 0; bin < histogramBins; bin++) EXPECT_EQ(s.histogram[bin], 0) << "bin " << bin;

  reference::Generator g;
  for (int k = 0; k < 4; k++) g.draw();
  EXPECT_EQ(s.randomSeed, g.randomSeed);
  EXPECT_EQ(s.secondSeed, g.secondSeed);
  EXPECT_EQ(s.lastOutput, g.lastOutput);
  ASSERT_NE(s.shuffleTable, nullptr);
  for (int32_t n = 0; n < 32; n++) EXPECT_EQ((*s.shuffleTable)[n], g.shuffleTable[n]) << "entry " << n;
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
  State s;
  const DistanceCase& c = GetParam();
  setWellCount(s, c.wells);
  // No key changes the spacing, so it has no setter; other spacings show the float rounding.
  s.wellSpacing = c.spacing;
  placeParticles(s);
  for (int32_t i = 0; i < 200; i++)
    ASSERT_EQ(s.positions[i], (i / 25) % 2 == 0 ? c.site : -c.site) << "particle " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, StartDistance,
    testing::Values(DistanceCase{"loadValues", 4, 10.0, 10.0}, DistanceCase{"threeWells", 3, 10.0, 7.5},
                    // float 0.1 widened: 0.100000001490116119384765625
                    DistanceCase{"floatRounding", 4, 0.1, 0.100000001490116119384765625}),
    [](const testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

// Keys as the window takes them, "s" a step, "f" a frame's writes. The echoes go to a
// console that takes nothing, so that writing them allocates nothing either.
void play(State& s, FrameReadings& readings, const char* script) {
  std::ostream console(nullptr);
  for (const char* c = script; *c != '\0'; c++) {
    if (*c == 's') {
      stepSimulation(s);
    } else if (*c == 'f') {
      writeFrame(s, readings);
    } else {
      pressKey(s, static_cast<unsigned char>(*c), console);
    }
  }
}

// Whatever run another State went through, a fresh one holds the values at load and, once
// placed, the start state byte for byte; it takes its storage as it is made and at its first
// draw, none while it runs, and the same run from there ends the same way.
TEST(StartState, AFreshStateAfterAnyRunEqualsAFreshStart) {
  const auto firstReadings = std::make_unique<FrameReadings>();
  const auto secondReadings = std::make_unique<FrameReadings>();
  State first;
  const std::string atLoad = whole_state::snapshot(first);
  placeParticles(first);
  const std::string atStart = whole_state::snapshot(first);
  const char* const run = "fDDVVRsfsfMNNNsfsfsfsfRmsfsssf";
  play(first, *firstReadings, run);
  const std::string afterRun = whole_state::snapshot(first);
  ASSERT_NE(afterRun, atStart);

  // Far from the start: negative noise, a thousand wells, no particles, bins left full.
  play(first, *firstReadings, "ddddddrrMMMMMMMMsfnnnnnnnnnnsssvvvNNNNs");
  allocation_counter::start();
  {
    State second;
    allocation_counter::stop();
    // The five tables at creation, then the random source's table and its holder at the
    // first draw; operator new's own are the only calls of the C allocator.
    EXPECT_EQ(allocation_counter::newCalls(), 5u);
    EXPECT_EQ(allocation_counter::mallocCalls(), 5u);
    EXPECT_TRUE(whole_state::snapshot(second) == atLoad) << "the values at load";
    allocation_counter::start();
    placeParticles(second);
    allocation_counter::stop();
    EXPECT_EQ(allocation_counter::newCalls(), 2u);
    EXPECT_EQ(allocation_counter::mallocCalls(), 2u);
    EXPECT_TRUE(whole_state::snapshot(second) == atStart) << "the start state";

    allocation_counter::start();
    play(second, *secondReadings, run);
    allocation_counter::stop();
    EXPECT_TRUE(whole_state::snapshot(second) == afterRun) << "the same run from a fresh start";
    EXPECT_EQ(allocation_counter::newCalls(), 0u);
    EXPECT_EQ(allocation_counter::mallocCalls(), 0u);
  }
}

}  // namespace
