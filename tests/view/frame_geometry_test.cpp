#include "view/frame_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "frame/state.h"
#include "simulation/parameters.h"

namespace {

// With the default vertical scale each count adds 0.0014 to a bar: 428 counts end at
// 0.9992, inside the window, and 429 at 1.0006, past its top edge.
TEST(FrameGeometry, BarTopLeavesTheWindowBetween428And429Counts) {
  const State s;
  EXPECT_EQ(barTop(s, 0), baseLineHeight);
  EXPECT_LT(barTop(s, 428), 1.0f);
  EXPECT_GT(barTop(s, 428), 0.999f);
  EXPECT_GT(barTop(s, 429), 1.0f);
  EXPECT_LT(barTop(s, 429), 1.001f);
}

// Each bar sits one bar width left of its bin: the forty cover -0.84 to 0.76 without gaps.
TEST(FrameGeometry, BarsTileFromOneWidthLeftOfTheBaseLine) {
  EXPECT_NEAR(barLeft(0), -0.84f, 1e-6f);
  EXPECT_NEAR(barRight(0), -0.8f, 1e-6f);
  EXPECT_NEAR(barRight(barsDrawn - 1), 0.76f, 1e-6f);
  for (int32_t i = 1; i < barsDrawn; i++) {
    EXPECT_EQ(barLeft(i), barRight(i - 1)) << "bar " << i;
    EXPECT_NEAR(barRight(i) - barLeft(i), 0.04f, 1e-6f) << "bar " << i;
  }
}

// The defaults show abscissas -16 to 24, and potential 0 at height 0.14.
TEST(FrameGeometry, DefaultScalesMapTheShownRangeOntoTheWindow) {
  const State s;
  EXPECT_NEAR(screenAbscissa(s, -16.0), -1.0f, 1e-6f);
  EXPECT_NEAR(screenAbscissa(s, 24.0), 1.0f, 1e-6f);
  EXPECT_NEAR(screenAbscissa(s, 10.0), 0.3f, 1e-6f);
  EXPECT_EQ(screenHeight(s, 0.0), 0.14f);
  EXPECT_NEAR(screenHeight(s, -4.0), 0.0f, 1e-7f);
}

// The strip the frame draws against a scan of every curve point, at every well count the keys
// reach: it starts at the last point left of the window and ends at the first right of it,
// so every segment left out has both ends beyond one side of the window.
TEST(FrameGeometry, ShownCurvePointsAreTheStripThatCrossesTheWindow) {
  State s;
  for (int32_t wells = 1; wells <= maxWellCount; wells *= 2) {
    setWellCount(s, wells);
    int32_t lastLeft = firstCurvePoint(s);
    int32_t firstRight = lastCurvePoint(s);
    bool rightSeen = false;
    for (int32_t k = firstCurvePoint(s); k <= lastCurvePoint(s); k++) {
      const float x = screenAbscissa(s, curveAbscissa(s, k));
      if (x < -1.0f) lastLeft = k;
      if (x > 1.0f && !rightSeen) {
        firstRight = k;
        rightSeen = true;
      }
    }
    const CurveSpan shown = shownCurvePoints(s);
    EXPECT_EQ(shown.first, lastLeft) << wells << " wells";
    EXPECT_EQ(shown.last, firstRight) << wells << " wells";
    // The strip is cut where a point lies beyond the window, just before the next that does not.
    EXPECT_LT(screenAbscissa(s, curveAbscissa(s, shown.first)), -1.0f) << wells << " wells";
    EXPECT_GE(screenAbscissa(s, curveAbscissa(s, shown.first + 1)), -1.0f) << wells << " wells";
    EXPECT_LE(screenAbscissa(s, curveAbscissa(s, shown.last - 1)), 1.0f) << wells << " wells";
    // Only one well's curve ends inside the window (at abscissa 4, screen 0); from two on the
    // strip is cut on both sides, and about 1000 points cross the window whatever the wells.
    if (wells == 1) {
      EXPECT_EQ(shown.last, lastCurvePoint(s));
    } else {
      EXPECT_GT(screenAbscissa(s, curveAbscissa(s, shown.last)), 1.0f) << wells << " wells";
      EXPECT_LT(shown.last - shown.first, 1100) << wells << " wells";
    }
  }
  setWellCount(s, 0);
  const CurveSpan none = shownCurvePoints(s);
  EXPECT_LT(none.last, none.first);
}

}  // namespace
