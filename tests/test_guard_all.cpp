// Every exported routine that takes arrays, on arrays of exactly the sizes
// the header states, at the smallest degrees (-1, 0, 1) where off-by-one
// errors hide and at a few larger ones.  Each call runs three times: with
// every array ending at a guard page, with every array starting right after
// one, and on roomy arrays fenced by canary words.  A read or write one word
// outside faults in the first two runs or changes a canary in the third, and
// all three runs must leave the same words and return the same value.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guarded.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

using Vec = std::vector<int64_t>;
using Ptrs = std::vector<int64_t *>;
// Fills the fence words in fenced(). A stray write that happens to store this same value would go
// unnoticed there, so detection rests on routines not producing it outside their arrays.
constexpr int64_t kCanary = INT64_C(0x5A5A5A5A5A5A5A5A);
// Fence width in words on each side of an array. A write that lands further out than four words is
// not seen by the canary run.
constexpr size_t kFence = 4;

// A call: the initial words of each array (their counts are the stated
// sizes) and the call itself on the arrays' addresses.
struct Call {
  // The position in this list is the index the lambda uses: arrays[k] is reached as a[k]. An empty
  // Vec still takes up a position and still gets a pointer.
  std::vector<Vec> arrays;
  // Called three times by check(), so it must give the same result on each call. The lambdas below
  // therefore capture degrees, moduli and random factors by value instead of drawing them inside.
  std::function<int64_t(const Ptrs &)> run;
};

// What a run leaves behind, with the fences and guard pages left out, so that runs on differently
// placed memory can be compared directly.
struct Outcome {
  int64_t ret;
  std::vector<Vec> arrays;
  bool operator==(const Outcome &o) const {
    return ret == o.ret && arrays == o.arrays;
  }
};

// Runs the call with standard output captured, so that the printing
// routines (and the root finder's progress lines) stay out of the log.
int64_t quietly(const Call &c, const Ptrs &ptrs) {
  testing::internal::CaptureStdout();
  int64_t ret = c.run(ptrs);
  // The C library buffers stdout, so text still in the buffer must be pushed out while the capture
  // is active; otherwise it would appear in the log later.
  fflush(stdout);
  // Called only to end the capture; the text itself is dropped. What the printing routines write
  // is therefore not compared between runs.
  testing::internal::GetCapturedStdout();
  return ret;
}

// Runs the call on guarded memory. With before set the guard page lies in front of each array,
// otherwise behind it; one run can catch only one side, which is why check() calls this twice.
Outcome guarded(const Call &c, bool before) {
  // Held through owning pointers so that the Guarded objects stay put while the vector grows. They
  // must outlive the call and the copying below, because ptrs points into them.
  std::vector<std::unique_ptr<zptest::Guarded>> mem;
  Ptrs ptrs;
  for (const Vec &v : c.arrays) {
    mem.emplace_back(new zptest::Guarded(v.size(), before));
    for (size_t i = 0; i < v.size(); i++) (*mem.back())[i] = v[i];
    ptrs.push_back(mem.back()->data());
  }
  Outcome o{quietly(c, ptrs), {}};
  // Copies the words back out before mem is destroyed, inputs as well as outputs, so a routine
  // that changes an input differently between runs is also noticed.
  for (size_t k = 0; k < mem.size(); k++)
    o.arrays.emplace_back(ptrs[k], ptrs[k] + c.arrays[k].size());
  return o;
}

// Runs the call on ordinary heap memory with canaries on both sides. Only writes are caught
// directly here; a stray read shows up just when it alters the result.
Outcome fenced(const Call &c, const std::string &name) {
  std::vector<Vec> mem;
  Ptrs ptrs;
  for (const Vec &v : c.arrays) {
    // Layout is fence, array, fence. A two-word array takes 10 words, with its data in words 4 and
    // 5.
    mem.emplace_back(v.size() + 2 * kFence, kCanary);
    std::copy(v.begin(), v.end(), mem.back().begin() + kFence);
  }
  // Addresses are taken in a second pass, after mem has stopped growing. An empty array gets the
  // address of its rear fence.
  for (Vec &m : mem) ptrs.push_back(m.data() + kFence);
  Outcome o{quietly(c, ptrs), {}};
  for (size_t k = 0; k < mem.size(); k++) {
    const Vec &m = mem[k];
    size_t n = c.arrays[k].size();
    for (size_t i = 0; i < kFence; i++) {
      // With i = 0 this is word -4 of the array and with i = 3 word -1, which is the index the
      // message prints.
      EXPECT_EQ(m[i], kCanary)
          << name << ": array " << k << " word -" << kFence - i;
      // The rear fence starts right after the n data words, at kFence + n. EXPECT rather than
      // ASSERT lets one run report every damaged word.
      EXPECT_EQ(m[kFence + n + i], kCanary)
          << name << ": array " << k << " word n+" << i;
    }
    o.arrays.emplace_back(m.begin() + kFence, m.begin() + kFence + (long)n);
  }
  return o;
}

