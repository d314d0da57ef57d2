/*
 * Places newly emitted particles on a shape and gives them a direction. Emit builds an
 * EmitContext, then dispatches on the shape type; arcs and lines go through ByMode, which fixes
 * the walking mode at compile time. The routines work in groups of four that start at a multiple
 * of four: they form local positions and directions, and FinalizeParticles blends in randomness,
 * applies the shape and emission axes and writes to the buffer. Texture and mesh colours are
 * multiplied in afterwards and may kill a particle through its age. The module's generator is
 * shared throughout, so the order of the draws decides the result.
 */
#include "Modules/ParticleSystem/Modules/ShapeEmitters.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegToRad = 0.017453292f;

// trunc rounds towards zero, so a negative non-integer needs one more step down: -0.25 truncates
// to 0, which is larger, and becomes -1.
float Floor(float x)
{
    const float t = std::trunc(x);
    return t > x ? t - 1.0f : t;
}

// A length of 0 gives the fallback instead of a division by zero.
void Normalise(float& x, float& y, float& z, float fx, float fy, float fz)
{
    const float l = x * x + y * y + z * z;
    if (l > 1e-30f)
    {
        const float s = 1.0f / std::sqrt(l);
        x *= s, y *= s, z *= s;
    }
    else
        x = fx, y = fy, z = fz;
}

// Gives four points spread evenly over the unit sphere's surface. A uniform height in [-1, 1] with
// a uniform angle does this without rejection, because equal slices of height have equal area. It
// takes two groups from the generator, the angle before the height.
void UnitSphere4(RandomGenerator4& random, float x[4], float y[4], float z[4])
{
    float u1[4], u2[4], s[4], c[4], phi[4];
    random.GetFloat(u1);
    random.GetFloat(u2);
    for (int k = 0; k < 4; ++k)
        phi[k] = kTwoPi * u1[k];
    FastSinCos(phi, s, c);
    for (int k = 0; k < 4; ++k)
    {
        z[k] = 2.0f * u2[k] - 1.0f;
        const float rho = std::sqrt(std::max(1.0f - z[k] * z[k], 0.0f));
        x[k] = rho * c[k];
        y[k] = rho * s[k];
    }
}

// What one call of an emitter shares.
struct EmitContext
{
    ShapeModule& module;
    RandomGenerator4& random;
    ParticleBuffer& buffer;
    // The first three columns of the emission matrix. Its translation is not applied here; the
    // shape's offset is added to the position the buffer already holds.
    Vector3f emissionAxes[3];
    ShapeMatrix shape;
    ShapeTextureSampler sampler;
    size_t first;
    // The end index in the buffer, not the number of new particles: the new ones are [first,
    // count).
    size_t count;
    size_t batch;
    EmissionTiming timing;
    // The low byte asks for the rotation to follow the direction, the high byte for an axis of
    // rotation; FinalizeParticles tests them separately.
    uint16_t flags;

    // Where particle i falls within this step's stretch of the walked phase, from 0 to 1. With
    // step 0.25 and offset 0.5, the third particle gets 0.25 × 2.5 = 0.625. The indices become
    // floats before the subtraction because a group can start below first, where an unsigned
    // difference would wrap.
    float AgeFraction(size_t i) const
    {
        const float k = float(i) - float(first);
        return std::clamp(timing.step * (timing.offset + k), 0.0f, 1.0f);
    }
    // The shared last step of a group: FinalizeParticles moves it into the buffer, then the
    // texture tints its colours. The direction amount is a parameter so that a shape can replace
    // the module's own, as the cone does.
    void Finish(size_t group, ShapeVectors4& p, ShapeVectors4& d, const float u[4], const float v[4],
                float randomDirection, uint16_t groupFlags)
    {
        ShapeEmitters::FinalizeParticles(emissionAxes, shape, buffer, group, count, p, d, random, randomDirection,
                                         module.sphericalDirectionAmount, module.randomPositionAmount, groupFlags);
        if (sampler.IsActive())
            sampler.Apply4(buffer, group, u, v);
    }
    void Finish(size_t group, ShapeVectors4& p, ShapeVectors4& d, const float u[4], const float v[4])
    {
        Finish(group, p, d, u, v, module.randomDirectionAmount, flags);
    }
};

// The walked parameter's value for the four particles of a group, by mode.
template <int Mode> struct WalkedValue
{
    // R is the length of the range, P the snapping step (0 for none), U the factor from phase to
    // the range's units and D the divisor of the even spread.
    float R, P, U, D;
    const float* phase;

    void Get(EmitContext& c, size_t group, float out[4]) const
    {
        // This mode alone advances the generator; the others are functions of the particle's index
        // and the phases.
        if constexpr (Mode == kMultiModeRandom)
        {
            float u[4];
            c.random.GetFloat(u);
            for (int k = 0; k < 4; ++k)
                out[k] = ShapeEmitters::SampleRandomMode(u[k], R, P);
        }
        else
            for (int k = 0; k < 4; ++k)
            {
                const size_t i = group + size_t(k);
                if constexpr (Mode == kMultiModeLoop)
                    out[k] = ShapeEmitters::SampleLoop(R, P, U, phase, c.AgeFraction(i));
                else if constexpr (Mode == kMultiModePingPong)
                    out[k] = ShapeEmitters::SamplePingPong(R, P, U, phase, c.AgeFraction(i));
                else
                    out[k] = ShapeEmitters::SampleEvenSpread(R, P, float(i) - float(c.first), D);
            }
    }
};

// On a full turn the end coincides with the start, so the batch is divided by its own size: four
// particles on 360 degrees land at 0, 90, 180 and 270. On an open range both ends are used: four
// on 180 degrees land at 0, 60, 120 and 180. Neither branch returns 0, which SampleEvenSpread
// would divide by.
float SpreadDivisor(size_t batch, bool fullTurn)
{
    if (fullTurn)
        return float(std::max<size_t>(batch, 1));
    return batch <= 1 ? 1.0f : float(batch - 1);
}

// One routine per shape and mode: Shape forms a group's positions, directions and texture coordinates from its
// angles.
template <int Mode, class Shape> void EmitArcShape(EmitContext& c, const float phase[2], Shape&& shape)
{
    const float R = c.module.arc.value * kDegToRad;
    // The spread is a fraction of the arc, and phases count full turns, hence the factor of 2π.
    // The arc counts as closed at exactly 360 degrees, not near it.
    const WalkedValue<Mode> walk = {R, R * c.module.arc.spread, kTwoPi,
                                    SpreadDivisor(c.batch, c.module.arc.value == 360.0f), phase};
    for (size_t group = c.first & ~size_t(3); group < c.count; group += 4)
    {
        float theta[4], s[4], co[4];
        walk.Get(c, group, theta);
        FastSinCos(theta, s, co);
        ShapeVectors4 p, d;
        float u[4], v[4];
        shape(group, theta, s, co, p, d, u, v);
    }
}

