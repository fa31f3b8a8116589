#pragma once

// The toolkit's display callback: builds the frame (which stores the gradients the next step
// uses and empties the histogram), paints it and swaps the buffers.
void display();
