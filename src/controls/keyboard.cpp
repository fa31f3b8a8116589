#include "controls/keyboard.h"

#include <cstdlib>
#include <iostream>

#include "controls/key_list.h"
#include "frame/state.h"
#include "simulation/parameters.h"

namespace {

// Flushed at once, so that a pipe or a file gets each echo as it happens, not at exit. A
// write the console refuses (reader gone, disk full) is dropped; the stream is cleared so
// that the next echo tries again. A stream that was already failed stays silent.
template <typename T>
void echo(std::ostream& console, const char* label, T value) {
  const bool writable = console.good();
  console << '\n' << label << value << '\n' << std::flush;
  if (writable) console.clear();
}

}  // namespace

KeyEffect pressKey(State& state, unsigned char key, std::ostream& console) {
  switch (key) {
    // Each key's operation runs its echo at the echo's place among the key's steps.
#define QUELVANTA_KEY_CASE(character, operation, value, valueName, step, echoLabel, pageLabel) \
  case character: {                                                                            \
    const auto report = [&] { echo(console, echoLabel, state.value); };                        \
    operation(state, reportThrough(report));                                                   \
    return KeyEffect::changed;                                                                 \
  }
#define QUELVANTA_END_KEY_CASE(character, pageLabel) \
  case character:                                    \
    return KeyEffect::end;
    QUELVANTA_KEYS(QUELVANTA_KEY_CASE, QUELVANTA_END_KEY_CASE)
#undef QUELVANTA_KEY_CASE
#undef QUELVANTA_END_KEY_CASE
    default:
      return KeyEffect::ignored;
  }
}

void keyboard(State& state, unsigned char key, int, int) {
  // exit, not _exit: the state is released. Every echo is already written.
  if (pressKey(state, key, std::cout) == KeyEffect::end) std::exit(0);
}