// The cases supply EmitArcShape with a callback that turns the walked angle into local positions,
// directions and texture coordinates, and that also calls Finish. Thickness 1 fills, or nearly
// fills, the shape and 0 keeps the particles on its outside; the constant computed ahead of a
// callback is the inner limit this implies.
template <int Mode> void EmitArcFamily(EmitContext& c, const float phase[2])
{
    ShapeModule& m = c.module;
    const float r = m.radius.value, t = m.radiusThickness;
    switch (m.type)
    {
    case kShapeSphere:
    case kShapeHemisphere:
    {
        const bool hemi = m.type == kShapeHemisphere;
        // The inner radius cubed, (1 - t)³, because volume grows with the cube of the radius. The
        // test avoids the logarithm of zero or of a negative number.
        const float kInner = t >= 1.0f ? 0.0f : std::exp2(3.0f * std::log2(1.0f - t));
        EmitArcShape<Mode>(c, phase,
                           [&](size_t group, const float theta[4], const float s[4], const float co[4],
                               ShapeVectors4& p, ShapeVectors4& d, float u[4], float v[4])
                           {
                               float u1[4], u2[4];
                               c.random.GetFloat(u1);
                               c.random.GetFloat(u2);
                               for (int k = 0; k < 4; ++k)
                               {
                                   const float z = hemi ? u1[k] : 2.0f * u1[k] - 1.0f;
                                   const float rho = std::sqrt(std::max(1.0f - z * z, 0.0f));
                                   // Unit length by construction and pointing outwards, so it
                                   // serves as the direction and, once scaled, as the position.
                                   d.x[k] = rho * co[k], d.y[k] = rho * s[k], d.z[k] = z;
                                   // n is uniform between kInner and 1, and its cube root is the
                                   // relative radius. With t = 0.5, kInner is 0.125: a draw of 0
                                   // gives the surface and a draw of 1 gives n = 0.125, half the
                                   // radius.
                                   const float n = kInner * u2[k] + (1.0f - u2[k]);
                                   const float l = r * ShapeEmitters::FastCubeRoot(n);
                                   p.x[k] = d.x[k] * l, p.y[k] = d.y[k] * l, p.z[k] = d.z[k] * l;
                                   u[k] = theta[k] / kTwoPi;
                                   // Both forms equal (z + 1) / 2, so the hemisphere uses just the
                                   // upper half of the texture's height.
                                   v[k] = hemi ? 0.5f + 0.5f * u1[k] : u1[k];
                               }
                               c.Finish(group, p, d, u, v);
                           });
        break;
    }
    case kShapeCone:
    case kShapeConeVolume:
    {
        const bool volume = m.type == kShapeConeVolume;
        // L below runs between g and 1 and is the squared relative radius, so t = 0.75 gives g =
        // 0.25 and an inner edge at half the radius. The floor keeps base points slightly off the
        // axis.
        const float g = std::max(1.0f - t, 0.001f);
        float sa, ca;
        {
            const float a[4] = {m.angle * kDegToRad, 0.0f, 0.0f, 0.0f};
            float s4[4], c4[4];
            FastSinCos(a, s4, c4);
            sa = s4[0], ca = c4[0];
        }
        const float amount = m.randomDirectionAmount;
        EmitArcShape<Mode>(c, phase,
                           [&](size_t group, const float*, const float s[4], const float co[4], ShapeVectors4& p,
                               ShapeVectors4& d, float u[4], float v[4])
                           {
                               float u1[4], bx[4], by[4], L[4];
                               c.random.GetFloat(u1);
                               for (int k = 0; k < 4; ++k)
                               {
                                   L[k] = g * u1[k] + (1.0f - u1[k]);
                                   const float root = std::sqrt(L[k]);
                                   bx[k] = root * co[k], by[k] = root * s[k];
                               }
                               float dx[4], dy[4];
                               // The direction starts from the base point: scaled by the angle's
                               // sine and paired with its cosine, it leans by the full cone angle
                               // at the rim and stands nearly upright close to the axis.
                               std::copy(bx, bx + 4, dx);
                               std::copy(by, by + 4, dy);
                               // Distance to travel along the direction; it stays 0 when particles
                               // start on the base.
                               float lambda[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                               if (volume)
                               {
                                   float u2[4];
                                   c.random.GetFloat(u2);
                                   for (int k = 0; k < 4; ++k)
                                       lambda[k] = m.length * u2[k];
                               }
                               else if (amount > 0.0f)
                               {
                                   // Blends the point that sets the direction towards a second
                                   // random point on the disc. Amount 1 makes the direction
                                   // independent of the base point, yet still within the cone's
                                   // angle; the position keeps using bx and by.
                                   float u2[4], u3[4], psi[4], ps[4], pc[4];
                                   c.random.GetFloat(u2);
                                   c.random.GetFloat(u3);
                                   for (int k = 0; k < 4; ++k)
                                       psi[k] = kTwoPi * u2[k];
                                   FastSinCos(psi, ps, pc);
                                   for (int k = 0; k < 4; ++k)
                                   {
                                       const float root = std::sqrt(0.001f * u3[k] + (1.0f - u3[k]));
                                       dx[k] += (root * pc[k] - bx[k]) * amount;
                                       dy[k] += (root * ps[k] - by[k]) * amount;
                                   }
                               }
                               for (int k = 0; k < 4; ++k)
                               {
                                   d.x[k] = sa * dx[k], d.y[k] = sa * dy[k], d.z[k] = ca;
                                   p.x[k] = r * bx[k], p.y[k] = r * by[k], p.z[k] = 0.0f;
                                   if (volume)
                                   {
                                       // The direction is shorter than 1 away from the rim, so it
                                       // is normalised first to make lambda a true distance:
                                       // length 5 and a draw of 0.4 move the particle 2 units
                                       // along its slanted path.
                                       float nx = d.x[k], ny = d.y[k], nz = d.z[k];
                                       Normalise(nx, ny, nz, 0.0f, 0.0f, 0.0f);
                                       p.x[k] += nx * lambda[k], p.y[k] += ny * lambda[k], p.z[k] += nz * lambda[k];
                                   }
                                   u[k] = L[k] * co[k] * 0.5f + 0.5f;
                                   v[k] = L[k] * s[k] * 0.5f + 0.5f;
                               }
                               // The cone applies its own random direction to the base point.
                               c.Finish(group, p, d, u, v, volume ? amount : 0.0f, c.flags);
                           });
        break;
    }
    case kShapeCircle:
    {
        // Area grows with the square of the radius, so the square is interpolated and its root
        // taken. With t = 0.5 the inner limit is 0.25, and draws of 0 and 1 give relative radii of
        // 0.5 and 1.
        const float kInner = (1.0f - t) * (1.0f - t);
        EmitArcShape<Mode>(c, phase,
                           [&](size_t group, const float*, const float s[4], const float co[4], ShapeVectors4& p,
                               ShapeVectors4& d, float u[4], float v[4])
                           {
                               float u1[4];
                               c.random.GetFloat(u1);
                               for (int k = 0; k < 4; ++k)
                               {
                                   const float root = std::sqrt(kInner + (1.0f - kInner) * u1[k]);
                                   d.x[k] = co[k], d.y[k] = s[k], d.z[k] = 0.0f;
                                   p.x[k] = r * root * co[k], p.y[k] = r * root * s[k], p.z[k] = 0.0f;
                                   u[k] = root * co[k] * 0.5f + 0.5f;
                                   v[k] = root * s[k] * 0.5f + 0.5f;
                               }
                               c.Finish(group, p, d, u, v);
                           });
        break;
    }
    case kShapeDonut:
    {
        const float g = std::max(1.0f - t, 0.001f);
        EmitArcShape<Mode>(c, phase,
                           [&](size_t group, const float*, const float s[4], const float co[4], ShapeVectors4& p,
                               ShapeVectors4& d, float u[4], float v[4])
                           {
                               float u1[4], u2[4], phi[4], ps[4], pc[4];
                               c.random.GetFloat(u1);
                               for (int k = 0; k < 4; ++k)
                                   phi[k] = kTwoPi * u1[k];
                               FastSinCos(phi, ps, pc);
                               c.random.GetFloat(u2);
                               for (int k = 0; k < 4; ++k)
                               {
                                   // The tube's outward normal: phi turns around the tube's
                                   // section, theta around the ring.
                                   d.x[k] = co[k] * pc[k], d.y[k] = s[k] * pc[k], d.z[k] = ps[k];
                                   // Linear in the tube's radius, unlike the circle: t = 0.5 gives
                                   // values from 0.5 to 1 of donutRadius.
                                   const float D = g + (1.0f - g) * u2[k];
                                   const float sigma = m.donutRadius * D;
                                   // Distance from the ring's axis. With r = 2 and sigma = 0.5,
                                   // phi = 0 gives 2.5 on the outer side, and a quarter turn gives
                                   // 2 with a height of 0.5.
                                   const float rho = r + sigma * pc[k];
                                   p.x[k] = co[k] * rho, p.y[k] = s[k] * rho, p.z[k] = sigma * ps[k];
                                   // The texture covers the tube's cross-section, so the lookup
                                   // does not depend on theta.
                                   u[k] = D * pc[k] * 0.5f + 0.5f;
                                   v[k] = D * ps[k] * 0.5f + 0.5f;
                               }
                               c.Finish(group, p, d, u, v);
                           });
        break;
    }
    default: break;
    }
}

// Puts particles on a line along x, with y as their direction. The radius is both the range of the
// walk and half the line's length.
template <int Mode> void EmitLine(EmitContext& c, const float phase[2])
{
    const float R = c.module.radius.value;
    // The factor 1 leaves the phases in the range's own units, and the line counts as open, so an
    // even spread reaches both ends.
    const WalkedValue<Mode> walk = {R, R * c.module.radius.spread, 1.0f, SpreadDivisor(c.batch, false), phase};
    // A line of length 0 gives u = 0 instead of a division by zero.
    const float inverse = R > 0.0f ? 1.0f / R : 0.0f;
    for (size_t group = c.first & ~size_t(3); group < c.count; group += 4)
    {
        float e[4], u[4], v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        walk.Get(c, group, e);
        ShapeVectors4 p, d;
        for (int k = 0; k < 4; ++k)
        {
            // Maps [0, R] to [-R, R]: with R = 3, e = 0 gives -3 and e = 1.5 gives the middle.
            p.x[k] = 2.0f * e[k] - R, p.y[k] = 0.0f, p.z[k] = 0.0f;
            d.x[k] = 0.0f, d.y[k] = 1.0f, d.z[k] = 0.0f;
            u[k] = e[k] * inverse;
        }
        c.Finish(group, p, d, u, v);
    }
}

// Thickness moves a point on a face or edge towards the centre by up to thickness × t of the way: 0 keeps it on
// the face, 1 may bring it to the centre.
void EmitBoxes(EmitContext& c)
{
    const ShapeModule& m = c.module;
    const int kind = m.type;
    for (size_t group = c.first & ~size_t(3); group < c.count; group += 4)
    {
        float co[3][4];
        for (auto& axis : co)
            c.random.GetFloat(axis);
        // The shell and edge kinds take four more groups from the generator than the solid box
        // does.
        if (kind != kShapeBox)
        {
            uint32_t pick[4];
            c.random.Next(pick);
            float thick[3][4];
            for (auto& axis : thick)
                c.random.GetFloat(axis);
            for (int k = 0; k < 4; ++k)
            {
                const int a = int(pick[k] % 3u);
                for (int i = 0; i < 3; ++i)
                {
                    // The shell snaps axis a, which leaves a face; the edge kind snaps the other
                    // two, which leaves an edge parallel to a.
                    const bool snap = kind == kShapeBoxShell ? i == a : i != a;
                    if (snap)
                        co[i][k] = co[i][k] >= 0.5f ? 1.0f : 0.0f;
                    // A coordinate of 1 with thickness 0.5 and a draw of 0.4 becomes 1 - 0.5 × 0.2
                    // = 0.9. This must follow the snap, which would otherwise undo it.
                    co[i][k] += (0.5f - co[i][k]) * m.boxThickness[i] * thick[i][k];
                }
            }
        }
        ShapeVectors4 p, d;
        for (int k = 0; k < 4; ++k)
        {
            // A cube of side 1 around the origin; the module's scale in the shape matrix gives it
            // its size.
            p.x[k] = co[0][k] - 0.5f, p.y[k] = co[1][k] - 0.5f, p.z[k] = co[2][k] - 0.5f;
            d.x[k] = 0.0f, d.y[k] = 0.0f, d.z[k] = 1.0f;
        }
        c.Finish(group, p, d, co[0], co[1]);
    }
}

// The rectangle writes no axis of rotation of its own.
void EmitRectangle(EmitContext& c, bool textured)
{
    // Clearing the high byte drops the request for an axis and keeps the alignment bit.
    const uint16_t flags = uint16_t(c.flags & 0xFFu);
    for (size_t group = c.first & ~size_t(3); group < c.count; group += 4)
    {
        float u[4], v[4];
        c.random.GetFloat(u);
        c.random.GetFloat(v);
        ShapeVectors4 p, d;
        for (int k = 0; k < 4; ++k)
        {
            p.x[k] = u[k] - 0.5f, p.y[k] = v[k] - 0.5f, p.z[k] = 0.0f;
            d.x[k] = 0.0f, d.y[k] = 0.0f, d.z[k] = 1.0f;
        }
        ShapeEmitters::FinalizeParticles(c.emissionAxes, c.shape, c.buffer, group, c.count, p, d, c.random,
                                         c.module.randomDirectionAmount, c.module.sphericalDirectionAmount,
                                         c.module.randomPositionAmount, flags);
        if (textured)
            c.sampler.Apply4(c.buffer, group, u, v);
    }
}

template <template <int> class Family> void ByMode(int mode, EmitContext& c, const float phase[2]);

// ByMode takes a class template as its argument, and a function template cannot be passed that
// way, so this wraps EmitArcFamily.
template <int Mode> struct ArcRoutine
{
    static void Run(EmitContext& c, const float phase[2]) { EmitArcFamily<Mode>(c, phase); }
};
template <int Mode> struct LineRoutine
{
    static void Run(EmitContext& c, const float phase[2]) { EmitLine<Mode>(c, phase); }
};

// Turns the run-time mode into a template argument once per call, so the per-particle loops hold
// no run-time mode test. An unlisted value falls to the even spread.
template <template <int> class Family> void ByMode(int mode, EmitContext& c, const float phase[2])
{
    switch (mode)
    {
    case kMultiModeRandom: Family<kMultiModeRandom>::Run(c, phase); break;
    case kMultiModeLoop: Family<kMultiModeLoop>::Run(c, phase); break;
    case kMultiModePingPong: Family<kMultiModePingPong>::Run(c, phase); break;
    default: Family<kMultiModeEvenSpread>::Run(c, phase); break;
    }
}

// ---- Mesh and sprite sources

// One vertex attribute read by index and stride; stride 0 reads the constant.
struct VertexStream4
{
    const uint8_t* base = nullptr;
    uint32_t stride = 0;
    // The widening comes before the product, so the offset is not cut to 32 bits on a large mesh.
    const uint8_t* At(uint32_t vertex) const { return base + size_t(vertex) * stride; }
};

// Multiplies two packed colours channel by channel as fractions of 255. Adding 128 and folding in
// the high byte divides by 255 with rounding: 255 × 255 = 65025 gives 255 again, so white leaves
// the other colour unchanged.
uint32_t MultiplyColour(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t x = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 128u;
        result |= (((x + (x >> 8)) >> 8) & 0xFFu) << shift;
    }
    return result;
}

