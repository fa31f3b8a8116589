// The page's entry: the native start-up sequence, with the console wait and the keys handed
// over by the page (a browser has no blocking console read and no window of its own).

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "frame/startup.h"
#include "web/glut_loop.h"

// The keyboard callback calls std::exit from inside the running loop, where a plain exit
// only marks the runtime as still in use; forcing it ends the loop, runs the release
// handlers and flushes the streams, as the native exit does.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  emscripten_force_exit(status);
  __builtin_unreachable();
}

int main() {
  // Unbuffered, so the page shows the last line of the introduction and every echo at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  writeIntroduction();
  // The page calls quelvantaStart once a line with a non-blank character is typed.
  emscripten_exit_with_live_runtime();
}

// The rest of the native start-up after the console read, in the same order.
extern "C" EMSCRIPTEN_KEEPALIVE void quelvantaStart() {
  static char name[] = "quelvanta";
  static char* argv[] = {name, nullptr};
  startSimulationWindow(1, argv);
}

// One key typed into the canvas, as the character code the native toolkit would deliver.
extern "C" EMSCRIPTEN_KEEPALIVE void quelvantaKey(int code) { deliverKey(static_cast<unsigned char>(code)); }
