#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controls/echo_text.h"
#include "support/program.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

using namespace echo_text;

std::vector<std::string> counts(int from, int step, int to) {
  std::vector<std::string> out;
  for (int v = from; step > 0 ? v <= to : v >= to; v += step) out.push_back(std::to_string(v));
  return out;
}

std::vector<std::string> times(int n, const std::string& key) { return std::vector<std::string>(n, key); }

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Screen columns of the abscissas 0 and 20, two well centres where no particle starts,
// and of 5, halfway between two wells.
constexpr int wellColumn = 120, farWellColumn = 270, betweenWellsColumn = 157;

// The lowest black pixel of a column in the band of the curve, -1 if none.
int curveRow(const Image& image, int column) {
  for (int y = 200; y >= 100; y--) {
    if (image.at(column, y) == black) return y;
  }
  return -1;
}
// The flat curve lies on row 129 (height 0.14); a well of depth V lowers its bottom by
// 0.035 V, 5.25 V rows. A row and a half of slack for the rasterisation still tells every
// depth from its neighbours.
bool curveAtDepth(const Image& image, int column, int v) {
  const double row = curveRow(image, column);
  return row >= 129.0 + 5.25 * v - 1.5 && row <= 129.0 + 5.25 * v + 1.5;
}

// The label and value of the ratio, at raster height -0.7: around row 255.
int ratioTextPixels(const Image& image, uint32_t colour) { return image.count(colour, 0, 199, 235, 264); }

// How many pixels differ, and the first of them, for a failure message.
std::string describeDifferences(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return "the sizes differ";
  int n = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < a.height; y++) {
    for (int x = 0; x < a.width; x++) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (n++ == 0) firstX = x, firstY = y;
    }
  }
  std::ostringstream out;
  out << n << " pixels, the first at " << firstX << "," << firstY;
  if (n > 0) out << std::hex << " (" << a.at(firstX, firstY) << " then " << b.at(firstX, firstY) << ")";
  return out.str();
}

class KeysInTheWindow : public ::testing::Test {
 protected:
  // A code above 127 needs a keycode of its own before the program connects.
  void SetUp() override { ASSERT_TRUE(bindKeysym(server.display(), "eacute")); }

  // Types a character and Enter into the console, waits for the window; returns the
  // console text up to then, the introduction.
  std::string openWindow(ProgramRun& run) {
    run.writeInput("x\n");
    EXPECT_TRUE(run.waitForWindow(30s)) << run.errors();
    EXPECT_TRUE(run.waitForOutput("salir del programa.", 10s));
    return run.output();
  }

  // Esc, then the exit status; the console text arrives when the program ends.
  int escape(ProgramRun& run) {
    run.sendKeys({"Escape"});
    return run.waitForExit(60s);
  }

  XvfbServer server;
};

struct ConsoleRow {
  const char* name;
  std::vector<std::string> keys;  // xdotool key names
  std::string text;               // what the keys write after the introduction
};

void PrintTo(const ConsoleRow& row, std::ostream* out) { *out << row.name; }

class ConsoleEcho : public KeysInTheWindow, public ::testing::WithParamInterface<ConsoleRow> {};

