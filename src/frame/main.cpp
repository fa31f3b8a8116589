/*
 * Settles the standard descriptors and SIGPIPE first, because runProgram writes to the console
 * immediately.
 */
#include "frame/startup.h"

int main(int argc, char** argv) {
  openClosedStandardStreams();
  ignoreBrokenPipes();
  return runProgram(argc, argv);
}
