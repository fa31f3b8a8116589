// The main of every test executable. The simulation state is process-wide and a case leaves
// it changed, so each selected case runs in a fresh process of its own: run directly, the
// executable lists the cases its filter selects and forks once per case, before any case has
// run, so that each child starts from the state of a process just started; the child runs
// that case alone. CTest already runs one case per process, and such a run (a filter that
// names one case) stays in this process. Fork without exec works under an emulator too.
// A child that runs past the time limit (--case-time-limit=SECONDS, 300 by default) is
// stopped with everything it started, and the case is named as failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int caseTimeLimitSeconds = 300;
constexpr int timedOut = -2;  // the wait status of a child stopped at the limit
volatile sig_atomic_t runningChild = 0;

// The children run in groups of their own, out of reach of the terminal's Ctrl-C: an
// interrupted main takes the running one with it.
void stopChildAndEnd(int signalNumber) {
  if (runningChild > 0) kill(-runningChild, SIGKILL);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Takes --case-time-limit=SECONDS out of the arguments before GoogleTest sees them.
bool takeTimeLimit(int& argc, char** argv) {
  const char* const flag = "--case-time-limit=";
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    char* end = nullptr;
    const long seconds = std::strtol(argv[i] + std::strlen(flag), &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > 86400) return false;
    caseTimeLimitSeconds = static_cast<int>(seconds);
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

// The child's wait status, or timedOut once it has run past the limit; then the child and
// everything it started (its process group) are stopped.
int waitWithinLimit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(caseTimeLimitSeconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return timedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A filter with no wildcard, no list and no exclusion names at most one case.
bool namesOneCase(const std::string& filter) {
  return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

// Runs the cases the filter names in a child; its standard output goes to output when given.
// Returns the wait status, or -1 when the child could not be started.
int runInChild(const std::string& filter, bool listOnly, std::string* output) {
  int pipeEnds[2] = {-1, -1};
  if (output != nullptr && pipe(pipeEnds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid > 0) {
    setpgid(pid, pid);
    runningChild = pid;
  }
  if (pid == 0) {
    // A group of its own, so that what the case starts (a server, a death test) stops with it.
    setpgid(0, 0);
    if (output != nullptr) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    GTEST_FLAG_SET(filter, filter);
    GTEST_FLAG_SET(list_tests, listOnly);
    // Each child would overwrite the same report file: none is written.
    GTEST_FLAG_SET(output, "");
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_xml_generator());
    std::exit(RUN_ALL_TESTS());
  }
  if (output != nullptr) {
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) output->append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
  }
  const int status = waitWithinLimit(pid);
  runningChild = 0;
  return status;
}

// The full names in the output of --gtest_list_tests: "Suite." lines, then indented case
// names, each possibly followed by a comment on its parameter.
std::vector<std::string> parseCaseList(const std::string& listing, bool withDisabled) {
  std::vector<std::string> names;
  std::string suite;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    start = end + 1;
    const size_t comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    if (line.empty()) continue;
    if (line[0] != ' ') {
      suite = line;
    } else {
      const std::string name = suite + line.substr(line.find_first_not_of(' '));
      if (withDisabled || name.find("DISABLED_") == std::string::npos) names.push_back(name);
    }
  }
  return names;
}

bool passed(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string describe(int status) {
  if (status == -1) return "could not be started";
  if (status == timedOut) return "ran past the limit of " + std::to_string(caseTimeLimitSeconds) + " s";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
  if (!takeTimeLimit(argc, argv)) {
    std::fprintf(stderr, "--case-time-limit takes whole seconds from 1 to 86400\n");
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  const std::string filter = GTEST_FLAG_GET(filter);
  if (GTEST_FLAG_GET(list_tests) || namesOneCase(filter)) return RUN_ALL_TESTS();
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, stopChildAndEnd);

  std::string listing;
  const int listStatus = runInChild(filter, true, &listing);
  if (!passed(listStatus)) {
    std::fprintf(stderr, "listing the cases failed: %s\n", describe(listStatus).c_str());
    return 1;
  }
  const std::vector<std::string> cases = parseCaseList(listing, GTEST_FLAG_GET(also_run_disabled_tests));
  std::vector<std::string> failed;
  for (const std::string& name : cases) {
    const int status = runInChild(name, false, nullptr);
    if (!passed(status)) failed.push_back(name + ": " + describe(status));
  }
  std::printf("\n[ CASES    ] %zu cases, each in a process of its own: %zu passed, %zu failed\n",
              cases.size(), cases.size() - failed.size(), failed.size());
  for (const std::string& line : failed) std::printf("[  FAILED  ] %s\n", line.c_str());
  return failed.empty() ? 0 : 1;
}
