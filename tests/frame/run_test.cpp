#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/hop_counter.h"
#include "simulation/whole_state.h"

// Time run faster: n animation frames of core::run at k steps each against n * k frames of the
// program itself (a step, then a frame), with keys between them, the hop counter observing in
// both. The state, the last frame's picture and the counts must agree to the last bit.

namespace {

// Keys, then this many animation frames at 100 steps each (as many steps at every speed). The noise and depth
// make the particles hop; more wells, irregular ones, particles added and taken away, noise lowered and wells
// halved change the landscape and the step between frames.
struct Segment {
  const char* keys;
  int32_t frames;
};
const Segment script[] = {{"VVVVDDDD", 3}, {"MMMM", 3}, {"R", 2}, {"NN", 2}, {"d", 2}, {"n", 1}, {"m", 2}};

struct Session {
  State state;
  std::unique_ptr<core::Frame> frame = std::make_unique<core::Frame>();
  std::unique_ptr<HopCounter> counter = std::make_unique<HopCounter>();
  std::ostringstream console;
  std::vector<HopFigures> measured;  // the counter's figures at the end of each segment

  Session() {
    core::start(state);
    core::frame(state, *frame);
    counter->restart(state);
  }
  void keys(const char* keys) {
    for (const char* k = keys; *k != '\0'; k++) core::key(state, static_cast<unsigned char>(*k), console);
  }
};

// The program's own order, a frame after every step, observed after each step.
constexpr int32_t stepsPerSegmentFrame = 100;

void playAsTheProgram(Session& run) {
  for (const Segment& segment : script) {
    run.keys(segment.keys);
    for (int32_t n = 0; n < segment.frames * stepsPerSegmentFrame; n++) {
      core::step(run.state);
      run.counter->observe(run.state);
      core::frame(run.state, *run.frame);
    }
    run.measured.push_back(run.counter->figures());
  }
}

void playAtSpeed(Session& run, int32_t steps) {
  for (const Segment& segment : script) {
    run.keys(segment.keys);
    const int32_t frames = segment.frames * (stepsPerSegmentFrame / steps);
    for (int32_t n = 0; n < frames; n++) core::run(run.state, *run.frame, steps, run.counter.get());
    run.measured.push_back(run.counter->figures());
  }
}

bool samePicture(const FrameDescription& a, const FrameDescription& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The state's variables whose bytes differ between the two, by name.
std::string differingVariables(const State& a, const State& b) {
  std::vector<std::string> bytes;
  whole_state::forEachVariable(a, [&](const char*, const std::string& value) { bytes.push_back(value); });
  std::string names;
  size_t n = 0;
  whole_state::forEachVariable(b, [&](const char* name, const std::string& value) {
    if (value != bytes[n++]) names += std::string(names.empty() ? "" : ", ") + name;
  });
  return names;
}

class Speed : public testing::TestWithParam<int32_t> {};

TEST_P(Speed, IsTheProgramsFramesToTheLastBit) {
  const int32_t steps = GetParam();
  Session program;
  Session faster;
  const uint64_t atStart = whole_state::hash(program.state);
  playAsTheProgram(program);
  playAtSpeed(faster, steps);

  EXPECT_EQ(whole_state::hash(faster.state), whole_state::hash(program.state));
  EXPECT_EQ(differingVariables(faster.state, program.state), "");
  EXPECT_TRUE(samePicture(faster.frame->description, program.frame->description));
  // Each segment is a measurement of its own, counted alike.
  ASSERT_EQ(faster.measured.size(), program.measured.size());
  int64_t hops = 0;
  for (size_t n = 0; n < program.measured.size(); n++) {
    const HopFigures& want = program.measured[n];
    const HopFigures& got = faster.measured[n];
    EXPECT_EQ(got.hops, want.hops) << "segment " << n;
    EXPECT_EQ(got.steps, want.steps) << "segment " << n;
    EXPECT_EQ(std::memcmp(&got.exposure, &want.exposure, sizeof got.exposure), 0) << "segment " << n;
    hops += want.hops;
  }
  EXPECT_EQ(faster.counter->measurement(), program.counter->measurement());
  // The run went somewhere: the particles hopped, the state moved on from the start.
  EXPECT_GT(hops, 0);
  EXPECT_NE(whole_state::hash(program.state), atStart);
}

INSTANTIATE_TEST_SUITE_P(StepsPerFrame, Speed, testing::Values(1, 10, 100),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "Speed" + std::to_string(info.param);
                         });

TEST(Run, WithoutStepsRunsNothing) {
  Session run;
  run.keys("VVDD");
  const uint64_t before = whole_state::hash(run.state);
  const auto picture = std::make_unique<FrameDescription>(run.frame->description);
  for (const int32_t steps : {0, -1, -100}) {
    core::run(run.state, *run.frame, steps, run.counter.get());
    EXPECT_EQ(whole_state::hash(run.state), before) << steps;
    EXPECT_TRUE(samePicture(run.frame->description, *picture)) << steps;
    EXPECT_EQ(run.counter->figures().steps, 0) << steps;
  }
}

}  // namespace
