#include "simulation/time_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/pair_histogram.h"
#include "simulation/pair_histogram_paths.h"
#include "simulation/parameters.h"
#include "simulation/random_source.h"
#include "simulation/reference_model.h"

namespace {

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

const double inf = std::numeric_limits<double>::infinity();

// A key as the window takes it; its echo is tested with the keys.
void press(State& s, unsigned char key) {
  std::ostringstream console;
  pressKey(s, key, console);
}

// No noise and no gradient, so a step leaves each position exactly as the test set it and
// only the edge rules and the histogram act.
void stillParticles(State& s, int32_t count, const std::vector<double>& at) {
  setParticleCount(s, count);
  setNoiseLevel(s, 0.0);
  for (int32_t i = 0; i < maxParticleCount; i++) {
    s.gradients[i] = 0.0;
    s.positions[i] = i < static_cast<int32_t>(at.size()) ? at[i] : 0.0;
  }
  clearHistogram(s);
}

struct EdgeCase {
  double updated;
  double after;
};

// Both rules, right then left: whatever leaves [leftEdge + 4, rightEdge + 4] on either side,
// or is not a number, ends at rightEdge; the bounds themselves stay.
void expectEdgeRules(State& s, int32_t wells, const std::vector<EdgeCase>& cases) {
  setWellCount(s, wells);
  std::vector<double> at;
  for (const EdgeCase& c : cases) at.push_back(c.updated);
  stillParticles(s, static_cast<int32_t>(at.size()), at);
  stepSimulation(s);
  for (size_t i = 0; i < cases.size(); i++) {
    EXPECT_EQ(bitsOf(s.positions[i]), bitsOf(cases[i].after)) << "updated position " << cases[i].updated;
  }
}

TEST(EdgeRules, DefaultEdges) {
  State s;
  expectEdgeRules(s, 4,
                  {{24.0, 24.0},
                   {-16.0, -16.0},
                   {0.0, 0.0},
                   {23.75, 23.75},
                   {-15.5, -15.5},
                   {std::nextafter(24.0, inf), 20.0},
                   {24.5, 20.0},
                   {1e300, 20.0},
                   {inf, 20.0},
                   {std::nextafter(-16.0, -inf), 20.0},
                   {-17.0, 20.0},
                   {-inf, 20.0},
                   {std::nan(""), 20.0}});
}

// With no wells both edges are 0 and the window is the single point 4.
TEST(EdgeRules, NoWells) {
  State s;
  expectEdgeRules(s, 0,
                  {{4.0, 4.0},
                   {std::nextafter(4.0, inf), 0.0},
                   {std::nextafter(4.0, -inf), 0.0},
                   {0.0, 0.0},
                   {std::nan(""), 0.0}});
}

// With eight wells the window is -36 .. 44.
TEST(EdgeRules, EightWells) {
  State s;
  expectEdgeRules(
      s, 8, {{44.0, 44.0}, {-36.0, -36.0}, {30.0, 30.0}, {44.5, 40.0}, {-36.5, 40.0}, {std::nan(""), 40.0}});
}

// The start state once a frame stored its gradients: nothing moves. With depth and no
// noise every particle moves by exactly -0.02 times its stored gradient, downhill, and two
// steps without a frame between them use the same gradients.
TEST(Move, PureDriftWithoutNoise) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  placeParticles(s);
  writeFrame(s, *readings);
  std::vector<double> start(s.positions.storage, s.positions.storage + 200);
  for (int k = 0; k < 3; k++) stepSimulation(s);
  for (int32_t i = 0; i < 200; i++) ASSERT_EQ(bitsOf(s.positions[i]), bitsOf(start[i])) << i;

  press(s, 'V');
  for (int32_t i = 0; i < 200; i++) s.positions[i] = -11.0 + i * 0.11;
  writeFrame(s, *readings);
  std::vector<double> before(s.positions.storage, s.positions.storage + 200);
  stepSimulation(s);
  std::vector<double> once(s.positions.storage, s.positions.storage + 200);
  stepSimulation(s);
  for (int32_t i = 0; i < 200; i++) {
    const double x = before[i];
    double slope = 0.0;
    for (double centre : {20.0, 10.0, 0.0, -10.0})
      slope += 2.0 * (x - centre) * std::exp(-(x - centre) * (x - centre));
    EXPECT_NEAR(s.gradients[i], slope, 1e-14) << x;
    EXPECT_EQ(bitsOf(once[i]), bitsOf((-s.mobilityStep) * s.gradients[i] + x)) << x;
    EXPECT_EQ(bitsOf(s.positions[i]), bitsOf((-s.mobilityStep) * s.gradients[i] + once[i])) << x;
    EXPECT_EQ(s.mobilityStep, 0.002 / 0.1);
    // Downhill: the step goes against the slope and never overshoots at this depth.
    EXPECT_LE((once[i] - x) * slope, 0.0) << x;
    const double centre = 10.0 * std::round(x / 10.0);
    EXPECT_LE(std::fabs(once[i] - centre), std::fabs(x - centre)) << "uphill from " << x;
  }
}

