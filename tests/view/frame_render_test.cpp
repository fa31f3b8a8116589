#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/landscape.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"
#include "view/gl_window.h"

// Window geometry used below (300 x 300 pixels, coordinates -1 to 1, pixel centres at
// n + 0.5, rows counted from the top): abscissa x lies at column position (x + 1) * 150 and
// height y at row position (1 - y) * 150.
//   height 0.14 (potential 0)      -> 129.0, the line between rows 128 and 129
//   base line at 0.4               -> 90.0, the line between rows 89 and 90
//   abscissa +10 -> 0.3 -> 195,  -10 -> -0.7 -> 45,  0 -> -0.2 -> 120,  20 -> 0.8 -> 270
//   bar i spans columns 6 * i + 24 to 6 * i + 29 (bar 0: 24..29, bar 10: 84..89, bar 20: 144..149)
//   texts: "Histograma" from (225, 15), the ratio label from (15, 255), its value from (105, 255)

namespace {

using FrameRender = GlWindow;

// Regions of the three texts, a few pixels larger than the glyphs.
struct Region {
  int x0, x1, y0, y1;
};
constexpr Region headingText{220, 299, 0, 21};
constexpr Region labelText{10, 100, 239, 261};
constexpr Region valueText{101, 160, 239, 261};

int countIn(const Image& f, uint32_t colour, Region g) { return f.count(colour, g.x0, g.x1, g.y0, g.y1); }
int countOtherIn(const Image& f, uint32_t colour, Region g) {
  return f.countOther(colour, g.x0, g.x1, g.y0, g.y1);
}

// Columns where a line of the curve would show and nothing else is drawn near height 0.14.
const std::vector<int> openColumns = {2, 60, 100, 150, 230, 297};

TEST_F(FrameRender, StartStateAfterOneStep) {
  placeParticles(state);
  stepSimulation(state);
  const Image f = drawFrame();

  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 299}, {299, 299}, {150, 199}, {200, 49}}) {
    EXPECT_EQ(f.at(x, y), white) << "background at " << x << "," << y;
  }

  // The flat curve: one black row at height 0.14 in every open column, nothing else black
  // between the texts and the base line.
  for (int c : openColumns) {
    const std::vector<int> rows = f.rowsOf(black, c, 99, 238);
    ASSERT_EQ(rows.size(), 1u) << "column " << c;
    EXPECT_TRUE(rows[0] == 128 || rows[0] == 129) << "column " << c << " row " << rows[0];
  }

  // Two discs of radius 0.015 (2.25 pixels), centred on the line at +10 and -10.
  for (int cx : {45, 195}) {
    for (int x = cx - 1; x <= cx; x++)
      for (int y = 128; y <= 129; y++) EXPECT_EQ(f.at(x, y), blue) << "disc pixel " << x << "," << y;
    EXPECT_GE(f.count(blue, cx - 3, cx + 3, 125, 131), 12) << "disc at column " << cx;
  }
  EXPECT_EQ(f.count(blue, 0, 299, 0, 299),
            f.count(blue, 42, 48, 125, 131) + f.count(blue, 192, 198, 125, 131))
      << "blue outside the two discs";

  // Separations 0 and 20 only, each counted far more often than the window can show:
  // bars 0 and 20 green from the base line to the top, no other green above the base line.
  for (int c : {24, 29, 144, 149}) {
    EXPECT_EQ(f.count(green, c, c, 0, 89), 90) << "bar column " << c;
  }
  EXPECT_EQ(f.count(green, 0, 299, 0, 94), 2 * 6 * 90);
  EXPECT_EQ(f.count(green, 23, 23, 0, 94) + f.count(green, 30, 30, 0, 94) + f.count(green, 143, 143, 0, 94) +
                f.count(green, 150, 150, 0, 94),
            0);

  // The base line from -0.8 to 0.8 (columns 30 to 269), uncovered between the bars.
  for (int c : {31, 100, 200, 268}) {
    const std::vector<int> rows = f.rowsOf(black, c, 79, 99);
    ASSERT_EQ(rows.size(), 1u) << "column " << c;
    EXPECT_TRUE(rows[0] == 89 || rows[0] == 90) << "column " << c << " row " << rows[0];
  }
  for (int c : {10, 20, 272, 290}) EXPECT_EQ(f.rowsOf(black, c, 79, 99).size(), 0u) << "column " << c;

  // "Histograma" in black; the ratio label and its value (0 / 0) in green.
  EXPECT_GE(countIn(f, black, headingText), 60);
  EXPECT_EQ(countOtherIn(f, black, headingText), 0);
  for (Region text : {labelText, valueText}) {
    EXPECT_GE(countIn(f, green, text), 20);
    EXPECT_EQ(countOtherIn(f, green, text), 0);
  }
  EXPECT_EQ(state.ratioTextRed, 0.0f);
  EXPECT_EQ(state.ratioTextGreen, 1.0f);
}

