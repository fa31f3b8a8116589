// The page's front end: the program's operations (frame/program.h) run from the page's own
// animation-frame loop on a State of the page's own, painted with WebGL where the browser has
// it and on the 2D canvas where not (page_picture.h). The page loads one instance of this
// module and keeps it: a restart is a new State.
//   quelvantaLoad()      a fresh State, and the introduction written to the console
//   quelvantaPainter()   the painter chosen at start: 0 none, 1 WebGL, 2 the 2D canvas
//   quelvantaStart()     start-up's placement once a line is typed, then the loop
//   quelvantaKey(code)   one key, as the window's toolkit would deliver it
//   quelvantaKeyList()   the program's keys as JSON, for the page's buttons
//   quelvantaRepaint()   the last frame painted again, at the canvas's new size
// The lab (closed at load; closed, the page runs exactly the program):
//   quelvantaLab(open)   opens it (hops counted from the next step on) or closes it
//   quelvantaSpeed(k)    k steps per animation frame, each with its frame's writes
//   quelvantaPause(on)   no steps while on; a key still gets its frame
//   quelvantaStepOnce()  while paused, one step and its frame
//   quelvantaNote()      the measurement so far becomes a point, and a new one begins
//   quelvantaCurve()     the theory's curve as JSON: [[V/T, rate], ...], the points computed yet

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "controls/key_list.h"
#include "frame/introduction.h"
#include "frame/program.h"
#include "frame/state.h"
#include "simulation/escape_curve.h"
#include "simulation/hop_counter.h"
#include "simulation/parameters.h"
#include "web/page_picture.h"

// What the page shows beside its buttons and says for the picture, one "name=value" line each.
EM_JS(void, showSummary, (const char* text), {
  if (Module.onSummary) Module.onSummary(UTF8ToString(text));
});

// The simulation has ended (Esc), with the exit status the native program would give.
EM_JS(void, reportEnd, (int status), {
  if (Module.onEnd) Module.onEnd(status);
});

// The lab's figures after each animation frame while it is open: the measurement's, and what
// the frame ran (steps, and the milliseconds they took) for the steps per second reached.
EM_JS(void, showLab,
      (double hops, double steps, double time, double rate, double rateError, double theory, double noise,
       double depth, int measurement, int ran, double work, int curvePoints),
      {
        if (Module.onLab)
          Module.onLab({
            hops : hops,
            steps : steps,
            time : time,
            rate : rate,
            rateError : rateError,
            theory : theory,
            noise : noise,
            depth : depth,
            measurement : measurement,
            ran : ran,
            work : work,
            curvePoints : curvePoints
          });
      });

// A measurement that became a point of the plot and a row of the table, as JSON.
EM_JS(void, notePoint, (const char* json), {
  if (Module.onPoint) Module.onPoint(JSON.parse(UTF8ToString(json)));
});

