// The zero-divide trap ends the process by SIGFPE in every build, and
// returns when a program has made __int128zero non-zero.
#include <gtest/gtest.h>
#include <signal.h>

#include "zpoly64.h"

TEST(TrapDeathTest, Recip1OfZeroRaisesSigfpe) {
  EXPECT_EXIT(recip1(0), testing::KilledBySignal(SIGFPE), "");
}

TEST(Trap, Recip1OfZeroReturnsZeroRecordWhenTrapReturns) {
  __int128zero = 1;
  RECIP R = recip1(0);
  __int128zero = 0;
  EXPECT_EQ(R.shift, 0u);
  EXPECT_EQ(R.inv, 0u);
  EXPECT_EQ(R.d0, 0u);
  EXPECT_EQ(R.d1, 0u);
  EXPECT_EQ(__int128junk, 128);
}
