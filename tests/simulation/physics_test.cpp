#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"

// Every run starts from the fixed seed, so each result below is the same number in every
// build; the tolerances are statistical all the same, set from the sampling error.

namespace {

// Two wells (the fewest the sum has), at 10 and 0, every particle at 0, noise T, depth V.
void startInTheWellAtZero(State& s, FrameReadings& readings, int32_t count, double noise, double depth) {
  placeParticles(s);
  setParticleCount(s, count);
  setWellCount(s, 2);
  setNoiseLevel(s, noise);
  setWellDepth(s, depth);
  for (int32_t i = 0; i < count; i++) s.positions[i] = 0.0;
  writeFrame(s, readings);
}

// U(x) of the two wells, written out.
double twoWellPotential(double x, double depth) {
  return -depth * (std::exp(-x * x) + std::exp(-(x - 10.0) * (x - 10.0)));
}

// The integrator alone, on U = V x^2 (gradient 2 V x set after every step in place of a
// frame). Euler-Maruyama x' = (1 - k dt / friction) x + sqrt(2 T dt / friction) xi has the
// stationary variance (T / k) / (1 - k dt / (2 friction)), k = 2 V, exactly.
struct HarmonicCase {
  double depth;
  double noise;
};

void PrintTo(const HarmonicCase& c, std::ostream* out) { *out << "V " << c.depth << " T " << c.noise; }

class HarmonicVariance : public testing::TestWithParam<HarmonicCase> {};

TEST_P(HarmonicVariance, IsTheSchemesExactStationaryVariance) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  const HarmonicCase c = GetParam();
  const int32_t count = 200;
  startInTheWellAtZero(s, *readings, count, c.noise, c.depth);
  const double k = 2.0 * c.depth;
  auto step = [&] {
    stepSimulation(s);
    for (int32_t i = 0; i < count; i++) s.gradients[i] = k * s.positions[i];
  };
  for (int32_t n = 0; n < 1000; n++) step();
  double sum = 0.0;
  double squares = 0.0;
  const int32_t steps = 20000;
  for (int32_t n = 0; n < steps; n++) {
    step();
    for (int32_t i = 0; i < count; i++) {
      sum += s.positions[i];
      squares += s.positions[i] * s.positions[i];
    }
  }
  const double samples = static_cast<double>(steps) * count;
  const double mean = sum / samples;
  const double variance = squares / samples;
  const double expected = (c.noise / k) / (1.0 - k * s.timeStep / (2.0 * s.friction));
  // Successive samples are correlated with rho = 1 - k dt / friction (0.96 at V = 1, 0.84 at
  // V = 4); 200 x 20000 samples are worth N (1 - rho^2) / (1 + rho^2), 163 000 and 690 000
  // independent ones, so the variance is known to 0.35 % and 0.17 % (one sigma). The
  // tolerance of 1 % is three sigma or more; the continuous-time T / k lies 2 % and 8 % away,
  // a missing factor 2 under the root 50 %, and dt for sqrt(dt) a factor 50 in the variance.
  std::printf("mean %.5f variance %.6f expected %.6f ratio %.5f\n", mean, variance, expected,
              variance / expected);
  EXPECT_NEAR(variance / expected, 1.0, 0.01);
  EXPECT_NEAR(mean, 0.0, 4.0 * std::sqrt(expected * 50.0 / samples));
}

INSTANTIATE_TEST_SUITE_P(Depths, HarmonicVariance,
                         testing::Values(HarmonicCase{1.0, 0.4}, HarmonicCase{4.0, 0.4}));

// Chi-square quantile of probability 0.999 by the Wilson-Hilferty approximation.
double chiSquareLimit(int32_t freedom) {
  const double k = freedom;
  const double z = 3.0902;
  const double root = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
  return k * root * root * root;
}

