// The generator: its state at load, the listed draws from the reset state the
// root finder uses, and how the bound n is applied.
#include <gtest/gtest.h>
#include <stdint.h>

#include "rng.h"
#include "zpoly64.h"

namespace {

const uint64_t RESET_MULT = 0x5851F42D4C957F2Bull;

// Taken during static initialisation, before any test can have set the
// state, so the result does not depend on which tests run first.
struct AtLoad {
  uint64_t seed_before, mult_before;
  int64_t draw;
  uint64_t seed_after;
  AtLoad()
      : seed_before(seed),
        mult_before(mult),
        draw(rand64s(7)),
        seed_after(seed) {}
};
const AtLoad at_load;

// Every test sets the state it needs and puts the load-time state back.
class Rand64s : public testing::Test {
 protected:
  void TearDown() override { seed = mult = 0; }
};

TEST_F(Rand64s, StateIsZeroAtLoadAndDrawsGiveZero) {
  EXPECT_EQ(at_load.seed_before, 0u);
  EXPECT_EQ(at_load.mult_before, 0u);
  EXPECT_EQ(at_load.draw, 0);
  EXPECT_EQ(at_load.seed_after, 0u);
}

struct Draw {
  const char *name;
  uint64_t r, seed_after;
  int64_t mod_1000000007;
};

const Draw kResetDraws[] = {
    {"first draw", 0x2C28FA168717C7ECull, 0x0717C7ECCF39B139ull, 125485981},
    {"second draw", 0x5E4F23E561E1B8B2ull, 0x61E1B8B29411DEB1ull, 252205105},
    {"third draw: the halves overlap in bit 31", 0x266AF9899EEEE55Bull,
     0x9EEEE55B075BF669ull, 66788394},
};

// n = 0 returns the raw draw r, which shows the bit layout directly.
TEST_F(Rand64s, RawDrawsFromResetState) {
  seed = 1;
  mult = RESET_MULT;
  for (const Draw &d : kResetDraws) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ((uint64_t)rand64s(0), d.r);
    EXPECT_EQ(seed, d.seed_after);
    EXPECT_EQ(mult, RESET_MULT);
  }
}

TEST_F(Rand64s, BoundedDrawsFromResetState) {
  seed = 1;
  mult = RESET_MULT;
  for (const Draw &d : kResetDraws) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(rand64s(1000000007), d.mod_1000000007);
    EXPECT_EQ(seed, d.seed_after);
  }
}

TEST_F(Rand64s, DegenerateStates) {
  seed = 12345;
  mult = 0;
  EXPECT_EQ(rand64s(1000), 0);
  EXPECT_EQ(seed, 0u);
  seed = 0;
  mult = RESET_MULT;
  EXPECT_EQ(rand64s(1000), 0);
  EXPECT_EQ(seed, 0u);
}

// From random states: the draw is r mod |n| for the raw draw r of the same
// state, the state advances by mult^2, and the sign of n does not matter.
TEST_F(Rand64s, BoundFromRandomStates) {
  zptest::Rng rng(0x72616e64ull);
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  const int64_t bounds[] = {1,         -1,          7,           -7,
                            101,       zptest::P32, zptest::P63, -zptest::P63,
                            INT64_MIN, INT64_MAX};
  for (int i = 0; i < 2000; ++i) {
    uint64_t s0 = rng.next(), m = rng.next();
    int64_t n = bounds[i % (sizeof bounds / sizeof bounds[0])];
    seed = s0;
    mult = m;
    int64_t r = rand64s(0);
    ASSERT_GE(r, 0);  // bit 63 of the raw draw is always clear
    ASSERT_EQ(seed, s0 * m * m);
    seed = s0;
    int64_t x = rand64s(n);
    ASSERT_EQ(seed, s0 * m * m);
    uint64_t abs_n = n < 0 ? 0 - (uint64_t)n : (uint64_t)n;
    ASSERT_EQ((uint64_t)x, (uint64_t)r % abs_n) << "n=" << n;
    if (n != INT64_MIN) {
      seed = s0;
      ASSERT_EQ(rand64s(-n), x) << "n=" << n;
    }
  }
}

}  // namespace
