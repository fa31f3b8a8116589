// The page's painter without WebGL: a FrameDescription drawn on the canvas's 2D context, at
// any target size in pixels. The frame is packed here into one buffer of pixel coordinates
// and handed to the browser in one call, which draws each part as one path: no call per
// disc or per segment crosses from the module to the page.
//
// Supports, as the WebGL painter draws them:
//  - the curve and the base line as segments 1 pixel wide at a scale of 1, their ends cut
//    square at their ends; above that the scaled width with square ends, each segment on its
//    own as the WebGL painter's quads are;
//  - the discs as the sphere's outline (particleDiscOutline), each corner translated in float
//    as the window's glTranslatef does, each filled in turn;
//  - the bars as their quads, in one path;
//  - the three texts on the layer over the canvas, in the page's own font (page_texts.h).
// Leaves out:
//  - aliased edges: the 2D context antialiases every edge, so an edge pixel may be a blend
//    where WebGL's is one colour or the other (the centres, rows, heights and texts' places
//    are the same);
//  - a disc or a segment with a coordinate that is not finite (WebGL would clip it away).

#include "web/page_painter_2d.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>

#include "view/disc_outline.h"
#include "web/page_texts.h"

// The 2D context, kept on the module; none when the browser gives none.
EM_JS(int, openContext2d, (const char* selector), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var context = null;
  try {
    context = canvas && canvas.getContext('2d');
  } catch (error) {
    context = null;
  }
  Module.pictureContext2d = context || null;
  return context ? 1 : 0;
});

// The packed frame: parts one after another, each a header (kind, red, green, blue, line
// width, shapes, corners per shape) and then each shape's corners as x, y in pixels, rows
// from the top. Kind 0 strokes each shape with butt ends, 1 with square ends, 2 fills each.
EM_JS(void, drawFrame2d, (const float* parts, int count, int width, int height), {
  var context = Module.pictureContext2d;
  if (!context) return;
  var f = HEAPF32.subarray(parts >> 2, (parts >> 2) + count);
  context.setTransform(1, 0, 0, 1, 0, 0);
  // The window's clear colour.
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, width, height);
  var i = 0;
  while (i < count) {
    var kind = f[i];
    var colour = 'rgb(' + Math.round(f[i + 1] * 255) + ',' + Math.round(f[i + 2] * 255) + ',' +
                 Math.round(f[i + 3] * 255) + ')';
    var lineWidth = f[i + 4];
    var shapes = f[i + 5];
    var corners = f[i + 6];
    i += 7;
    if (kind > 1) {
      // Each shape filled on its own: a path of a thousand discs fills several times slower.
      context.fillStyle = colour;
      for (var s = 0; s < shapes; s++) {
        context.beginPath();
        context.moveTo(f[i], f[i + 1]);
        for (var k = 1; k < corners; k++) context.lineTo(f[i + 2 * k], f[i + 2 * k + 1]);
        context.fill();
        i += 2 * corners;
      }
      continue;
    }
    // The segments as one path, stroked once.
    context.beginPath();
    for (var s = 0; s < shapes; s++) {
      context.moveTo(f[i], f[i + 1]);
      for (var k = 1; k < corners; k++) context.lineTo(f[i + 2 * k], f[i + 2 * k + 1]);
      i += 2 * corners;
    }
    context.lineWidth = lineWidth;
    context.lineCap = kind > 0 ? 'square' : 'butt';
    context.strokeStyle = colour;
    context.stroke();
  }
});

namespace {

// As the WebGL painter: room for outlines of up to 64 corners.
constexpr int32_t discCornerRoom = 64;
constexpr int32_t partHeader = 7;
constexpr int32_t floatRoom =
    4 * partHeader + 2 * (maxParticleCount * discCornerRoom + 2 * maxCurveVertices + 2 + 4 * barsDrawn);
float packed[floatRoom];

enum class Kind { buttLines = 0, squareLines = 1, fill = 2 };

class Packer {
 public:
  Packer(int32_t width, int32_t height) : width_(width), height_(height) {}

  int32_t size() const { return n_; }

  // A part's header; its shape count is filled in by end().
  void begin(Kind kind, const FrameColour& colour, double lineWidth, int32_t corners) {
    header_ = n_;
    const float header[partHeader] = {static_cast<float>(kind),
                                      colour.red,
                                      colour.green,
                                      colour.blue,
                                      static_cast<float>(lineWidth),
                                      0.0f,
                                      static_cast<float>(corners)};
    for (float value : header) packed[n_++] = value;
    shapes_ = 0;
  }
  void end() { packed[header_ + 5] = static_cast<float>(shapes_); }

  // A shape, from window coordinates, if all its corners are finite.
  void shape(const FramePoint* corners, int32_t count) {
    for (int32_t k = 0; k < count; k++)
      if (!std::isfinite(corners[k].x) || !std::isfinite(corners[k].y)) return;
    for (int32_t k = 0; k < count; k++) {
      packed[n_++] = static_cast<float>((static_cast<double>(corners[k].x) + 1.0) * 0.5 * width_);
      packed[n_++] = static_cast<float>((1.0 - static_cast<double>(corners[k].y)) * 0.5 * height_);
    }
    shapes_++;
  }

 private:
  int32_t width_;
  int32_t height_;
  int32_t n_ = 0;
  int32_t header_ = 0;
  int32_t shapes_ = 0;
};

// Each segment of a strip, as a shape of its own.
void packSegments(Packer& p, const FramePoint* points, int32_t count) {
  for (int32_t k = 0; k + 1 < count; k++) {
    p.shape(points + k, 2);
  }
}

}  // namespace

bool preparePagePainter2d(const char* canvasSelector) { return openContext2d(canvasSelector) != 0; }

void paintPageFrame2d(const FrameDescription& frame, int32_t width, int32_t height) {
  const DiscOutline& outline = particleDiscOutline();
  // The outline of a 15-slice sphere has 15 corners; the room above is for 64.
  if (outline.count > discCornerRoom) std::abort();
  const double scale = pageScale(width, height);
  const bool wide = scale > 1.0;
  const Kind lines = wide ? Kind::squareLines : Kind::buttLines;
  const double lineWidth = wide ? scale : 1.0;

  // In the window's order: each part covers what was drawn before it.
  Packer p(width, height);
  p.begin(lines, frame.curveColour, lineWidth, 2);
  packSegments(p, frame.curve, frame.curveVertexCount);
  p.end();

  p.begin(Kind::fill, frame.discColour, 0.0, outline.count);
  for (int32_t i = 0; i < frame.discCount; i++) {
    const FramePoint centre = frame.discs[i];
    FramePoint corners[discCornerRoom];
    for (int32_t k = 0; k < outline.count; k++)
      corners[k] = {centre.x + outline.corners[k].x, centre.y + outline.corners[k].y};
    p.shape(corners, outline.count);
  }
  p.end();

  p.begin(lines, frame.baseLineColour, lineWidth, 2);
  packSegments(p, frame.baseLine, 2);
  p.end();

  p.begin(Kind::fill, frame.barColour, 0.0, 4);
  for (int32_t i = 0; i < barsDrawn; i++) {
    const FrameBar& b = frame.bars[i];
    const FramePoint corners[4] = {
        {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}, {b.left, b.top}};
    p.shape(corners, 4);
  }
  p.end();

  drawFrame2d(packed, p.size(), width, height);
  paintPageTexts(frame, width, height);
}
