#include "simulation/frame_writes.h"

#include <cstdio>
#include <cstring>

#include "simulation/landscape.h"
#include "simulation/pair_histogram.h"

namespace {

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether the curve's inputs are those recorded, recording them when they are not. Bit for
// bit, field by field (never the padding between them): a value that compares equal, 0.0
// and -0.0, may still give other bits.
bool sameCurveInputs(const State& s, CurveInputs& recorded) {
  const int32_t offsets = s.wellCount < 0 ? 0 : s.wellCount;
  bool same = recorded.known && recorded.wellCount == s.wellCount &&
              sameBits(recorded.wellSpacing, s.wellSpacing) && sameBits(recorded.wellDepth, s.wellDepth) &&
              sameBits(recorded.plotScaleX, s.plotScaleX) && sameBits(recorded.plotScaleY, s.plotScaleY);
  for (int32_t k = 0; same && k < offsets; k++) same = sameBits(recorded.wellOffsets[k], s.wellOffsets[k]);
  if (same) return true;
  recorded.known = true;
  recorded.wellCount = s.wellCount;
  recorded.wellSpacing = s.wellSpacing;
  recorded.wellDepth = s.wellDepth;
  recorded.plotScaleX = s.plotScaleX;
  recorded.plotScaleY = s.plotScaleY;
  for (int32_t k = 0; k < offsets; k++) recorded.wellOffsets[k] = s.wellOffsets[k];
  return false;
}

void writeCurve(State& s, FrameReadings& readings) {
  const CurveSpan shown = shownCurvePoints(s);
  const bool kept = sameCurveInputs(s, readings.curveInputs);
  int32_t n = 0;
  for (int32_t k = shown.first; k <= shown.last && n < maxCurveVertices; k++, n++) {
    if (kept) continue;
    evaluatePotential(s, curveAbscissa(s, k));
    readings.curvePotential[n] = s.potentialSum;
  }
  readings.curve = shown;
  readings.curvePoints = n;
  // With no particle to overwrite them, the frame leaves the sums of the curve's last point,
  // drawn or not.
  if (s.particleCount > 0) return;
  if (shown.last < lastCurvePoint(s)) {
    evaluatePotential(s, curveAbscissa(s, lastCurvePoint(s)));
  } else if (kept && n > 0) {
    evaluatePotential(s, curveAbscissa(s, shown.first + n - 1));
  }
}

void writeParticles(State& s, FrameReadings& readings) {
  int32_t n = 0;
  for (int32_t i = 0; i < s.particleCount; i++) {
    evaluatePotential(s, s.positions[i]);
    s.gradients[i] = s.gradientSum;
    readings.particlePosition[n] = s.positions[i];
    readings.particlePotential[n] = s.potentialSum;
    n++;
  }
  readings.particles = n;
}

void readAndEmptyBins(State& s, FrameReadings& readings) {
  for (int32_t i = 0; i < barsDrawn; i++) readings.bars[i] = s.histogram[i];
  clearHistogram(s);
}

void updateRatioColour(State& s) {
  const double ratio = s.noiseLevel / s.wellDepth;
  // 0 / 0 fails the test and stays green.
  if (ratio >= 0.5) {
    s.ratioTextRed = 1.0f;
    s.ratioTextGreen = 0.0f;
  } else {
    s.ratioTextRed = 0.0f;
    s.ratioTextGreen = 1.0f;
  }
}

// Each text formatted into textBuffer, as the window draws it from there.
template <typename... Arguments>
void formatText(State& s, char (&kept)[textBufferSize], const char* format, Arguments... arguments) {
  std::snprintf(s.textBuffer, sizeof s.textBuffer, format, arguments...);
  std::memcpy(kept, s.textBuffer, sizeof kept);
}

void formatTexts(State& s, FrameReadings& readings) {
  formatText(s, readings.texts[0], "%s", "Histograma");
  formatText(s, readings.texts[1], "%s", "Ruido/barrera=");
  formatText(s, readings.texts[2], "%4.1f", s.noiseLevel / s.wellDepth);
}

}  // namespace

void writeFrame(State& state, FrameReadings& readings) {
  writeCurve(state, readings);
  writeParticles(state, readings);
  readAndEmptyBins(state, readings);
  updateRatioColour(state);
  formatTexts(state, readings);
}
