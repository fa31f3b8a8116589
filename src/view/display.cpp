/*
 * The description is complete before painting starts, so painters need no state.
 */
#include "view/display.h"

#include <GL/glut.h>

void display(State& state, core::Frame& frame, DiscPainter paintDisc) {
  core::frame(state, frame);
  paintFrame(frame.description, paintDisc);
  glutSwapBuffers();
}
