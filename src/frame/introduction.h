#pragma once

#include <iosfwd>

// The Spanish introduction, written to console and flushed; its last line has no line end,
// so the cursor waits after it. Its bytes are those of introduction.txt beside this file.
void writeIntroduction(std::ostream& console);
