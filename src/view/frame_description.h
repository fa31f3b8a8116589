#pragma once

#include <cstdint>

#include "frame/state.h"
#include "view/frame_geometry.h"

// One frame as plain data: everything a painter hands to the graphics library, as the floats
// it hands over, in the order it draws them. buildFrame makes it from the state and does the
// frame's own writes to the state; the window's painter and the page's painter draw it, and
// headless runs build it where a window would draw.

struct FramePoint {
  float x, y;
};

struct FrameColour {
  float red, green, blue;
};

// A histogram bar: the quad from (left, bottom) to (right, top).
struct FrameBar {
  float left, right, bottom, top;
};

// A text: its colour, then its raster position (the raster colour is taken when the position
// is set), then its characters from there on, left to right.
struct FrameText {
  FrameColour colour;
  FramePoint raster;
  char characters[textBufferSize];  // NUL-terminated, as formatted into textBuffer
};

// The curve's strip holds about 1000 points at any well count (its screen step is 0.002);
// buildFrame never writes past this room.
constexpr int32_t maxCurveVertices = 1024;
constexpr int32_t frameTexts = 3;

// What a description's curve was computed from. The curve's points depend on nothing else, so
// a frame whose landscape and scales are those of the frame before keeps its points: they
// are the same bits, and the frame's potential work is the particles' alone.
struct CurveInputs {
  bool known;
  int32_t wellCount;
  double wellSpacing, wellDepth, plotScaleX, plotScaleY;
  double wellOffsets[maxWellCount];  // the entries below wellCount
};

struct FrameDescription {
  FrameColour curveColour;
  int32_t curveVertexCount;
  FramePoint curve[maxCurveVertices];  // one line strip, at z = 0
  FrameColour discColour;
  int32_t discCount;
  FramePoint discs[maxParticleCount];  // the translation of each particle's disc
  FrameColour baseLineColour;
  FramePoint baseLine[2];  // one line
  FrameColour barColour;
  FrameBar bars[barsDrawn];
  FrameText texts[frameTexts];  // the heading, the ratio label, the ratio value
  CurveInputs curveInputs{};    // buildFrame's own record; the painters do not read it
};

// The frame's description from the state, with the frame's writes in their order: the curve's
// potential, each particle's potential and gradients[i], the bars read and the bins emptied,
// the ratio colour, each text formatted into textBuffer.
void buildFrame(FrameDescription& frame);
