#include "simulation/idle.h"

#include <GL/glut.h>

#include "simulation/time_step.h"

void idle() {
  stepSimulation();
  glutPostRedisplay();
}
