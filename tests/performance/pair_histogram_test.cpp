#include "simulation/pair_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frame/state.h"
#include "simulation/pair_histogram_paths.h"
#include "simulation/parameters.h"
#include "simulation/reference_on_program_state.h"

namespace {

const double infinity = std::numeric_limits<double>::infinity();

// The separations where a bin changes or counting stops, as exact differences from 0.
const double edgeSeparations[] = {0.0,
                                  1.0,
                                  std::nextafter(1.0, 0.0),
                                  std::nextafter(40.0, 0.0),
                                  40.0,
                                  std::nextafter(60.0, 0.0),
                                  60.0,
                                  std::nextafter(60.0, 100.0),
                                  -std::nextafter(60.0, 0.0),
                                  -60.0,
                                  -1.0,
                                  -0.0};

std::vector<double> layout(const std::string& kind, int32_t count) {
  std::mt19937_64 random(static_cast<uint64_t>(count) * 7919 + kind.size());
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::normal_distribution<double> spread(0.0, 0.2);
  std::vector<double> values(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    double& v = values[static_cast<size_t>(i)];
    if (kind == "random") {
      // Wider than the window, so that some separations reach 60 and more.
      v = -40.0 + 110.0 * uniform(random);
    } else if (kind == "clustered") {
      v = 20.0 - 10.0 * ((i / 25) % 4) + spread(random);
    } else if (kind == "edge") {
      // Every other particle at 0, so that each edge separation occurs exactly.
      v = i % 2 == 0 ? 0.0 : edgeSeparations[(i / 2) % std::size(edgeSeparations)];
    } else {
      // Out of range: separations no bin takes, up to overflow and not-a-number.
      const double wild[] = {0.0,      infinity, -infinity, std::nan(""), 1e300,  -1e308, 1.7e308,
                             -1.7e308, 3e9,      -3e9,      2147483648.0, 1e-310, 59.5,   -59.5};
      v = wild[static_cast<size_t>(i) % std::size(wild)] + (i % 3 == 0 ? 0.0 : uniform(random));
    }
  }
  return values;
}

// Bins that already hold counts, some close to saturation, as a hidden window leaves them.
std::vector<int32_t> startingBins() {
  std::vector<int32_t> bins(histogramBins);
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    bins[static_cast<size_t>(bin)] = bin % 5 == 0 ? INT32_MAX - bin * 1000 : bin * 37;
  }
  bins[0] = INT32_MAX;
  return bins;
}

// The bins count(state) leaves from start, on a state of its own holding the layout.
template <typename Count>
std::vector<int32_t> countWith(Count count, const std::vector<double>& values,
                               const std::vector<int32_t>& start = startingBins()) {
  State s;
  setParticleCount(s, static_cast<int32_t>(values.size()));
  // The layout under test, written straight into the tables the count reads.
  for (int32_t i = 0; i < s.particleCount; i++) s.positions[i] = values[static_cast<size_t>(i)];
  for (int32_t bin = 0; bin < histogramBins; bin++) s.histogram[bin] = start[static_cast<size_t>(bin)];
  count(s);
  std::vector<int32_t> bins(histogramBins);
  for (int32_t bin = 0; bin < histogramBins; bin++) bins[static_cast<size_t>(bin)] = s.histogram[bin];
  return bins;
}

void expectSameCountsEverywhere(PairHistogramPath path) {
  int64_t samplesSeen = 0;
  for (const char* kind : {"random", "clustered", "edge", "out-of-range"}) {
    for (int32_t count : {0, 2, 3, 4, 5, 17, 200, 201, 1000}) {
      SCOPED_TRACE(std::string(kind) + " layout, " + std::to_string(count) + " particles");
      const std::vector<double> values = layout(kind, count);
      // From full bins, and from empty ones, where no count can hide in a saturated bin.
      for (const std::vector<int32_t>& start : {startingBins(), std::vector<int32_t>(histogramBins, 0)}) {
        const std::vector<int32_t> expected = countWith(countPairSeparationsStraightforward, values, start);
        const std::vector<int32_t> actual =
            countWith([path](State& s) { countPairSeparationsThrough(s, path); }, values, start);
        EXPECT_EQ(actual, expected);
        for (int32_t bin = 0; bin < histogramBins; bin++) {
          samplesSeen += expected[static_cast<size_t>(bin)] - start[static_cast<size_t>(bin)];
        }
      }
    }
  }
  // The comparison saw real counts, not only saturated or empty bins.
  EXPECT_GT(samplesSeen, 600000);
}

struct PathCase {
  const char* name;
  PairHistogramPath path;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PairHistogramPathTest : public testing::TestWithParam<PathCase> {};

// Each path against the plain loop, count for count; a path this processor lacks is skipped.
TEST_P(PairHistogramPathTest, CountsLikeTheStraightforwardLoop) {
  const PairHistogramPath path = GetParam().path;
  if (!pairHistogramPathAvailable(path)) GTEST_SKIP() << "not on this processor";
  expectSameCountsEverywhere(path);
}

INSTANTIATE_TEST_SUITE_P(Paths, PairHistogramPathTest,
                         testing::Values(PathCase{"plain", PairHistogramPath::plain},
                                         PathCase{"sse2", PairHistogramPath::sse2Vectors},
                                         PathCase{"avx", PairHistogramPath::avxVectors},
                                         PathCase{"wasm", PairHistogramPath::wasmVectors}),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

// The program counts through the fastest path this build and processor have.
TEST(PairHistogram, ProgramTakesTheFastestAvailablePath) {
  const PairHistogramPath expected =
      pairHistogramPathAvailable(PairHistogramPath::avxVectors)    ? PairHistogramPath::avxVectors
      : pairHistogramPathAvailable(PairHistogramPath::wasmVectors) ? PairHistogramPath::wasmVectors
      : pairHistogramPathAvailable(PairHistogramPath::sse2Vectors) ? PairHistogramPath::sse2Vectors
                                                                   : PairHistogramPath::plain;
  EXPECT_EQ(selectedPairHistogramPath(), expected);
#if defined(__x86_64__)
  EXPECT_TRUE(pairHistogramPathAvailable(PairHistogramPath::sse2Vectors));
#else
  EXPECT_FALSE(pairHistogramPathAvailable(PairHistogramPath::sse2Vectors));
  EXPECT_FALSE(pairHistogramPathAvailable(PairHistogramPath::avxVectors));
#endif
#if defined(__wasm__)
  EXPECT_TRUE(pairHistogramPathAvailable(PairHistogramPath::wasmVectors));
#else
  EXPECT_FALSE(pairHistogramPathAvailable(PairHistogramPath::wasmVectors));
#endif
  // The program's own entry point counts as that path does.
  const std::vector<double> values = layout("random", 201);
  EXPECT_EQ(countWith(countPairSeparations, values), countWith(countPairSeparationsStraightforward, values));
}

}  // namespace
