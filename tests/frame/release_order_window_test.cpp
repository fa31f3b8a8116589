#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/program.h"
#include "support/xvfb.h"

#ifndef QUELVANTA_RELEASE_WATCH
#error "QUELVANTA_RELEASE_WATCH must name the allocation library preloaded into the program"
#endif

namespace {

using namespace std::chrono_literals;

// The real program, ended by Esc in its window: the State that static initialisation made
// releases its tables once each, in the reverse order of their creation, the random source's
// table (made by the first draw, after the others) first. The library preloaded into the
// program writes both orders as it sees the tables' storage come and go.
TEST(ReleaseAtExit, TheProgramReleasesEveryTableOnceInTheReverseOrderOfCreation) {
  XvfbServer server;
  const std::string log = ::testing::TempDir() + "/quelvanta-release-order-" + std::to_string(getpid());
  std::remove(log.c_str());
  std::string preload = QUELVANTA_RELEASE_WATCH;
  // The sanitizer build preloads Mesa's driver into every test; it stays.
  if (const char* others = std::getenv("LD_PRELOAD")) preload += std::string(":") + others;
  ProgramRun run(server.display(), {}, "", "", {}, {"LD_PRELOAD=" + preload, "QUELVANTA_RELEASE_LOG=" + log});
  run.writeInput("x\n");
  ASSERT_TRUE(run.waitForWindow(30s)) << run.errors();
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(30s), 0) << run.errors();

  std::ifstream in(log, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(),
            "made: positions gradients noiseSamples wellOffsets histogram shuffleTable\n"
            "released: shuffleTable histogram wellOffsets noiseSamples gradients positions");
  std::remove(log.c_str());
}

}  // namespace
