#include "view/frame_description.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "frame/state.h"
#include "simulation/landscape.h"
#include "simulation/pair_histogram.h"

namespace {

constexpr FrameColour black{0.0f, 0.0f, 0.0f};
constexpr FrameColour blue{0.0f, 0.0f, 1.0f};
constexpr FrameColour green{0.0f, 1.0f, 0.0f};

// Whether the curve's inputs are those recorded, recording them when they are not.
bool sameCurveInputs(CurveInputs& recorded) {
  CurveInputs now;
  // The bytes compared below include the padding between the fields: zeroed, so that they
  // compare as the values do (and valgrind sees nothing read uninitialised).
  std::memset(&now, 0, offsetof(CurveInputs, wellOffsets));
  now.known = true;
  now.wellCount = wellCount;
  now.wellSpacing = wellSpacing;
  now.wellDepth = wellDepth;
  now.plotScaleX = plotScaleX;
  now.plotScaleY = plotScaleY;
  const int32_t offsets = wellCount < 0 ? 0 : wellCount;
  for (int32_t k = 0; k < offsets; k++) now.wellOffsets[k] = wellOffsets[k];
  // Bit for bit: a value that compares equal (0.0 and -0.0) may still give other bits.
  const bool same = recorded.known && std::memcmp(&now, &recorded, offsetof(CurveInputs, wellOffsets)) == 0 &&
                    std::memcmp(now.wellOffsets, recorded.wellOffsets, sizeof(double) * offsets) == 0;
  if (!same) std::memcpy(&recorded, &now, offsetof(CurveInputs, wellOffsets) + sizeof(double) * offsets);
  return same;
}

void describeCurve(FrameDescription& frame) {
  frame.curveColour = black;
  const CurveSpan shown = shownCurvePoints();
  const bool kept = sameCurveInputs(frame.curveInputs);
  int32_t n = 0;
  for (int32_t k = shown.first; k <= shown.last && n < maxCurveVertices; k++, n++) {
    if (kept) continue;
    const double x = curveAbscissa(k);
    evaluatePotential(x);
    frame.curve[n] = {screenAbscissa(x), screenHeight(potentialSum)};
  }
  frame.curveVertexCount = n;
  // With no particle to overwrite them, the frame leaves the sums of the curve's last point,
  // drawn or not.
  if (particleCount > 0) return;
  if (shown.last < lastCurvePoint()) {
    evaluatePotential(curveAbscissa(lastCurvePoint()));
  } else if (kept && n > 0) {
    evaluatePotential(curveAbscissa(shown.first + n - 1));
  }
}

void describeParticles(FrameDescription& frame) {
  frame.discColour = blue;
  int32_t n = 0;
  for (int32_t i = 0; i < particleCount; i++) {
    evaluatePotential(positions[i]);
    gradients[i] = gradientSum;
    frame.discs[n++] = {screenAbscissa(positions[i]), screenHeight(potentialSum)};
  }
  frame.discCount = n;
}

void describeHistogram(FrameDescription& frame) {
  frame.baseLineColour = black;
  frame.baseLine[0] = {-0.8f, baseLineHeight};
  frame.baseLine[1] = {0.8f, baseLineHeight};
  frame.barColour = green;
  for (int32_t i = 0; i < barsDrawn; i++)
    frame.bars[i] = {barLeft(i), barRight(i), baseLineHeight, barTop(histogram[i])};
}

void updateRatioColour() {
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

// Each text as the frame draws it: colour, formatting into textBuffer, raster position.
template <typename... Arguments>
void describeText(FrameText& text, FrameColour colour, FramePoint raster, const char* format,
                  Arguments... arguments) {
  text.colour = colour;
  std::snprintf(textBuffer, sizeof textBuffer, format, arguments...);
  std::memcpy(text.characters, textBuffer, sizeof text.characters);
  text.raster = raster;
}

void describeTexts(FrameDescription& frame) {
  const FrameColour ratioColour{ratioTextRed, ratioTextGreen, 0.0f};
  describeText(frame.texts[0], black, {0.5f, 0.9f}, "%s", "Histograma");
  describeText(frame.texts[1], ratioColour, {-0.9f, -0.7f}, "%s", "Ruido/barrera=");
  describeText(frame.texts[2], ratioColour, {-0.3f, -0.7f}, "%4.1f", noiseLevel / wellDepth);
}

}  // namespace

void buildFrame(FrameDescription& frame) {
  describeCurve(frame);
  describeParticles(frame);
  describeHistogram(frame);
  clearHistogram();
  updateRatioColour();
  describeTexts(frame);
}
