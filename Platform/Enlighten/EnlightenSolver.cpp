/*
 * Lights one system's sample points by repeated updates and turns the light leaving such points
 * into spherical harmonics for probes. Prepare comes first: it builds a sparse matrix from the
 * visibility pairs and zeroes the stored light. Gather multiplies that matrix by the light the
 * previous Gather stored, adds direct light, environment and emission, and stores the result for
 * the next call, so light travels one bounce per call. ComputeEnvironmentTerm fills the
 * environment array Gather can take, and GetRadiosity hands out leaving light in the layout
 * ComputeProbeHarmonics reads.
 */
#include "Platform/Enlighten/EnlightenSolver.h"

#include "Platform/Enlighten/EnlightenLights.h"

#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
constexpr float kPi = 3.14159265f;

float Dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float Luminance(const float c[3])
{
    // Rec. 709 weights; they sum to 1, so a grey keeps its value.
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// The table of 16 falloff values at u = 15 / (1 + 14 d²), with linear steps between entries.
float LookUpFalloff(const float* table, float normalisedDistanceSquared)
{
    if (table == nullptr)
        return 1.0f;
    // At d = 0, u is 15 (the last entry); at the edge of the range, d = 1, it is 1. Halfway, d² =
    // 0.25 gives 15 / 4.5 = 3.33, a third of the way from entry 3 to entry 4.
    const float u = std::clamp(15.0f / (1.0f + 14.0f * normalisedDistanceSquared), 0.0f, 15.0f);
    // Capped at 14 so that i + 1 stays inside the 16 entries; u = 15 then reads entry 15 through t
    // = 1.
    const int32_t i = std::min(int32_t(u), 14);
    const float t = u - float(i);
    return table[i] + (table[i + 1] - table[i]) * t;
}

// The direction of texel (x, y) of a cube face, not normalised, and its solid angle.
void CubeTexel(int32_t face, int32_t x, int32_t y, int32_t resolution, float direction[3], float& solidAngle)
{
    // Texel centres on a face spanning -1 to 1: at resolution 4, x = 0 gives -0.75 and x = 3 gives
    // 0.75.
    const float s = 2.0f * (float(x) + 0.5f) / float(resolution) - 1.0f;
    const float t = 2.0f * (float(y) + 0.5f) / float(resolution) - 1.0f;
    switch (face)
    {
    case 0: direction[0] = 1.0f, direction[1] = -t, direction[2] = -s; break;
    case 1: direction[0] = -1.0f, direction[1] = -t, direction[2] = s; break;
    case 2: direction[0] = s, direction[1] = 1.0f, direction[2] = t; break;
    case 3: direction[0] = s, direction[1] = -1.0f, direction[2] = -t; break;
    case 4: direction[0] = s, direction[1] = -t, direction[2] = 1.0f; break;
    default: direction[0] = -s, direction[1] = -t, direction[2] = -1.0f; break;
    }
    const float step = 2.0f / float(resolution);
    const float lengthSquared = 1.0f + s * s + t * t;
    // Texel area over distance cubed: one factor of distance is the tilt of the face, two are the
    // falloff. This approximates the texel by its centre, which suffices because
    // AverageEnvironment divides by the sum of the same weights.
    solidAngle = step * step / (lengthSquared * std::sqrt(lengthSquared));
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    // The direction leaves with unit length, so a weight function can take a dot product with it
    // as a cosine.
    for (int c = 0; c < 3; ++c)
        direction[c] *= inverse;
}

// Σ L w(ω) dω / Σ w(ω) dω over the cube: an environment of one colour gives that colour exactly.
template <class Weight> void AverageEnvironment(const float* faces, int32_t resolution, Weight weight, float out[3])
{
    // Doubles, because a large cube adds up very many small terms.
    double sum[3] = {0.0, 0.0, 0.0}, total = 0.0;
    if (faces != nullptr && resolution > 0)
        for (int32_t face = 0; face < 6; ++face)
            for (int32_t y = 0; y < resolution; ++y)
                for (int32_t x = 0; x < resolution; ++x)
                {
                    float direction[3], solidAngle;
                    CubeTexel(face, x, y, resolution, direction, solidAngle);
                    const float w = weight(direction) * solidAngle;
                    // Drops texels behind the receiver, whose cosine is negative. The weight
                    // functions rely on this and don't clamp.
                    if (w <= 0.0f)
                        continue;
                    // Four floats per texel, faces one after another and rows within a face; the
                    // fourth float is not read.
                    const float* texel = faces + (size_t(face) * size_t(resolution) * size_t(resolution) +
                                                  size_t(y) * size_t(resolution) + size_t(x)) *
                                                     4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += double(texel[c]) * w;
                    total += w;
                }
    // With no cube, or no texel of positive weight, the result is black instead of a division by
    // zero.
    for (int c = 0; c < 3; ++c)
        out[c] = total > 0.0 ? float(sum[c] / total) : 0.0f;
}

// Light reaching a point from the lights, and the luminance-weighted sum of the directions it comes from.
void DirectLight(const SamplePoint& point, const std::vector<SolverLight>& lights, float irradiance[3],
                 float direction[3], float& weight)
{
    // Adds to irradiance, direction and weight without clearing them, so the caller must pass
    // zeros.
    for (const SolverLight& light : lights)
    {
        float towards[3];
        float scale = 1.0f;
        if (light.type == kDirectionalLightType)
        {
            for (int c = 0; c < 3; ++c)
                towards[c] = -light.direction[c];
        }
        else
        {
            float d[3];
            for (int c = 0; c < 3; ++c)
                d[c] = light.position[c] - point.position[c];
            const float distance = std::sqrt(Dot3(d, d));
            // Distance 0 has no direction to divide by. Requiring distance < range also rejects a
            // range of 0 before it becomes a divisor, and the negated form rejects NaN.
            if (!(distance > 0.0f) || !(distance < light.range))
                continue;
            for (int c = 0; c < 3; ++c)
                towards[c] = d[c] / distance;
            const float normalised = distance / light.range;
            scale = LookUpFalloff(light.falloff, normalised * normalised);
            if (light.type == kSpotLightType)
            {
                // Negated because `towards` points at the light while light.direction points away
                // from it.
                const float cosAngle = -Dot3(towards, light.direction);
                if (!(cosAngle > light.cosOuter))
                    continue;
                const float span = light.cosInner - light.cosOuter;
                // Linear in the cosine between the cones: outer 0.5, inner 0.9 and cosAngle 0.7
                // give 0.5. Equal cones give a hard edge.
                scale *= span > 0.0f ? std::min(1.0f, (cosAngle - light.cosOuter) / span) : 1.0f;
            }
        }
        const float cosine = Dot3(point.normal, towards);
        if (!(cosine > 0.0f) || !(scale > 0.0f))
            continue;
        float received[3];
        for (int c = 0; c < 3; ++c)
        {
            received[c] = light.colour[c] * cosine * scale;
            irradiance[c] += received[c];
        }
        const float luminance = Luminance(received);
        for (int c = 0; c < 3; ++c)
            direction[c] += towards[c] * luminance;
        weight += luminance;
    }
}
} // namespace

