#pragma once

#include <emscripten/html5.h>

// The page's WebGL context on its picture's canvas, made through emscripten's HTML5 API with
// what the window asks of its toolkit: colour without alpha, a depth buffer, no multisampling.
// Returns the context, made current, or 0 when the browser gave none.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE createPageContext(const char* canvasSelector);
