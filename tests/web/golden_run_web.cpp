// The golden runs of tests/simulation/golden_run_test.cpp for the page's core: the same
// scripts, played on the core compiled to WebAssembly and on the plain reference compiled the
// same way, run with node. Both must end in the same state to the last bit. The pins are the
// web build's own: its math library is not glibc's (sin and cos differ in the last bit for a
// few percent of arguments), so its end states differ from the native ones.
//   node golden_run_web.js 200|1000

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/state.h"
#include "simulation/golden_scripts.h"
#include "simulation/reference_model.h"
#include "simulation/whole_state.h"

namespace {

int failures = 0;

void reportDifference(const char* name, int32_t index) {
  if (failures++ < 20) std::printf("differs: %s[%d]\n", name, index);
}

// FNV-1a over every byte of the state.
uint64_t hashOfTheWholeState() {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : whole_state::snapshot()) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

struct Run {
  const char* name;
  const char* particles;
  uint64_t pinned;
};

// The same hash over the native state gives the native pins (0x9f801484731a849f and 0x82d08aa6d2ff784c).
const Run runs[] = {
    {"200", "", 0xd566d97c67531280ull},
    {"1000", golden::thousandParticleKeys, 0x85163248a43427d7ull},
};

}  // namespace

int main(int argc, char** argv) {
  const Run* run = nullptr;
  for (const Run& r : runs) {
    if (argc == 2 && std::strcmp(argv[1], r.name) == 0) run = &r;
  }
  if (run == nullptr) {
    std::printf("usage: golden_run_web 200|1000\n");
    return 2;
  }
  reference::Model model;
  golden::play(golden::scriptAt(run->particles), model, [](const reference::Model& m) {
    for (int32_t bin = 0; bin < histogramBins; bin++) {
      if (histogram[bin] != m.histogram[bin]) reportDifference("histogram before a frame", bin);
    }
  });
  golden::compareWithReference(model, reportDifference);
  const uint64_t hash = hashOfTheWholeState();
  std::printf("\nstate hash 0x%016llx\n", static_cast<unsigned long long>(hash));
  if (hash != run->pinned) {
    std::printf("pinned 0x%016llx\n", static_cast<unsigned long long>(run->pinned));
    failures++;
  }
  std::printf("%s\n", failures == 0 ? "same state as the reference, hash as pinned" : "FAILED");
  return failures == 0 ? 0 : 1;
}
