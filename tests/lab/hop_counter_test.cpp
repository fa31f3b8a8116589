#include "simulation/hop_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "lab/plain_landscape.h"
#include "simulation/frame_writes.h"
#include "simulation/golden_scripts.h"
#include "simulation/landscape.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"
#include "simulation/whole_state.h"

namespace {

// The plain count's bottom for x: the nearest within half a unit, -1 for none.
int32_t plainBottomAt(const std::vector<double>& bottoms, double x) {
  int32_t nearest = -1;
  for (size_t j = 0; j < bottoms.size(); j++) {
    const double d = std::fabs(x - bottoms[j]);
    if (d <= 0.5 && (nearest < 0 || d < std::fabs(x - bottoms[static_cast<size_t>(nearest)])))
      nearest = static_cast<int32_t>(j);
  }
  return nearest;
}

// A recorded run of the real step, and what it is about.
struct RecordedCase {
  const char* name;
  int32_t wells;
  int32_t irregularPresses;  // presses of R
  double rightOffset;        // wellOffsets[0] put by hand, moving the right bottom off rightEdge; 0: as drawn
};

void PrintTo(const RecordedCase& c, std::ostream* out) { *out << c.name; }

class RecordedTrajectory : public testing::TestWithParam<RecordedCase> {};

// The counter against a count written out over the positions recorded after every step, with
// bottoms found apart from the core; in every case particles leave the window on both sides.
TEST_P(RecordedTrajectory, CountsWhatAPlainLoopCounts) {
  const RecordedCase c = GetParam();
  State s;
  std::ostringstream console;
  core::start(s);
  setWellCount(s, c.wells);
  setWellDepth(s, 4.0);
  setNoiseLevel(s, 2.0);
  for (int32_t n = 0; n < c.irregularPresses; n++) core::key(s, 'R', console);
  if (c.rightOffset != 0.0) {
    // A test fixture writing an offset: the narrowing's bound must follow it.
    s.wellOffsets[0] = c.rightOffset;
    refreshWellOffsetBound(s);
  }
  const auto readings = std::make_unique<FrameReadings>();
  const auto counter = std::make_unique<HopCounter>();
  writeFrame(s, *readings);
  counter->restart(s);

  const int32_t steps = 10000;
  const int32_t particles = s.particleCount;
  std::vector<std::vector<double>> recorded;
  recorded.emplace_back(s.positions.storage, s.positions.storage + particles);
  for (int32_t n = 0; n < steps; n++) {
    core::step(s);
    counter->observe(s);
    recorded.emplace_back(s.positions.storage, s.positions.storage + particles);
    writeFrame(s, *readings);
  }
  ASSERT_EQ(counter->figures().steps, steps);

  const std::vector<double> bottoms = plain::bottoms(s);
  const WellBottoms& found = counter->bottoms();
  ASSERT_EQ(found.count, static_cast<int32_t>(bottoms.size()));
  for (int32_t j = 0; j < found.count; j++)
    EXPECT_NEAR(found.position[j], bottoms[static_cast<size_t>(j)], 1e-9);

  // The plain count: each step's time to the well held before it, then the well from the position.
  int64_t hops = 0;
  int64_t exposure = 0;
  std::vector<int64_t> wellSteps(bottoms.size(), 0);
  int32_t leftExits = 0, rightExits = 0, exitsOffTheBottoms = 0;
  const double window[2] = {s.leftEdge + 4.0, s.rightEdge + 4.0};
  for (int32_t i = 0; i < particles; i++) {
    int32_t well = -1;
    for (int32_t t = 0; t <= steps; t++) {
      const double x = recorded[static_cast<size_t>(t)][static_cast<size_t>(i)];
      if (t > 0) {
        const double before = recorded[static_cast<size_t>(t - 1)][static_cast<size_t>(i)];
        // No step of noise and drift moves a particle 2 units: this one was moved by an edge rule.
        if (x == s.rightEdge && std::fabs(x - before) > 2.0) {
          if (before < window[0] + 2.0) leftExits++;
          if (before > window[1] - 2.0) rightExits++;
          if (plainBottomAt(bottoms, x) < 0) exitsOffTheBottoms++;
        }
        if (well >= 0) {
          wellSteps[static_cast<size_t>(well)]++;
          exposure++;
        }
      }
      const int32_t now = plainBottomAt(bottoms, x);
      if (now >= 0 && now != well) {
        if (well >= 0) hops++;
        well = now;
      }
    }
    EXPECT_EQ(counter->wellOf(i), well) << "particle " << i;
  }
  std::printf("%s: %lld hops, %d left and %d right exits, %d of them off the bottoms\n", c.name,
              static_cast<long long>(hops), leftExits, rightExits, exitsOffTheBottoms);
  const HopFigures f = counter->figures();
  EXPECT_EQ(f.hops, hops);
  EXPECT_EQ(f.exposure, static_cast<double>(exposure) * s.timeStep);
  for (size_t j = 0; j < bottoms.size(); j++)
    EXPECT_EQ(counter->wellTime(static_cast<int32_t>(j)), static_cast<double>(wellSteps[j]) * s.timeStep);
  EXPECT_GT(hops, 500);
  EXPECT_GT(leftExits, 20);
  EXPECT_GT(rightExits, 20);
  // Where the right bottom was moved off rightEdge, the edge rules put particles off every band.
  if (c.rightOffset != 0.0) {
    EXPECT_EQ(exitsOffTheBottoms, leftExits + rightExits);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedTrajectory,
                         testing::Values(RecordedCase{"regular row", 4, 0, 0.0},
                                         RecordedCase{"irregular row", 4, 3, 0.0},
                                         RecordedCase{"rightEdge right of the right bottom", 4, 1, 0.8},
                                         RecordedCase{"rightEdge left of the right bottom", 4, 1, -0.8},
                                         RecordedCase{"eight irregular wells", 8, 2, 0.0}));

// One particle moved by hand over the default row (bottoms at -10, 0, 10, 20, window -16 to 24):
// to x puts it there, by dx runs the real move with the edge rules, with no noise and the
// gradient that drifts it by dx. After each move the counter observes, and the hops are checked.
struct Move {
  enum Kind { to, by } kind;
  double value;
  int64_t hopsAfter;
};

struct HandCase {
  const char* name;
  double offsets[2];  // wellOffsets[0] and [1]: the right bottom lies at 20 minus the first
  std::vector<Move> moves;
  double finalBottom;  // where the particle's well ends, NAN for none
};

void PrintTo(const HandCase& c, std::ostream* out) { *out << c.name; }

class HandMadeTrajectory : public testing::TestWithParam<HandCase> {};

TEST_P(HandMadeTrajectory, Hops) {
  const HandCase& c = GetParam();
  State s;
  setWellDepth(s, 4.0);
  setParticleCount(s, 1);
  s.wellOffsets[0] = c.offsets[0];
  s.wellOffsets[1] = c.offsets[1];
  refreshWellOffsetBound(s);
  const auto counter = std::make_unique<HopCounter>();
  s.positions[0] = 5.0;  // on a plateau: no well yet
  counter->restart(s);
  int32_t n = 0;
  for (const Move& move : c.moves) {
    if (move.kind == Move::to) {
      s.positions[0] = move.value;
    } else {
      s.gradients[0] = -move.value / s.mobilityStep;
      moveParticles(s);
    }
    counter->observe(s);
    EXPECT_EQ(counter->figures().hops, move.hopsAfter) << "after move " << n << " to " << s.positions[0];
    n++;
  }
  ASSERT_EQ(counter->measurement(), 1) << "the hand moves must not restart the measurement";
  const int32_t well = counter->wellOf(0);
  if (std::isnan(c.finalBottom)) {
    EXPECT_EQ(well, -1);
  } else {
    ASSERT_GE(well, 0);
    EXPECT_NEAR(counter->bottoms().position[well], c.finalBottom, 1e-6);
  }
}

const double justInside = 9.5;                        // exactly half a unit from the bottom at 10
const double justOutside = std::nextafter(9.5, 0.0);  // the double below it

INSTANTIATE_TEST_SUITE_P(
    Moves, HandMadeTrajectory,
    testing::Values(
        // -16.5 < -16: the left rule puts it at rightEdge, 20, the right well's bottom.
        HandCase{
            "left rule onto the right bottom", {0.0, 0.0}, {{Move::to, -10.0, 0}, {Move::by, -6.5, 1}}, 20.0},
        // 24.5 > 24: the right rule puts it at -20, the left rule at once back at 20.
        HandCase{
            "right rule back to its own bottom", {0.0, 0.0}, {{Move::to, 20.0, 0}, {Move::by, 4.5, 0}}, 20.0},
        // The right bottom at 19.2: rightEdge lies 0.8 from it, in no band, until it gets there.
        HandCase{"left rule off every bottom, then to one",
                 {0.8, 0.0},
                 {{Move::to, -10.0, 0}, {Move::by, -6.5, 0}, {Move::to, 19.5, 1}},
                 19.2},
        // The right bottom at 20.8: the edge rules bring it to 20, off its band, and back is no hop.
        HandCase{"right rule off its own bottom",
                 {-0.8, 0.0},
                 {{Move::to, 20.8, 0}, {Move::by, 3.5, 0}, {Move::to, 20.4, 0}, {Move::to, 10.3, 1}},
                 10.0},
        HandCase{"band edge at half a unit exactly",
                 {0.0, 0.0},
                 {{Move::to, 0.0, 0},
                  {Move::to, justOutside, 0},
                  {Move::to, justInside, 1},
                  {Move::to, 10.5, 1},
                  {Move::to, -0.5, 2}},
                 0.0},
        HandCase{"no bottom visited yet",
                 {0.0, 0.0},
                 {{Move::to, 4.0, 0}, {Move::to, 9.0, 0}, {Move::to, 10.2, 0}, {Move::to, 0.4, 1}},
                 0.0},
        HandCase{"never at a bottom",
                 {0.0, 0.0},
                 {{Move::to, 4.0, 0}, {Move::to, 15.0, 0}, {Move::to, -4.4, 0}},
                 NAN},
        HandCase{"back to its own bottom",
                 {0.0, 0.0},
                 {{Move::to, 0.0, 0},
                  {Move::to, 4.9, 0},
                  {Move::to, -0.5, 0},
                  {Move::to, -5.0, 0},
                  {Move::to, 0.3, 0}},
                 0.0},
        // Wells 1.5 apart (an offset of -8.5 puts the well of 10 at 18.5) keep two bottoms, 18.8366 and
        // 19.6634, whose bands overlap: the nearer bottom holds the particle.
        HandCase{"overlapping bands",
                 {0.0, -8.5},
                 {{Move::to, 18.85, 0}, {Move::to, 19.3, 1}, {Move::to, 19.2, 2}, {Move::to, 19.26, 3}},
                 19.663392}));

// A change of T, V, R, N or M ends the measurement even when the front end does not say so;
// a step, a frame and an ignored key do not.
TEST(HopCounter, RestartsWhenTheMeasuredParametersChange) {
  State s;
  std::ostringstream console;
  core::start(s);
  core::key(s, 'V', console);
  core::key(s, 'D', console);
  const auto frame = std::make_unique<core::Frame>();
  const auto counter = std::make_unique<HopCounter>();
  counter->restart(s);
  int64_t measurement = counter->measurement();
  for (const char key : std::string("DdVvRrNnMmx")) {
    for (int32_t n = 0; n < 3; n++) {
      core::frame(s, *frame);
      core::step(s);
      counter->observe(s);
    }
    ASSERT_EQ(counter->measurement(), measurement) << "before " << key;
    ASSERT_EQ(counter->figures().steps, 3);
    const bool changes = core::key(s, static_cast<unsigned char>(key), console) == KeyEffect::changed;
    core::step(s);
    counter->observe(s);
    EXPECT_EQ(counter->measurement(), measurement + (changes ? 1 : 0)) << key;
    EXPECT_EQ(counter->figures().steps, changes ? 0 : 4) << key;
    measurement = counter->measurement();
    counter->restart(s);
    measurement++;
  }
}

// A particle's well is the last bottom it visited, whatever the measurement: one on its way to
// another well when a new noise starts a new measurement hops when it gets there. Where the
// bottoms moved (R), its well is gone, and the first bottom it reaches is no hop.
TEST(HopCounter, CarriesEachWellAcrossANewMeasurementWhoseBottomsStay) {
  struct Case {
    const char* key;
    int64_t hopsOnArrival;
  };
  for (const Case c : {Case{"D", 1}, Case{"V", 1}, Case{"N", 1}, Case{"R", 0}}) {
    State s;
    std::ostringstream console;
    setWellDepth(s, 4.0);
    setNoiseLevel(s, 0.4);
    setParticleCount(s, 1);
    const auto counter = std::make_unique<HopCounter>();
    s.positions[0] = 0.0;
    counter->restart(s);
    s.positions[0] = 5.0;  // on the way from 0 to 10, at no bottom
    counter->observe(s);
    // A key that changes what is measured (N adds 50 particles to the one).
    core::key(s, static_cast<unsigned char>(c.key[0]), console);
    counter->restart(s);
    s.positions[0] = 10.0;
    counter->observe(s);
    EXPECT_EQ(counter->figures().hops, c.hopsOnArrival) << c.key;
  }
}

// Short measurements, each begun by a new noise, are not short of the hops under way at their
// start: over twenty of them of 600 steps, the rate is the theory's. Dropping every particle's
// well at each start reads about half of it.
TEST(HopCounter, ShortMeasurementsReadTheTheorysRate) {
  State s;
  std::ostringstream console;
  core::start(s);
  setWellCount(s, 64);
  setWellDepth(s, 4.0);
  setNoiseLevel(s, 1.6);
  const auto readings = std::make_unique<FrameReadings>();
  const auto counter = std::make_unique<HopCounter>();
  writeFrame(s, *readings);
  counter->restart(s);
  const auto runSteps = [&](int32_t steps) {
    for (int32_t n = 0; n < steps; n++) {
      core::step(s);
      counter->observe(s);
      writeFrame(s, *readings);
    }
  };
  runSteps(5000);  // the particles spread over the wells first
  double hops = 0.0, exposure = 0.0, expected = 0.0;
  for (int32_t m = 0; m < 20; m++) {
    // D then d: a new noise, and the same one again, each a new measurement.
    core::key(s, m % 2 == 0 ? 'D' : 'd', console);
    counter->restart(s);
    runSteps(600);
    const HopFigures f = counter->figures();
    hops += static_cast<double>(f.hops);
    exposure += f.exposure;
    expected += f.theory * f.exposure;
  }
  const double rate = hops / exposure;
  const double theory = expected / exposure;
  EXPECT_NEAR(rate / theory, 1.0, 0.15) << hops << " hops, rate " << rate << ", theory " << theory;
}

// The golden scripts played with the counter observing every step and restarted after every
// key: the state at each call and at the end is what it is without the counter, and the end
// hash is the pinned one.
void playWithTheCounter(const char* particles, std::initializer_list<uint64_t> pins) {
  State s;
  State twin;
  std::ostringstream console;
  const auto frame = std::make_unique<core::Frame>();
  const auto twinFrame = std::make_unique<core::Frame>();
  const auto counter = std::make_unique<HopCounter>();
  int32_t calls = 0;
  const auto counted = [&](auto call) {
    const std::string before = whole_state::snapshot(s);
    call();
    calls++;
    if (whole_state::snapshot(s) != before) ADD_FAILURE() << "call " << calls << " wrote the state";
  };
  int32_t keys = 0;
  for (const golden::Segment& segment : golden::scriptAt(particles)) {
    for (int32_t n = 0; n < segment.times; n++) {
      for (const char* c = segment.letters; *c != '\0'; c++) {
        switch (*c) {
          case 'p':
            core::start(s);
            core::start(twin);
            counted([&] { counter->restart(s); });
            break;
          case 'f':
            core::frame(s, *frame);
            core::frame(twin, *twinFrame);
            break;
          case 's':
            core::step(s);
            core::step(twin);
            counted([&] { counter->observe(s); });
            break;
          case ' ':
            break;
          default:
            core::key(s, static_cast<unsigned char>(*c), console);
            core::key(twin, static_cast<unsigned char>(*c), console);
            // Every other key is left for observe to notice.
            if (keys++ % 2 == 0) counted([&] { counter->restart(s); });
            counted([&] { (void)counter->figures(); });
            break;
        }
      }
    }
  }
  EXPECT_GT(counter->measurement(), 10);
  EXPECT_TRUE(whole_state::snapshot(s) == whole_state::snapshot(twin)) << "the states parted";
  const uint64_t hash = whole_state::hash(s);
  bool pinned = false;
  for (const uint64_t pin : pins) pinned = pinned || hash == pin;
  EXPECT_TRUE(pinned) << std::hex << "state hash 0x" << hash;
}

// The pins of golden_run_test.cpp: the 200-particle run ends alike with every math library, the
// 1000-particle run in one state per library variant (with FMA and aarch64; SSE2).
TEST(HopCounter, WritesNothingAlongTheGoldenRun) { playWithTheCounter("", {0x7a23f9a5debb6909ull}); }

TEST(HopCounter, WritesNothingAlongTheThousandParticleGoldenRun) {
  playWithTheCounter(golden::thousandParticleKeys, {0xff8ddb8c860e0286ull, 0xe900159251ea6477ull});
}

}  // namespace
