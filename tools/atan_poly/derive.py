#!/usr/bin/env python3
"""Coefficients of the arctangent kernel (src/engine/phase_steps_kernel.h) and a certified bound of
its approximation error.

The kernel computes atan(s) for |s| <= S as s + s*u*P(u), u = s*s, where P approximates

    g(u) = (atan(sqrt(u)) - sqrt(u)) / (u * sqrt(u)) = -1/3 + u/5 - u^2/7 + ...

on [0, U], U = S^2. The coefficients come from interpolation of g at Chebyshev nodes (close to the
best uniform approximation) and are rounded to double precision. The bound is then proved with
exact rational arithmetic:

  * g is an alternating series with decreasing terms on [0, U] (U < 1), so g = T_M + R with
    T_M its first M terms and |R| <= U^M / (2M + 3);
  * Q = P - T_M is a polynomial with exact rational coefficients; on each of K subintervals
    [c - r, c + r] of [0, U], |Q(c + v)| <= sum_j |Q^(j)(c) / j!| r^j, evaluated exactly.

So max |P - g| on [0, U] <= max over subintervals + U^M / (2M + 3). The relative error of the
approximation of atan(s) is then at most U * max|P - g| * max(s / atan s), s / atan s being
largest at s = S.

  python3 tools/atan_poly/derive.py [degree]
"""
import sys
from fractions import Fraction as F

import mpmath as mp

mp.mp.prec = 200

S = F(4143, 10000)          # above tan(pi/8) = 0.41421356..., the largest reduced argument
U = S * S
DEG = int(sys.argv[1]) if len(sys.argv) > 1 else 9
M = 30                      # terms of the series kept exactly
K = 2048                    # subintervals of the proof


def g(u):
    u = mp.mpf(u)
    if u == 0:
        return mp.mpf(-1) / 3
    s = mp.sqrt(u)
    return (mp.atan(s) - s) / (u * s)


# Interpolation at Chebyshev nodes of [0, U], solved in high precision.
Um = mp.mpf(U.numerator) / U.denominator
nodes = [Um / 2 * (1 - mp.cos(mp.pi * (2 * i + 1) / (2 * (DEG + 1)))) for i in range(DEG + 1)]
A = mp.matrix([[x ** j for j in range(DEG + 1)] for x in nodes])
b = mp.matrix([g(x) for x in nodes])
c = mp.lu_solve(A, b)
coef = [float(c[j]) for j in range(DEG + 1)]            # rounded to double precision
P = [F(x) for x in coef]                                 # exact values of those doubles

# Q = P - T_M, exact.
T = [F((-1) ** k, 2 * k + 1) for k in range(1, M + 1)]   # coefficient of u^(k-1)
Q = [F(0)] * max(len(P), len(T))
for j, x in enumerate(P):
    Q[j] += x
for j, x in enumerate(T):
    Q[j] -= x


def taylor_at(poly, c):
    """Coefficients of poly(c + v) in v (exact)."""
    out = list(poly)
    n = len(out)
    for i in range(n):
        for j in range(n - 2, i - 1, -1):
            out[j] += out[j + 1] * c
    return out


r = U / (2 * K)
worst = F(0)
for i in range(K):
    ci = r * (2 * i + 1)
    t = taylor_at(Q, ci)
    bound = abs(t[0])
    rp = F(1)
    for j in range(1, len(t)):
        rp *= r
        bound += abs(t[j]) * rp
    worst = max(worst, bound)

tail = U ** M / (2 * M + 3)
absolute = worst + tail
ratio = float(mp.mpf(S.numerator) / S.denominator / mp.atan(mp.mpf(S.numerator) / S.denominator))
relative = float(absolute) * float(U) * ratio

print(f"degree {DEG}, |s| <= {float(S)}")
for j, x in enumerate(coef):
    print(f"  c{j} = {x.hex()}  // {x!r}")
print(f"max |P - g| <= {float(absolute):.3e} (2^{float(mp.log(mp.mpf(absolute.numerator)/absolute.denominator, 2)):.2f}), series tail {float(tail):.1e}")
print(f"relative error of atan(s) <= {relative:.3e} (2^{float(mp.log(relative, 2)):.2f})")
