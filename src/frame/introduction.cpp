#include "frame/introduction.h"

#include <ostream>

#include "frame/introduction_text.h"

void writeIntroduction(std::ostream& console) {
  console.write(introductionText, sizeof introductionText);
  // Flushed here rather than by the read that follows, and an output that refused the text
  // must not silence the echoes that follow.
  console.flush();
  console.clear();
}
