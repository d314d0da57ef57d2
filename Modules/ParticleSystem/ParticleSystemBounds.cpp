// The axis-aligned box, in simulation space, that holds every particle of a system as drawn: measured from
// the particle positions, or predicted once from the settings for a system whose whole life is computed in
// closed form; then grown by the largest particle size.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Half size of the box of a system without particles.
const float kEmptyBoundsHalfSize = 0.00001f;
// Half the diagonal of a unit billboard, rounded as the margin has always been.
const float kBillboardMargin = 0.71f;

// An axis-aligned box held as two corners. It may start inverted, min above max, so that the first
// point included sets both corners.
struct BoundsBox
{
    Vector3f min;
    Vector3f max;

    void Include(const Vector3f& p)
    {
        for (int a = 0; a < 3; ++a)
        {
            min[a] = std::min(min[a], p[a]);
            max[a] = std::max(max[a], p[a]);
        }
    }
    // Moves every face outward by s, so each side becomes 2 * s longer.
    void Grow(float s)
    {
        for (int a = 0; a < 3; ++a)
        {
            min[a] -= s;
            max[a] += s;
        }
    }
};

float LargestComponent(const Vector3f& v)
{
    return std::max(v.x, std::max(v.y, v.z));
}

// Needs at least one particle: with a count of 0 the loops include nothing and the inverted
// starting box comes back, which is why ComputeBounds handles the empty buffer before calling
// this.
BoundsBox MeasureParticles(const ParticleBuffer& buffer, const ParticleSystemRenderer* renderer)
{
    const float big = std::numeric_limits<float>::max();
    BoundsBox box = {Vector3f(big, big, big), Vector3f(-big, -big, -big)};
    // The spare elements up to the group's end repeat the last particle, so whole groups change nothing.
    const size_t end = RoundUpToGroup(buffer.GetCount());
    // One axis at a time, because the positions are stored as a separate array per axis.
    for (int a = 0; a < 3; ++a)
    {
        const float* p = buffer.position[a].data();
        float lo = big, hi = -big;
        for (size_t i = 0; i < end; ++i)
        {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        box.min[a] = lo;
        box.max[a] = hi;
    }
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::kStretchedBillboard)
    {
        // The tail of each stretched particle lies behind it along its velocity.
        const float velocityScale = renderer->GetVelocityScale();
        const float lengthScale = renderer->GetLengthScale();
        for (size_t i = 0; i < end; ++i)
        {
            Vector3f v, p;
            for (int a = 0; a < 3; ++a)
            {
                v[a] = buffer.velocity[a].data()[i] + buffer.animatedVelocity[a].data()[i];
                p[a] = buffer.position[a].data()[i];
            }
            const float speed2 = SqrMagnitude(v);
            // Multiplying v by byLength gives a tail of startSize * lengthScale whatever the
            // speed, while velocityScale adds a part that grows with speed. With v = (0, 0, 2),
            // start size 0.5, lengthScale 2 and velocityScale 0.1, byLength is 0.5 and the tail
            // end lies 2 * 0.6 = 1.2 behind the particle. The threshold keeps a resting particle
            // from dividing by zero.
            const float byLength =
                speed2 > 1e-30f ? buffer.startSize[0].data()[i] * lengthScale / std::sqrt(speed2) : 0.0f;
            box.Include(p - v * (velocityScale + byLength));
        }
    }
    return box;
}

