// The main of every test executable. The simulation state is process-wide and a case leaves
// it changed, so each selected case runs in a fresh process of its own: run directly, the
// executable lists the cases its filter selects and runs itself once per case, with a filter
// naming that case alone. CTest already runs one case per process, and such a run (a filter
// that names one case) stays in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Marks the run of one case that this main started, so that it does not list again.
const char* const oneCaseFlag = "--quelvanta_one_case";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A filter with no wildcard, no list and no exclusion names at most one case.
bool namesOneCase(const std::string& filter) {
  return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

// Runs the executable itself with args; its standard output goes to output when given.
// Returns the wait status, or -1 when it could not be started.
int runSelf(const std::vector<std::string>& args, std::string* output) {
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
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "cannot run the test executable again: %s\n", std::strerror(errno));
    _exit(127);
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

std::string describe(int status) {
  if (status == -1) return "could not be started";
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  bool oneCase = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], oneCaseFlag) == 0) {
      oneCase = true;
      for (int j = i; j < argc; j++) argv[j] = argv[j + 1];
      argc--;
      break;
    }
  }
  testing::InitGoogleTest(&argc, argv);
  if (oneCase || GTEST_FLAG_GET(list_tests) || namesOneCase(GTEST_FLAG_GET(filter))) return RUN_ALL_TESTS();

  // The arguments every child gets: the caller's, less the filter (each child names its own
  // case) and the report file (each child would overwrite it).
  std::vector<std::string> passed;
  for (const std::string& arg : args) {
    if (!startsWith(arg, "--gtest_filter=") && !startsWith(arg, "--gtest_output=")) passed.push_back(arg);
  }
  std::vector<std::string> listArgs = passed;
  listArgs.push_back("--gtest_filter=" + GTEST_FLAG_GET(filter));
  listArgs.push_back("--gtest_list_tests");
  std::string listing;
  const int listStatus = runSelf(listArgs, &listing);
  if (listStatus == -1 || !WIFEXITED(listStatus) || WEXITSTATUS(listStatus) != 0) {
    std::fprintf(stderr, "listing the cases failed: %s\n", describe(listStatus).c_str());
    return 1;
  }

  const std::vector<std::string> cases = parseCaseList(listing, GTEST_FLAG_GET(also_run_disabled_tests));
  std::vector<std::string> failed;
  for (const std::string& name : cases) {
    std::vector<std::string> caseArgs = passed;
    caseArgs.push_back(oneCaseFlag);
    caseArgs.push_back("--gtest_filter=" + name);
    const int status = runSelf(caseArgs, nullptr);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed.push_back(name + ": " + describe(status));
  }
  std::printf("\n[ CASES    ] %zu cases, each in a process of its own: %zu passed, %zu failed\n",
              cases.size(), cases.size() - failed.size(), failed.size());
  for (const std::string& line : failed) std::printf("[  FAILED  ] %s\n", line.c_str());
  return failed.empty() ? 0 : 1;
}
