#pragma once

// The colour last set with glColor3f, which the browser's OpenGL emulation cannot report.
const float* currentColour();

// Draws the spheres still waiting in the batch.
void flushPendingSpheres();
