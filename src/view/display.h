#pragma once

// The toolkit's display callback: draws one frame, stores the gradients the next step
// uses, empties the histogram and swaps the buffers.
void display();

// text at the current raster position, in the 10-point Helvetica bitmap font.
void drawText(const char* text);
