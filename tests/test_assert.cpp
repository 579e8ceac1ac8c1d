// ZP_ASSERT: where ZPOLY64_ASSERT is defined (debug, sanitize and fuzz
// builds) a false bound ends the process by abort() with file:line and the
// condition on stderr; elsewhere the condition is not even evaluated.
#include <gtest/gtest.h>
#include <signal.h>

#include "internal/assert.h"
#include "internal/polykernels.h"
#include "internal/word.h"

namespace {

int evaluations = 0;

bool counted(bool v) {
  ++evaluations;
  return v;
}

TEST(Assert, ConditionRunsOnlyWhereAssertionsAreOn) {
  ASSERT_TRUE(counted(true));
  evaluations = 0;
  ZP_ASSERT(counted(true));
#ifdef ZPOLY64_ASSERT
  EXPECT_EQ(evaluations, 1);
#else
  EXPECT_EQ(evaluations, 0) << "a release build ran the condition";
#endif
}

#ifdef ZPOLY64_ASSERT

TEST(AssertDeathTest, FalseConditionReportsWhereAndWhat) {
  EXPECT_EXIT(ZP_ASSERT(counted(false)), testing::KilledBySignal(SIGABRT),
              "test_assert\\.cpp:[0-9]+: assertion failed: counted\\(false\\)");
}

// The bounds the kernels rest on, each just outside its range.
TEST(AssertDeathTest, BoundsJustOutsideTheirRanges) {
  const zp::u64 dn = UINT64_C(1) << 63, p = 7;
  EXPECT_EXIT(zp::rem_2by1_preinv(dn, 0, dn, ~UINT64_C(0)),
              testing::KilledBySignal(SIGABRT), "u1 < dn");
  zp::u64 r;
  EXPECT_EXIT(zp::divrem_2by1_preinv(dn, 0, dn, ~UINT64_C(0), &r),
              testing::KilledBySignal(SIGABRT), "u1 < dn");
  EXPECT_EXIT(zp::csub_word(2 * p, p), testing::KilledBySignal(SIGABRT),
              "h < 2 \\* p");
  EXPECT_EXIT(zp::acc_reduce(zp::Acc{2 * p, 0}, p),
              testing::KilledBySignal(SIGABRT), "h < 2 \\* p");
  // At the edges themselves nothing fires.
  EXPECT_EQ(zp::csub_word(2 * p - 1, p), p - 1);
  EXPECT_EQ(zp::rem_2by1_preinv(dn - 1, 5, dn, ~UINT64_C(0)), 5u);  // 2^64 = 0
}

#endif

}  // namespace
