#pragma once

// A second, deliberately plain implementation of the simulation, written beside the program
// to check it bit for bit: the generator in exact 64-bit arithmetic instead of Schrage's
// method, the potential summed over every well with no narrowing, the histogram counted one
// sample at a time. It shares no code with src/. The benchmarks measure the program's fast
// paths against the same plain loops (reference_on_program_state.h).

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

constexpr int64_t m1 = 2147483563;
constexpr int64_t a1 = 40014;
constexpr int64_t m2 = 2147483399;
constexpr int64_t a2 = 40692;
constexpr int64_t outputRange = 2147483562;

// a * s mod m, exactly.
inline int64_t nextState(int64_t s, int64_t a, int64_t m) { return (a * s) % m; }

struct Generator {
  int64_t seed = 121;
  int64_t second = 123456789;
  int64_t last = 0;
  std::vector<int64_t> table = std::vector<int64_t>(32, 0);  // zero until a draw replaces it

  // The filling procedure for a seed word of 0 or less.
  void fill() {
    seed = seed == 0 ? 1 : -seed;
    second = seed;
    for (int n = 39; n >= 0; n--) {
      seed = nextState(seed, a1, m1);
      if (n < 32) table[n] = seed;
    }
    last = table[0];
  }

  // The integer output of one draw, before scaling.
  int64_t drawInteger() {
    if (seed <= 0) fill();
    seed = nextState(seed, a1, m1);
    second = nextState(second, a2, m2);
    const int64_t j = last / 67108862;
    last = table[j] - second;
    table[j] = seed;
    if (last < 1) last += outputRange;
    return last;
  }

  double draw() {
    const double value = static_cast<double>(drawInteger()) * (1.0 / 2147483563.0);
    return value > 1.0 - 3.0e-16 ? 1.0 - 3.0e-16 : value;
  }
};

// noise[0 .. count - 1] for one step, in the program's layout.
inline void fillNoise(Generator& g, int32_t count, std::vector<double>& noise) {
  for (int32_t i = 0; static_cast<double>(i) < count * 0.5; i++) {
    const double u1 = g.draw();
    const double radius = std::pow(std::log(u1) * -2.0, 0.5);
    const double u2 = g.draw();
    const double angle = 6.283 * u2;
    noise[i] = std::cos(angle) * radius;
    noise[count / 2 + i] = std::sin(angle) * radius;
  }
}

// Adds the separations of the pairs (i, i + j), i and j below count / 2 - 1, to bins one
// sample at a time; a separation of 60 or more (or not a number) has no bin, and a bin stops
// at 2^31 - 1. positions and bins are any tables with [].
template <typename Positions, typename Bins>
void countSeparations(const Positions& positions, int32_t count, Bins& bins) {
  const int32_t h = count / 2 - 1;
  // A step adds at most 499 * 499 counts to a bin.
  int32_t stepCounts[60] = {};
  for (int32_t i = 0; i < h; i++) {
    for (int32_t j = 0; j < h; j++) {
      double d = positions[i + j] - positions[i];
      if (d < 0) d = -d;
      if (d < 60.0) stepCounts[static_cast<int32_t>(d)] += 1;
    }
  }
  for (int32_t bin = 0; bin < 60; bin++) {
    const int64_t sum = static_cast<int64_t>(bins[bin]) + stepCounts[bin];
    bins[bin] = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
  }
}

struct Sums {
  double potential = 0.0;
  double gradient = 0.0;
};

// U and dU/dx over every well the loop bounds name; offsets is any table with [].
template <typename Offsets>
Sums potential(double x, int32_t wells, double spacing, double depth, const Offsets& offsets) {
  Sums s;
  for (int32_t i = -wells / 2; i < wells / 2; i++) {
    const double t = static_cast<double>(i) * spacing + x;
    const double r = t + offsets[wells / 2 + i];
    const double term = std::exp(-std::pow(r, 2.0)) * (-depth);
    s.potential = s.potential + term;
    s.gradient = ((-2.0 * term) * r) + s.gradient;
  }
  return s;
}

