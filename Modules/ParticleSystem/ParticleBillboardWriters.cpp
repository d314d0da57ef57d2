// The billboard writers of the particle geometry job. They walk the particles in drawing order four at a
// time in four-float vectors: gather a group, place its centres in the world, limit its sizes, build the quad
// axes (shared by all particles, facing the camera position or along each particle's velocity), turn them by
// the particles' angles, and emit four vertices a particle with their normals, colours and texture
// coordinates. Everything that does not change from particle to particle is settled once per call, and the
// writer's specialisation settles the quad shape (camera-facing, flat in the job's flat axes, or stretched
// along the velocity as the camera sees it), the alignment, the rotation kind and the pivot, so the group
// loop holds no test of them.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Simd/SimdMath.h"

#include <algorithm>
#include <cstring>

namespace ParticleGeometry
{
namespace
{
typedef __m128 F4;

// Four vectors, one a lane.
struct V4
{
    F4 x, y, z;
};

inline F4 Splat(float v)
{
    return _mm_set1_ps(v);
}
inline V4 Splat(const Vector3f& v)
{
    return V4{_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)};
}
inline V4 Add(const V4& a, const V4& b)
{
    return V4{_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)};
}
inline V4 Sub(const V4& a, const V4& b)
{
    return V4{_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}
inline V4 Mul(const V4& a, F4 s)
{
    return V4{_mm_mul_ps(a.x, s), _mm_mul_ps(a.y, s), _mm_mul_ps(a.z, s)};
}
// a + b x s
inline V4 MulAdd(const V4& a, const V4& b, F4 s)
{
    return V4{_mm_add_ps(a.x, _mm_mul_ps(b.x, s)), _mm_add_ps(a.y, _mm_mul_ps(b.y, s)),
              _mm_add_ps(a.z, _mm_mul_ps(b.z, s))};
}
inline F4 Dot(const V4& a, const V4& b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline V4 Cross(const V4& a, const V4& b)
{
    return V4{_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
              _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
              _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
inline V4 Select(const V4& whenClear, const V4& whenSet, F4 mask)
{
    return V4{_mm_blendv_ps(whenClear.x, whenSet.x, mask), _mm_blendv_ps(whenClear.y, whenSet.y, mask),
              _mm_blendv_ps(whenClear.z, whenSet.z, mask)};
}
// The vector at unit length, or the fallback where its squared length is at most 1e-30.
inline V4 NormalizeOr(const V4& v, const V4& fallback)
{
    const F4 lengthSquared = Dot(v, v);
    const V4 unit = Mul(v, RsqrtRefined(lengthSquared));
    return Select(fallback, unit, _mm_cmpgt_ps(lengthSquared, Splat(1e-30f)));
}
// M (3x3 part) applied to v.
inline V4 Transform3(const Matrix4x4f& m, const V4& v)
{
    V4 out = Mul(Splat(m.GetAxisX()), v.x);
    out = MulAdd(out, Splat(m.GetAxisY()), v.y);
    return MulAdd(out, Splat(m.GetAxisZ()), v.z);
}

// The three quad axes of four particles.
struct Axes4
{
    V4 right, up, normal;
};

// Four particles as the writers read them.
struct BillboardGroup
{
    V4 centre;
    F4 rotationX, rotationY, rotationZ;
    V4 velocity;
    F4 sizeX, sizeY, age;
    F4 sheetFrame;
    alignas(16) uint32_t particles[4];
    alignas(16) uint32_t seeds[4];
};

// How a quad is built: facing the camera in its alignment's axes, lying in the job's flat axes (horizontal and
// vertical quads), or stretched along the particle's velocity in view space.
enum QuadShape
{
    kShapeBillboard,
    kShapeFlat,
    kShapeStretched,
};

// Where the axes of a quad come from.
enum AxisSource
{
    kAxesShared,
    kAxesFacing,
    kAxesVelocity,
};

// What a call settles before its first group.
struct WriterSetup
{
    const ParticleBuffer* particles;
    const RenderScratch* scratch;
    const float* sizesX;
    const float* sizesY;
    bool sheet;
    bool sprites;
    bool flip;
    bool custom;
    // The simulation space is the world's; shadow views move quads towards the light.
    bool worldSpace;
    bool biased;
    const float* spriteFrames;
    uint32_t spriteFrameCount;
    // The scaled shared axes (shared-axis writers), the axis scale, the camera roll and the shadow offset.
    Axes4 shared;
    Vector3f scale;
    F4 roll;
    F4 bias;
    // Per-call constants of the sheet grid.
    F4 frameCount, tilesX, rx, ry;
    // Custom streams: the layout and one record a particle.
    const ParticleVertexLayout* layout;
    const uint8_t* records;
};

template <bool Rotation3D, bool Velocity>
__attribute__((always_inline)) inline void GatherGroup(const WriterSetup& setup, size_t first, BillboardGroup& g)
{
    const ParticleBuffer& b = *setup.particles;
    const SortEntry* order = setup.scratch->sortOrder;
    auto load = [&](const float* array)
    {
        if (order == nullptr)
            return _mm_load_ps(array + first);
        return _mm_setr_ps(array[g.particles[0]], array[g.particles[1]], array[g.particles[2]],
                           array[g.particles[3]]);
    };
    for (uint32_t k = 0; k < 4; ++k)
        g.particles[k] = order != nullptr ? order[first + k].particleIndex : uint32_t(first + k);
    g.centre = V4{load(b.position[0].data()), load(b.position[1].data()), load(b.position[2].data())};
    g.rotationZ = load(b.rotation[2].data());
    if constexpr (Rotation3D)
    {
        g.rotationX = load(b.rotation[0].data());
        g.rotationY = load(b.rotation[1].data());
    }
    else
        g.rotationX = g.rotationY = _mm_setzero_ps();
    if constexpr (Velocity)
    {
        g.velocity = V4{_mm_add_ps(load(b.velocity[0].data()), load(b.animatedVelocity[0].data())),
                        _mm_add_ps(load(b.velocity[1].data()), load(b.animatedVelocity[1].data())),
                        _mm_add_ps(load(b.velocity[2].data()), load(b.animatedVelocity[2].data()))};
        if (b.hasSpeedModifier)
            g.velocity = Mul(g.velocity, load(b.speedModifier.data()));
    }
    g.sizeX = load(setup.sizesX);
    g.sizeY = load(setup.sizesY);
    g.age = load(b.agePercent.data());
    g.sheetFrame = setup.sheet ? load(setup.scratch->sheetFrames) : _mm_setzero_ps();
    if (setup.flip)
        for (uint32_t k = 0; k < 4; ++k)
            g.seeds[k] = b.randomSeed[g.particles[k]];
}

// The sprite-frame entry of each lane's sheet value, kept inside the table whatever the value.
inline void SpriteEntries(const WriterSetup& setup, F4 sheetFrame, const float* entries[4])
{
    const F4 last = Splat(float(setup.spriteFrameCount - 1));
    const F4 n = _mm_min_ps(_mm_max_ps(_mm_floor_ps(_mm_mul_ps(setup.frameCount, sheetFrame)), _mm_setzero_ps()), last);
    alignas(16) int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvttps_epi32(n));
    for (int k = 0; k < 4; ++k)
        entries[k] = setup.spriteFrames + 8 * index[k];
}

// One UV set: (u, v) of corner c in lane k at [c][k].
struct UVSet
{
    alignas(16) float u[4][4];
    alignas(16) float v[4][4];
};

void DefaultUVs(UVSet& set)
{
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
    for (int c = 0; c < 4; ++c)
    {
        _mm_store_ps(set.u[c], Splat(kU[c]));
        _mm_store_ps(set.v[c], Splat(kV[c]));
    }
}

void StoreRectangle(UVSet& set, F4 u0, F4 v0, F4 u1, F4 v1)
{
    // Corners 0 to 3: left top, right top, right bottom, left bottom.
    _mm_store_ps(set.u[0], u0);
    _mm_store_ps(set.v[0], v1);
    _mm_store_ps(set.u[1], u1);
    _mm_store_ps(set.v[1], v1);
    _mm_store_ps(set.u[2], u1);
    _mm_store_ps(set.v[2], v0);
    _mm_store_ps(set.u[3], u0);
    _mm_store_ps(set.v[3], v0);
}

void SpriteRectangles(const float* const entries[4], UVSet& set)
{
    alignas(16) float r[4][4];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            r[i][k] = entries[k][i];
    StoreRectangle(set, _mm_load_ps(r[0]), _mm_load_ps(r[1]), _mm_load_ps(r[2]), _mm_load_ps(r[3]));
}

// The frame's rectangle of the sheet (UV set) and, with custom streams, the next frame's (UV2 set): rows run
// from the top of the texture, frames fill a row from the left; the next frame after the last lies one row
// below the sheet.
void ComputeSheetUVs(const WriterSetup& setup, F4 sheetFrame, UVSet& uv, UVSet& uv2)
{
    const F4 f = _mm_mul_ps(setup.frameCount, sheetFrame);
    const F4 n = _mm_floor_ps(f);
    if (setup.sprites)
    {
        const float* entries[4];
        SpriteEntries(setup, sheetFrame, entries);
        SpriteRectangles(entries, uv);
        if (!setup.custom)
            return;
        const float* next[4];
        for (int k = 0; k < 4; ++k)
        {
            const size_t at = size_t(entries[k] - setup.spriteFrames) / 8 + 1;
            next[k] = setup.spriteFrames + 8 * (at < setup.spriteFrameCount ? at : 0);
        }
        SpriteRectangles(next, uv2);
        return;
    }
    const F4 one = Splat(1.0f);
    const F4 row = _mm_floor_ps(_mm_mul_ps(f, setup.rx));
    const F4 left = _mm_mul_ps(_mm_sub_ps(n, _mm_mul_ps(setup.tilesX, row)), setup.rx);
    const F4 bottom = _mm_sub_ps(_mm_sub_ps(one, setup.ry), _mm_mul_ps(row, setup.ry));
    StoreRectangle(uv, left, bottom, _mm_add_ps(left, setup.rx), _mm_add_ps(bottom, setup.ry));
    if (!setup.custom)
        return;
    const F4 nextRow = _mm_floor_ps(_mm_add_ps(setup.rx, _mm_mul_ps(f, setup.rx)));
    const F4 nextLeft = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(n, one), _mm_mul_ps(setup.tilesX, nextRow)), setup.rx);
    const F4 nextBottom = _mm_sub_ps(_mm_sub_ps(one, setup.ry), _mm_mul_ps(nextRow, setup.ry));
    StoreRectangle(uv2, nextLeft, nextBottom, _mm_add_ps(nextLeft, setup.rx), _mm_add_ps(nextBottom, setup.ry));
}

// Four corners of four quads, the centres and the corner normals.
struct Corners4
{
    V4 corner[4];
    V4 normal[4];
    V4 centre;
};

struct Lanes
{
    alignas(16) float x[4], y[4], z[4];
    void Store(const V4& v)
    {
        _mm_store_ps(x, v.x);
        _mm_store_ps(y, v.y);
        _mm_store_ps(z, v.z);
    }
};

// Corner c of the group's four fixed 36-byte vertices: two 4 x 4 transposes turn the lanes into each
// particle's position, normal, colour and u, and v follows.
__attribute__((always_inline)) inline void EmitFixedCorner(int c, const V4& position, const V4& normal, const UVSet& uv,
                                                          const int order[4][4], bool flipped, F4 colors, float* out)
{
    static_assert(sizeof(ParticleBillboardVertex) == 36, "nine floats a vertex");
    F4 u = _mm_load_ps(uv.u[c]), v = _mm_load_ps(uv.v[c]);
    if (flipped)
    {
        u = _mm_setr_ps(uv.u[order[c][0]][0], uv.u[order[c][1]][1], uv.u[order[c][2]][2], uv.u[order[c][3]][3]);
        v = _mm_setr_ps(uv.v[order[c][0]][0], uv.v[order[c][1]][1], uv.v[order[c][2]][2], uv.v[order[c][3]][3]);
    }
    F4 a0 = position.x, a1 = position.y, a2 = position.z, a3 = normal.x;
    F4 b0 = normal.y, b1 = normal.z, b2 = colors, b3 = u;
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    float* vertex = out + 9 * c;
    _mm_storeu_ps(vertex, a0);
    _mm_storeu_ps(vertex + 4, b0);
    _mm_store_ss(vertex + 8, v);
    _mm_storeu_ps(vertex + 36, a1);
    _mm_storeu_ps(vertex + 40, b1);
    _mm_store_ss(vertex + 44, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    _mm_storeu_ps(vertex + 72, a2);
    _mm_storeu_ps(vertex + 76, b2);
    _mm_store_ss(vertex + 80, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    _mm_storeu_ps(vertex + 108, a3);
    _mm_storeu_ps(vertex + 112, b3);
    _mm_store_ss(vertex + 116, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Custom-stream vertices: the fixed channels the layout has, then the particle's record with the corner's
// own slots filled.
void EmitCustomVertices(const WriterSetup& setup, const Corners4& q, const UVSet& uv, const UVSet& uv2,
                        const int order[4][4], const BillboardGroup& g, uint8_t*& out)
{
    const ParticleVertexLayout& layout = *setup.layout;
    Lanes positions[4], normals[4], centres;
    for (int c = 0; c < 4; ++c)
    {
        positions[c].Store(q.corner[c]);
        normals[c].Store(q.normal[c]);
    }
    centres.Store(q.centre);
    // The tangent runs from corner 0 to corner 1.
    Lanes tangents;
    tangents.Store(NormalizeOr(Sub(q.corner[1], q.corner[0]), V4{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()}));
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t p = g.particles[k];
        for (int c = 0; c < 4; ++c)
        {
            const float position[3] = {positions[c].x[k], positions[c].y[k], positions[c].z[k]};
            std::memcpy(out, position, 12);
            out += 12;
            if (layout.hasNormal)
            {
                const float normal[3] = {normals[c].x[k], normals[c].y[k], normals[c].z[k]};
                std::memcpy(out, normal, 12);
                out += 12;
            }
            if (layout.hasTangent)
            {
                const float tangent[4] = {tangents.x[k], tangents.y[k], tangents.z[k], -1.0f};
                std::memcpy(out, tangent, 16);
                out += 16;
            }
            if (layout.hasColor)
            {
                std::memcpy(out, &setup.scratch->colors[p], 4);
                out += 4;
            }
            if (layout.streamDataSize == 0 || setup.records == nullptr)
                continue;
            std::memcpy(out, setup.records + size_t(p) * layout.streamDataSize, layout.streamDataSize);
            const int from = order[c][k];
            if (layout.uvSlot >= 0)
            {
                const float values[2] = {uv.u[from][k], uv.v[from][k]};
                std::memcpy(out + layout.uvSlot, values, 8);
            }
            if (layout.uv2Slot >= 0)
            {
                const float values[2] = {uv2.u[from][k], uv2.v[from][k]};
                std::memcpy(out + layout.uv2Slot, values, 8);
            }
            if (layout.cornerSlot >= 0)
            {
                const float index = float(c);
                std::memcpy(out + layout.cornerSlot, &index, 4);
            }
            if (layout.centerSlot >= 0)
            {
                const float centre[3] = {centres.x[k], centres.y[k], centres.z[k]};
                std::memcpy(out + layout.centerSlot, centre, 12);
            }
            out += layout.streamDataSize;
        }
    }
}

// The quad axes of a group before its rotation.
template <AxisSource Source>
inline Axes4 GroupAxes(const WriterSetup& setup, const JobFrameData& frame, const BillboardGroup& g, const V4& c)
{
    if constexpr (Source == kAxesShared)
        return setup.shared;
    const F4 zero = _mm_setzero_ps(), one = Splat(1.0f);
    const V4 unitX{one, zero, zero}, unitZ{zero, zero, one};
    V4 f, r;
    if constexpr (Source == kAxesFacing)
    {
        // From the camera to the particle.
        f = NormalizeOr(Sub(c, Splat(frame.cameraPosition)), unitZ);
        r = NormalizeOr(Cross(Splat(frame.viewUp), f), unitX);
    }
    else
    {
        // Along the velocity in simulation space; the right axis is (0, 0, 1) x v, both taken to the world.
        const V4 v = NormalizeOr(g.velocity, unitZ);
        f = Transform3(frame.simulationToWorld, v);
        r = NormalizeOr(Transform3(frame.simulationToWorld, V4{_mm_sub_ps(zero, v.y), v.x, zero}), unitX);
    }
    const V4 u = Cross(f, r);
    return Axes4{Mul(r, Splat(setup.scale.x)), Mul(u, Splat(setup.scale.y)), Mul(f, Splat(setup.scale.z))};
}

template <QuadShape Shape, AxisSource Source, bool Rotation3D, bool Pivot>
void WriteBillboardFamily(void* vertexOut, const GeometryJobData& job, const WriterSetup& setup)
{
    const JobFrameData& frame = job.frame;
    const RendererSettings& settings = job.settings;
    const SizeLimits& limits = frame.limits;
    const F4 half = Splat(0.5f), tiny = Splat(1e-6f), hundred = Splat(100.0f), zero = _mm_setzero_ps();
    const F4 pivotX = Splat(settings.pivot.x), pivotY = Splat(settings.pivot.y), pivotZ = Splat(settings.pivot.z);
    const V4 viewForward = Splat(frame.viewForward);
    const V4 normalBase = Splat(frame.normalBase);
    const F4 bend = Splat(frame.normalBend);
    const V4 zeroVector{zero, zero, zero};
    // Flat quads: the job's flat axes (view coordinates) and the eighth turn to their diagonals.
    const V4 flatRight = Splat(frame.flatRight), flatUp = Splat(frame.flatUp);
    const F4 quarterTurn = Splat(0.7853982f);
    // Stretched quads: the velocity into view space, the camera's motion there, the scales and the pivot.
    Matrix4x4f viewOfSimulation = frame.viewMatrix;
    viewOfSimulation *= frame.simulationToWorld;
    const V4 cameraMotion = Splat(frame.cameraVelocity * (settings.cameraVelocityScale * setup.scale.x));
    const F4 velocityScale = Splat(settings.velocityScale);
    const F4 lengthScale = Splat(settings.lengthScale * setup.scale.x);
    const F4 stretchPivotX = Splat(2.0f * settings.pivot.x * setup.scale.x);
    const F4 stretchPivotY = Splat(2.0f * settings.pivot.y * setup.scale.y);
    const F4 tiny2 = Splat(1e-30f);
    const V4 cameraPosition = Splat(frame.cameraPosition);
    const V4 viewRight = Splat(frame.viewRight), viewUp = Splat(frame.viewUp);
    const V4 depthRow{Splat(limits.depthRow[0]), Splat(limits.depthRow[1]), Splat(limits.depthRow[2])};
    const F4 depthOffset = Splat(limits.depthRow[3]);
    const F4 orthoMin = Splat(limits.orthoMin), orthoMax = Splat(limits.orthoMax);
    const F4 perspMin = Splat(limits.perspMin), perspMax = Splat(limits.perspMax);
    UVSet uv, uv2;
    DefaultUVs(uv);
    DefaultUVs(uv2);
    int order[4][4];
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            order[c][k] = c;
    ParticleBillboardVertex* fixedOut = static_cast<ParticleBillboardVertex*>(vertexOut);
    uint8_t* customOut = static_cast<uint8_t*>(vertexOut);
    const size_t count = std::min(setup.particles->GetCount(), size_t(job.particleCount));
    BillboardGroup g;
    for (size_t first = 0; first < count; first += 4)
    {
        GatherGroup<Rotation3D, Source == kAxesVelocity || Shape == kShapeStretched>(setup, first, g);
        const F4 angleZ = _mm_add_ps(g.rotationZ, setup.roll);
        // The world centre, moved towards the camera in shadow views.
        V4 c = setup.worldSpace ? g.centre
                                : Add(Splat(frame.simulationToWorld.GetPosition()),
                                      Transform3(frame.simulationToWorld, g.centre));
        if (setup.biased)
            c = MulAdd(c, viewForward, _mm_mul_ps(setup.bias, g.sizeX));
        const F4 depth = _mm_add_ps(Dot(g.centre, depthRow), depthOffset);
        const F4 minSize = _mm_add_ps(orthoMin, _mm_mul_ps(depth, perspMin));
        const F4 maxSize = _mm_add_ps(orthoMax, _mm_mul_ps(depth, perspMax));
        F4 sizeX = g.sizeX, sizeY = g.sizeY;
        V4 P = zeroVector;
        if constexpr (Pivot)
        {
            P = V4{_mm_mul_ps(pivotX, sizeX), _mm_mul_ps(pivotY, sizeY), _mm_mul_ps(pivotZ, sizeX)};
            if (setup.sprites)
            {
                // The frame's own size and pivot, on top of the renderer's pivot.
                const float* entries[4];
                SpriteEntries(setup, g.sheetFrame, entries);
                sizeX = _mm_mul_ps(sizeX, _mm_setr_ps(entries[0][6], entries[1][6], entries[2][6], entries[3][6]));
                sizeY = _mm_mul_ps(sizeY, _mm_setr_ps(entries[0][7], entries[1][7], entries[2][7], entries[3][7]));
                P.x = _mm_add_ps(P.x,
                                 _mm_mul_ps(sizeX, _mm_setr_ps(entries[0][4], entries[1][4], entries[2][4], entries[3][4])));
                P.y = _mm_add_ps(P.y,
                                 _mm_mul_ps(sizeY, _mm_setr_ps(entries[0][5], entries[1][5], entries[2][5], entries[3][5])));
            }
        }
        // Limits act on the larger size and scale both half extents alike; a negative minimum empties the quad,
        // a negative maximum is none. Dead particles keep only their pivot offset.
        const F4 larger = _mm_max_ps(_mm_max_ps(sizeX, sizeY), tiny);
        const F4 low = _mm_and_ps(_mm_mul_ps(_mm_max_ps(larger, minSize), half), _mm_cmpge_ps(minSize, zero));
        const F4 halfSize = _mm_blendv_ps(low, _mm_min_ps(low, _mm_mul_ps(maxSize, half)), _mm_cmpge_ps(maxSize, zero));
        const F4 k = _mm_and_ps(_mm_div_ps(halfSize, larger), _mm_cmplt_ps(g.age, hundred));
        const F4 hx = _mm_mul_ps(sizeX, k), hy = _mm_mul_ps(sizeY, k);

        // The four corners and the offsets from the centre whose directions bend the corner normals.
        V4 k0, k1, k2, k3, off0, off1;
        if constexpr (Shape == kShapeBillboard)
        {
            const Axes4 axes = GroupAxes<Source>(setup, frame, g, c);
            F4 sz, cz;
            FastSinCos(angleZ, sz, cz);
            V4 R, U, F;
            if constexpr (Rotation3D)
            {
                F4 sx, cx, sy, cy;
                FastSinCos(g.rotationX, sx, cx);
                FastSinCos(g.rotationY, sy, cy);
                const F4 sxsy = _mm_mul_ps(sx, sy), cysx = _mm_mul_ps(cy, sx);
                R = MulAdd(MulAdd(Mul(axes.right, _mm_sub_ps(_mm_mul_ps(cy, cz), _mm_mul_ps(sxsy, sz))), axes.up,
                                  _mm_sub_ps(zero, _mm_mul_ps(cx, sz))),
                           axes.normal, _mm_add_ps(_mm_mul_ps(sy, cz), _mm_mul_ps(cysx, sz)));
                U = MulAdd(MulAdd(Mul(axes.right, _mm_add_ps(_mm_mul_ps(cy, sz), _mm_mul_ps(sxsy, cz))), axes.up,
                                  _mm_mul_ps(cx, cz)),
                           axes.normal, _mm_sub_ps(_mm_mul_ps(sy, sz), _mm_mul_ps(cysx, cz)));
                F = MulAdd(MulAdd(Mul(axes.right, _mm_sub_ps(zero, _mm_mul_ps(cx, sy))), axes.up, sx), axes.normal,
                           _mm_mul_ps(cx, cy));
            }
            else
            {
                R = MulAdd(Mul(axes.right, cz), axes.up, _mm_sub_ps(zero, sz));
                U = MulAdd(Mul(axes.right, sz), axes.up, cz);
                F = axes.normal;
            }
            V4 base = c;
            if constexpr (Pivot)
                base = MulAdd(MulAdd(MulAdd(c, R, P.x), U, P.y), F, P.z);
            const V4 across = Mul(R, hx), along = Mul(U, hy);
            // Corners 0 to 3 (left top, right top, right bottom, left bottom) lie at base + o0, base + o1,
            // base - o0 and base - o1.
            const V4 o0 = Sub(along, across), o1 = Add(along, across);
            k0 = Add(base, o0);
            k1 = Add(base, o1);
            k2 = Sub(base, o0);
            k3 = Sub(base, o1);
            off0 = o0;
            off1 = o1;
            if constexpr (Pivot)
            {
                const V4 pivotOffset = Sub(base, c);
                off0 = Add(pivotOffset, o0);
                off1 = Add(pivotOffset, o1);
            }
        }
        else if constexpr (Shape == kShapeFlat)
        {
            const V4& R = setup.shared.right;
            const V4& U = setup.shared.up;
            const V4& F = setup.shared.normal;
            auto toWorld = [&](const V4& v) { return MulAdd(MulAdd(Mul(R, v.x), U, v.y), F, v.z); };
            V4 base = c;
            if constexpr (Pivot)
            {
                // The pivot lies in the scaled camera axes, its y and z parts turned by the angle.
                F4 s, co;
                FastSinCos(g.rotationZ, s, co);
                base = MulAdd(MulAdd(MulAdd(c, R, P.x), U, _mm_sub_ps(_mm_mul_ps(co, P.z), _mm_mul_ps(s, P.y))), F,
                              _mm_add_ps(_mm_mul_ps(co, P.y), _mm_mul_ps(s, P.z)));
            }
            // The corners lie on the diagonals of the flat axes, turned by the angle.
            F4 s, co;
            FastSinCos(_mm_add_ps(g.rotationZ, quarterTurn), s, co);
            const V4 A = Mul(flatRight, hx), B = Mul(flatUp, hy);
            const V4 D0 = toWorld(Add(Mul(A, co), Mul(B, s)));
            const V4 D1 = toWorld(Sub(Mul(B, co), Mul(A, s)));
            k0 = Add(base, D0);
            k1 = Add(base, D1);
            k2 = Sub(base, D0);
            k3 = Sub(base, D1);
            off0 = D0;
            off1 = D1;
        }
        else
        {
            // Head and tail in view space: the velocity as the camera sees it, less the camera's own motion.
            const V4 h = Add(Splat(frame.viewMatrix.GetPosition()), Transform3(frame.viewMatrix, c));
            const V4 u = Sub(Transform3(viewOfSimulation, g.velocity), cameraMotion);
            const F4 speed2 = Dot(u, u);
            const F4 r = _mm_and_ps(_mm_mul_ps(_mm_rsqrt_ps(speed2), Splat(1.0019569f)), _mm_cmpgt_ps(speed2, tiny2));
            const F4 byLength = _mm_mul_ps(g.sizeY, r);
            V4 H = h;
            if constexpr (Pivot)
                H = MulAdd(h, u, _mm_mul_ps(stretchPivotY, byLength));
            const V4 T = MulAdd(H, u, _mm_sub_ps(zero, _mm_add_ps(velocityScale, _mm_mul_ps(lengthScale, byLength))));
            // Across the surface through the camera, the head and the tail.
            const V4 n = Cross(T, H);
            const F4 across2 = _mm_add_ps(_mm_mul_ps(n.x, n.x), _mm_mul_ps(n.y, n.y));
            const F4 width = _mm_and_ps(_mm_mul_ps(hx, RsqrtRefined(across2)), _mm_cmpgt_ps(across2, tiny2));
            const F4 wx = _mm_mul_ps(n.x, width), wy = _mm_mul_ps(n.y, width);
            V4 head = H, tail = T;
            if constexpr (Pivot)
            {
                head.x = _mm_add_ps(head.x, _mm_mul_ps(stretchPivotX, wx));
                head.y = _mm_add_ps(head.y, _mm_mul_ps(stretchPivotX, wy));
                tail.x = _mm_add_ps(tail.x, _mm_mul_ps(stretchPivotX, wx));
                tail.y = _mm_add_ps(tail.y, _mm_mul_ps(stretchPivotX, wy));
            }
            // Positions go back through the unscaled view axes; the width takes the emitter scale.
            auto toWorld = [&](const V4& q)
            { return MulAdd(MulAdd(MulAdd(cameraPosition, viewRight, q.x), viewUp, q.y), viewForward, q.z); };
            const V4 O = MulAdd(Mul(setup.shared.right, wx), setup.shared.up, wy);
            const V4 worldHead = toWorld(head), worldTail = toWorld(tail);
            k0 = Add(worldHead, O);
            k1 = Add(worldTail, O);
            k2 = Sub(worldTail, O);
            k3 = Sub(worldHead, O);
            off0 = off1 = O;
        }
        const V4 d0 = NormalizeOr(off0, zeroVector), d1 = NormalizeOr(off1, zeroVector);
        if (setup.flip)
            for (int lane = 0; lane < 4; ++lane)
            {
                int corners[4];
                ComputeFlipCornerOrder(settings.flip.x, settings.flip.y, g.seeds[lane], corners);
                for (int corner = 0; corner < 4; ++corner)
                    order[corner][lane] = corners[corner];
            }
        if (setup.sheet)
            ComputeSheetUVs(setup, g.sheetFrame, uv, uv2);
        const F4 minusBend = _mm_sub_ps(zero, bend);
        if (setup.custom)
        {
            Corners4 q;
            q.centre = c;
            q.corner[0] = k0;
            q.corner[1] = k1;
            q.corner[2] = k2;
            q.corner[3] = k3;
            q.normal[0] = MulAdd(normalBase, d0, bend);
            q.normal[1] = MulAdd(normalBase, d1, bend);
            q.normal[2] = MulAdd(normalBase, d0, minusBend);
            q.normal[3] = MulAdd(normalBase, d1, minusBend);
            EmitCustomVertices(setup, q, uv, uv2, order, g, customOut);
            continue;
        }
        const uint32_t* colors = setup.scratch->colors;
        const F4 packed = _mm_castsi128_ps(
            setup.scratch->sortOrder == nullptr
                ? _mm_load_si128(reinterpret_cast<const __m128i*>(colors + first))
                : _mm_setr_epi32(int32_t(colors[g.particles[0]]), int32_t(colors[g.particles[1]]),
                                 int32_t(colors[g.particles[2]]), int32_t(colors[g.particles[3]])));
        float* vertices = reinterpret_cast<float*>(fixedOut);
        EmitFixedCorner(0, k0, MulAdd(normalBase, d0, bend), uv, order, setup.flip, packed, vertices);
        EmitFixedCorner(1, k1, MulAdd(normalBase, d1, bend), uv, order, setup.flip, packed, vertices);
        EmitFixedCorner(2, k2, MulAdd(normalBase, d0, minusBend), uv, order, setup.flip, packed, vertices);
        EmitFixedCorner(3, k3, MulAdd(normalBase, d1, minusBend), uv, order, setup.flip, packed, vertices);
        fixedOut += 16;
    }
}

// The axes every particle of a shared-axis call uses, before the axis scale.
Axes4 SharedAxes(const JobFrameData& frame, const RendererSettings& settings)
{
    auto make = [](const Vector3f& r, const Vector3f& u, const Vector3f& f) { return Axes4{Splat(r), Splat(u), Splat(f)}; };
    // Flat and stretched quads build their corners in the camera's axes.
    if (settings.renderMode != ParticleSystemRenderer::kBillboard)
        return make(frame.viewRight, frame.viewUp, frame.viewForward);
    switch (settings.renderAlignment)
    {
    case ParticleSystemRenderer::kAlignWorld:
        return make(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    case ParticleSystemRenderer::kAlignLocal:
    {
        if ((frame.flags & kFlagLocalScaledAxes) != 0)
        {
            const Matrix4x4f& m = frame.simulationToWorld;
            return make(m.GetAxisX(), m.GetAxisY(), m.GetAxisZ());
        }
        const Quaternionf& q = frame.systemRotation;
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        return make(Vector3f(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y),
                    Vector3f(2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x),
                    Vector3f(2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y));
    }
    default:
        return make(frame.viewRight, frame.viewUp, frame.viewForward);
    }
}

template <QuadShape Shape, AxisSource Source, bool Rotation3D, bool Pivot>
void WriteBillboards(void* vertexOut, const GeometryJobData& job, const RenderScratch& scratch)
{
    const ParticleBuffer& particles = *job.particles;
    const size_t count = std::min(particles.GetCount(), size_t(job.particleCount));
    if (count == 0)
        return;
    const JobFrameData& frame = job.frame;
    const RendererSettings& settings = job.settings;
    WriterSetup setup;
    setup.particles = &particles;
    setup.scratch = &scratch;
    const ParticleFloats* sizes = particles.hasCurrentSize ? particles.currentSize : particles.startSize;
    setup.sizesX = sizes[0].data();
    setup.sizesY = sizes[particles.has3DSize ? 1 : 0].data();
    const UVModule& uvModule = job.modules->uv;
    setup.sheet = (frame.flags & kFlagSheetUVs) != 0 && scratch.sheetFrames != nullptr;
    setup.sprites = setup.sheet && uvModule.mode == UVModule::kModeSprites && job.spriteFrames != nullptr &&
                    job.spriteFrameCount > 0;
    setup.flip = (frame.flags & kFlagFlip) != 0;
    setup.custom = settings.useCustomVertexStreams;
    setup.spriteFrames = job.spriteFrames;
    setup.spriteFrameCount = job.spriteFrameCount;
    const bool shadow = (frame.flags & kFlagShadowPass) != 0;
    setup.bias = Splat(shadow ? settings.shadowBias : 0.0f);
    setup.biased = shadow && settings.shadowBias != 0.0f;
    setup.worldSpace = std::memcmp(frame.simulationToWorld.m_Data, Matrix4x4f::identity.m_Data,
                                   sizeof(Matrix4x4f::identity.m_Data)) == 0;
    setup.scale = frame.emitterScale;
    if (Shape == kShapeBillboard && settings.renderAlignment == ParticleSystemRenderer::kAlignLocal &&
        (frame.flags & kFlagLocalScaledAxes) != 0)
        setup.scale = Vector3f(1, 1, 1);
    // Held against the camera's roll, View and Facing quads keep their angle on screen.
    const bool rollFree = settings.renderMode == ParticleSystemRenderer::kBillboard && !settings.allowRoll &&
                          (settings.renderAlignment == ParticleSystemRenderer::kAlignView ||
                           settings.renderAlignment == ParticleSystemRenderer::kAlignFacing);
    setup.roll = Splat(rollFree ? ComputeCameraRoll(frame.cameraRotation) : 0.0f);
    const Axes4 shared = SharedAxes(frame, settings);
    const V4 scale = Splat(setup.scale);
    auto scaled = [&scale](const V4& v) { return V4{_mm_mul_ps(v.x, scale.x), _mm_mul_ps(v.y, scale.y), _mm_mul_ps(v.z, scale.z)}; };
    setup.shared = Axes4{scaled(shared.right), scaled(shared.up), scaled(shared.normal)};
    const int32_t tilesX = std::max(TilesXOf(frame.flags), 1), tilesY = std::max(TilesYOf(frame.flags), 1);
    setup.frameCount = Splat(frame.frameCount);
    setup.tilesX = Splat(float(tilesX));
    setup.rx = Splat(1.0f / float(tilesX));
    setup.ry = Splat(1.0f / float(tilesY));
    setup.layout = &settings.layout;
    setup.records = nullptr;
    // One record a particle for the count rounded up to four; the spare records repeat the last particle's.
    dynamic_array<uint8_t, 16> records(kMemTempAlloc);
    const size_t recordSize = setup.custom ? settings.layout.streamDataSize : 0;
    if (recordSize != 0)
    {
        const size_t groups = RoundUpToGroup(count);
        records.resize_uninitialized(groups * recordSize);
        WriteParticleStreamData(settings.layout, particles, count, setup.sheet ? scratch.sheetFrames : nullptr,
                                frame.frameCount, frame.simulationToWorld, records.data());
        for (size_t p = count; p < groups; ++p)
            std::memcpy(records.data() + p * recordSize, records.data() + (count - 1) * recordSize, recordSize);
        setup.records = records.data();
    }
    WriteBillboardFamily<Shape, Source, Rotation3D, Pivot>(vertexOut, job, setup);
}
} // namespace

BillboardWriter SelectBillboardWriter(const GeometryJobData& job)
{
    // By axis source, rotation kind (0 about the normal, 1 three angles) and family (0 without pivot, 1 with).
    static const BillboardWriter kWriters[3][2][2] = {
        {{&WriteBillboards<kShapeBillboard, kAxesShared, false, false>,
          &WriteBillboards<kShapeBillboard, kAxesShared, false, true>},
         {&WriteBillboards<kShapeBillboard, kAxesShared, true, false>,
          &WriteBillboards<kShapeBillboard, kAxesShared, true, true>}},
        {{&WriteBillboards<kShapeBillboard, kAxesFacing, false, false>,
          &WriteBillboards<kShapeBillboard, kAxesFacing, false, true>},
         {&WriteBillboards<kShapeBillboard, kAxesFacing, true, false>,
          &WriteBillboards<kShapeBillboard, kAxesFacing, true, true>}},
        {{&WriteBillboards<kShapeBillboard, kAxesVelocity, false, false>,
          &WriteBillboards<kShapeBillboard, kAxesVelocity, false, true>},
         {&WriteBillboards<kShapeBillboard, kAxesVelocity, true, false>,
          &WriteBillboards<kShapeBillboard, kAxesVelocity, true, true>}},
    };
    // Flat and stretched quads turn only about their normal, or not at all.
    static const BillboardWriter kFlatWriters[2] = {&WriteBillboards<kShapeFlat, kAxesShared, false, false>,
                                                    &WriteBillboards<kShapeFlat, kAxesShared, false, true>};
    static const BillboardWriter kStretchedWriters[2] = {&WriteBillboards<kShapeStretched, kAxesShared, false, false>,
                                                         &WriteBillboards<kShapeStretched, kAxesShared, false, true>};
    const RendererSettings& settings = job.settings;
    const ParticleBuffer& particles = *job.particles;
    const UVModule& uv = job.modules->uv;
    const bool full = SqrMagnitude(settings.pivot) > 1e-5f || particles.has3DSize ||
                      (uv.enabled && uv.mode == UVModule::kModeSprites);
    const uint16_t mode = settings.renderMode;
    if (mode == ParticleSystemRenderer::kHorizontalBillboard || mode == ParticleSystemRenderer::kVerticalBillboard)
        return kFlatWriters[full ? 1 : 0];
    if (mode == ParticleSystemRenderer::kStretchedBillboard)
        return kStretchedWriters[full ? 1 : 0];
    if (mode != ParticleSystemRenderer::kBillboard)
        return nullptr;
    const bool shadow = (job.frame.flags & kFlagShadowPass) != 0;
    AxisSource source = kAxesShared;
    if (settings.renderAlignment == ParticleSystemRenderer::kAlignVelocity)
        source = kAxesVelocity;
    else if (settings.renderAlignment == ParticleSystemRenderer::kAlignFacing && !shadow)
        source = kAxesFacing;
    return kWriters[source][particles.has3DRotation ? 1 : 0][full ? 1 : 0];
}
} // namespace ParticleGeometry
