#include "view/display.h"

#include <GL/glut.h>

#include "view/frame_description.h"
#include "view/window_painter.h"

namespace {

// The window's one frame, built anew each time: fixed storage, nothing allocated per frame.
FrameDescription frame;

}  // namespace

void display() {
  buildFrame(frame);
  paintFrame(frame);
  glutSwapBuffers();
}
