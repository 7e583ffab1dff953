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


def write_personal_sofa(path, scale, kemar_path=KEMAR_SOFA):
    """Writes the SOFA file of a head of the given size to `path` (through a temporary file)."""
    directions = decoder_directions()
    with netCDF4.Dataset(kemar_path) as kemar:
        positions = numpy.asarray(kemar.variables["SourcePosition"][:], dtype=numpy.float64)
        responses = numpy.asarray(kemar.variables["Data.IR"][:], dtype=numpy.float64)
        chosen = nearest_measurements(positions, directions)
        temporary = path + ".partial"
        with netCDF4.Dataset(temporary, "w", format="NETCDF4") as out:
            for name in kemar.ncattrs():
                out.setncattr(name, kemar.getncattr(name))
            out.setncattr("Title", f"Local service personal HRTF, head scale {scale}")
            out.setncattr("ListenerShortName", f"KEMAR scaled {scale}")
            out.setncattr("History", "Made by the local service from the MIT KEMAR measurements")
            for name, dimension in kemar.dimensions.items():
                size = len(directions) if name == "M" else len(dimension)
                out.createDimension(name, size)
            for name, variable in kemar.variables.items():
                copy = out.createVariable(name, variable.dtype, variable.dimensions)
                for attribute in variable.ncattrs():
                    copy.setncattr(attribute, variable.getncattr(attribute))
                if name == "SourcePosition":
                    # Stored as the nearest float32 to each table value, so that the float the reader sees is
                    # the one the renderer's table holds.
                    table = numpy.array([(az, el, 1.4) for az, el in directions], dtype=numpy.float32)
                    copy[:] = table.astype(numpy.float64)
                elif name == "Data.IR":
                    copy[:] = numpy.stack([[stretch(responses[m, r], scale) for r in range(responses.shape[1])]
                                           for m in chosen])
                else:
                    copy[:] = variable[:]
        os.replace(temporary, path)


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