void ComputeEnvironmentIrradiance(const float* faces, int32_t resolution, const float normal[3], float out[3])
{
    // Only the direction of `normal` matters: its length scales both sums and cancels.
    AverageEnvironment(faces, resolution, [normal](const float* direction) { return Dot3(normal, direction); }, out);
}

void ComputeEnvironmentMean(const float* faces, int32_t resolution, float out[3])
{
    AverageEnvironment(faces, resolution, [](const float*) { return 1.0f; }, out);
}

struct SystemSolver::Impl
{
    // Borrowed from the view given to Prepare, not copied, so that memory must outlive its use
    // here.
    const SamplePoint* points = nullptr;
    int32_t pointCount = 0;
    // A row holds what one receiver gathers, so row-major order suits the product in Gather.
    Eigen::SparseMatrix<float, Eigen::RowMajor> formFactors;
    Eigen::Matrix<float, Eigen::Dynamic, 3> radiosity;
    Eigen::Matrix<float, Eigen::Dynamic, 3> gathered;
    // The same values as `radiosity`, interleaved as RGB per point. Eigen stores that dense matrix
    // by columns, all red values first, so it can't be handed out directly.
    std::vector<float> radiosityCopy;
};

SystemSolver::SystemSolver() : m_Impl(new Impl()) {}

