"""zpoly64.interpolate against independent answers: sympy's expansion of the
symbolic determinants, random sparse polynomials of known terms (fixed
seeds), the built-in boxes; a failing function's exception and traceback;
bad arguments."""

import random
import traceback

import numpy as np
import pytest

zpoly64 = pytest.importorskip("zpoly64")
if not hasattr(zpoly64, "interpolate"):
    pytest.skip("built without the sparseinterp pipeline",
                allow_module_level=True)
sympy = pytest.importorskip("sympy")

from det_boxes import circulant, det_box, toeplitz  # noqa: E402

FAMILIES = [("toeplitz", toeplitz), ("circulant", circulant)]


def symbolic_det(make, N):
    xs = sympy.symbols(f"x0:{N}")
    grid = make(np.array([list(range(N))]), N)[0]
    M = sympy.Matrix(N, N, lambda i, j: xs[grid[i][j]])
    return xs, sympy.expand(M.det())


@pytest.mark.parametrize("N", [1, 2, 3, 4, 5])
@pytest.mark.parametrize("family,make", FAMILIES)
def test_determinants_match_sympy(family, make, N):
    xs, want = symbolic_det(make, N)
    got = zpoly64.interpolate(det_box(family, N), nvars=N, degree=N)
    assert sympy.expand(got.as_sympy(xs) - want) == 0
    # The built-in box of the same family agrees term for term.
    box = zpoly64.interpolate_box(f"det:{family}:{N}")
    assert list(box) == list(got)
    assert box.variables == tuple(f"x{k}" for k in range(N))


def random_terms(seed, nvars, nterms, degree, bits):
    rng = random.Random(seed)
    terms = {}
    while len(terms) < nterms:
        e = tuple(rng.randrange(degree + 1) for _ in range(nvars))
        c = rng.randrange(-(1 << bits), 1 << bits)
        if c:
            terms[e] = c
    return sorted(((c, e) for e, c in terms.items()), key=lambda t: t[1],
                  reverse=True)


def scalar_box(terms):
    def f(p, *x):
        total = 0
        for c, e in terms:
            m = c
            for xi, ei in zip(x, e):
                m = m * pow(xi, ei, p) % p
            total += m
        return total

    return f


def array_box(terms):
    def f(points, p):
        X = np.asarray(points, dtype=object)
        total = np.zeros(len(X), dtype=object)
        for c, e in terms:
            m = np.full(len(X), c % p, dtype=object)
            for j, ej in enumerate(e):
                m = m * np.array([pow(int(v), ej, p) for v in X[:, j]],
                                 dtype=object) % p
            total = (total + m) % p
        return total.astype(np.int64)

    return f


SPARSE = [  # seed, variables, terms, degree, coefficient bits
    (1, 1, 5, 40, 20),
    (2, 3, 12, 9, 64),
    (3, 4, 20, 6, 100),
    (4, 6, 8, 30, 3),
]


@pytest.mark.parametrize("seed,nvars,nterms,degree,bits", SPARSE)
def test_random_sparse_polynomials(seed, nvars, nterms, degree, bits):
    terms = random_terms(seed, nvars, nterms, degree, bits)
    got = zpoly64.interpolate(array_box(terms), nvars, degree, seed=seed)
    assert list(got) == terms
    assert len(got.primes) >= 1
    # The scalar form, on three threads, and bounds one per variable.
    got = zpoly64.interpolate(scalar_box(terms), nvars, [degree] * nvars,
                              jobs=3, scalar=True)
    assert list(got) == terms
    # Probes asked for ahead of the run's requests.
    sizes = []

    def f(points, p):
        sizes.append(len(points))
        return array_box(terms)(points, p)

    got = zpoly64.interpolate(f, nvars, degree, min_batch=64)
    assert list(got) == terms
    assert min(n for n in sizes if n > 1) >= 64


def test_batches_sized_from_the_calls():
    # A numpy function costs more a call than a point: by default it is
    # asked for probes ahead (fewer calls than requests), and min_batch=1
    # asks for exactly the requests; the probes and the result are the
    # same either way.
    def counting(sizes, points_seen):
        box = det_box("toeplitz", 5)

        def f(points, p):
            sizes.append(len(points))
            points_seen.append((p, points.copy()))
            return box(points, p)

        return f

    runs = {}
    for min_batch in (0, 1):
        sizes, seen = [], []
        got = zpoly64.interpolate(counting(sizes, seen), 5, 5,
                                  min_batch=min_batch)
        first = [x for p, x in seen if p == seen[0][0]]
        runs[min_batch] = (list(got), sizes, np.concatenate(first))
    sized, exact = runs[0], runs[1]
    assert sized[0] == exact[0]
    assert len(sized[1]) < len(exact[1])
    assert sum(sized[1]) >= sum(exact[1])
    assert max(sized[1]) <= 4096
    # The first prime's points asked for exactly lead those of the batches.
    assert np.array_equal(sized[2][:len(exact[2])], exact[2])


