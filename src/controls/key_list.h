#pragma once

// The program's keys, listed once: the keyboard dispatches from this list, the page makes its
// buttons from it and the package checks read it. One row a key, one line a row:
//   KEY(character, operation, value changed, value's name, step, echo label, page label)
//   END_KEY(character, page label)
// The operation is one of parameters.h; the echo writes the label, then the value as it stands
// once the operation has changed it. The value's name is the page's word for it.
// clang-format off
#define QUELVANTA_KEYS(KEY, END_KEY)                                                                          \
  KEY('D', raiseNoiseLevel, noiseLevel, "Ruido", "+0.4", "Ahora el ruido es=", "más")                        \
  KEY('d', lowerNoiseLevel, noiseLevel, "Ruido", "-0.4", "Ahora el ruido es=", "menos")                      \
  KEY('V', raiseWellDepth, wellDepth, "Profundidad", "+1", "Ahora la profundidad de los pozos es=", "más")   \
  KEY('v', lowerWellDepth, wellDepth, "Profundidad", "-1", "Ahora la profundidad de los pozos es=", "menos") \
  KEY('R', raiseIrregularity, irregularity, "Irregularidad", "+1", "Ahora el factor de irregularidad es=", "más")   \
  KEY('r', lowerIrregularity, irregularity, "Irregularidad", "-1", "Ahora el factor de irregularidad es=", "menos") \
  KEY('N', addParticles, particleCount, "Partículas", "+50", "Ahora el número de partículas es=", "más")      \
  KEY('n', removeParticles, particleCount, "Partículas", "-50", "Ahora el número de partículas es=", "menos") \
  KEY('M', doubleWellCount, wellCount, "Pozos", "×2", "Ahora el número de pozos es=", "el doble")           \
  KEY('m', halveWellCount, wellCount, "Pozos", "÷2", "Ahora el número de pozos es=", "la mitad")            \
  END_KEY(27, "salir")
// clang-format on
