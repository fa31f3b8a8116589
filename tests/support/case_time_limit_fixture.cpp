// Cases for check-case-time-limit: one that passes, then one that never ends with a process
// of its own beside it. Only that check runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

TEST(Fixture, Passes) { SUCCEED(); }

TEST(Fixture, NeverEnds) {
  // A process the case started, as a window test starts its server; its pid goes to the file
  // the check names, so the check can see it stopped too.
  const pid_t helper = fork();
  if (helper == 0) {
    for (;;) pause();
  }
  if (const char* file = std::getenv("CASE_TIME_LIMIT_HELPER_PID")) {
    FILE* out = std::fopen(file, "w");
    if (out != nullptr) {
      std::fprintf(out, "%d\n", static_cast<int>(helper));
      std::fclose(out);
    }
  }
  for (;;) pause();
}
