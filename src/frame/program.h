#pragma once

#include <cstdint>
#include <iosfwd>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "view/frame_description.h"

class HopCounter;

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

// One animation frame of a front end that runs time faster: `steps` times a step followed by
// the frame's writes, each pair exactly as one frame of the program makes it, so that n of
// these equal n * steps program frames to the last bit; then the description from the last
// writes, for the picture painted after them. The counter, when there is one, observes after
// every step. No step and no frame for steps below 1.
void run(State& state, Frame& frame, int32_t steps, HopCounter* counter = nullptr);

}  // namespace core
