/*
 * Tries WebGL first and the 2D context second, then sends each frame to the painter that opened.
 * The choice isn't stored here: the caller keeps the returned value and passes it to every paint
 * call.
 */
#include "web/page_picture.h"

#include <emscripten.h>

#include "web/page_context.h"
#include "web/page_painter.h"
#include "web/page_painter_2d.h"

// The canvas replaced by a copy of its element (its id, size and attributes) with no context.
EM_JS(void, replaceCanvas, (const char* selector), {
  var old = document.querySelector(UTF8ToString(selector));
  if (!old) return;
  var fresh = old.cloneNode(false);
  old.replaceWith(fresh);
  if (Module.canvas == old) Module.canvas = fresh;
});

PagePainter openPagePicture(const char* canvasSelector) {
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = createPageContext(canvasSelector);
  if (context > 0) {
    if (preparePagePainter()) return PagePainter::webgl;
    emscripten_webgl_destroy_context(context);
    // The copy keeps the id, so an id selector finds the fresh canvas in the 2D attempt below.
    replaceCanvas(canvasSelector);
  }
  return preparePagePainter2d(canvasSelector) ? PagePainter::canvas2d : PagePainter::none;
}

void paintPagePicture(PagePainter painter, const FrameDescription& frame, int32_t width, int32_t height) {
  // With none, neither test matches and nothing is painted.
  if (painter == PagePainter::webgl) paintPageFrame(frame, width, height);
  if (painter == PagePainter::canvas2d) paintPageFrame2d(frame, width, height);
}
