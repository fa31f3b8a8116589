#include "view/frame_geometry.h"

#include <gtest/gtest.h>

#include "frame/state.h"

namespace {

// With the default vertical scale each count adds 0.0014 to a bar: 428 counts end at
// 0.9992, inside the window, and 429 at 1.0006, past its top edge.
TEST(FrameGeometry, BarTopLeavesTheWindowBetween428And429Counts) {
  EXPECT_EQ(barTop(0), baseLineHeight);
  EXPECT_LT(barTop(428), 1.0f);
  EXPECT_GT(barTop(428), 0.999f);
  EXPECT_GT(barTop(429), 1.0f);
  EXPECT_LT(barTop(429), 1.001f);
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
  EXPECT_NEAR(screenAbscissa(-16.0), -1.0f, 1e-6f);
  EXPECT_NEAR(screenAbscissa(24.0), 1.0f, 1e-6f);
  EXPECT_NEAR(screenAbscissa(10.0), 0.3f, 1e-6f);
  EXPECT_EQ(screenHeight(0.0), 0.14f);
  EXPECT_NEAR(screenHeight(-4.0), 0.0f, 1e-7f);
}

}  // namespace