// Reads points from a mesh by way of the module's sample entries. RandomVertex goes straight to
// Gather; EdgePoint and TrianglePoint call Pick for an entry, then Blend, which gathers its
// corners and mixes them by weight. The pointers are borrowed and must stay valid for the whole
// emission.
struct MeshSamplers
{
    const ShapeModule& module;
    RandomGenerator4& random;
    const ShapeSampleEntry* entries;
    size_t entryCount;
    // Optional starting points for Pick's search; with none it scans from entry 0.
    const ShapeSampleBucket* buckets;
    size_t bucketCount;
    float totalWeight;
    // The number of corners RandomVertex may choose from in an entry; EdgePoint treats 3 as a
    // closed triangle.
    uint32_t kind;
    const ColorRGBA32* subMeshColours;
    const SkinMeshJob* pose;
    VertexStream4 position, normal, uv, colour;
    bool vertexColours;
    bool floatColours;
    bool textured;
    // Constants for channels the mesh lacks. Streams may point at these members, so a copy of the
    // struct would keep pointing into the original.
    const float kZ[3] = {0.0f, 0.0f, 1.0f};
    const float kZero[2] = {0.0f, 0.0f};
    const uint8_t kWhite[4] = {255, 255, 255, 255};

    uint32_t ReadColour(uint32_t vertex) const
    {
        // White is neutral in the later products; RandomVertex and Blend put the sub-mesh colour
        // in its place.
        if (!vertexColours)
            return 0xFFFFFFFFu;
        if (floatColours)
        {
            float c[4];
            std::memcpy(c, colour.At(vertex), sizeof(c));
            uint32_t result = 0;
            // The added 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. Channel 0 lands in
            // the lowest byte.
            for (int k = 0; k < 4; ++k)
                result |= uint32_t(uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f)) << (8 * k);
            return result;
        }
        uint32_t result;
        std::memcpy(&result, colour.At(vertex), sizeof(result));
        return result;
    }

    // Reads four vertices, then deforms them in a fixed order: blend shapes first, on the stored
    // vertices, then bones. Without a texture u and v are left untouched, so they are zeroed
    // before the call.
    void Gather(const uint32_t vertex[4], ShapeVectors4& p, ShapeVectors4& n, uint32_t c[4], float u[4],
                float v[4]) const
    {
        for (int k = 0; k < 4; ++k)
        {
            float xyz[3];
            std::memcpy(xyz, position.At(vertex[k]), sizeof(xyz));
            p.x[k] = xyz[0], p.y[k] = xyz[1], p.z[k] = xyz[2];
            std::memcpy(xyz, normal.At(vertex[k]), sizeof(xyz));
            n.x[k] = xyz[0], n.y[k] = xyz[1], n.z[k] = xyz[2];
            c[k] = ReadColour(vertex[k]);
            if (textured)
            {
                float st[2];
                std::memcpy(st, uv.At(vertex[k]), sizeof(st));
                u[k] = st[0], v[k] = st[1];
            }
        }
        if (pose == nullptr)
            return;
        if (pose->blendShapes != nullptr && pose->blendShapeWeightCount > 0)
        {
            float positions[12], normals[12];
            // ApplyBlendShapesToFourVertices takes x, y and z as three runs of four floats, 16
            // bytes each, so the vectors are packed before the call and unpacked after it.
            std::memcpy(positions, p.x, 16), std::memcpy(positions + 4, p.y, 16), std::memcpy(positions + 8, p.z, 16);
            std::memcpy(normals, n.x, 16), std::memcpy(normals + 4, n.y, 16), std::memcpy(normals + 8, n.z, 16);
            const int32_t indices[4] = {int32_t(vertex[0]), int32_t(vertex[1]), int32_t(vertex[2]),
                                        int32_t(vertex[3])};
            ApplyBlendShapesToFourVertices(*pose, indices, positions, normals);
            std::memcpy(p.x, positions, 16), std::memcpy(p.y, positions + 4, 16), std::memcpy(p.z, positions + 8, 16);
            std::memcpy(n.x, normals, 16), std::memcpy(n.y, normals + 4, 16), std::memcpy(n.z, normals + 8, 16);
        }
        if (pose->cachedPose == nullptr || pose->boneCount <= 0 || pose->boneWeights == nullptr ||
            pose->bonesPerVertex == 0)
            return;
        for (int k = 0; k < 4; ++k)
        {
            const Matrix4x4f m =
                ShapeEmitters::BlendSkinMatrices(pose->bonesPerVertex, pose->cachedPose, pose->boneCount,
                                                 pose->boneWeights, vertex[k]);
            const Vector3f q = m.MultiplyPoint3(Vector3f(p.x[k], p.y[k], p.z[k]));
            // Normals take no translation. Bones with scale change their length; FinalizeParticles
            // normalises them later.
            const Vector3f r = m.MultiplyVector3(Vector3f(n.x[k], n.y[k], n.z[k]));
            p.x[k] = q.x, p.y[k] = q.y, p.z[k] = q.z;
            n.x[k] = r.x, n.y[k] = r.y, n.z[k] = r.z;
        }
    }

    // Entry and fraction of a weighted pick.
    void Pick(float u, uint32_t& entry, float& f) const
    {
        // T is the target on the running sum of weights. With weights 1 and 3 and u = 0.5, T is 2:
        // the sum passes it in entry 1, at fraction (2 - 1) / 3. The fraction lets EdgePoint reuse
        // the same draw for the position within the entry.
        const float T = u * totalWeight;
        size_t J = 0;
        float C = 0.0f;
        if (bucketCount > 0)
        {
            // Jumps to the nearest bucket, whose cumulativeWeight must be the sum of the weights
            // before its entry. Rounding to nearest can land beyond T, so the search below may run
            // either way.
            const size_t b = std::min(size_t(std::max(std::nearbyint(u * float(bucketCount)), 0.0f)), bucketCount - 1);
            J = buckets[b].entry, C = buckets[b].cumulativeWeight;
        }
        // The result if no entry matches, for instance when the summed weights fall just short of
        // T.
        entry = 0, f = 0.0f;
        if (C <= T)
        {
            for (size_t j = J; j < entryCount; ++j)
            {
                C += entries[j].weight;
                if (T <= C)
                {
                    entry = uint32_t(j);
                    // C already includes this entry's weight, so the entry starts at C less that
                    // weight. An entry of weight 0 gives fraction 0.
                    f = entries[j].weight > 0.0f ? (T - (C - entries[j].weight)) / entries[j].weight : 0.0f;
                    return;
                }
            }
        }
        else
            for (size_t j = std::min(J, entryCount); j-- > 0;)
            {
                // Walking back, C is the start of entry j once its weight is taken off, so the
                // first start below T marks the entry.
                C -= entries[j].weight;
                if (C < T)
                {
                    entry = uint32_t(j);
                    f = entries[j].weight > 0.0f ? (T - C) / entries[j].weight : 0.0f;
                    return;
                }
            }
    }

    // Mixes an entry's three corners with the weights w[corner][lane]. The third corner is read
    // even at weight 0, so index[2] must be a valid vertex in two-corner entries as well.
    void Blend(const uint32_t entry[4], const float w[3][4], ShapeVectors4& p, ShapeVectors4& n, uint32_t c[4],
               float u[4], float v[4]) const
    {
        ShapeVectors4 cp[3], cn[3];
        uint32_t cc[3][4];
        float cu[3][4] = {}, cv[3][4] = {};
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint32_t vertex[4] = {entries[entry[0]].index[corner], entries[entry[1]].index[corner],
                                        entries[entry[2]].index[corner], entries[entry[3]].index[corner]};
            Gather(vertex, cp[corner], cn[corner], cc[corner], cu[corner], cv[corner]);
        }
        for (int k = 0; k < 4; ++k)
        {
            p.x[k] = p.y[k] = p.z[k] = n.x[k] = n.y[k] = n.z[k] = u[k] = v[k] = 0.0f;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int corner = 0; corner < 3; ++corner)
            {
                const float wk = w[corner][k];
                p.x[k] += wk * cp[corner].x[k], p.y[k] += wk * cp[corner].y[k], p.z[k] += wk * cp[corner].z[k];
                n.x[k] += wk * cn[corner].x[k], n.y[k] += wk * cn[corner].y[k], n.z[k] += wk * cn[corner].z[k];
                u[k] += wk * cu[corner][k], v[k] += wk * cv[corner][k];
                // The weight becomes a byte, and the product with 0x01010101 copies it into four
                // channels for MultiplyColour. Truncation can lose a little: white at weights 0.5,
                // 0.5 and 0 sums to 127 + 127 = 254.
                const uint32_t q = uint32_t(std::clamp(wk, 0.0f, 1.0f) * 255.0f);
                const uint32_t weighted = MultiplyColour(cc[corner][k], q * 0x01010101u);
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += (weighted >> (8 * ch)) & 0xFFu;
            }
            if (vertexColours)
            {
                c[k] = 0;
                // Capped so that a sum over 255 cannot spill into the next channel.
                for (int ch = 0; ch < 4; ++ch)
                    c[k] |= std::min(sum[ch], 255u) << (8 * ch);
            }
            else
                c[k] = SubMeshColour(entry[k]);
        }
    }

    uint32_t SubMeshColour(uint32_t entry) const
    {
        uint32_t result;
        std::memcpy(&result, &subMeshColours[entries[entry].colourIndex], sizeof(result));
        return result;
    }

    // Picks entries by count rather than by weight, so a vertex shared by many entries comes up
    // more often. entryCount must not be 0; EmitFromMesh returns early in that case.
    void RandomVertex(ShapeVectors4& p, ShapeVectors4& n, uint32_t c[4], float u[4], float v[4]) const
    {
        uint32_t e[4], corner[4], vertex[4];
        random.Next(e);
        random.Next(corner);
        for (int k = 0; k < 4; ++k)
        {
            e[k] %= uint32_t(entryCount);
            vertex[k] = entries[e[k]].index[corner[k] % std::max(kind, 1u)];
        }
        Gather(vertex, p, n, c, u, v);
        if (!vertexColours)
            for (int k = 0; k < 4; ++k)
                c[k] = SubMeshColour(e[k]);
    }

    void EdgePoint(const float fraction[4], ShapeVectors4& p, ShapeVectors4& n, uint32_t c[4], float u[4],
                   float v[4]) const
    {
        uint32_t e[4];
        float w[3][4];
        for (int k = 0; k < 4; ++k)
        {
            float f;
            Pick(fraction[k], e[k], f);
            // A triangle's fraction covers its three sides in turn, a third each whatever their
            // lengths; a two-corner entry is a single edge.
            const float s = kind == 3 ? f * 3.0f : f;
            auto sat = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
            // The full weight passes from corner 0 to 1, to 2 and back to 0 as s goes from 0 to 3.
            // At s = 1.25 the weights are 0, 0.75 and 0.25.
            w[0][k] = sat(1.0f - s) + sat(s - 2.0f);
            w[1][k] = sat(s) - sat(s - 1.0f);
            w[2][k] = sat(s - 1.0f) - sat(s - 2.0f);
        }
        Blend(e, w, p, n, c, u, v);
    }

    void TrianglePoint(const float fraction[4], ShapeVectors4& p, ShapeVectors4& n, uint32_t c[4], float u[4],
                       float v[4]) const
    {
        uint32_t e[4];
        float w[3][4], a[4], b[4];
        for (int k = 0; k < 4; ++k)
        {
            float f;
            // Just the entry is used: the point within the triangle comes from the two draws
            // below.
            Pick(fraction[k], e[k], f);
        }
        random.GetFloat(a);
        random.GetFloat(b);
        for (int k = 0; k < 4; ++k)
        {
            // a and b cover a square, twice the triangle. Folding the far half back keeps the
            // spread even and the third weight non-negative: 0.8 and 0.6 become 0.2 and 0.4, which
            // leaves 0.4.
            if (a[k] + b[k] > 1.0f)
                a[k] = 1.0f - a[k], b[k] = 1.0f - b[k];
            w[0][k] = a[k], w[1][k] = b[k], w[2][k] = 1.0f - a[k] - b[k];
        }
        Blend(e, w, p, n, c, u, v);
    }
};

