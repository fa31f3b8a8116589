#pragma once

#include <cstdint>

#include "view/frame_description.h"

// The page's painter where WebGL is missing: the same frame description drawn on the
// canvas's 2D context at any target size in pixels, and its texts on the layer over the
// canvas (page_texts.h), as the WebGL painter draws them.

// The 2D context on the canvas; false when the browser gives none (no canvas works at all).
// The canvas must have no other context.
bool preparePagePainter2d(const char* canvasSelector);

// The whole frame into a width x height target, in one call to the browser.
void paintPageFrame2d(const FrameDescription& frame, int32_t width, int32_t height);
