"""Personal HRTF files for the local service: SOFA files a renderer can build personal filters from.

The service stands in for one that computes a head's responses from a photo of the ear. Here every profile gets
the KEMAR measurements of Debian's libmysofa, taken at the directions the renderer decodes from (each table
direction stored exactly, in spherical coordinates) and reshaped for a head of a given size: a larger head
stretches every response in time, which lowers its spectral features and widens its interaural delay. Two head
sizes make profiles that sound different.
"""

import os
import threading

import netCDF4
import numpy

KEMAR_SOFA = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"

# The directions (azimuth, elevation in degrees; 90 is left) of the renderer's three decoder tables: the
# eight of the first order are also among the twenty-six of the third, so 46 in all.
DECODER_DIRECTIONS_ORDER_2 = [
    (90, -69.1), (270, -69.1), (45, -35.3), (315, -35.3), (135, -35.3), (225, -35.3), (180, -20.9),
    (0, -20.9), (69.1, 0), (290.9, 0), (110.9, 0), (249.1, 0), (180, 20.9), (0, 20.9), (45, 35.3),
    (315, 35.3), (135, 35.3), (225, 35.3), (90, 69.1), (270, 69.1)]
DECODER_DIRECTIONS_ORDER_3 = [
    (90, -45), (270, -45), (45, -35), (315, -35), (135, -35), (225, -35), (90, 0), (270, 0), (45, 0),
    (315, 0), (135, 0), (225, 0), (90, 45), (270, 45), (45, 35), (315, 35), (135, 35), (225, 35),
    (0, -45), (0, -90), (180, -45), (0, 0), (180, 0), (0, 45), (180, 45), (0, 90)]
DECODER_DIRECTIONS_ORDER_1 = [
    (135, -35), (225, -35), (45, -35), (315, -35), (135, 35), (225, 35), (45, 35), (315, 35)]

# Head sizes of the profiles, cycled through in the order profiles are made.
HEAD_SCALES = (1.0, 1.12)


def decoder_directions():
    """Every table direction once, in table order."""
    seen = []
    for direction in DECODER_DIRECTIONS_ORDER_1 + DECODER_DIRECTIONS_ORDER_2 + DECODER_DIRECTIONS_ORDER_3:
        if direction not in seen:
            seen.append(direction)
    return seen


def unit_vectors(azimuths, elevations):
    azimuth = numpy.radians(azimuths)
    elevation = numpy.radians(elevations)
    return numpy.stack([numpy.cos(elevation) * numpy.cos(azimuth), numpy.cos(elevation) * numpy.sin(azimuth),
                        numpy.sin(elevation)], axis=-1)


def nearest_measurements(source_positions, directions):
    """For each direction, the index of the measurement nearest to it on the sphere."""
    measured = unit_vectors(source_positions[:, 0], source_positions[:, 1])
    wanted = unit_vectors(numpy.array([d[0] for d in directions]), numpy.array([d[1] for d in directions]))
    return numpy.argmax(wanted @ measured.T, axis=1)


def stretch(response, scale):
    """The response of a head `scale` times as large: time stretched, with its DC gain kept."""
    if scale == 1.0:
        return response.copy()
    times = numpy.arange(response.shape[-1]) / scale
    return numpy.interp(times, numpy.arange(response.shape[-1]), response, right=0.0) / scale


def write_sofa(path, positions, responses, sample_rate, delays, title, template_path=KEMAR_SOFA):
    """Writes a SimpleFreeFieldHRIR file (through a temporary file): `positions` M x 3 (spherical, degrees,
    degrees, metres), `responses` M x R x N, `delays` 1 x R or M x R samples. The global attributes and the
    listener, receiver and emitter geometry come from the template file."""
    measurements, receivers, length = responses.shape
    temporary = path + ".partial"
    with netCDF4.Dataset(template_path) as template, netCDF4.Dataset(temporary, "w", format="NETCDF4") as out:
        for name in template.ncattrs():
            out.setncattr(name, template.getncattr(name))
        out.setncattr("Title", title)
        out.setncattr("History", "Made by the local service from the MIT KEMAR measurements")
        sizes = {"I": 1, "C": 3, "R": receivers, "E": 1, "N": length, "M": measurements, "S": 0}
        for name, size in sizes.items():
            out.createDimension(name, size)
        delay_dimensions = ("M", "R") if delays.shape[0] == measurements and measurements != 1 else ("I", "R")
        for name, variable in template.variables.items():
            dimensions = delay_dimensions if name == "Data.Delay" else variable.dimensions
            copy = out.createVariable(name, "f8", dimensions)
            for attribute in variable.ncattrs():
                copy.setncattr(attribute, variable.getncattr(attribute))
            if name == "SourcePosition":
                copy[:] = positions
            elif name == "Data.IR":
                copy[:] = responses
            elif name == "Data.SamplingRate":
                copy[:] = [sample_rate]
            elif name == "Data.Delay":
                copy[:] = delays
            elif name == "ReceiverPosition":
                copy[:] = numpy.resize(variable[:], (receivers, 3, 1))
            else:
                copy[:] = variable[:]
    os.replace(temporary, path)


def table_positions(directions):
    """Positions of the directions as the renderer's tables hold them: each the float32 nearest the value."""
    return numpy.array([(az, el, 1.4) for az, el in directions], dtype=numpy.float32).astype(numpy.float64)


def write_personal_sofa(path, scale, kemar_path=KEMAR_SOFA):
    """Writes the SOFA file of a head of the given size to `path`."""
    directions = decoder_directions()
    with netCDF4.Dataset(kemar_path) as kemar:
        positions = numpy.asarray(kemar.variables["SourcePosition"][:], dtype=numpy.float64)
        responses = numpy.asarray(kemar.variables["Data.IR"][:], dtype=numpy.float64)
        rate = float(kemar.variables["Data.SamplingRate"][0])
    chosen = nearest_measurements(positions, directions)
    stretched = numpy.stack([[stretch(responses[m, r], scale) for r in range(responses.shape[1])] for m in chosen])
    write_sofa(path, table_positions(directions), stretched, rate, numpy.zeros((1, 2)),
               f"Local service personal HRTF, head scale {scale}", kemar_path)


class PersonalSofaFiles:
    """Makes each head size's file once, in the service's folder, and hands out its bytes."""

    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()

    def file_bytes(self, head_index):
        scale = HEAD_SCALES[head_index % len(HEAD_SCALES)]
        path = os.path.join(self.folder, f"personal-head-{head_index % len(HEAD_SCALES)}.sofa")
        with self.lock:
            if not os.path.exists(path):
                write_personal_sofa(path, scale)
        with open(path, "rb") as source:
            return source.read()
