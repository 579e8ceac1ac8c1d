"""numpy in and out: dtypes, reduction, views instead of copies."""

import numpy as np
import pytest

zpoly64 = pytest.importorskip("zpoly64")

Poly = zpoly64.Poly
P = 2**63 - 25


def test_a_reduced_int64_array_is_not_copied():
    a = np.array([5, 0, 3, 1], dtype=np.int64)
    f = Poly(a, 7)
    assert np.shares_memory(f.coeffs, a)
    assert f.coeffs.dtype == np.int64
    # Trailing zeros are dropped by a view, still without a copy.
    b = np.array([1, 2, 0, 0], dtype=np.int64)
    g = Poly(b, 7)
    assert g.degree == 1 and np.shares_memory(g.coeffs, b)


def test_coeffs_are_read_only_and_the_same_each_time():
    f = Poly([1, 2, 3], 7)
    assert f.coeffs is f.coeffs
    with pytest.raises(ValueError):
        f.coeffs[0] = 4
    # Results of operations are read-only arrays too.
    with pytest.raises(ValueError):
        (f * f).coeffs[0] = 4
    assert Poly([], 7).coeffs.dtype == np.int64


@pytest.mark.parametrize("values,p,expected", [
    (np.array([-1, 7, 15], dtype=np.int64), 7, [6, 0, 1]),
    (np.array([-1, 2**62], dtype=np.int64), P, [P - 1, 2**62]),
    (np.array([2**64 - 1, 2**63], dtype=np.uint64), P,
     [(2**64 - 1) % P, 2**63 % P]),
    (np.array([-3, 200], dtype=np.int32), 7, [4, 4]),
    (np.array([250, 7], dtype=np.uint8), 7, [5]),
    (np.array([True, False, True]), 7, [1, 0, 1]),
    (np.array([2**100, -(2**70)], dtype=object), P,
     [2**100 % P, -(2**70) % P]),
    ([2**100, -1, 3], 5, [1, 4, 3]),
    ((1, 2, 3), 2, [1, 0, 1]),
    (range(4), 3, [0, 1, 2]),
    ([np.int64(3), np.uint64(9)], 7, [3, 2]),
])
def test_inputs_are_reduced(values, p, expected):
    f = Poly(values, p)
    assert f.coeffs.tolist() == expected
    assert f.coeffs.dtype == np.int64 and f.coeffs.flags.c_contiguous


def test_an_unreduced_array_is_copied_not_changed():
    a = np.array([9, -2], dtype=np.int64)
    f = Poly(a, 7)
    assert a.tolist() == [9, -2] and f.coeffs.tolist() == [2, 5]
    assert not np.shares_memory(f.coeffs, a)


def test_strided_arrays_are_read_correctly():
    a = np.arange(20, dtype=np.int64)[::3]  # not contiguous
    f = Poly(a, 101)
    assert f.coeffs.tolist() == a.tolist()
    assert f.coeffs.flags.c_contiguous


def test_results_and_roots_are_int64_arrays():
    f = Poly.from_roots(np.array([1, 2, 3], dtype=np.int64), 7)
    r = f.roots()
    assert r.dtype == np.int64 and r.tolist() == [1, 2, 3]
    q, rem = divmod(f * f + 1, f)
    assert q.coeffs.dtype == rem.coeffs.dtype == np.int64
    assert q == f and rem == 1


def test_pickle_and_copy():
    import copy
    import pickle
    f = Poly([1, 2, 2**62], 2**63 - 25)
    for g in (pickle.loads(pickle.dumps(f)), copy.copy(f), copy.deepcopy(f)):
        assert g == f and g.p == f.p and g.coeffs.dtype == np.int64


def test_protocol():
    f = Poly([1, 0, 3], 7)
    assert len(f) == 3 and f.degree == 2 and len(Poly([], 7)) == 0
    assert Poly([], 7).degree == -1 and not Poly([0, 0], 7)
    assert f[0] == 1 and f[2] == 3 and f[10] == 0
    assert repr(f) == "Poly([1, 0, 3], p=7)" and eval(repr(f)) == f
    assert str(f) == "3*x^2 + 1 (mod 7)" and str(Poly([], 7)) == "0 (mod 7)"
    assert hash(f) == hash(Poly([8, 7, 10], 7))
    assert f.p == 7
    assert {f, Poly([1, 0, 3, 0], 7)} == {f}


def test_numpy_scalars_are_integers():
    f = Poly([1, 2], 7)
    for c in (np.int64(3), np.uint64(3), np.int32(3)):
        assert c + f == f + c == Poly([4, 2], 7)
        assert c * f == Poly([3, 6], 7) and c - f == Poly([2, 5], 7)
        assert f(c) == 0
    assert list(f) == [1, 2] and list(Poly([], 7)) == []
    assert Poly(f, 5) == Poly([1, 2], 5)
