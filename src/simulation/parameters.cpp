#include "simulation/parameters.h"

#include <cstdint>

#include "frame/state.h"
#include "simulation/landscape.h"

namespace {

constexpr double noiseStep = 0.4;
constexpr double depthStep = 1.0;
constexpr int32_t particleStep = 50;

void run(ChangeReport report) {
  if (report != nullptr) report();
}

}  // namespace

void raiseNoiseLevel(ChangeReport report) {
  setNoiseLevel(noiseLevel + noiseStep);
  run(report);
}

void lowerNoiseLevel(ChangeReport report) {
  noiseLevel = noiseLevel - noiseStep;
  run(report);
  recomputeNoiseAmplitude();
}

void raiseWellDepth(ChangeReport report) {
  wellDepth = wellDepth + depthStep;
  run(report);
}

void lowerWellDepth(ChangeReport report) {
  wellDepth = wellDepth - depthStep;
  run(report);
}

void raiseIrregularity(ChangeReport report) {
  setIrregularity((wellSpacing / 10.0) + irregularity);
  run(report);
}

void lowerIrregularity(ChangeReport report) {
  setIrregularity(irregularity - (wellSpacing / 10.0));
  run(report);
}

void doubleWellCount(ChangeReport report) {
  // Capped at the room of wellOffsets; doubling without bound would read past it.
  wellCount = wellCount * 2;
  if (wellCount > maxWellCount) wellCount = maxWellCount;
  run(report);
  recomputeWellGeometry();
}

void halveWellCount(ChangeReport report) {
  wellCount = wellCount / 2;
  run(report);
  recomputeWellGeometry();
}

void addParticles(ChangeReport report) {
  particleCount = particleCount + particleStep;
  if (particleCount > maxParticleCount) particleCount = maxParticleCount;
  run(report);
}

void removeParticles(ChangeReport report) {
  // No floor but the int32 range: one step below it would overflow.
  if (particleCount >= INT32_MIN + particleStep) particleCount = particleCount - particleStep;
  run(report);
}

void setNoiseLevel(double level) {
  noiseLevel = level;
  recomputeNoiseAmplitude();
}

void setWellDepth(double depth) { wellDepth = depth; }

void setIrregularity(double scale) {
  irregularity = scale;
  randomizeWellOffsets();
  recomputeEdges();
}

void setWellCount(int32_t count) {
  wellCount = count;
  recomputeWellGeometry();
}

void setParticleCount(int32_t count) { particleCount = count; }
