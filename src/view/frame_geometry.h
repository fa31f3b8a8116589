#pragma once

#include <cstdint>

#include "frame/state.h"
#include "simulation/screen_mapping.h"

// Where the frame puts the histogram, in the window's coordinates; the landscape's mapping is
// simulation/screen_mapping.h. Computed in double, handed to the graphics library as floats.

// Bar i spans one bar width left of its bin: from (i - 1) * 0.04 - 0.8 to i * 0.04 - 0.8.
inline float barLeft(int32_t i) { return static_cast<float>(static_cast<double>(i - 1) * 0.04 + (-0.8)); }
inline float barRight(int32_t i) { return static_cast<float>(static_cast<double>(i) * 0.04 + (-0.8)); }
inline float barTop(const State& s, int32_t count) {
  return static_cast<float>(((static_cast<double>(count) * s.plotScaleY) * 0.04) + 0.4);
}

constexpr float baseLineHeight = 0.4f;
