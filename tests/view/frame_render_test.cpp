#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/landscape.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"
#include "view/gl_window.h"

// Window geometry used below (300 x 300 pixels, coordinates -1 to 1, pixel centres at
// n + 0.5): coordinate c lies at window position (c + 1) * 150.
//   height 0.14 (potential 0)      -> 171.0, the line between rows 170 and 171
//   base line at 0.4               -> 210.0, the line between rows 209 and 210
//   abscissa +10 -> 0.3 -> 195,  -10 -> -0.7 -> 45,  0 -> -0.2 -> 120,  20 -> 0.8 -> 270
//   bar i spans columns 6 * i + 24 to 6 * i + 29 (bar 0: 24..29, bar 10: 84..89, bar 20: 144..149)
//   texts: "Histograma" from (225, 285), the ratio label from (15, 45), its value from (105, 45)

namespace {

using FrameRender = GlWindow;

void pressKeys(const char* keys) {
  for (const char* k = keys; *k != '\0'; k++) keyboard(static_cast<unsigned char>(*k), 0, 0);
}

// Regions of the three texts, a few pixels larger than the glyphs.
struct Region {
  int c0, c1, r0, r1;
};
constexpr Region headingText{220, 299, 278, 299};
constexpr Region labelText{10, 100, 38, 60};
constexpr Region valueText{101, 160, 38, 60};

int countIn(const FramePixels& f, uint32_t colour, Region g) {
  return f.count(colour, g.c0, g.c1, g.r0, g.r1);
}

// Columns where a line of the curve would show and nothing else is drawn near height 0.14.
const std::vector<int> openColumns = {2, 60, 100, 150, 230, 297};

TEST_F(FrameRender, StartStateAfterOneStep) {
  placeParticles();
  stepSimulation();
  const FramePixels f = drawFrame();

  for (auto [c, r] : {std::pair{0, 0}, {299, 0}, {0, 299}, {299, 299}, {150, 100}, {200, 250}}) {
    EXPECT_EQ(f.at(c, r), white) << "background at " << c << "," << r;
  }

  // The flat curve: one black row at height 0.14 in every open column, nothing else black
  // between the texts and the base line.
  for (int c : openColumns) {
    const std::vector<int> rows = f.rowsOf(black, c, 61, 200);
    ASSERT_EQ(rows.size(), 1u) << "column " << c;
    EXPECT_TRUE(rows[0] == 170 || rows[0] == 171) << "column " << c << " row " << rows[0];
  }

  // Two discs of radius 0.015 (2.25 pixels), centred on the line at +10 and -10.
  for (int cx : {45, 195}) {
    for (int c = cx - 1; c <= cx; c++)
      for (int r = 170; r <= 171; r++) EXPECT_EQ(f.at(c, r), blue) << "disc pixel " << c << "," << r;
    EXPECT_GE(f.count(blue, cx - 3, cx + 3, 168, 174), 12) << "disc at column " << cx;
  }
  EXPECT_EQ(f.count(blue, 0, 299, 0, 299),
            f.count(blue, 42, 48, 168, 174) + f.count(blue, 192, 198, 168, 174))
      << "blue outside the two discs";

  // Separations 0 and 20 only, each counted far more often than the window can show:
  // bars 0 and 20 green from the base line to the top, no other green above the base line.
  for (int c : {24, 29, 144, 149}) {
    EXPECT_EQ(f.count(green, c, c, 210, 299), 90) << "bar column " << c;
  }
  EXPECT_EQ(f.count(green, 0, 299, 205, 299), 2 * 6 * 90);
  EXPECT_EQ(f.count(green, 23, 23, 205, 299) + f.count(green, 30, 30, 205, 299) +
                f.count(green, 143, 143, 205, 299) + f.count(green, 150, 150, 205, 299),
            0);

  // The base line from -0.8 to 0.8 (columns 30 to 269), uncovered between the bars.
  for (int c : {31, 100, 200, 268}) {
    const std::vector<int> rows = f.rowsOf(black, c, 200, 220);
    ASSERT_EQ(rows.size(), 1u) << "column " << c;
    EXPECT_TRUE(rows[0] == 209 || rows[0] == 210) << "column " << c << " row " << rows[0];
  }
  for (int c : {10, 20, 272, 290}) EXPECT_EQ(f.rowsOf(black, c, 200, 220).size(), 0u) << "column " << c;

  // "Histograma" in black; the ratio label and its value (0 / 0) in green.
  EXPECT_GE(countIn(f, black, headingText), 60);
  EXPECT_EQ(f.countOther(black, headingText.c0, headingText.c1, headingText.r0, headingText.r1), 0);
  for (Region text : {labelText, valueText}) {
    EXPECT_GE(countIn(f, green, text), 20);
    EXPECT_EQ(f.countOther(green, text.c0, text.c1, text.r0, text.r1), 0);
  }
  EXPECT_EQ(ratioTextRed, 0.0f);
  EXPECT_EQ(ratioTextGreen, 1.0f);
}

// The frame saves initScene's projection, draws in its place and restores it, with no
// error from the graphics library (an unmatched push or pop would raise one).
TEST_F(FrameRender, FrameLeavesTheMatrixStackAsItFoundIt) {
  placeParticles();
  for (int frame = 0; frame < 3; frame++) drawFrame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint mode = 0;
  GLint depth = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  EXPECT_EQ(mode, GL_PROJECTION);
  EXPECT_EQ(depth, 1);
  // glOrtho(0, 1, 0, 1, -1, 1), column by column.
  const GLdouble ortho[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  for (int i = 0; i < 16; i++) EXPECT_EQ(projection[i], ortho[i]) << "entry " << i;
}

// The well centres without particles on them, at abscissas 0 and 20.
struct DipCase {
  double depth;
};
// Names the case in the test list.
void PrintTo(const DipCase& c, std::ostream* os) { *os << "Depth" << c.depth; }

class CurveDip : public GlWindow, public ::testing::WithParamInterface<DipCase> {};

TEST_P(CurveDip, CurveDipsAtWellCentresByTheVerticalScale) {
  placeParticles();
  setWellDepth(GetParam().depth);
  const FramePixels f = drawFrame();

  // The bottom of a dip: potential -depth, at height plotScaleY * (4 - depth).
  const double bottom = (plotScaleY * (4.0 - wellDepth) + 1.0) * 150.0;
  for (int c : {119, 120, 269, 270}) {
    const std::vector<int> rows = f.rowsOf(black, c, 0, 205);
    ASSERT_FALSE(rows.empty()) << "column " << c;
    EXPECT_LE(std::fabs(rows.front() + 0.5 - bottom), 1.0)
        << "column " << c << " lowest row " << rows.front();
    EXPECT_LT(rows.back(), bottom + 2.0) << "column " << c << " has black far above its dip";
  }
  // Halfway between wells the curve is back at 0.14.
  for (int c : {82, 157, 232}) {
    const std::vector<int> rows = f.rowsOf(black, c, 61, 205);
    ASSERT_EQ(rows.size(), 1u) << "column " << c;
    EXPECT_TRUE(rows[0] == 170 || rows[0] == 171) << "column " << c << " row " << rows[0];
  }
  // The particles at +10 and -10 sit at the bottoms of their wells.
  const int discRow = static_cast<int>(bottom - 0.5);
  EXPECT_EQ(f.at(44, discRow), blue);
  EXPECT_EQ(f.at(194, discRow), blue);
}

INSTANTIATE_TEST_SUITE_P(Depths, CurveDip, ::testing::Values(DipCase{2.0}, DipCase{4.0}, DipCase{8.0}));

struct RatioCase {
  const char* name;
  const char* keys;  // typed before the frame, from noise 0 and depth 0
  double ratio;      // noiseLevel / wellDepth the keys lead to (NaN for 0 / 0)
  bool red;
  const char* text;  // the value text; nullptr for the formatting function's spelling of NaN
};
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.name; }

class RatioColour : public GlWindow, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(RatioColour, TextsTakeTheColourOfTheRatio) {
  const RatioCase& p = GetParam();
  placeParticles();
  pressKeys(p.keys);
  const double ratio = noiseLevel / wellDepth;
  if (std::isnan(p.ratio)) {
    ASSERT_TRUE(std::isnan(ratio));
  } else {
    ASSERT_EQ(ratio, p.ratio);
  }
  const FramePixels f = drawFrame();

