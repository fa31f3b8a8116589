/*
 * Forwards each front-end operation to the simulation, keyboard and view functions; it keeps no
 * state itself, so callers hand in the same State and Frame throughout.
 */
#include "frame/program.h"

#include "simulation/hop_counter.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"

namespace core {

void start(State& state) { placeParticles(state); }

KeyEffect key(State& state, unsigned char character, std::ostream& console) {
  return pressKey(state, character, console);
}

void step(State& state) { stepSimulation(state); }

void frame(State& state, Frame& frame) {
  writeFrame(state, frame.readings);
  describeFrame(state, frame.readings, frame.description);
}

void run(State& state, Frame& frame, int32_t steps, HopCounter* counter) {
  // Below 1 the frame keeps its previous readings and description.
  if (steps < 1) return;
  for (int32_t n = 0; n < steps; n++) {
    stepSimulation(state);
    if (counter != nullptr) counter->observe(state);
    // Stays inside the loop because it writes to the state, gradients included: steps = 3 makes
    // three step-and-write pairs but one description.
    writeFrame(state, frame.readings);
  }
  // The description writes nothing: only the last one is ever painted.
  describeFrame(state, frame.readings, frame.description);
}

}  // namespace core
