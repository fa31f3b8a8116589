#include "frame/program.h"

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

}  // namespace core
