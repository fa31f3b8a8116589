/*
 * Asks the browser for a WebGL 1 context on the selected canvas and makes it current, destroying
 * it again if that last step fails.
 */
#include "web/page_context.h"

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE createPageContext(const char* canvasSelector) {
  EmscriptenWebGLContextAttributes attributes;
  // Fills the whole struct with defaults, so it has to run before the assignments below.
  emscripten_webgl_init_context_attributes(&attributes);
  // RGB, double-buffered, with a depth buffer: the window's display mode.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(canvasSelector, &attributes);
  if (context <= 0) return 0;
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(context);
    return 0;
  }
  return context;
}