// Reads no particle: the box comes from the longest lifetime and the ranges of the settings, so it
// holds for the whole life of the system and not just for the current moment.
BoundsBox PredictParticles(const ParticleSystem& system, const ParticleSystemState& state,
                           const ParticleSystemReadOnlyState& settings, const ParticleSystemRenderer* renderer)
{
    const InitialModule& main = system.GetModules().initial;
    const float L = main.startLifetime.ValueRange().second;
    const std::pair<float, float> speeds = main.startSpeed.ValueRange();
    // Without a shape, particles leave the origin along z. A lifetime of 5 with speeds from -1 to
    // 2 gives z from -5 to 10; the zeros in the box below keep the birth point inside when both
    // speeds have the same sign.
    const float z0 = L * speeds.first, z1 = L * speeds.second;
    BoundsBox box = {Vector3f(0.0f, 0.0f, std::min(0.0f, std::min(z0, z1))),
                     Vector3f(0.0f, 0.0f, std::max(0.0f, std::max(z0, z1)))};
    const ParticleSystemModuleSet& modules = system.GetModules();
    if (modules.shape.enabled)
    {
        // The shape gives where particles start and the directions they travel.
        float shaped[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        float travel[2] = {z0, z1};
        modules.shape.CalculateBounds(shaped, state.shapeScale, travel);
        box.min = Vector3f(shaped[0], shaped[1], shaped[2]);
        box.max = Vector3f(shaped[3], shaped[4], shaped[5]);
    }
    // Takes three lows followed by three highs and only ever moves a face outward, since a newly
    // born particle has not been displaced yet. A low of 1 and a high of 3 leave min alone and
    // raise max by 3.
    auto widen = [&box](const float add[6])
    {
        for (int a = 0; a < 3; ++a)
        {
            box.min[a] += std::min(add[a], 0.0f);
            box.max[a] += std::max(add[a + 3], 0.0f);
        }
    };
    float displacement[6];
    if (modules.velocity.enabled)
    {
        modules.velocity.GetDisplacementBounds(displacement, state.inverseSimulationMatrix, L);
        widen(displacement);
    }
    if (modules.force.enabled)
    {
        modules.force.GetDisplacementBounds(displacement, state.inverseSimulationMatrix, L);
        widen(displacement);
    }
    // The fall over a whole lifetime, g * L * L / 2. With L = 2, a modifier of 1 and -9.81 on y it
    // is -19.62, which lowers min.y and leaves max.y alone.
    Vector3f d = main.GetGravity() * (0.5f * L * L * main.gravityModifier.scalar);
    if (settings.moveWithTransform != 1)
        d = state.inverseSimulationMatrix.MultiplyVector3(d);
    // Gravity's displacement starts at zero and grows in one direction, so its end value is enough
    // to widen the box.
    for (int a = 0; a < 3; ++a)
    {
        box.max[a] += std::max(d[a], 0.0f);
        box.min[a] += std::min(d[a], 0.0f);
    }
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::kStretchedBillboard)
    {
        const float maxSpeed = speeds.second;
        const float S = (main.size3D ? main.startSizeY : main.startSize).ValueRange().second;
        // Scaled by maxSpeed again when the box grows, so the length term is divided by it here.
        // With maxSpeed 4, velocityScale 0.5, lengthScale 2 and S = 1, e is 0.5 + 0.5 = 1 and the
        // box grows by 4. It grows on all sides because no single travel direction is known here.
        float e = renderer->GetVelocityScale();
        if (maxSpeed > 0.000001f)
            e += std::fabs(renderer->GetLengthScale()) * S / maxSpeed;
        box.Grow(maxSpeed * e);
    }
    return box;
}

// The largest distance from a particle's position to the edge of what is drawn for it.
float SizeMargin(const ParticleSystem& system, const ParticleBuffer& buffer, const ParticleSystemState& state,
                 const ParticleSystemReadOnlyState& settings, const ParticleSystemRenderer* renderer)
{
    const InitialModule& main = system.GetModules().initial;
    Vector3f meshSize(1.0f, 1.0f, 1.0f);
    if (renderer != nullptr)
    {
        const Vector3f& lo = renderer->GetMeshBoundsMin();
        const Vector3f& hi = renderer->GetMeshBoundsMax();
        // An inverted mesh box fails this test and leaves the size at 1.
        if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)
        {
            // Measured from the mesh's origin, not from the centre of its box, because the
            // particle's position is at that origin: bounds from -0.25 to 1 count as a size of 2.
            for (int a = 0; a < 3; ++a)
                meshSize[a] = 2.0f * std::max(std::fabs(lo[a]), std::fabs(hi[a]));
            // With a single size the loop below runs for the first axis only, so that axis has to
            // carry the mesh's largest side.
            if (!buffer.has3DSize)
                meshSize = Vector3f(1.0f, 1.0f, 1.0f) * LargestComponent(meshSize);
        }
    }
    const MinMaxCurve* const sizes[3] = {&main.startSize, &main.startSizeY, &main.startSizeZ};
    const bool meshes = renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::kMesh;
    // A lower limit for the result; the module factors and the mesh size are not applied to it.
    float s = state.maxScriptParticleSize;
    for (int a = 0; a < (buffer.has3DSize ? 3 : 1); ++a)
    {
        float m = sizes[a]->ValueRange().second;
        const ParticleSystemModuleSet& modules = system.GetModules();
        if (modules.size.enabled)
            m *= modules.size.GetLargestFactor(a);
        if (modules.sizeBySpeed.enabled)
            m *= modules.sizeBySpeed.GetLargestFactor(a);
        if (meshes)
            m *= meshSize[a];
        s = std::max(s, m);
    }
    // The pivot shifts the drawn shape by a fraction of its full size, so this is taken before s
    // is reduced to a half diagonal. A size of 2 with a pivot of 0.5 gives 1 + 1.42 = 2.42.
    float grow = 0.0f;
    if (renderer != nullptr)
    {
        const Vector3f& pivot = renderer->GetPivot();
        grow += s * std::max(std::fabs(pivot.x), std::max(std::fabs(pivot.y), std::fabs(pivot.z)));
    }
    s *= kBillboardMargin;
    // Here the box is already in world space and no later matrix would scale it; in the other
    // modes GetBoundsCenterExtents applies the simulation matrix to the grown box.
    if (settings.moveWithTransform == 1)
        s *= LargestComponent(state.emitterScale);
    const UVModule& uv = system.GetModules().uv;
    if (uv.mode == UVModule::kModeSprites)
        s *= uv.GetLargestSpriteSizeScale();
    return grow + s;
}
} // namespace

