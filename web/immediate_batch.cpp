// Immediate mode for the browser's OpenGL emulation. Each glVertex3f there is a call out of
// WebAssembly and each solid sphere a draw of its own, which at 1000 particles or 1024
// wells costs far more than a frame has. So the vertices of a glBegin/glEnd pair are
// collected here and drawn from one array, and the spheres are transformed here and drawn
// many in one array. The emulation lacks GL_POLYGON and glutSolidSphere; both are made of
// what it has.

#include "web/immediate_batch.h"

#include <GL/glut.h>

#include <cmath>

// The emulation's own calls that the wrappers below still pass on to (glBegin and glEnd are
// not passed on: their vertices are drawn from an array).
extern "C" {
void __real_glColor3f(GLfloat red, GLfloat green, GLfloat blue);
void __real_glMatrixMode(GLenum mode);
void __real_glFlush();
}

namespace {

float colour[3] = {1.0f, 1.0f, 1.0f};  // OpenGL's initial current colour
GLenum matrixMode = GL_MODELVIEW;      // the current matrix, as the program last chose it

// Draws count vertices of size floats each with the matrices as they are. The stride is
// given, not 0: the emulation takes 0 for a layout it must copy vertex by vertex.
void drawArray(GLenum mode, const float* vertices, int size, int count) {
  if (count == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(size, GL_FLOAT, size * static_cast<int>(sizeof(float)), vertices);
  glDrawArrays(mode, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// --- glBegin ... glEnd

constexpr int primitiveCapacity = 1 << 20;  // vertices; the curve at 1024 wells has 819 200
float primitive[primitiveCapacity * 3];
int primitiveCount = 0;
GLenum primitiveMode = GL_POINTS;
bool insidePrimitive = false;

// Draws what a full array holds and keeps what the rest of the primitive still needs: a
// strip goes on from its last vertex, a fan from its first and last, a list keeps the
// vertices of its unfinished primitive.
void drawFullPrimitive() {
  int drawn = primitiveCount;
  int keepFirst = 0;
  int keepLast = 0;
  switch (primitiveMode) {
    case GL_LINE_STRIP:
      keepLast = 1;
      break;
    case GL_TRIANGLE_STRIP:
      keepLast = 2;
      break;
    case GL_TRIANGLE_FAN:
      keepFirst = 1;
      keepLast = 1;
      break;
    case GL_LINES:
      drawn -= drawn % 2;
      break;
    case GL_TRIANGLES:
      drawn -= drawn % 3;
      break;
    default:
      break;
  }
  drawArray(primitiveMode, primitive, 3, drawn);
  float kept[3 * 3];
  int n = 0;
  for (int i = 0; i < keepFirst; i++, n++) {
    for (int c = 0; c < 3; c++) kept[3 * n + c] = primitive[3 * i + c];
  }
  for (int i = drawn - keepLast; i < primitiveCount; i++, n++) {
    for (int c = 0; c < 3; c++) kept[3 * n + c] = primitive[3 * i + c];
  }
  for (int i = 0; i < 3 * n; i++) primitive[i] = kept[i];
  primitiveCount = n;
}

// --- spheres

// The native sphere: its poles and a ring of slices for each stack between. Its facets (a
// fan at each pole, a band of quads between) form a convex solid, and with the default state
// (no depth test, no lighting, one colour) all that shows of it is the region the facets
// cover on the screen: the convex hull of its projected vertices. That outline is drawn as
// one fan, the same pixels as every facet drawn one over another, at a fraction of the
// triangles.
constexpr int maxSlices = 64;
constexpr int maxStacks = 64;
constexpr int maxSphereVertices = maxSlices * (maxStacks - 1) + 2;
float sphereModel[maxSphereVertices * 3];
int sphereVertexCount = 0;
double builtRadius = -1.0;
int builtSlices = 0;
int builtStacks = 0;

void buildSphere(double radius, int slices, int stacks) {
  int n = 0;
  auto point = [&](double polar, double around) {
    sphereModel[n++] = static_cast<float>(radius * std::sin(polar) * std::cos(around));
    sphereModel[n++] = static_cast<float>(radius * std::sin(polar) * std::sin(around));
    sphereModel[n++] = static_cast<float>(radius * std::cos(polar));
  };
  point(0.0, 0.0);
  for (int stack = 1; stack < stacks; stack++) {
    for (int slice = 0; slice < slices; slice++) point(M_PI * stack / stacks, 2.0 * M_PI * slice / slices);
  }
  point(M_PI, 0.0);
  sphereVertexCount = n / 3;
  builtRadius = radius;
  builtSlices = slices;
  builtStacks = stacks;
}

// The outline as indices into sphereModel, counter-clockwise on the screen, for the linear
// part of the matrices it was found with: another sphere under the same linear part is the
// same outline moved, so only the first of a frame's spheres looks for it.
int outline[maxSphereVertices];
int outlineCount = 0;
float outlineMatrix[16];
bool outlineKnown = false;

struct ScreenPoint {
  float x, y;
  int index;
};
ScreenPoint projected[maxSphereVertices];

float cross(const ScreenPoint& o, const ScreenPoint& a, const ScreenPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain over the projected vertices (an insertion sort: at most a few
// thousand points, and only once per frame).
void findOutline(const float* matrix) {
  for (int v = 0; v < sphereVertexCount; v++) {
    const float* p = sphereModel + 3 * v;
    projected[v] = {matrix[0] * p[0] + matrix[4] * p[1] + matrix[8] * p[2],
                    matrix[1] * p[0] + matrix[5] * p[1] + matrix[9] * p[2], v};
  }
  for (int i = 1; i < sphereVertexCount; i++) {
    const ScreenPoint key = projected[i];
    int j = i - 1;
    while (j >= 0 && (projected[j].x > key.x || (projected[j].x == key.x && projected[j].y > key.y))) {
      projected[j + 1] = projected[j];
      j--;
    }
    projected[j + 1] = key;
  }
  static ScreenPoint hull[2 * maxSphereVertices];
  int k = 0;
  for (int i = 0; i < sphereVertexCount; i++) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], projected[i]) <= 0.0f) k--;
    hull[k++] = projected[i];
  }
  for (int i = sphereVertexCount - 2, lower = k + 1; i >= 0; i--) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], projected[i]) <= 0.0f) k--;
    hull[k++] = projected[i];
  }
  outlineCount = k > 1 ? k - 1 : k;
  for (int i = 0; i < outlineCount; i++) outline[i] = hull[i].index;
  for (int i = 0; i < 16; i++) outlineMatrix[i] = matrix[i];
  outlineKnown = true;
}

