/*
 * Turns a finished frame's readings into the floats a painter draws. Four helpers each fill their
 * own part of one FrameDescription, so none depends on another's result. The state supplies only
 * scales, well count and spacing, and the ratio colour; positions, potentials, bin counts and
 * texts come from the readings.
 */
#include "view/frame_description.h"

#include <cstring>

namespace {

constexpr FrameColour black{0.0f, 0.0f, 0.0f};
constexpr FrameColour blue{0.0f, 0.0f, 1.0f};
constexpr FrameColour green{0.0f, 1.0f, 0.0f};

void describeCurve(const State& s, const FrameReadings& readings, FrameDescription& frame) {
  frame.curveColour = black;
  // curvePotential starts at the strip's first point: entry n belongs to curve point curve.first +
  // n. curvePoints must fit maxCurveVertices.
  for (int32_t n = 0; n < readings.curvePoints; n++) {
    const double x = curveAbscissa(s, readings.curve.first + n);
    frame.curve[n] = {screenAbscissa(s, x), screenHeight(s, readings.curvePotential[n])};
  }
  frame.curveVertexCount = readings.curvePoints;
}

void describeParticles(const State& s, const FrameReadings& readings, FrameDescription& frame) {
  frame.discColour = blue;
  for (int32_t i = 0; i < readings.particles; i++)
    frame.discs[i] = {screenAbscissa(s, readings.particlePosition[i]),
                      screenHeight(s, readings.particlePotential[i])};
  frame.discCount = readings.particles;
}

void describeHistogram(const State& s, const FrameReadings& readings, FrameDescription& frame) {
  frame.baseLineColour = black;
  frame.baseLine[0] = {-0.8f, baseLineHeight};
  frame.baseLine[1] = {0.8f, baseLineHeight};
  frame.barColour = green;
  // Bar 0 runs from -0.84 to -0.8, just left of the base line, and bar 39 ends at 0.76. An empty
  // bin has its top at 0.4, so no height.
  for (int32_t i = 0; i < barsDrawn; i++)
    frame.bars[i] = {barLeft(i), barRight(i), baseLineHeight, barTop(s, readings.bars[i])};
}

void describeText(FrameText& text, FrameColour colour, FramePoint raster,
                  const char (&characters)[textBufferSize]) {
  text.colour = colour;
  text.raster = raster;
  // The whole fixed-size buffer is copied, so the NUL comes along wherever the text ends.
  std::memcpy(text.characters, characters, sizeof text.characters);
}

void describeTexts(const State& s, const FrameReadings& readings, FrameDescription& frame) {
  const FrameColour ratioColour{s.ratioTextRed, s.ratioTextGreen, 0.0f};
  describeText(frame.texts[0], black, {0.5f, 0.9f}, readings.texts[0]);
  describeText(frame.texts[1], ratioColour, {-0.9f, -0.7f}, readings.texts[1]);
  describeText(frame.texts[2], ratioColour, {-0.3f, -0.7f}, readings.texts[2]);
}

}  // namespace

void describeFrame(const State& state, const FrameReadings& readings, FrameDescription& frame) {
  describeCurve(state, readings, frame);
  describeParticles(state, readings, frame);
  describeHistogram(state, readings, frame);
  describeTexts(state, readings, frame);
}