// Falls back to a constant with stride 0 when the channel is missing, is not 32-bit float or has
// too few components. A null fallback marks the stream as unusable, which EmitFromMesh tests for
// positions.
VertexStream4 StreamOf(const VertexData& data, int channel, int components, const void* fallback)
{
    const ChannelInfo& info = data.GetChannel(channel);
    if (!data.HasChannel(channel) || info.format != kVertexFormatFloat32 || info.GetDimension() < components)
        return {static_cast<const uint8_t*>(fallback), 0};
    const VertexChannelPointer pointer = data.GetChannelPointer(channel);
    return {pointer.data, pointer.stride};
}

// Takes points from the retained geometry in place of a formula. A group goes through sampling,
// texture, normal offset and FinalizeParticles, and then its colours are multiplied into the
// buffer.
void EmitFromMesh(EmitContext& c, const float phase[2])
{
    const ShapeModule& m = c.module;
    const SharedMeshData* geometry = m.GetRetainedGeometry();
    // The samplers take remainders by the entry count and the vertex count, so neither may be 0.
    if (geometry == nullptr || m.GetSampleEntries().empty() || geometry->GetVertexCount() == 0)
        return;
    const VertexData& data = geometry->m_VertexData;
    MeshSamplers s{m,
                   c.random,
                   m.GetSampleEntries().data(),
                   m.GetSampleEntries().size(),
                   m.GetSampleBuckets().data(),
                   m.GetSampleBuckets().size(),
                   m.GetTotalWeight(),
                   uint32_t(m.GetPrimitiveKind()),
                   m.GetSubMeshColors().data(),
                   m.type == kShapeSkinnedMeshRenderer ? m.GetSkinnedPose() : nullptr,
                   {}, {}, {}, {}, false, false, c.sampler.IsActive()};
    s.position = StreamOf(data, kVertexChannelPosition, 3, nullptr);
    if (s.position.base == nullptr)
        return;
    s.normal = StreamOf(data, kVertexChannelNormal, 3, s.kZ);
    s.uv = StreamOf(data, kVertexChannelTexCoord0 + m.textureUVChannel, 2, s.kZero);
    const ChannelInfo& colourInfo = data.GetChannel(kVertexChannelColor);
    // Mesh colours need four components in one of the two formats ReadColour decodes; otherwise
    // they are ignored.
    s.vertexColours = m.useMeshColors && data.HasChannel(kVertexChannelColor) && colourInfo.GetDimension() == 4 &&
                      (colourInfo.format == kVertexFormatFloat32 || colourInfo.format == kVertexFormatUNorm8);
    if (s.vertexColours)
    {
        s.floatColours = colourInfo.format == kVertexFormatFloat32;
        const VertexChannelPointer pointer = data.GetChannelPointer(kVertexChannelColor);
        s.colour = {pointer.data, pointer.stride};
    }
    const uint32_t V = geometry->GetVertexCount();
    const MultiModeParameter& spawn = m.meshSpawn;
    const float spread = spawn.spread;
    uint32_t* colours = c.buffer.color.data();
    float* ages = c.buffer.agePercent.data();
    for (size_t group = c.first & ~size_t(3); group < c.count; group += 4)
    {
        ShapeVectors4 p, n;
        uint32_t col[4];
        float u[4] = {}, v[4] = {};
        switch (m.placementMode)
        {
        case 0:
            if (spawn.mode == kMultiModeRandom)
                s.RandomVertex(p, n, col, u, v);
            else
            {
                uint32_t vertex[4];
                for (int k = 0; k < 4; ++k)
                {
                    // The module's emitted count carries the walk on from one call to the next.
                    const uint32_t i = m.GetEmittedCount() + uint32_t(group - (c.first & ~size_t(3))) + uint32_t(k);
                    if (spawn.mode == kMultiModeLoop)
                        vertex[k] = i % V;
                    else
                    {
                        // Up and back down with both ends repeated: V = 3 gives 0, 1, 2, 2, 1, 0.
                        // The even spread takes this path too.
                        const uint32_t twice = i % (2u * V);
                        vertex[k] = twice < V ? twice : 2u * V - 1u - twice;
                    }
                }
                s.Gather(vertex, p, n, col, u, v);
            }
            break;
        case 1:
        {
            float f[4];
            if (spawn.mode == kMultiModeRandom)
            {
                c.random.GetFloat(f);
                // Snaps the draw down to a multiple of the spread: 0.6 with a spread of 0.25
                // becomes 0.5.
                if (spread > 0.0f)
                    for (float& x : f)
                        x = spread * Floor(x / spread);
            }
            else
                for (int k = 0; k < 4; ++k)
                {
                    // The phase is interpolated across the step, so particles emitted together are
                    // strung out along the walk.
                    const float R0 = phase[0] + c.AgeFraction(group + size_t(k)) * (phase[1] - phase[0]);
                    const float R = spread > 0.0f ? spread * Floor(R0 / spread) : R0;
                    if (spawn.mode == kMultiModeLoop)
                    {
                        // Keeps the fractional part; a negative phase leaves a negative one, which
                        // is moved up by 1.
                        f[k] = R - std::trunc(R);
                        if (f[k] < 0.0f)
                            f[k] += 1.0f;
                    }
                    else
                    {
                        // Folds the phase with period 2: 1.25 becomes about 0.75. The small
                        // subtraction holds the turning point at 0.999999, because a 1 would lose
                        // its whole part below and jump to 0.
                        const float S = std::fabs(R - 2.0f * std::trunc(R / 2.0f));
                        const float g = S < 1.0f ? S : 2.0f - S - 0.000001f;
                        f[k] = g - Floor(g);
                    }
                }
            s.EdgePoint(f, p, n, col, u, v);
            break;
        }
        case 2:
        {
            float f[4];
            c.random.GetFloat(f);
            s.TrianglePoint(f, p, n, col, u, v);
            break;
        }
        // An unknown placement ends the call before anything is written.
        default: return;
        }
        if (s.textured)
        {
            for (int k = 0; k < 4; ++k)
            {
                // The factor turns 1 into 0.9999; otherwise the next line would wrap it to 0 and
                // read the opposite edge.
                u[k] *= 0.9999f, v[k] *= 0.9999f;
                u[k] -= Floor(u[k]), v[k] -= Floor(v[k]);
            }
            uint32_t texels[4];
            c.sampler.Fetch4(u, v, texels);
            for (int k = 0; k < 4; ++k)
                col[k] = MultiplyColour(col[k], texels[k]);
        }
        for (int k = 0; k < 4; ++k)
        {
            // The offset is in the shape's local space, before its scale applies, and uses the
            // normal at whatever length blending and skinning left it.
            p.x[k] += n.x[k] * m.meshNormalOffset;
            p.y[k] += n.y[k] * m.meshNormalOffset;
            p.z[k] += n.z[k] * m.meshNormalOffset;
        }
        ShapeEmitters::FinalizeParticles(c.emissionAxes, c.shape, c.buffer, group, c.count, p, n, c.random,
                                         m.randomDirectionAmount, m.sphericalDirectionAmount,
                                         m.randomPositionAmount, c.flags);
        for (int k = 0; k < 4; ++k)
        {
            const size_t i = group + size_t(k);
            // continue and not break: lanes before first come at the start of a group, and the
            // lanes after them may be new.
            if (i >= c.count || i < c.first)
                continue;
            colours[i] = MultiplyColour(colours[i], col[k]);
            // A product with no alpha marks the particle dead at birth, whatever the clip
            // threshold, unlike Apply4.
            if ((colours[i] >> 24) == 0)
                ages[i] = ParticleBuffer::kDeadAge;
        }
    }
}
} // namespace

