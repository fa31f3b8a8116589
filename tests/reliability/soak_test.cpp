// A long headless run: steps with the frame's writes after each, and every key path in
// turn, with no heap allocation after start-up and no growth of the resident memory.
// QUELVANTA_SOAK_STEPS sets the length (scripts/soak runs a million steps).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "reliability/allocation_counter.h"
#include "simulation/frame_writes.h"
#include "simulation/initial_configuration.h"
#include "simulation/time_step.h"

namespace {

// Takes the echo and drops it, so that its formatting still runs.
class DiscardingBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// Resident pages not backed by a file (heap, stack, tables), read without the heap.
long residentPages() {
  char text[128] = {};
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  long size = 0, resident = -1, shared = 0;
  if (std::sscanf(text, "%ld %ld %ld", &size, &resident, &shared) != 3) return -1;
  return resident - shared;
}

struct Press {
  unsigned char key;
  int32_t stepsAfter;  // steps (each with its frame) before the next key
};

// One round of every key path but Esc, mostly at 200 particles or fewer: noise, depth and
// irregularity up, below zero and back; wells to the cap (and once past it) and back; the
// particle count below zero and back, and a short climb to the cap and past it; keys with no
// command. Zero wells cannot be left with M, so the run ends there (see below).
std::vector<Press> roundOfKeys() {
  std::vector<Press> round;
  auto add = [&](const char* keys, int32_t stepsAfter) {
    for (const char* k = keys; *k != '\0'; k++) round.push_back({static_cast<unsigned char>(*k), stepsAfter});
  };
  add("DDdddD", 150);
  add("VVvvvV", 150);
  add("RRrrrR", 150);
  add("MMMMMMMMM", 60);  // 8 ... 1024, then the cap holds
  add("mmmmmmmm", 60);
  add("mm", 150);  // 2 and 1 wells: a flat landscape
  add("MM", 150);
  add("nnnnn", 150);  // 150 ... -50: nothing moves
  add("NNNNN", 150);
  add("NNNNNNNNNNNNNNNNN", 4);  // 250 ... 1000, then the cap holds
  add("nnnnnnnnnnnnnnnn", 4);
  add("x", 150);
  round.push_back({0, 150});
  round.push_back({255, 150});
  round.push_back({'\r', 150});
  round.push_back({' ', 150});
  return round;
}

struct SoakFigures {
  int64_t steps = 0;
  int64_t keys = 0;
  long pagesAtStart = 0;
  long pagesAtEnd = 0;
};

// The simulation, what its frames keep from one to the next, and the console its keys echo on.
struct SoakRun {
  State& state;
  FrameReadings& readings;
  std::ostream& console;

  void press(unsigned char key) { pressKey(state, key, console); }
  void stepAndFrame() {
    stepSimulation(state);
    writeFrame(state, readings);
  }
};

// Long runs say how far they are, every tenth of the steps; written with write(2) from a
// buffer on the stack, so that the report allocates nothing the counter would see.
void reportProgress(int64_t done, int64_t steps) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "soak: %lld of %lld steps\n", static_cast<long long>(done),
                              static_cast<long long>(steps));
  if (n > 0) {
    const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n));
    (void)written;  // a lost progress line is no failure
  }
}

SoakFigures soak(SoakRun& run, const std::vector<Press>& round, int64_t steps) {
  SoakFigures figures;
  const int64_t reportEvery = steps >= 100000 ? steps / 10 : steps + 1;
  int64_t nextReport = reportEvery;
  // The last hundredth runs at zero wells, which M cannot leave.
  const int64_t withWells = steps - steps / 100;
  size_t next = 0;
  while (figures.steps < withWells) {
    // Memory is measured from the end of the first round on, once every path has run.
    if (figures.keys == static_cast<int64_t>(round.size())) figures.pagesAtStart = residentPages();
    const Press& p = round[next];
    next = (next + 1) % round.size();
    run.press(p.key);
    figures.keys++;
    for (int32_t s = 0; s < p.stepsAfter && figures.steps < withWells; s++, figures.steps++)
      run.stepAndFrame();
    if (figures.steps >= nextReport) {
      reportProgress(figures.steps, steps);
      nextReport += reportEvery;
    }
  }
  // Back to the start's 4 wells and 200 particles first, whatever the round's position.
  const State& state = run.state;
  while (state.wellCount > 4) run.press('m'), figures.keys++;
  while (state.wellCount < 4) run.press('M'), figures.keys++;
  while (state.particleCount > 200) run.press('n'), figures.keys++;
  while (state.particleCount < 200) run.press('N'), figures.keys++;
  for (const char* k = "mmmMd"; *k != '\0'; k++) run.press(static_cast<unsigned char>(*k)), figures.keys++;
  for (; figures.steps < steps; figures.steps++) run.stepAndFrame();
  figures.pagesAtEnd = residentPages();
  return figures;
}

// The length from QUELVANTA_SOAK_STEPS, digits only: "1e3" must not become one step.
// 0 when the text is not a whole number.
int64_t stepsWanted() {
  const char* text = std::getenv("QUELVANTA_SOAK_STEPS");
  if (text == nullptr) return 10000;
  char* end = nullptr;
  errno = 0;
  const long long steps = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE) return 0;
  return steps;
}

TEST(Soak, EveryKeyPathWithNoAllocationAndFlatMemory) {
  const int64_t steps = stepsWanted();
  ASSERT_GT(steps, 0) << "QUELVANTA_SOAK_STEPS is a whole number of steps, 1 or more";
  DiscardingBuffer discard;
  std::ostream console(&discard);
  const std::vector<Press> round = roundOfKeys();
  // Everything the run uses exists before the counting starts.
  const auto state = std::make_unique<State>();
  const auto readings = std::make_unique<FrameReadings>();
  placeParticles(*state);  // start-up: the random source's table is created here
  SoakRun run{*state, *readings, console};

  allocation_counter::start();
  const SoakFigures f = soak(run, round, steps);
  allocation_counter::stop();

  std::printf(
      "soak: %lld steps with a frame after each, %lld keys; %llu operator new, %llu C allocator "
      "calls%s; resident %ld pages at start, %ld at end\n",
      static_cast<long long>(f.steps), static_cast<long long>(f.keys),
      static_cast<unsigned long long>(allocation_counter::newCalls()),
      static_cast<unsigned long long>(allocation_counter::mallocCalls()),
      allocation_counter::countsMalloc() ? "" : " (not counted here)", f.pagesAtStart, f.pagesAtEnd);
  EXPECT_EQ(f.steps, steps);
  EXPECT_EQ(allocation_counter::newCalls(), 0u);
  EXPECT_EQ(allocation_counter::mallocCalls(), 0u);
  ASSERT_GT(f.pagesAtStart, 0) << "the run is shorter than one round of keys";
  // No allocation means no growth; the margin is for stack and page-table pages the kernel
  // may count as the run first reaches them.
  EXPECT_LE(f.pagesAtEnd - f.pagesAtStart, 16) << "resident memory grew during the soak";
  // The run ended where it should: zero wells, the noise below zero, every particle at 0.
  EXPECT_EQ(state->wellCount, 0);
  EXPECT_TRUE(std::isnan(state->noiseAmplitude));
  for (int32_t i = 0; i < state->particleCount; i++) ASSERT_EQ(state->positions[i], 0.0) << "particle " << i;
}

}  // namespace