void ParticleSystem::ComputeBounds(const ParticleSystem& system, ParticleBuffer& buffer, ParticleSystemState& state,
                                   const ParticleSystemReadOnlyState& settings)
{
    // Must come before MeasureParticles, which reads whole groups and would otherwise take in
    // whatever the elements past the last particle hold.
    buffer.FillSpareElements();
    const GameObject* gameObject = system.GetGameObjectPtr();
    const ParticleSystemRenderer* renderer =
        gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    // If any of the three conditions fails, the particles themselves are measured.
    const bool predicted = state.procedural && !state.noProcedural && system.m_ScriptJob == nullptr;
    BoundsBox box;
    if (!predicted)
    {
        // A tiny box at the system's position, without the size margin. A system with a predicted
        // box does not come this way and keeps its full box even while it has no particles.
        if (buffer.GetCount() == 0)
        {
            const Vector3f centre =
                settings.moveWithTransform == 1 ? state.simulationMatrix.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
            const Vector3f half(kEmptyBoundsHalfSize, kEmptyBoundsHalfSize, kEmptyBoundsHalfSize);
            state.boundsMin = centre - half;
            state.boundsMax = centre + half;
            return;
        }
        box = MeasureParticles(buffer, renderer);
        // Each trail reaches back to its oldest point.
        const TrailModule& trail = system.GetModules().trail;
        if (trail.RecordsPoints() && buffer.hasTrails)
        {
            const ParticleTrails& trails = buffer.trails;
            // Trail points kept in world space need converting only when the particles are
            // simulated in another space.
            const bool fromWorld = trail.worldSpace && settings.moveWithTransform != 1;
            for (size_t i = 0; i < std::min(buffer.GetCount(), trails.particleCapacity); ++i)
            {
                if (trails.count[i] == 0)
                    continue;
                // Each particle owns pointCapacity consecutive slots, and start gives the oldest
                // one among them: particle 2 with a capacity of 10 and a start of 3 reads point
                // 23.
                const Vector4f& oldest = trails.points[i * trails.pointCapacity + trails.start[i]];
                const Vector3f p(oldest.x, oldest.y, oldest.z);
                box.Include(fromWorld ? state.inverseSimulationMatrix.MultiplyPoint3(p) : p);
            }
        }
    }
    else
        box = PredictParticles(system, state, settings, renderer);
    // Applied last, so that the margin surrounds trail points and stretched tails as well as
    // positions.
    box.Grow(SizeMargin(system, buffer, state, settings, renderer));
    state.boundsMin = box.min;
    state.boundsMax = box.max;
}

void ParticleSystem::GetBoundsCenterExtents(const ParticleSystemReadOnlyState& settings,
                                            const ParticleSystemState& state, Vector3f& center, Vector3f& extents)
{
    // From corners to centre and half size: -1 and 3 on an axis become 1 and 2. With
    // moveWithTransform at 1 the stored box is already in world space and is passed on without a
    // transform.
    AABB box((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    if (settings.moveWithTransform != 1)
        box = TransformAABB(box, state.simulationMatrix);
    center = box.m_Center;
    extents = box.m_Extent;
}