// Rotates about z first, then x, then y, as one product of three half-angle quaternions.
// Approximate sines and cosines can leave the length slightly off 1; normalise corrects this for
// callers that ask.
Quaternionf ShapeEmitters::ShapeRotation(const Vector3f& degrees, bool normalise)
{
    const float half[4] = {degrees.x * kDegToRad * 0.5f, degrees.y * kDegToRad * 0.5f, degrees.z * kDegToRad * 0.5f,
                           0.0f};
    float s[4], c[4];
    FastSinCos(half, s, c);
    const float sx = s[0], sy = s[1], sz = s[2], cx = c[0], cy = c[1], cz = c[2];
    Quaternionf q(cy * cz * sx + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * cz * sx,
                  cy * cx * cz + sy * sx * sz);
    if (normalise)
    {
        const float l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (l > 1e-30f)
        {
            const float inv = 1.0f / std::sqrt(l);
            q = Quaternionf(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
        }
        else
            q = Quaternionf::identity();
    }
    return q;
}

// Combines, in order, the module's scale, rotation and position, and then the outer shape scale.
// axis[i] is where local axis i ends up: with no rotation, a module scale of 2 and a shapeScale of
// 3 along x, axis[0] is (6, 0, 0). The outer scale stretches the translation too.
ShapeMatrix ShapeEmitters::BuildShapeMatrix(const ShapeModule& module, const Vector3f& shapeScale)
{
    Matrix4x4f r;
    QuaternionToMatrix(ShapeRotation(module.rotation, false), r);
    ShapeMatrix out;
    for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a)
            out.axis[i][a] = shapeScale[a] * r.Get(a, i) * module.scale[i];
    for (int a = 0; a < 3; ++a)
        out.translation[a] = shapeScale[a] * module.position[a];
    return out;
}

