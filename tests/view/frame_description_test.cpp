#include "view/frame_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "frame/program.h"
#include "simulation/golden_scripts.h"
#include "simulation/parameters.h"
#include "simulation/reference_model.h"

namespace {

// The curve's strip at every well count setWellCount allows: it fits the description's room,
// and the description holds all of it.
TEST(FrameDescription, TheCurveFitsItsRoomAtEveryWellCount) {
  State s;
  const auto frame = std::make_unique<core::Frame>();
  for (int32_t wells = 0; wells <= maxWellCount; wells++) {
    setWellCount(s, wells);
    const CurveSpan shown = shownCurvePoints(s);
    const int32_t points = shown.last < shown.first ? 0 : shown.last - shown.first + 1;
    ASSERT_LE(points, maxCurveVertices) << wells << " wells";
    core::frame(s, *frame);
    EXPECT_EQ(frame->description.curveVertexCount, points) << wells << " wells";
  }
}

// Frames against the plain reference's frame, every float to the bit, and the state after
// them. golden::play keeps one frame from the first to the last, as the window does, so each
// frame may keep the curve of the frame before; the reference computes every frame afresh.
struct FrameCase {
  const char* name;
  const char* script;  // golden script letters: p place, f frame, s step, others keys
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

void expectFramesOfTheReference(const FrameCase& c) {
  State state;
  reference::Model model;
  std::ostringstream console;  // the echoes are tested with the keys
  const golden::Played played = golden::play({{c.script, 1}}, state, model, console);
  EXPECT_GT(played.frames, 0);
  for (const std::string& difference : played.frameDifferences) ADD_FAILURE() << difference;
  golden::compareWithReference(state, model, [](const char* name, int32_t i) {
    ADD_FAILURE() << name << "[" << i << "] differs from the reference";
  });
}

// The states the golden runs do not reach.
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
  expectFramesOfTheReference(GetParam());
}

INSTANTIATE_TEST_SUITE_P(States, FrameAgainstReference, ::testing::ValuesIn(frameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// A landscape that comes back to one an earlier frame showed, with frames between: the curve
// the frames keep must follow each input it depends on, back and forth. No key brings back
// the offsets R replaced, so R has no row here.
const FrameCase returnCases[] = {
    {"DepthUpAndDown", "p f V f v f"},            // dips, then the flat curve of depth 0 again
    {"DepthTwiceUpOnceDown", "p f V f V f v f"},  // depth 1, 2, then 1 again
    {"DepthBelowZeroAndBack", "p f v f V f"},     // bumps, then flat again
    {"WellsHalvedAndDoubled", "p f RVV f m f M f"},
    {"WellsDoubledAndHalved", "p f RVV f M f m f"},
    {"OneWellAndBack", "p f RVV f mm f M f"},    // one well sums none: flat, then two wells
    {"NoiseAlone", "p f VV f D f d f"},          // the curve stays; the ratio changes
    {"ParticlesAlone", "p f VV f nnn f NNN f"},  // the curve stays; the particles change
};

class CurveKeptBetweenFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CurveKeptBetweenFrames, FollowsAReturnToAnEarlierLandscape) { expectFramesOfTheReference(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Returns, CurveKeptBetweenFrames, ::testing::ValuesIn(returnCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

bool flat(const FrameDescription& d, float height) {
  for (int32_t n = 0; n < d.curveVertexCount; n++) {
    if (d.curve[n].y != height) return false;
  }
  return true;
}

// V then v with one frame kept throughout: the wells' dips, then the flat line of depth 0
// at the height of potential 0, exactly as the start showed it.
TEST(CurveKeptBetweenFrames, DepthBackToZeroGivesTheFlatCurveAgain) {
  State s;
  const auto frame = std::make_unique<core::Frame>();
  std::ostringstream console;
  core::start(s);
  const float zeroHeight = screenHeight(s, 0.0);
  core::frame(s, *frame);
  ASSERT_GT(frame->description.curveVertexCount, 900);
  EXPECT_TRUE(flat(frame->description, zeroHeight)) << "the start's curve";
  core::key(s, 'V', console);
  core::frame(s, *frame);
  EXPECT_FALSE(flat(frame->description, zeroHeight)) << "the curve of depth 1 has no dips";
  core::key(s, 'v', console);
  core::frame(s, *frame);
  EXPECT_TRUE(flat(frame->description, zeroHeight)) << "depth 0 again, and the dips stayed";
}

}  // namespace
