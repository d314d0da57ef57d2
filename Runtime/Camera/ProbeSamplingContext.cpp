/*
 * Locates a point in the light-probe mesh and blends probe coefficients and occlusion there. Init
 * borrows the asset's arrays, FindProbeCoordinates walks from a hint cell to a cell index with
 * weights, and the Blend functions turn those coordinates into values. Points outside the mesh go
 * through ExtrapolateOuterCell, which solves a polynomial to slide a surface triangle out to the
 * point. The context owns none of the arrays, so it has to be filled again before use once the
 * asset changes or goes away.
 */
#include "Runtime/Camera/ProbeSamplingContext.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Geometry/Intersection.h"

#include <cmath>

void ProbeSamplingContext::Init(const RenderSettings* renderSettings, const LightProbes* probes,
                                float realtimeCoefficientScale)
{
    if (renderSettings != nullptr)
        ambientCoefficients = renderSettings->GetRenderAmbientProbe();
    else
        ambientCoefficients.SetZero();
    // The shader constants are derived from the coefficients, so both branches above must have set
    // them by now.
    ambientCoefficients.GetShaderConstants(ambientShaderConstants);
    realtimeScale = realtimeCoefficientScale;
    const bool hasProbes = probes != nullptr && GetProbeCount(probes->GetData()) != 0;
    // Without probes each borrowed pointer is reset to null, so a context that is filled again
    // keeps nothing from an earlier asset.
    probeData = hasProbes ? &probes->GetData() : nullptr;
    bakedCoefficients = hasProbes ? &probes->GetBakedCoefficients() : nullptr;
    bakedOcclusion = hasProbes ? &probes->GetBakedLightOcclusion() : nullptr;
    realtimeCoefficients = hasProbes ? probes->GetRealtimeCoefficients() : nullptr;
    flags = 0;
    if (hasProbes && GetProbeCount(probes->GetData()) > 0)
    {
        flags |= kProbeSamplingHasProbes;
        if (!probes->GetData().m_Tetrahedralization.m_Tetrahedra.empty())
            flags |= kProbeSamplingHasTetrahedra;
    }
}

void ProbeSamplingContext::InitFromScene()
{
    // The GI scale of real-time coefficients is 1 until the lightmap settings carry one.
    Init(GetRenderSettingsPtr(), GetActiveLightProbes(), 1.0f);
}

bool FindProbeCoordinates(const ProbeSamplingContext& context, const Vector3f& position, int32_t hint,
                          ProbeBlendCoordinates& coordinates)
{
    if (context.probeData == nullptr || context.probeData->m_Tetrahedralization.m_Tetrahedra.empty())
    {
        coordinates.index = -1;
        return false;
    }
    WalkTetrahedra(*context.probeData, position, hint, coordinates.weights);
    // The hint parameter is this function's own copy, which the walk moved to the final cell. The
    // caller gets that cell only through the index and can pass it as the next hint for a nearby
    // point.
    coordinates.index = hint;
    coordinates.tetrahedral = 1;
    return true;
}

ProbeBlendCoordinates CoordinatesForProbeIndex(int32_t probeIndex)
{
    // With the flag at 0 the blends read the probe directly and never look at these zero weights.
    ProbeBlendCoordinates coordinates = {{0.0f, 0.0f, 0.0f, 0.0f}, probeIndex, 0};
    return coordinates;
}

