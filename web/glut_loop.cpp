// The page's toolkit loop. The browser's own GLUT emulation runs the idle callback on a
// 4 ms timer and delivers keys by key code and Shift state; here the page owns both: one
// time step and one frame per animation frame, and keys as the page hands them over.

#include "web/glut_loop.h"

#include <GL/glut.h>
#include <emscripten.h>

namespace {

// The registered callbacks, as the native toolkit keeps them.
void (*keyboardCallback)(unsigned char, int, int) = nullptr;
void (*displayCallback)() = nullptr;
void (*idleCallback)() = nullptr;
bool redisplayRequested = false;

void animationFrame() {
  if (idleCallback != nullptr) idleCallback();
  // The first frame is drawn without a request, as a newly shown window is.
  static bool shown = false;
  if (displayCallback != nullptr && (redisplayRequested || !shown)) {
    redisplayRequested = false;
    shown = true;
    displayCallback();
  }
}

}  // namespace

void deliverKey(unsigned char key) {
  // The mouse position the native toolkit passes along; the program does not use it.
  if (keyboardCallback != nullptr) keyboardCallback(key, 0, 0);
}

extern "C" {

void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) { keyboardCallback = callback; }
void glutDisplayFunc(void (*callback)()) { displayCallback = callback; }
void glutIdleFunc(void (*callback)()) { idleCallback = callback; }
void glutPostRedisplay() { redisplayRequested = true; }

// The browser's own GLUT listens for keys and the mouse on the whole window and, at exit,
// shrinks the canvas to 1 x 1, which would wipe the last frame; a browser has no toolkit
// options to take from the command line. The page owns its keys and its canvas, so the
// toolkit's start does nothing here.
void glutInit(int*, char**) {}
// The canvas's size is the page's layout's (its displayed size times the pixel ratio); the
// toolkit's 300 x 300 would also remove the size the page gave it.
void glutInitWindowSize(int, int) {}
void glutInitWindowPosition(int, int) {}

// The browser shows what the animation frame drew once it returns: nothing to swap.
void glutSwapBuffers() {}

// Does not return, as natively: the browser calls animationFrame once per display refresh.
void glutMainLoop() { emscripten_set_main_loop(animationFrame, 0, 1); }

// initScene selects the projection matrix and loads an orthographic projection into it, which
// no frame uses: every frame draws under the identity. WebGL has no matrix state, so the page
// takes these three calls and does nothing with them.
void glMatrixMode(GLenum) {}
void glLoadIdentity() {}
void glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}

}  // extern "C"