// The fenced run goes first and supplies the reference for the two guarded ones. Agreement between
// the runs is all that is tested: a routine that is consistently wrong but stays in bounds passes.
void check(const std::string &name, const Call &c) {
  SCOPED_TRACE(name);
  Outcome want = fenced(c, name);
  EXPECT_TRUE(guarded(c, false) == want) << name << ": guard after";
  EXPECT_TRUE(guarded(c, true) == want) << name << ": guard before";
}

// Builds the label for a failure message, such as "polmul64s(2, -1)". The default -99 stands for
// no second number, so it must stay outside the degrees and counts passed in; -1 and -3 are real
// values here.
std::string tag(const char *f, int a, int b = -99) {
  std::string s = std::string(f) + "(" + std::to_string(a);
  if (b != -99) s += ", " + std::to_string(b);
  return s + ")";
}

// Clamps a size to zero. Sizes such as dA + dB + 1 go negative for zero polynomials, and a
// negative value cast to size_t would ask for an enormous vector.
long cnt(long n) { return n > 0 ? n : 0; }

// dA + 1 residues with a nonzero top (dA = -1 gives no word).
Vec poly(zptest::Rng &rng, int dA, int64_t p) {
  Vec a((size_t)cnt(dA + 1));
  for (auto &c : a) c = rng.residue(p);
  // A random top residue may be zero, which would make the true degree less than dA; 1 is put in
  // its place.
  if (dA >= 0 && a.back() == 0) a.back() = 1;
  return a;
}
Vec words(zptest::Rng &rng, size_t n) {
  Vec a(n);
  for (auto &c : a) c = (int64_t)rng.word();
  return a;
}
Vec zeros(long n) { return Vec((size_t)cnt(n), 0); }
UINT64 *u(int64_t *p) { return reinterpret_cast<UINT64 *>(p); }

const int64_t p101 = 101, P = zptest::P63;
// Degree -1 is the zero polynomial, stored in no words at all.
const int kDeg[] = {-1, 0, 1, 2, 5};

TEST(GuardAll, OneWordReciprocal) {
  check("rec128", {{Vec{-1, 100}}, [](const Ptrs &a) {
                     // The comma operator supplies 0 as the return value of a void routine, so for
                     // these calls the comparison rests on the array words alone. The second word,
                     // 100, is below the divisor 101, so the quotient fits in one word.
                     return rec128(u(a[0]), recip1(101)), 0;
                   }});
}