void WalkTetrahedra(const LightProbeData& data, const Vector3f& position, int32_t& hint, float weights[4])
{
    const dynamic_array<Tetrahedron>& tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
    const dynamic_array<Vector3f>& positions = data.m_Positions;
    const int32_t count = int32_t(tetrahedra.size());
    if (hint < 0 || hint >= count)
        hint = 0;
    // With no cells the hint has just become 0 and the weights are left unwritten.
    if (count < 1)
        return;
    int32_t previous = -1, beforePrevious = -1;
    // The bound ends the walk even when no cell accepts the point.
    for (int32_t step = 0; step < count; ++step)
    {
        const Tetrahedron& cell = tetrahedra[size_t(hint)];
        const Vector3f& v0 = positions[size_t(cell.indices[0])];
        const Vector3f& v1 = positions[size_t(cell.indices[1])];
        const Vector3f& v2 = positions[size_t(cell.indices[2])];
        if (!cell.IsOuterCell())
        {
            // The matrix turns the offset from the fourth corner into the first three barycentric
            // weights. The four sum to 1, so 0.2, 0.3 and 0.1 leave 0.4 for the fourth.
            const Vector3f d = position - positions[size_t(cell.indices[3])];
            const Matrix3x4f& m = cell.matrix;
            weights[0] = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
            weights[1] = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
            weights[2] = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
            weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        }
        else
            ExtrapolateOuterCell(v0, v1, v2, data.m_Tetrahedralization.m_HullRays, position, cell, weights);

        // Written so that a NaN weight fails the test.
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // Oscillating between two cells: keep this one.
        if (hint == beforePrevious)
            return;
        // Two steps of history are enough to catch a back-and-forth. For cells 7, 9, 7 the third
        // step finds beforePrevious equal to 7 and stops with the weights of cell 7.
        beforePrevious = previous;
        previous = hint;
        int face;
        // The lowest weight names the corner whose opposite face the point lies furthest beyond,
        // in barycentric terms. Weights 0.5, -0.2, -0.4, 1.1 give face 2. The comparisons are
        // strict, so a tie goes to the later corner.
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            face = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            face = 1;
        else if (weights[2] < weights[3])
            face = 2;
        else
            face = 3;
        // This relies on neighbors[i] being the cell across the face opposite corner i.
        hint = cell.neighbors[face];
    }
}

namespace
{
namespace probe_interpolation
{
// The root t >= 0 nearest to zero of t^3 + a t^2 + b t + c, or the largest root when all are negative.
double SolveOuterCellCubic(double a, double b, double c)
{
    // Substituting t = s - v removes the square term and leaves s^3 + 3ps + 2q = 0. A positive
    // discriminant then means one real root, otherwise all three are real.
    const double v = a / 3.0;
    const double p = b / 3.0 - v * v;
    const double q = v * v * v - v * b / 2.0 + c / 2.0;
    const double discriminant = p * p * p + q * q;
    if (discriminant > 0.0)
    {
        double s = std::sqrt(discriminant) - q;
        // With p = 0 the root is the other cube root alone; this one may be 0, and u - p / u would be 0 / 0.
        if (s == 0.0)
            s = -std::sqrt(discriminant) - q;
        // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken
        // out first.
        const double u = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
        // For t^3 - 8, p is 0 and q is -4, so s is 8, u is 2 and the root is 2.
        return u - p / u - v;
    }
    const double r = std::sqrt(-(p * p * p));
    const double theta = std::acos(-q / r);
    const double rootR = std::pow(r, 1.0 / 3.0);
    // rootR equals sqrt(-p), so m is 2 * sqrt(-p), the amplitude of the cosine form of the roots.
    const double m = rootR - p / rootR;
    // The phases are added before the division by three, which sets the three angles a third of a
    // turn apart.
    const double phases[3] = {0.0, double(6.2831855f), double(12.566371f)};
    double smallestNonNegative = 0.0, largest = 0.0;
    bool haveNonNegative = false;
    for (int k = 0; k < 3; ++k)
    {
        const double t = m * std::cos((theta + phases[k]) / 3.0) - v;
        // The first root has to seed the maximum, because the initial 0 would beat three negative
        // roots.
        if (k == 0 || t > largest)
            largest = t;
        // For t^3 - 6t^2 + 11t - 6 the loop meets the roots as 3, 1, 2 and keeps 1.
        if (t >= 0.0 && (!haveNonNegative || t < smallestNonNegative))
        {
            smallestNonNegative = t;
            haveNonNegative = true;
        }
    }
    return haveNonNegative ? smallestNonNegative : largest;
}
} // namespace probe_interpolation
} // namespace

