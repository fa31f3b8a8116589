#include "simulation/initial_configuration.h"

#include "frame/state.h"
#include "simulation/landscape.h"
#include "simulation/pair_histogram.h"

void placeParticles(State& state) {
  state.particleCount = 200;
  const int32_t count = state.particleCount;
  // The start distance passes through a float on its way: b is a float by design.
  const float b = static_cast<float>((static_cast<double>(state.wellCount) * state.wellSpacing) / 4.0);
  for (int32_t group = 1; group <= 8; group++) {
    const double site = group % 2 == 1 ? static_cast<double>(b) : -static_cast<double>(b);
    for (int32_t i = (group - 1) * count / 8; i < group * count / 8; i++) state.positions[i] = site;
  }
  randomizeWellOffsets(state);
  clearHistogram(state);
}
