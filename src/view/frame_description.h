#pragma once

#include <cstdint>

#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "view/frame_geometry.h"

// One frame as plain data: everything a painter hands to the graphics library, as the floats
// it hands over, in the order it draws them. describeFrame makes it from what the frame's
// writes read (simulation/frame_writes.h), without writing the state; the window's painter
// and the page's painters draw it, and tests read it without any graphics library.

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
};

// The picture of the frame whose writes left readings, on the state as they left it.
void describeFrame(const State& state, const FrameReadings& readings, FrameDescription& frame);