def test_runs_on_several_threads_at_once():
    # The run lets go of the GIL: runs side by side share nothing.
    from concurrent.futures import ThreadPoolExecutor

    terms = random_terms(5, 3, 15, 7, 70)
    boxes = ["det:toeplitz:5", "det:circulant:5"] * 3
    want = [list(zpoly64.interpolate_box(b)) for b in boxes[:2]]
    with ThreadPoolExecutor(4) as pool:
        got = list(pool.map(lambda b: list(zpoly64.interpolate_box(b)),
                            boxes))
        mine = list(pool.map(
            lambda _: list(zpoly64.interpolate(array_box(terms), 3, 7)),
            range(3)))
    assert got == want * 3
    assert mine == [terms] * 3


def test_terms_and_as_sympy():
    x, y = sympy.symbols("x y")
    f = zpoly64.interpolate_box("expr:3*x^2*y - 5*y^3 + 7")
    assert f.variables == ("x", "y")
    assert list(f) == [(3, (2, 1)), (-5, (0, 3)), (7, (0, 0))]
    assert f.as_sympy() == 3 * x**2 * y - 5 * y**3 + 7
    with pytest.raises(ValueError):
        f.as_sympy([x])


def test_log_lines():
    lines = []
    zpoly64.interpolate_box("det:toeplitz:3", log=lines.append)
    assert any(line.startswith("sparseinterp: det:toeplitz:3")
               for line in lines)
    assert any("verification" in line for line in lines)

    def broken(line):
        raise RuntimeError("log is full")

    with pytest.raises(RuntimeError, match="log is full"):
        zpoly64.interpolate(scalar_box([(1, (1,))]), 1, 1, scalar=True,
                            log=broken)


def failing_box(points, p):
    raise KeyError("no value here")


@pytest.mark.parametrize("jobs", [1, 4])
def test_exception_in_f_surfaces_with_traceback(jobs):
    with pytest.raises(KeyError, match="no value here") as info:
        zpoly64.interpolate(failing_box, 2, 3, jobs=jobs)
    frames = [f.name for f in traceback.extract_tb(info.value.__traceback__)]
    assert "failing_box" in frames


def test_box_failures():
    with pytest.raises(zpoly64.BoxError, match="not a residue"):
        zpoly64.interpolate(lambda x, p: np.full(len(x), p), 2, 3)
    with pytest.raises(zpoly64.BoxError, match="not a residue"):
        zpoly64.interpolate(lambda x, p: np.full(len(x), -1), 2, 3)
    with pytest.raises(ValueError, match="shape"):
        zpoly64.interpolate(lambda x, p: np.zeros(3), 2, 3)
    with pytest.raises(TypeError, match="float64"):
        zpoly64.interpolate(lambda x, p: np.zeros(len(x)), 2, 3)


def test_failure_to_interpolate():
    # Terms past max_terms: the run gives up.
    terms = random_terms(9, 2, 30, 20, 10)
    with pytest.raises(zpoly64.InterpolationError, match="terms"):
        zpoly64.interpolate(scalar_box(terms), 2, 20, scalar=True,
                            max_terms=5)


BAD = [  # keyword arguments of interpolate, the error, its text
    (dict(nvars=0, degree=3), ValueError, "nvars"),
    (dict(nvars=2), ValueError, "degree"),
    (dict(nvars=2, degree=-2), ValueError, "degree"),
    (dict(nvars=2, degree=[1, 2, 3]), ValueError, "degree"),
    (dict(nvars=2, degree=[]), ValueError, "degree"),
    (dict(nvars=2, degree=3, jobs=0), ValueError, "jobs"),
    (dict(nvars=2, degree=3, verify=-1), ValueError, "verify"),
    (dict(nvars=2, degree=3, primes=-1), ValueError, "primes"),
    (dict(nvars=2, degree=3, seed=-1), ValueError, "seed"),
    (dict(nvars=2, degree=3, jobs=1.5), TypeError, "jobs"),
    (dict(nvars=2, degree=3, min_batch=5000), ValueError, "min_batch"),
]


@pytest.mark.parametrize("kwargs,error,text", BAD)
def test_bad_arguments(kwargs, error, text):
    with pytest.raises(error, match=text):
        zpoly64.interpolate(lambda x, p: np.zeros(len(x), np.int64), **kwargs)


def test_bad_boxes():
    with pytest.raises(TypeError):
        zpoly64.interpolate(42, 2, 3)
    with pytest.raises(ValueError, match="nope"):
        zpoly64.interpolate_box("det:nope:3")
    with pytest.raises(ValueError, match="nvars"):
        zpoly64.interpolate_box("det:toeplitz:3", nvars=2)
    with pytest.raises(ValueError, match="nvars"):
        zpoly64.interpolate_box("det:toeplitz:3", degree=[3, 3])
    with pytest.raises(TypeError):
        zpoly64.interpolate_box(b"det:toeplitz:3")