namespace {

constexpr const char* canvasSelector = "#canvas";

// The page's simulation: none before the first load, a fresh one for each start.
std::unique_ptr<State> state;
bool running = false;

// The page's one frame from one animation frame to the next: fixed storage, nothing allocated
// per frame. A new State starts with a fresh one, so that no curve is kept across a restart.
core::Frame frame;
bool framed = false;  // whether this State's first frame has been built
PagePainter painter = PagePainter::none;

// A State to try a button's key on, so that the page can tell which presses would take a
// value below the least a lesson can come back from: no particles below 0, no noise or depth
// below 0, no fewer than 1 well (M cannot double 0 wells back). The page disables those
// buttons; the keys themselves keep the program's behaviour.
State trial;

// The least of each value a button may take it to; none for the irregularity.
double leastOf(const char* value) {
  if (std::strcmp(value, "wellCount") == 0) return 1.0;
  if (std::strcmp(value, "irregularity") == 0) return -HUGE_VAL;
  return 0.0;
}

// The characters of the keys whose press would take their value lower and below its least.
void refusedKeys(const State& s, char (&keys)[16]) {
  int n = 0;
#define QUELVANTA_REFUSED_KEY(character, operation, value, valueName, step, echoLabel, pageLabel) \
  if (std::isfinite(leastOf(#value))) {                                                           \
    setNoiseLevel(trial, s.noiseLevel);                                                           \
    setWellDepth(trial, s.wellDepth);                                                             \
    setWellCount(trial, s.wellCount);                                                             \
    setParticleCount(trial, s.particleCount);                                                     \
    operation(trial);                                                                             \
    if (trial.value < s.value && trial.value < leastOf(#value)) keys[n++] = character;            \
  }
#define QUELVANTA_END_KEY_NEVER_REFUSED(character, pageLabel)
  QUELVANTA_KEYS(QUELVANTA_REFUSED_KEY, QUELVANTA_END_KEY_NEVER_REFUSED)
#undef QUELVANTA_REFUSED_KEY
#undef QUELVANTA_END_KEY_NEVER_REFUSED
  keys[n] = '\0';
}

// The lab: while it is open, the hops are counted on the page's State after every step, one
// measurement at a time, and the theory's curve is computed a point per animation frame. The
// pace is the lab's too: closed, it is one step and one frame per animation frame, unpaused.
bool labOpen = false;
int32_t speed = 1;
bool paused = false;
bool stepAsked = false;    // the step button, while paused
bool redrawAsked = false;  // a key's change, while paused
HopCounter counter;        // about 90 KB, and the curve about 200: static, not on the stack
EscapeCurve curve;

// What the running measurement measures, for its row.
struct Measured {
  double noise, depth, irregularity;
  int32_t particles, wells;
};
Measured measured{};

void beginMeasurement() {
  const State& s = *state;
  counter.restart(s);
  measured = {s.noiseLevel, s.wellDepth, s.irregularity, s.particleCount, s.wellCount};
}

// A number as JSON: the shortest digits that give it back, null where it is none.
void appendNumber(std::string& json, const char* name, double value) {
  char text[40];
  if (std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%.17g", value);
  } else {
    std::snprintf(text, sizeof text, "null");
  }
  json += std::string(json.size() > 1 ? ",\"" : "\"") + name + "\":" + text;
}

// The measurement ends: it becomes a point when it counted 10 hops, or at once when the page
// asked for it and it has measured any time at all; the next begins on the state as it is.
void endMeasurement(bool asked) {
  const HopFigures f = counter.figures();
  if (asked ? f.exposure > 0.0 : f.hops >= 10) {
    std::string json = "{";
    appendNumber(json, "noise", measured.noise);
    appendNumber(json, "depth", measured.depth);
    appendNumber(json, "irregularity", measured.irregularity);
    appendNumber(json, "particles", measured.particles);
    appendNumber(json, "wells", measured.wells);
    appendNumber(json, "steps", static_cast<double>(f.steps));
    appendNumber(json, "hops", static_cast<double>(f.hops));
    appendNumber(json, "rate", f.rate);
    appendNumber(json, "rate_error", f.rateError);
    appendNumber(json, "theory", f.theory);
    notePoint((json + "}").c_str());
  }
  beginMeasurement();
}

void reportLab(int32_t ran, double work) {
  const HopFigures f = counter.figures();
  showLab(static_cast<double>(f.hops), static_cast<double>(f.steps), f.time, f.rate, f.rateError, f.theory,
          measured.noise, measured.depth, static_cast<int>(counter.measurement()), ran, work,
          curve.computed());
}

// The summary last handed to the page; a new one goes over only when it differs.
char summary[384];
char summaryShown[384];

// The values read from the state itself, formatted as the echo writes them (the stream's
// default for a double is %g), the ratio as the last frame wrote it, in its colour, and the
// keys whose buttons would go below a value's least.
void updateSummary() {
  const State& s = *state;
  const char* colour = s.ratioTextRed == 1.0f ? "red" : (s.ratioTextGreen == 1.0f ? "green" : "");
  char refused[16];
  refusedKeys(s, refused);
  std::snprintf(summary, sizeof summary,
                "noiseLevel=%g\nwellDepth=%g\nirregularity=%g\nparticleCount=%d\nwellCount=%d\nratio=%s\n"
                "colour=%s\nrefused=%s\n",
                s.noiseLevel, s.wellDepth, s.irregularity, static_cast<int>(s.particleCount),
                static_cast<int>(s.wellCount), frame.description.texts[2].characters, colour, refused);
  if (std::strcmp(summary, summaryShown) == 0) return;
  std::memcpy(summaryShown, summary, sizeof summary);
  showSummary(summary);
}

void paint() {
  int width = 0;
  int height = 0;
  emscripten_get_canvas_element_size(canvasSelector, &width, &height);
  paintPagePicture(painter, frame.description, width, height);
}

// One animation frame: the idle callback's step, then the frame it asks for, painted at the
// canvas's size in pixels, as the window's toolkit runs them; with the lab, as many of those
// as the speed asks (none while paused), painted after the last. A key pressed while paused
// gets its frame, with no step, so that its change shows as the program shows it in the next.
EM_BOOL animationFrame(double, void*) {
  if (!running) return EM_FALSE;
  const int32_t steps = paused ? (stepAsked ? 1 : 0) : speed;
  stepAsked = false;
  const double began = emscripten_get_now();
  if (steps > 0) {
    core::run(*state, frame, steps, labOpen ? &counter : nullptr);
  } else if (redrawAsked) {
    core::frame(*state, frame);
  }
  const double work = emscripten_get_now() - began;
  if (steps > 0 || redrawAsked) {
    redrawAsked = false;
    framed = true;
    paint();
    updateSummary();
  }
  if (labOpen) {
    reportLab(steps, work);
    // After the picture, so that the frame that shows it is not the one that waits for it.
    if (curve.computed() < EscapeCurve::points) curve.computeNext();
  }
  return EM_TRUE;
}

// The simulation ends as the native program does on Esc: no more steps or frames, and its
// State released; the canvas keeps the last frame.
void end() {
  running = false;
  labOpen = false;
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
    json += (json.size() > 1 ? ",{" : "{") + std::string("\"key\":\"") + name +
            "\",\"code\":" + std::to_string(code) + ",";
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
  // The picture's painter once, for every State the page makes; the page says which it is,
  // and that nothing is drawn where there is none.
  painter = openPagePicture(canvasSelector);
  // The page calls quelvantaLoad once it has its console.
  emscripten_exit_with_live_runtime();
}

extern "C" {

// A fresh State, as a newly started program has it, and the introduction on the console.
EMSCRIPTEN_KEEPALIVE void quelvantaLoad() {
  running = false;
  labOpen = false;
  speed = 1;
  paused = stepAsked = redrawAsked = false;
  state = std::make_unique<State>();
  frame.readings.curveInputs.known = false;
  summaryShown[0] = '\0';
  writeIntroduction(std::cout);
}

EMSCRIPTEN_KEEPALIVE int quelvantaPainter() { return static_cast<int>(painter); }

// The rest of the native start-up after the console read, then the loop.
EMSCRIPTEN_KEEPALIVE void quelvantaStart() {
  if (state == nullptr || running) return;
  core::start(*state);
  running = true;
  framed = false;
  emscripten_request_animation_frame_loop(animationFrame, nullptr);
}

// One key typed on the page or one of its buttons, as the character code the native toolkit
// would deliver. Its change shows beside the buttons at once; the picture follows next frame.
EMSCRIPTEN_KEEPALIVE void quelvantaKey(int code) {
  if (!running) return;
  const KeyEffect effect = core::key(*state, static_cast<unsigned char>(code), std::cout);
  if (effect == KeyEffect::end) {
    end();
    return;
  }
  if (effect == KeyEffect::changed) {
    // A change of T, V, R, N or M ends the measurement; one that changed nothing (N at the
    // cap) goes on.
    if (labOpen && !counter.measures(*state)) endMeasurement(false);
    if (labOpen) curve.follow(*state);
    if (paused) redrawAsked = true;
  }
  updateSummary();
}

// A canvas given a new size is emptied: its last frame is painted again at once, without a
// step or the frame's writes, so that no empty picture shows. The page also asks for it to
// copy the picture: a WebGL canvas keeps its pixels only until the browser has shown them.
EMSCRIPTEN_KEEPALIVE void quelvantaRepaint() {
  if (!framed) return;
  paint();
}

// The lab opened, with a measurement from the state as it is, or closed: the pace back to one
// step a frame, unpaused.
EMSCRIPTEN_KEEPALIVE void quelvantaLab(int open) {
  if (!running) return;
  labOpen = open != 0;
  if (labOpen) {
    beginMeasurement();
    curve.follow(*state);
    return;
  }
  speed = 1;
  paused = stepAsked = redrawAsked = false;
}

EMSCRIPTEN_KEEPALIVE void quelvantaSpeed(int steps) {
  if (labOpen) speed = std::min(std::max(steps, 1), 1000);
}

EMSCRIPTEN_KEEPALIVE void quelvantaPause(int on) {
  if (labOpen) paused = on != 0;
}

EMSCRIPTEN_KEEPALIVE void quelvantaStepOnce() {
  if (labOpen && paused) stepAsked = true;
}

EMSCRIPTEN_KEEPALIVE void quelvantaNote() {
  if (labOpen && running) endMeasurement(true);
}

// The curve for the landscape as it is, each point weighted as the running measurement
// weights its theory; a point without a rate (no wells to hop between) is left out.
EMSCRIPTEN_KEEPALIVE const char* quelvantaCurve() {
  static std::string json;
  json = "[";
  for (int32_t p = 0; labOpen && p < curve.computed(); p++) {
    const double rate = curve.rate(p, counter);
    if (!std::isfinite(rate)) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%s[%.17g,%.17g]", json.size() > 1 ? "," : "",
                  EscapeCurve::depthOverNoise(p), rate);
    json += text;
  }
  json += "]";
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* quelvantaKeyList() {
  static const std::string list = keyListJson();
  return list.c_str();
}

}  // extern "C"
