// The program as a straightforward build draws it, for scripts/measure-fps to set beside the
// real one: every particle's disc by glutSolidSphere(0.015, 15, 15) itself. Everything else
// is the program's own start-up, frame and painter.

#include <GL/glut.h>

#include "frame/startup.h"

int main(int argc, char** argv) {
  openClosedStandardStreams();
  ignoreBrokenPipes();
  return runProgram(argc, argv, [] { glutSolidSphere(0.015, 15, 15); });
}
