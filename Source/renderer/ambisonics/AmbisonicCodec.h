// Conversion between signals of a fixed list of directions and the spherical-harmonic channels of one order.
#pragma once

#include "renderer/ambisonics/LegendreGenerator.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/geometry/SphericalDirection.h"

#include <Eigen/Core>

#include <cstddef>
#include <vector>

namespace spatial
{
/** A codec between D direction signals and the (N + 1)² ambisonic channels of order N. */
class AmbisonicCodec
{
public:
    virtual ~AmbisonicCodec() = default;
    /** output (C channels) = encoder × input (D channels); false, writing nothing, on other channel counts. */
    virtual bool Encode (const AudioBuffer& input, AudioBuffer* output) = 0;
    /** output (D channels) = decoder × input (C channels); false, writing nothing, on other channel counts. */
    virtual bool Decode (const AudioBuffer& input, AudioBuffer* output) = 0;
    virtual int GetOrder() const = 0;
    virtual std::size_t GetDirectionCount() const = 0;
    virtual std::size_t GetChannelCount() const = 0;
    virtual const std::vector<SphericalDirection>& GetDirections() const = 0;
    virtual void SetDirections (const std::vector<SphericalDirection>& directions) = 0;
};

/** Moore-Penrose pseudo-inverse by Jacobi singular value decomposition (thin U and V). */
Eigen::MatrixXf PseudoInverse (const Eigen::MatrixXf& matrix);

/** Largest acceptable ‖encoder‖ × ‖decoder‖ (Frobenius norms): 1 / (max (rows, columns) × 1e-6). */
float DecoderConditionLimit (Eigen::Index rows, Eigen::Index columns);

/** True when the product of the two Frobenius norms exceeds DecoderConditionLimit of the encoder's size. */
bool IsDecoderIllConditioned (const Eigen::MatrixXf& encoder, const Eigen::MatrixXf& decoder);

template <int Order, int Directions>
class AmbisonicCodecImpl;

/** The codec with order and direction count chosen at run time.

    The encoder matrix (C × D, SN3D values of every channel at every direction) and the decoder matrix (its
    pseudo-inverse, D × C) are built lazily on the first request after the directions change, and cached.
    Buffers are treated as matrices of channels × channel stride, so products also run over the spare floats.
    Not thread-safe (the getters rebuild); meant for building filters, off the audio thread.
*/
template <>
class AmbisonicCodecImpl<-1, -1> : public AmbisonicCodec
{
public:
    AmbisonicCodecImpl (int order, const std::vector<SphericalDirection>& directions);

    bool Encode (const AudioBuffer& input, AudioBuffer* output) override;
    bool Decode (const AudioBuffer& input, AudioBuffer* output) override;
    int GetOrder() const override { return order; }
    std::size_t GetDirectionCount() const override { return directions.size(); }
    std::size_t GetChannelCount() const override;
    const std::vector<SphericalDirection>& GetDirections() const override { return directions; }
    /** Copies the list; both matrices are rebuilt on the next request. */
    void SetDirections (const std::vector<SphericalDirection>& directions) override;

    /** The encoder, rebuilt first when out of date. */
    Eigen::MatrixXf GetEncoderMatrix();
    /** The decoder, rebuilt (with the encoder when needed) when out of date. An ill-conditioned direction set
        writes a warning to the renderer's log stream; the matrix is used as computed. */
    Eigen::MatrixXf GetDecoderMatrix();

    /** P(n, |m|) from the Legendre values generated for the current direction, times the azimuth term. */
    float ShValue (int n, int m, const SphericalDirection& direction) const;

private:
    const Eigen::MatrixXf& UpdateEncoder();
    const Eigen::MatrixXf& UpdateDecoder();

    int order;
    std::vector<SphericalDirection> directions;
    Eigen::MatrixXf encoder;
    bool encoderOutOfDate = true;
    Eigen::MatrixXf decoder;
    bool decoderOutOfDate = true;
    LegendreGenerator legendre;
    std::vector<float> legendreValues;
};
} // namespace spatial
