#pragma once

#include "view/frame_description.h"

// The window's painter: draws a frame description with OpenGL 1.x in immediate mode, as the
// frame has always been drawn, on the graphics state initScene leaves.
// Supports: the curve as a line strip, the discs, the base line, the bars as polygons, the
// texts in GLUT's 10-point Helvetica bitmap font.
// Leaves out: the buffer swap (display() does it), any state but the current colour and the
// projection matrix, which it saves and restores around the frame.

// Draws one particle's disc centred at the origin of the current matrix.
using DiscPainter = void (*)();

// The sphere's outline as one triangle fan: the pixels glutSolidSphere(0.015, 15, 15) gives.
void paintDiscOutline();

// The whole frame, then glFlush; each disc drawn by paintDisc under its translation.
void paintFrame(const FrameDescription& frame, DiscPainter paintDisc = paintDiscOutline);

// text at the current raster position, in the 10-point Helvetica bitmap font.
void drawText(const char* text);
