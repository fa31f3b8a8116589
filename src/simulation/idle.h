#pragma once

struct State;

// The toolkit's idle callback on the program's state: one time step, then a redisplay
// request. Built with the window code, since it is the one place the simulation asks the
// toolkit for anything.
void idle(State& state);
