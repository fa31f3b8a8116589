#pragma once

struct State;

// 200 particles in eight alternating groups at +b and -b, fresh well offsets, an empty
// histogram. Start-up runs it once, before the window exists.
void placeParticles(State& state);
