#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/landscape.h"
#include "simulation/time_step.h"

// What a frame leaves of its potential work: the gradients of the particles in play, and
// potentialSum and gradientSum. The frame evaluates only the curve points it draws, but must
// leave what evaluating every one of them left: with no particle to overwrite them, the sums
// of the last curve point. (The window's display() makes the same writes, which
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

void markUntouched(State& s) {
  s.potentialSum = untouchedPotential;
  s.gradientSum = untouchedGradient;
  for (int32_t i = 0; i < s.gradients.count; i++) s.gradients[i] = untouchedEntry;
}

Left whatIsLeft(const State& s) {
  Left left{s.potentialSum, s.gradientSum, {}};
  for (int32_t i = 0; i < s.gradients.count; i++) left.gradients.push_back(s.gradients[i]);
  return left;
}

// The frame's potential work as the frame did it when it evaluated every curve point: each
// point from the first to the last, then each particle in play.
Left frameEvaluatingEveryCurvePoint(State& s) {
  markUntouched(s);
  for (int32_t k = -400 * s.wellCount; k < 400 * s.wellCount; k++) {
    evaluatePotential(s,
                      ((static_cast<double>(s.wellCount) * 0.001) * s.wellSpacing) * static_cast<double>(k));
  }
  for (int32_t i = 0; i < s.particleCount; i++) {
    evaluatePotential(s, s.positions[i]);
    s.gradients[i] = s.gradientSum;
  }
  return whatIsLeft(s);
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
  State s;
  // Kept from frame to frame, so that the last frame keeps its curve.
  const auto readings = std::make_unique<FrameReadings>();
  std::ostringstream echoes;
  placeParticles(s);
  for (const char* k = GetParam().keys; *k != '\0'; k++) pressKey(s, static_cast<unsigned char>(*k), echoes);
  pressKey(s, 'D', echoes);
  pressKey(s, 'D', echoes);
  // Steps with frames between them spread the particles over the wells.
  for (int32_t n = 0; n < 30; n++) {
    stepSimulation(s);
    writeFrame(s, *readings);
  }

  const Left everyPoint = frameEvaluatingEveryCurvePoint(s);
  // Only sums that are not zero tell the last curve point from one beside it.
  if (GetParam().lastPointFelt) {
    ASSERT_NE(everyPoint.potentialSum, 0.0);
    ASSERT_NE(everyPoint.gradientSum, 0.0);
  }

  // The frame that keeps the curve of the frame before, and one that computes it afresh.
  markUntouched(s);
  writeFrame(s, *readings);
  expectSameBits(whatIsLeft(s), everyPoint, "frame keeping its curve");
  markUntouched(s);
  writeFrame(s, *std::make_unique<FrameReadings>());
  expectSameBits(whatIsLeft(s), everyPoint, "frame computing its curve");
}

INSTANTIATE_TEST_SUITE_P(States, FrameLeaves, ::testing::ValuesIn(afterFrameCases),
                         [](const ::testing::TestParamInfo<AfterFrameCase>& info) {
                           return info.param.name;
                         });

}  // namespace