SystemSolver::~SystemSolver()
{
    delete m_Impl;
}

// Starts from an empty state, so an earlier system's light is lost even when this returns false.
// Pair indices are not checked here and must lie below the point count.
bool SystemSolver::Prepare(const InputWorkspaceView& points, const VisibilityView& visibility)
{
    *m_Impl = Impl();
    if (points.pointCount != visibility.pointCount || points.pointCount < 0)
        return false;
    const int32_t n = points.pointCount;
    std::vector<Eigen::Triplet<float>> triplets;
    triplets.reserve(size_t(visibility.pairCount));
    for (int32_t i = 0; i < visibility.pairCount; ++i)
        triplets.emplace_back(int32_t(visibility.pairs[i].receiver), int32_t(visibility.pairs[i].source),
                              visibility.pairs[i].weight);
    m_Impl->formFactors.resize(n, n);
    // Pairs named twice add up, as two paths between the same points would.
    m_Impl->formFactors.setFromTriplets(triplets.begin(), triplets.end());
    m_Impl->radiosity.setZero(n, 3);
    m_Impl->gathered.setZero(n, 3);
    m_Impl->radiosityCopy.assign(size_t(n) * 3, 0.0f);
    m_Impl->points = points.points;
    m_Impl->pointCount = n;
    return true;
}

int32_t SystemSolver::GetPointCount() const
{
    return m_Impl->pointCount;
}

const SamplePoint* SystemSolver::GetPoints() const
{
    return m_Impl->points;
}

// Visits the whole cube for each point, yet doesn't touch the solver's light, so one result can
// serve many Gather calls while the cube and `sky` stay the same.
void SystemSolver::ComputeEnvironmentTerm(const float* faces, int32_t resolution, const float* sky,
                                          std::vector<float>& out) const
{
    out.assign(size_t(m_Impl->pointCount) * 3, 0.0f);
    for (int32_t i = 0; i < m_Impl->pointCount; ++i)
    {
        float light[3];
        ComputeEnvironmentIrradiance(faces, resolution, m_Impl->points[i].normal, light);
        const float open = sky != nullptr ? sky[i] : 1.0f;
        for (int c = 0; c < 3; ++c)
            out[size_t(i) * 3 + size_t(c)] = light[c] * open;
    }
}

