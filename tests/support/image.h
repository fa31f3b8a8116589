#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture's pixels as 0xRRGGBB, row 0 at the top and column 0 at the left, as X, PNG and
// the browser keep them. Regions name their bounds inclusively.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Pixels of one colour in the columns [x0, x1] and rows [y0, y1].
  int count(uint32_t colour, int x0, int x1, int y0, int y1) const;
  // Pixels neither white nor of the given colour in that region.
  int countOther(uint32_t colour, int x0, int x1, int y0, int y1) const;
  // Rows of one column, top down, that hold the colour, within [y0, y1].
  std::vector<int> rowsOf(uint32_t colour, int x, int y0, int y1) const;
};

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0x000000;
constexpr uint32_t blue = 0x0000FF;
constexpr uint32_t green = 0x00FF00;
constexpr uint32_t red = 0xFF0000;

// PNG files through ImageMagick's convert. False when the file cannot be read or written.
bool readPicture(const std::string& path, Image& picture);
bool writePicture(const Image& picture, const std::string& path);

// What moved between two pictures of one size: differing pixels in magenta (a colour the
// frame never draws), the others a pale copy of want.
Image differences(const Image& got, const Image& want);
