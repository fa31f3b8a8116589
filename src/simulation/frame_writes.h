#pragma once

#include <cstdint>

#include "frame/state.h"
#include "simulation/screen_mapping.h"

// A frame's work on the state, apart from any picture: the potential along the shown curve,
// at each particle with its gradient stored for the next step, the bars read and the bins
// emptied, the ratio's colour, the three texts formatted. What it read is kept in the
// readings, from which a front end builds the frame's description; headless runs keep only
// the writes.

constexpr int32_t frameTexts = 3;  // the heading, the ratio label, the ratio value

// What the curve was computed from. Its points depend on nothing else, so a frame whose
// landscape and scales are those of the frame before keeps them: they are the same bits, and
// the frame's potential work is the particles' alone.
struct CurveInputs {
  bool known;
  int32_t wellCount;
  double wellSpacing, wellDepth, plotScaleX, plotScaleY;
  double wellOffsets[maxWellCount];  // the entries below wellCount
};

// What one frame read, in the order it read it. Fixed storage: nothing is allocated per frame.
struct FrameReadings {
  CurveSpan curve;                          // the curve points the window shows
  int32_t curvePoints;                      // those evaluated, from curve.first on
  double curvePotential[maxCurveVertices];  // U at curve point curve.first + n
  int32_t particles;                        // particles drawn (none for a count of 0 or less)
  double particlePosition[maxParticleCount];
  double particlePotential[maxParticleCount];
  int32_t bars[barsDrawn];                 // bins 0 to 39 before they were emptied
  char texts[frameTexts][textBufferSize];  // each as formatted into textBuffer
  CurveInputs curveInputs{};               // the record that lets the next frame keep the curve
};

// The frame's writes in their order: the curve's potential sums, each particle's potential
// and gradients[i], the bars read and the bins emptied, the ratio colour, each text formatted
// into textBuffer. readings must be the same object from frame to frame for the curve to be
// kept; a fresh one recomputes it.
void writeFrame(State& state, FrameReadings& readings);
