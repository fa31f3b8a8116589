#pragma once

#include <cstdint>

#include "view/frame_description.h"

// The frame's three texts, for both of the page's painters: drawn on the 2D layer over the
// picture (Module.textCanvas), one character after another as glutBitmapCharacter would,
// each moving the raster position on by its own width, in the picture's font (the page's
// "Quelvanta Picture Sans", embedded in the page) at 10 px times the scale. A text whose
// raster position is outside the window is not drawn, as in OpenGL. The layer is repainted
// only when a text, its colour or place, or the target size differs from the last frame
// painted, and until the font has loaded.

// The name of the picture's font, as the page's @font-face gives it.
constexpr const char* pictureFontFamily = "Quelvanta Picture Sans";

// The factor by which a target scales the frame's lines and texts: 1 at 300 x 300.
double pageScale(int32_t width, int32_t height);

void paintPageTexts(const FrameDescription& frame, int32_t width, int32_t height);
