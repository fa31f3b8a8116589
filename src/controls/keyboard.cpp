#include "controls/keyboard.h"

#include <cstdlib>
#include <iostream>

#include "frame/state.h"
#include "simulation/parameters.h"

namespace {

constexpr unsigned char escapeKey = 27;

template <typename T>
void echo(const char* label, T value) {
  std::cout << '\n' << label << value << '\n';
}

const char* const noiseLabel = "Ahora el ruido es=";
const char* const depthLabel = "Ahora la profundidad de los pozos es=";
const char* const irregularityLabel = "Ahora el factor de irregularidad es=";
const char* const wellCountLabel = "Ahora el n\u00famero de pozos es=";
const char* const particleCountLabel = "Ahora el n\u00famero de part\u00edculas es=";

// Each key's echo, which the core runs at its place among the key's steps.
void echoNoise() { echo(noiseLabel, noiseLevel); }
void echoDepth() { echo(depthLabel, wellDepth); }
void echoIrregularity() { echo(irregularityLabel, irregularity); }
void echoWellCount() { echo(wellCountLabel, wellCount); }
void echoParticleCount() { echo(particleCountLabel, particleCount); }

}  // namespace

void keyboard(unsigned char key, int, int) {
  switch (key) {
    case escapeKey:
      // exit, not _exit: the tables are released and buffered echoes are written.
      std::exit(0);
    case 'D':
      raiseNoiseLevel(echoNoise);
      break;
    case 'd':
      lowerNoiseLevel(echoNoise);
      break;
    case 'V':
      raiseWellDepth(echoDepth);
      break;
    case 'v':
      lowerWellDepth(echoDepth);
      break;
    case 'R':
      raiseIrregularity(echoIrregularity);
      break;
    case 'r':
      lowerIrregularity(echoIrregularity);
      break;
    case 'M':
      doubleWellCount(echoWellCount);
      break;
    case 'm':
      halveWellCount(echoWellCount);
      break;
    case 'N':
      addParticles(echoParticleCount);
      break;
    case 'n':
      removeParticles(echoParticleCount);
      break;
    default:
      break;
  }
}