// Approximates atan2 over the full circle: it reduces the angle to an eighth of a turn, evaluates
// a polynomial, then restores the half and the sign. For y = 1 and x = -1 the ratio 1 gives π/4,
// the negative x turns it into 3π/4, and y's sign is kept.
float ShapeEmitters::FastAtan2(float y, float x)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    // Two zeros would otherwise count as an infinite ratio and give π/2. The result follows
    // atan2's rule for signed zeros: 0 or π by the sign of x, with the sign of y.
    if (ax == 0.0f && ay == 0.0f)
        return std::signbit(x) ? std::copysign(3.1415927f, y) : std::copysign(0.0f, y);
    const float ratio = ax > 0.0f ? ay / ax : std::numeric_limits<float>::infinity();
    auto atan01 = [](float s)
    {
        const float s2 = s * s;
        return s * (0.99999946f +
                    s2 * (-0.33326459f +
                          s2 * (0.19881524f +
                                s2 * (-0.13487266f + s2 * (0.083871357f + s2 * (-0.037013143f + s2 * 0.0078625083f))))));
    };
    // Above 1 the identity atan(r) = π/2 - atan(1/r) brings the argument back into the
    // polynomial's range. An infinite ratio, from x = 0, becomes 0 here and yields π/2.
    float a = ratio > 1.0f ? 1.5707964f - atan01(1.0f / ratio) : atan01(ratio);
    if (std::signbit(x))
        a = 3.1415927f - a;
    return std::copysign(a, y);
}

// Takes a cube root through logarithms: an approximate log2, a third of it, then an approximate
// power of 2. For 8 the exponent is 3 and the mantissa part 0, so l is 1 and the result 2. Zero
// and negative input give 0.
float ShapeEmitters::FastCubeRoot(float n)
{
    if (n <= 0.0f)
        return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &n, sizeof bits);
    // The exponent field less its bias of 127 is the whole part of log2.
    const float e = float(int32_t(bits >> 23) - 127);
    const uint32_t mantissaBits = (bits & 0x807FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    m -= 1.0f;
    // The cubic approximates log2(1 + m). The lower limit keeps the exponent built below from
    // dropping under 0 and disturbing the sign bit.
    const float l = std::max((e + 1.437907f * m + m * m * (0.19438113f * m - 0.6322882f)) * 0.33333334f, -127.0f);
    const float i = Floor(l), g = l - i;
    // Builds 2 to the power i by adding i to the exponent field of 1.0; the quadratic supplies the
    // power for the fraction g.
    const uint32_t powBits = uint32_t(int32_t(0x3F800000) + (int32_t(i) << 23));
    float pow2;
    std::memcpy(&pow2, &powBits, sizeof pow2);
    return (1.0f + 0.6822701f * g + 0.31772992f * g * g) * pow2;
}

// Without a step, a uniform value in the range. With one, the number of steps is rounded up so
// that the values are equally likely: R = 1 and P = 0.3 make four slots, 0, 0.3, 0.6 and 0.9, and
// u = 0.6 picks 0.6.
float ShapeEmitters::SampleRandomMode(float u, float R, float P)
{
    if (P > 0.0f)
    {
        const float q = R / P;
        float n = std::trunc(q);
        if (q > n)
            n += 1.0f;
        return P * Floor((P * n * u) / P);
    }
    return R * u;
}

namespace
{
float PhaseAt(float U, const float phase[2], float f)
{
    return U * phase[0] + (U * phase[1] - U * phase[0]) * f;
}
} // namespace

