#include "view/frame_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "simulation/golden_scripts.h"
#include "simulation/parameters.h"
#include "simulation/reference_model.h"
#include "support/headless_frame.h"

namespace {

// The curve's strip at every well count setWellCount allows: it fits the description's room,
// and the description holds all of it.
TEST(FrameDescription, TheCurveFitsItsRoomAtEveryWellCount) {
  for (int32_t wells = 0; wells <= maxWellCount; wells++) {
    setWellCount(wells);
    const CurveSpan shown = shownCurvePoints();
    const int32_t points = shown.last < shown.first ? 0 : shown.last - shown.first + 1;
    ASSERT_LE(points, maxCurveVertices) << wells << " wells";
    EXPECT_EQ(buildHeadlessFrame().curveVertexCount, points) << wells << " wells";
  }
}

// Frames in the states the golden runs do not reach, each against the plain reference's frame,
// every float to the bit, and the state after them.
struct FrameCase {
  const char* name;
  const char* script;  // golden script letters: p place, f frame, s step, others keys
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const FrameCase frameCases[] = {
    {"NoWells", "p f DDVV sf sf mmm f sf sf"},  // no curve, abscissas not finite
    {"ThousandTwentyFourWells", "p f MMMMMMMMVVD sf sf sf"},
    {"NoParticles", "p f VD nnnn sf sf"},  // the sums of the curve's last point
    {"NegativeParticles", "p f MVD nnnnnn sf sf mm f"},
    {"BumpsAndNegativeNoise", "p f vvvd sf sf DDD sf"},  // ratio below zero, noise not a number
    {"ThousandParticlesRedRatio", "p f NNNNNNNNNNNNNNNN VVDDDDD sf sf sf"},
    {"BarsBeyondTheWindow", "p s s s s s s f sf"},  // counts of several steps, above the top
    {"TwoFramesWithoutAStep", "p f DDVV sf f f"},   // the second frame's bars are all empty
};

class FrameAgainstReference : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameAgainstReference, EveryFloatAndTheStateAreTheReferences) {
  std::cout.setstate(std::ios::badbit);  // the echoes are tested with the keys
  reference::Model model;
  const golden::Played played = golden::play({{GetParam().script, 1}}, model);
  std::cout.clear();
  EXPECT_GT(played.frames, 0);
  for (const std::string& difference : played.frameDifferences) ADD_FAILURE() << difference;
  golden::compareWithReference(model, [](const char* name, int32_t i) {
    ADD_FAILURE() << name << "[" << i << "] differs from the reference";
  });
}

INSTANTIATE_TEST_SUITE_P(States, FrameAgainstReference, ::testing::ValuesIn(frameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
