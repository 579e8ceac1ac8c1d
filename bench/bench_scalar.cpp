// Products and inverses modulo p = 2^63 - 25 on arrays of random residues.
//
//   throughput: independent products over an array, out[i] = f(a[i], b[i])
//   latency:    a dependent chain, x = f(x, b[i])
//
// Ours are the exported calls through the shared library, as a user makes
// them; the inline kernels of internal/word.h are shown beside them.  With
// FLINT, n_mulmod2_preinv runs the same loops.  A summary with the ratios is
// printed after the runs (medians when --benchmark_repetitions > 1).
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "internal/word.h"
#include "zpoly64.h"
#ifdef ZP_HAVE_FLINT
#include <flint/ulong_extras.h>
#endif

namespace {

const int64_t P = INT64_C(9223372036854775783);  // 2^63 - 25
// Each array takes 8 KiB. The reporter also divides by N, so the loops must perform exactly N
// operations per iteration.
const int N = 1024;                              // both arrays stay in L1

// The seed is a fixed string and the draws alternate between a and b, so each run works on the
// same operands.
struct Data {
  std::vector<uint64_t> a, b, out;
  Data() : a(N), b(N), out(N) {
    zpbench::Random rng("residues below 2^63 - 25");
    for (int i = 0; i < N; ++i) {
      a[i] = (uint64_t)rng.residue(P);
      b[i] = (uint64_t)rng.residue(P);
    }
  }
};
Data data;
// Computed once at start-up, so the reciprocal loops pay only for the product. It belongs to P
// alone.
const RECIP R = recip1((uint64_t)P);
#ifdef ZP_HAVE_FLINT
// FLINT's counterpart of R: the precomputed inverse that n_mulmod2_preinv expects, valid only
// together with P.
const ulong NINV = n_preinvert_limb((ulong)P);
#endif

// Each operation is a small functor so that the loops below are shared and
// the call inside them is exactly the one named.
struct Mul64s {
  // The signed interface loses nothing in the casts, since the operands are residues below 2^63.
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return (uint64_t)mul64s((int64_t)a, (int64_t)b, P);
  }
};
struct Mulmod64 {
  // Receives the bare modulus on each call, in contrast to the next functor, which passes the
  // prepared R.
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return mulmod64(a, b, (uint64_t)P);
  }
};
struct Mulrec64 {
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return mulrec64(a, b, R);
  }
};
// The cost of any exported call with nothing behind it: the floor under the
// three exported products.
struct CallFloor {
  // The operands are cut to 32 bits and the result is sign-extended, so the value means nothing as
  // a product. It still depends on both inputs, which keeps the latency chain intact.
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return (uint64_t)(int64_t)min32s((int)a, (int)b);
  }
};
struct MulmodWordInline {
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return zp::mulmod_word(a, b, (uint64_t)P);
  }
};
struct MulrecWordInline {
  // The fields of R are passed one by one because the kernel takes plain words instead of the
  // struct.
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return zp::mulrec_word(a, b, R.shift, R.inv, R.d0);
  }
};
#ifdef ZP_HAVE_FLINT
struct FlintMulmod2Preinv {
  uint64_t operator()(uint64_t a, uint64_t b) const {
    return n_mulmod2_preinv(a, b, (ulong)P, NINV);
  }
};
#endif

// No result feeds another, so the processor may overlap neighbouring operations. F is a type and
// not a function pointer, so the functor itself can be inlined into the loop.
template <class F>
void throughput(benchmark::State &state) {
  F f;
  const uint64_t *a = data.a.data(), *b = data.b.data();
  uint64_t *out = data.out.data();
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) out[i] = f(a[i], b[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * N);
}

// Each operation must wait for the previous x, so overlap is impossible and the time per step is
// the latency. The chain also runs on from one benchmark iteration to the next.
template <class F>
void latency(benchmark::State &state) {
  F f;
  const uint64_t *b = data.b.data();
  uint64_t x = data.a[0];
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) x = f(x, b[i]);
    // Keeps x live; otherwise the whole chain could be dropped as unused.
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * N);
}

// Independent inverses over the array, so this is a throughput figure like the one for powmod64s
// that it is divided by in the summary.
void inverse_euclid(benchmark::State &state) {
  const uint64_t *a = data.a.data();
  uint64_t *out = data.out.data();
  for (auto _ : state) {
    for (int i = 0; i < N; ++i) out[i] = (uint64_t)modinv64s((int64_t)a[i], P);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * N);
}

// For prime p and nonzero a, Fermat gives a^(p-2) = a^-1. Modulo 7, 3^5 = 243 leaves 5, and 3 * 5
// = 15 leaves 1.
void inverse_power(benchmark::State &state) {
  const uint64_t *a = data.a.data();
  uint64_t *out = data.out.data();
  for (auto _ : state) {
    for (int i = 0; i < N; ++i)
      out[i] = (uint64_t)powmod64s((int64_t)a[i], P - 2, P);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * N);
}

// The name must be a string literal, since it is joined to the prefixes by literal concatenation.
// The macro expands to two statements, so it cannot be the unbraced body of an if.
#define ZP_PAIR(name, F)                                          \
  benchmark::RegisterBenchmark("throughput/" name, throughput<F>) \
      ->Unit(benchmark::kNanosecond);                             \
  benchmark::RegisterBenchmark("latency/" name, latency<F>)       \
      ->Unit(benchmark::kNanosecond)

