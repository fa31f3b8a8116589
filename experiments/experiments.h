#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/state.h"
#include "simulation/frame_writes.h"

// What the options set. The model values go into the state the way the keys put them there;
// the rest shapes the measurement.
struct ModelSettings {
  double noise = 0.4;       // noiseLevel T (the escape sweep sets it from each ratio)
  double depth = 2.0;       // wellDepth V
  int32_t wells = 4;        // wellCount
  int32_t particles = 200;  // particleCount
  int32_t seed = 121;       // randomSeed before start-up
};

struct DistributionSettings {
  ModelSettings model;
  int64_t steps = 20000;        // time steps in all
  int64_t sampleSteps = 10000;  // the last steps among them whose positions are binned
  int64_t sampleEvery = 50;     // binned every this many steps, longer than a well's relaxation
  int32_t bins = 40;
  bool rangeGiven = false;  // otherwise the bins span the window
  double from = 0.0;
  double to = 0.0;
};

struct EscapeSettings {
  ModelSettings model;
  std::vector<double> ratios{0.2, 0.25, 1.0 / 3.0, 0.5, 1.0};  // T/V of each sweep point
  int32_t passagesPerParticle = 1;  // each particle restarts at the start until it has run these
  int64_t steps = 2000000;          // cap on the steps of one sweep point
};

struct RateSettings {
  ModelSettings model;
  std::vector<double> ratios{0.5, 0.4, 1.0 / 3.0, 0.25};  // T/V of each point, in this order
  int64_t steps = 50000;                                  // time steps of each point
};

// One simulation as the experiments run it: its state, and what its frames keep from one to
// the next. Where the window would draw a frame, the experiments make the frame's writes
// (writeFrame: the gradients the next step uses, the emptied bins) and draw nothing. About
// 40 KB: made with std::make_unique, not on the stack.
struct Simulation {
  State state;
  FrameReadings readings{};
};

// Start-up exactly as the program runs it, then the options applied as the keys would, and
// the frame the window draws before the first step.
void startModel(Simulation& simulation, const ModelSettings& model);

// Each writes its CSV to standard output, progress and a summary to standard error.
void runDistribution(const DistributionSettings& settings);
// Status 1 when a sweep point ends with no finished passage, which leaves it no mean.
int runEscape(const EscapeSettings& settings);
// The hops the page's lab counts and their rate against the theory it shows, one point for
// each value of T/V: what a class's Arrhenius plot holds.
int runRate(const RateSettings& settings);

// Reports to standard error, from a few seconds into a run on, about every two seconds.
class Progress {
 public:
  Progress();
  bool due();  // true when a report should be written now
 private:
  double started_;
  double lastReport_;
};
