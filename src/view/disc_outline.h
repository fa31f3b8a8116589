#pragma once

#include <cstdint>

// What a particle's sphere shows. The frame draws each particle as glutSolidSphere(0.015, 15,
// 15) would, with no depth test, lighting or culling and one colour: all that shows of it is
// the region its facets cover, the convex hull of its vertices projected onto the screen.
// The painters draw that region as one triangle fan over the hull's corners, which are some
// of the very vertices freeglut generates, so under the same translation they land where the
// sphere's own corners land.

constexpr double particleRadius = 0.015;
constexpr int32_t particleSlices = 15;
constexpr int32_t particleStacks = 15;
// freeglut's sphere: a vertex at each pole and a ring of slices on every stack between.
constexpr int32_t particleSphereVertices = particleSlices * (particleStacks - 1) + 2;

struct SphereVertex {
  float x, y, z;
};

// The sphere's vertices in freeglut 3.4's order and float arithmetic.
void generateParticleSphere(SphereVertex (&vertices)[particleSphereVertices]);

// The hull's corners, counter-clockwise on the screen (x to the right, y up), starting at the
// lowest x; a corner that lies on the segment between its neighbours is left out.
struct DiscOutline {
  int32_t count;
  SphereVertex corners[particleSphereVertices];
};

// Found once, on first use; nothing is allocated.
const DiscOutline& particleDiscOutline();