// The frame saves initScene's projection, draws in its place and restores it, with no
// error from the graphics library (an unmatched push or pop would raise one).
TEST_F(FrameRender, FrameLeavesTheMatrixStackAsItFoundIt) {
  placeParticles(state);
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
  placeParticles(state);
  setWellDepth(state, GetParam().depth);
  const Image f = drawFrame();

  // The bottom of a dip: potential -depth, at height plotScaleY * (4 - depth), which lies this
  // many pixels above the window's bottom edge, and dip pixels below its top edge.
  const double bottom = (state.plotScaleY * (4.0 - state.wellDepth) + 1.0) * 150.0;
  const double dip = 300.0 - bottom;
  for (int c : {119, 120, 269, 270}) {
    const std::vector<int> rows = f.rowsOf(black, c, 94, 299);
    ASSERT_FALSE(rows.empty()) << "column " << c;
    EXPECT_LE(std::fabs(rows.back() + 0.5 - dip), 1.0) << "column " << c << " lowest row " << rows.back();
    EXPECT_GT(rows.front(), dip - 3.0) << "column " << c << " has black far above its dip";
  }
  // Halfway between wells the curve is back at 0.14.
  for (int c : {82, 157, 232}) {
    const std::vector<int> rows = f.rowsOf(black, c, 94, 238);
    ASSERT_EQ(rows.size(), 1u) << "column " << c;
    EXPECT_TRUE(rows[0] == 128 || rows[0] == 129) << "column " << c << " row " << rows[0];
  }
  // The particles at +10 and -10 sit at the bottoms of their wells: the row whose centre lies
  // just below the bottom.
  const int discRow = 299 - static_cast<int>(bottom - 0.5);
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
  placeParticles(state);
  pressKeys(p.keys);
  const double ratio = state.noiseLevel / state.wellDepth;
  if (std::isnan(p.ratio)) {
    ASSERT_TRUE(std::isnan(ratio));
  } else {
    ASSERT_EQ(ratio, p.ratio);
  }
  const Image f = drawFrame();

  const uint32_t shown = p.red ? red : green;
  const uint32_t other = p.red ? green : red;
  EXPECT_EQ(state.ratioTextRed, p.red ? 1.0f : 0.0f);
  EXPECT_EQ(state.ratioTextGreen, p.red ? 0.0f : 1.0f);
  for (Region text : {labelText, valueText}) {
    EXPECT_GE(countIn(f, shown, text), 10);
    EXPECT_EQ(countIn(f, other, text), 0);
  }
  // The heading stays black whatever the ratio.
  EXPECT_GE(countIn(f, black, headingText), 60);
  EXPECT_EQ(countOtherIn(f, black, headingText), 0);

  // The last text formatted is the value.
  char nan[16];
  std::snprintf(nan, sizeof nan, "%4.1f", ratio);
  EXPECT_STREQ(state.textBuffer, p.text != nullptr ? p.text : nan);
}

INSTANTIATE_TEST_SUITE_P(Ratios, RatioColour,
                         ::testing::Values(RatioCase{"ZeroOverZero", "", NAN, false, nullptr},
                                           RatioCase{"ExactlyHalf", "DDDDDVVVV", 0.5, true, " 0.5"},
                                           RatioCase{"JustBelowHalf", "DDDDDVVVVV", 0.4, false, " 0.4"},
                                           RatioCase{"PositiveOverZero", "D", INFINITY, true, " inf"},
                                           RatioCase{"Negative", "Dv", -0.4, false, "-0.4"}));

class BarHeight : public GlWindow, public ::testing::WithParamInterface<int32_t> {};

// Bar 10 (columns 84 to 89) with a count and every other bin empty. A pixel is filled when
// its centre lies inside the bar: rows from 89 (centre 89.5, above the bottom at 90.0) up to
// the last centre below the top.
TEST_P(BarHeight, BarReachesTheHeightTheScaleGives) {
  const int32_t count = GetParam();
  placeParticles(state);
  state.histogram[10] = count;
  const double top = ((count * 0.035) * 0.04) + 0.4;
  const double topInWindow = (top + 1.0) * 150.0;  // pixels above the window's bottom edge
  // The top must not sit on a row of centres, or the rule for edges would decide.
  const double toCentre = topInWindow - 0.5 - std::floor(topInWindow - 0.5);
  ASSERT_TRUE(count == 0 || topInWindow > 300.0 || (toCentre > 0.02 && toCentre < 0.98)) << topInWindow;
  const int topRow = 299 - std::min(299, static_cast<int>(std::ceil(topInWindow - 0.5)) - 1);
  const Image f = drawFrame();

  for (int x = 84; x <= 89; x++) {
    for (int y = 0; y <= 94; y++) {
      const bool inBar = y >= topRow && y <= 89;
      EXPECT_EQ(f.at(x, y) == green, inBar) << "column " << x << " row " << y;
    }
  }
  // Only that bar: the neighbours' columns hold no green, and nothing at all shows above
  // the base line of an empty bin.
  EXPECT_EQ(f.count(green, 0, 83, 0, 94) + f.count(green, 90, 299, 0, 94), 0);
  if (count == 0) {
    EXPECT_EQ(f.count(white, 84, 89, 0, 88), 6 * 89);
  }
}

