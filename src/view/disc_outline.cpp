#include "view/disc_outline.h"

#include <cmath>

namespace {

// freeglut's circle table: n samples of sine and cosine around a circle (half a circle when
// asked), the angle step computed in float and each value from the double library functions,
// rounded to float. A negative n runs the circle the other way.
void circleTable(float* sines, float* cosines, int32_t n, bool halfCircle) {
  const int32_t size = n < 0 ? -n : n;
  const float angle = (halfCircle ? 1 : 2) * static_cast<float>(M_PI) / static_cast<float>(n == 0 ? 1 : n);
  sines[0] = 0.0f;
  cosines[0] = 1.0f;
  for (int32_t i = 1; i < size; i++) {
    // The float step times i, widened to double as C does for sin and cos.
    const double at = static_cast<double>(angle * static_cast<float>(i));
    sines[i] = static_cast<float>(std::sin(at));
    cosines[i] = static_cast<float>(std::cos(at));
  }
  sines[size] = sines[0];
  cosines[size] = cosines[0];
}

float cross(const SphereVertex& o, const SphereVertex& a, const SphereVertex& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool before(const SphereVertex& a, const SphereVertex& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Andrew's monotone chain over the vertices' (x, y).
DiscOutline findOutline() {
  SphereVertex sorted[particleSphereVertices];
  generateParticleSphere(sorted);
  // Insertion sort: 212 points, once.
  for (int32_t i = 1; i < particleSphereVertices; i++) {
    const SphereVertex key = sorted[i];
    int32_t j = i - 1;
    for (; j >= 0 && before(key, sorted[j]); j--) sorted[j + 1] = sorted[j];
    sorted[j + 1] = key;
  }
  SphereVertex hull[2 * particleSphereVertices];
  int32_t k = 0;
  for (int32_t i = 0; i < particleSphereVertices; i++) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0.0f) k--;
    hull[k++] = sorted[i];
  }
  for (int32_t i = particleSphereVertices - 2, lower = k + 1; i >= 0; i--) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0.0f) k--;
    hull[k++] = sorted[i];
  }
  DiscOutline outline{};
  // The chain ends where it began.
  outline.count = k - 1;
  for (int32_t i = 0; i < outline.count; i++) outline.corners[i] = hull[i];
  return outline;
}

}  // namespace

void generateParticleSphere(SphereVertex (&vertices)[particleSphereVertices]) {
  // glutSolidSphere takes its radius as a double and builds the sphere in float.
  const float radius = static_cast<float>(particleRadius);
  float sines1[particleSlices + 1];
  float cosines1[particleSlices + 1];
  float sines2[particleStacks + 1];
  float cosines2[particleStacks + 1];
  circleTable(sines1, cosines1, -particleSlices, false);
  circleTable(sines2, cosines2, particleStacks, true);
  int32_t n = 0;
  vertices[n++] = {0.0f, 0.0f, radius};
  for (int32_t stack = 1; stack < particleStacks; stack++) {
    for (int32_t slice = 0; slice < particleSlices; slice++) {
      const float x = cosines1[slice] * sines2[stack];
      const float y = sines1[slice] * sines2[stack];
      const float z = cosines2[stack];
      vertices[n++] = {x * radius, y * radius, z * radius};
    }
  }
  vertices[n] = {0.0f, 0.0f, -radius};
}

const DiscOutline& particleDiscOutline() {
  static const DiscOutline outline = findOutline();
  return outline;
}
