#!/usr/bin/env python3
"""Poly's product against the bare library call and against sympy.

  PYTHONPATH=build/release/python taskset -c 12,13 \\
      /usr/bin/python3 bench/python/bench_poly.py

First table: f * g against polmul64s_scr on the same operands in a C loop
of the extension (time_polmul: result and scratch allocated once), in the
same process; the target is Poly within 1.2x at degree 10^4 (below, the
fixed cost of a Python call, about a microsecond, shows).
Second table: f * g against sympy's Poly(..., modulus=p) at degrees 10^2,
10^3, 10^4.  Times are the best of several rounds, each long enough to
time (--min-time seconds).
"""

import argparse
import random
import time

import zpoly64

Poly = zpoly64.Poly


def best_time(call, min_time, rounds=5):
    """Seconds per call: the best round of `rounds`, each of enough calls
    to last min_time."""
    n = 1
    while True:
        start = time.perf_counter()
        for _ in range(n):
            call()
        took = time.perf_counter() - start
        if took >= min_time:
            break
        n = max(2 * n, int(n * 1.2 * min_time / max(took, 1e-9)))
    best = took / n
    for _ in range(rounds - 1):
        start = time.perf_counter()
        for _ in range(n):
            call()
        best = min(best, (time.perf_counter() - start) / n)
    return best


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def operands(degree, p, seed):
    rng = random.Random(seed)
    return ([rng.randrange(p) for _ in range(degree)] + [rng.randrange(1, p)],
            [rng.randrange(p) for _ in range(degree)] + [rng.randrange(1, p)])


def against_c(degree, p, min_time):
    a, b = operands(degree, p, 1)
    f, g = Poly(a, p), Poly(b, p)
    t_poly = best_time(lambda: f * g, min_time)
    # The C loop times itself: as many calls as Poly's round made.
    calls = max(1, int(min_time / t_poly))
    t_c = min(zpoly64._zpoly64.time_polmul(f.coeffs, g.coeffs, p, calls)
              for _ in range(5))
    return t_poly, t_c


def against_sympy(degree, p, min_time):
    import sympy
    x = sympy.Symbol("x")
    a, b = operands(degree, p, 2)
    f, g = Poly(a, p), Poly(b, p)
    sf = sympy.Poly(list(reversed(a)), x, modulus=p)
    sg = sympy.Poly(list(reversed(b)), x, modulus=p)
    t_poly = best_time(lambda: f * g, min_time)
    t_sympy = best_time(lambda: sf * sg, min_time, rounds=3 if degree < 10**4
                        else 1)
    product = [int(c) % p for c in reversed((sf * sg).all_coeffs())]
    assert (f * g).coeffs.tolist() == product
    return t_poly, t_sympy


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--p", type=int, default=2**63 - 25)
    parser.add_argument("--min-time", type=float, default=0.2)
    parser.add_argument("--no-sympy", action="store_true")
    args = parser.parse_args()
    p = args.p
    print(f"processor: {processor()}")
    print(f"p = {p}\n")

    print(f"{'degree':>8} {'Poly f*g us':>12} {'C loop us':>10} {'ratio':>7}")
    for degree in (10**2, 10**3, 10**4):
        t_poly, t_c = against_c(degree, p, args.min_time)
        print(f"{degree:>8} {t_poly * 1e6:>12.1f} {t_c * 1e6:>10.1f} "
              f"{t_poly / t_c:>7.3f}")
    if args.no_sympy:
        return
    print(f"\n{'degree':>8} {'Poly f*g us':>12} {'sympy us':>12} "
          f"{'sympy/Poly':>11}")
    for degree in (10**2, 10**3, 10**4):
        t_poly, t_sympy = against_sympy(degree, p, args.min_time)
        print(f"{degree:>8} {t_poly * 1e6:>12.1f} {t_sympy * 1e6:>12.0f} "
              f"{t_sympy / t_poly:>11.0f}")


if __name__ == "__main__":
    main()
