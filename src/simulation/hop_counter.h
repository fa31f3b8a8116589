#pragma once

#include <cstdint>

#include "frame/state.h"
#include "simulation/escape_theory.h"
#include "simulation/well_bottoms.h"

// Hops counted from the state, without writing it. A particle's well is the last well whose
// bottom it visited (within bottomReach of the well's minimum of U); a hop is a change of that
// well, the moves of the edge rules included. A particle that has visited no bottom yet has no
// well, and reaching its first is no hop.
//
// A front end keeps one HopCounter beside its State (about 90 KB: allocate it, or make it
// static) and calls observe after every core::step; the figures can be read at any time. A
// measurement holds one landscape and one set of parameters: a front end ends it with restart
// after a key that changes T, V, R, N or M (reading the figures first, to keep them), and
// observe restarts by itself when it finds the state's parameters or offsets changed, so a
// measurement never mixes two landscapes.

// What a measurement has seen so far.
struct HopFigures {
  int64_t hops;      // since the measurement began
  int64_t steps;     // observed steps
  double time;       // simulated time, steps * timeStep
  double exposure;   // particle-time spent in a well, the rate's denominator
  double rate;       // hops per particle per unit of simulated time; NaN with no exposure
  double rateError;  // its standard error; NaN with no exposure
  // The mean of each well's escape rate (EscapeRates), weighted by the particles' time in each
  // well; before any time, by where they are; before any particle is at a bottom, every well
  // alike. NaN with no theory (no wells, no noise).
  double theory;
};

class HopCounter {
 public:
  // Starts a measurement on the state as it is: the bottoms found, each particle's well the
  // last bottom it visited where that bottom is still one, else the bottom it is at now (or
  // none), the theory computed, every count at zero.
  void restart(const State& state);

  // One step later: each particle's time goes to the well it had, then its well is updated from
  // its position. Restarts instead when the state is no longer the measured one.
  void observe(const State& state);

  HopFigures figures() const;

  // Whether the state has the measured parameters and landscape, to the bit.
  bool measures(const State& state) const;

  // Counts the restarts: a front end that sees it change knows a new measurement began.
  int64_t measurement() const { return measurement_; }
  const WellBottoms& bottoms() const { return bottoms_; }
  const EscapeRates& theory() const { return rates_; }
  // The particle's well, an index into bottoms(); -1 while it has none.
  int32_t wellOf(int32_t particle) const { return well_[particle]; }
  // Particle-time spent with the bottom as its well.
  double wellTime(int32_t bottom) const {
    return static_cast<double>(wellSteps_[bottom]) * measured_.timeStep;
  }

 private:
  // Everything the counting and the theory depend on.
  struct Settings {
    double noiseLevel, wellDepth, irregularity, wellSpacing, timeStep, friction, leftEdge, rightEdge;
    int32_t wellCount, particleCount;
    double wellOffsets[maxWellCount];  // the entries below wellCount
  };

  Settings measured_{};
  bool started_ = false;
  bool bandsOverlap_ = false;  // two bottoms closer than two reaches: no short cut in observe
  int64_t measurement_ = 0;
  int32_t particles_ = 0;
  int64_t hops_ = 0;
  int64_t steps_ = 0;
  int64_t exposureSteps_ = 0;  // particle-steps with a well
  int32_t well_[maxParticleCount]{};
  // For a new measurement: the bottoms before it, and where each is now (-1: no longer one).
  // Bottoms found on another depth may differ in their last bits; closer than this they are
  // the same bottom.
  static constexpr double sameBottom = 1e-6;
  double earlierBottom_[maxWellCount]{};
  int32_t carriedTo_[maxWellCount]{};
  int64_t wellSteps_[maxWellCount]{};
  WellBottoms bottoms_{};
  EscapeRates rates_{};
};
