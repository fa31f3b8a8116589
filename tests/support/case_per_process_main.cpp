// The main of every test executable. The simulation state is process-wide and a case leaves
// it changed, so each selected case runs in a fresh process of its own: run directly, the
// executable lists the cases its filter selects and forks once per case, before any case has
// run, so that each child starts from the state of a process just started; the child runs
// that case alone. CTest already runs one case per process, and such a run (a filter that
// names one case) stays in this process. Fork without exec works under an emulator too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
  if (pid == 0) {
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
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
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

bool passed(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string describe(int status) {
  if (status == -1) return "could not be started";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string filter = GTEST_FLAG_GET(filter);
  if (GTEST_FLAG_GET(list_tests) || namesOneCase(filter)) return RUN_ALL_TESTS();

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
