#include "frame/state.h"

#include <cmath>

namespace {

double noiseAmplitudeFormula() { return std::pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5); }
double plotScaleXFormula() { return (2.0 / wellCount) / wellSpacing; }
// The count is negated as an integer before the conversion: at zero wells this gives +0.0,
// where negating the double would give -0.0.
double leftEdgeFormula() { return (static_cast<double>(-wellCount) * wellSpacing) / 2.0; }
double rightEdgeFormula() { return (static_cast<double>(wellCount) * wellSpacing) / 2.0; }

}  // namespace

// Parameters, with their values at load
int32_t wellCount = 4;
double wellSpacing = 10.0;
double plotScaleY = 0.035;
int32_t particleCount = maxParticleCount;
double timeStep = 0.002;
double friction = 0.1;
int32_t randomSeed = 121;
double noiseLevel = 0.0;
double wellDepth = 0.0;
double irregularity = 0.0;

// Results of evaluatePotential and the frame slots
double potentialSum = 0.0;
double gradientSum = 0.0;
char textBuffer[textBufferSize] = {};
float ratioTextRed = 0.0f;
float ratioTextGreen = 0.0f;

// The random source's state; its table is created by the first draw.
int32_t secondSeed = 123456789;
int32_t lastOutput = 0;
FixedArray<int32_t>* shuffleTable = nullptr;

// Static initialisation, in this order. The tables are destroyed at exit in the reverse
// order of their creation; the capacities come from the counts as they are at load.
double plotScaleX = plotScaleXFormula();
FixedArray<double> positions(particleCount);
FixedArray<double> gradients(particleCount);
FixedArray<double> noiseSamples(particleCount);
// Room for the most wells key M allows, so that no well count reads past the table.
FixedArray<double> wellOffsets(maxWellCount);
FixedArray<int32_t> histogram(histogramBins);
double noiseAmplitude = noiseAmplitudeFormula();
double mobilityStep = timeStep / friction;
double leftEdge = leftEdgeFormula();
double rightEdge = rightEdgeFormula();
double wellOffsetBound = 0.0;

void recomputeNoiseAmplitude() { noiseAmplitude = noiseAmplitudeFormula(); }
void recomputePlotScaleX() { plotScaleX = plotScaleXFormula(); }
void recomputeLeftEdge() { leftEdge = leftEdgeFormula(); }
void recomputeRightEdge() { rightEdge = rightEdgeFormula(); }

void recomputeEdges() {
  recomputeLeftEdge();
  recomputeRightEdge();
}

void recomputeWellGeometry() {
  recomputePlotScaleX();
  recomputeEdges();
}
