// The page's painter: a FrameDescription drawn with WebGL 1 (OpenGL ES 2.0 through
// emscripten's GLES2 calls), at any target size in pixels.
//
// Supports:
//  - the curve as a line strip and the base line as a line, 1 pixel wide at a scale of 1 (as
//    the window draws them); above that as quads of the scaled width with square ends, since
//    WebGL draws no line wider than 1 pixel;
//  - the discs as the sphere's outline (particleDiscOutline), each corner translated in float
//    as the window's glTranslatef does: the clip coordinate is centre + corner;
//  - the bars as the two triangles the window's GL_POLYGON is split into (a fan from its first
//    vertex);
//  - the three texts on the 2D layer over the canvas, in the page's own font (page_texts.h).
// Leaves out:
//  - the bitmap font of the window's toolkit: the letters are the page's font (Helvetica's
//    metrics), not Helvetica bitmaps;
//  - z: every vertex is drawn at depth 0 (the frame never enables the depth test);
//  - the canvases' sizes in CSS pixels and the buffer swap (the browser shows the canvas after
//    the animation frame).

#include "web/page_painter.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "view/disc_outline.h"
#include "web/page_texts.h"

namespace {

// The sphere's outline has 15 corners; room for 64 keeps every disc index within 16 bits.
constexpr int32_t discCornerRoom = 64;
static_assert(maxParticleCount * discCornerRoom <= 65536, "disc indices are 16-bit");
constexpr int32_t discIndexRoom = maxParticleCount * 3 * (discCornerRoom - 2);
// A line as a quad is two triangles.
constexpr int32_t verticesPerWideLine = 6;
constexpr int32_t vertexRoom = maxParticleCount * discCornerRoom + verticesPerWideLine * maxCurveVertices +
                               verticesPerWideLine + 6 * barsDrawn;

// The frame's vertices, discs first (their indices start at 0), then the curve, the base line
// and the bars: filled anew each frame and handed over in one upload.
FramePoint vertices[vertexRoom];
GLushort discIndices[discIndexRoom];

struct Part {
  GLenum mode;
  int32_t first;
  int32_t count;
};

struct Gl {
  bool ready = false;
  GLuint program = 0;
  GLint colour = -1;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  int32_t discCorners = 0;
};
Gl gl;

// A shader, or 0 with the compiler's log on standard error, which the page shows.
GLuint compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  char log[512] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  std::fprintf(stderr, "El dibujo con WebGL no funciona: el sombreador %s no compila: %s\n",
               kind == GL_VERTEX_SHADER ? "de vértices" : "de fragmentos", log);
  glDeleteShader(shader);
  return 0;
}

// The program, the buffers and the discs' fan indices, made once.
bool prepare() {
  const char* vertexSource =
      "attribute vec2 position;\n"
      "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
  const char* fragmentSource =
      "precision mediump float;\n"
      "uniform vec3 colour;\n"
      "void main() { gl_FragColor = vec4(colour, 1.0); }\n";
  const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (vertexShader == 0 || fragmentShader == 0) return false;
  gl.program = glCreateProgram();
  glAttachShader(gl.program, vertexShader);
  glAttachShader(gl.program, fragmentShader);
  glBindAttribLocation(gl.program, 0, "position");
  glLinkProgram(gl.program);
  GLint linked = GL_FALSE;
  glGetProgramiv(gl.program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[512] = {};
    glGetProgramInfoLog(gl.program, sizeof log, nullptr, log);
    std::fprintf(stderr, "El dibujo con WebGL no funciona: el programa de sombreadores no enlaza: %s\n", log);
    return false;
  }
  gl.colour = glGetUniformLocation(gl.program, "colour");

  const DiscOutline& outline = particleDiscOutline();
  // The outline of a 15-slice sphere has 15 corners; the room above is for 64.
  if (outline.count > discCornerRoom) std::abort();
  gl.discCorners = outline.count;
  int32_t n = 0;
  for (int32_t disc = 0; disc < maxParticleCount; disc++) {
    const int32_t base = disc * gl.discCorners;
    for (int32_t k = 1; k + 1 < gl.discCorners; k++) {
      discIndices[n++] = static_cast<GLushort>(base);
      discIndices[n++] = static_cast<GLushort>(base + k);
      discIndices[n++] = static_cast<GLushort>(base + k + 1);
    }
  }
  glGenBuffers(1, &gl.vertexBuffer);
  glGenBuffers(1, &gl.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * n), discIndices,
               GL_STATIC_DRAW);
  // The window's clear colour (its scene's white).
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  gl.ready = true;
  return true;
}

// Fills the frame's vertices for a target of width x height pixels, lines lineWidth pixels
// wide: thin lines (lineWidth <= 1) as GL lines, wider ones as quads.
class Vertices {
 public:
  Vertices(int32_t width, int32_t height, double lineWidth)
      : width_(width), height_(height), halfWidth_(lineWidth / 2.0), wide_(lineWidth > 1.0) {}

