#include "frame/state.h"

#include <cmath>

double noiseAmplitudeFormula(const State& s) {
  return std::pow(((s.timeStep + s.timeStep) * s.noiseLevel) / s.friction, 0.5);
}
double plotScaleXFormula(const State& s) { return (2.0 / s.wellCount) / s.wellSpacing; }
// The count is negated as an integer before the conversion: at zero wells this gives +0.0,
// where negating the double would give -0.0.
double leftEdgeFormula(const State& s) { return (static_cast<double>(-s.wellCount) * s.wellSpacing) / 2.0; }
double rightEdgeFormula(const State& s) { return (static_cast<double>(s.wellCount) * s.wellSpacing) / 2.0; }
double mobilityStepFormula(const State& s) { return s.timeStep / s.friction; }

void recomputeNoiseAmplitude(State& s) { s.noiseAmplitude = noiseAmplitudeFormula(s); }
void recomputePlotScaleX(State& s) { s.plotScaleX = plotScaleXFormula(s); }
void recomputeLeftEdge(State& s) { s.leftEdge = leftEdgeFormula(s); }
void recomputeRightEdge(State& s) { s.rightEdge = rightEdgeFormula(s); }

void recomputeEdges(State& s) {
  recomputeLeftEdge(s);
  recomputeRightEdge(s);
}

void recomputeWellGeometry(State& s) {
  recomputePlotScaleX(s);
  recomputeEdges(s);
}
