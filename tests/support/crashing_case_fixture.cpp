// The case for crashing_case_test: it starts an Xvfb of its own and the program on the display
// the check names, writes both process ids to the file the check names, and crashes. Only
// that check runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "support/program.h"
#include "support/xvfb.h"

using namespace std::chrono_literals;

TEST(Fixture, CrashesWithItsServerAndTheProgramRunning) {
  const char* file = std::getenv("CRASHING_CASE_PIDS");
  const char* display = std::getenv("CRASHING_CASE_DISPLAY");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(display, nullptr);
  XvfbServer server;
  ProgramRun run(display);
  run.writeInput("x\n");
  ASSERT_TRUE(run.waitForWindow(30s)) << run.errors();
  FILE* out = std::fopen(file, "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "%d %d\n", static_cast<int>(server.pid()), static_cast<int>(run.pid()));
  std::fclose(out);
  std::abort();
}