  int32_t size() const { return n_; }

  Part discs(const FrameDescription& frame, int32_t corners) {
    const DiscOutline& outline = particleDiscOutline();
    for (int32_t i = 0; i < frame.discCount; i++) {
      const FramePoint centre = frame.discs[i];
      for (int32_t k = 0; k < corners; k++)
        vertices[n_++] = {centre.x + outline.corners[k].x, centre.y + outline.corners[k].y};
    }
    return {GL_TRIANGLES, 0, frame.discCount * 3 * (corners - 2)};
  }

  Part strip(const FramePoint* points, int32_t count) {
    const int32_t first = n_;
    if (!wide_) {
      for (int32_t k = 0; k < count; k++) vertices[n_++] = points[k];
      return {GL_LINE_STRIP, first, n_ - first};
    }
    for (int32_t k = 0; k + 1 < count; k++) quad(points[k], points[k + 1]);
    return {GL_TRIANGLES, first, n_ - first};
  }

  Part line(const FramePoint& from, const FramePoint& to) {
    const FramePoint ends[2] = {from, to};
    Part part = strip(ends, 2);
    if (!wide_) part.mode = GL_LINES;
    return part;
  }

  Part bars(const FrameBar* bars, int32_t count) {
    const int32_t first = n_;
    for (int32_t i = 0; i < count; i++) {
      const FrameBar& b = bars[i];
      const FramePoint corners[4] = {
          {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}, {b.left, b.top}};
      triangles(corners);
    }
    return {GL_TRIANGLES, first, n_ - first};
  }

 private:
  // A convex quad as the fan (0, 1, 2), (0, 2, 3).
  void triangles(const FramePoint (&c)[4]) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) vertices[n_++] = c[k];
  }

  // The segment from a to b as a quad halfWidth_ pixels to each side of it and past each end,
  // worked out in pixels so that the width is the same in every direction.
  void quad(const FramePoint& a, const FramePoint& b) {
    const double ax = (a.x + 1.0) * 0.5 * width_;
    const double ay = (a.y + 1.0) * 0.5 * height_;
    const double bx = (b.x + 1.0) * 0.5 * width_;
    const double by = (b.y + 1.0) * 0.5 * height_;
    const double length = std::hypot(bx - ax, by - ay);
    // A segment of no length draws nothing, as a GL line does; one with an end at infinity is
    // left out rather than drawn as a quad of no defined direction.
    if (!(length > 0.0) || !std::isfinite(length)) return;
    const double alongX = (bx - ax) / length * halfWidth_;
    const double alongY = (by - ay) / length * halfWidth_;
    const double acrossX = -alongY;
    const double acrossY = alongX;
    const auto point = [this](double x, double y) {
      return FramePoint{static_cast<float>(x / width_ * 2.0 - 1.0),
                        static_cast<float>(y / height_ * 2.0 - 1.0)};
    };
    const FramePoint corners[4] = {point(ax - alongX + acrossX, ay - alongY + acrossY),
                                   point(ax - alongX - acrossX, ay - alongY - acrossY),
                                   point(bx + alongX - acrossX, by + alongY - acrossY),
                                   point(bx + alongX + acrossX, by + alongY + acrossY)};
    triangles(corners);
  }

  int32_t width_;
  int32_t height_;
  double halfWidth_;
  bool wide_;
  int32_t n_ = 0;
};

void setColour(const FrameColour& c) { glUniform3f(gl.colour, c.red, c.green, c.blue); }

void drawPart(const FrameColour& colour, const Part& part) {
  if (part.count <= 0) return;
  setColour(colour);
  glDrawArrays(part.mode, part.first, part.count);
}

}  // namespace

bool preparePagePainter() { return gl.ready || prepare(); }

void paintPageFrame(const FrameDescription& frame, int32_t width, int32_t height) {
  if (!gl.ready) return;
  Vertices v(width, height, pageScale(width, height));
  const Part discs = v.discs(frame, gl.discCorners);
  const Part curve = v.strip(frame.curve, frame.curveVertexCount);
  const Part baseLine = v.line(frame.baseLine[0], frame.baseLine[1]);
  const Part bars = v.bars(frame.bars, barsDrawn);

  glViewport(0, 0, width, height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(gl.program);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(FramePoint) * v.size()), vertices,
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FramePoint), nullptr);

  // In the window's order: each part covers what was drawn before it.
  drawPart(frame.curveColour, curve);
  if (discs.count > 0) {
    setColour(frame.discColour);
    glDrawElements(GL_TRIANGLES, discs.count, GL_UNSIGNED_SHORT, nullptr);
  }
  drawPart(frame.baseLineColour, baseLine);
  drawPart(frame.barColour, bars);
  paintPageTexts(frame, width, height);
}
