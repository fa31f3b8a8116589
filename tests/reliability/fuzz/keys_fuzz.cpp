// libFuzzer target over everything a user can do once the window is open: any key code,
// time steps and the frame's state work, in any order. Every input starts from the state
// start-up leaves (restoreStartState), so that inputs spread over wells, particles, noise and
// depth instead of piling up in wherever the inputs before them left the state; every check
// below holds from any state the program can reach all the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"
#include "support/headless_frame.h"

namespace {

constexpr unsigned char escapeKey = 27;

uint64_t eventCount = 0;
uint64_t inputCount = 0;

// Where the steps went, printed at exit: well counts 0, 1, 2, 4, ... 1024 (the only ones the
// keys reach), particle counts in five bands.
constexpr int wellClasses = 12;
constexpr int particleBands = 5;
const char* const bandNames[particleBands] = {"<=0", "1-199", "200", "201-999", "1000"};
uint64_t stepsAt[wellClasses][particleBands] = {};
uint64_t inputsStepping[wellClasses][particleBands] = {};  // inputs with a step there
bool steppedThisInput[wellClasses][particleBands] = {};
uint64_t stepsInPlay = 0;  // two wells or more, four particles or more, noise and depth not 0

int wellClass(int32_t wells) {
  int k = 0;
  while (k + 1 < wellClasses && (int64_t{1} << k) <= wells) k++;
  return k;
}

int particleBand(int32_t particles) {
  if (particles <= 0) return 0;
  if (particles < 200) return 1;
  if (particles == 200) return 2;
  return particles < maxParticleCount ? 3 : 4;
}

void noteStep() {
  const int w = wellClass(wellCount);
  const int p = particleBand(particleCount);
  stepsAt[w][p]++;
  steppedThisInput[w][p] = true;
  if (wellCount >= 2 && particleCount >= 4 && noiseLevel != 0.0 && wellDepth != 0.0) stepsInPlay++;
}

void printSpread() {
  std::fprintf(
      stderr,
      "quelvanta fuzz: %llu events over %llu inputs; %llu steps with wells, particles, noise and depth\n",
      static_cast<unsigned long long>(eventCount), static_cast<unsigned long long>(inputCount),
      static_cast<unsigned long long>(stepsInPlay));
  std::fprintf(stderr, "  steps (inputs with a step there) by well count and particle count\n  %6s", "wells");
  for (const char* band : bandNames) std::fprintf(stderr, " %22s", band);
  std::fprintf(stderr, "\n");
  for (int w = 0; w < wellClasses; w++) {
    std::fprintf(stderr, "  %6d", w == 0 ? 0 : 1 << (w - 1));
    for (int p = 0; p < particleBands; p++) {
      std::fprintf(stderr, " %12llu (%7llu)", static_cast<unsigned long long>(stepsAt[w][p]),
                   static_cast<unsigned long long>(inputsStepping[w][p]));
    }
    std::fprintf(stderr, "\n");
  }
}

enum class Event { key, step, frame };

[[noreturn]] void fail(const char* what, Event event, int key) {
  std::fprintf(stderr, "invariant broken after %s (key %d): %s\n",
               event == Event::key    ? "a key"
               : event == Event::step ? "a step"
                                      : "a frame",
               key, what);
  std::fprintf(stderr,
               "  particleCount=%d wellCount=%d noiseLevel=%a wellDepth=%a irregularity=%a "
               "leftEdge=%a rightEdge=%a\n",
               particleCount, wellCount, noiseLevel, wellDepth, irregularity, leftEdge, rightEdge);
  std::abort();
}

// Bit patterns, so that a NaN equals the same NaN and +0.0 differs from -0.0.
bool sameBits(double a, double b) {
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The derived values, written out here as the rules state them.
double noiseAmplitudeRule() { return std::pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5); }
double plotScaleXRule() { return (2.0 / wellCount) / wellSpacing; }
double leftEdgeRule() { return (static_cast<double>(-wellCount) * wellSpacing) / 2.0; }
double rightEdgeRule() { return (static_cast<double>(wellCount) * wellSpacing) / 2.0; }
double mobilityStepRule() { return timeStep / friction; }

void check(Event event, int key) {
  if (particleCount > maxParticleCount) fail("particleCount above 1000", event, key);
  if (wellCount < 0 || wellCount > maxWellCount) fail("wellCount outside 0..1024", event, key);
  if (!(leftEdge == -rightEdge)) fail("leftEdge is not -rightEdge", event, key);
  if (!sameBits(noiseAmplitude, noiseAmplitudeRule()))
    fail("noiseAmplitude differs from its rule", event, key);
  if (!sameBits(plotScaleX, plotScaleXRule())) fail("plotScaleX differs from its rule", event, key);
  if (!sameBits(leftEdge, leftEdgeRule())) fail("leftEdge differs from its rule", event, key);
  if (!sameBits(rightEdge, rightEdgeRule())) fail("rightEdge differs from its rule", event, key);
  if (!sameBits(mobilityStep, mobilityStepRule())) fail("mobilityStep differs from its rule", event, key);
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    if (histogram[bin] < 0) fail("a negative bin count", event, key);
    // The frame's state work leaves every bin empty for the steps that follow.
    if (event == Event::frame && histogram[bin] != 0) fail("a bin not emptied by the frame", event, key);
  }
  if (event == Event::step && wellCount >= 1) {
    const double low = leftEdge + 4.0;
    const double high = rightEdge + 4.0;
    for (int32_t i = 0; i < particleCount; i++) {
      // Written so that a NaN position fails too.
      if (!(positions[i] >= low && positions[i] <= high)) fail("a particle outside the window", event, key);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The echo of every key would dominate the run time; the echo itself is tested elsewhere.
  std::cout.setstate(std::ios::badbit);
  placeParticles();
  check(Event::key, -1);
  std::atexit(printSpread);
  return 0;
}

// Input: a sequence of events. A byte whose low two bits are 0 or 1 is a key, whose code is
// the next byte; 2 is a time step; 3 is the frame's state work.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  inputCount++;
  restoreStartState();
  check(Event::key, -1);
  for (auto& row : steppedThisInput) {
    for (bool& stepped : row) stepped = false;
  }
  size_t at = 0;
  while (at < size) {
    const uint8_t op = data[at++] & 3;
    eventCount++;
    if (op <= 1) {
      if (at == size) break;
      const unsigned char key = data[at++];
      // Esc would end the process: it is an event, checked, but not carried out.
      if (key != escapeKey) keyboard(key, 0, 0);
      check(Event::key, key);
    } else if (op == 2) {
      stepSimulation();
      noteStep();
      check(Event::step, -1);
    } else {
      buildHeadlessFrame();
      check(Event::frame, -1);
    }
  }
  for (int w = 0; w < wellClasses; w++) {
    for (int p = 0; p < particleBands; p++) inputsStepping[w][p] += steppedThisInput[w][p] ? 1 : 0;
  }
  return 0;
}
