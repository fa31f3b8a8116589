// The page's front end: the program's operations (frame/program.h) run from the page's own
// animation-frame loop on a State of the page's own, with a WebGL context made on the page's
// canvas. The page loads one instance of this module and keeps it: a restart is a new State.
//   quelvantaLoad()      a fresh State, and the introduction written to the console
//   quelvantaStart()     start-up's placement once a line is typed, then the loop
//   quelvantaKey(code)   one key, as the window's toolkit would deliver it
//   quelvantaKeyList()   the program's keys as JSON, for the page's buttons

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "controls/key_list.h"
#include "frame/introduction.h"
#include "frame/program.h"
#include "frame/state.h"
#include "web/page_context.h"
#include "web/page_painter.h"

// What the page shows beside its buttons and says for the picture, one "name=value" line each.
EM_JS(void, showSummary, (const char* text), {
  if (Module.onSummary) Module.onSummary(UTF8ToString(text));
});

// The simulation has ended (Esc), with the exit status the native program would give.
EM_JS(void, reportEnd, (int status), {
  if (Module.onEnd) Module.onEnd(status);
});

namespace {

constexpr const char* canvasSelector = "#canvas";

// The page's simulation: none before the first load, a fresh one for each start.
std::unique_ptr<State> state;
bool running = false;

// The page's one frame from one animation frame to the next: fixed storage, nothing allocated
// per frame. A new State starts with a fresh one, so that no curve is kept across a restart.
core::Frame frame;
bool painterReady = false;

// The summary last handed to the page; a new one goes over only when it differs.
char summary[256];
char summaryShown[256];

// The values read from the state itself, formatted as the echo writes them (the stream's
// default for a double is %g), and the ratio as the last frame wrote it, in its colour.
void updateSummary() {
  const State& s = *state;
  const char* colour = s.ratioTextRed == 1.0f ? "red" : (s.ratioTextGreen == 1.0f ? "green" : "");
  std::snprintf(summary, sizeof summary,
                "noiseLevel=%g\nwellDepth=%g\nirregularity=%g\nparticleCount=%d\nwellCount=%d\nratio=%s\n"
                "colour=%s\n",
                s.noiseLevel, s.wellDepth, s.irregularity, static_cast<int>(s.particleCount),
                static_cast<int>(s.wellCount), frame.description.texts[2].characters, colour);
  if (std::strcmp(summary, summaryShown) == 0) return;
  std::memcpy(summaryShown, summary, sizeof summary);
  showSummary(summary);
}

// One animation frame: the idle callback's step, then the frame it asks for, painted at the
// canvas's size in pixels; the window's toolkit runs them in this order too.
EM_BOOL animationFrame(double, void*) {
  if (!running) return EM_FALSE;
  core::step(*state);
  core::frame(*state, frame);
  int width = 0;
  int height = 0;
  emscripten_get_canvas_element_size(canvasSelector, &width, &height);
  if (painterReady) paintPageFrame(frame.description, width, height);
  updateSummary();
  return EM_TRUE;
}

// The simulation ends as the native program does on Esc: no more steps or frames, and its
// State released; the canvas keeps the last frame.
void end() {
  running = false;
  state.reset();
  reportEnd(0);
}

// The keys as JSON: [{"key": "D", "code": 68, "value": "noiseLevel", "name": "Ruido",
// "step": "+0.4", "label": "más"}, ...], Esc last with "end": true.
std::string keyListJson() {
  std::string json = "[";
  const auto text = [&json](const char* name, const char* value, bool last = false) {
    json += std::string("\"") + name + "\":\"" + value + (last ? "\"" : "\",");
  };
  const auto key = [&json](int code) {
    const std::string name = code == 27 ? "Escape" : std::string(1, static_cast<char>(code));
    json += (json.size() > 1 ? ",{" : "{") + std::string("\"key\":\"") + name + "\",\"code\":" +
            std::to_string(code) + ",";
  };
#define QUELVANTA_KEY_JSON(character, operation, value, valueName, step, echoLabel, pageLabel) \
  key(character);                                                                              \
  text("value", #value);                                                                       \
  text("name", valueName);                                                                     \
  text("step", step);                                                                          \
  text("label", pageLabel, true);                                                              \
  json += "}";
#define QUELVANTA_END_KEY_JSON(character, pageLabel) \
  key(character);                                    \
  json += "\"end\":true,";                           \
  text("label", pageLabel, true);                    \
  json += "}";
  QUELVANTA_KEYS(QUELVANTA_KEY_JSON, QUELVANTA_END_KEY_JSON)
#undef QUELVANTA_KEY_JSON
#undef QUELVANTA_END_KEY_JSON
  return json + "]";
}

}  // namespace

int main() {
  // Unbuffered, so the page shows the last line of the introduction and every echo at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::cout.setf(std::ios::unitbuf);
  // The picture's context once, for every State the page makes; without it nothing is drawn,
  // and the page says so.
  painterReady = createPageContext(canvasSelector) && preparePagePainter();
  // The page calls quelvantaLoad once it has its console.
  emscripten_exit_with_live_runtime();
}

extern "C" {

// A fresh State, as a newly started program has it, and the introduction on the console.
EMSCRIPTEN_KEEPALIVE void quelvantaLoad() {
  running = false;
  state = std::make_unique<State>();
  frame.readings.curveInputs.known = false;
  summaryShown[0] = '\0';
  writeIntroduction(std::cout);
}

// Whether the picture can be drawn (the WebGL context and the painter's shaders).
EMSCRIPTEN_KEEPALIVE int quelvantaCanPaint() { return painterReady ? 1 : 0; }

// The rest of the native start-up after the console read, then the loop.
EMSCRIPTEN_KEEPALIVE void quelvantaStart() {
  if (state == nullptr || running) return;
  core::start(*state);
  running = true;
  emscripten_request_animation_frame_loop(animationFrame, nullptr);
}

// One key typed on the page or one of its buttons, as the character code the native toolkit
// would deliver. Its change shows beside the buttons at once; the picture follows next frame.
EMSCRIPTEN_KEEPALIVE void quelvantaKey(int code) {
  if (!running) return;
  if (core::key(*state, static_cast<unsigned char>(code), std::cout) == KeyEffect::end) {
    end();
    return;
  }
  updateSummary();
}

EMSCRIPTEN_KEEPALIVE const char* quelvantaKeyList() {
  static const std::string list = keyListJson();
  return list.c_str();
}

}  // extern "C"