// `inputs.lights` must not be null; the three per-point arrays may be. Example: A emits 1, B sees
// A with form factor 0.2 and has rho 0.5. After the first call A leaves 1 and B 0; in the second B
// gathers 0.2 and leaves 0.1.
void SystemSolver::Gather(const GatherInputs& inputs, GatherOutputs& outputs)
{
    Impl& s = *m_Impl;
    const size_t n = size_t(s.pointCount);
    outputs.irradiance.assign(n * 3, 0.0f);
    outputs.direction.assign(n * 4, 0.0f);
    outputs.inputLighting.assign(n * 3, 0.0f);
    outputs.largestChange = 0.0f;
    outputs.largestValue = 0.0f;
    // The light the points received from each other in the last update.
    s.gathered.noalias() = s.formFactors * s.radiosity;
    // The product above is complete before the loop overwrites any radiosity, so the result
    // doesn't depend on the order of the points.
    for (size_t i = 0; i < n; ++i)
    {
        const SamplePoint& point = s.points[i];
        float direct[3] = {0.0f, 0.0f, 0.0f}, towards[3] = {0.0f, 0.0f, 0.0f}, weight = 0.0f;
        DirectLight(point, *inputs.lights, direct, towards, weight);
        float bounced[3], ambient[3];
        for (int c = 0; c < 3; ++c)
        {
            const size_t k = i * 3 + size_t(c);
            const float environment = inputs.environment != nullptr ? inputs.environment[k] : 0.0f;
            const float gathered = s.gathered(int64_t(i), c);
            // Above 1 a bounce would grow without end.
            const float rho =
                inputs.albedo != nullptr ? std::min(inputs.albedo[k] * inputs.bounceScale, 1.0f) : 0.0f;
            const float emitted = inputs.emission != nullptr ? inputs.emission[k] : 0.0f;
            const float leaving = emitted + rho * (direct[c] + environment + gathered);
            // Must read the old radiosity before it is replaced below. The change is taken per
            // colour channel, not by luminance.
            outputs.largestChange = std::max(outputs.largestChange, std::fabs(leaving - s.radiosity(int64_t(i), c)));
            outputs.largestValue = std::max(outputs.largestValue, std::fabs(leaving));
            s.radiosity(int64_t(i), c) = leaving;
            s.radiosityCopy[k] = leaving;
            // The output scale brightens only what is reported; `leaving` uses the unscaled
            // gathered light, so the scale doesn't build up over updates.
            bounced[c] = inputs.indirectOutputScale * gathered;
            ambient[c] = environment + bounced[c];
            outputs.irradiance[k] = direct[c] + ambient[c];
            outputs.inputLighting[k] = direct[c] + environment;
        }
        // Direction then stays at the zeros assigned above.
        if (!inputs.directional)
            continue;
        // Light from the environment and the bounce counts as arriving along the normal.
        const float ambientWeight = Luminance(ambient);
        for (int c = 0; c < 3; ++c)
            towards[c] += point.normal[c] * ambientWeight;
        weight += ambientWeight;
        const float length = std::sqrt(Dot3(towards, towards));
        float* out = &outputs.direction[i * 4];
        // An unlit point, or one whose directions cancel out, falls back to its normal.
        for (int c = 0; c < 3; ++c)
            out[c] = length > 0.0f ? towards[c] / length : point.normal[c];
        // One light alone gives 1. Two of equal luminance at right angles give 1.41 / 2 = 0.71.
        // The minimum absorbs rounding above 1.
        out[3] = weight > 0.0f ? std::min(1.0f, length / weight) : 0.0f;
    }
}

const std::vector<float>& SystemSolver::GetRadiosity() const
{
    // Zeros after Prepare until the first Gather. Later Gather calls overwrite the values in
    // place.
    return m_Impl->radiosityCopy;
}

void ComputeProbeHarmonics(const float position[3], const ProbeGatherPair* pairs, int32_t pairCount,
                           const ProbeSource* sources, int32_t sourceCount, const float environment[3], float sky,
                           float out[27])
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    // The environment enters as one uniform colour dimmed by the open part of the sky, without
    // regard to where the opening is.
    sh.AddAmbientLight(Vector3f(environment[0] * sky, environment[1] * sky, environment[2] * sky));
    for (int32_t p = 0; p < pairCount; ++p)
    {
        // pair.probe is not looked at: the caller passes just this probe's pairs.
        const ProbeGatherPair& pair = pairs[p];
        if (int32_t(pair.system) >= sourceCount)
            continue;
        const ProbeSource& source = sources[pair.system];
        // A source with null radiosity adds nothing, so the slot of a system without light can
        // stay in the array and keep the indices aligned.
        if (source.radiosity == nullptr || int32_t(pair.point) >= source.pointCount)
            continue;
        const float* from = source.points[pair.point].position;
        Vector3f direction(from[0] - position[0], from[1] - position[1], from[2] - position[2]);
        const float length = Magnitude(direction);
        if (!(length > 0.0f))
            continue;
        // A small patch of leaving light B seen over the solid angle w: radiance B / pi from there.
        const float* leaving = source.radiosity + size_t(pair.point) * 3;
        // Leaving light 2 over 0.314 steradians adds 2 x 0.314 / pi = 0.2.
        const float scale = pair.weight / kPi;
        sh.AddDirectionalLight(direction / length,
                               Vector3f(leaving[0] * scale, leaving[1] * scale, leaving[2] * scale));
    }
    // `out` keeps the coefficient order of SphericalHarmonicsL2, and its 27 floats must match the
    // size of that array.
    std::memcpy(out, sh.sh, sizeof(sh.sh));
}
} // namespace Enlighten
