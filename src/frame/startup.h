#pragma once

// The Spanish introduction, written to standard output; its last line has no line end, so
// the cursor waits after it.
void writeIntroduction();

// Graphics state of the new window: white clear colour and the projection matrix made
// current for the whole run (nothing else ever selects a matrix mode).
void initScene();

// The start-up sequence from the introduction to the event loop, which does not return.
int runProgram(int argc, char** argv);
