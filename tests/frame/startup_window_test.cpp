#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "frame/introduction_text.h"
#include "support/program.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

// The introduction as the program must write it, byte for byte: the one text the program is
// built from.
std::string introduction() { return std::string(introductionText, sizeof introductionText); }

class StartupWindow : public ::testing::Test {
 protected:
  XvfbServer server;
};

TEST_F(StartupWindow, IntroductionThenWindowThenEscEndsWithStatusZero) {
  ProgramRun run(server.display());
  ASSERT_TRUE(run.waitForOutput("salir del programa.", 10s));
  run.writeInput("x\n");
  WindowInfo w;
  ASSERT_TRUE(run.waitForWindow(20s, &w)) << run.errors();
  EXPECT_EQ(run.output(), introduction());
  EXPECT_EQ(w.title, "Quelvanta");
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
  EXPECT_EQ(w.width, 300);
  EXPECT_EQ(w.height, 300);

  // Cleared to white: the corners hold nothing but the background, once the first frame is
  // shown (on a loaded machine that can take a while after the window is mapped).
  const std::pair<int, int> background[] = {{0, 0}, {299, 0}, {0, 299}, {299, 299}, {150, 20}};
  Image image;
  run.waitForPicture(
      [&](const Image& shown) {
        if (shown.width != 300 || shown.height != 300) return false;
        for (auto [x, y] : background) {
          if (shown.at(x, y) != white) return false;
        }
        return true;
      },
      10s, &image);
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 300);
  for (auto [x, y] : background) EXPECT_EQ(image.at(x, y), white) << "pixel " << x << "," << y;

  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(10s), 0);
  EXPECT_EQ(run.output(), introduction());
}

TEST_F(StartupWindow, BareEnterLinesKeepItWaitingUntilACharacterArrives) {
  ProgramRun run(server.display());
  ASSERT_TRUE(run.waitForOutput("salir del programa.", 10s));
  run.writeInput("\n\n\n \t\n");
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(run.window().id, 0u) << "the window opened before a character was typed";
  EXPECT_TRUE(run.running());
  // Blanks before the character are skipped; the rest of the line is never read.
  run.writeInput("  xyz\n");
  ASSERT_TRUE(run.waitForWindow(20s)) << run.errors();
  EXPECT_EQ(run.output(), introduction());
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(10s), 0);
}

TEST_F(StartupWindow, EmptyInputGoesOnAtOnce) {
  const std::string empty = ::testing::TempDir() + "/quelvanta-empty-input";
  std::ofstream(empty).close();
  ProgramRun run(server.display(), {}, empty);
  ASSERT_TRUE(run.waitForWindow(20s)) << run.errors();
  EXPECT_EQ(run.output(), introduction());
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(10s), 0);
}

TEST_F(StartupWindow, ClosedInputGoesOnAtOnce) {
  ProgramRun run(server.display());
  run.closeInput();
  ASSERT_TRUE(run.waitForWindow(20s)) << run.errors();
  EXPECT_EQ(run.output(), introduction());
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(10s), 0);
}

}  // namespace
