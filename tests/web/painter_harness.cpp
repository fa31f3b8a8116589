// The page's painters on their own, for the painter tests (painter_test.py): the painter the
// page would choose on its canvas (WebGL, or the 2D canvas where WebGL is missing), a State set
// through the core's own operations, and a frame built and painted at any size, with no loop
// and no console. Driven from the browser:
//   Module._harnessOpen() (the painter: 1 WebGL, 2 the 2D canvas, 0 none), then
//   _harnessPlace(), _harnessKey(code), _harnessStep(),
//   _harnessSetBin(bin, count), _harnessPaint(width, height), and UTF8ToString of
//   _harnessDescription() for what the last frame painted holds, as JSON.

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "frame/program.h"
#include "frame/state.h"
#include "web/page_picture.h"

namespace {

State state;
PagePainter painter = PagePainter::none;
core::Frame kept;
const FrameDescription& frame = kept.description;
// The echoes go nowhere: the harness has no console.
std::ostringstream console;

// The description as JSON; the largest (1000 discs, 1024 curve points) takes about 80 KB.
char description[256 * 1024];

class Json {
 public:
  void add(const char* format, double value) {
    if (n_ < sizeof description)
      n_ += std::snprintf(description + n_, sizeof description - n_, format, value);
  }
  void text(const char* s) {
    if (n_ < sizeof description) n_ += std::snprintf(description + n_, sizeof description - n_, "%s", s);
  }
  void point(const FramePoint& p) {
    add("[%.9g,", p.x);
    add("%.9g]", p.y);
  }
  void points(const char* name, const FramePoint* p, int32_t count) {
    text("\"");
    text(name);
    text("\":[");
    for (int32_t i = 0; i < count; i++) {
      if (i > 0) text(",");
      point(p[i]);
    }
    text("]");
  }
  bool complete() const { return n_ < sizeof description; }

 private:
  size_t n_ = 0;
};

}  // namespace

extern "C" {

// The painter ready on the canvas, chosen as the page chooses it.
EMSCRIPTEN_KEEPALIVE int harnessOpen() {
  painter = openPagePicture("#canvas");
  return static_cast<int>(painter);
}

EMSCRIPTEN_KEEPALIVE void harnessPlace() { core::start(state); }
EMSCRIPTEN_KEEPALIVE void harnessKey(int code) {
  console.str("");
  core::key(state, static_cast<unsigned char>(code), console);
}
EMSCRIPTEN_KEEPALIVE void harnessStep() { core::step(state); }
EMSCRIPTEN_KEEPALIVE void harnessSetBin(int bin, int count) {
  if (bin >= 0 && bin < histogramBins) state.histogram[bin] = count;
}

EMSCRIPTEN_KEEPALIVE void harnessPaint(int width, int height) {
  core::frame(state, kept);
  paintPagePicture(painter, frame, width, height);
}

// The parts of the last frame, as the floats the painter got.
EMSCRIPTEN_KEEPALIVE const char* harnessDescription() {
  Json json;
  json.text("{");
  json.points("curve", frame.curve, frame.curveVertexCount);
  json.text(",");
  json.points("discs", frame.discs, frame.discCount);
  json.text(",");
  json.points("baseLine", frame.baseLine, 2);
  json.text(",\"bars\":[");
  for (int32_t i = 0; i < barsDrawn; i++) {
    const FrameBar& b = frame.bars[i];
    json.add(i == 0 ? "[%.9g," : ",[%.9g,", b.left);
    json.add("%.9g,", b.right);
    json.add("%.9g,", b.bottom);
    json.add("%.9g]", b.top);
  }
  json.text("],\"texts\":[");
  for (int32_t i = 0; i < frameTexts; i++) {
    const FrameText& t = frame.texts[i];
    json.text(i == 0 ? "{\"raster\":" : ",{\"raster\":");
    json.point(t.raster);
    json.add(",\"colour\":[%.9g,", t.colour.red);
    json.add("%.9g,", t.colour.green);
    json.add("%.9g],\"characters\":\"", t.colour.blue);
    // Plain ASCII without quotes or backslashes, as the frame formats them.
    json.text(t.characters);
    json.text("\"}");
  }
  json.text("]}");
  return json.complete() ? description : "";
}

}  // extern "C"

// The runtime stays for the calls above.
int main() { return 0; }
