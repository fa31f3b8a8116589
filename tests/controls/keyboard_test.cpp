#include "controls/keyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "controls/echo_text.h"
#include "frame/state.h"
#include "simulation/initial_configuration.h"
#include "simulation/random_source.h"
#include "simulation/whole_state.h"

namespace {

uint64_t bits(double value) {
  uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// The derived values as their rules define them, from the parameters as they are now.
double noiseAmplitudeRule(const State& s) {
  return std::pow(((s.timeStep + s.timeStep) * s.noiseLevel) / s.friction, 0.5);
}
double plotScaleXRule(const State& s) { return (2.0 / s.wellCount) / s.wellSpacing; }
double leftEdgeRule(const State& s) { return (static_cast<double>(-s.wellCount) * s.wellSpacing) / 2.0; }
double rightEdgeRule(const State& s) { return (static_cast<double>(s.wellCount) * s.wellSpacing) / 2.0; }

struct Derived {
  double noiseAmplitude, plotScaleX, leftEdge, rightEdge;
  int32_t randomSeed;
};
Derived derivedNow(const State& s) {
  return {s.noiseAmplitude, s.plotScaleX, s.leftEdge, s.rightEdge, s.randomSeed};
}

// Collects what the keys write, and at every line end the derived values of the state as they
// stand at that moment, so that the place of the echo among the steps shows.
class EchoRecorder : public std::streambuf {
 public:
  explicit EchoRecorder(const State& watched) : state(watched) {}
  const State& state;
  std::string text;
  std::vector<Derived> atLineEnd;

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    text += traits_type::to_char_type(c);
    if (c == '\n') atLineEnd.push_back(derivedNow(state));
    return c;
  }
};

// The state apart from what a key may change: the five parameters, the four derived
// values, the offsets with their bound and the random source.
std::string untouchedState(const State& s) {
  return whole_state::snapshot(
      s, {"wellCount", "particleCount", "noiseLevel", "wellDepth", "irregularity", "noiseAmplitude",
          "plotScaleX", "leftEdge", "rightEdge", "wellOffsets", "wellOffsetBound", "randomSeed", "secondSeed",
          "lastOutput", "shuffleTable"});
}

struct RandomState {
  int32_t seed, second, last;
  std::vector<int32_t> table;
};
RandomState randomStateNow(const State& s) {
  return {s.randomSeed, s.secondSeed, s.lastOutput,
          std::vector<int32_t>(s.shuffleTable->storage, s.shuffleTable->storage + s.shuffleTable->count)};
}
void restoreRandomState(State& s, const RandomState& r) {
  // The generator's state has no setter: the test puts back what it saved, to replay a draw.
  s.randomSeed = r.seed, s.secondSeed = r.second, s.lastOutput = r.last;
  for (int32_t i = 0; i < s.shuffleTable->count; i++) (*s.shuffleTable)[i] = r.table[static_cast<size_t>(i)];
}
bool operator==(const RandomState& a, const RandomState& b) {
  return a.seed == b.seed && a.second == b.second && a.last == b.last && a.table == b.table;
}

using namespace echo_text;

std::vector<std::string> countsFrom(int from, int step, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.push_back(std::to_string(from + i * step));
  return out;
}

// The state as the program has it when the window opens: after the initial configuration.
// The keys' console is a stream on the recorder.
class Keys : public ::testing::Test {
 protected:
  void SetUp() override { placeParticles(state); }

  // Presses each key in turn and returns what they wrote; every key's effect is kept.
  std::string press(const std::string& keys) {
    recorder_.text.clear();
    recorder_.atLineEnd.clear();
    effects_.clear();
    for (char c : keys) effects_.push_back(pressKey(state, static_cast<unsigned char>(c), console_));
    return recorder_.text;
  }