TEST(GuardAll, WideIntegers) {
  zptest::Rng rng(61);
  for (int rep = 0; rep < 8; rep++) {
    Vec r2 = words(rng, 2), b2 = words(rng, 2), r4 = words(rng, 4),
        b4 = words(rng, 4);
    UINT64 x = rng.word(), y = rng.word();
    // These helpers wrap routines of the same signature, so that each is listed with just its name
    // and operands. The function pointer is captured by value and stays valid for all three runs.
    auto two = [&](const char *n, void (*f)(UINT64 *, const UINT64 *),
                   const Vec &r, const Vec &b) {
      check(n, {{r, b}, [f](const Ptrs &a) { return f(u(a[0]), u(a[1])), 0; }});
    };
    two("add128", add128, r2, b2);
    two("sub128", sub128, r2, b2);
    two("add256", add256, r4, b4);
    two("sub256", sub256, r4, b4);
    auto one = [&](const char *n, void (*f)(UINT64 *, UINT64, UINT64),
                   const Vec &r) {
      check(n, {{r}, [=](const Ptrs &a) { return f(u(a[0]), x, y), 0; }});
    };
    one("mul128", mul128, r2);
    one("fma128", fma128, r2);
    one("fms128", fms128, r2);
    auto prod = [&](const char *n,
                    void (*f)(UINT64 *, const UINT64 *, const UINT64 *)) {
      check(n, {{r4, r2, b2}, [f](const Ptrs &a) {
                  return f(u(a[0]), u(a[1]), u(a[2])), 0;
                }});
    };
    prod("mul256", mul256);
    prod("fma256", fma256);
    prod("fms256", fms256);
    check("mul256i", {{r4}, [=](const Ptrs &a) {
                        return mul256i(u(a[0]), x, y, y, x), 0;
                      }});
    // Setting the low bit keeps the divisor from being zero.
    UINT64 d = x | 1;
    // The upper word is reduced modulo d. An upper word of d or more would give a quotient too
    // large for 64 bits.
    Vec q2 = {(int64_t)y, (int64_t)(y % d)};
    check("div128",
          {{q2}, [=](const Ptrs &a) { return div128(u(a[0]), d), 0; }});
    // A divisor of one or two words and a dividend with upper half below it.
    Vec D = {b2[0] | 1, rep % 2 ? 0 : b2[1] | 1};
    // Odd repetitions have a one-word divisor (D[1] = 0), so A[3] is cleared and A[2] reduced
    // modulo D[0]. Even ones reduce A[3] modulo D[1], which puts the upper half below D whatever
    // A[2] holds. Either way the quotient fits in two words.
    Vec A = r4;
    if (D[1] == 0)
      A[3] = 0, A[2] = (int64_t)((UINT64)A[2] % (UINT64)D[0]);
    else
      A[3] = (int64_t)((UINT64)A[3] % (UINT64)D[1]);
    check("div256",
          {{A, D}, [](const Ptrs &a) { return div256(u(a[0]), u(a[1])), 0; }});
    check("div256i", {{A, zeros(2), zeros(2)}, [=](const Ptrs &a) {
                        return div256i(u(a[0]), (UINT64)D[0], (UINT64)D[1],
                                       u(a[1]), u(a[2])),
                               0;
                      }});
    // With a two-word D, an upper word of D[1] - 1 puts F below D for any low word. With a
    // one-word D the upper word is 0 and the next line reduces the low word modulo D[0].
    Vec F = {r2[0], D[1] != 0 ? D[1] - 1 : 0};  // below D
    if (D[1] == 0) F[0] = (int64_t)((UINT64)F[0] % (UINT64)D[0]);
    check("mulmod128", {{zeros(2), F, b2, D}, [](const Ptrs &a) {
                          return mulmod128(u(a[0]), u(a[1]), u(a[2]), u(a[3])),
                                 0;
                        }});
    if (D[1] == 0) continue;  // the two-word record needs D >= 2^64
    check("recip2", {{D}, [](const Ptrs &a) {
                       RECIP R = recip2(u(a[0]));
                       // The record is returned by value, not in an array, so its fields are
                       // folded into one number that check() can compare.
                       return (int64_t)(R.inv ^ R.d0 ^ R.d1 ^ R.shift);
                     }});
    // Built once from the local D rather than from guarded memory, then copied into the lambdas,
    // so the two checks below exercise only the routines that use the record.
    RECIP R = recip2(u(D.data()));
    check("rec256",
          {{A}, [=](const Ptrs &a) { return rec256(u(a[0]), R), 0; }});
    check("mulrec128", {{zeros(2), F, b2}, [=](const Ptrs &a) {
                          return mulrec128(u(a[0]), u(a[1]), u(a[2]), R), 0;
                        }});
  }
}

TEST(GuardAll, CoefficientArraysAndEvaluation) {
  zptest::Rng rng(62);
  // Counts, not degrees: -3 and 0 must both touch nothing, and all the arrays made for them are
  // empty.
  for (int n : {-3, 0, 1, 2, 7}) {
    Vec v = poly(rng, n - 1, P);
    check(tag("vecfill64s", n), {{zeros(n)}, [=](const Ptrs &a) {
                                   return vecfill64s(5, a[0], n), 0;
                                 }});
    check(tag("vecprint64s", n),
          {{v}, [=](const Ptrs &a) { return vecprint64s(a[0], n), 0; }});
    for (int dA : kDeg) {
      Vec A = poly(rng, dA, P);
      check(tag("polmultieval64s", dA, n),
            {{A, v, zeros(n)}, [=](const Ptrs &a) {
               return polmultieval64s(a[0], dA, a[1], a[2], n, P), 0;
             }});
      // Points and values share one array, so only two arrays are set up and a[1] is passed twice.
      check(tag("polmultieval64s Y=X", dA, n),
            {{A, v}, [=](const Ptrs &a) {
               return polmultieval64s(a[0], dA, a[1], a[1], n, P), 0;
             }});
    }
  }
  for (int dA : kDeg) {
    Vec A = poly(rng, dA, P);
    check(tag("polcopy64s", dA), {{A, zeros(dA + 1)}, [=](const Ptrs &a) {
                                    return polcopy64s(a[0], dA, a[1]), 0;
                                  }});
    check(tag("polcopy64s B=A", dA),
          {{A}, [=](const Ptrs &a) { return polcopy64s(a[0], dA, a[0]), 0; }});
    check(tag("polprint64s", dA),
          {{A}, [=](const Ptrs &a) { return polprint64s(a[0], dA), 0; }});
    // The value comes back as the return value, so it takes part in the comparison through
    // Outcome::ret.
    check(tag("poleval64s", dA),
          {{A}, [=](const Ptrs &a) { return poleval64s(a[0], dA, P - 1, P); }});
  }
}

