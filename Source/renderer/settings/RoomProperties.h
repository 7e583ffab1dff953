// The room records that the host hands in whole: early reflections and late reverb.
#pragma once

namespace spatial
{
/** The room's early-reflection properties: eighteen floats copied whole from the host. Plain value type; the
    defaults describe an empty room whose reflections send nothing (gain 0). */
struct ReflectionProperties
{
    /** Centre of the room (x, y, z). */
    float roomPosition[3] = {0.0f, 0.0f, 0.0f};
    /** Rotation of the room as a quaternion stored (x, y, z, w). */
    float roomRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    /** Size of the room along its x, y and z axes. */
    float roomDimensions[3] = {0.0f, 0.0f, 0.0f};
    /** Low-pass cutoff of the reflected sound in Hz (at or below 20 Hz no low-pass). */
    float cutoffFrequency = 0.0f;
    /** Reflection coefficient per wall: -x, +x, -y, +y, -z, +z. Taken within [-1, 1]: a wall gives back at most
        the whole wave that meets it, inverted where the coefficient is negative. */
    float wallCoefficients[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    /** Share of every source's signal sent into the reflections, taken within [0, 1]; the reflections node itself
        does not read it. */
    float gain = 0.0f;
};

/** The late reverb's properties: ten floats copied whole from the host. Plain value type. */
struct ReverbProperties
{
    /** Reverberation time in seconds of the octave bands centred at 31.25, 62.5 ... 8000 Hz, counted within
        [0, 30]; below 0.15 s (at 48 kHz) a band has no tail, only an onset that decays over its time. */
    float rt60[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    /** Share of every source's signal sent into the reverb and the reverb's output gain, taken within [0, 1].
        Applied twice, it scales the reverb against the source by its square. */
    float gain = 0.0f;
};
} // namespace spatial
