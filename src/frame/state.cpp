#include "frame/state.h"

#include <cmath>

namespace {

double noiseAmplitudeFormula() { return std::pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5); }
double plotScaleXFormula() { return (2.0 / wellCount) / wellSpacing; }
// The count is negated as an integer before the conversion: at zero wells this gives +0.0,
// where negating the double would give -0.0.
double leftEdgeFormula() { return (static_cast<double>(-wellCount) * wellSpacing) / 2.0; }
double rightEdgeFormula() { return (static_cast<double>(wellCount) * wellSpacing) / 2.0; }
double mobilityStepFormula() { return timeStep / friction; }

// The values every run starts from, for the definitions below and for restoreLoadValues.
namespace load {
constexpr int32_t wellCount = 4;
constexpr double wellSpacing = 10.0;
constexpr double plotScaleY = 0.035;
constexpr int32_t particleCount = maxParticleCount;
constexpr double timeStep = 0.002;
constexpr double friction = 0.1;
constexpr int32_t randomSeed = 121;
constexpr double noiseLevel = 0.0;
constexpr double wellDepth = 0.0;
constexpr double irregularity = 0.0;
constexpr int32_t secondSeed = 123456789;
}  // namespace load

template <typename T>
void zero(FixedArray<T>& table) {
  for (int32_t i = 0; i < table.count; i++) table[i] = T{};
}

}  // namespace

// Parameters, with their values at load
int32_t wellCount = load::wellCount;
double wellSpacing = load::wellSpacing;
double plotScaleY = load::plotScaleY;
int32_t particleCount = load::particleCount;
double timeStep = load::timeStep;
double friction = load::friction;
int32_t randomSeed = load::randomSeed;
double noiseLevel = load::noiseLevel;
double wellDepth = load::wellDepth;
double irregularity = load::irregularity;

// Results of evaluatePotential and the frame slots
double potentialSum = 0.0;
double gradientSum = 0.0;
char textBuffer[textBufferSize] = {};
float ratioTextRed = 0.0f;
float ratioTextGreen = 0.0f;

// The random source's state; its table is created by the first draw.
int32_t secondSeed = load::secondSeed;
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
double mobilityStep = mobilityStepFormula();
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

void restoreLoadValues() {
  wellCount = load::wellCount;
  wellSpacing = load::wellSpacing;
  plotScaleY = load::plotScaleY;
  particleCount = load::particleCount;
  timeStep = load::timeStep;
  friction = load::friction;
  randomSeed = load::randomSeed;
  noiseLevel = load::noiseLevel;
  wellDepth = load::wellDepth;
  irregularity = load::irregularity;
  potentialSum = 0.0;
  gradientSum = 0.0;
  for (char& c : textBuffer) c = '\0';
  ratioTextRed = 0.0f;
  ratioTextGreen = 0.0f;
  secondSeed = load::secondSeed;
  lastOutput = 0;
  // The table stays, zeroed as it was created, so that nothing is allocated.
  if (shuffleTable != nullptr) zero(*shuffleTable);
  plotScaleX = plotScaleXFormula();
  zero(positions);
  zero(gradients);
  zero(noiseSamples);
  zero(wellOffsets);
  zero(histogram);
  noiseAmplitude = noiseAmplitudeFormula();
  mobilityStep = mobilityStepFormula();
  leftEdge = leftEdgeFormula();
  rightEdge = rightEdgeFormula();
  wellOffsetBound = 0.0;
}
