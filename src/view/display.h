#pragma once

#include "frame/program.h"
#include "view/window_painter.h"

// The toolkit's display callback on the program's state: the frame's writes and description
// (core::frame), painted with each disc drawn by paintDisc, then the buffers swapped.
void display(State& state, core::Frame& frame, DiscPainter paintDisc = paintDiscOutline);
