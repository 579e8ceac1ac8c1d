// Every vector transform kernel the processor has against the portable
// kernel: root tables inverted in place against those built inverted,
// forward and inverse transforms modulo q at every length 2^0 ..
// 2^12 and sampled lengths up to 2^18 (past the depth-first cut and the
// paired 16-word blocks) and 2^20 .. 2^22 (the IFMA kernel's split
// tables), for each of the four primes, on inputs spread
// over [0, 4q), at its top, and mixing both ends; one prime's share of a
// product step by step, word for word; cyclic products in both cyclic
// shapes.  Then the whole product with the kernel forced, against
// polmul64s.
// Kernels this processor lacks are skipped with a message (valgrind, whose
// processor has no AVX-512, skips the IFMA kernel and runs the AVX2 one;
// ASan runs both natively).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fast/kernel_choice.h"
#include "fast/transform_product.h"
#include "internal/cpu.h"
#include "polyref.h"
#include "rng.h"
#include "slow_tools.h"
#include "zpoly64.h"

using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;
using namespace zp::fast;

namespace {

typedef std::vector<uint64_t> Words;

struct VectorKernel {
  const TransformKernel *kernel;
  bool (*available)();
};

const VectorKernel kVectorKernels[] = {
    {&kIfmaKernel, zp::have_avx512ifma},
    {&kAvx2Kernel, zp::have_avx2_fma},
};

enum class Spread { kUniform, kTop, kBothEnds };

const struct {
  const char *name;
  Spread spread;
} kSpreads[] = {{"uniform below 4q", Spread::kUniform},
                {"just below 4q", Spread::kTop},
                {"0 .. 15 and 4q - 16 .. 4q - 1", Spread::kBothEnds}};

Words residues(Rng &g, int64_t n, uint64_t q, Spread s) {
  Words a((size_t)n);
  for (auto &x : a) {
    uint64_t r = g.next();
    if (s == Spread::kUniform) x = r % (4 * q);
    if (s == Spread::kTop) x = 4 * q - 1 - (r & 15);
    if (s == Spread::kBothEnds) x = (r & 16) ? 4 * q - 1 - (r & 15) : (r & 15);
  }
  return a;
}

// Lengths 2^e: every one to 2^12, then sampled; then around 2^kSplitLog2,
// where the IFMA tables turn sparse and their deep roots come in two
// factors (one prime, two spreads: kLongLog2 on), outside the slow tools.
constexpr int kLongLog2 = 20;

std::vector<int> exponents() {
  std::vector<int> e;
  for (int i = 0; i <= 12; i++) e.push_back(i);
  for (int i : {13, 15, 18}) e.push_back(i);
  if (!ZP_UNDER_VALGRIND() && !ZP_UNDER_SANITIZER)
    for (int i : {kSplitLog2 - 1, kSplitLog2, kSplitLog2 + 1}) e.push_back(i);
  return e;
}

// "" when equal, else the first index where they differ and both words.
std::string first_difference(const Words &got, const Words &want) {
  for (size_t i = 0; i < want.size(); i++)
    if (got[i] != want[i])
      return "word " + std::to_string(i) + ": " + std::to_string(got[i]) +
             " instead of " + std::to_string(want[i]);
  return "";
}

// The same with both sides reduced modulo q.
std::string first_difference_mod(const Words &got, const Words &want,
                                 uint64_t q) {
  for (size_t i = 0; i < want.size(); i++)
    if (got[i] % q != want[i] % q)
      return "word " + std::to_string(i) + ": " + std::to_string(got[i]) +
             " instead of " + std::to_string(want[i]) + " modulo q";
  return "";
}

void PrintTo(const VectorKernel &vk, std::ostream *os) {
  *os << vk.kernel->name;
}

#define SKIP_IF_ABSENT(vk) \
  if (!(vk).available())   \
  GTEST_SKIP() << "this processor lacks the " << (vk).kernel->name << " kernel"

class VectorKernelTest : public ::testing::TestWithParam<VectorKernel> {};

// Each kernel keeps its own root tables and redundant forms, so the
// transforms are compared modulo q.
TEST_P(VectorKernelTest, TransformsMatchPortable) {
  const VectorKernel vk = GetParam();
  SKIP_IF_ABSENT(vk);
  Rng g(0x1F3A);
  for (int j = 0; j < kMaxPrimes; j++) {
    const NttPrime &P = kNttPrimes[j];
    const uint64_t q = P.m.q;
    for (int e : exponents()) {
      const int64_t M = (int64_t)1 << e;
      Words T((size_t)root_table_words(M)), Ti = T, VT = T, VTi = T;
      kPortableKernel.build_roots(T.data(), M, P, false);
      kPortableKernel.build_roots(Ti.data(), M, P, true);
      vk.kernel->build_roots(VT.data(), M, P, false);
      vk.kernel->build_roots(VTi.data(), M, P, true);
      Words inverted = VT;
      vk.kernel->invert_roots(inverted.data(), M, P);
      ASSERT_EQ(first_difference(inverted, VTi), "")
          << "inverted table, prime " << j << " M=2^" << e;
      for (const auto &s : kSpreads) {
        if (e >= kLongLog2 && (j > 0 || s.spread == Spread::kBothEnds))
          continue;  // time
        Words a = residues(g, M, q, s.spread), want = a, got = a;
        kPortableKernel.forward(want.data(), M, T.data(), P);
        vk.kernel->forward(got.data(), M, VT.data(), P);
        ASSERT_EQ(first_difference_mod(got, want, q), "")
            << "forward prime " << j << " M=2^" << e << " " << s.name
            << " seed " << g.seed();
        want = got = a;
        kPortableKernel.inverse(want.data(), M, Ti.data(), P);
        vk.kernel->inverse(got.data(), M, VTi.data(), P);
        ASSERT_EQ(first_difference_mod(got, want, q), "")
            << "inverse prime " << j << " M=2^" << e << " " << s.name
            << " seed " << g.seed();
      }
    }
  }
}

// One prime's share of a product, step by step (load and forward, then
// pointwise, inverse and store), against the portable kernel's canonical
// residues: every kernel's shapes (the truncated one with two and three
// blocks), lengths below one vector per block, and operands at p - 1 near
// 2^63 (the widest loads).
// A kernel's constant tables are word for word the ones it builds, for
// every length and prime it has them for, and absent past those.
TEST_P(VectorKernelTest, FixedTablesAreTheBuiltOnes) {
  const VectorKernel vk = GetParam();
  SKIP_IF_ABSENT(vk);
  for (int j = 0; j < kMaxPrimes; j++)
    for (int e = 0; e <= 13; e++) {
      const int64_t M = (int64_t)1 << e;
      for (bool inverse : {false, true}) {
        const uint64_t *fixed =
            vk.kernel->fixed_roots(M, kNttPrimes[j], inverse);
        if (!fixed) continue;
        Words built((size_t)root_table_words(M));
        vk.kernel->build_roots(built.data(), M, kNttPrimes[j], inverse);
        Words got(fixed, fixed + built.size());
        ASSERT_EQ(first_difference(got, built), "")
            << "prime " << j << " M=" << M << " inverse=" << inverse;
      }
    }
  if (vk.kernel == &kIfmaKernel) {
    EXPECT_NE(vk.kernel->fixed_roots(2048, kNttPrimes[2], true), nullptr);
    EXPECT_EQ(vk.kernel->fixed_roots(4096, kNttPrimes[0], false), nullptr);
    EXPECT_EQ(vk.kernel->fixed_roots(1024, kNttPrimes[3], false), nullptr);
  }
}

TEST_P(VectorKernelTest, PrimeStepsMatchPortable) {
  const VectorKernel vk = GetParam();
  SKIP_IF_ABSENT(vk);
  Rng g(0x9E1);
  for (int j = 0; j < kMaxPrimes; j++) {
    const NttPrime &P = kNttPrimes[j];
    // Truncated shapes of two blocks (520, 1536) and three (330: 8 + 2 + 1
    // sixteenths, 385 and 3073: 8 + 4 + 1, 850: 8 + 4 + 2, 2600: 8 + 2 + 1).
    for (int n :
         {1,   2,   3,   5,   8,   12,  17,  24,   25,   48,   49,   96,  97,
          200, 330, 384, 385, 520, 850, 900, 1000, 1536, 2600, 3072, 3073}) {
      for (bool all_top : {false, true}) {
        const int dA = (n - 1) / 2, dB = n - 1 - dA;
        Poly a(dA + 1), b(dB + 1);
        for (auto &x : a) x = all_top ? P63 - 1 : g.residue(P63);
        for (auto &x : b) x = all_top ? P63 - 1 : g.residue(P63);
        auto share = [&](const TransformKernel &k, bool square) {
          const TransformLength t = k.shape(n);
          const int64_t L = t.L(), M = t.M();
          Words T((size_t)root_table_words(M)), fa((size_t)L), fb((size_t)L);
          Words out((size_t)n);
          k.build_roots(T.data(), M, P, false);
          k.load_forward(a.data(), dA, fa.data(), t, P, T.data());
          if (!square) k.load_forward(b.data(), dB, fb.data(), t, P, T.data());
          k.invert_roots(T.data(), M, P);
          k.inverse_store(fa.data(), square ? nullptr : fb.data(), n, t, P,
                          T.data(), out.data());
          return out;
        };
        for (bool square : {false, true}) {
          ASSERT_EQ(first_difference(share(*vk.kernel, square),
                                     share(kPortableKernel, square)),
                    "")
              << (square ? "square" : "product") << " prime " << j << " n=" << n
              << (all_top ? " all p - 1" : "") << " seed " << g.seed();
        }
      }
    }
  }
}

// The product through the driver with this kernel forced: every length up
// to 300 (both shapes 2^e and 3 2^e) and lengths around 2^12 and 3 2^11
// against polmul64s; longer ones, at p = 2^63 - 25 only, against the
// driver with the portable kernel; balanced operands, and a few with one
// much longer.  Three and four primes, random and all-(p - 1) operands.
struct ProductCase {
  int n;
  bool against_classical;
  int dB;  // the shorter operand's degree; -1 for balanced operands
};

std::vector<ProductCase> product_cases() {
  std::vector<ProductCase> c;
  for (int n = 1; n <= 300; n++) c.push_back({n, true, -1});
  for (int n : {4095, 4096, 4097, 6143, 6144, 6145}) c.push_back({n, true, -1});
  for (int n : {40001, 196608, 262145}) c.push_back({n, false, -1});
  // Past 2^20 words the AVX2 kernel reads only the quotients of its table:
  // two truncated blocks of a transform of 2^20.
  if (!ZP_UNDER_VALGRIND() && !ZP_UNDER_SANITIZER)
    c.push_back({600001, false, -1});
  // A long operand reaching into the upper quarters of one block and into
  // the third of three.
  c.push_back({300, true, 3});
  c.push_back({4096, true, 255});
  c.push_back({6143, true, 383});
  c.push_back({6145, true, 383});  // three truncated blocks
  c.push_back({40001, false, 2500});
  return c;
}

TEST_P(VectorKernelTest, ProductMatchesClassical) {
  const VectorKernel vk = GetParam();
  SKIP_IF_ABSENT(vk);
  Rng g(0x51);
  for (int64_t p : {INT64_C(2), INT64_C(3), P50, P63}) {
    for (const ProductCase &pc : product_cases()) {
      if (!pc.against_classical && p != P63) continue;  // time
      const int n = pc.n, dB = pc.dB >= 0 ? pc.dB : n - 1 - (n - 1) / 2,
                dA = n - 1 - dB;
      for (int r : {3, 4}) {
        for (bool all_top : {false, true}) {
          Poly a(dA + 1), b(dB + 1);
          for (auto &x : a) x = all_top ? p - 1 : g.residue(p);
          for (auto &x : b) x = all_top ? p - 1 : g.residue(p);
          Poly want(n), got(n, -7);
          Words W((size_t)transform_mul_itch(n, r, false));
          const bool square = dA == dB;
          for (int sq = 0; sq <= (square ? 1 : 0); sq++) {
            const int64_t *B = sq ? nullptr : b.data();
            if (!pc.against_classical)
              transform_mul(a.data(), B, want.data(), dA, dB, (uint64_t)p,
                            W.data(), r, kPortableKernel);
            else if (sq)
              polsqr64s(a.data(), want.data(), dA, p);
            else
              polmul64s(a.data(), b.data(), want.data(), dA, dB, p);
            transform_mul(a.data(), B, got.data(), dA, dB, (uint64_t)p,
                          W.data(), r, *vk.kernel);
            ASSERT_EQ(got, want)
                << (sq ? "square" : "product") << " p=" << p << " n=" << n
                << " r=" << r << (all_top ? " all p - 1" : "") << " seed "
                << g.seed();
          }
        }
      }
    }
  }
}

// Cyclic products (A B mod x^L - 1) in both cyclic shapes, L = 2^e and
// L = 3 2^e, with operands of L words and shorter, random and all p - 1:
// both kernels against polmul64s folded modulo x^L - 1 up to L = 1536,
// against each other above.
TEST_P(VectorKernelTest, CyclicProductsMatchPortable) {
  const VectorKernel vk = GetParam();
  SKIP_IF_ABSENT(vk);
  Rng g(0xC7C);
  for (int64_t p : {INT64_C(3), P50, P63}) {
    for (int e = 0; e <= 13; e++) {
      for (bool three : {false, true}) {
        const TransformLength t{e, three, 0, 0};
        const int64_t L = t.L();
        for (int64_t la : {L, (L + 1) / 2, L > 5 ? L - 5 : 1}) {
          for (bool all_top : {false, true}) {
            Poly a((size_t)la), b((size_t)L);
            for (auto &x : a) x = all_top ? p - 1 : g.residue(p);
            for (auto &x : b) x = all_top ? p - 1 : g.residue(p);
            const int r = primes_needed(la, (uint64_t)p);
            Words W((size_t)transform_cyclic_itch(t, r));
            Poly want((size_t)L), got((size_t)L, -7);
            transform_mul_cyclic(a.data(), b.data(), want.data(), la - 1, L - 1,
                                 t, (uint64_t)p, W.data(), r, kPortableKernel);
            if (L <= 1536) {
              Poly full((size_t)(la + L - 1)), folded((size_t)L, 0);
              polmul64s(a.data(), b.data(), full.data(), (int)la - 1,
                        (int)L - 1, p);
              for (size_t i = 0; i < full.size(); i++)
                folded[i % (size_t)L] =
                    (int64_t)(((uint64_t)folded[i % (size_t)L] +
                               (uint64_t)full[i]) %
                              (uint64_t)p);
              ASSERT_EQ(want, folded)
                  << "portable p=" << p << " L=" << L << " la=" << la;
            }
            transform_mul_cyclic(a.data(), b.data(), got.data(), la - 1, L - 1,
                                 t, (uint64_t)p, W.data(), r, *vk.kernel);
            ASSERT_EQ(got, want)
                << "p=" << p << " L=" << L << " la=" << la
                << (all_top ? " all p - 1" : "") << " seed " << g.seed();
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, VectorKernelTest, ::testing::ValuesIn(kVectorKernels),
    [](const ::testing::TestParamInfo<VectorKernel> &param) {
      std::string s = param.param.kernel->name;
      for (auto &c : s)
        if (!isalnum((unsigned char)c)) c = '_';
      return s;
    });

// The IFMA tables' Shoup quotients come from a double-precision estimate
// corrected once: against the exact quotient at the ends of [0, q) and on
// random words, for every prime.
ZP_TARGET_IFMA int64_t wrong_ifma_quotients(const NttPrime &P, const Words &w) {
  const PrimeV8 m = prime_v8(P.m);
  int64_t wrong = 0;
  for (size_t i = 0; i + 8 <= w.size(); i += 8) {
    uint64_t got[8];
    store_v8(got, shoup_quotient_v8(load_v8(w.data() + i), m));
    for (int l = 0; l < 8; l++)
      wrong += got[l] != shoup_quotient(w[i + (size_t)l], P.m.q);
  }
  return wrong;
}

TEST(IfmaKernel, ShoupQuotientsAreExact) {
  if (!zp::have_avx512ifma()) GTEST_SKIP() << "no AVX-512 IFMA here";
  Rng g(0x5A0);
  for (int j = 0; j < kMaxPrimes; j++) {
    const uint64_t q = kNttPrimes[j].m.q;
    Words w;
    for (uint64_t x = 0; x < 64; x++) {
      w.push_back(x);
      w.push_back(q - 1 - x);
    }
    for (int i = 0; i < 200000; i++) w.push_back(g.next() % q);
    EXPECT_EQ(wrong_ifma_quotients(kNttPrimes[j], w), 0) << "prime " << j;
  }
}

// The process's own choice: the best kernel the processor has.
TEST(TransformKernelChoice, BestAvailable) {
  const TransformKernel &k = transform_kernel();
  if (zp::have_avx512ifma())
    EXPECT_STREQ(k.name, kIfmaKernel.name);
  else if (zp::have_avx2_fma())
    EXPECT_STREQ(k.name, kAvx2Kernel.name);
  else
    EXPECT_STREQ(k.name, kPortableKernel.name);
}

}  // namespace
