#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/golden_scripts.h"
#include "simulation/reference_model.h"
#include "simulation/whole_state.h"

namespace {

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// glibc chooses its exp, log, pow, sin and cos by processor, and its x86-64 code paths for
// FMA round a few results differently from the SSE2 ones; one noise value apart, the runs
// part. So each pin belongs to a math library variant, which the test tells from the library
// itself: the result bits of calls on which the variants are known to differ.
struct Probe {
  const char* call;  // printf format of the call, with its argument
  double (*function)(double);
  double argument;
};
const Probe probes[] = {
    {"sin(%a)", [](double x) { return std::sin(x); }, 0x1.0c44e9c982901p+2},
    {"cos(%a)", [](double x) { return std::cos(x); }, 0x1.a27396827e57ap+0},
    {"exp(%a)", [](double x) { return std::exp(x); }, -0x1.36cef0955fce8p+3},
    {"log(%a)", [](double x) { return std::log(x); }, 0x1.da21be5519b4ep-1},
    {"pow(%a, 0.5)", [](double x) { return std::pow(x, 0.5); }, 0x1.378f7bce0e0a7p-1},
    {"pow(%a, 2.0)", [](double x) { return std::pow(x, 2.0); }, -0x1.fc30a19c849d3p+0},
};
constexpr size_t probeCount = sizeof(probes) / sizeof(probes[0]);

// The pins of one run: the hash of the whole state at its end and the running hash of every
// frame description it built.
struct Pins {
  uint64_t state;
  uint64_t frames;
};

struct MathLibrary {
  const char* name;
  double results[probeCount];  // in the order of probes
  Pins twoHundredParticles;
  Pins thousandParticles;
};
// aarch64's glibc (also under qemu-user) rounds like the x86-64 FMA paths. The two variants
// part only in the 1000-particle run's last step, after its last frame.
const MathLibrary knownLibraries[] = {
    {"fma (x86-64 with FMA and AVX2; aarch64)",
     {-0x1.bc264c048c648p-1, -0x1.0510beb583227p-4, 0x1.fb9088289c4c7p-15, -0x1.3abbce0293772p-4,
      0x1.8f65f421dd873p-1, 0x1.f86885511783fp+1},
     {0x7a23f9a5debb6909ull, 0xdaac9b67daf37a5aull},
     {0xff8ddb8c860e0286ull, 0x7775e91787244a13ull}},
    {"sse2 (x86-64 without FMA)",
     {-0x1.bc264c048c647p-1, -0x1.0510beb583228p-4, 0x1.fb9088289c4c6p-15, -0x1.3abbce0293773p-4,
      0x1.8f65f421dd874p-1, 0x1.f86885511783ep+1},
     {0x7a23f9a5debb6909ull, 0xdaac9b67daf37a5aull},
     {0xe900159251ea6477ull, 0x7775e91787244a13ull}},
};

// The variant this process's library is, or null with what it computed in seen.
const MathLibrary* detectMathLibrary(std::string& seen) {
  double results[probeCount];
  for (size_t k = 0; k < probeCount; k++) {
    volatile double argument = probes[k].argument;  // computed at run time, not folded
    results[k] = probes[k].function(argument);
    char line[128];
    std::snprintf(line, sizeof line, probes[k].call, probes[k].argument);
    seen += line;
    std::snprintf(line, sizeof line, " = %a\n", results[k]);
    seen += line;
  }
  for (const MathLibrary& library : knownLibraries) {
    bool same = true;
    for (size_t k = 0; k < probeCount; k++) same = same && sameBits(results[k], library.results[k]);
    if (same) return &library;
  }
  return nullptr;
}

// The variant of this process's math library, or a failure naming what it computed.
const MathLibrary* mathLibrary() {
  std::string seen;
  const MathLibrary* library = detectMathLibrary(seen);
  if (library == nullptr) {
    ADD_FAILURE() << "unknown math library variant, its results:\n" << seen;
  } else {
    std::printf("math library variant: %s\n", library->name);
  }
  return library;
}

// The differences from the reference a run found on its way and in its end state.
void expectReference(const State& state, const reference::Model& model, const golden::Played& played) {
  for (const std::string& difference : played.frameDifferences) ADD_FAILURE() << difference;
  golden::compareWithReference(state, model, [](const char* name, int32_t i) {
    ADD_FAILURE() << name << "[" << i << "] differs from the reference";
  });
}

// The two golden runs: the script's second segment, and the pins of its end.
struct GoldenCase {
  const char* name;
  const char* particles;
  Pins MathLibrary::*pins;
};
const GoldenCase goldenCases[] = {
    {"TwoHundredParticles", "", &MathLibrary::twoHundredParticles},
    {"ThousandParticles", golden::thousandParticleKeys, &MathLibrary::thousandParticles},
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenRun : public testing::TestWithParam<GoldenCase> {};

// The run is compared with the reference before the library's variant is looked at, so
// that an unknown variant still gets the strongest check.
TEST_P(GoldenRun, EndsInThePinnedStateAndFrames) {
  State state;
  reference::Model model;
  std::ostringstream console;
  const golden::Played played = golden::play(golden::scriptAt(GetParam().particles), state, model, console);
  expectReference(state, model, played);
  const Pins got{whole_state::hash(state), played.framesHash};
  std::printf("%d frames; state hash 0x%016llx, frames hash 0x%016llx\n", played.frames,
              static_cast<unsigned long long>(got.state), static_cast<unsigned long long>(got.frames));

  const MathLibrary* library = mathLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(got.state, (library->*GetParam().pins).state);
  EXPECT_EQ(got.frames, (library->*GetParam().pins).frames);
}

// Two States played side by side, a segment of the script on one, then the same segment on
// the other: after every segment they are the same to the last byte, and both end in the
// pinned state and frames. Anything the two shared (a table, a cached curve, a generator's
// word) would make the second of each pair part from the first.
TEST_P(GoldenRun, TwoStatesSideBySideEndInThePinnedStateAndFrames) {
  State first;
  State second;
  reference::Model firstModel;
  reference::Model secondModel;
  std::ostringstream firstConsole;
  std::ostringstream secondConsole;
  golden::Player firstPlayer(first, firstModel, firstConsole);
  golden::Player secondPlayer(second, secondModel, secondConsole);
  int32_t segments = 0;
  for (const golden::Segment& segment : golden::scriptAt(GetParam().particles)) {
    firstPlayer.play(segment);
    secondPlayer.play(segment);
    segments++;
    ASSERT_TRUE(whole_state::snapshot(first) == whole_state::snapshot(second))
        << "the States part after segment " << segments << " (\"" << segment.letters << "\")";
  }
  EXPECT_EQ(firstConsole.str(), secondConsole.str());
  expectReference(first, firstModel, firstPlayer.played());
  expectReference(second, secondModel, secondPlayer.played());

  const MathLibrary* library = mathLibrary();
  ASSERT_NE(library, nullptr);
  const Pins& pins = library->*GetParam().pins;
  for (const auto& [state, played] :
       {std::pair<const State*, const golden::Played*>{&first, &firstPlayer.played()},
        {&second, &secondPlayer.played()}}) {
    EXPECT_EQ(whole_state::hash(*state), pins.state);
    EXPECT_EQ(played->framesHash, pins.frames);
  }
}

// The frame's writes alone, with no description built and nothing painted, as every headless
// run moves the simulation on: the same end state as the run that builds every frame.
TEST_P(GoldenRun, HeadlessFramesEndInThePinnedState) {
  State state;
  reference::Model model;
  std::ostringstream console;
  golden::Player player(state, model, console, golden::Player::headless);
  for (const golden::Segment& segment : golden::scriptAt(GetParam().particles)) player.play(segment);
  expectReference(state, model, player.played());
  EXPECT_GT(player.played().frames, 1000);

  const MathLibrary* library = mathLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(whole_state::hash(state), (library->*GetParam().pins).state);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenRun, testing::ValuesIn(goldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

// A State left alone keeps every byte while another goes through a whole run: its start,
// keys, steps and frames.
TEST(TwoStates, SteppingOneLeavesTheOtherUntouched) {
  State other;
  core::start(other);
  core::step(other);
  const std::string before = whole_state::snapshot(other);
  State state;
  reference::Model model;
  std::ostringstream console;
  golden::play(golden::scriptAt(""), state, model, console);
  EXPECT_TRUE(whole_state::snapshot(other) == before);
}

}  // namespace
