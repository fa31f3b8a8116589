#pragma once

#include <string>
#include <vector>

#include "controls/key_list.h"

// The console echo of the keys, as the program must write it (UTF-8), with the labels of the
// one list of keys.
namespace echo_text {

// The label a key's echo writes before the value, or nothing for a key not in the list.
inline std::string labelOf(char key) {
#define QUELVANTA_LABEL_OF(character, operation, value, valueName, step, echoLabel, pageLabel) \
  if (key == character) return echoLabel;
#define QUELVANTA_NO_LABEL(character, pageLabel)
  QUELVANTA_KEYS(QUELVANTA_LABEL_OF, QUELVANTA_NO_LABEL)
#undef QUELVANTA_LABEL_OF
#undef QUELVANTA_NO_LABEL
  return "";
}

// Each value's label as its raising key writes it; the lowering key must write the same.
inline const std::string noise = labelOf('D');
inline const std::string depth = labelOf('V');
inline const std::string irregular = labelOf('R');
inline const std::string wells = labelOf('M');
inline const std::string particles = labelOf('N');

// One message per value: a newline, the label, the value, a newline.
inline std::string echoes(const std::string& label, const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += "\n" + label + v + "\n";
  return out;
}

}  // namespace echo_text
