// Shapes the browser's OpenGL emulation lacks: GLUT's solid sphere and GL_POLYGON.

#include <GL/glut.h>

#include <cmath>

namespace {

// The native sphere's facets: a fan at each pole, a band of quads for each stack between,
// each quad as two triangles. With the default state (no depth test, no lighting) they draw
// the same flat disc in the current colour.
constexpr int maxSlices = 64;
constexpr int maxStacks = 64;
constexpr int maxVertices = maxSlices * maxStacks * 6;
float sphereVertices[maxVertices * 3];
int sphereVertexCount = 0;
double builtRadius = -1.0;
int builtSlices = 0;
int builtStacks = 0;

void buildSphere(double radius, int slices, int stacks) {
  int n = 0;
  auto point = [&](int stack, int slice) {
    const double polar = M_PI * stack / stacks;
    const double around = 2.0 * M_PI * slice / slices;
    sphereVertices[n++] = static_cast<float>(radius * std::sin(polar) * std::cos(around));
    sphereVertices[n++] = static_cast<float>(radius * std::sin(polar) * std::sin(around));
    sphereVertices[n++] = static_cast<float>(radius * std::cos(polar));
  };
  for (int stack = 0; stack < stacks; stack++) {
    for (int slice = 0; slice < slices; slice++) {
      if (stack > 0) {
        point(stack, slice);
        point(stack + 1, slice);
        point(stack, slice + 1);
      }
      if (stack < stacks - 1) {
        point(stack, slice + 1);
        point(stack + 1, slice);
        point(stack + 1, slice + 1);
      }
    }
  }
  sphereVertexCount = n / 3;
  builtRadius = radius;
  builtSlices = slices;
  builtStacks = stacks;
}

}  // namespace

extern "C" {

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
  if (slices < 2 || stacks < 2) return;
  if (slices > maxSlices) slices = maxSlices;
  if (stacks > maxStacks) stacks = maxStacks;
  if (radius != builtRadius || slices != builtSlices || stacks != builtStacks)
    buildSphere(radius, slices, stacks);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, sphereVertices);
  glDrawArrays(GL_TRIANGLES, 0, sphereVertexCount);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void __real_glBegin(GLenum mode);

// A convex polygon (the program's bars) is the same area as a fan from its first vertex.
void __wrap_glBegin(GLenum mode) { __real_glBegin(mode == GL_POLYGON ? GL_TRIANGLE_FAN : mode); }

}  // extern "C"