float ShapeEmitters::SampleLoop(float R, float P, float U, const float phase[2], float f)
{
    // A range of 0 has only the value 0; the walk would divide by it.
    if (R <= 0.0f)
        return 0.0f;
    float v = PhaseAt(U, phase, f);
    // Snapping comes before the wrap, so steps are counted from phase 0 and not from the start of
    // a lap.
    if (P > 0.0f)
        v = P * Floor(v / P);
    // A remainder that keeps the sign of v, then moved up if negative: with R = 2, v = 5 gives 1
    // and v = -0.5 gives 1.5.
    v -= R * std::trunc(v / R);
    return v < 0.0f ? v + R : v;
}

float ShapeEmitters::SamplePingPong(float R, float P, float U, const float phase[2], float f)
{
    if (R <= 0.0f)
        return 0.0f;
    float v = PhaseAt(U, phase, f);
    if (P > 0.0f)
        v = P * Floor(v / P);
    const float r = v * (1.0f / R);
    // The position in a there-and-back cycle of length 2. With R = 2, v = 3 gives r = 1.5, which
    // folds to just under 0.5, so the result is about 1.
    float m = std::fabs(r - 2.0f * std::trunc(r / 2.0f));
    // The small subtraction keeps m below 1 at the turn, where the Floor below would otherwise
    // send the far end to 0.
    if (m >= 1.0f)
        m = 2.0f - m - 0.000001f;
    return R * (m - Floor(m));
}

// Position k of an even spread: R = 180 degrees and D = 3 put k = 2 at 120. Snapping rounds down,
// so neighbours can share a value.
float ShapeEmitters::SampleEvenSpread(float R, float P, float k, float D)
{
    float value = R * k * (1.0f / D);
    if (P > 0.0f)
        value = P * Floor(value / P);
    return value;
}

// Turns a group's local positions and directions into buffer contents, changing p and d on the
// way. The order matters: the random direction is blended before the pull away from the centre,
// and that pull reads p before the random offset is added. An amount of 0 skips its step, along
// with its draws from the generator.
void ShapeEmitters::FinalizeParticles(const Vector3f E[3], const ShapeMatrix& S, ParticleBuffer& buffer,
                                      size_t group, size_t count, ShapeVectors4& p, ShapeVectors4& d,
                                      RandomGenerator4& random, float randomDirection, float sphericalDirection,
                                      float randomPosition, uint16_t flags)
{
    // Shapes may hand in directions of other lengths, and the blends below expect unit vectors. A
    // zero direction becomes +z.
    for (int k = 0; k < 4; ++k)
        Normalise(d.x[k], d.y[k], d.z[k], 0.0f, 0.0f, 1.0f);
    if (randomDirection > 0.0f)
    {
        float qx[4], qy[4], qz[4];
        UnitSphere4(random, qx, qy, qz);
        for (int k = 0; k < 4; ++k)
        {
            d.x[k] += (qx[k] - d.x[k]) * randomDirection;
            d.y[k] += (qy[k] - d.y[k]) * randomDirection;
            d.z[k] += (qz[k] - d.z[k]) * randomDirection;
        }
    }
    if (sphericalDirection > 0.0f)
        for (int k = 0; k < 4; ++k)
        {
            // The direction from the shape's centre through the point; a point at the centre takes
            // +z.
            float nx = p.x[k], ny = p.y[k], nz = p.z[k];
            Normalise(nx, ny, nz, 0.0f, 0.0f, 1.0f);
            d.x[k] += (nx - d.x[k]) * sphericalDirection;
            d.y[k] += (ny - d.y[k]) * sphericalDirection;
            d.z[k] += (nz - d.z[k]) * sphericalDirection;
        }
    if (randomPosition > 0.0f)
    {
        float qx[4], qy[4], qz[4];
        UnitSphere4(random, qx, qy, qz);
        for (int k = 0; k < 4; ++k)
        {
            p.x[k] += qx[k] * randomPosition;
            p.y[k] += qy[k] * randomPosition;
            p.z[k] += qz[k] * randomPosition;
        }
    }
    // The flag alone is not enough: the buffer must also carry the arrays that are written below.
    const bool align = (flags & 0xFFu) != 0 && buffer.has3DRotation;
    const bool axis = (flags >> 8) != 0 && buffer.hasAxisOfRotation;
    for (int k = 0; k < 4; ++k)
    {
        const size_t i = group + size_t(k);
        if (i >= count)
            break;
        const Vector3f local(p.x[k], p.y[k], p.z[k]);
        const Vector3f p1 = S.axis[0] * local.x + S.axis[1] * local.y + S.axis[2] * local.z + S.translation;
        const Vector3f p2 = E[0] * p1.x + E[1] * p1.y + E[2] * p1.z;
        // Directions take the axes without the translation. The normalisation then removes the
        // shape's scale, so stretching can turn a direction but not lengthen it.
        Vector3f d1 = S.axis[0] * d.x[k] + S.axis[1] * d.y[k] + S.axis[2] * d.z[k];
        Normalise(d1.x, d1.y, d1.z, 0.0f, 0.0f, 1.0f);
        const Vector3f velocity = E[0] * d1.x + E[1] * d1.y + E[2] * d1.z;
        for (int a = 0; a < 3; ++a)
        {
            // The position is added to what the buffer holds, while the velocity replaces it. The
            // velocity is just a direction here, of length 1 before the emission axes' own scale.
            buffer.position[a].data()[i] += p2[a];
            buffer.velocity[a].data()[i] = velocity[a];
        }
        if (align)
        {
            // The angles come from the local direction, before the shape and emission axes apply.
            const float h2 = d.x[k] * d.x[k] + d.z[k] * d.z[k];
            float rx, ry;
            // Straight up or down there is no heading, so both angles take a quarter turn, with
            // the sign opposite to y.
            if (h2 <= 1e-30f)
                rx = ry = std::copysign(1.5707964f, -d.y[k]);
            else
            {
                // Tilt from the horizontal, then the heading about y. A direction of +z gives no
                // tilt and a heading of π, because z is negated.
                rx = FastAtan2(-d.y[k], std::sqrt(h2));
                ry = FastAtan2(d.x[k], -d.z[k]);
            }
            buffer.rotation[0].data()[i] += rx;
            buffer.rotation[1].data()[i] += ry;
        }
        if (axis)
        {
            // The direction's xy part turned by a quarter. If its length is 0.1 or less, as for a
            // direction along z, the particle's offset is used the same way; if that is short too,
            // the axis is +y.
            float cx = -d.y[k], cy = d.x[k];
            if (cx * cx + cy * cy <= 0.01f)
                cx = -p2.y, cy = p2.x;
            Vector3f result(0.0f, 1.0f, 0.0f);
            const float l = cx * cx + cy * cy;
            if (l > 0.01f)
                result = Vector3f(cx, cy, 0.0f) * (1.0f / std::sqrt(l));
            for (int a = 0; a < 3; ++a)
                buffer.axisOfRotation[a].data()[i] = result[a];
        }
    }
}

// Copies what the fetches need from the module. The pixels are borrowed, so they must stay in
// place until the emission ends. Without pixels the remaining fields are not set and must not be
// used.
void ShapeTextureSampler::Init(const ShapeModule& module)
{
    pixels = nullptr;
    if (!module.HasTexturePixels())
        return;
    pixels = reinterpret_cast<const uint32_t*>(module.GetTexturePixels());
    width = module.GetTextureWidth();
    height = module.GetTextureHeight();
    clipChannel = module.textureClipChannel;
    // Scaled for comparison with a byte: 0.5 becomes 128. At 1 it is 256, above any byte, so every
    // texel is clipped; at 0 none is.
    clipThreshold = int32_t(module.textureClipThreshold * 256.0f);
    colourAffects = module.textureColorAffectsParticles;
    alphaAffects = module.textureAlphaAffectsParticles;
    bilinear = module.textureBilinearFiltering;
}

