#include "simulation/time_step.h"

#include <cmath>

#include "frame/state.h"
#include "simulation/pair_histogram.h"
#include "simulation/random_source.h"

void moveParticles(State& state) {
  FixedArray<double>& positions = state.positions;
  const FixedArray<double>& gradients = state.gradients;
  const FixedArray<double>& noiseSamples = state.noiseSamples;
  for (int32_t i = 0; i < state.particleCount; i++) {
    // Noise product, drift product, their sum, and the old position added last.
    positions[i] =
        ((state.noiseAmplitude * noiseSamples[i]) + ((-state.mobilityStep) * gradients[i])) + positions[i];
    if (positions[i] > state.rightEdge + 4.0 || std::isnan(positions[i])) positions[i] = state.leftEdge;
    // Runs on what the right rule left: a particle just put at leftEdge moves on to rightEdge.
    if (positions[i] < state.leftEdge + 4.0) positions[i] = state.rightEdge;
  }
}

void stepSimulation(State& state) {
  fillNoiseSamples(state);
  moveParticles(state);
  countPairSeparations(state);
}
