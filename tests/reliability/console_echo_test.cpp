// The echo against a console that refuses writes for a while (a full disk, a pipe that
// would block): each message is flushed as a whole, a refused one is dropped, and the
// next one gets through once the console takes writes again.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "controls/echo_text.h"
#include "controls/keyboard.h"
#include "frame/state.h"

namespace {

using namespace echo_text;

// No buffer of its own: every character reaches it at once, and every flush is seen.
class Console : public std::streambuf {
 public:
  bool refusing = false;
  std::string written;
  std::string flushed;  // what had been written at the last flush

 protected:
  int_type overflow(int_type c) override {
    if (refusing) return traits_type::eof();
    written += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (refusing) return 0;
    written.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    if (refusing) return -1;
    flushed = written;
    return 0;
  }
};

class EchoConsole : public ::testing::Test {
 protected:
  State state;
  Console console_;
  std::ostream stream_{&console_};
};

TEST_F(EchoConsole, RefusedEchoIsDroppedAndTheNextOneArrivesWholeAndFlushed) {
  console_.refusing = true;
  pressKey(state, 'D', stream_);
  EXPECT_EQ(console_.written, "");
  console_.refusing = false;
  pressKey(state, 'D', stream_);
  pressKey(state, 'V', stream_);
  const std::string expected = echoes(noise, {"0.8"}) + echoes(depth, {"1"});
  EXPECT_EQ(console_.written, expected);
  EXPECT_EQ(console_.flushed, expected);
  EXPECT_TRUE(stream_.good());
}

// A console turned off on purpose before the keys (the fuzz target hands one over) stays off.
TEST_F(EchoConsole, StreamFailedBeforeTheKeyStaysSilent) {
  stream_.setstate(std::ios::badbit);
  pressKey(state, 'D', stream_);
  pressKey(state, 'V', stream_);
  EXPECT_EQ(console_.written, "");
  EXPECT_TRUE(stream_.bad());
}

}  // namespace