TEST(GuardAll, AddSubMulSqr) {
  zptest::Rng rng(63);
  for (int dA : kDeg) {
    for (int dB : kDeg) {
      Vec A = poly(rng, dA, P), B = poly(rng, dB, P);
      int dC = dA > dB ? dA : dB;
      for (auto f : {poladd64s, polsub64s}) {
        const char *n = f == poladd64s ? "poladd64s" : "polsub64s";
        check(tag(n, dA, dB), {{A, B, zeros(dC + 1)}, [=](const Ptrs &a) {
                                 return f(a[0], a[1], a[2], dA, dB, P);
                               }});
        Vec AC = A;  // C is A: A has room for the result
        // The result needs max(dA, dB) + 1 words. With dA = 1 and dB = 5, A grows from 2 words to
        // 6, the new ones zero.
        AC.resize((size_t)cnt(dC + 1), 0);
        check(tag(n, dA, dB) + " C=A", {{AC, B}, [=](const Ptrs &a) {
                                          return f(a[0], a[1], a[0], dA, dB, P);
                                        }});
      }
      // A product has dA + dB + 1 coefficients. With dA = dB = -1 this is -1, which zeros() turns
      // into an empty array.
      long nC = dA + dB + 1;
      check(tag("polmul64s", dA, dB), {{A, B, zeros(nC)}, [=](const Ptrs &a) {
                                         return polmul64s(a[0], a[1], a[2], dA,
                                                          dB, P);
                                       }});
      Vec AC = A;
      // The larger of the two sizes is needed because a zero factor makes the product shorter than
      // A: dA = 5 and dB = -1 give nC = 5, and shrinking to that would cut off A's top
      // coefficient.
      AC.resize((size_t)cnt(nC > dA + 1 ? nC : dA + 1), 0);
      check(tag("polmul64s C=A", dA, dB), {{AC, B}, [=](const Ptrs &a) {
                                             return polmul64s(a[0], a[1], a[0],
                                                              dA, dB, P);
                                           }});
    }
    Vec A = poly(rng, dA, P);
    long nB = 2L * dA + 1;
    check(tag("polsqr64s", dA), {{A, zeros(nB)}, [=](const Ptrs &a) {
                                   return polsqr64s(a[0], a[1], dA, P);
                                 }});
    A.resize((size_t)cnt(nB > dA + 1 ? nB : dA + 1), 0);
    check(tag("polsqr64s B=A", dA),
          {{A}, [=](const Ptrs &a) { return polsqr64s(a[0], a[0], dA, P); }});
  }
}

TEST(GuardAll, DivisionMonicAndLinearMultiple) {
  zptest::Rng rng(64);
  for (int dA : kDeg) {
    // Starts at 0 and not -1, since there is no division by the zero polynomial.
    for (int dB : {0, 1, 2, 4}) {
      Vec A = poly(rng, dA, P), B = poly(rng, dB, P);
      check(tag("poldiv64s", dA, dB),
            {{A, B},
             [=](const Ptrs &a) { return poldiv64s(a[0], a[1], dA, dB, P); }});
    }
    Vec A = poly(rng, dA, P);
    check(tag("monic64s", dA),
          {{A}, [=](const Ptrs &a) { return monic64s(a[0], dA, P), 0; }});
    for (int dB : kDeg) {
      Vec B = poly(rng, dB, P);
      Vec AW = A;  // A has room for max(dA, dB + 1) + 1 words
      // With dA = 1 and dB = 5 this is 7 words. As dB + 1 is at least 0, the size is at least 1
      // and needs no clamping.
      AW.resize((size_t)((dA > dB + 1 ? dA : dB + 1) + 1), 0);
      // Drawn outside the lambdas so that all three runs, and both routines, work with the same
      // multipliers.
      int64_t q1 = rng.residue(P), q0 = rng.residue(P);
      check(tag("polsubmul", dA, dB), {{AW, B}, [=](const Ptrs &a) {
                                         return polsubmul(a[0], a[1], q1, q0,
                                                          dA, dB, P);
                                       }});
      check(tag("polsubmulP", dA, dB),
            {{AW, B}, [=](const Ptrs &a) {
               return polsubmulP(a[0], a[1], q1, q0, dA, dB, P, recip1(P));
             }});
    }
  }
}

