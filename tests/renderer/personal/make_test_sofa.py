#!/usr/bin/python3
"""Writes the SOFA files of the personal-filter tests into the folder given as the first argument.

analytic_*: a spherical head without pinnae: each ear hears a band-limited impulse whose delay and level follow
the direction's lateral offset (Woodworth's delay, +/-6 dB level), so the interaural cues a decode must keep are
known in closed form. The malformed files differ from a good one in one property each; the hostile_* files are
valid netCDF whose contents a renderer must refuse (lengths, rates, shapes and values no head gives).
"""

import math
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "local-service"))
import personal_sofa  # noqa: E402

HEAD_RADIUS = 0.0875
SPEED_OF_SOUND = 343.0
ONSET = 24.0


def lateral(azimuth, elevation):
    """The direction's component towards the left ear (1 at +90 degrees)."""
    return math.cos(math.radians(elevation)) * math.sin(math.radians(azimuth))


def interaural_delay(azimuth, elevation, rate):
    """Woodworth's delay of the far ear, in samples (positive when the source is on the left)."""
    angle = math.asin(max(-1.0, min(1.0, lateral(azimuth, elevation))))
    return HEAD_RADIUS / SPEED_OF_SOUND * (angle + math.sin(angle)) * rate


def impulse(delay, gain, length):
    """A windowed-sinc impulse at a fractional delay."""
    taps = numpy.arange(length, dtype=numpy.float64)
    x = taps - delay
    window = numpy.where(numpy.abs(x) < 16, 0.5 + 0.5 * numpy.cos(numpy.pi * x / 16), 0.0)
    return gain * 0.9 * numpy.sinc(0.9 * x) * window


def analytic_responses(directions, rate, length):
    responses = numpy.zeros((len(directions), 2, length))
    for index, (azimuth, elevation) in enumerate(directions):
        itd = interaural_delay(azimuth, elevation, rate)
        level = 6.0 * lateral(azimuth, elevation)
        responses[index, 0] = impulse(ONSET - itd / 2, 10 ** (level / 20), length)
        responses[index, 1] = impulse(ONSET + itd / 2, 10 ** (-level / 20), length)
    return responses


def write(folder, name, directions, rate=48000.0, length=256, responses=None, delays=None, receivers=2):
    if responses is None:
        responses = analytic_responses(directions, rate, length)
    responses = responses[:, :receivers, :]
    if delays is None:
        delays = numpy.zeros((1, receivers))
    personal_sofa.write_sofa(os.path.join(folder, name), personal_sofa.table_positions(directions), responses,
                             rate, delays, name)


def write_reshaped_ir(folder, name, directions, ir_dimensions, ir_shape, length=64):
    """A file whose Data.IR lies on other dimensions than (M, R, N): `ir_dimensions` names them (X is five
    measurements fewer than M), `ir_shape` gives their sizes."""
    import netCDF4
    measurements = len(directions)
    with netCDF4.Dataset(personal_sofa.KEMAR_SOFA) as template, \
            netCDF4.Dataset(os.path.join(folder, name), "w", format="NETCDF4") as out:
        for attribute in template.ncattrs():
            out.setncattr(attribute, template.getncattr(attribute))
        sizes = {"I": 1, "C": 3, "R": 2, "E": 1, "N": length, "M": measurements, "S": 0, "X": measurements - 5}
        for dimension, size in sizes.items():
            if dimension in ("X", "N") and dimension not in ir_dimensions:
                continue
            out.createDimension(dimension, size)
        for variable_name, variable in template.variables.items():
            dimensions = {"Data.IR": ir_dimensions, "Data.Delay": ("I", "R")}.get(variable_name, variable.dimensions)
            copy = out.createVariable(variable_name, "f8", dimensions)
            for attribute in variable.ncattrs():
                copy.setncattr(attribute, variable.getncattr(attribute))
            if variable_name == "SourcePosition":
                copy[:] = personal_sofa.table_positions(directions)
            elif variable_name == "Data.IR":
                copy[:] = numpy.full(ir_shape, 0.01)
            elif variable_name == "Data.SamplingRate":
                copy[:] = [48000.0]
            elif variable_name == "Data.Delay":
                copy[:] = numpy.zeros((1, 2))
            elif variable_name == "ReceiverPosition":
                copy[:] = numpy.resize(variable[:], (2, 3, 1))
            else:
                copy[:] = variable[:]


