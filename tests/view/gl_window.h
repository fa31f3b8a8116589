#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/xvfb.h"

// The program's window with its graphics state as start-up leaves it, on an Xvfb of the
// test's own. The display callback is a no-op so that mapping the window draws nothing;
// the test calls display() itself, when the state is as it wants it.
class GlWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // display(), then the pixels of the frame it showed. With QUELVANTA_FRAME_DUMP set to a
  // folder, each frame is also written there as <suite>.<case>.png, to look at a failure.
  Image drawFrame();

  // The back buffer as the drawing so far left it, once the graphics library has finished.
  Image readBackBuffer();

  XvfbServer server;
  int window = 0;
};
