#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/parameters.h"
#include "simulation/time_step.h"
#include "view/frame_description.h"
#include "view/gl_window.h"
#include "view/window_painter.h"

// Each disc drawn as one fan over the sphere's outline against the sphere itself, drawn by the
// real freeglut and Mesa: the same frame painted both ways must give the same pixels.

namespace {

void paintSphere() { glutSolidSphere(0.015, 15, 15); }

class DiscOutline : public GlWindow {
 protected:
  // The description of a frame of the state as it stands, to paint or to change.
  FrameDescription& describedFrame() {
    core::frame(state, *frame);
    return frame->description;
  }

  // The frame painted with spheres, then with the outline; both read back from the buffer.
  void expectSamePixels(const FrameDescription& frame, const std::string& what) {
    paintFrame(frame, paintSphere);
    const Image spheres = readBackBuffer();
    paintFrame(frame);
    const Image outlines = readBackBuffer();
    int differing = 0;
    for (int r = 0; r < 300; r++) {
      for (int c = 0; c < 300; c++) {
        if (spheres.at(c, r) == outlines.at(c, r) || differing++ >= 5) continue;
        ADD_FAILURE() << what << ": pixel " << c << "," << r << " is 0x" << std::hex << outlines.at(c, r)
                      << " where the sphere gives 0x" << spheres.at(c, r);
      }
    }
    EXPECT_EQ(differing, 0) << what;
    // The discs must be there to compare at all.
    if (frame.discCount > 0) {
      EXPECT_GT(spheres.count(blue, 0, 299, 0, 299), 0) << what;
    }
  }
};

// Random centres over the window and a little past its edges, in frames of 1000 discs.
TEST_F(DiscOutline, ThousandsOfRandomCentres) {
  FrameDescription& frame = describedFrame();
  std::mt19937 random(20261224);
  std::uniform_real_distribution<float> across(-1.05f, 1.05f);
  for (int round = 0; round < 6; round++) {
    frame.discCount = maxParticleCount;
    for (FramePoint& centre : frame.discs) centre = {across(random), across(random)};
    expectSamePixels(frame, "round " + std::to_string(round));
  }
}

// Centres on the window's edges and corners, on pixel centres and pixel edges, half past the
// edges, far outside, and not finite (the abscissas at zero wells).
TEST_F(DiscOutline, CentresOnAndPastTheEdges) {
  FrameDescription& frame = describedFrame();
  std::vector<FramePoint> centres;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float x : {-1.0f, 1.0f, -1.01f, 1.01f, -0.99f, 0.99f}) {
    for (float y : {-1.0f, 1.0f, 0.0f, 0.5f, -1.01f, 1.01f}) centres.push_back({x, y});
  }
  // Pixel edges lie at n / 150 - 1 and pixel centres half a pixel on.
  for (int n = 0; n <= 300; n += 7) {
    const float edge = static_cast<float>(n / 150.0 - 1.0);
    const float middle = static_cast<float>((n + 0.5) / 150.0 - 1.0);
    centres.push_back({edge, middle});
    centres.push_back({middle, edge});
    centres.push_back({edge, edge});
  }
  for (FramePoint far : {FramePoint{5.0f, 0.2f}, {-0.3f, -7.0f}, {inf, 0.1f}, {-inf, 0.1f}, {nan, 0.2f}}) {
    centres.push_back(far);
  }
  frame.discCount = static_cast<int32_t>(centres.size());
  for (int32_t i = 0; i < frame.discCount; i++) frame.discs[i] = centres[static_cast<size_t>(i)];
  expectSamePixels(frame, "edge centres");
}

// Frames the program builds: particles spread by noise over the wells, 1 to 1000 of them.
struct CountCase {
  int32_t particles;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.particles << " particles"; }

class DiscOutlineInFrames : public DiscOutline, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DiscOutlineInFrames, SameAsTheSpheres) {
  placeParticles(state);
  setParticleCount(state, GetParam().particles);
  setWellDepth(state, 2.0);
  setNoiseLevel(state, 1.2);
  for (int32_t s = 0; s < 200; s++) {
    stepSimulation(state);
    writeFrame(state, frame->readings);
  }
  expectSamePixels(describedFrame(), std::to_string(GetParam().particles) + " particles");
}

INSTANTIATE_TEST_SUITE_P(Counts, DiscOutlineInFrames,
                         ::testing::Values(CountCase{0}, CountCase{1}, CountCase{200}, CountCase{1000}),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                           return std::to_string(info.param.particles) + "Particles";
                         });

}  // namespace