// The real Gaussian well at T / V = 0.08, with the gradients from a frame after every step:
// the positions settle into exp(-U / T), integrated numerically over the well (|x| < 3, where
// the density is 1 / 270 000 of its peak). Its variance is 0.0466; the harmonic
// approximation's would be T / 2V = 0.040. (At T / V = 0.1 one particle of this run makes an
// excursion beyond 3 onto the flat rim and back, where the density is not the well's.)
TEST(BoltzmannDistribution, OfTheGaussianWell) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  const double depth = 1.0;
  const double noise = 0.08;
  const int32_t count = 200;
  startInTheWellAtZero(s, *readings, count, noise, depth);

  // Bins 0.05 wide over [-1, 1], the outer ones merged below until each expects enough
  // counts; the two ends reach to -3 and 3.
  const double reach = 3.0;
  std::vector<double> edges = {-reach};
  for (int32_t b = -19; b <= 19; b++) edges.push_back(b * 0.05);
  edges.push_back(reach);
  const int32_t bins = static_cast<int32_t>(edges.size()) - 1;

  // Simpson's rule for the weight of each bin, and the mean square of the whole well.
  const double peak = twoWellPotential(0.0, depth);
  auto density = [&](double x) { return std::exp(-(twoWellPotential(x, depth) - peak) / noise); };
  std::vector<double> weight(bins, 0.0);
  double total = 0.0;
  double secondMoment = 0.0;
  for (int32_t b = 0; b < bins; b++) {
    const int32_t pieces = 2000;
    const double h = (edges[b + 1] - edges[b]) / pieces;
    for (int32_t p = 0; p <= pieces; p++) {
      const double x = edges[b] + p * h;
      const double factor = (p == 0 || p == pieces) ? 1.0 : (p % 2 == 1 ? 4.0 : 2.0);
      weight[b] += factor * density(x) * h / 3.0;
      secondMoment += factor * density(x) * x * x * h / 3.0;
    }
    total += weight[b];
  }
  const double boltzmannVariance = secondMoment / total;
  ASSERT_NEAR(boltzmannVariance, 0.04657, 0.0001);

  // Successive positions are correlated (0.96 per step near the bottom, more on the flanks);
  // one sample every 400 steps makes them independent for practical purposes.
  for (int32_t n = 0; n < 2000; n++) {
    stepSimulation(s);
    writeFrame(s, *readings);
  }
  std::vector<double> counted(bins, 0.0);
  double squares = 0.0;
  int32_t samples = 0;
  int32_t outside = 0;
  for (int32_t round = 0; round < 100; round++) {
    for (int32_t n = 0; n < 400; n++) {
      stepSimulation(s);
      writeFrame(s, *readings);
    }
    for (int32_t i = 0; i < count; i++) {
      const double x = s.positions[i];
      if (!(std::fabs(x) < reach)) {
        outside++;
        continue;
      }
      int32_t b = 0;
      while (x >= edges[b + 1]) b++;
      counted[b] += 1.0;
      squares += x * x;
      samples++;
    }
  }
  ASSERT_EQ(outside, 0) << "particles left the well";

  // Merge outer bins that expect fewer than 20 counts into their inner neighbours.
  std::vector<double> expected;
  std::vector<double> observed;
  for (int32_t b = 0; b < bins; b++) {
    expected.push_back(weight[b] / total * samples);
    observed.push_back(counted[b]);
  }
  while (expected.front() < 20.0) {
    expected[1] += expected[0];
    observed[1] += observed[0];
    expected.erase(expected.begin());
    observed.erase(observed.begin());
  }
  while (expected.back() < 20.0) {
    expected[expected.size() - 2] += expected.back();
    observed[observed.size() - 2] += observed.back();
    expected.pop_back();
    observed.pop_back();
  }
  double chiSquare = 0.0;
  for (size_t b = 0; b < expected.size(); b++) {
    chiSquare += (observed[b] - expected[b]) * (observed[b] - expected[b]) / expected[b];
  }
  const int32_t freedom = static_cast<int32_t>(expected.size()) - 1;
  const double variance = squares / samples;
  // 20 000 independent samples. Euler-Maruyama's O(dt) bias (about 2 % in the variance at
  // V = 1) adds some 5 to 8 to the expected chi-square of `freedom` (29); the limit is the
  // 0.999 quantile without the bias (58). A missing factor 2 under the root halves the
  // variance and gives a chi-square of thousands, dt for sqrt(dt) tens of thousands, and the
  // harmonic density (variance 0.040) hundreds.
  std::printf("chi-square %.1f over %d degrees (limit %.1f); variance %.5f, Boltzmann %.5f\n", chiSquare,
              freedom, chiSquareLimit(freedom), variance, boltzmannVariance);
  EXPECT_LT(chiSquare, chiSquareLimit(freedom));
  // The sample variance is known to 1 % (one sigma); with the 2 % bias, 5 % holds it.
  EXPECT_NEAR(variance / boltzmannVariance, 1.0, 0.05);
}

// Particles that reach the other well (|x - 10| < 2) from the one at 0, in 10 000 steps
// (20 time units) of 200 particles: the escape rate goes as exp(-V / T).
int32_t particlesThatHopped(double noise) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  const int32_t count = 200;
  startInTheWellAtZero(s, *readings, count, noise, 1.0);
  std::vector<bool> hopped(count, false);
  for (int32_t n = 0; n < 10000; n++) {
    stepSimulation(s);
    writeFrame(s, *readings);
    for (int32_t i = 0; i < count; i++) {
      if (std::fabs(s.positions[i] - 10.0) < 2.0) hopped[i] = true;
    }
  }
  int32_t total = 0;
  for (bool h : hopped) total += h ? 1 : 0;
  std::printf("noise %.2f: %d of %d particles reached the other well\n", noise, total, count);
  return total;
}

TEST(Hops, RareAtATenthOfTheBarrier) { EXPECT_LE(particlesThatHopped(0.1), 2); }

TEST(Hops, FrequentAtHalfTheBarrier) { EXPECT_GE(particlesThatHopped(0.5), 40); }

// A long headless run at the cap with strong noise, irregular wells and more of them: the
// edge rules keep every particle inside the shown range after every step.
TEST(LongRun, EveryParticleStaysInTheShownRange) {
  State s;
  const auto readings = std::make_unique<FrameReadings>();
  std::ostringstream console;
  placeParticles(s);
  for (int k = 0; k < 16; k++) pressKey(s, 'N', console);
  for (const char key : {'D', 'D', 'D', 'D', 'D', 'V', 'R', 'R'}) pressKey(s, key, console);
  ASSERT_EQ(s.particleCount, 1000);
  writeFrame(s, *readings);
  int32_t nearAnEdge = 0;
  for (int32_t n = 0; n < 10000; n++) {
    if (n == 5000) pressKey(s, 'M', console);
    stepSimulation(s);
    writeFrame(s, *readings);
    for (int32_t i = 0; i < s.particleCount; i++) {
      ASSERT_GE(s.positions[i], s.leftEdge + 4.0) << "step " << n << " particle " << i;
      ASSERT_LE(s.positions[i], s.rightEdge + 4.0) << "step " << n << " particle " << i;
      if (s.positions[i] < s.leftEdge + 6.0 || s.positions[i] > s.rightEdge + 2.0) nearAnEdge++;
    }
  }
  // The rules had something to do.
  EXPECT_GT(nearAnEdge, 1000);
}

}  // namespace
