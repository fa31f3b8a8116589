#include "frame/state.h"

#include <cmath>
#include <cstring>

double noiseAmplitudeFormula() { return std::pow(((timeStep + timeStep) * noiseLevel) / friction, 0.5); }
double plotScaleXFormula() { return (2.0 / wellCount) / wellSpacing; }
// The count is negated as an integer before the conversion: at zero wells this gives +0.0,
// where negating the double would give -0.0.
double leftEdgeFormula() { return (static_cast<double>(-wellCount) * wellSpacing) / 2.0; }
double rightEdgeFormula() { return (static_cast<double>(wellCount) * wellSpacing) / 2.0; }
double mobilityStepFormula() { return timeStep / friction; }

// The definitions, in the list's order, which is the order of static initialisation.
#define QUELVANTA_DEFINE_VALUE(type, name, atLoad) type name = atLoad;
#define QUELVANTA_DEFINE_TABLE(type, name, capacity) FixedArray<type> name(capacity);
#define QUELVANTA_DEFINE_LAZY_TABLE(type, name, capacity) FixedArray<type>* name = nullptr;
QUELVANTA_STATE(QUELVANTA_DEFINE_VALUE, QUELVANTA_DEFINE_TABLE, QUELVANTA_DEFINE_LAZY_TABLE)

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

namespace {

template <typename T>
void restore(T& value, const T& atLoad) {
  value = atLoad;
}

void restore(TextBuffer& text, const TextBuffer& atLoad) { std::memcpy(text, atLoad, sizeof text); }

template <typename T>
void zero(FixedArray<T>& table) {
  for (int32_t i = 0; i < table.count; i++) table[i] = T{};
}

}  // namespace

// In the list's order, so that each derived value's formula reads parameters already back at
// their load values.
void restoreLoadValues() {
#define QUELVANTA_RESTORE_VALUE(type, name, atLoad) restore(name, type{atLoad});
#define QUELVANTA_RESTORE_TABLE(type, name, capacity) zero(name);
  // The table stays, zeroed as it was created, so that nothing is allocated.
#define QUELVANTA_RESTORE_LAZY_TABLE(type, name, capacity) \
  if (name != nullptr) zero(*name);
  QUELVANTA_STATE(QUELVANTA_RESTORE_VALUE, QUELVANTA_RESTORE_TABLE, QUELVANTA_RESTORE_LAZY_TABLE)
}
