#pragma once

#include <cstdint>

#include "view/frame_description.h"

// The page's WebGL painter: draws a frame description with WebGL into a target of any size in
// pixels, on the current WebGL context (createPageContext), and its texts on the layer over
// the canvas (page_texts.h).
// At 300 x 300 it draws what the window draws, but for the texts' font and the rasterisation
// of the browser's WebGL; larger targets scale lines and texts by the target's smaller side
// over 300 (pageScale).

// The painter's shaders and buffers on the current context; false, with what failed on
// standard error, when they cannot be made. Until it has succeeded nothing is painted.
bool preparePagePainter();

// The whole frame into a width x height target: the viewport, the pictures, the texts.
void paintPageFrame(const FrameDescription& frame, int32_t width, int32_t height);
