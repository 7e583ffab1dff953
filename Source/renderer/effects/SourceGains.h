// Per-source gain rules: distance attenuation, near-field amount, directivity, occlusion and stereo panning.
#pragma once

#include "renderer/geometry/Geometry.h"
#include "renderer/settings/SourceParameters.h"

#include <vector>

namespace spatial
{
/** Indices of the four attenuations that UpdateSourceGains writes into a source record. */
enum SourceAttenuation
{
    kInputAttenuation = 0,
    kDirectAttenuation = 1,
    kReflectionsAttenuation = 2,
    kReverbAttenuation = 3,
};

/** Distance rolloff models of a source record; any other value behaves like the explicit model. */
enum DistanceRolloff
{
    kLogarithmicRolloff = 0,
    kLinearRolloff = 1,
    kExplicitRolloff = 2,
};

/** Euclidean distance between two positions. */
float DistanceBetween(const Position& a, const Position& b);

/** 1 up to max (minimum, 1) metres, then an inverse-distance law shifted and scaled to reach 0 at the maximum;
    0 beyond the maximum. */
float LogarithmicDistanceAttenuation(const Position& listener, const Position& source, float minDistance,
                                     float maxDistance);
/** 1 up to max (minimum, 1) metres, then a straight line to 0 at the maximum; 0 beyond it. */
float LinearDistanceAttenuation(const Position& listener, const Position& source, float minDistance,
                                float maxDistance);

/** The distance gain of a rolloff model (the stored explicit attenuation for models other than 0 and 1). */
float DistanceAttenuation(int rolloffModel, float explicitAttenuation, const Position& listener,
                          const Position& source, float minDistance, float maxDistance);

/** Recomputes the four attenuations (input, direct, reflections, reverb) of a source record from its gain, its
    distance to the listener and the master and room gains. Audio thread, once per block; allocates nothing. */
void UpdateSourceGains(float masterGain, float reflectionsGain, float reverbGain, const Position& listener,
                       SourceParameters* source);

/** Near-field amount in [0, 9]: 1 / max (d, 0.1) − 1 below one metre, else 0. */
float ComputeNearFieldGain(const Position& listener, const Position& source);

/** Gain of a directivity pattern: alpha 0 omnidirectional, 0.5 cardioid, 1 figure-of-eight (clamped to
    [0, 1]); sharpness (at least 1) narrows it. */
float DirectivityGain(float alpha, float sharpness, const SphericalDirection& direction);

/** x to a non-negative integer power by repeated squaring (1 for n = 0). */
float FloatPower(float x, int n);

/** Coefficient of the occlusion one-pole low-pass (0 = no filtering) for a directivity gain and an
    occlusion amount. */
float OcclusionCoefficient(float directivityGain, float occlusion);

/** Left (index 0) and right (index 1) gains of the stereo panning mode; they always sum to 1. The vector is
    resized to 2 (allocates only the first time). */
void ComputeStereoPanGains(const SphericalDirection& direction, std::vector<float>& gains);
} // namespace spatial