TEST(GuardAll, GcdAndPowers) {
  zptest::Rng rng(65);
  for (int dA : {0, 1, 2, 5})
    for (int dB : {0, 1, 2, 5}) {
      Vec A = poly(rng, dA, p101), B = poly(rng, dB, p101);
      check(tag("polgcd64s", dA, dB), {{A, B}, [=](const Ptrs &a) {
                                         return polgcd64s(a[0], a[1], dA, dB,
                                                          p101);
                                       }});
    }
  for (int dB : {0, 1, 2, 5}) {
    for (int dA : {-1, 0, 1, dB, dB + 3}) {
      for (int64_t n : {INT64_C(0), INT64_C(1), INT64_C(2), INT64_C(7),
                        INT64_C(-4), (INT64_C(1) << 62) + 1}) {
        Vec A = poly(rng, dA, P), B = poly(rng, dB, P);
        // Sizes of the result and of the second work array: dB = 5 gives 5 and 9 words. A constant
        // modulus, dB = 0, still gets one result word but no words in the other array.
        long nC = dB > 1 ? dB : 1, nW = dB > 0 ? 2L * dB - 1 : 0;
        check(tag("polpowmod64s", dA, dB) + " n=" + std::to_string(n),
              {{A, B, zeros(nC), zeros(nW)}, [=](const Ptrs &a) {
                 return polpowmod64s(a[0], n, a[1], dA, dB, a[2], a[3], P);
               }});
      }
    }
  }
  // n = 0 reads neither A nor B: B may be the zero polynomial.
  check("polpowmod64s n=0 dB=-1",
        {{Vec{3}, Vec{}, zeros(1), Vec{}}, [](const Ptrs &a) {
           // B and the last array have no words here, so reading word 0 of either faults when the
           // arrays end at a guard page.
           return polpowmod64s(a[0], 0, a[1], 0, -1, a[2], a[3], P);
         }});
}

// Monic product of (x - r) over the given roots, modulo 101.
Vec from_roots(const Vec &roots) {
  Vec f = {1};
  for (int64_t r : roots) {
    // Each factor raises the degree by one. Multiplying by x moves f[i] to g[i + 1], and
    // multiplying by -r adds (101 - r) * f[i] to g[i]. Roots {3, 5} give {98, 1} and then {15, 93,
    // 1}, which is x^2 - 8x + 15 modulo 101.
    Vec g(f.size() + 1, 0);
    for (size_t i = 0; i < f.size(); i++) {
      g[i + 1] = (g[i + 1] + f[i]) % p101;
      g[i] = (g[i] + (p101 - r) * f[i]) % p101;
    }
    f = g;
  }
  return f;
}

TEST(GuardAll, RootsAndLinearFactors) {
  const std::vector<Vec> roots = {{},
                                  {7},
                                  {0},
                                  {0, 0},
                                  {3, 5},
                                  {1, 2, 3},
                                  {0, 0, 1, 2, 3},
                                  {9, 9, 4},
                                  {2, 4, 8, 16, 32}};
  for (const Vec &r : roots) {
    Vec f = from_roots(r);
    if (r.empty()) f = {5};  // a nonzero constant
    int dA = (int)f.size() - 1;
    // The third array has 3 * dA - 1 words, 14 for dA = 5. The formula would be negative for a
    // constant, so that case gets one word.
    check(tag("polroots64s", dA),
          {{f, zeros(dA), zeros(dA > 0 ? 3L * dA - 1 : 1)}, [=](const Ptrs &a) {
             return polroots64s(a[0], dA, a[1], a[2], p101);
           }});
    int n = (int)r.size();
    if (n >= 1) {
      check(tag("polLambda64s", n),
            {{r, zeros(n + 1), zeros(n + 2)}, [=](const Ptrs &a) {
               return polLambda64s(a[0], n, a[1], a[2], p101), 0;
             }});
    }
  }
  // polsplit64s wants distinct nonzero roots and a seeded generator.
  for (const Vec &r :
       std::vector<Vec>{{7}, {3, 5}, {1, 2, 3}, {2, 4, 8, 16, 32}}) {
    Vec f = from_roots(r);
    int dA = (int)f.size() - 1;
    check(tag("polsplit64s", dA),
          {{f, zeros(dA), zeros(3L * dA - 1)}, [=](const Ptrs &a) {
             // Set inside the lambda so that each run starts from the same generator state. Seeded
             // once outside, the later runs would continue the sequence, and their arrays could
             // differ without any stray access.
             seed = 1, mult = UINT64_C(6364136223846793003);
             return polsplit64s(a[0], dA, a[1], a[2], p101), 0;
           }});
  }
}

