/*
 * Each idle callback advances the state before requesting its redraw.
 */
#include "simulation/idle.h"

#include <GL/glut.h>

#include "frame/program.h"

void idle(State& state) {
  core::step(state);
  glutPostRedisplay();
}
