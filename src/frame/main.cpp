#include "frame/startup.h"
#include "view/display.h"

int main(int argc, char** argv) {
  openClosedStandardStreams();
  ignoreBrokenPipes();
  return runProgram(argc, argv, display);
}