  State state;
  EchoRecorder recorder_{state};
  std::ostream console_{&recorder_};
  std::vector<KeyEffect> effects_;
};

struct Sequence {
  const char* name;
  std::string keys;
  std::string text;
  double noiseLevel, wellDepth, irregularity;
  int32_t wellCount, particleCount;
};

void PrintTo(const Sequence& row, std::ostream* out) { *out << row.name << " (" << row.keys << ")"; }

class KeySequence : public Keys, public ::testing::WithParamInterface<Sequence> {};

TEST_P(KeySequence, EchoesParametersAndDerivedValues) {
  const Sequence& row = GetParam();
  const std::string untouched = untouchedState(state);
  EXPECT_EQ(press(row.keys), row.text);
  for (KeyEffect effect : effects_) EXPECT_EQ(effect, KeyEffect::changed);
  EXPECT_EQ(bits(state.noiseLevel), bits(row.noiseLevel));
  EXPECT_EQ(bits(state.wellDepth), bits(row.wellDepth));
  EXPECT_EQ(bits(state.irregularity), bits(row.irregularity));
  EXPECT_EQ(state.wellCount, row.wellCount);
  EXPECT_EQ(state.particleCount, row.particleCount);
  EXPECT_EQ(bits(state.noiseAmplitude), bits(noiseAmplitudeRule(state)));
  EXPECT_EQ(bits(state.plotScaleX), bits(plotScaleXRule(state)));
  EXPECT_EQ(bits(state.leftEdge), bits(leftEdgeRule(state)));
  EXPECT_EQ(bits(state.rightEdge), bits(rightEdgeRule(state)));
  EXPECT_EQ(untouchedState(state), untouched);
}

// Sums of 0.4 are rounded: 0.8 + 0.4 is 1.2 plus one unit in the last place, and the three
// subtractions leave 2^-53, which the general notation writes with an exponent.
const double twoToMinus53 = 1.1102230246251565e-16;

INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeySequence,
    ::testing::Values(
        Sequence{"OneD", "D", echoes(noise, {"0.4"}), 0.4, 0, 0, 4, 200},
        Sequence{"DThriceThenDownThrice", "DDDddd",
                 echoes(noise, {"0.4", "0.8", "1.2", "0.8", "0.4", "1.11022e-16"}), twoToMinus53, 0, 0, 4,
                 200},
        Sequence{"DFiveTimesIsExactlyTwo", "DDDDD", echoes(noise, {"0.4", "0.8", "1.2", "1.6", "2"}), 2.0, 0,
                 0, 4, 200},
        Sequence{"DThenDownIsZero", "Dd", echoes(noise, {"0.4", "0"}), 0.0, 0, 0, 4, 200},
        Sequence{"DownBelowZeroThenBack", "dD", echoes(noise, {"-0.4", "0"}), 0.0, 0, 0, 4, 200},
        Sequence{"DownBelowZero", "d", echoes(noise, {"-0.4"}), -0.4, 0, 0, 4, 200},
        Sequence{"DepthUpDownBelowZero", "Vvv", echoes(depth, {"1", "0", "-1"}), 0, -1.0, 0, 4, 200},
        Sequence{"IrregularityUpAndDown", "Rrr", echoes(irregular, {"1", "0", "-1"}), 0, 0, -1.0, 4, 200},
        Sequence{"HalveWellsToZeroAndStay", "mmmmM", echoes(wells, {"2", "1", "0", "0", "0"}), 0, 0, 0, 0,
                 200},
        Sequence{"HalveThenDouble", "mM", echoes(wells, {"2", "4"}), 0, 0, 0, 4, 200},
        Sequence{"DoubleWellsToTheCapAndOnce", "MMMMMMMMM",
                 echoes(wells, {"8", "16", "32", "64", "128", "256", "512", "1024", "1024"}), 0, 0, 0, 1024,
                 200},
        Sequence{"ParticlesToTheCapAndOnce", std::string(17, 'N'),
                 echoes(particles, countsFrom(250, 50, 16)) + echoes(particles, {"1000"}), 0, 0, 0, 4, 1000},
        Sequence{"ParticlesBelowZeroAndBack", "nnnnnnN",
                 echoes(particles, countsFrom(150, -50, 6)) + echoes(particles, {"-50"}), 0, 0, 0, 4, -50},
        Sequence{"OneOfEach", "DVRMN",
                 echoes(noise, {"0.4"}) + echoes(depth, {"1"}) + echoes(irregular, {"1"}) +
                     echoes(wells, {"8"}) + echoes(particles, {"250"}),
                 0.4, 1.0, 1.0, 8, 250}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

TEST_F(Keys, EdgeValuesOfTheDerivedRules) {
  press("DDDddd");
  EXPECT_GT(state.noiseAmplitude, 0.0);
  EXPECT_LT(state.noiseAmplitude, 1e-8);
  press("d");
  EXPECT_TRUE(std::isnan(state.noiseAmplitude));

  press("M");
  EXPECT_EQ(state.plotScaleX, 0.025);
  EXPECT_EQ(state.leftEdge, -40.0);
  EXPECT_EQ(state.rightEdge, 40.0);
  press("mmmm");
  EXPECT_EQ(state.wellCount, 0);
  EXPECT_TRUE(std::isinf(state.plotScaleX) && state.plotScaleX > 0);
  // The count is negated as an integer: +0.0, not -0.0.
  EXPECT_EQ(bits(state.leftEdge), bits(0.0));
  EXPECT_EQ(bits(state.rightEdge), bits(0.0));
}

// D writes after it recomputes the amplitude; d, M and m write before they recompute; R
// and r write after the redraw of the offsets.
TEST_F(Keys, EchoSitsAtItsPlaceAmongTheSteps) {
  for (char key : std::string("DdDdMmmRrMM")) {
    const Derived before = derivedNow(state);
    const std::string text = press(std::string(1, key));
    const Derived after = derivedNow(state);
    ASSERT_EQ(recorder_.atLineEnd.size(), 2u) << key << ": " << text;
    const Derived seen = recorder_.atLineEnd[1];
    switch (key) {
      case 'D':
        EXPECT_NE(bits(before.noiseAmplitude), bits(after.noiseAmplitude));
        EXPECT_EQ(bits(seen.noiseAmplitude), bits(after.noiseAmplitude))
            << "D echoed before the recomputation";
        break;
      case 'd':
        EXPECT_NE(bits(before.noiseAmplitude), bits(after.noiseAmplitude));
        EXPECT_EQ(bits(seen.noiseAmplitude), bits(before.noiseAmplitude))
            << "d echoed after the recomputation";
        break;
      case 'M':
      case 'm':
        EXPECT_NE(bits(before.plotScaleX), bits(after.plotScaleX));
        EXPECT_EQ(bits(seen.plotScaleX), bits(before.plotScaleX)) << key << " echoed after the recomputation";
        EXPECT_EQ(bits(seen.leftEdge), bits(before.leftEdge));
        EXPECT_EQ(bits(seen.rightEdge), bits(before.rightEdge));
        break;
      default:  // R, r
        EXPECT_NE(before.randomSeed, after.randomSeed);
        EXPECT_EQ(seen.randomSeed, after.randomSeed) << key << " echoed before the redraw";
        break;
    }
  }
}

// Keys that leave the count where it is still run their recomputations; R and r recompute
// the edges but not the horizontal scale.
struct Recompute {
  const char* name;
  std::string before;
  char key;
  bool scaleRecomputed;
};

void PrintTo(const Recompute& row, std::ostream* out) { *out << row.before << " then " << row.key; }

class KeyRecomputes : public Keys, public ::testing::WithParamInterface<Recompute> {};

TEST_P(KeyRecomputes, EvenWhenTheInputsStay) {
  const Recompute& row = GetParam();
  press(row.before);
  const int32_t count = state.wellCount;
  const double stale = 12345.0;
  // Stale on purpose, past the setters: the key must recompute them, not keep them.
  state.plotScaleX = state.leftEdge = state.rightEdge = stale;
  press(std::string(1, row.key));
  EXPECT_EQ(state.wellCount, count);
  EXPECT_EQ(bits(state.plotScaleX), bits(row.scaleRecomputed ? plotScaleXRule(state) : stale));
  EXPECT_EQ(bits(state.leftEdge), bits(leftEdgeRule(state)));
  EXPECT_EQ(bits(state.rightEdge), bits(rightEdgeRule(state)));
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyRecomputes,
                         ::testing::Values(Recompute{"DoubleAtTheCap", "MMMMMMMM", 'M', true},
                                           Recompute{"DoubleAtZero", "mmm", 'M', true},
                                           Recompute{"HalveAtZero", "mmm", 'm', true},
                                           Recompute{"IrregularityUp", "", 'R', false},
                                           Recompute{"IrregularityDown", "", 'r', false}),
                         [](const ::testing::TestParamInfo<Recompute>& info) {
                           return std::string(info.param.name);
                         });

// R and r draw exactly wellCount deviates, one offset each, (u - 0.5) * irregularity, and
// leave the entries above the count as they were.
class KeyRedraws : public Keys, public ::testing::WithParamInterface<std::string> {};

TEST_P(KeyRedraws, OneDeviatePerWell) {
  const std::string& keys = GetParam();
  press(keys.substr(0, keys.size() - 1));
  std::vector<double> old(state.wellOffsets.storage, state.wellOffsets.storage + state.wellOffsets.count);
  // Something nonzero above the count, to see that it stays.
  if (state.wellCount < state.wellOffsets.count)
    state.wellOffsets[state.wellCount] = old[static_cast<size_t>(state.wellCount)] = 0.75;
  const RandomState start = randomStateNow(state);
  const double edges[2] = {state.leftEdge, state.rightEdge};
  press(keys.substr(keys.size() - 1));

  const RandomState end = randomStateNow(state);
  std::vector<double> drawn(state.wellOffsets.storage, state.wellOffsets.storage + state.wellOffsets.count);
  restoreRandomState(state, start);
  double bound = 0.0;
  for (int32_t k = 0; k < state.wellOffsets.count; k++) {
    const double expected = k < state.wellCount
                                ? (uniformDeviate(state, state.randomSeed) - 0.5) * state.irregularity
                                : old[static_cast<size_t>(k)];
    ASSERT_EQ(bits(drawn[static_cast<size_t>(k)]), bits(expected)) << "entry " << k;
    bound = std::fmax(bound, std::fabs(expected));
  }
  EXPECT_TRUE(randomStateNow(state) == end)
      << "the key drew more or fewer than " << state.wellCount << " deviates";
  EXPECT_EQ(bits(state.wellOffsetBound), bits(bound));
  EXPECT_EQ(bits(state.leftEdge), bits(edges[0]));
  EXPECT_EQ(bits(state.rightEdge), bits(edges[1]));
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyRedraws,
                         ::testing::Values("R", "r", "Rr", "MR", "mmmR", "mmmmr", "MMMMMMMMR", "MMMMMMMMMr"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param)
                             name += c == std::tolower(c) ? std::string("_") + c : std::string(1, c);
                           return "After" + name;
                         });

TEST_F(Keys, EveryOtherCodeChangesNothingAndWritesNothing) {
  const std::string commands =
      "\x1b"
      "DdVvRrMmNn";
  // Away from the values at start, so that a stray reset would show too.
  press("DDVRMnr");
  for (int code = 0; code < 256; code++) {
    if (commands.find(static_cast<char>(code)) != std::string::npos) continue;
    const std::string before = whole_state::snapshot(state);
    EXPECT_EQ(press(std::string(1, static_cast<char>(code))), "") << "code " << code;
    EXPECT_EQ(effects_[0], KeyEffect::ignored) << "code " << code;
    EXPECT_EQ(whole_state::snapshot(state), before) << "code " << code;
  }
}

// Esc itself only says that the program ends: a front end that ends no process (the page)
// finds the state as it was.
TEST_F(Keys, EscChangesNothingAndWritesNothing) {
  press("DDVRMnr");
  const std::string before = whole_state::snapshot(state);
  EXPECT_EQ(press("\x1b"), "");
  EXPECT_EQ(effects_[0], KeyEffect::end);
  EXPECT_EQ(whole_state::snapshot(state), before);
}

// The window's callback: through exit, not _exit or abort, so the handlers registered at
// start run, and nothing is written to the standard output it echoes on.
TEST_F(Keys, EscEndsTheProcessWithStatusZero) {
  EXPECT_EXIT(
      {
        static EchoRecorder* seen = &recorder_;
        std::atexit([] { std::fprintf(stderr, "exit handlers ran after %zu bytes\n", seen->text.size()); });
        std::cout.rdbuf(&recorder_);
        keyboard(state, 'D', 0, 0);
        ASSERT_EQ(seen->text, echoes(noise, {"0.4"}));
        seen->text.clear();
        keyboard(state, 27, 0, 0);
      },
      ::testing::ExitedWithCode(0), "exit handlers ran after 0 bytes");
}

}  // namespace
