#include "controls/keyboard.h"

#include <cstdlib>
#include <iostream>

#include "frame/state.h"
#include "simulation/landscape.h"

namespace {

constexpr unsigned char escapeKey = 27;
constexpr double noiseStep = 0.4;
constexpr double depthStep = 1.0;
constexpr int32_t particleStep = 50;

// Flushed at once, so that a pipe or a file gets each echo as it happens, not at exit. A
// write the console refuses (reader gone, disk full) is dropped; the stream is cleared so
// that the next echo tries again. A stream that was already failed stays silent.
template <typename T>
void echo(const char* label, T value) {
  const bool writable = std::cout.good();
  std::cout << '\n' << label << value << '\n' << std::flush;
  if (writable) std::cout.clear();
}

void recomputeEdges() {
  recomputeLeftEdge();
  recomputeRightEdge();
}

void recomputeWellGeometry() {
  recomputePlotScaleX();
  recomputeEdges();
}

const char* const noiseLabel = "Ahora el ruido es=";
const char* const depthLabel = "Ahora la profundidad de los pozos es=";
const char* const irregularityLabel = "Ahora el factor de irregularidad es=";
const char* const wellCountLabel = "Ahora el n\u00famero de pozos es=";
const char* const particleCountLabel = "Ahora el n\u00famero de part\u00edculas es=";

}  // namespace

void keyboard(unsigned char key, int, int) {
  switch (key) {
    case escapeKey:
      // exit, not _exit: the tables are released. Every echo is already written.
      std::exit(0);
    case 'D':
      noiseLevel = noiseLevel + noiseStep;
      recomputeNoiseAmplitude();
      echo(noiseLabel, noiseLevel);
      break;
    case 'd':
      noiseLevel = noiseLevel - noiseStep;
      echo(noiseLabel, noiseLevel);
      recomputeNoiseAmplitude();
      break;
    case 'V':
      wellDepth = wellDepth + depthStep;
      echo(depthLabel, wellDepth);
      break;
    case 'v':
      wellDepth = wellDepth - depthStep;
      echo(depthLabel, wellDepth);
      break;
    case 'R':
      irregularity = (wellSpacing / 10.0) + irregularity;
      randomizeWellOffsets();
      recomputeEdges();
      echo(irregularityLabel, irregularity);
      break;
    case 'r':
      irregularity = irregularity - (wellSpacing / 10.0);
      randomizeWellOffsets();
      recomputeEdges();
      echo(irregularityLabel, irregularity);
      break;
    case 'M':
      // Capped at the room of wellOffsets; doubling without bound would read past it.
      wellCount = wellCount * 2;
      if (wellCount > maxWellCount) wellCount = maxWellCount;
      echo(wellCountLabel, wellCount);
      recomputeWellGeometry();
      break;
    case 'm':
      wellCount = wellCount / 2;
      echo(wellCountLabel, wellCount);
      recomputeWellGeometry();
      break;
    case 'N':
      particleCount = particleCount + particleStep;
      if (particleCount > maxParticleCount) particleCount = maxParticleCount;
      echo(particleCountLabel, particleCount);
      break;
    case 'n':
      // No floor but the int32 range: one step below it would overflow.
      if (particleCount >= INT32_MIN + particleStep) particleCount = particleCount - particleStep;
      echo(particleCountLabel, particleCount);
      break;
    default:
      break;
  }
}
