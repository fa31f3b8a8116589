#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"
#include "view/gl_window.h"

// The whole window, pixel for pixel, against pictures made once with the program and
// checked by eye. The region tests elsewhere pin colours and places; these pin everything
// else too: sizes, fonts, text positions, the ends of the curve.
//
// Every state is settled: no step runs with noise, and no R after the first step (its
// offsets depend on how many uniform deviates the steps drew), so a picture depends only on
// the drawing.

namespace {

struct GoldenCase {
  const char* name;     // the picture is golden/<name>.png
  const char* before;   // keys typed after the start, before the step
  int32_t steps;        // time steps before the frame (at noise 0)
  const char* after;    // keys typed after the steps: they change only what the texts show
  int32_t barTen = -1;  // a count put into bin 10 before the frame, when not negative
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase goldenCases[] = {
    {"Start", "", 1, ""},
    {"DepthThree", "VVV", 1, ""},
    // One well sums none (the loop over wells is empty), and the curve ends at abscissa 4, the
    // middle of the window: the one state where an end of the curve shows.
    {"OneWellDepthTwo", "mmVV", 1, ""},
    {"EightWellsDepthTwo", "MVV", 1, ""},
    {"ThousandTwentyFourWellsDepthTwo", "MMMMMMMMVV", 1, ""},
    {"NoWells", "mmm", 1, ""},
    {"BumpsFourHundredParticles", "vvNNNN", 1, ""},
    {"ThousandParticles", "VVNNNNNNNNNNNNNNNN", 1, ""},
    // Noise 2 over depth 4 is exactly 0.5; 0.8 over 4 is 0.2.
    {"RedRatio", "VVVV", 1, "DDDDD"},
    {"GreenRatio", "VVVV", 1, "DD"},
    // The last count whose bar stays inside the window, every other bin empty.
    {"BarOf428", "", 0, "", 428},
};

class FrameGolden : public GlWindow, public ::testing::WithParamInterface<GoldenCase> {};

void pressKeys(const char* keys) {
  for (const char* k = keys; *k != '\0'; k++) keyboard(static_cast<unsigned char>(*k), 0, 0);
}

// ImageMagick reads and writes the PNG files; the pictures travel through a pipe as binary
// PPM. The sanitizer suite preloads Mesa's driver, which convert has no use for.
bool readPicture(const std::string& path, FramePixels& picture) {
  FILE* in = popen(("env -u LD_PRELOAD convert '" + path + "' -depth 8 ppm:- 2>/dev/null").c_str(), "r");
  if (in == nullptr) return false;
  int width = 0;
  int height = 0;
  int maximum = 0;
  bool ok = std::fscanf(in, "P6 %d %d %d", &width, &height, &maximum) == 3 && maximum == 255 && width > 0 &&
            height > 0 && std::fgetc(in) != EOF;
  if (ok) {
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    // PPM runs from the top row down; FramePixels from the bottom up.
    for (int r = height - 1; r >= 0 && ok; r--) {
      for (int c = 0; c < width && ok; c++) {
        unsigned char rgb[3];
        ok = std::fread(rgb, 1, 3, in) == 3;
        picture.pixels[static_cast<size_t>(r) * width + c] =
            (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
      }
    }
  }
  return pclose(in) == 0 && ok;
}

bool writePicture(const FramePixels& picture, const std::string& path) {
  FILE* out = popen(("env -u LD_PRELOAD convert ppm:- '" + path + "'").c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
  for (int r = picture.height - 1; r >= 0; r--) {
    for (int c = 0; c < picture.width; c++) {
      const uint32_t p = picture.at(c, r);
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  return pclose(out) == 0;
}

// Pixels that differ in magenta (a colour the frame never draws), the others a pale copy of
// the reference, so the picture shows what moved and where it was.
FramePixels differences(const FramePixels& got, const FramePixels& want) {
  FramePixels d = want;
  for (size_t i = 0; i < d.pixels.size(); i++) {
    if (got.pixels[i] != want.pixels[i]) {
      d.pixels[i] = 0xFF00FF;
    } else {
      uint32_t pale = 0;
      for (int shift = 0; shift < 24; shift += 8)
        pale |= ((((want.pixels[i] >> shift) & 0xFF) + 3 * 255) / 4) << shift;
      d.pixels[i] = pale;
    }
  }
  return d;
}

TEST_P(FrameGolden, WindowMatchesItsPicture) {
  const GoldenCase& p = GetParam();
  placeParticles();
  pressKeys(p.before);
  for (int32_t s = 0; s < p.steps; s++) stepSimulation();
  pressKeys(p.after);
  if (p.barTen >= 0) histogram[10] = p.barTen;
  const FramePixels got = drawFrame();

  const std::string reference = std::string(QUELVANTA_GOLDEN_DIR) + "/" + p.name + ".png";
  const std::string outDir = QUELVANTA_GOLDEN_OUT;
  const std::string gotPath = outDir + "/" + p.name + ".png";
  const std::string diffPath = outDir + "/" + p.name + ".diff.png";
  FramePixels want;
  if (!readPicture(reference, want)) {
    mkdir(outDir.c_str(), 0777);
    ASSERT_TRUE(writePicture(got, gotPath)) << "could not write " << gotPath;
    FAIL() << "no readable reference " << reference << "; this frame is in " << gotPath
           << ": check it by eye before copying it there";
  }
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);

  int differing = 0;
  int firstColumn = -1;
  int firstRow = -1;
  for (int r = got.height - 1; r >= 0; r--) {
    for (int c = 0; c < got.width; c++) {
      if (got.at(c, r) == want.at(c, r)) continue;
      if (differing++ == 0) {
        firstColumn = c;
        firstRow = r;
      }
    }
  }
  if (differing == 0) return;
  mkdir(outDir.c_str(), 0777);
  const bool written = writePicture(got, gotPath) && writePicture(differences(got, want), diffPath);
  char first[96];
  std::snprintf(first, sizeof first, "column %d, row %d from the bottom: 0x%06X, the reference 0x%06X",
                firstColumn, firstRow, got.at(firstColumn, firstRow), want.at(firstColumn, firstRow));
  ADD_FAILURE() << differing << " pixels differ from " << reference << " (the topmost at " << first << "); "
                << (written ? "this frame is in " + gotPath + ", the differences in magenta in " + diffPath
                            : "the pictures could not be written to " + outDir);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameGolden, ::testing::ValuesIn(goldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

}  // namespace
