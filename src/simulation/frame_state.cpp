/*
 * Evaluates each particle's potential through shared variables: evaluatePotential leaves its
 * results in gradientSum and potentialSum, which are read before the next particle's call replaces
 * them.
 */
#include "simulation/frame_state.h"

#include "frame/state.h"
#include "simulation/landscape.h"

void storeGradients(ParticleDrawing draw) {
  for (int32_t i = 0; i < particleCount; i++) {
    evaluatePotential(positions[i]);
    gradients[i] = gradientSum;
    if (draw != nullptr) draw(i, potentialSum);
  }
}

void clearHistogram() {
  for (int32_t bin = 0; bin < histogramBins; bin++) histogram[bin] = 0;
}

void updateFrameState() {
  storeGradients();
  clearHistogram();
}

void updateRatioColour() {
  // Noise 1 over depth 0 gives infinity, so red.
  const double ratio = noiseLevel / wellDepth;
  // 0 / 0 fails the test and stays green.
  if (ratio >= 0.5) {
    ratioTextRed = 1.0f;
    ratioTextGreen = 0.0f;
  } else {
    ratioTextRed = 0.0f;
    ratioTextGreen = 1.0f;
  }
}
