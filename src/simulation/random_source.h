#pragma once

#include <cstdint>

// One uniform deviate in (0, 1) from the combined, shuffled congruential generator whose
// first state word is seed (every caller passes randomSeed). A seed of 0 or less refills
// the shuffle table first.
double uniformDeviate(int32_t& seed);

// noiseSamples[0 .. particleCount - 1] = Gaussian deviates by Box-Muller pairs.
void fillNoiseSamples();
