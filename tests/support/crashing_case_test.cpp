#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/xvfb.h"

#ifndef QUELVANTA_CRASHING_CASE_FIXTURE
#error "QUELVANTA_CRASHING_CASE_FIXTURE must name the fixture that crashes"
#endif

namespace {

using namespace std::chrono_literals;

// Ended, or a zombie whose parent is gone and which init has yet to reap.
bool ended(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
  }
  return true;
}

bool endsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A window case that crashes takes its Xvfb and the program it started with it. The program
// runs on a display of this test's, which outlives the crash, so that nothing but its own
// end of the harness can stop it.
TEST(CrashingCase, TakesItsServerAndTheProgramWithIt) {
  XvfbServer display;
  const std::string pids = ::testing::TempDir() + "/quelvanta-crashing-case-" + std::to_string(getpid());
  std::remove(pids.c_str());
  const pid_t parent = getpid();
  const pid_t fixture = fork();
  ASSERT_GE(fixture, 0);
  if (fixture == 0) {
    endWithParent(parent);
    setenv("CRASHING_CASE_PIDS", pids.c_str(), 1);
    setenv("CRASHING_CASE_DISPLAY", display.display().c_str(), 1);
    execl(QUELVANTA_CRASHING_CASE_FIXTURE, QUELVANTA_CRASHING_CASE_FIXTURE,
          "--gtest_filter=Fixture.CrashesWithItsServerAndTheProgramRunning", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(fixture, &status, 0), fixture);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
      << "the fixture did not crash as it should: wait status " << status;

  std::ifstream in(pids);
  pid_t server = 0;
  pid_t program = 0;
  in >> server >> program;
  std::remove(pids.c_str());
  ASSERT_GT(server, 0) << "the fixture wrote no process ids";
  ASSERT_GT(program, 0);
  EXPECT_TRUE(endsWithin(server, 5s)) << "the crashed case's Xvfb (pid " << server << ") still runs";
  EXPECT_TRUE(endsWithin(program, 5s)) << "the crashed case's program (pid " << program << ") still runs";
  // Whatever outlived the crash was started by this test: it goes now, by its id.
  for (pid_t pid : {server, program}) {
    if (!ended(pid)) kill(pid, SIGKILL);
  }
}

}  // namespace
