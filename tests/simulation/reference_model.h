#pragma once

// A second, deliberately plain implementation of the simulation, written beside the program
// to check it bit for bit: the generator in exact 64-bit arithmetic instead of Schrage's
// method, the potential summed over every well with no narrowing, the histogram counted one
// sample at a time. It shares no code with src/. The benchmarks measure the program's fast
// paths against the same plain loops (reference_on_program_state.h).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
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
  int64_t randomSeed = 121;
  int64_t secondSeed = 123456789;
  int64_t lastOutput = 0;
  std::vector<int64_t> shuffleTable = std::vector<int64_t>(32, 0);  // zero until a draw replaces it

  // The filling procedure for a seed word of 0 or less.
  void fill() {
    randomSeed = randomSeed == 0 ? 1 : -randomSeed;
    secondSeed = randomSeed;
    for (int n = 39; n >= 0; n--) {
      randomSeed = nextState(randomSeed, a1, m1);
      if (n < 32) shuffleTable[n] = randomSeed;
    }
    lastOutput = shuffleTable[0];
  }

  // The integer output of one draw, before scaling.
  int64_t drawInteger() {
    if (randomSeed <= 0) fill();
    randomSeed = nextState(randomSeed, a1, m1);
    secondSeed = nextState(secondSeed, a2, m2);
    const int64_t j = lastOutput / 67108862;
    lastOutput = shuffleTable[j] - secondSeed;
    shuffleTable[j] = randomSeed;
    if (lastOutput < 1) lastOutput += outputRange;
    return lastOutput;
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

// One frame as the window draws it, written out plainly: every float the frame hands to the
// graphics library, in its order.
struct Point {
  float x, y;
};
struct Colour {
  float red, green, blue;
};
struct Text {
  Colour colour;
  Point raster;
  std::string characters;
};
struct Frame {
  std::vector<Point> curve;  // the line strip's vertices
  std::vector<Point> discs;  // the particles' translations
  Point baseLine[2];
  float bars[40][4];  // left, right, bottom, top
  Text texts[3];
};

// The whole state the program keeps, under the program's names, and the operations that
// change it.
struct Model : Generator {
  int32_t wellCount = 4;
  double wellSpacing = 10.0;
  double plotScaleY = 0.035;
  int32_t particleCount = 1000;
  double timeStep = 0.002;
  double friction = 0.1;
  double noiseLevel = 0.0;
  double wellDepth = 0.0;
  double irregularity = 0.0;
  double potentialSum = 0.0;
  double gradientSum = 0.0;
  char textBuffer[100] = {};
  float ratioTextRed = 0.0f;
  float ratioTextGreen = 0.0f;
  double plotScaleX = (2.0 / 4) / 10.0;
  std::vector<double> positions = std::vector<double>(1000, 0.0);
  std::vector<double> gradients = std::vector<double>(1000, 0.0);
  std::vector<double> noiseSamples = std::vector<double>(1000, 0.0);
  std::vector<double> wellOffsets = std::vector<double>(1024, 0.0);
  std::vector<int32_t> histogram = std::vector<int32_t>(60, 0);
  double noiseAmplitude = 0.0;
  double mobilityStep = 0.002 / 0.1;
  double leftEdge = -20.0;
  double rightEdge = 20.0;
  double wellOffsetBound = 0.0;  // the largest |offset| of the whole table

  void randomizeOffsets() {
    for (int32_t k = 0; k < wellCount; k++) wellOffsets[k] = (draw() - 0.5) * irregularity;
    wellOffsetBound = 0.0;
    for (double offset : wellOffsets) {
      if (std::isnan(offset) || std::fabs(offset) > wellOffsetBound) wellOffsetBound = std::fabs(offset);
      if (std::isnan(offset)) break;
    }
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
    fillNoise(*this, particleCount, noiseSamples);
    for (int32_t i = 0; i < particleCount; i++) {
      double x = ((noiseAmplitude * noiseSamples[i]) + ((-mobilityStep) * gradients[i])) + positions[i];
      if (x > rightEdge + 4.0 || std::isnan(x)) x = leftEdge;
      if (x < leftEdge + 4.0) x = rightEdge;
      positions[i] = x;
    }
    countSeparations(positions, particleCount, histogram);
  }

  float screenX(double x) const { return static_cast<float>((plotScaleX * x) - (4.0 * plotScaleX)); }
  float screenY(double u) const { return static_cast<float>((plotScaleY * u) + (4.0 * plotScaleY)); }

  void evaluate(double x) {
    const Sums s = potential(x, wellCount, wellSpacing, wellDepth, wellOffsets);
    potentialSum = s.potential;
    gradientSum = s.gradient;
  }

  // The frame: the curve's points from the last one left of the window to the first one right
  // of it (a plain scan of every point), the particles, the bars, the emptied bins, the ratio
  // colour and the three texts.
  Frame frame() {
    Frame f;
    const double step = (static_cast<double>(wellCount) * 0.001) * wellSpacing;
    const int32_t first = -400 * wellCount;
    const int32_t last = 400 * wellCount - 1;
    int32_t from = first;
    int32_t to = last;
    for (int32_t k = first; k <= last; k++) {
      if (screenX(step * static_cast<double>(k)) < -1.0f) from = k;
    }
    for (int32_t k = last; k >= from; k--) {
      if (screenX(step * static_cast<double>(k)) > 1.0f) to = k;
    }
    for (int32_t k = from; k <= to && first <= last; k++) {
      const double x = step * static_cast<double>(k);
      evaluate(x);
      f.curve.push_back({screenX(x), screenY(potentialSum)});
    }
    // With no particles the sums stay those of the curve's last point.
    if (particleCount <= 0 && first <= last) evaluate(step * static_cast<double>(last));
    for (int32_t i = 0; i < particleCount; i++) {
      evaluate(positions[i]);
      gradients[i] = gradientSum;
      f.discs.push_back({screenX(positions[i]), screenY(potentialSum)});
    }
    f.baseLine[0] = {-0.8f, 0.4f};
    f.baseLine[1] = {0.8f, 0.4f};
    for (int32_t i = 0; i < 40; i++) {
      f.bars[i][0] = static_cast<float>(static_cast<double>(i - 1) * 0.04 + (-0.8));
      f.bars[i][1] = static_cast<float>(static_cast<double>(i) * 0.04 + (-0.8));
      f.bars[i][2] = 0.4f;
      f.bars[i][3] = static_cast<float>(((static_cast<double>(histogram[i]) * plotScaleY) * 0.04) + 0.4);
    }
    for (auto& bin : histogram) bin = 0;
    const bool red = noiseLevel / wellDepth >= 0.5;
    ratioTextRed = red ? 1.0f : 0.0f;
    ratioTextGreen = red ? 0.0f : 1.0f;
    const Colour ratio{ratioTextRed, ratioTextGreen, 0.0f};
    // Each text goes through the one buffer, which keeps what lies past a shorter text's end.
    std::snprintf(textBuffer, sizeof textBuffer, "%s", "Histograma");
    f.texts[0] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.9f}, textBuffer};
    std::snprintf(textBuffer, sizeof textBuffer, "%s", "Ruido/barrera=");
    f.texts[1] = {ratio, {-0.9f, -0.7f}, textBuffer};
    std::snprintf(textBuffer, sizeof textBuffer, "%4.1f", noiseLevel / wellDepth);
    f.texts[2] = {ratio, {-0.3f, -0.7f}, textBuffer};
    return f;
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
