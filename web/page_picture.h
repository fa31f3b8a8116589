#pragma once

#include <cstdint>

#include "view/frame_description.h"

// The page's picture: which painter it has, chosen once when the module starts, and the
// frame painted with it. The page and the painter's test harness choose alike.
enum class PagePainter {
  none = 0,      // no canvas works: nothing is drawn, the page says so
  webgl = 1,     // the WebGL context and the painter's shaders (page_painter.h)
  canvas2d = 2,  // the 2D context (page_painter_2d.h)
};

// WebGL where the browser gives a context and the shaders compile and link; else the 2D
// context, on a fresh canvas in the old one's place where a WebGL context was made and its
// painter failed (a canvas keeps the first kind of context it gave); else none.
PagePainter openPagePicture(const char* canvasSelector);

void paintPagePicture(PagePainter painter, const FrameDescription& frame, int32_t width, int32_t height);
