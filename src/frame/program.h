#pragma once

#include <iosfwd>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "view/frame_description.h"

// The program's operations by name, what every front end's own loop runs on its State: the
// window from GLUT's callbacks, the page from its animation frames, the tests, benchmarks and
// experiment tool from loops of their own. None of them draws.
namespace core {

// What a front end keeps from one frame to the next: what the frame's writes read (with the
// curve they keep while the landscape stays) and the frame's description.
struct Frame {
  FrameReadings readings{};
  FrameDescription description{};
};

// Start-up's placement, once the console's character has come: 200 particles, the wells'
// offsets drawn, the histogram emptied.
void start(State& state);

// One key typed into the window, with its echo on console (pressKey).
KeyEffect key(State& state, unsigned char character, std::ostream& console);

// The idle callback's work: one time step.
void step(State& state);

// A frame: its writes to the state, then its description from what they read.
void frame(State& state, Frame& frame);

}  // namespace core