def with_values(responses, where, value):
    """A copy of the responses with the samples at `where` (a numpy index) set to `value`."""
    changed = responses.copy()
    changed[where] = value
    return changed


def write_hostile(folder, every):
    """Files that a renderer must refuse whole, each named after what it holds."""
    write(folder, "hostile_1_sample.sofa", every, length=1)
    write(folder, "hostile_2_samples.sofa", every, length=2)
    write_reshaped_ir(folder, "hostile_ir_on_mrc.sofa", every, ("M", "R", "C"), (len(every), 2, 3), length=256)
    good = analytic_responses(every, 48000.0, 256)
    for name, rate in (("rate_1e9", 1.0e9), ("rate_1hz", 1.0), ("rate_2_5hz", 2.5)):
        write(folder, f"hostile_{name}.sofa", every, rate=rate, responses=good)
    write(folder, "hostile_rate_1k_2048_samples.sofa", every, rate=1000.0, length=2048)
    write(folder, "hostile_one_nan.sofa", every, responses=with_values(good, (3, 0, 40), float("nan")))
    write(folder, "hostile_all_nan.sofa", every, responses=numpy.full(good.shape, float("nan")))
    partial_inf = with_values(good, (slice(0, 10), 0, slice(30, 40)), float("inf"))
    write(folder, "hostile_partial_inf.sofa", every, responses=with_values(partial_inf, (slice(10, 20), 1, 50), float("-inf")))
    write(folder, "hostile_3e38.sofa", every, responses=with_values(good, (slice(None), slice(None), 24), 3.0e38))
    write(folder, "hostile_1e300.sofa", every, responses=with_values(good, (5, 1, 24), 1.0e300))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    every = personal_sofa.decoder_directions()
    order3 = personal_sofa.DECODER_DIRECTIONS_ORDER_3

    write(folder, "analytic_48k.sofa", every)
    write(folder, "analytic_44k.sofa", every, rate=44100.0, length=200)
    write(folder, "analytic_26.sofa", order3)

    # The same head with the onsets moved from the responses into per-measurement delays.
    shifted = analytic_responses(every, 48000.0, 256)
    delays = numpy.zeros((len(every), 2))
    for index in range(len(every)):
        for ear in range(2):
            shift = 10 + index % 5
            shifted[index, ear] = numpy.concatenate([numpy.zeros(shift), shifted[index, ear, :-shift]])
            delays[index, ear] = shift
    write(folder, "analytic_delays.sofa", every, responses=shifted, delays=delays)

    write(folder, "one_receiver.sofa", every, receivers=1)
    good = analytic_responses(every, 48000.0, 256)
    write(folder, "rate_zero.sofa", every, rate=0.0, responses=good)
    write(folder, "rate_nan.sofa", every, rate=float("nan"), responses=good)
    write(folder, "rate_fraction.sofa", every, rate=47999.9, responses=good)
    write(folder, "delay_nan.sofa", every, delays=numpy.array([[float("nan"), 0.0]]))
    write(folder, "delay_huge.sofa", every, delays=numpy.array([[3.0e10, 0.0]]))
    write(folder, "too_long.sofa", every, length=4096)
    # 400 samples at 8 kHz are 2,400 at 48 kHz: within the limit at the file's rate, beyond it at the renderer's.
    write(folder, "long_at_48k.sofa", every, rate=8000.0, length=400)
    # Data.IR holding five measurements fewer than SourcePosition: fewer IR values than M x R x N.
    write_reshaped_ir(folder, "short_ir.sofa", every, ("X", "R", "N"), (len(every) - 5, 2, 64))
    write_hostile(folder, every)

    with open(os.path.join(folder, "not_sofa.sofa"), "wb") as out:
        out.write(b"\x89HDF\r\n\x1a\n" + bytes(100))


if __name__ == "__main__":
    main()
