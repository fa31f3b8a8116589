#pragma once

#include <cstdint>

#include "view/frame_description.h"

// The page's painter: draws a frame description with WebGL into a target of any size in
// pixels, and its texts on the 2D layer over the canvas (Module.textCanvas), on the current
// WebGL context (createPageContext).
// At 300 x 300 it draws what the window draws, but for the texts' font (the browser's
// sans-serif at 10 px) and the rasterisation of the browser's WebGL; larger targets scale
// lines and texts by the target's smaller side over 300.

// The factor by which a target scales the frame's lines and texts: 1 at 300 x 300.
double pageScale(int32_t width, int32_t height);

// The painter's shaders and buffers on the current context; false, with what failed on
// standard error, when they cannot be made. Until it has succeeded nothing is painted.
bool preparePagePainter();

// The whole frame into a width x height target: the viewport, the pictures, the texts.
void paintPageFrame(const FrameDescription& frame, int32_t width, int32_t height);
