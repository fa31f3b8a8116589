// The page's entry: the native start-up sequence, with the console wait and the keys handed
// over by the page (a browser has no blocking console read and no window of its own).

#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "controls/keyboard.h"
#include "frame/startup.h"
#include "simulation/idle.h"
#include "simulation/initial_configuration.h"
#include "view/display.h"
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
  int argc = 1;
  placeParticles();
  glutInit(&argc, argv);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(300, 300);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("Quelvanta");
  initScene();
  glutKeyboardFunc(keyboard);
  glutDisplayFunc(display);
  glutIdleFunc(idle);
  glutMainLoop();
}

// One key typed into the canvas, as the character code the native toolkit would deliver.
extern "C" EMSCRIPTEN_KEEPALIVE void quelvantaKey(int code) { deliverKey(static_cast<unsigned char>(code)); }
