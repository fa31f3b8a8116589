#pragma once

#include <string>
#include <vector>

// The console echo of the keys, as the program must write it (UTF-8): written out here rather
// than taken from the key list, so that a wrong label in the list fails the keyboard's tests.
namespace echo_text {

inline const std::string noise = "Ahora el ruido es=";
inline const std::string depth = "Ahora la profundidad de los pozos es=";
inline const std::string irregular = "Ahora el factor de irregularidad es=";
inline const std::string wells = "Ahora el n\xc3\xbamero de pozos es=";
inline const std::string particles =
    "Ahora el n\xc3\xbamero de part\xc3\xad"
    "culas es=";

// One message per value: a newline, the label, the value, a newline.
inline std::string echoes(const std::string& label, const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += "\n" + label + v + "\n";
  return out;
}

}  // namespace echo_text
