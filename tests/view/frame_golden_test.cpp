#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

TEST_P(FrameGolden, WindowMatchesItsPicture) {
  const GoldenCase& p = GetParam();
  placeParticles(state);
  pressKeys(p.before);
  for (int32_t s = 0; s < p.steps; s++) stepSimulation(state);
  pressKeys(p.after);
  if (p.barTen >= 0) state.histogram[10] = p.barTen;
  const Image got = drawFrame();

  const std::string reference = std::string(QUELVANTA_GOLDEN_DIR) + "/" + p.name + ".png";
  const std::string outDir = QUELVANTA_GOLDEN_OUT;
  const std::string gotPath = outDir + "/" + p.name + ".png";
  const std::string diffPath = outDir + "/" + p.name + ".diff.png";
  Image want;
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
  for (int y = 0; y < got.height; y++) {
    for (int x = 0; x < got.width; x++) {
      if (got.at(x, y) == want.at(x, y)) continue;
      if (differing++ == 0) {
        firstColumn = x;
        firstRow = y;
      }
    }
  }
  if (differing == 0) return;
  mkdir(outDir.c_str(), 0777);
  const bool written = writePicture(got, gotPath) && writePicture(differences(got, want), diffPath);
  char first[96];
  std::snprintf(first, sizeof first, "column %d, row %d: 0x%06X, the reference 0x%06X", firstColumn, firstRow,
                got.at(firstColumn, firstRow), want.at(firstColumn, firstRow));
  ADD_FAILURE() << differing << " pixels differ from " << reference << " (the topmost at " << first << "); "
                << (written ? "this frame is in " + gotPath + ", the differences in magenta in " + diffPath
                            : "the pictures could not be written to " + outDir);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameGolden, ::testing::ValuesIn(goldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

}  // namespace
