// Standard output on a pipe whose reader may go away, a signal that ends the program, and
// standard streams that start closed: every echo reaches the console as it is written, and
// none of this ends, stalls or corrupts the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "controls/echo_text.h"
#include "support/program.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
using namespace echo_text;

const std::string introductionEnd = "salir del programa.";

// The lowest black pixel of the column of abscissa 0, a well centre where no particle
// starts; -1 if none. The flat curve lies on row 129, a well of depth V 5.25 V rows lower.
int curveRow(const Image& image) {
  if (image.width <= 120 || image.height <= 200) return -1;  // no window to capture
  for (int y = 200; y >= 100; y--) {
    if (image.at(120, y) == black) return y;
  }
  return -1;
}
// Depth 2: the keys were handled and the frames go on.
bool wellsAtDepthTwo(const Image& image) { return std::abs(curveRow(image) - 139.5) <= 1.5; }

class ConsoleStream : public ::testing::Test {
 protected:
  // The introduction arrives before anything is typed; then a character and Enter.
  std::string openWindow(ProgramRun& run) {
    EXPECT_TRUE(run.waitForOutput(introductionEnd, 10s)) << "the introduction is not flushed before the wait";
    run.writeInput("x\n");
    EXPECT_TRUE(run.waitForWindow(30s)) << run.errors();
    return run.output();
  }

  XvfbServer server;
};

TEST_F(ConsoleStream, EachEchoIsInThePipeWithinASecondWhileTheProgramRuns) {
  ProgramRun run(server.display());
  const std::string introduction = openWindow(run);
  std::string expected = introduction;
  for (const auto& [key, echo] : {std::pair{"D", echoes(noise, {"0.4"})}, {"V", echoes(depth, {"1"})}}) {
    run.sendKeys({key});
    expected += echo;
    EXPECT_TRUE(run.waitForOutput(expected, 1s)) << "after " << key << " the pipe holds only:\n"
                                                 << run.output();
    EXPECT_TRUE(run.running());
  }
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(30s), 0) << run.errors();
  EXPECT_EQ(run.output(), expected);
}

TEST_F(ConsoleStream, TermSignalLosesNoEchoAlreadyWritten) {
  ProgramRun run(server.display());
  const std::string introduction = openWindow(run);
  run.sendKeys({"V", "V"});
  // The curve at depth 2 shows that both keys were handled before the signal.
  Image last;
  ASSERT_TRUE(run.waitForPicture(wellsAtDepthTwo, 30s, &last)) << "curve on row " << curveRow(last);
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.waitForExit(30s), 128 + SIGTERM);
  EXPECT_EQ(run.output(), introduction + echoes(depth, {"1", "2"}));
}

// Standard output is a named pipe whose only reader takes the introduction and leaves.
TEST_F(ConsoleStream, ReaderGoneThenThreeHundredKeysAndEscEndsWithStatusZero) {
  const std::string fifo = ::testing::TempDir() + "/quelvanta-console-" + std::to_string(getpid());
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the program, so that its open for writing does not wait, and kept out
  // of the program, so that closing it leaves the pipe without a reader.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ProgramRun run(server.display(), {}, "", fifo);
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (received.find(introductionEnd) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{reader, POLLIN, 0};
    char buffer[4096];
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
  }
  close(reader);
  std::remove(fifo.c_str());
  ASSERT_NE(received.find(introductionEnd), std::string::npos) << "no introduction on the pipe";

  run.writeInput("x\n");
  ASSERT_TRUE(run.waitForWindow(30s)) << run.errors();
  // Every echo of these keys is written into a pipe nobody reads any more.
  std::vector<std::string> keys;
  for (int i = 0; i < 149; i++) keys.insert(keys.end(), {"V", "v"});
  keys.insert(keys.end(), {"V", "V"});
  run.sendKeys(keys);
  Image last;
  EXPECT_TRUE(run.waitForPicture(wellsAtDepthTwo, 30s, &last)) << "curve on row " << curveRow(last);
  ASSERT_TRUE(run.running()) << "ended with status " << run.waitForExit(0ms);
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(30s), 0) << run.errors();
}

struct ClosedStreams {
  const char* name;
  std::vector<int> descriptors;
};

void PrintTo(const ClosedStreams& row, std::ostream* os) { *os << row.name; }

class ClosedAtStart : public ConsoleStream, public ::testing::WithParamInterface<ClosedStreams> {
 protected:
  void SetUp() override { setenv("GLUT_FPS", "200", 1); }
  void TearDown() override { unsetenv("GLUT_FPS"); }
};

// The access mode of the program's descriptor fd, from /proc; -1 if it cannot be read.
int accessMode(pid_t pid, int fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string field;
  while (info >> field) {
    if (field != "flags:") continue;
    std::string octal;
    info >> octal;
    return static_cast<int>(std::stol(octal, nullptr, 8)) & O_ACCMODE;
  }
  return -1;
}

std::string target(pid_t pid, int fd) {
  char path[256] = {};
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
}

// With GLUT_FPS set freeglut writes a frame-rate line to standard error every 200 ms; the
// keys write echoes to standard output. Neither may land on the X connection.
TEST_P(ClosedAtStart, EachIsOpenOnDevNullAndEscEndsWithStatusZero) {
  ProgramRun run(server.display(), {}, "", "", GetParam().descriptors);
  run.closeInput();  // end of input lets start-up go on at once
  ASSERT_TRUE(run.waitForWindow(30s)) << run.errors();
  for (int fd : GetParam().descriptors) {
    EXPECT_EQ(target(run.pid(), fd), "/dev/null") << "descriptor " << fd;
    EXPECT_EQ(accessMode(run.pid(), fd), fd == 0 ? O_RDONLY : O_WRONLY) << "descriptor " << fd;
  }
  // Several frame-rate lines before the keys.
  std::this_thread::sleep_for(1s);
  run.sendKeys({"V", "V"});
  Image last;
  EXPECT_TRUE(run.waitForPicture(wellsAtDepthTwo, 30s, &last)) << "curve on row " << curveRow(last);
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(10s), 0) << run.errors();
}

INSTANTIATE_TEST_SUITE_P(Program, ClosedAtStart,
                         ::testing::Values(ClosedStreams{"StandardError", {2}},
                                           ClosedStreams{"StandardOutput", {1}},
                                           ClosedStreams{"AllThree", {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<ClosedStreams>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
