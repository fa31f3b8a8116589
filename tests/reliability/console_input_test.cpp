// Console input that is not a typed character and Enter: start-up must go on as with a
// character (end of input lets it go on at once; the rest of a line is never read), open
// the window, run, and end with status 0 on Esc. Closed and empty input are covered with
// the start-up tests.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>

#include "support/program.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

struct BadInput {
  const char* name;
  std::string bytes;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

std::string binaryBytes() {
  std::string bytes = {'\0',   '\x01', '\x7f', '\x80', '\xfe', '\xff',
                       '\x1b', '\n',   '\xc3', '\x28', '\r',   '\0'};
  for (int c = 255; c >= 0; c--) bytes += static_cast<char>(c);
  return bytes;
}

const BadInput cases[] = {
    {"OnlyBlankLinesThenEnd", std::string("\n\n \t\n\r\n\v\f\n", 10)},
    {"BinaryBytes", binaryBytes()},
    {"MegabyteFirstLine", std::string(1 << 20, 'x') + "\nmore\n"},
    {"MegabyteOfBlanksThenACharacter", std::string(1 << 20, ' ') + "x\n"},
};

class ConsoleInput : public ::testing::TestWithParam<BadInput> {
 protected:
  XvfbServer server;
};

bool somethingDrawn(const Image& image) {
  for (uint32_t p : image.pixels) {
    if (p != 0xFFFFFFu) return true;
  }
  return false;
}

TEST_P(ConsoleInput, StartUpGoesOnAndTheProgramRunsUntilEsc) {
  const std::string file = ::testing::TempDir() + "/quelvanta-input-" + GetParam().name;
  {
    std::ofstream out(file, std::ios::binary);
    out.write(GetParam().bytes.data(), static_cast<std::streamsize>(GetParam().bytes.size()));
    ASSERT_TRUE(out.good());
  }
  ProgramRun run(server.display(), {}, file);
  ASSERT_TRUE(run.waitForWindow(30s)) << run.errors();
  // The frames go on: the curve and the particles appear on the white window.
  Image last;
  EXPECT_TRUE(run.waitForPicture(somethingDrawn, 30s, &last)) << "no frame drawn";
  EXPECT_TRUE(run.running());
  // Nothing but the introduction: the input is neither echoed nor answered.
  const std::string out = run.output();
  EXPECT_EQ(out.rfind(std::string(30, '\n'), 0), 0u);
  const std::string lastLine =
      "5)Pulse una tecla y luego Enter para empezar. Pulse Esc para salir del programa.";
  ASSERT_GE(out.size(), lastLine.size());
  EXPECT_EQ(out.substr(out.size() - lastLine.size()), lastLine);
  EXPECT_EQ(out.find(lastLine), out.size() - lastLine.size());
  run.sendKeys({"Escape"});
  EXPECT_EQ(run.waitForExit(30s), 0) << run.errors();
  EXPECT_EQ(run.output(), out);
}

INSTANTIATE_TEST_SUITE_P(BadInputs, ConsoleInput, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
