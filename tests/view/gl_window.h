#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/xvfb.h"

// A frame's pixels as 0xRRGGBB in the graphics library's order: row 0 at the bottom of the
// window, column 0 at the left.
struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int column, int row) const { return pixels[static_cast<size_t>(row) * width + column]; }
  // Pixels of one colour in the columns [c0, c1] and rows [r0, r1], bounds included.
  int count(uint32_t colour, int c0, int c1, int r0, int r1) const;
  // Pixels neither white nor of the given colour in that region.
  int countOther(uint32_t colour, int c0, int c1, int r0, int r1) const;
  // Rows of one column, bottom up, that hold the colour, within [r0, r1].
  std::vector<int> rowsOf(uint32_t colour, int column, int r0, int r1) const;
  // Writes the frame as a PPM picture (top row first), for looking at a failure.
  void save(const std::string& path) const;
};

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;
constexpr uint32_t blue = 0x0000FF;
constexpr uint32_t green = 0x00FF00;
constexpr uint32_t red = 0xFF0000;

// The program's window with its graphics state as start-up leaves it, on an Xvfb of the
// test's own. The display callback is a no-op so that mapping the window draws nothing;
// the test calls display() itself, when the state is as it wants it.
class GlWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // display(), then the pixels of the frame it showed. With QUELVANTA_FRAME_DUMP set to a
  // folder, each frame is also written there as <suite>.<case>.ppm, to look at a failure.
  FramePixels drawFrame();

  // The back buffer as the drawing so far left it, once the graphics library has finished.
  FramePixels readBackBuffer();

  XvfbServer server;
  int window = 0;
};

// Window pixel index of a coordinate from -1 to 1 on a 300 pixel axis.
inline int pixelOf(double ndc) { return static_cast<int>((ndc + 1.0) * 150.0); }
