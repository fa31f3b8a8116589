#pragma once

#include <cstdint>

struct State;

// One uniform deviate in (0, 1) from the state's combined, shuffled congruential generator
// whose first state word is seed (every caller passes state.randomSeed). A seed of 0 or less
// refills the shuffle table first.
double uniformDeviate(State& state, int32_t& seed);

// noiseSamples[0 .. particleCount - 1] = Gaussian deviates by Box-Muller pairs.
void fillNoiseSamples(State& state);
