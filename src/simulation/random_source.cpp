#include "simulation/random_source.h"

#include <cmath>
#include <memory>

#include "frame/state.h"

namespace {

constexpr int32_t m1 = 2147483563;
constexpr int32_t a1 = 40014;
constexpr int32_t q1 = 53668;
constexpr int32_t r1 = 12211;
constexpr int32_t m2 = 2147483399;
constexpr int32_t a2 = 40692;
constexpr int32_t q2 = 52774;
constexpr int32_t r2 = 3791;
constexpr int32_t outputRange = m1 - 1;
constexpr int32_t indexDivisor = 1 + outputRange / shuffleTableSize;
const double scale = 1.0 / 2147483563.0;
const double upperClamp = 1.0 - 3.0e-16;

// Schrage's method: a * s mod m without leaving 32-bit signed arithmetic.
inline void schrageStep(int32_t& s, int32_t m, int32_t a, int32_t q, int32_t r) {
  const int32_t k = s / q;
  s = a * (s - k * q) - k * r;
  if (s < 0) s += m;
}

}  // namespace

double uniformDeviate(State& state, int32_t& seed) {
  // Created by the first draw and released with the state, before its other tables.
  if (state.shuffleTable == nullptr)
    state.shuffleTable = std::make_unique<FixedArray<int32_t>>(shuffleTableSize);
  FixedArray<int32_t>& table = *state.shuffleTable;
  int32_t& secondSeed = state.secondSeed;
  int32_t& lastOutput = state.lastOutput;
  if (seed <= 0) {
    if (seed == 0) {
      seed = 1;
    } else {
      // Negated in unsigned arithmetic: -2^31 has no int32 negation and stays as it is,
      // where a signed negation would be undefined. Schrage's step takes it from there.
      seed = static_cast<int32_t>(0u - static_cast<uint32_t>(seed));
    }
    secondSeed = seed;
    for (int32_t n = shuffleTableSize + 7; n >= 0; n--) {
      schrageStep(seed, m1, a1, q1, r1);
      if (n < shuffleTableSize) table[n] = seed;
    }
    lastOutput = table[0];
  }
  schrageStep(seed, m1, a1, q1, r1);
  schrageStep(secondSeed, m2, a2, q2, r2);
  const int32_t j = lastOutput / indexDivisor;
  lastOutput = table[j] - secondSeed;
  table[j] = seed;
  if (lastOutput < 1) lastOutput += outputRange;
  // A product with the scale, not a division by the modulus: the two differ in the last bit.
  const double value = static_cast<double>(lastOutput) * scale;
  if (value > upperClamp) return upperClamp;
  return value;
}

void fillNoiseSamples(State& state) {
  const int32_t count = state.particleCount;
  FixedArray<double>& noiseSamples = state.noiseSamples;
  // The bound is a double product, so an odd count runs one pair more.
  for (int32_t i = 0; i < count * 0.5; i++) {
    const double u1 = uniformDeviate(state, state.randomSeed);
    const double radius = std::pow(std::log(u1) * -2.0, 0.5);
    const double u2 = uniformDeviate(state, state.randomSeed);
    const double angle = 6.283 * u2;
    noiseSamples[i] = std::cos(angle) * radius;
    noiseSamples[count / 2 + i] = std::sin(angle) * radius;
  }
}
