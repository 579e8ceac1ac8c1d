"""Moduli of the tests: small primes, a prime of 31 bits and one near the
top of the range, and composites for the operations that need no field."""

SMALL_PRIMES = [2, 3, 7, 65537]
BIG_PRIME = 2**63 - 25
PRIMES = SMALL_PRIMES + [2**31 - 1, BIG_PRIME]
# 2^63 - 1 = 7^2 * 73 * 127 * 337 * 92737 * 649657, the largest modulus.
COMPOSITES = [4, 15, 2**62, 2**63 - 1]
