#include <chrono>

#include "experiments.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/parameters.h"

void startModel(Simulation& simulation, const ModelSettings& model) {
  State& state = simulation.state;
  // The seed has no key and no setter: the tool's --seed starts the generator elsewhere.
  state.randomSeed = model.seed;
  placeParticles(state);
  // What keys D, V, M and N leave behind, with the same recomputations.
  setNoiseLevel(state, model.noise);
  setWellDepth(state, model.depth);
  setWellCount(state, model.wells);
  setParticleCount(state, model.particles);
  // The window draws its first frame before the first step.
  writeFrame(state, simulation.readings);
}

namespace {

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double quietSeconds = 3.0;
constexpr double reportInterval = 2.0;

}  // namespace

Progress::Progress() : started_(secondsNow()), lastReport_(started_) {}

bool Progress::due() {
  const double now = secondsNow();
  if (now - started_ < quietSeconds || now - lastReport_ < reportInterval) return false;
  lastReport_ = now;
  return true;
}
