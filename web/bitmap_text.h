#pragma once

// The characters drawn since the last swap go onto the page's text layer over the canvas.
void presentBitmapTexts();