// The whole state the program keeps, and the operations that change it.
struct Model {
  int32_t wellCount = 4;
  double wellSpacing = 10.0;
  int32_t particleCount = 1000;
  double timeStep = 0.002;
  double friction = 0.1;
  double noiseLevel = 0.0;
  double wellDepth = 0.0;
  double irregularity = 0.0;
  double plotScaleX = (2.0 / 4) / 10.0;
  double noiseAmplitude = 0.0;
  double mobilityStep = 0.002 / 0.1;
  double leftEdge = -20.0;
  double rightEdge = 20.0;
  double potentialSum = 0.0;
  double gradientSum = 0.0;
  Generator generator;
  std::vector<double> positions = std::vector<double>(1000, 0.0);
  std::vector<double> gradients = std::vector<double>(1000, 0.0);
  std::vector<double> noise = std::vector<double>(1000, 0.0);
  std::vector<double> offsets = std::vector<double>(1024, 0.0);
  std::vector<int32_t> histogram = std::vector<int32_t>(60, 0);

  void randomizeOffsets() {
    for (int32_t k = 0; k < wellCount; k++) offsets[k] = (generator.draw() - 0.5) * irregularity;
  }

  void place() {
    particleCount = 200;
    const float b = static_cast<float>(static_cast<double>(wellCount) * wellSpacing / 4.0);
    for (int32_t i = 0; i < 200; i++)
      positions[i] = (i / 25) % 2 == 0 ? static_cast<double>(b) : -static_cast<double>(b);
    randomizeOffsets();
    for (auto& bin : histogram) bin = 0;
  }

  void step() {
    fillNoise(generator, particleCount, noise);
    for (int32_t i = 0; i < particleCount; i++) {
      double x = ((noiseAmplitude * noise[i]) + ((-mobilityStep) * gradients[i])) + positions[i];
      if (x > rightEdge + 4.0 || std::isnan(x)) x = leftEdge;
      if (x < leftEdge + 4.0) x = rightEdge;
      positions[i] = x;
    }
    countSeparations(positions, particleCount, histogram);
  }

  void frame() {
    for (int32_t i = 0; i < particleCount; i++) {
      const Sums s = potential(positions[i], wellCount, wellSpacing, wellDepth, offsets);
      potentialSum = s.potential;
      gradientSum = s.gradient;
      gradients[i] = s.gradient;
    }
    for (auto& bin : histogram) bin = 0;
  }

  void edges() {
    leftEdge = (static_cast<double>(-wellCount) * wellSpacing) / 2.0;
    rightEdge = (static_cast<double>(wellCount) * wellSpacing) / 2.0;
  }

  void key(char k) {
    switch (k) {
      case 'D':
        noiseLevel = noiseLevel + 0.4;
        break;
      case 'd':
        noiseLevel = noiseLevel - 0.4;
        break;
      case 'V':
        wellDepth = wellDepth + 1.0;
        break;
      case 'v':
        wellDepth = wellDepth - 1.0;
        break;
      case 'R':
        irregularity = wellSpacing / 10.0 + irregularity;
        randomizeOffsets();
        break;
      case 'r':
        irregularity = irregularity - wellSpacing / 10.0;
        randomizeOffsets();
        break;
      case 'M':
        wellCount = wellCount * 2 > 1024 ? 1024 : wellCount * 2;
        break;
      case 'm':
        wellCount = wellCount / 2;
        break;
      case 'N':
        particleCount = particleCount + 50 > 1000 ? 1000 : particleCount + 50;
        break;
      case 'n':
        particleCount = particleCount - 50;
        break;
      default:
        break;
    }
    noiseAmplitude = std::pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5);
    plotScaleX = (2.0 / wellCount) / wellSpacing;
    edges();
  }
};

}  // namespace reference