  const uint32_t shown = p.red ? red : green;
  const uint32_t other = p.red ? green : red;
  EXPECT_EQ(ratioTextRed, p.red ? 1.0f : 0.0f);
  EXPECT_EQ(ratioTextGreen, p.red ? 0.0f : 1.0f);
  for (Region text : {labelText, valueText}) {
    EXPECT_GE(countIn(f, shown, text), 10);
    EXPECT_EQ(countIn(f, other, text), 0);
  }
  // The heading stays black whatever the ratio.
  EXPECT_GE(countIn(f, black, headingText), 60);
  EXPECT_EQ(f.countOther(black, headingText.c0, headingText.c1, headingText.r0, headingText.r1), 0);

  // The last text formatted is the value.
  char nan[16];
  std::snprintf(nan, sizeof nan, "%4.1f", ratio);
  EXPECT_STREQ(textBuffer, p.text != nullptr ? p.text : nan);
}

INSTANTIATE_TEST_SUITE_P(Ratios, RatioColour,
                         ::testing::Values(RatioCase{"ZeroOverZero", "", NAN, false, nullptr},
                                           RatioCase{"ExactlyHalf", "DDDDDVVVV", 0.5, true, " 0.5"},
                                           RatioCase{"JustBelowHalf", "DDDDDVVVVV", 0.4, false, " 0.4"},
                                           RatioCase{"PositiveOverZero", "D", INFINITY, true, " inf"},
                                           RatioCase{"Negative", "Dv", -0.4, false, "-0.4"}));

class BarHeight : public GlWindow, public ::testing::WithParamInterface<int32_t> {};

// Bar 10 (columns 84 to 89) with a count and every other bin empty. A pixel is filled when
// its centre lies inside the bar: rows from 210 (centre 210.5, above the bottom at 210.0)
// up to the last centre below the top.
TEST_P(BarHeight, BarReachesTheHeightTheScaleGives) {
  const int32_t count = GetParam();
  placeParticles();
  histogram[10] = count;
  const double top = ((count * 0.035) * 0.04) + 0.4;
  const double topInWindow = (top + 1.0) * 150.0;
  // The top must not sit on a row of centres, or the rule for edges would decide.
  const double toCentre = topInWindow - 0.5 - std::floor(topInWindow - 0.5);
  ASSERT_TRUE(count == 0 || topInWindow > 300.0 || (toCentre > 0.02 && toCentre < 0.98)) << topInWindow;
  const int lastRow = std::min(299, static_cast<int>(std::ceil(topInWindow - 0.5)) - 1);
  const FramePixels f = drawFrame();

  for (int c = 84; c <= 89; c++) {
    for (int r = 205; r < 300; r++) {
      const bool inBar = r >= 210 && r <= lastRow;
      EXPECT_EQ(f.at(c, r) == green, inBar) << "column " << c << " row " << r;
    }
  }
  // Only that bar: the neighbours' columns hold no green, and nothing at all shows above
  // the base line of an empty bin.
  EXPECT_EQ(f.count(green, 0, 83, 205, 299) + f.count(green, 90, 299, 205, 299), 0);
  if (count == 0) {
    EXPECT_EQ(f.count(white, 84, 89, 211, 299), 6 * 89);
  }
}

// 0 draws nothing; 3 fills one row; 426 stops one row short of the top, 427 reaches it,
// 428 is the last inside the window and 429 the first beyond it.
INSTANTIATE_TEST_SUITE_P(Counts, BarHeight, ::testing::Values(0, 3, 60, 251, 426, 427, 428, 429));

TEST_F(FrameRender, FrameEmptiesEveryBinAndTheNextFrameShowsNoBars) {
  placeParticles();
  for (int32_t bin = 0; bin < histogramBins; bin++) histogram[bin] = 100 + bin;
  const FramePixels first = drawFrame();
  // Bars 0 and 39 show their bins; bins 40 to 59 have no bars.
  EXPECT_EQ(first.count(green, 24, 29, 210, 220), 6 * 11) << "bar 0 of the first frame";
  EXPECT_EQ(first.count(green, 258, 263, 210, 220), 6 * 11) << "bar 39 of the first frame";
  EXPECT_EQ(first.count(green, 264, 299, 205, 299), 0) << "a bar right of bar 39";
  for (int32_t bin = 0; bin < histogramBins; bin++) EXPECT_EQ(histogram[bin], 0) << "bin " << bin;

  const FramePixels second = drawFrame();
  EXPECT_EQ(second.count(green, 0, 299, 205, 299), 0);
}

TEST_F(FrameRender, FrameStoresTheGradientOfEveryParticleInPlayOnly) {
  placeParticles();
  setWellDepth(3.0);
  // Offsets, positions and gradients the test chooses, written into the tables.
  wellOffsets[0] = 0.7;
  wellOffsets[2] = -1.3;
  refreshWellOffsetBound();
  setParticleCount(150);
  for (int32_t i = 0; i < maxParticleCount; i++) {
    positions[i] = -15.0 + 0.25 * i;
    gradients[i] = 777.0;
  }
  drawFrame();

  int32_t nonzero = 0;
  for (int32_t i = 0; i < maxParticleCount; i++) {
    if (i < particleCount) {
      evaluatePotential(positions[i]);
      EXPECT_EQ(gradients[i], gradientSum) << "particle " << i;
      nonzero += gradients[i] != 0.0;
    } else {
      EXPECT_EQ(gradients[i], 777.0) << "entry " << i << " beyond the particles in play";
    }
  }
  EXPECT_GT(nonzero, 100);
}

class NoParticles : public GlWindow, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NoParticles, DrawsNoDiscAndWritesNoGradient) {
  placeParticles();
  for (int32_t i = 0; i < maxParticleCount; i++) gradients[i] = 777.0;
  setParticleCount(GetParam());
  const FramePixels f = drawFrame();
  EXPECT_EQ(f.count(blue, 0, 299, 0, 299), 0);
  for (int32_t i = 0; i < maxParticleCount; i++) ASSERT_EQ(gradients[i], 777.0) << "entry " << i;
  // The rest of the frame is there: the curve where the discs would have been.
  EXPECT_EQ(f.rowsOf(black, 45, 61, 200).size(), 1u);
  EXPECT_EQ(f.rowsOf(black, 195, 61, 200).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Counts, NoParticles, ::testing::Values(0, -5));

TEST_F(FrameRender, NoWellsDrawsNoCurve) {
  placeParticles();
  pressKeys("mmm");
  ASSERT_EQ(wellCount, 0);
  ASSERT_TRUE(std::isinf(plotScaleX));
  const FramePixels f = drawFrame();
  // No line strip: nothing black between the ratio texts and the base line.
  EXPECT_EQ(f.count(black, 0, 299, 61, 200), 0);
  // The frame itself was drawn: base line, heading, label.
  EXPECT_EQ(f.rowsOf(black, 100, 200, 220).size(), 1u);
  EXPECT_GE(countIn(f, black, headingText), 60);
  EXPECT_GE(countIn(f, green, labelText), 20);
}

}  // namespace
