// libFuzzer target over everything a user can do once the window is open: any key code,
// time steps and the frame's writes, in any order. Every input runs on a fresh State that
// start-up has placed, so that inputs spread over wells, particles, noise and depth instead
// of piling up in wherever the inputs before them left the state; every check below holds
// from any state the program can reach all the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"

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

void noteStep(const State& s) {
  const int w = wellClass(s.wellCount);
  const int p = particleBand(s.particleCount);
  stepsAt[w][p]++;
  steppedThisInput[w][p] = true;
  if (s.wellCount >= 2 && s.particleCount >= 4 && s.noiseLevel != 0.0 && s.wellDepth != 0.0) stepsInPlay++;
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

[[noreturn]] void fail(const State& s, const char* what, Event event, int key) {
  std::fprintf(stderr, "invariant broken after %s (key %d): %s\n",
               event == Event::key    ? "a key"
               : event == Event::step ? "a step"
                                      : "a frame",
               key, what);
  std::fprintf(stderr,
               "  particleCount=%d wellCount=%d noiseLevel=%a wellDepth=%a irregularity=%a "
               "leftEdge=%a rightEdge=%a\n",
               s.particleCount, s.wellCount, s.noiseLevel, s.wellDepth, s.irregularity, s.leftEdge,
               s.rightEdge);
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
double noiseAmplitudeRule(const State& s) {
  return std::pow(((s.timeStep + s.timeStep) * s.noiseLevel) / s.friction, 0.5);
}
double plotScaleXRule(const State& s) { return (2.0 / s.wellCount) / s.wellSpacing; }
double leftEdgeRule(const State& s) { return (static_cast<double>(-s.wellCount) * s.wellSpacing) / 2.0; }
double rightEdgeRule(const State& s) { return (static_cast<double>(s.wellCount) * s.wellSpacing) / 2.0; }
double mobilityStepRule(const State& s) { return s.timeStep / s.friction; }

void check(const State& s, Event event, int key) {
  if (s.particleCount > maxParticleCount) fail(s, "particleCount above 1000", event, key);
  if (s.wellCount < 0 || s.wellCount > maxWellCount) fail(s, "wellCount outside 0..1024", event, key);
  if (!(s.leftEdge == -s.rightEdge)) fail(s, "leftEdge is not -rightEdge", event, key);
  if (!sameBits(s.noiseAmplitude, noiseAmplitudeRule(s)))
    fail(s, "noiseAmplitude differs from its rule", event, key);
  if (!sameBits(s.plotScaleX, plotScaleXRule(s))) fail(s, "plotScaleX differs from its rule", event, key);
  if (!sameBits(s.leftEdge, leftEdgeRule(s))) fail(s, "leftEdge differs from its rule", event, key);
  if (!sameBits(s.rightEdge, rightEdgeRule(s))) fail(s, "rightEdge differs from its rule", event, key);
  if (!sameBits(s.mobilityStep, mobilityStepRule(s)))
    fail(s, "mobilityStep differs from its rule", event, key);
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    if (s.histogram[bin] < 0) fail(s, "a negative bin count", event, key);
    // The frame's writes leave every bin empty for the steps that follow.
    if (event == Event::frame && s.histogram[bin] != 0) fail(s, "a bin not emptied by the frame", event, key);
  }
  if (event == Event::step && s.wellCount >= 1) {
    const double low = s.leftEdge + 4.0;
    const double high = s.rightEdge + 4.0;
    for (int32_t i = 0; i < s.particleCount; i++) {
      // Written so that a NaN position fails too.
      if (!(s.positions[i] >= low && s.positions[i] <= high))
        fail(s, "a particle outside the window", event, key);
    }
  }
}

// The echoes go nowhere: formatting every key's echo would dominate the run time, and the
// echo itself is tested elsewhere. A stream without a buffer is failed from the start.
std::ostream quietConsole(nullptr);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(printSpread);
  return 0;
}

// Input: a sequence of events. A byte whose low two bits are 0 or 1 is a key, whose code is
// the next byte; 2 is a time step; 3 is the frame's writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  inputCount++;
  const auto state = std::make_unique<State>();
  // A fresh one too, so that no curve is kept from the input before.
  const auto readings = std::make_unique<FrameReadings>();
  State& s = *state;
  placeParticles(s);
  check(s, Event::key, -1);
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
      // Esc changes nothing and tells the front end to end; the window would end there, the
      // run goes on so that the keys after it are tried too.
      const KeyEffect effect = pressKey(s, key, quietConsole);
      if ((effect == KeyEffect::end) != (key == escapeKey)) fail(s, "Esc and only Esc ends", Event::key, key);
      check(s, Event::key, key);
    } else if (op == 2) {
      stepSimulation(s);
      noteStep(s);
      check(s, Event::step, -1);
    } else {
      writeFrame(s, *readings);
      check(s, Event::frame, -1);
    }
  }
  for (int w = 0; w < wellClasses; w++) {
    for (int p = 0; p < particleBands; p++) inputsStepping[w][p] += steppedThisInput[w][p] ? 1 : 0;
  }
  return 0;
}