TEST(GuardAll, BerlekampMasseyAndVandermonde) {
  zptest::Rng rng(66);
  for (int n : {0, 1, 2, 3, 4, 7, 8, 12}) {
    Vec S = poly(rng, n - 1, p101);
    int t = n / 2;
    // For n = 7, t is 3 and the arrays have 4 and 21 words; an odd last term does not enlarge
    // them.
    check(tag("BerlekampMassey64s", n),
          {{S, zeros(t + 1), zeros(6L * t + 3)}, [=](const Ptrs &a) {
             return BerlekampMassey64s(a[0], n, a[1], a[2], p101);
           }});
  }
  // Power sums of 2^k + 3^k (recurrence of degree 2) and all-zero terms.
  for (const Vec &S :
       std::vector<Vec>{{2, 5, 13, 35}, {0, 0, 0, 0}, {0, 0, 0, 5}}) {
    // The list {0, 0, 0, 5} has no recurrence shorter than 4, while the output array has room only
    // for degree n / 2 = 2, so it probes the bound. For n = 4 the size 3 * n + 3 equals the 6 * t
    // + 3 used above, 15 words.
    int n = (int)S.size();
    check(tag("BerlekampMassey64s", n),
          {{S, zeros(n / 2 + 1), zeros(3L * n + 3)}, [=](const Ptrs &a) {
             return BerlekampMassey64s(a[0], n, a[1], a[2], p101);
           }});
  }
  for (const Vec &V : std::vector<Vec>{
           {}, {9}, {0}, {1, 2}, {1, 2, 3}, {5, 7, 11, 13, 17}, {5, 7, 7}}) {
    // The lists include no nodes at all, the node 0, and a repeated node 7, for which the
    // Vandermonde matrix is singular.
    int n = (int)V.size();
    Vec S = poly(rng, n - 1, p101);
    for (int k0 : {0, 2}) {
      check(tag("VandermondeSolve64s", n, k0),
            {{V, S, zeros(n), zeros(n + 1), zeros(n + 1)}, [=](const Ptrs &a) {
               return VandermondeSolve64s(a[0], a[1], n, a[2], a[3], a[4], k0,
                                          p101),
                      0;
             }});
      // The solution replaces the nodes. With the separate X array gone, the two work arrays move
      // down to a[2] and a[3].
      check(tag("VandermondeSolve64s X=V", n, k0),
            {{V, S, zeros(n + 1), zeros(n + 1)}, [=](const Ptrs &a) {
               return VandermondeSolve64s(a[0], a[1], n, a[0], a[2], a[3], k0,
                                          p101),
                      0;
             }});
    }
  }
  RECIP R = recip1(p101);
  for (int dA : kDeg) {
    Vec A = poly(rng, dA, p101);
    // Division by a linear factor is tried from degree 0 up; the multiplication below also takes
    // the zero polynomial.
    if (dA >= 0) {
      check(tag("poldiv164s", dA), {{A, zeros(dA + 1)}, [=](const Ptrs &a) {
                                      return poldiv164s(a[0], dA, 5, a[1], p101,
                                                        R);
                                    }});
      check(tag("poldiv164s Q=A", dA), {{A}, [=](const Ptrs &a) {
                                          return poldiv164s(a[0], dA, 5, a[0],
                                                            p101, R);
                                        }});
    }
    Vec AW = A;
    // Multiplying by a linear factor in place adds one coefficient, so dA + 2 words are needed; dA
    // = -1 gives a single word.
    AW.resize((size_t)(dA + 2), 0);
    check(tag("polmul164s", dA), {{AW}, [=](const Ptrs &a) {
                                    return polmul164s(a[0], dA, 7, p101, R), 0;
                                  }});
  }
}

}  // namespace
