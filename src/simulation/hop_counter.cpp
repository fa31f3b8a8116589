#include "simulation/hop_counter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

int32_t particlesInPlay(const State& state) {
  return std::min(std::max(state.particleCount, 0), maxParticleCount);
}

int32_t offsetsInUse(const State& state) { return std::min(std::max(state.wellCount, 0), maxWellCount); }

}  // namespace

bool HopCounter::measures(const State& s) const {
  const Settings& m = measured_;
  // Field by field and bit for bit: a key that comes back to a value (D then d) gives the
  // same bits only when it gives the same landscape.
  bool same = started_ && m.wellCount == s.wellCount && m.particleCount == s.particleCount &&
              sameBits(m.noiseLevel, s.noiseLevel) && sameBits(m.wellDepth, s.wellDepth) &&
              sameBits(m.irregularity, s.irregularity) && sameBits(m.wellSpacing, s.wellSpacing) &&
              sameBits(m.timeStep, s.timeStep) && sameBits(m.friction, s.friction) &&
              sameBits(m.leftEdge, s.leftEdge) && sameBits(m.rightEdge, s.rightEdge);
  const size_t offsets = static_cast<size_t>(offsetsInUse(s));
  return same && std::memcmp(m.wellOffsets, s.wellOffsets.storage, offsets * sizeof(double)) == 0;
}

void HopCounter::restart(const State& s) {
  const bool wasStarted = started_;
  Settings& m = measured_;
  m.noiseLevel = s.noiseLevel;
  m.wellDepth = s.wellDepth;
  m.irregularity = s.irregularity;
  m.wellSpacing = s.wellSpacing;
  m.timeStep = s.timeStep;
  m.friction = s.friction;
  m.leftEdge = s.leftEdge;
  m.rightEdge = s.rightEdge;
  m.wellCount = s.wellCount;
  m.particleCount = s.particleCount;
  const int32_t offsets = offsetsInUse(s);
  for (int32_t k = 0; k < offsets; k++) m.wellOffsets[k] = s.wellOffsets[k];
  started_ = true;
  measurement_++;

  // The bottoms the particles' wells refer to until now, to carry the wells across.
  const int32_t heldBefore = wasStarted ? particles_ : 0;
  for (int32_t j = 0; j < bottoms_.count; j++) earlierBottom_[j] = bottoms_.position[j];
  const int32_t earlierBottoms = wasStarted ? bottoms_.count : 0;

  findWellBottoms(s, bottoms_);
  computeEscapeRates(s, bottoms_, rates_);
  bandsOverlap_ = false;
  for (int32_t j = 1; j < bottoms_.count; j++) {
    if (bottoms_.position[j] - bottoms_.position[j - 1] <= 2.0 * bottomReach) bandsOverlap_ = true;
  }
  // A particle's well is the last bottom it visited, whatever the measurement: where that bottom
  // is still one (a new noise, depth or particle count leaves the bottoms where they are, and
  // halving the wells keeps half of them), the particle keeps it, so that a particle on its
  // way to another well at the start still hops when it gets there. Dropping it would lose
  // every hop under way, a unit of time's worth, and a short measurement would read low.
  for (int32_t j = 0; j < earlierBottoms; j++) {
    const int32_t now = bottomAt(bottoms_, earlierBottom_[j]);
    const bool same = now >= 0 && std::fabs(bottoms_.position[now] - earlierBottom_[j]) <= sameBottom;
    carriedTo_[j] = same ? now : -1;
  }
  particles_ = particlesInPlay(s);
  for (int32_t i = 0; i < particles_; i++) {
    const int32_t carried = i < heldBefore && well_[i] >= 0 ? carriedTo_[well_[i]] : -1;
    well_[i] = carried >= 0 ? carried : bottomAt(bottoms_, s.positions[i]);
  }
  for (int32_t j = 0; j < bottoms_.count; j++) wellSteps_[j] = 0;
  hops_ = 0;
  steps_ = 0;
  exposureSteps_ = 0;
}

void HopCounter::observe(const State& s) {
  if (!measures(s)) {
    restart(s);
    return;
  }
  steps_++;
  const double* bottom = bottoms_.position;
  for (int32_t i = 0; i < particles_; i++) {
    const int32_t was = well_[i];
    const double x = s.positions[i];
    if (was >= 0) {
      // The step just run is time spent in the well the particle had before it.
      wellSteps_[was]++;
      exposureSteps_++;
      // Most steps leave a particle at its own bottom, or beside it.
      if (!bandsOverlap_ && std::fabs(x - bottom[was]) <= bottomReach) continue;
    }
    const int32_t now = bottomAt(bottoms_, x);
    if (now < 0 || now == was) continue;
    if (was >= 0) hops_++;
    well_[i] = now;
  }
}

HopFigures HopCounter::figures() const {
  HopFigures f{};
  const double dt = measured_.timeStep;
  f.hops = hops_;
  f.steps = steps_;
  f.time = static_cast<double>(steps_) * dt;
  f.exposure = static_cast<double>(exposureSteps_) * dt;
  // The rate is the hops over the particle-time spent in a well: the time before a particle's
  // first bottom cannot end in a hop, so it is no exposure (once every particle has reached a
  // bottom, this is hops / (particles x time)). That is the maximum-likelihood rate of a Poisson
  // count, and sqrt(hops) / exposure its standard error, assuming the hops are Poisson given the
  // time spent in each well: the particles move independently (each has its own noise), and one
  // particle's waits between hops are first passages out of a well, close to exponential with a
  // barrier a few T high and less random than that in shallow wells (a count that varies less
  // than Poisson, which makes the error an upper bound).
  f.rate = exposureSteps_ > 0 ? static_cast<double>(hops_) / f.exposure : NAN;
  f.rateError = exposureSteps_ > 0 ? std::sqrt(static_cast<double>(hops_)) / f.exposure : NAN;
  f.theory = NAN;
  if (!rates_.defined) return f;
  double weighted = 0.0;
  if (exposureSteps_ > 0) {
    for (int32_t j = 0; j < bottoms_.count; j++)
      weighted += static_cast<double>(wellSteps_[j]) * rates_.rate[j];
    f.theory = weighted / static_cast<double>(exposureSteps_);
    return f;
  }
  int32_t placed = 0;
  for (int32_t i = 0; i < particles_; i++) {
    if (well_[i] < 0) continue;
    weighted += rates_.rate[well_[i]];
    placed++;
  }
  if (placed > 0) {
    f.theory = weighted / placed;
    return f;
  }
  // No particle at any bottom yet: every well alike.
  for (int32_t j = 0; j < bottoms_.count; j++) weighted += rates_.rate[j];
  f.theory = weighted / bottoms_.count;
  return f;
}
