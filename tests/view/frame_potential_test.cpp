#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/landscape.h"
#include "simulation/time_step.h"
#include "support/headless_frame.h"

// What a frame leaves of its potential work: the gradients of the particles in play, and
// potentialSum and gradientSum. The frame evaluates only the curve points it draws, but must
// leave what evaluating every one of them left: with no particle to overwrite them, the sums
// of the last curve point. (The window's display() builds the same frame, which
// view_display_state_test checks.)

namespace {

struct AfterFrameCase {
  const char* name;
  const char* keys;            // typed after the start; then steps at noise 0.8
  bool lastPointFelt = false;  // the last curve point's sums are not zero
};
void PrintTo(const AfterFrameCase& c, std::ostream* os) { *os << c.name; }

// nnnn leaves 0 particles, nnnnn -50. RRR draws offsets up to 1.5 away; at two wells the
// last curve point is 6 from a well, so its sums are not zero.
const AfterFrameCase afterFrameCases[] = {
    {"NoWells", "mmmVV"},
    {"NoWellsNoParticles", "mmmVVnnnn"},
    {"NoWellsNegativeParticles", "mmmVVnnnnn"},
    {"OneWell", "mmVV"},
    {"OneWellNoParticles", "mmVVnnnn"},
    {"OneWellNegativeParticles", "mmVVnnnnn"},
    {"TwoWellsNoParticles", "mRRRVVnnnn", true},
    {"TwoWellsNegativeParticles", "mRRRVVnnnnn", true},
    {"FourWells", "RRRVV"},
    {"FourWellsNoParticles", "RRRVVnnnn"},
    {"ThousandTwentyFourWells", "MMMMMMMMRRRVV"},
    {"ThousandTwentyFourWellsNoParticles", "MMMMMMMMRRRVVnnnn"},
    {"ThousandTwentyFourWellsNegativeParticles", "MMMMMMMMRRRVVnnnnn"},
};

// Values no evaluation here gives, so that sums the frame never writes show.
constexpr double untouchedPotential = 0.125;
constexpr double untouchedGradient = -0.375;
constexpr double untouchedEntry = 777.0;

struct Left {
  double potentialSum;
  double gradientSum;
  std::vector<double> gradients;  // every entry of the table
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void markUntouched() {
  potentialSum = untouchedPotential;
  gradientSum = untouchedGradient;
  for (int32_t i = 0; i < gradients.count; i++) gradients[i] = untouchedEntry;
}

Left whatIsLeft() {
  Left left{potentialSum, gradientSum, {}};
  for (int32_t i = 0; i < gradients.count; i++) left.gradients.push_back(gradients[i]);
  return left;
}

// The frame's potential work as the frame did it when it evaluated every curve point: each
// point from the first to the last, then each particle in play.
Left frameEvaluatingEveryCurvePoint() {
  markUntouched();
  for (int32_t k = -400 * wellCount; k < 400 * wellCount; k++) {
    evaluatePotential(((static_cast<double>(wellCount) * 0.001) * wellSpacing) * static_cast<double>(k));
  }
  for (int32_t i = 0; i < particleCount; i++) {
    evaluatePotential(positions[i]);
    gradients[i] = gradientSum;
  }
  return whatIsLeft();
}

void expectSameBits(const Left& got, const Left& want, const char* frame) {
  EXPECT_TRUE(sameBits(got.potentialSum, want.potentialSum))
      << frame << ": potentialSum " << got.potentialSum << " against " << want.potentialSum;
  EXPECT_TRUE(sameBits(got.gradientSum, want.gradientSum))
      << frame << ": gradientSum " << got.gradientSum << " against " << want.gradientSum;
  int32_t differing = 0;
  for (size_t i = 0; i < want.gradients.size(); i++) {
    if (!sameBits(got.gradients[i], want.gradients[i]) && differing++ < 5) {
      ADD_FAILURE() << frame << ": gradients[" << i << "] " << got.gradients[i] << " against "
                    << want.gradients[i];
    }
  }
  EXPECT_EQ(differing, 0) << frame;
}

class FrameLeaves : public ::testing::TestWithParam<AfterFrameCase> {};

TEST_P(FrameLeaves, TheSumsAndGradientsOfEvaluatingEveryCurvePoint) {
  placeParticles();
  for (const char* k = GetParam().keys; *k != '\0'; k++) keyboard(static_cast<unsigned char>(*k), 0, 0);
  keyboard('D', 0, 0);
  keyboard('D', 0, 0);
  // Steps with frames between them spread the particles over the wells.
  for (int32_t s = 0; s < 30; s++) {
    stepSimulation();
    buildHeadlessFrame();
  }

  const Left everyPoint = frameEvaluatingEveryCurvePoint();
  // Only sums that are not zero tell the last curve point from one beside it.
  if (GetParam().lastPointFelt) {
    ASSERT_NE(everyPoint.potentialSum, 0.0);
    ASSERT_NE(everyPoint.gradientSum, 0.0);
  }

  markUntouched();
  buildHeadlessFrame();
  expectSameBits(whatIsLeft(), everyPoint, "frame");
}

INSTANTIATE_TEST_SUITE_P(States, FrameLeaves, ::testing::ValuesIn(afterFrameCases),
                         [](const ::testing::TestParamInfo<AfterFrameCase>& info) {
                           return info.param.name;
                         });

}  // namespace