TEST_P(ConsoleEcho, KeysWriteExactlyThis) {
  const ConsoleRow& row = GetParam();
  ProgramRun run(server.display());
  const std::string introduction = openWindow(run);
  ASSERT_TRUE(run.running());
  run.sendKeys(row.keys);
  EXPECT_EQ(escape(run), 0) << run.errors();
  EXPECT_EQ(run.output(), introduction + row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ConsoleEcho,
    ::testing::Values(
        // 0.8 + 0.4 rounds to 1.2 plus one unit in the last place; the three subtractions
        // then leave 2^-53 = 1.1102230246251565e-16.
        ConsoleRow{"NoiseUpThriceDownThrice", times(3, "D") + times(3, "d"),
                   echoes(noise, {"0.4", "0.8", "1.2", "0.8", "0.4", "1.11022e-16"})},
        ConsoleRow{"DepthUpThenDownBelowZero", {"V", "v", "v"}, echoes(depth, {"1", "0", "-1"})},
        ConsoleRow{"IrregularityUpThenDown", {"R", "r"}, echoes(irregular, {"1", "0"})},
        ConsoleRow{"WellsHalvedToZeroStayThere", times(4, "m") + times(1, "M"),
                   echoes(wells, {"2", "1", "0", "0", "0"})},
        ConsoleRow{"ParticlesUpToTheCapAndOnce", times(17, "N"),
                   echoes(particles, counts(250, 50, 1000) + times(1, "1000"))},
        ConsoleRow{"ParticlesDownBelowZero", times(5, "n"), echoes(particles, counts(150, -50, -50))},
        ConsoleRow{"WellsDoubledToTheCapAndOnce", times(9, "M"),
                   echoes(wells, {"8", "16", "32", "64", "128", "256", "512", "1024", "1024"})},
        ConsoleRow{"KeysThatAreNoCommands",
                   {"Return", "space", "Tab", "BackSpace", "Delete", "0", "1", "5", "9", "a", "e", "x", "z",
                    "A", "Q", "Z", "plus", "minus", "eacute"},
                   ""}),
    [](const ::testing::TestParamInfo<ConsoleRow>& info) { return std::string(info.param.name); });

TEST_F(KeysInTheWindow, CurveDipsAtTheWellsAfterV) {
  ProgramRun run(server.display());
  openWindow(run);
  Image flat;
  ASSERT_TRUE(run.waitForPicture([](const Image& i) { return curveAtDepth(i, wellColumn, 0); }, 30s, &flat));
  EXPECT_TRUE(curveAtDepth(flat, farWellColumn, 0));
  EXPECT_TRUE(curveAtDepth(flat, betweenWellsColumn, 0));

  run.sendKeys({"V"});
  Image dipped;
  EXPECT_TRUE(run.waitForPicture([](const Image& i) { return curveAtDepth(i, wellColumn, 1); }, 30s, &dipped))
      << "curve at row " << curveRow(dipped, wellColumn);
  EXPECT_TRUE(curveAtDepth(dipped, farWellColumn, 1)) << "curve at row " << curveRow(dipped, farWellColumn);
  EXPECT_EQ(curveRow(dipped, betweenWellsColumn), curveRow(flat, betweenWellsColumn))
      << "the curve sank between the wells";
  EXPECT_EQ(escape(run), 0);
}

// At exactly 0.5 the ratio is red, at 0.4 green. The particles are taken away first, so
// that the bottom of the curve, which tells the depth, is never covered.
TEST_F(KeysInTheWindow, RatioTextsTurnRedFromHalf) {
  ProgramRun run(server.display());
  openWindow(run);
  const auto atDepth = [](int v) { return [v](const Image& i) { return curveAtDepth(i, wellColumn, v); }; };
  run.sendKeys(times(4, "n") + times(5, "D") + times(4, "V"));
  Image picture;
  ASSERT_TRUE(run.waitForPicture(atDepth(4), 30s, &picture))
      << "curve at row " << curveRow(picture, wellColumn);
  EXPECT_GT(ratioTextPixels(picture, red), 50);
  EXPECT_EQ(ratioTextPixels(picture, green), 0);

  run.sendKeys({"V"});
  ASSERT_TRUE(run.waitForPicture(atDepth(5), 30s, &picture))
      << "curve at row " << curveRow(picture, wellColumn);
  EXPECT_EQ(ratioTextPixels(picture, red), 0);
  EXPECT_GT(ratioTextPixels(picture, green), 50);

  run.sendKeys({"v"});
  ASSERT_TRUE(run.waitForPicture(atDepth(4), 30s, &picture))
      << "curve at row " << curveRow(picture, wellColumn);
  EXPECT_GT(ratioTextPixels(picture, red), 50);
  EXPECT_EQ(ratioTextPixels(picture, green), 0);
  EXPECT_EQ(escape(run), 0);
}

TEST_F(KeysInTheWindow, NoDiscAtZeroParticlesAndTheyComeBack) {
  ProgramRun run(server.display());
  const std::string introduction = openWindow(run);
  const auto discs = [](const Image& i) { return i.count(blue, 0, i.width - 1, 0, i.height - 1); };
  Image picture;
  ASSERT_TRUE(run.waitForPicture([&](const Image& i) { return discs(i) > 0; }, 30s, &picture));

  run.sendKeys(times(4, "n"));
  EXPECT_TRUE(run.waitForPicture([&](const Image& i) { return discs(i) == 0; }, 30s, &picture))
      << discs(picture) << " blue pixels left";
  run.sendKeys({"N"});
  EXPECT_TRUE(run.waitForPicture([&](const Image& i) { return discs(i) > 0; }, 30s, &picture));
  EXPECT_EQ(escape(run), 0);
  EXPECT_EQ(run.output(), introduction + echoes(particles, {"150", "100", "50", "0", "50"}));
}

TEST_F(KeysInTheWindow, EscWritesEveryEchoAlsoIntoAFile) {
  const std::string file = ::testing::TempDir() + "/quelvanta-keys-stdout-" + std::to_string(getpid());
  ProgramRun run(server.display(), {}, "", file);
  run.writeInput("x\n");
  ASSERT_TRUE(run.waitForWindow(30s)) << run.errors();
  run.sendKeys({"D", "N", "M", "R"});
  EXPECT_EQ(escape(run), 0) << run.errors();

  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  const std::string introductionEnd = "salir del programa.";
  const std::string expected = introductionEnd + echoes(noise, {"0.4"}) + echoes(particles, {"250"}) +
                               echoes(wells, {"8"}) + echoes(irregular, {"1"});
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  EXPECT_EQ(text.find("Ahora"), text.size() - expected.size() + introductionEnd.size() + 1);
  std::remove(file.c_str());
}

// The commands come from the window only: the console is never read after start-up.
TEST_F(KeysInTheWindow, KeysTypedIntoTheConsoleChangeNothing) {
  ProgramRun run(server.display());
  const std::string introduction = openWindow(run);
  // Without noise and depth nothing moves once the first step has counted its pairs; the
  // bar of bin 0 (left end of the base line) then reaches past the top.
  Image before, now;
  ASSERT_TRUE(run.waitForPicture(
      [&](const Image& i) {
        const bool steady =
            before.pixels == i.pixels && curveAtDepth(i, wellColumn, 0) && i.at(27, 5) == green;
        before = i;
        return steady;
      },
      30s));

  run.writeInput("D\nV\n");
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(run.running());
  now = run.capture();
  EXPECT_TRUE(now.pixels == before.pixels) << "the window changed: " << describeDifferences(before, now);
  EXPECT_TRUE(curveAtDepth(now, wellColumn, 0));
  EXPECT_GT(ratioTextPixels(now, green), 50);
  EXPECT_EQ(escape(run), 0);
  EXPECT_EQ(run.output(), introduction);
}

}  // namespace
