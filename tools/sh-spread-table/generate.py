#!/usr/bin/env python3
"""Writes the spread-gain table of the spherical-harmonic encoder (ShSpreadGainTable.cpp).

A spread source is encoded as a point source whose per-degree weights are widened: degree n is weighted by
max(0, P_n(cos a)), where a is the half-angle that the spread stands for, and the whole row is scaled so that the
field keeps the energy of the order's max-rE weighting w_n = P_n(cos t_N). The stored gain of degree n is that
weight divided by w_n, because the encoder multiplies plain point-source gains.

The fixed points come from the reference rows listed in ANCHORS: t_N is chosen so that the fully spread row
(only degree 0 left) reaches the order's plateau gain; a is fitted to every reference row; the degree-1 gain of
orders 2 and 3 peaks at 47 degrees, the degree-0 gain stands on its plateau from 185 degrees, and order 1 keeps a
degree-1 gain of 1.2e-6 at 360 degrees. Between those points ln(cos a) follows a monotone cubic of the spread, so
every degree changes monotonically between them.

Run:  python3 tools/sh-spread-table/generate.py > Source/renderer/ambisonics/ShSpreadGainTable.cpp
Only the Python standard library is used; the output is deterministic.
"""
import math
import sys

MAX_ORDER = 3
MINIMUM_SPREAD = [361, 54, 40, 31]
PLATEAU = {1: 1.41378, 2: 1.89786, 3: 2.39747}
ANCHORS = {  # order: {spread in degrees: gains per degree}
    1: {54: [1.0019, 0.998092], 90: [1.3567, 0.397935]},
    2: {40: [1.01483, 1.00465, 0.970383], 90: [1.82123, 0.397711, 0.0]},
    3: {31: [1.00324, 1.00216, 0.999152, 0.990038], 60: [1.82827, 1.03997, 0.0, 0.0],
        90: [2.30066, 0.452225, 0.0, 0.0]},
}
DEGREE1_PEAK_SPREAD = 47
DEGREE1_GAIN_AT_360 = 1.2e-6
PLATEAU_FROM = {1: 185, 2: 194, 3: 200}
PLATEAU_DEFICIT = 4e-6  # below half a unit of the sixth digit of the plateau values


def legendre(n, x):
    previous, current = 1.0, x
    if n == 0:
        return 1.0
    for k in range(2, n + 1):
        previous, current = current, ((2 * k - 1) * x * current - (k - 1) * previous) / k
    return current


def max_re_weights(order, theta):
    return [legendre(n, math.cos(theta)) for n in range(order + 1)]


def energy(weights):
    return sum((2 * n + 1) * w * w for n, w in enumerate(weights))


def row_gains(order, theta, cos_alpha):
    w = max_re_weights(order, theta)
    v = [max(0.0, legendre(n, cos_alpha)) for n in range(order + 1)]
    scale = math.sqrt(energy(w) / energy(v))
    return [v[n] / w[n] * scale for n in range(order + 1)]


def bisect(f, lo, hi, iterations=200):
    """Root of a function that changes sign once between lo and hi."""
    f_lo = f(lo)
    for _ in range(iterations):
        mid = 0.5 * (lo + hi)
        if (f(mid) > 0) == (f_lo > 0):
            lo, f_lo = mid, f(mid)
        else:
            hi = mid
    return 0.5 * (lo + hi)


def golden_minimum(f, lo, hi, iterations=200):
    ratio = (math.sqrt(5) - 1) / 2
    a, b = lo, hi
    c, d = b - ratio * (b - a), a + ratio * (b - a)
    for _ in range(iterations):
        if f(c) < f(d):
            b = d
        else:
            a = c
        c, d = b - ratio * (b - a), a + ratio * (b - a)
    return 0.5 * (a + b)


def fit_theta(order):
    # The fully spread row keeps only degree 0, whose gain is then sqrt(energy of the max-rE weights).
    return bisect(lambda t: math.sqrt(energy(max_re_weights(order, t))) - PLATEAU[order],
                  math.radians(10.0), math.radians(89.0))


def fit_log_cos_alpha(order, theta, gains):
    def error(alpha):
        row = row_gains(order, theta, math.cos(alpha))
        return sum((row[n] - gains[n]) ** 2 for n in range(order + 1))
    return math.log(math.cos(golden_minimum(error, math.radians(20.0), math.radians(89.9))))


