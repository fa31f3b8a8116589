#pragma once

// Every byte of the process-wide state, in the order state.h declares it, to compare two
// states byte for byte. The random source's table counts as its 32 zeros before it exists.

#include <cstdint>
#include <string>

#include "frame/state.h"

namespace whole_state {

template <typename T>
void append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void append(std::string& out, const FixedArray<T>& table) {
  append(out, table.count);
  out.append(reinterpret_cast<const char*>(table.storage), sizeof(T) * static_cast<size_t>(table.count));
}

inline std::string snapshot() {
  std::string s;
  append(s, wellCount), append(s, wellSpacing), append(s, plotScaleY), append(s, particleCount);
  append(s, timeStep), append(s, friction), append(s, randomSeed), append(s, noiseLevel);
  append(s, wellDepth), append(s, irregularity), append(s, plotScaleX), append(s, noiseAmplitude);
  append(s, mobilityStep), append(s, leftEdge), append(s, rightEdge);
  append(s, positions), append(s, gradients), append(s, noiseSamples), append(s, wellOffsets);
  append(s, histogram), append(s, wellOffsetBound), append(s, potentialSum), append(s, gradientSum);
  append(s, textBuffer), append(s, ratioTextRed), append(s, ratioTextGreen);
  append(s, secondSeed), append(s, lastOutput);
  if (shuffleTable != nullptr) {
    append(s, *shuffleTable);
  } else {
    const int32_t zeros[33] = {32};
    append(s, zeros);
  }
  return s;
}

}  // namespace whole_state
