// Key n has no floor of its own, so the count falls by 50 a press for as long as a session
// lasts. One press past the lowest int32 would overflow (undefined, and in practice a wrap
// to about 2^31 particles, which indexes far past every table).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>

#include "controls/keyboard.h"
#include "frame/state.h"
#include "simulation/parameters.h"

namespace {

TEST(KeyRange, ParticleCountStopsFallingWhereOneMoreStepWouldLeaveInt32) {
  State s;
  std::ostringstream echo;
  // The lowest count that presses of n reach from the 200 of start: 200 - 50 * 42949676.
  const int32_t lowestReached = static_cast<int32_t>(200 - int64_t{50} * 42949676);
  ASSERT_LT(static_cast<int64_t>(lowestReached) - 50, std::numeric_limits<int32_t>::min());
  setParticleCount(s, lowestReached + 50);
  pressKey(s, 'n', echo);
  EXPECT_EQ(s.particleCount, lowestReached);
  pressKey(s, 'n', echo);
  EXPECT_EQ(s.particleCount, lowestReached);
  pressKey(s, 'N', echo);
  EXPECT_EQ(s.particleCount, lowestReached + 50);
  // Every press still echoes the count it leaves.
  EXPECT_EQ(echo.str(),
            "\nAhora el n\u00famero de part\u00edculas es=-2147483600\n"
            "\nAhora el n\u00famero de part\u00edculas es=-2147483600\n"
            "\nAhora el n\u00famero de part\u00edculas es=-2147483550\n");
}

}  // namespace
