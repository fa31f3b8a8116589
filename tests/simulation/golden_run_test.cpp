#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/state.h"
#include "simulation/golden_scripts.h"
#include "simulation/reference_model.h"

namespace {

// FNV-1a over the bit patterns of everything the program keeps.
class StateHash {
 public:
  template <typename T>
  void add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  }
  template <typename T>
  void addTable(const FixedArray<T>& table) {
    add(table.count);
    for (int32_t i = 0; i < table.count; i++) add(table[i]);
  }
  uint64_t hash = 14695981039346656037ull;
};

uint64_t hashOfTheWholeState() {
  StateHash h;
  h.add(wellCount);
  h.add(wellSpacing);
  h.add(plotScaleY);
  h.add(particleCount);
  h.add(timeStep);
  h.add(friction);
  h.add(randomSeed);
  h.add(noiseLevel);
  h.add(wellDepth);
  h.add(irregularity);
  h.add(plotScaleX);
  h.add(noiseAmplitude);
  h.add(mobilityStep);
  h.add(leftEdge);
  h.add(rightEdge);
  h.addTable(positions);
  h.addTable(gradients);
  h.addTable(noiseSamples);
  h.addTable(wellOffsets);
  h.addTable(histogram);
  h.add(wellOffsetBound);
  h.add(potentialSum);
  h.add(gradientSum);
  for (char c : textBuffer) h.add(c);
  h.add(ratioTextRed);
  h.add(ratioTextGreen);
  h.add(secondSeed);
  h.add(lastOutput);
  h.addTable(*shuffleTable);
  return h.hash;
}

template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The program's state against the plain second implementation, to the last bit.
void expectStateEquals(const reference::Model& m) {
  golden::compareWithReference(m, [](const char* name, int32_t i) {
    ADD_FAILURE() << name << "[" << i << "] differs from the reference";
  });
}

// Counts of the histogram as each frame found it that differ from the second implementation's.
int32_t framesWithOtherCounts = 0;

void countFrameWithOtherCounts(const reference::Model& model) {
  for (int32_t bin = 0; bin < histogramBins; bin++) {
    if (histogram[bin] != model.histogram[bin]) {
      framesWithOtherCounts++;
      return;
    }
  }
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

struct MathLibrary {
  const char* name;
  double results[probeCount];  // in the order of probes
  uint64_t twoHundredParticles;
  uint64_t thousandParticles;
};
// aarch64's glibc (also under qemu-user) rounds like the x86-64 FMA paths.
const MathLibrary knownLibraries[] = {
    {"fma (x86-64 with FMA and AVX2; aarch64)",
     {-0x1.bc264c048c648p-1, -0x1.0510beb583227p-4, 0x1.fb9088289c4c7p-15, -0x1.3abbce0293772p-4,
      0x1.8f65f421dd873p-1, 0x1.f86885511783fp+1},
     0x9f801484731a849full,
     0x82d08aa6d2ff784cull},
    {"sse2 (x86-64 without FMA)",
     {-0x1.bc264c048c647p-1, -0x1.0510beb583228p-4, 0x1.fb9088289c4c6p-15, -0x1.3abbce0293773p-4,
      0x1.8f65f421dd874p-1, 0x1.f86885511783ep+1},
     0x9f801484731a849full,
     0x8b352105baef7431ull},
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

void runGolden(const char* particles, uint64_t MathLibrary::*pin) {
  std::string seen;
  const MathLibrary* library = detectMathLibrary(seen);
  ASSERT_NE(library, nullptr) << "unknown math library variant, its results:\n" << seen;
  std::printf("math library variant: %s\n", library->name);
  reference::Model model;
  golden::play(golden::scriptAt(particles), model, countFrameWithOtherCounts);
  expectStateEquals(model);
  EXPECT_EQ(framesWithOtherCounts, 0);
  const uint64_t hash = hashOfTheWholeState();
  std::printf("state hash 0x%016llx\n", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, library->*pin);
}

TEST(GoldenRun, TwoHundredParticles) { runGolden("", &MathLibrary::twoHundredParticles); }

TEST(GoldenRun, ThousandParticles) {
  runGolden(golden::thousandParticleKeys, &MathLibrary::thousandParticles);
}

}  // namespace
