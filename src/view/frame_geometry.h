#pragma once

#include <cstdint>

#include "frame/state.h"

// Where the frame puts things, in the window's coordinates (-1 to 1 on both axes). Each
// value is computed in double, the two products first, and handed to the graphics
// library as a float.

inline float screenAbscissa(double x) { return static_cast<float>((plotScaleX * x) - (4.0 * plotScaleX)); }
inline float screenHeight(double potential) {
  return static_cast<float>((plotScaleY * potential) + (4.0 * plotScaleY));
}

// Bar i spans one bar width left of its bin: from (i - 1) * 0.04 - 0.8 to i * 0.04 - 0.8.
inline float barLeft(int32_t i) { return static_cast<float>(static_cast<double>(i - 1) * 0.04 + (-0.8)); }
inline float barRight(int32_t i) { return static_cast<float>(static_cast<double>(i) * 0.04 + (-0.8)); }
inline float barTop(int32_t count) {
  return static_cast<float>(((static_cast<double>(count) * plotScaleY) * 0.04) + 0.4);
}

constexpr int32_t barsDrawn = 40;
constexpr float baseLineHeight = 0.4f;
