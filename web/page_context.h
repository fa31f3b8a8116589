#pragma once

// The page's WebGL context on its picture's canvas, made through emscripten's HTML5 API with
// what the window asks of its toolkit: colour without alpha, a depth buffer, no multisampling.
// Returns whether the browser gave one; made current when it did.
bool createPageContext(const char* canvasSelector);
