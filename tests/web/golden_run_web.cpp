// The golden runs of tests/simulation/golden_run_test.cpp for the page's core: the same
// scripts, played on the core compiled to WebAssembly and on the plain reference compiled the
// same way, run with node. Every frame description and the end state must be the reference's
// to the last bit; only then are the hashes compared with the pins. The pins are the web
// build's own: its math library is not glibc's (sin and cos differ in the last bit for a few
// percent of arguments), so its runs may part from the native ones. Today both scripts give
// the native frames hash and another state hash.
//   node golden_run_web.js 200|1000

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "simulation/golden_scripts.h"
#include "simulation/reference_model.h"
#include "simulation/whole_state.h"

namespace {

struct Run {
  const char* name;
  const char* particles;
  uint64_t state;   // whole_state::hash(state) at the end
  uint64_t frames;  // the running hash of every frame description
};

const Run runs[] = {
    {"200", "", 0xcbffe0f320afb5b2ull, 0xdaac9b67daf37a5aull},
    {"1000", golden::thousandParticleKeys, 0x5b8b7149b3e085ddull, 0x7775e91787244a13ull},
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
  State state;
  reference::Model model;
  std::ostringstream console;
  const golden::Played played = golden::play(golden::scriptAt(run->particles), state, model, console);
  int failures = 0;
  for (const std::string& difference : played.frameDifferences) {
    std::printf("differs: %s\n", difference.c_str());
    failures++;
  }
  golden::compareWithReference(state, model, [&failures](const char* name, int32_t index) {
    if (failures++ < 20) std::printf("differs from the reference: %s[%d]\n", name, index);
  });
  const uint64_t stateHash = whole_state::hash(state);
  std::printf("%d frames; state hash 0x%016llx, frames hash 0x%016llx\n", played.frames,
              static_cast<unsigned long long>(stateHash), static_cast<unsigned long long>(played.framesHash));
  if (stateHash != run->state) {
    std::printf("state hash pinned 0x%016llx\n", static_cast<unsigned long long>(run->state));
    failures++;
  }
  if (played.framesHash != run->frames) {
    std::printf("frames hash pinned 0x%016llx\n", static_cast<unsigned long long>(run->frames));
    failures++;
  }
  std::printf("%s\n", failures == 0 ? "same frames and state as the reference, hashes as pinned" : "FAILED");
  return failures == 0 ? 0 : 1;
}
