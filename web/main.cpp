// The page's entry: the native start-up sequence, with the console wait and the keys handed
// over by the page (a browser has no blocking console read and no window of its own).

#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "frame/startup.h"
#include "frame/state.h"
#include "view/frame_description.h"
#include "web/glut_loop.h"
#include "web/page_painter.h"

// What the page shows beside its buttons and says for the picture, one "name=value" line each.
EM_JS(void, showSummary, (const char* text), {
  if (Module.onSummary) Module.onSummary(UTF8ToString(text));
});

namespace {

// The page's one frame, built anew each time: fixed storage, nothing allocated per frame.
FrameDescription frame;

// The summary last handed to the page; a new one goes over only when it differs.
char summary[256];
char summaryShown[256];

// The values read from the state itself, formatted as the echo writes them (the stream's
// default for a double is %g), and the ratio as the last frame wrote it, in its colour.
void updateSummary() {
  const char* colour = ratioTextRed == 1.0f ? "red" : (ratioTextGreen == 1.0f ? "green" : "");
  std::snprintf(summary, sizeof summary,
                "noise=%g\ndepth=%g\nirregularity=%g\nparticles=%d\nwells=%d\nratio=%s\ncolour=%s\n",
                noiseLevel, wellDepth, irregularity, static_cast<int>(particleCount),
                static_cast<int>(wellCount), frame.texts[2].characters, colour);
  if (std::strcmp(summary, summaryShown) == 0) return;
  std::memcpy(summaryShown, summary, sizeof summary);
  showSummary(summary);
}

// The page's display callback: the frame built (with its writes to the state) and painted
// at the canvas's size in pixels.
void pageDisplay() {
  buildFrame(frame);
  paintPageFrame(frame, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
  glutSwapBuffers();
  updateSummary();
}

}  // namespace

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
  startSimulationWindow(1, argv, pageDisplay);
}

// One key typed on the page or one of its buttons, as the character code the native toolkit
// would deliver. Its change shows beside the buttons at once; the picture follows next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void quelvantaKey(int code) {
  deliverKey(static_cast<unsigned char>(code));
  updateSummary();
}

// The keyboard callback's exit(), while the loop keeps the runtime alive, only unwinds back to
// the page; the page then calls this, which ends the runtime as a native exit ends the process:
// the loop stops, the release handlers run, the streams are flushed.
extern "C" EMSCRIPTEN_KEEPALIVE void quelvantaEnd(int status) { emscripten_force_exit(status); }