void ExtrapolateOuterCell(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2,
                          const dynamic_array<Vector3f>& hullRays, const Vector3f& position, const Tetrahedron& cell,
                          float weights[4])
{
    if (Dot(position - v0, Cross(v2 - v0, v1 - v0)) < 0.0f)
    {
        // Inside the mesh: the walk steps through the surface triangle.
        weights[0] = weights[1] = weights[2] = 0.0f;
        // As the lowest of the four weights, -1 makes WalkTetrahedra continue through
        // neighbors[3].
        weights[3] = -1.0f;
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    // The coefficients are affine in the position, with the fourth column as the constant part.
    // They belong to a polynomial in t whose root is the distance factor along the hull rays at
    // which the moved triangle reaches the point.
    const float a = m.Get(0, 0) * position.x + m.Get(0, 1) * position.y + m.Get(0, 2) * position.z + m.Get(0, 3);
    const float b = m.Get(1, 0) * position.x + m.Get(1, 1) * position.y + m.Get(1, 2) * position.z + m.Get(1, 3);
    const float c = m.Get(2, 0) * position.x + m.Get(2, 1) * position.y + m.Get(2, 2) * position.z + m.Get(2, 3);
    float t;
    // A fourth index of -1 selects the cubic with leading coefficient 1. Other outer cells use
    // a*t^2 + b*t + c, reduced to a linear equation when a is nearly 0, and to t = 0 when b is
    // nearly 0 as well.
    if (cell.indices[3] == -1)
        t = float(probe_interpolation::SolveOuterCellCubic(a, b, c));
    else if (std::fabs(a) < 1e-5f)
        t = std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    else
    {
        const float discriminant = b * b - 4.0f * a * c;
        // With a = 1, b = -1 and c = -6 the discriminant is 25 and t is 0.5 * (5 + 1) = 3. Without
        // a real root t is 0, which leaves the triangle on the surface.
        t = discriminant < 0.0f ? 0.0f : (0.5f / a) * (std::sqrt(discriminant) - b);
    }
    const Vector3f w0 = v0 + t * hullRays[size_t(cell.indices[0])];
    const Vector3f w1 = v1 + t * hullRays[size_t(cell.indices[1])];
    const Vector3f w2 = v2 + t * hullRays[size_t(cell.indices[2])];
    // The weights are measured in the moved triangle. If one is negative, the point lies beyond
    // that side and the walk goes on to the neighbour there.
    const Vector3f barycentric = ComputeBarycentric(position, w0, w1, w2);
    weights[0] = barycentric.x;
    weights[1] = barycentric.y;
    weights[2] = barycentric.z;
    // No fourth probe takes part, and 0 still passes the walk's acceptance test.
    weights[3] = 0.0f;
}

void GetProbeCoefficients(const ProbeSamplingContext& context, int32_t probeIndex, uint32_t source,
                          SphericalHarmonicsL2& out)
{
    // The cast turns -1 into 4294967295, so the size checks below reject negative indices as well
    // as those past the end.
    const size_t index = size_t(uint32_t(probeIndex));
    if ((source == kBakedProbes || source == kBakedAndRealtimeProbes) && context.bakedCoefficients != nullptr &&
        index < context.bakedCoefficients->size())
        out = (*context.bakedCoefficients)[index];
    else
        out.SetZero();
    // This adds to what the branch above wrote, so the baked part must come first. For the
    // real-time source alone, that branch has set zeros.
    if ((source == kRealtimeProbes || source == kBakedAndRealtimeProbes) && context.realtimeCoefficients != nullptr &&
        index < context.realtimeCoefficients->size())
        out.AddWeighted((*context.realtimeCoefficients)[index], context.realtimeScale);
}

namespace
{
namespace probe_interpolation
{
// The tetrahedron of tetrahedral coordinates, null when the index names none.
const Tetrahedron* CoordinatesCell(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates)
{
    if (context.probeData == nullptr || coordinates.index < 0)
        return nullptr;
    const dynamic_array<Tetrahedron>& tetrahedra = context.probeData->m_Tetrahedralization.m_Tetrahedra;
    return size_t(coordinates.index) < tetrahedra.size() ? &tetrahedra[size_t(coordinates.index)] : nullptr;
}

int CornerCount(const Tetrahedron& cell)
{
    // The fourth index of an outer cell selects the polynomial in ExtrapolateOuterCell and must
    // not be read as a probe.
    return cell.IsOuterCell() ? 3 : 4;
}

// The occlusion of one light at one probe: the first slot naming the light, else full visibility.
float ProbeOcclusionForLight(const dynamic_array<LightProbeOcclusion>& occlusion, int32_t probeIndex,
                             int32_t lightIndex)
{
    const size_t index = size_t(uint32_t(probeIndex));
    if (index >= occlusion.size())
        return 1.0f;
    const LightProbeOcclusion& record = occlusion[index];
    for (int slot = 0; slot < LightProbeOcclusion::kSlots; ++slot)
        if (record.m_ProbeOcclusionLightIndex[slot] == lightIndex)
            return record.m_Occlusion[slot];
    return 1.0f;
}
} // namespace probe_interpolation
} // namespace

void BlendProbeCoefficients(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates,
                            uint32_t source, SphericalHarmonicsL2& out)
{
    using namespace probe_interpolation;
    if (!coordinates.tetrahedral)
    {
        GetProbeCoefficients(context, coordinates.index, source, out);
        return;
    }
    out.SetZero();
    const Tetrahedron* cell = CoordinatesCell(context, coordinates);
    // Coordinates that name no cell give zero coefficients, whereas the occlusion blends answer
    // full visibility.
    if (cell == nullptr)
        return;
    for (int corner = 0; corner < CornerCount(*cell); ++corner)
    {
        SphericalHarmonicsL2 probe;
        GetProbeCoefficients(context, cell->indices[corner], source, probe);
        out.AddWeighted(probe, coordinates.weights[corner]);
    }
}

float BlendProbeOcclusionForLight(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates,
                                  int32_t lightOcclusionIndex)
{
    using namespace probe_interpolation;
    // Negative light indices are answered here, so they can't match a slot that holds the same
    // negative number.
    if (lightOcclusionIndex < 0 || context.bakedOcclusion == nullptr || context.bakedOcclusion->empty())
        return 1.0f;
    if (!coordinates.tetrahedral)
        return ProbeOcclusionForLight(*context.bakedOcclusion, coordinates.index, lightOcclusionIndex);
    const Tetrahedron* cell = CoordinatesCell(context, coordinates);
    if (cell == nullptr)
        return 1.0f;
    // A corner whose record doesn't name the light counts as fully visible. Two corners weighted
    // 0.5 each, one with occlusion 0.2 and one without the light, give 0.1 + 0.5 = 0.6.
    float sum = 0.0f;
    for (int corner = 0; corner < CornerCount(*cell); ++corner)
        sum += coordinates.weights[corner] *
               ProbeOcclusionForLight(*context.bakedOcclusion, cell->indices[corner], lightOcclusionIndex);
    return sum;
}

Vector4f BlendProbeOcclusionChannels(const ProbeSamplingContext& context, const ProbeBlendCoordinates& coordinates)
{
    using namespace probe_interpolation;
    const Vector4f fullVisibility(1.0f, 1.0f, 1.0f, 1.0f);
    if (context.bakedOcclusion == nullptr || context.bakedOcclusion->empty())
        return fullVisibility;
    const dynamic_array<LightProbeOcclusion>& occlusion = *context.bakedOcclusion;
    // A single probe is treated as a cell with one corner of weight 1, so both kinds of
    // coordinates share the loop below.
    int32_t probes[4] = {coordinates.index, -1, -1, -1};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    int probeCount = 1;
    if (coordinates.tetrahedral)
    {
        const Tetrahedron* cell = CoordinatesCell(context, coordinates);
        if (cell == nullptr)
            return fullVisibility;
        probeCount = CornerCount(*cell);
        for (int corner = 0; corner < probeCount; ++corner)
        {
            probes[corner] = cell->indices[corner];
            weights[corner] = coordinates.weights[corner];
        }
    }
    else if (size_t(uint32_t(coordinates.index)) >= occlusion.size())
        return fullVisibility;
    float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool seen[4] = {false, false, false, false};
    for (int p = 0; p < probeCount; ++p)
    {
        const size_t index = size_t(uint32_t(probes[p]));
        if (index >= occlusion.size())
            continue;
        const LightProbeOcclusion& record = occlusion[index];
        for (int slot = 0; slot < LightProbeOcclusion::kSlots; ++slot)
        {
            const int channel = record.m_OcclusionMaskChannel[slot];
            // The channel indexes the four-element arrays below, so values outside 0 to 3 have to
            // be skipped.
            if (channel < 0 || channel > 3)
                continue;
            sums[channel] += weights[p] * record.m_Occlusion[slot];
            seen[channel] = true;
        }
    }
    // The seen flags tell a channel that no probe names, which stays at 1, from one whose
    // occlusion really summed to 0.
    return Vector4f(seen[0] ? sums[0] : 1.0f, seen[1] ? sums[1] : 1.0f, seen[2] ? sums[2] : 1.0f,
                    seen[3] ? sums[3] : 1.0f);
}