// The noise product, the drift product, their sum, and the old position added last: the
// other groupings give other bits for many particles.
TEST(Move, AddsTheOldPositionLast) {
  State s;
  placeParticles(s);
  setParticleCount(s, 1000);
  setNoiseLevel(s, 0.4);
  std::vector<double> old(1000);
  for (int32_t i = 0; i < 1000; i++) {
    old[i] = std::sin(i * 0.7) * 10.0;
    s.positions[i] = old[i];
    s.gradients[i] = std::cos(i * 1.3) * 1.7;
  }
  stepSimulation(s);
  int32_t driftFirst = 0;
  int32_t noiseFirst = 0;
  for (int32_t i = 0; i < 1000; i++) {
    const double noise = s.noiseAmplitude * s.noiseSamples[i];
    const double drift = (-s.mobilityStep) * s.gradients[i];
    ASSERT_EQ(bitsOf(s.positions[i]), bitsOf((noise + drift) + old[i])) << i;
    if (bitsOf(noise + (drift + old[i])) != bitsOf(s.positions[i])) driftFirst++;
    if (bitsOf((noise + old[i]) + drift) != bitsOf(s.positions[i])) noiseFirst++;
  }
  EXPECT_GT(driftFirst, 10);
  EXPECT_GT(noiseFirst, 10);
}

// One press of d makes the amplitude not a number: every particle ends at rightEdge in every
// step and all (P/2 - 1)^2 samples land in bin 0.
TEST(Move, NaNAmplitudePutsEveryoneAtTheRightEdge) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  placeParticles(s);
  writeFrame(s, *readings);
  press(s, 'd');
  ASSERT_TRUE(std::isnan(s.noiseAmplitude));
  for (int32_t k = 1; k <= 2; k++) {
    stepSimulation(s);
    for (int32_t i = 0; i < 200; i++) ASSERT_EQ(s.positions[i], 20.0) << i;
    EXPECT_EQ(s.histogram[0], k * 99 * 99);
    for (int32_t bin = 1; bin < histogramBins; bin++) EXPECT_EQ(s.histogram[bin], 0) << bin;
  }
}

struct CountCase {
  int32_t count;
  int32_t samples;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.count << " particles"; }

class SampleCount : public testing::TestWithParam<CountCase> {};

// (P/2 - 1)^2 samples, none for P of 3 or less; particles at or above P neither move nor
// draw.
TEST_P(SampleCount, IsTheSquareOfHalfLessOne) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  const CountCase c = GetParam();
  placeParticles(s);
  writeFrame(s, *readings);
  setParticleCount(s, c.count);
  setNoiseLevel(s, 0.4);
  std::vector<double> before(s.positions.storage, s.positions.storage + maxParticleCount);
  const int32_t seed = s.randomSeed;
  stepSimulation(s);
  int64_t total = 0;
  for (int32_t bin = 0; bin < histogramBins; bin++) total += s.histogram[bin];
  EXPECT_EQ(total, c.samples);
  const int32_t half = c.count / 2 - 1;
  if (half > 0) {
    EXPECT_GE(s.histogram[0], half);
  }
  for (int32_t i = 0; i < maxParticleCount; i++) {
    if (i < c.count) {
      EXPECT_NE(s.positions[i], before[i]) << i;
    } else {
      ASSERT_EQ(bitsOf(s.positions[i]), bitsOf(before[i])) << i;
    }
  }
  if (c.count <= 0) {
    EXPECT_EQ(s.randomSeed, seed);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SampleCount,
                         testing::Values(CountCase{200, 99 * 99}, CountCase{1000, 499 * 499}, CountCase{4, 1},
                                         CountCase{2, 0}, CountCase{0, 0}, CountCase{-50, 0}),
                         [](const testing::TestParamInfo<CountCase>& info) {
                           const int32_t n = info.param.count;
                           return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
                         });

struct BinCase {
  const char* name;
  int32_t wells;
  double from;
  double to;
  int32_t bin;  // -1: not counted
};

void PrintTo(const BinCase& c, std::ostream* out) { *out << c.name; }

class SeparationBin : public testing::TestWithParam<BinCase> {};

// Six particles give the samples (0,0), (0,1), (1,1), (1,2); particles 1 and 2 sit together,
// so bin 0 gets three counts and the separation of particles 0 and 1 one more.
TEST_P(SeparationBin, IsTheTruncatedSeparation) {
  State s;
  const BinCase& c = GetParam();
  setWellCount(s, c.wells);
  stillParticles(s, 6, {c.from, c.to, c.to, 3.0, 3.0, 3.0});
  stepSimulation(s);
  std::vector<int32_t> expected(histogramBins, 0);
  expected[0] = 3;
  if (c.bin >= 0) expected[c.bin] += 1;
  for (int32_t bin = 0; bin < histogramBins; bin++)
    EXPECT_EQ(s.histogram[bin], expected[bin]) << "bin " << bin;
}