// The names are also the keys of the summary: one spelled differently in Finalize would silently
// lose its row and ratios.
void register_all() {
  ZP_PAIR("mul64s", Mul64s);
  ZP_PAIR("mulmod64", Mulmod64);
  ZP_PAIR("mulrec64", Mulrec64);
  ZP_PAIR("min32s (call floor)", CallFloor);
  ZP_PAIR("mulmod_word (inline)", MulmodWordInline);
  ZP_PAIR("mulrec_word (inline)", MulrecWordInline);
#ifdef ZP_HAVE_FLINT
  ZP_PAIR("flint n_mulmod2_preinv", FlintMulmod2Preinv);
#endif
  benchmark::RegisterBenchmark("inverse/modinv64s", inverse_euclid)
      ->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("inverse/powmod64s(a, p-2)", inverse_power)
      ->Unit(benchmark::kNanosecond);
}

// The console report, then a summary in nanoseconds per operation (the
// median over repetitions when there are several) with the ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      // Without repetitions the single run counts. With them, only the median aggregate does, and
      // the individual runs, mean and deviation are passed over.
      bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      bool median =
          r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || !(single || median)) continue;
      // The adjusted time is in the unit set at registration, nanoseconds throughout, so another
      // unit there would falsify the summary. An iteration of 2048 ns becomes 2.00 ns per
      // operation.
      ns_[r.run_name.function_name] = r.GetAdjustedRealTime() / N;
    }
  }

  // The library calls this once, after the last group of runs, when the map is complete.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nns per operation, p = 2^63 - 25, %d residues\n", N);
    std::printf("%-30s %12s %12s\n", "", "throughput", "latency");
    const char *names[] = {"mul64s",
                           "mulmod64",
                           "mulrec64",
                           "min32s (call floor)",
                           "mulmod_word (inline)",
                           "mulrec_word (inline)",
                           "flint n_mulmod2_preinv"};
    for (const char *n : names) {
      // An operation left out by a filter, or by building without FLINT, gets no row; one with
      // only half of its pair shows a dash.
      if (!has("throughput/", n) && !has("latency/", n)) continue;
      std::printf("%-30s %12s %12s\n", n, cell("throughput/", n).c_str(),
                  cell("latency/", n).c_str());
    }
    std::printf("\n");
    // The targets are label text only; nothing compares the measured ratio with them.
    ratio("mul64s / mulrec64 time (target >= 1.25)", "throughput/", "mul64s",
          "mulrec64");
    ratio("mul64s / mulrec64 time", "latency/", "mul64s", "mulrec64");
    ratio("mulrec64 / FLINT time (target <= 1.1)", "throughput/", "mulrec64",
          "flint n_mulmod2_preinv");
    ratio("mulrec64 / FLINT time (target <= 1.1)", "latency/", "mulrec64",
          "flint n_mulmod2_preinv");
    ratio("mulrec_word inline / FLINT time", "throughput/",
          "mulrec_word (inline)", "flint n_mulmod2_preinv");
    ratio("mulrec_word inline / FLINT time", "latency/", "mulrec_word (inline)",
          "flint n_mulmod2_preinv");
    ratio("mul64s / FLINT time", "throughput/", "mul64s",
          "flint n_mulmod2_preinv");
    ratio("mul64s / FLINT time", "latency/", "mul64s",
          "flint n_mulmod2_preinv");
    // Both entries are tested first because get throws on a missing key.
    if (has("inverse/", "modinv64s") && has("inverse/", "powmod64s(a, p-2)"))
      std::printf(
          "%-44s %-11s %8.3f  (modinv64s %.1f ns, powmod64s %.1f ns)\n",
          "modinv64s / powmod64s(a, p-2) time", "",
          get("inverse/", "modinv64s") / get("inverse/", "powmod64s(a, p-2)"),
          get("inverse/", "modinv64s"), get("inverse/", "powmod64s(a, p-2)"));
  }

 private:
  bool has(const char *kind, const char *n) const {
    return ns_.count(std::string(kind) + n) != 0;
  }
  std::string cell(const char *kind, const char *n) const {
    if (!has(kind, n)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", get(kind, n));
    return buf;
  }
  double get(const char *kind, const char *n) const {
    // The lookup throws std::out_of_range if the name was not recorded, so callers check has
    // beforehand.
    return ns_.at(std::string(kind) + n);
  }
  // Below 1 means that the first operand is faster: 1.80 ns over 1.50 ns prints 1.200. If either
  // side was not measured, the line is omitted.
  void ratio(const char *label, const char *kind, const char *ours,
             const char *base) const {
    if (!has(kind, ours) || !has(kind, base)) return;
    std::printf("%-44s %-11s %8.3f\n", label, kind,
                get(kind, ours) / get(kind, base));
  }
  // Nanoseconds per operation, keyed by kind and name together, as in "latency/mul64s".
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char **argv) {
  // Initialize removes the flags it knows from argv, so it must come before the check that rejects
  // whatever remains.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  SummaryReporter reporter;
  // The reporter passed here takes the place of the default console output, which it still prints
  // through its base class.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