bool sameLinearPart(const float* a, const float* b) {
  for (int i = 0; i < 16; i++) {
    if (i >= 12 && i != 15) continue;  // the translation column may differ
    if (a[i] != b[i]) return false;
  }
  return a[3] == 0.0f && a[7] == 0.0f && a[11] == 0.0f && a[15] == 1.0f;
}

// Triangles waiting to be drawn, in clip coordinates (x, y, z, w), since each sphere had its
// own matrices.
constexpr int batchCapacity = 1 << 18;
float sphereBatch[batchCapacity * 4];
int batchCount = 0;

void multiply(const float* a, const float* b, float* product) {
  for (int column = 0; column < 4; column++) {
    for (int row = 0; row < 4; row++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++) sum += a[4 * k + row] * b[4 * column + k];
      product[4 * column + row] = sum;
    }
  }
}

void bothMatrices(float* product) {
  float modelview[16];
  float projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  multiply(projection, modelview, product);
}

void transform(const float* matrix, const float* p, float* out) {
  for (int row = 0; row < 4; row++) {
    out[row] = matrix[row] * p[0] + matrix[4 + row] * p[1] + matrix[8 + row] * p[2] + matrix[12 + row];
  }
}

}  // namespace

const float* currentColour() { return colour; }

void flushPendingSpheres() {
  if (batchCount == 0) return;
  // The vertices are already through the matrices: draw them with identities.
  __real_glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  __real_glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  drawArray(GL_TRIANGLES, sphereBatch, 4, batchCount);
  glPopMatrix();
  __real_glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  __real_glMatrixMode(matrixMode);
  batchCount = 0;
}

extern "C" {

void __wrap_glBegin(GLenum mode) {
  flushPendingSpheres();
  // A convex polygon (the program's bars) covers the same area as a fan from its first vertex.
  primitiveMode = mode == GL_POLYGON ? GL_TRIANGLE_FAN : mode;
  primitiveCount = 0;
  insidePrimitive = true;
}

void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (!insidePrimitive) return;
  if (primitiveCount == primitiveCapacity) drawFullPrimitive();
  primitive[3 * primitiveCount] = x;
  primitive[3 * primitiveCount + 1] = y;
  primitive[3 * primitiveCount + 2] = z;
  primitiveCount++;
}

void __wrap_glEnd() {
  if (!insidePrimitive) return;
  insidePrimitive = false;
  drawArray(primitiveMode, primitive, 3, primitiveCount);
  primitiveCount = 0;
}

void __wrap_glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
  if (red != colour[0] || green != colour[1] || blue != colour[2]) flushPendingSpheres();
  colour[0] = red;
  colour[1] = green;
  colour[2] = blue;
  __real_glColor3f(red, green, blue);
}

void __wrap_glMatrixMode(GLenum mode) {
  matrixMode = mode;
  __real_glMatrixMode(mode);
}

void __wrap_glFlush() {
  flushPendingSpheres();
  __real_glFlush();
}

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
  if (slices < 3 || stacks < 2) return;
  if (slices > maxSlices) slices = maxSlices;
  if (stacks > maxStacks) stacks = maxStacks;
  if (radius != builtRadius || slices != builtSlices || stacks != builtStacks) {
    buildSphere(radius, slices, stacks);
    outlineKnown = false;
  }
  float both[16];
  bothMatrices(both);
  // Only for matrices without perspective (the outline would move with the position);
  // anything else is not drawn.
  if (!sameLinearPart(both, both)) return;
  if (!outlineKnown || !sameLinearPart(both, outlineMatrix)) findOutline(both);
  const int triangles = outlineCount - 2;
  if (triangles < 1) return;
  if (batchCount + 3 * triangles > batchCapacity) flushPendingSpheres();
  float first[4];
  float previous[4];
  transform(both, sphereModel + 3 * outline[0], first);
  transform(both, sphereModel + 3 * outline[1], previous);
  float* out = sphereBatch + 4 * batchCount;
  for (int i = 2; i < outlineCount; i++) {
    float next[4];
    transform(both, sphereModel + 3 * outline[i], next);
    for (int c = 0; c < 4; c++) {
      out[c] = first[c];
      out[4 + c] = previous[c];
      out[8 + c] = next[c];
      previous[c] = next[c];
    }
    out += 12;
  }
  batchCount += 3 * triangles;
}

}  // extern "C"
