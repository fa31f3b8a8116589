/*
 * Counts and locates colours in a picture, moves pictures between files and memory through a pipe
 * to ImageMagick's convert, and paints the difference of two pictures. Reading and writing both
 * use binary PPM with three bytes a pixel, red first, which matches the packing of 0xRRGGBB. The
 * region methods check no bounds, so callers keep them within the picture.
 */
#include "support/image.h"

#include <cstdio>

int Image::count(uint32_t colour, int x0, int x1, int y0, int y1) const {
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) n += at(x, y) == colour;
  return n;
}

int Image::countOther(uint32_t colour, int x0, int x1, int y0, int y1) const {
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) n += at(x, y) != colour && at(x, y) != white;
  return n;
}

std::vector<int> Image::rowsOf(uint32_t colour, int x, int y0, int y1) const {
  std::vector<int> rows;
  for (int y = y0; y <= y1; y++)
    if (at(x, y) == colour) rows.push_back(y);
  return rows;
}

// The pictures travel through a pipe as binary PPM, which runs from the top row down too. The
// sanitizer suite preloads Mesa's driver, which convert has no use for.
bool readPicture(const std::string& path, Image& picture) {
  FILE* in = popen(("env -u LD_PRELOAD convert '" + path + "' -depth 8 ppm:- 2>/dev/null").c_str(), "r");
  if (in == nullptr) return false;
  int width = 0;
  int height = 0;
  int maximum = 0;
  // The %d stops before the single whitespace byte that ends the header, and fgetc takes exactly
  // that one. A trailing space in the format would also swallow first pixel bytes that happen to
  // equal whitespace, such as 10 or 32.
  bool ok = std::fscanf(in, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255 && width > 0 &&
            height > 0 && std::fgetc(in) != EOF;
  if (ok) {
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t& p : picture.pixels) {
      unsigned char rgb[3];
      ok = ok && std::fread(rgb, 1, 3, in) == 3;
      p = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }
  }
  // pclose stands first so that convert is reaped even when ok is already false.
  return pclose(in) == 0 && ok;
}

bool writePicture(const Image& picture, const std::string& path) {
  FILE* out = popen(("env -u LD_PRELOAD convert ppm:- '" + path + "'").c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
  for (uint32_t p : picture.pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  return pclose(out) == 0;
}

Image differences(const Image& got, const Image& want) {
  Image d = want;
  for (size_t i = 0; i < d.pixels.size(); i++) {
    if (got.pixels[i] != want.pixels[i]) {
      d.pixels[i] = 0xFF00FF;
    } else {
      uint32_t pale = 0;
      // Each channel moves three quarters of the way to 255: 0 becomes 191 and 255 stays, so
      // 0xFF0000 turns into 0xFFBFBF.
      for (int shift = 0; shift < 24; shift += 8)
        pale |= ((((want.pixels[i] >> shift) & 0xFF) + 3 * 255) / 4) << shift;
      d.pixels[i] = pale;
    }
  }
  return d;
}
