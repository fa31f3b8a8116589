// The main of every test executable: the selected cases run one after another in this
// process, as GoogleTest runs them; each case makes the States it needs. A case that runs
// past the time limit (--case-time-limit=SECONDS, 300 by default) is named as failed and
// ends the process with status 1; the processes it started are stopped with it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int caseTimeLimitSeconds = 300;

// What the alarm handler writes: filled in when a case starts, so that the handler itself
// only copies bytes.
char limitMessage[1024];
size_t limitMessageLength = 0;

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

// The parent's pid in /proc/PID/stat ("PID (command) STATE PPID ..."), or -1. The command
// may hold spaces and parentheses: the fields resume after its last ')'.
pid_t parentOf(const char* pid) {
  char path[64] = "/proc/";
  size_t length = std::strlen(path);
  for (const char* c = pid; *c != '\0' && length < 40; c++) path[length++] = *c;
  std::memcpy(path + length, "/stat", sizeof "/stat");
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  const char* close = std::strrchr(text, ')');
  if (close == nullptr || close[1] != ' ' || close[2] == '\0' || close[3] != ' ') return -1;
  pid_t parent = 0;
  for (const char* c = close + 4; *c >= '0' && *c <= '9'; c++) parent = parent * 10 + (*c - '0');
  return parent;
}

// Every process below this one, found through /proc and killed. Runs in the alarm handler,
// so it uses system calls and fixed storage only. A pass that finds none stops; a few passes
// catch what forked meanwhile.
void killDescendants() {
  constexpr int room = 4096;
  static pid_t family[room];
  for (int pass = 0; pass < 4; pass++) {
    int members = 1;
    family[0] = getpid();
    // A process is taken once its parent is: repeat until a scan adds none.
    for (bool grew = true; grew;) {
      grew = false;
      const int fd = open("/proc", O_RDONLY | O_DIRECTORY);
      if (fd < 0) return;
      char entries[8192];
      long n;
      while ((n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
        for (long at = 0; at < n;) {
          const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
          at += entry->d_reclen;
          if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
          pid_t pid = 0;
          for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; c++) pid = pid * 10 + (*c - '0');
          bool known = false;
          for (int i = 0; i < members && !known; i++) known = family[i] == pid;
          if (known) continue;
          const pid_t parent = parentOf(entry->d_name);
          for (int i = 0; i < members; i++) {
            if (family[i] != parent || members == room) continue;
            family[members++] = pid;
            grew = true;
            break;
          }
        }
      }
      close(fd);
    }
    if (members == 1) return;
    for (int i = 1; i < members; i++) kill(family[i], SIGKILL);
  }
}

void caseRanPastTheLimit(int) {
  const ssize_t written = write(STDOUT_FILENO, limitMessage, limitMessageLength);
  (void)written;
  killDescendants();
  _exit(1);
}

// Starts the alarm as each case starts and stops it as the case ends.
class CaseTimeLimit : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    limitMessageLength = static_cast<size_t>(
        std::snprintf(limitMessage, sizeof limitMessage, "\n[  FAILED  ] %s.%s: ran past the limit of %d s\n",
                      test.test_suite_name(), test.name(), caseTimeLimitSeconds));
    if (limitMessageLength >= sizeof limitMessage) limitMessageLength = sizeof limitMessage - 1;
    // Whatever the case printed so far comes out before the message.
    std::fflush(nullptr);
    alarm(static_cast<unsigned>(caseTimeLimitSeconds));
  }
  void OnTestEnd(const testing::TestInfo&) override { alarm(0); }
};

}  // namespace

int main(int argc, char** argv) {
  if (!takeTimeLimit(argc, argv)) {
    std::fprintf(stderr, "--case-time-limit takes whole seconds from 1 to 86400\n");
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  struct sigaction action {};
  action.sa_handler = caseRanPastTheLimit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeLimit);
  return RUN_ALL_TESTS();
}
