#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "support/image.h"

// The program's window with its graphics state as start-up leaves it, on an Xvfb of the
// test's own, and a fresh State for it to show. The window and its server are opened by the
// first case and serve every case of the executable (the toolkit starts once in a process);
// the painter leaves nothing of one frame to the next but the current colour, which every
// frame sets before it draws. The display callback is a no-op so that mapping the window
// draws nothing; the test calls drawFrame() itself, when the state is as it wants it.
class GlWindow : public ::testing::Test {
 protected:
  void SetUp() override;

  // Keys typed into the window, their echoes kept in console.
  void pressKeys(const char* keys);

  // display() on state, then the pixels of the frame it showed. With QUELVANTA_FRAME_DUMP set
  // to a folder, each frame is also written there as <suite>.<case>.png, to look at a failure.
  Image drawFrame();

  // The back buffer as the drawing so far left it, once the graphics library has finished.
  Image readBackBuffer();

  State state;
  // Kept from one frame to the next, as the window keeps it (about 50 KB: not on the stack).
  std::unique_ptr<core::Frame> frame = std::make_unique<core::Frame>();
  std::ostringstream console;
};