void ShapeTextureSampler::Fetch4(const float u[4], const float v[4], uint32_t out[4]) const
{
    for (int k = 0; k < 4; ++k)
    {
        // The cap keeps a coordinate of 1 inside the last texel: 0.9999 × 64 is 63.99.
        float xf = std::min(u[k], 0.9999f) * float(width), yf = std::min(v[k], 0.9999f) * float(height);
        // Texel centres lie at half steps, so the shift makes x and y the lower of the two
        // neighbours to mix.
        if (bilinear)
            xf = std::max(xf - 0.5f, 0.0f), yf = std::max(yf - 0.5f, 0.0f);
        const int32_t x = std::clamp(int32_t(xf), int32_t(0), width - 1);
        const int32_t y = std::clamp(int32_t(yf), int32_t(0), height - 1);
        uint32_t texel = pixels[size_t(x) + size_t(width) * size_t(y)];
        if (bilinear)
        {
            const int32_t fx = int32_t((xf - float(x)) * 255.0f), fy = int32_t((yf - float(y)) * 255.0f);
            // At the border the neighbour is the edge texel itself; nothing wraps to the other
            // side.
            const int32_t x1 = std::min(x + 1, width - 1), y1 = std::min(y + 1, height - 1);
            auto at = [this](int32_t px, int32_t py) { return pixels[size_t(px) + size_t(width) * size_t(py)]; };
            auto lerp = [](uint32_t a, uint32_t b, int32_t f)
            {
                uint32_t result = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const int32_t ca = int32_t((a >> shift) & 0xFFu), cb = int32_t((b >> shift) & 0xFFu);
                    // Floor rounds down for negative differences too, where a cast would round
                    // towards zero. From 100 to 50 with f = 128 gives 100 - 25 = 75.
                    const int32_t mixed = ca + int32_t(Floor(float((cb - ca) * f) / 256.0f));
                    result |= uint32_t(mixed & 0xFF) << shift;
                }
                return result;
            };
            texel = lerp(lerp(at(x, y), at(x1, y), fx), lerp(at(x, y1), at(x1, y1), fx), fy);
        }
        // The test reads the chosen channel before the switches below overwrite it, so clipping
        // works even if alpha is set not to affect particles. A clipped texel keeps its colour and
        // loses its alpha.
        if (int32_t((texel >> (8 * clipChannel)) & 0xFFu) < clipThreshold)
            texel &= 0x00FFFFFFu;
        else
        {
            // 255 is neutral in the later product, so channels that must not matter are filled
            // with it.
            if (!colourAffects)
                texel |= 0x00FFFFFFu;
            if (!alphaAffects)
                texel |= 0xFF000000u;
        }
        out[k] = texel;
    }
}

// Multiplies four texels into the particles' colours, with the same rounding as MultiplyColour.
void ShapeTextureSampler::Apply4(ParticleBuffer& buffer, size_t group, const float u[4], const float v[4]) const
{
    uint32_t texels[4];
    Fetch4(u, v, texels);
    const size_t count = buffer.GetCount();
    uint32_t* colours = buffer.color.data();
    float* ages = buffer.agePercent.data();
    for (int k = 0; k < 4; ++k)
    {
        const size_t i = group + size_t(k);
        if (i >= count)
            break;
        uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const uint32_t x = ((colours[i] >> shift) & 0xFFu) * ((texels[k] >> shift) & 0xFFu);
            result |= (((x + 128u + ((x + 128u) >> 8)) >> 8) & 0xFFu) << shift;
        }
        colours[i] = result;
        // Needs a threshold above 0: without clipping, a transparent particle lives on.
        if (clipThreshold > 0 && (result >> 24) == 0)
            ages[i] = ParticleBuffer::kDeadAge;
    }
}

// The entry point: fills the particles from first to the buffer's end. They must already exist
// there with a starting position, since FinalizeParticles adds to it. A type in neither switch
// writes nothing.
void ShapeEmitters::Emit(ShapeModule& module, const ParticleSystemState& state, ParticleBuffer& buffer,
                         const EmissionTiming& timing, const Matrix4x4f& emission, size_t first, bool axisOfRotation,
                         size_t batchCount)
{
    // The generator is a reference to the module's own, so its state carries over to the next
    // call. The two requests are packed as bit 0 and bit 8.
    EmitContext c = {module,  module.m_Random, buffer, {}, BuildShapeMatrix(module, state.shapeScale), {}, first,
                     buffer.GetCount(), batchCount, timing,
                     uint16_t((module.alignToDirection ? 1u : 0u) | (axisOfRotation ? 0x100u : 0u))};
    for (int i = 0; i < 3; ++i)
        c.emissionAxes[i] = Vector3f(emission.Get(0, i), emission.Get(1, i), emission.Get(2, i));
    if (first >= c.count)
        return;
    // Meshes and sprites merge texels with their own colours, so they take a separate path and
    // return before the formula shapes.
    switch (module.type)
    {
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    case kShapeSprite:
    case kShapeSpriteRenderer:
        c.sampler.Init(module);
        EmitFromMesh(c, module.m_MeshSpawnPhase);
        return;
    default: break;
    }
    c.sampler.Init(module);
    switch (module.type)
    {
    case kShapeSphere:
    case kShapeHemisphere:
    case kShapeCone:
    case kShapeConeVolume:
    case kShapeCircle:
    // Arc, radius and mesh spawn have separate phase pairs; a routine must get the pair of the
    // parameter it walks.
    case kShapeDonut: ByMode<ArcRoutine>(module.arc.mode, c, module.m_ArcPhase); break;
    case kShapeLine: ByMode<LineRoutine>(module.radius.mode, c, module.m_RadiusPhase); break;
    case kShapeBox:
    case kShapeBoxShell:
    case kShapeBoxEdge: EmitBoxes(c); break;
    case kShapeRectangle: EmitRectangle(c, c.sampler.IsActive()); break;
    default: break;
    }
}

// Adds up a vertex's bone matrices by weight. Modes 1, 2 and 4 are the number of bones per vertex
// and read a fixed-size record by vertex index; other values read a table of variable length.
Matrix4x4f ShapeEmitters::BlendSkinMatrices(int32_t mode, const Matrix4x4f* bones, int32_t boneCount,
                                            const void* weights, uint32_t vertex)
{
    Matrix4x4f result;
    std::memset(result.m_Data, 0, sizeof(result.m_Data));
    auto add = [&](float w, int64_t bone)
    {
        // An index outside the pose adds nothing, and the remaining weights are not scaled up to
        // replace it.
        if (bone < 0 || bone >= boneCount)
            return;
        for (int e = 0; e < 16; ++e)
            result.m_Data[e] += w * bones[bone].m_Data[e];
    };
    const uint8_t* bytes = static_cast<const uint8_t*>(weights);
    switch (mode)
    {
    case 4:
    {
        BoneWeights4 b;
        std::memcpy(&b, bytes + size_t(vertex) * sizeof(b), sizeof(b));
        for (int k = 0; k < 4; ++k)
            add(b.weight[k], b.boneIndex[k]);
        break;
    }
    case 2:
    {
        BoneWeights2 b;
        std::memcpy(&b, bytes + size_t(vertex) * sizeof(b), sizeof(b));
        add(b.weight[0], b.boneIndex[0]);
        add(b.weight[1], b.boneIndex[1]);
        break;
    }
    case 1:
    {
        int32_t bone;
        std::memcpy(&bone, bytes + size_t(vertex) * sizeof(bone), sizeof(bone));
        // A single bone has no stored weight and counts in full.
        add(1.0f, bone);
        break;
    }
    default:
    {
        const uint32_t* words = static_cast<const uint32_t*>(weights);
        // The table begins with offsets into itself: words[vertex] and words[vertex + 1] bound
        // this vertex's entries, so one extra offset must follow the last vertex's. An entry holds
        // the weight in its high half and the bone in its low half: 0x80000003 is bone 3 at 32768
        // / 65535, about 0.5.
        for (uint32_t w = words[vertex]; w < words[vertex + 1]; ++w)
            add(float(words[w] >> 16) * (1.0f / 65535.0f), int64_t(words[w] & 0xFFFFu));
        break;
    }
    }
    return result;
}
