/*
 * Changes the simulation's parameters and refreshes the values that depend on them. The key
 * operations step a parameter from its current value, some of them through the setters, and run
 * the caller's report once. Where the report precedes a recomputation, it sees the new parameter
 * beside derived values not yet refreshed.
 */
#include "simulation/parameters.h"

#include <cstdint>

#include "frame/state.h"
#include "simulation/landscape.h"

namespace {

constexpr double noiseStep = 0.4;
constexpr double depthStep = 1.0;
constexpr int32_t particleStep = 50;

}  // namespace

void raiseNoiseLevel(State& state, ChangeReport report) {
  setNoiseLevel(state, state.noiseLevel + noiseStep);
  report();
}

void lowerNoiseLevel(State& state, ChangeReport report) {
  state.noiseLevel = state.noiseLevel - noiseStep;
  // Reported before the recomputation, so the callback still finds the previous level's amplitude;
  // raiseNoiseLevel reports after it.
  report();
  recomputeNoiseAmplitude(state);
}

void raiseWellDepth(State& state, ChangeReport report) {
  state.wellDepth = state.wellDepth + depthStep;
  report();
}

void lowerWellDepth(State& state, ChangeReport report) {
  state.wellDepth = state.wellDepth - depthStep;
  report();
}

void raiseIrregularity(State& state, ChangeReport report) {
  setIrregularity(state, (state.wellSpacing / 10.0) + state.irregularity);
  report();
}

void lowerIrregularity(State& state, ChangeReport report) {
  setIrregularity(state, state.irregularity - (state.wellSpacing / 10.0));
  report();
}

void doubleWellCount(State& state, ChangeReport report) {
  // Capped at the room of wellOffsets; doubling without bound would read past it.
  state.wellCount = state.wellCount * 2;
  // From 600 wells, doubling gives 1200, which is cut to 1024.
  if (state.wellCount > maxWellCount) state.wellCount = maxWellCount;
  report();
  recomputeWellGeometry(state);
}

void halveWellCount(State& state, ChangeReport report) {
  // Integer division takes 1 to 0, and doubling then stays at 0.
  state.wellCount = state.wellCount / 2;
  report();
  recomputeWellGeometry(state);
}

void addParticles(State& state, ChangeReport report) {
  state.particleCount = state.particleCount + particleStep;
  if (state.particleCount > maxParticleCount) state.particleCount = maxParticleCount;
  report();
}

void removeParticles(State& state, ChangeReport report) {
  // No floor but the int32 range: one step below it would overflow.
  if (state.particleCount >= INT32_MIN + particleStep)
    state.particleCount = state.particleCount - particleStep;
  report();
}

void setNoiseLevel(State& state, double level) {
  state.noiseLevel = level;
  recomputeNoiseAmplitude(state);
}

void setWellDepth(State& state, double depth) { state.wellDepth = depth; }

void setIrregularity(State& state, double scale) {
  state.irregularity = scale;
  // The offsets are scaled by the stored irregularity, so it is written first. They are drawn anew
  // each time, so a step up and back down does not restore the earlier landscape.
  randomizeWellOffsets(state);
  recomputeEdges(state);
}

void setWellCount(State& state, int32_t count) {
  state.wellCount = count;
  recomputeWellGeometry(state);
}

void setParticleCount(State& state, int32_t count) { state.particleCount = count; }