INSTANTIATE_TEST_SUITE_P(
    Separations, SeparationBin,
    testing::Values(BinCase{"justBelowOne", 4, 0.0, 0.999, 0}, BinCase{"one", 4, 0.0, 1.0, 1},
                    BinCase{"reversed", 4, 1.0, 0.0, 1}, BinCase{"thirtyNine", 4, -16.0, 23.5, 39},
                    BinCase{"widestWindow", 4, -16.0, 24.0, 40}, BinCase{"lastBin", 16, -70.0, -10.5, 59},
                    BinCase{"sixty", 16, -70.0, -10.0, -1}, BinCase{"farBeyond", 16, -76.0, 84.0, -1},
                    BinCase{"widestOf1024Wells", 1024, -5116.0, 5124.0, -1}),
    [](const testing::TestParamInfo<BinCase>& info) { return std::string(info.param.name); });

struct CountingCase {
  int32_t count;
  PairHistogramPath path;
};

void PrintTo(const CountingCase& c, std::ostream* out) {
  const char* names[] = {"plain", "sse2", "avx"};
  *out << c.count << ' ' << names[static_cast<int>(c.path)];
}

class SampleBySample : public testing::TestWithParam<CountingCase> {};

// Scattered positions over the 160 units of sixteen wells, so that many separations have no
// bin: the counts equal those of one plain sample at a time, for row lengths that fill
// whole batches, part of one, or none.
TEST_P(SampleBySample, CountsLikeThePlainLoop) {
  State s;
  const CountingCase c = GetParam();
  if (!pairHistogramPathAvailable(c.path)) GTEST_SKIP() << "not on this processor";
  setWellCount(s, 16);
  reference::Generator g;
  std::vector<double> at;
  for (int32_t i = 0; i < c.count; i++) at.push_back(-76.0 + 160.0 * g.draw());
  // A few exact bin bounds: separations of exactly 1, 59 and 60.
  if (c.count > 20) {
    at[3] = at[2] + 1.0;
    at[9] = at[1] + 59.0;
    at[10] = at[1] + 60.0;
  }
  stillParticles(s, c.count, at);
  s.histogram[7] = 1000;
  // The program's own step where it takes this path; the step's three parts otherwise.
  if (c.path == selectedPairHistogramPath()) {
    stepSimulation(s);
  } else {
    fillNoiseSamples(s);
    moveParticles(s);
    countPairSeparationsThrough(s, c.path);
  }
  for (int32_t i = 0; i < c.count; i++) ASSERT_EQ(s.positions[i], at[i]) << "particle " << i << " moved";
  std::vector<int64_t> expected(histogramBins, 0);
  expected[7] = 1000;
  const int32_t half = c.count / 2 - 1;
  for (int32_t i = 0; i < half; i++) {
    for (int32_t j = 0; j < half; j++) {
      const double d = std::fabs(at[i + j] - at[i]);
      if (d < 60.0) expected[static_cast<int32_t>(d)]++;
    }
  }
  for (int32_t bin = 0; bin < histogramBins; bin++)
    EXPECT_EQ(s.histogram[bin], expected[bin]) << "bin " << bin;
}

INSTANTIATE_TEST_SUITE_P(
    RowLengths, SampleBySample,
    testing::Values(
        CountingCase{6, PairHistogramPath::avxVectors}, CountingCase{22, PairHistogramPath::avxVectors},
        CountingCase{36, PairHistogramPath::avxVectors}, CountingCase{38, PairHistogramPath::avxVectors},
        CountingCase{40, PairHistogramPath::avxVectors}, CountingCase{200, PairHistogramPath::avxVectors},
        CountingCase{1000, PairHistogramPath::avxVectors}, CountingCase{22, PairHistogramPath::sse2Vectors},
        CountingCase{40, PairHistogramPath::sse2Vectors}, CountingCase{200, PairHistogramPath::sse2Vectors},
        CountingCase{1000, PairHistogramPath::sse2Vectors}, CountingCase{6, PairHistogramPath::plain},
        CountingCase{22, PairHistogramPath::plain}, CountingCase{40, PairHistogramPath::plain},
        CountingCase{1000, PairHistogramPath::plain}));

// A bin never passes 2^31 - 1, however many steps run without a frame.
TEST(Histogram, SaturatesAtTheLargestCount) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  placeParticles(s);
  writeFrame(s, *readings);
  s.histogram[0] = INT32_MAX;
  s.histogram[1] = INT32_MAX - 1;
  s.histogram[20] = INT32_MAX - 5;
  s.histogram[30] = 5;
  stepSimulation(s);
  EXPECT_EQ(s.histogram[0], INT32_MAX);
  EXPECT_EQ(s.histogram[1], INT32_MAX - 1);
  EXPECT_EQ(s.histogram[20], INT32_MAX);
  EXPECT_EQ(s.histogram[30], 5);
  stepSimulation(s);
  EXPECT_EQ(s.histogram[0], INT32_MAX);
  EXPECT_EQ(s.histogram[20], INT32_MAX);
}

}  // namespace