def monotone_cubic(xs, ys):
    """Fritsch-Carlson interpolant through the knots; returns a function of x."""
    count = len(xs)
    secants = [(ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) for i in range(count - 1)]
    slopes = [secants[0]] + [0.0] * (count - 2) + [secants[-1]]
    for i in range(1, count - 1):
        if secants[i - 1] * secants[i] > 0:
            slopes[i] = 0.5 * (secants[i - 1] + secants[i])
    for i in range(count - 1):
        if secants[i] == 0:
            slopes[i] = slopes[i + 1] = 0.0
            continue
        a, b = slopes[i] / secants[i], slopes[i + 1] / secants[i]
        if a * a + b * b > 9:
            tau = 3 / math.sqrt(a * a + b * b)
            slopes[i], slopes[i + 1] = tau * a * secants[i], tau * b * secants[i]

    def evaluate(x):
        i = max(0, min(count - 2, next((k for k in range(count - 1) if x <= xs[k + 1]), count - 2)))
        h = xs[i + 1] - xs[i]
        t = (x - xs[i]) / h
        h00, h10 = 2 * t ** 3 - 3 * t ** 2 + 1, t ** 3 - 2 * t ** 2 + t
        h01, h11 = -2 * t ** 3 + 3 * t ** 2, t ** 3 - t ** 2
        return h00 * ys[i] + h10 * h * slopes[i] + h01 * ys[i + 1] + h11 * h * slopes[i + 1]
    return evaluate


def build_knots(thetas):
    fitted = {}
    for order, rows in ANCHORS.items():
        for spread, gains in rows.items():
            fitted.setdefault(spread, []).append(fit_log_cos_alpha(order, thetas[order], gains))
    knots = {spread: sum(values) / len(values) for spread, values in fitted.items()}

    # The degree-1 gain of orders 2 and 3 is largest at one half-angle; the peak row sits on it.
    peaks = [golden_minimum(lambda a: -row_gains(order, thetas[order], math.cos(a))[1],
                            math.radians(40.0), math.radians(60.0)) for order in (2, 3)]
    knots[DEGREE1_PEAK_SPREAD] = math.log(math.cos(sum(peaks) / len(peaks)))

    # Order 1 at 360 degrees: degree-1 gain = c / w_1 * sqrt(E_ref / (1 + 3c^2)), solved for c = cos a.
    w1 = math.cos(thetas[1])
    root_energy = PLATEAU[1]
    knots[360] = math.log(bisect(
        lambda c: c / w1 * root_energy / math.sqrt(1 + 3 * c * c) - DEGREE1_GAIN_AT_360, 1e-12, 0.5))
    # The degree-0 gain stands on its plateau (to the digits quoted) from the earliest plateau spread on.
    # Beyond 54 degrees only degrees 0 and 1 are left, so gain 0 = plateau / sqrt(1 + 3c^2).
    order = min(PLATEAU_FROM, key=PLATEAU_FROM.get)
    knots[PLATEAU_FROM[order]] = 0.5 * math.log(
        (1 / (1 - PLATEAU_DEFICIT / PLATEAU[order]) ** 2 - 1) / 3)
    spreads = sorted(knots)
    return spreads, [knots[s] for s in spreads]


def build_table():
    thetas = {order: fit_theta(order) for order in range(1, MAX_ORDER + 1)}
    spreads, log_cos = build_knots(thetas)
    log_cos_alpha = monotone_cubic(spreads, log_cos)
    table = [1.0]
    first_rows = [0]
    for order in range(1, MAX_ORDER + 1):
        first_rows.append(len(table))
        for spread in range(MINIMUM_SPREAD[order], 361):
            table.extend(row_gains(order, thetas[order], math.exp(log_cos_alpha(spread))))
    return table, first_rows, thetas, list(zip(spreads, log_cos))


def literal(value):
    """A float literal that reads back as the nearest float to value."""
    text = f"{value:.9g}"
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def main():
    table, first_rows, thetas, knots = build_table()
    assert len(table) == 2898 and first_rows == [0, 1, 615, 1578], (len(table), first_rows)
    out = sys.stdout
    out.write("// Generated by tools/sh-spread-table/generate.py; edit the generator, not this file.\n")
    out.write("// Max-rE angles (degrees): " + ", ".join(
        f"order {o}: {math.degrees(t):.6f}" for o, t in thetas.items()) + "\n")
    out.write("// Knots (spread degrees, half-angle degrees): " + ", ".join(
        f"{s}: {math.degrees(math.acos(math.exp(y))):.6f}" for s, y in knots) + "\n")
    out.write('#include "renderer/ambisonics/ShSpreadGainTable.h"\n\n')
    out.write("namespace spatial\n{\n")
    out.write("const std::array<int, 4> kShMinimumSpread { " + ", ".join(map(str, MINIMUM_SPREAD)) + " };\n")
    out.write("const std::array<int, 4> kShSpreadFirstRow { " + ", ".join(map(str, first_rows)) + " };\n\n")
    out.write(f"const std::array<float, {len(table)}> kShSpreadGains {{\n")
    values = [literal(v) for v in table]
    for i in range(0, len(values), 8):
        out.write("    " + ", ".join(values[i:i + 8]) + ",\n")
    out.write("};\n}\n")


if __name__ == "__main__":
    main()
