#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"
#include "simulation/whole_state.h"
#include "support/headless_frame.h"
#include "view/gl_window.h"

namespace {

class FrameStateWork : public GlWindow, public ::testing::WithParamInterface<const char*> {
 protected:
  // The row's keys as the window takes them, "s" a step, "f" a frame: drawn by display() in
  // the window, or the headless frame's state work.
  void run(bool inTheWindow) {
    std::cout.setstate(std::ios::badbit);  // the echoes are tested with the keys
    for (const char* c = GetParam(); *c != '\0'; c++) {
      if (*c == 's') {
        stepSimulation();
      } else if (*c != 'f') {
        keyboard(static_cast<unsigned char>(*c), 0, 0);
      } else if (inTheWindow) {
        drawFrame();
      } else {
        buildHeadlessFrame();
      }
    }
    std::cout.clear();
  }
};

// The window's frame and a headless one leave the same state, byte for byte, after the same
// run: the gradients of the particles in play, the empty bins, the ratio colour, the text.
TEST_P(FrameStateWork, DisplayLeavesTheStateTheHeadlessFrameLeaves) {
  restoreStartState();
  run(true);
  const std::string window = whole_state::snapshot();
  restoreStartState();
  run(false);
  EXPECT_TRUE(whole_state::snapshot() == window);
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameStateWork,
                         ::testing::Values("fsf",                    // the start, flat
                                           "fDDVVsfRRsssfsf",        // wells, noise, offsets
                                           "fMMNNNNNNVDDDDDDsfssf",  // red ratio, 1000 particles
                                           "fVddsfsf", "fmmmsfsf",
                                           "fMMMMMMMMsf"));  // NaN noise, 0, 1024 wells

}  // namespace
