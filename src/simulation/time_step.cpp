#include "simulation/time_step.h"

#include <cmath>

#include "frame/state.h"
#include "simulation/pair_histogram.h"
#include "simulation/random_source.h"

void moveParticles() {
  for (int32_t i = 0; i < particleCount; i++) {
    // Noise product, drift product, their sum, and the old position added last.
    positions[i] = ((noiseAmplitude * noiseSamples[i]) + ((-mobilityStep) * gradients[i])) + positions[i];
    if (positions[i] > rightEdge + 4.0 || std::isnan(positions[i])) positions[i] = leftEdge;
    // Runs on what the right rule left: a particle just put at leftEdge moves on to rightEdge.
    if (positions[i] < leftEdge + 4.0) positions[i] = rightEdge;
  }
}

void stepSimulation() {
  fillNoiseSamples();
  moveParticles();
  countPairSeparations();
}
