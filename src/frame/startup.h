#pragma once

#include "view/window_painter.h"

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (for reading on 0, for
// writing on 1 and 2). Otherwise the X connection or another file would take the number,
// and the echoes or the toolkit's messages on standard error would be written into it.
void openClosedStandardStreams();

// A console that can no longer be written (a pipe whose reader is gone) gives failed
// writes, which the echo drops, instead of a signal that ends the program.
void ignoreBrokenPipes();

// Graphics state of the new window: white clear colour and the projection matrix made
// current for the whole run (nothing else ever selects a matrix mode).
void initScene();

// The window as start-up opens it (the toolkit started with argc and argv, 300 x 300 at the
// top left, double-buffered) with the scene's graphics state set; returns its window id.
int openSimulationWindow(int argc, char** argv);

// The start-up sequence on the program's one State, from the introduction to the event loop,
// which does not return. Each particle's disc is drawn by paintDisc.
int runProgram(int argc, char** argv, DiscPainter paintDisc = paintDiscOutline);