// 0 draws nothing; 3 fills one row; 426 stops one row short of the top, 427 reaches it,
// 428 is the last inside the window and 429 the first beyond it.
INSTANTIATE_TEST_SUITE_P(Counts, BarHeight, ::testing::Values(0, 3, 60, 251, 426, 427, 428, 429));

TEST_F(FrameRender, FrameEmptiesEveryBinAndTheNextFrameShowsNoBars) {
  placeParticles(state);
  for (int32_t bin = 0; bin < histogramBins; bin++) state.histogram[bin] = 100 + bin;
  const Image first = drawFrame();
  // Bars 0 and 39 show their bins; bins 40 to 59 have no bars.
  EXPECT_EQ(first.count(green, 24, 29, 79, 89), 6 * 11) << "bar 0 of the first frame";
  EXPECT_EQ(first.count(green, 258, 263, 79, 89), 6 * 11) << "bar 39 of the first frame";
  EXPECT_EQ(first.count(green, 264, 299, 0, 94), 0) << "a bar right of bar 39";
  for (int32_t bin = 0; bin < histogramBins; bin++) EXPECT_EQ(state.histogram[bin], 0) << "bin " << bin;

  const Image second = drawFrame();
  EXPECT_EQ(second.count(green, 0, 299, 0, 94), 0);
}

TEST_F(FrameRender, FrameStoresTheGradientOfEveryParticleInPlayOnly) {
  placeParticles(state);
  setWellDepth(state, 3.0);
  // Offsets, positions and gradients the test chooses, written into the tables.
  state.wellOffsets[0] = 0.7;
  state.wellOffsets[2] = -1.3;
  refreshWellOffsetBound(state);
  setParticleCount(state, 150);
  for (int32_t i = 0; i < maxParticleCount; i++) {
    state.positions[i] = -15.0 + 0.25 * i;
    state.gradients[i] = 777.0;
  }
  drawFrame();

  int32_t nonzero = 0;
  for (int32_t i = 0; i < maxParticleCount; i++) {
    if (i < state.particleCount) {
      EXPECT_EQ(state.gradients[i], potentialAt(state, state.positions[i]).gradient) << "particle " << i;
      nonzero += state.gradients[i] != 0.0;
    } else {
      EXPECT_EQ(state.gradients[i], 777.0) << "entry " << i << " beyond the particles in play";
    }
  }
  EXPECT_GT(nonzero, 100);
}

class NoParticles : public GlWindow, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NoParticles, DrawsNoDiscAndWritesNoGradient) {
  placeParticles(state);
  for (int32_t i = 0; i < maxParticleCount; i++) state.gradients[i] = 777.0;
  setParticleCount(state, GetParam());
  const Image f = drawFrame();
  EXPECT_EQ(f.count(blue, 0, 299, 0, 299), 0);
  for (int32_t i = 0; i < maxParticleCount; i++) ASSERT_EQ(state.gradients[i], 777.0) << "entry " << i;
  // The rest of the frame is there: the curve where the discs would have been.
  EXPECT_EQ(f.rowsOf(black, 45, 99, 238).size(), 1u);
  EXPECT_EQ(f.rowsOf(black, 195, 99, 238).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Counts, NoParticles, ::testing::Values(0, -5));

TEST_F(FrameRender, NoWellsDrawsNoCurve) {
  placeParticles(state);
  pressKeys("mmm");
  ASSERT_EQ(state.wellCount, 0);
  ASSERT_TRUE(std::isinf(state.plotScaleX));
  const Image f = drawFrame();
  // No line strip: nothing black between the ratio texts and the base line.
  EXPECT_EQ(f.count(black, 0, 299, 99, 238), 0);
  // The frame itself was drawn: base line, heading, label.
  EXPECT_EQ(f.rowsOf(black, 100, 79, 99).size(), 1u);
  EXPECT_GE(countIn(f, black, headingText), 60);
  EXPECT_GE(countIn(f, green, labelText), 20);
}

}  // namespace
