#include "simulation/landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/parameters.h"
#include "simulation/reference_on_program_state.h"

namespace {

uint64_t bits(double value) {
  uint64_t pattern;
  std::memcpy(&pattern, &value, sizeof pattern);
  return pattern;
}

// Every number bit for bit; a NaN only as a NaN. The compiler may write term * (-depth) as
// -(term * depth), one fnmul on aarch64, which flips nothing but the sign of a NaN.
bool sameResult(double a, double b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

// What the sweep has reached, so that a run that never met the hard states fails.
struct Coverage {
  int32_t largestWellCount = 0;
  bool sawZeroWells = false;
  bool sawOneWell = false;
  bool sawNegativeDepth = false;
  double largestIrregularity = 0.0;
  double mostNegativeIrregularity = 0.0;
  int64_t nonzeroResults = 0;
  int64_t comparisons = 0;
};

// The abscissas of one state: curve points, points around wells, the window's edges and
// values far beyond anything shown.
std::vector<double> abscissas(const State& s, std::mt19937_64& random) {
  std::vector<double> xs;
  const int32_t wellCount = s.wellCount;
  const double wellSpacing = s.wellSpacing;
  const double step = (static_cast<double>(wellCount) * 0.001) * wellSpacing;
  if (wellCount > 0) {
    std::uniform_int_distribution<int32_t> curvePoint(-400 * wellCount, 400 * wellCount - 1);
    for (int n = 0; n < 48; n++) xs.push_back(step * static_cast<double>(curvePoint(random)));
    std::uniform_int_distribution<int32_t> well(0, wellCount - 1);
    std::uniform_real_distribution<double> near(-32.0, 32.0);
    for (int n = 0; n < 48; n++) {
      const int32_t k = well(random);
      xs.push_back((wellCount / 2 - k) * wellSpacing - s.wellOffsets[k] + near(random));
    }
    // Just inside and just past the distance where a well's term underflows to zero, on
    // the outer side of the end wells, where nothing else adds to it.
    std::uniform_real_distribution<double> tail(26.5, 28.0);
    const double rightmost = (wellCount / 2) * wellSpacing - s.wellOffsets[0];
    const int32_t last = std::max(0, 2 * (wellCount / 2) - 1);
    const double leftmost = (wellCount / 2 - last) * wellSpacing - s.wellOffsets[last];
    for (int n = 0; n < 8; n++) {
      xs.push_back(rightmost + tail(random));
      xs.push_back(leftmost - tail(random));
    }
    // At a well's centre and a hair from it, where its slope is zero or next to nothing and
    // the slopes of the far wells are all the gradient has; and midway to the neighbours,
    // where two wells weigh the same.
    for (int n = 0; n < 4; n++) {
      const int32_t k = well(random);
      const double centre = (wellCount / 2 - k) * wellSpacing - s.wellOffsets[k];
      for (double x : {centre, std::nextafter(centre, -1e9), std::nextafter(centre, 1e9), centre - 1e-9,
                       centre + 3e-13, centre - wellSpacing / 2.0, centre + wellSpacing / 2.0}) {
        xs.push_back(x);
      }
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {s.leftEdge + 4.0,
                   s.rightEdge + 4.0,
                   s.leftEdge,
                   s.rightEdge,
                   0.0,
                   -0.0,
                   1e-310,
                   27.3,
                   -27.3,
                   27.5,
                   1e6,
                   -1e6,
                   4.2e6,
                   -4.2e6,
                   1e17,
                   -1e17,
                   1e300,
                   -1e300,
                   std::numeric_limits<double>::max(),
                   -std::numeric_limits<double>::max(),
                   inf,
                   -inf,
                   std::nan("")}) {
    xs.push_back(x);
  }
  return xs;
}

// Every abscissa of the state, pruned against full, bit for bit. Returns the mismatches.
int64_t compareState(State& s, std::mt19937_64& random, Coverage& coverage, const std::string& keys) {
  int64_t mismatches = 0;
  for (double x : abscissas(s, random)) {
    evaluatePotentialFullSum(s, x);
    const double fullPotential = s.potentialSum;
    const double fullGradient = s.gradientSum;
    // Marks no evaluation gives, so that a sum left unwritten shows.
    s.potentialSum = 12345.0;
    s.gradientSum = -12345.0;
    evaluatePotential(s, x);
    coverage.comparisons++;
    if (fullPotential != 0.0) coverage.nonzeroResults++;
    if (!sameResult(s.potentialSum, fullPotential) || !sameResult(s.gradientSum, fullGradient)) {
      if (++mismatches <= 5) {
        ADD_FAILURE() << "x = " << x << " wells " << s.wellCount << " depth " << s.wellDepth
                      << " irregularity " << s.irregularity << ": U " << s.potentialSum << " against "
                      << fullPotential << ", dU/dx " << s.gradientSum << " against " << fullGradient
                      << " after keys " << keys;
      }
    }
  }
  coverage.largestWellCount = std::max(coverage.largestWellCount, s.wellCount);
  coverage.sawZeroWells = coverage.sawZeroWells || s.wellCount == 0;
  coverage.sawOneWell = coverage.sawOneWell || s.wellCount == 1;
  coverage.sawNegativeDepth = coverage.sawNegativeDepth || s.wellDepth < 0.0;
  coverage.largestIrregularity = std::max(coverage.largestIrregularity, s.irregularity);
  coverage.mostNegativeIrregularity = std::min(coverage.mostNegativeIrregularity, s.irregularity);
  return mismatches;
}

struct KeyMix {
  const char* name;
  const char* keys;  // R, r, V, v drawn uniformly; a key listed twice is pressed twice as often
};

void PrintTo(const KeyMix& mix, std::ostream* out) { *out << mix.name << " keys " << mix.keys; }

class PrunedPotential : public testing::TestWithParam<KeyMix> {};

// Random presses of the landscape's keys from the start state; after each press the pruned
// sum must equal the full sum. Zero wells cannot be left with the keys (0 * 2 is 0), so the
// sweep starts again from four wells there, keeping the offsets and the depth.
TEST_P(PrunedPotential, EqualsTheFullSumBitForBit) {
  State s;
  std::ostringstream echoes;  // the keys' echoes, tested with the keys
  std::mt19937_64 random(std::hash<std::string>{}(GetParam().name));
  const std::string mix = GetParam().keys;
  std::uniform_int_distribution<size_t> pick(0, mix.size() - 1);
  Coverage coverage;
  int64_t mismatches = 0;
  std::string pressed;
  randomizeWellOffsets(s);
  // One press in three changes the well count: first mostly down to 1 and 0, then mostly
  // up to the cap, then either way.
  const char* const countPhases[] = {"Mmm", "MMMMm", "Mm"};
  std::uniform_int_distribution<int> third(0, 2);
  for (int press = 0; press < 300 && mismatches < 5; press++) {
    const std::string counts = countPhases[press / 100];
    const char key = third(random) == 0
                         ? counts[std::uniform_int_distribution<size_t>(0, counts.size() - 1)(random)]
                         : mix[pick(random)];
    pressed.push_back(key);
    if (pressed.size() > 40) pressed.erase(0, 1);
    pressKey(s, static_cast<unsigned char>(key), echoes);
    mismatches += compareState(s, random, coverage, pressed);
    if (s.wellCount == 0) {
      setWellCount(s, 4);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(coverage.largestWellCount, maxWellCount);
  EXPECT_TRUE(coverage.sawZeroWells);
  EXPECT_TRUE(coverage.sawOneWell);
  EXPECT_GT(coverage.nonzeroResults, coverage.comparisons / 10);
  RecordProperty("comparisons", std::to_string(coverage.comparisons));
  if (std::string(GetParam().name) == "overlapping") {
    // Offsets of up to half the irregularity: past 20 wells overlap and swap order.
    EXPECT_GE(coverage.largestIrregularity, 20.0);
  }
  if (std::string(GetParam().name) == "inverted") {
    EXPECT_TRUE(coverage.sawNegativeDepth);
    EXPECT_LE(coverage.mostNegativeIrregularity, -20.0);
  }
}

INSTANTIATE_TEST_SUITE_P(KeySweeps, PrunedPotential,
                         testing::Values(KeyMix{"balanced", "RrVv"}, KeyMix{"overlapping", "RRRRrVV"},
                                         KeyMix{"inverted", "rrrrRvvV"}),
                         [](const testing::TestParamInfo<KeyMix>& info) {
                           return std::string(info.param.name);
                         });

// Odd well counts above 1 are out of the keys' reach; the last table entry is never read
// there, and the pruning must respect that too.
TEST(PrunedPotentialOddWells, EqualsTheFullSumBitForBit) {
  std::mt19937_64 random(7);
  Coverage coverage;
  int64_t mismatches = 0;
  State s;
  setWellDepth(s, 3.0);
  for (int32_t wells : {3, 5, 7, 63, 1023}) {
    setWellCount(s, wells);
    setIrregularity(s, 15.0);
    // An offset beyond the summed wells would widen the bound but must change nothing.
    s.wellOffsets[wells - 1] = 400.0;
    refreshWellOffsetBound(s);
    mismatches += compareState(s, random, coverage, "set " + std::to_string(wells) + " wells");
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(coverage.nonzeroResults, coverage.comparisons / 10);
}

// Depths no key reaches, where the wells' terms are subnormal or their sums overflow: the
// pruning's bounds must hold at both ends of the range of doubles.
TEST(PrunedPotentialExtremeDepths, EqualsTheFullSumBitForBit) {
  std::mt19937_64 random(11);
  Coverage coverage;
  int64_t mismatches = 0;
  State s;
  for (double depth : {5e-324, 1e-310, 1e-300, 1e300, 1.7e308, -1e300, -5e-324}) {
    for (int32_t wells : {4, 1024}) {
      setWellCount(s, wells);
      setIrregularity(s, 8.0);
      setWellDepth(s, depth);
      mismatches += compareState(s, random, coverage, "depth " + std::to_string(depth));
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(coverage.nonzeroResults, coverage.comparisons / 10);
}

}  // namespace
