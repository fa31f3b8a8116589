#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"
#include "simulation/whole_state.h"
#include "view/gl_window.h"

namespace {

class FrameStateWork : public GlWindow, public ::testing::WithParamInterface<const char*> {
 protected:
  // The row's keys as the window takes them, "s" a step, "f" a frame: drawn by display() in
  // the window on the fixture's state, or the frame's writes alone on a state without one.
  void run(State& s, bool inTheWindow) {
    const auto readings = std::make_unique<FrameReadings>();
    std::ostringstream echoes;  // the echoes are tested with the keys
    for (const char* c = GetParam(); *c != '\0'; c++) {
      if (*c == 's') {
        stepSimulation(s);
      } else if (*c != 'f') {
        pressKey(s, static_cast<unsigned char>(*c), echoes);
      } else if (inTheWindow) {
        drawFrame();
      } else {
        writeFrame(s, *readings);
      }
    }
  }
};

// The window's frame and the headless frame's writes leave the same state, byte for byte,
// after the same run from start-up: the gradients of the particles in play, the empty bins,
// the ratio colour, the text.
TEST_P(FrameStateWork, DisplayLeavesTheStateTheHeadlessFrameLeaves) {
  placeParticles(state);
  run(state, true);
  State headless;
  placeParticles(headless);
  run(headless, false);
  EXPECT_TRUE(whole_state::snapshot(headless) == whole_state::snapshot(state));
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameStateWork,
                         ::testing::Values("fsf",                    // the start, flat
                                           "fDDVVsfRRsssfsf",        // wells, noise, offsets
                                           "fMMNNNNNNVDDDDDDsfssf",  // red ratio, 1000 particles
                                           "fVddsfsf", "fmmmsfsf",
                                           "fMMMMMMMMsf"));  // NaN noise, 0, 1024 wells

}  // namespace
