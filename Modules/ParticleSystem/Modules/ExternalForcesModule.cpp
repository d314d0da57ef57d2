/*
 * Collects wind zones and force fields into a job's source list, then turns that list into changes
 * of particle velocity. GatherForceSources copies what the update needs from the scene and takes a
 * count on each field's settings block. Update reads only those records, and ReleaseForceSources
 * gives the counts back, so it must run after the last Update on the same job. Particles are
 * handled four at a time, and each source works on the velocity the previous one left. Positions
 * are read but not written here.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
// Each salt goes into PropertyRandom with the particle's seed, one per randomised property.
// Reusing one for two properties with the same output index would tie their random values
// together, and changing one alters what existing seeds produce.
constexpr uint32_t kMultiplierSalt = 0xE37A82FBu;
constexpr uint32_t kRandomAngleXSalt = 0xEEF627ABu;
constexpr uint32_t kRandomAngleZSalt = 0x89375938u;
constexpr uint32_t kDirectionSalt = 0x49CA3FC1u;
constexpr uint32_t kGravitySalt = 0xF04DBBABu;
constexpr uint32_t kRotationSpeedSalt = 0xBFB09356u;
constexpr uint32_t kRotationAttractionSalt = 0xA12A3ABAu;
constexpr uint32_t kVectorFieldSpeedSalt = 0x06539BFFu;
constexpr uint32_t kVectorFieldAttractionSalt = 0x011BBAF4u;
constexpr uint32_t kFieldDragSalt = 0x653AECF2u;

bool InLayerMask(uint32_t mask, const GameObject& gameObject)
{
    // The layer is cut to five bits so the shift stays below 32, since a larger shift of a 32-bit
    // value is undefined. Layer 5 tests bit 0x20.
    return (mask & (1u << (gameObject.GetLayer() & 31u))) != 0;
}

// A field on an active game object, or null.
GameObject* ActiveGameObject(const ParticleSystemForceField& field)
{
    GameObject* gameObject = field.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() ? gameObject : nullptr;
}

// The pulsed strength of a zone at a time since the scene loaded.
float WindStrength(const IWindZone& zone, float windTime)
{
    // Three cosines at unrelated rates make an uneven pulse, and 0.333 brings their sum back to
    // about -1 to 1. At time 0 all three are 1, so the pulse is 0.999: main 2 with magnitude 0.5
    // gives 2 * 1.4995 = 2.999.
    const float theta = (windTime * kPi) * zone.GetWindPulseFrequency();
    const float pulse = ((std::cos(theta) + std::cos(0.375f * theta)) + std::cos(0.05f * theta)) * 0.333f;
    return zone.GetWindMain() * (1.0f + pulse * zone.GetWindPulseMagnitude());
}

// Strictly inside: a sphere that only touches the box does not reach it.
bool SphereReachesBox(const Vector3f& centre, float radius, const Vector3f& boxCentre, const Vector3f& extent)
{
    // Sums the squared distance from the sphere's centre to the nearest point of the box; extent
    // is half the box size. With the centre 5 away on x and an extent of 3, the gap is 2, so a
    // radius of 2 fails (4 > 4) and 2.1 passes.
    float e2 = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float e = std::max(std::fabs(centre[a] - boxCentre[a]) - extent[a], 0.0f);
        e2 += e * e;
    }
    return radius * radius > e2;
}

// Evaluates the module's multiplier for particles i to i + 3. Age is stored as a percentage and
// curves take a fraction, so 25 becomes 0.25.
void Multiplier(const MinMaxCurve& curve, const ParticleBuffer& buffer, size_t i, float m[4])
{
    float t[4], r[4];
    for (int k = 0; k < 4; ++k)
        t[k] = buffer.agePercent[i + k] * 0.01f;
    PropertyRandom(buffer.randomSeed.data() + i, kMultiplierSalt, 1, r);
    EvaluateMinMaxCurve4(curve, t, r, m);
}

Vector3f Normalized(const Vector3f& v)
{
    // The test is on the squared length, so vectors shorter than about 1e-15 give zero instead of
    // a division by zero. Callers rely on this for particles exactly at a field's centre or on its
    // axis.
    const float q = Dot(v, v);
    return q > 1e-30f ? v / std::sqrt(q) : Vector3f(0.0f, 0.0f, 0.0f);
}

float ParticleLargestSize(const ParticleBuffer& buffer, size_t i)
{
    // Uses the animated size where the buffer has one, otherwise the size at birth. The y and z
    // arrays are read only when has3DSize is set; without it the x array alone gives the size.
    const ParticleFloats* size = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    float z0 = size[0][i];
    if (buffer.has3DSize)
        z0 = std::max(z0, std::max(size[1][i], size[2][i]));
    return z0;
}

void ApplyDirectionalWind(ParticleBuffer& buffer, size_t first, size_t end, const Vector3f& direction,
                          const float strengthStep[4], const MinMaxCurve& multiplier)
{
    // Whole groups of four are written even when end falls inside one: from 0 to 6, slots 6 and 7
    // change too, so the arrays need room up to the end of the last group. The other loops here
    // step the same way.
    for (size_t i = first; i < end; i += 4)
    {
        float m[4];
        Multiplier(multiplier, buffer, i, m);
        // Position plays no part, so all particles get the same direction. The strength already
        // includes the lane's time step: strength 3, step 0.02 and multiplier 0.5 add 0.03 times
        // the direction, whose length is used as passed in.
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a)
                buffer.velocity[a][i + k] += direction[a] * strengthStep[k] * m[k];
    }
}

void ApplySphericalWind(ParticleBuffer& buffer, size_t first, size_t end, const Vector3f& centre,
                        const float strengthStep[4], const MinMaxCurve& multiplier, float radius)
{
    // The radius must not be zero; Update checks that before calling.
    const float invRadius = 1.0f / radius;
    for (size_t i = first; i < end; i += 4)
    {
        float m[4];
        Multiplier(multiplier, buffer, i, m);
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f v = Vector3f(buffer.position[0][i + k], buffer.position[1][i + k],
                                        buffer.position[2][i + k]) - centre;
            // A particle exactly on the centre has no outward direction, so it gets a zero vector
            // and no push, although the falloff is at its strongest there.
            const float q = Dot(v, v);
            const float length = std::sqrt(q);
            const Vector3f u = q > 1e-30f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
            // The push fades with the square of the distance and ends at the radius. With radius
            // 10, a particle at distance 5 gets 1 - 0.25 = 0.75 of the strength, and one at 10 or
            // beyond gets 0 because of the clamp.
            const float f = std::clamp(length * invRadius, 0.0f, 1.0f);
            const float push = strengthStep[k] * (1.0f - f * f) * m[k];
            for (int a = 0; a < 3; ++a)
                buffer.velocity[a][i + k] += u[a] * push;
        }
    }
}

// Distance and outside test of a field-local point, one instance per shape.
template <int Shape> bool OutsideShape(const Vector3f& p, float halfLength, float& d)
{
    // The distance measure gives the range its shape. The largest coordinate makes cubic shells,
    // the distance from the y axis makes tubes, and the plain length makes spheres for both sphere
    // and hemisphere. Point (3, 4, 0) is at distance 4 in a box, 3 in a cylinder and 5 in a
    // sphere.
    if (Shape == kForceFieldBox)
        d = std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z)));
    else if (Shape == kForceFieldCylinder)
        d = std::sqrt(p.x * p.x + p.z * p.z);
    else
        d = std::sqrt(Dot(p, p));
    // The hemisphere is the half with y at or above zero, so a point on the flat face still counts
    // as inside.
    if (Shape == kForceFieldHemisphere)
        return p.y < 0.0f;
    // The cylinder's caps are excluded: with a half length of 2, y = 2 is outside and y = 1.99 is
    // inside.
    if (Shape == kForceFieldCylinder)
        return std::fabs(p.y) >= halfLength;
    // Sphere and box have no limit besides the start and end range, which the caller tests on d.
    return false;
}

// The curve at four range fractions, zero for outside elements.
void FieldCurve(const MinMaxCurve& curve, const ParticleBuffer& buffer, size_t i, uint32_t salt, int output,
                const float t[4], const bool outside[4], float out[4])
{
    float r[4];
    PropertyRandom(buffer.randomSeed.data() + i, salt, output, r);
    EvaluateMinMaxCurve4(curve, t, r, out);
    // Zero is the neutral value for the effects that use these results: no acceleration, no pull,
    // no blend towards a target, no drag. The lanes can therefore run together without a test for
    // each particle.
    for (int k = 0; k < 4; ++k)
        if (outside[k])
            out[k] = 0.0f;
}

template <int Shape>
void ApplyForceField(ParticleBuffer& buffer, size_t first, size_t end, const Matrix4x4f& fieldFromSimulation,
                     const Matrix4x4f& simulationFromField, const ParticleSystemForceFieldParameters& p,
                     const float dt[4], const MinMaxCurve& multiplier)
{
    // An end range of zero encloses no volume, and leaving here keeps the divisions by it below
    // from producing infinities.
    if (p.m_EndRange == 0.0f)
        return;
    const float invEnd = 1.0f / p.m_EndRange;
    const float startRatio = p.m_StartRange / p.m_EndRange;
    // A shell of no width has no inside to spread over: its fraction is 0 rather than infinity times 0.
    const float width = p.m_EndRange - p.m_StartRange;
    const float rangeRatio = width != 0.0f ? p.m_EndRange / width : 0.0f;
    // The gravity focus picks a distance between start and end range: start 2, end 6 and focus 0.5
    // give 4. Particles are drawn to the shell at that distance, and to the centre only when it is
    // 0.
    const float focusDistance = p.m_StartRange + width * p.m_GravityFocus;
    // Randomness is scaled to a full turn and later centred on zero. With randomness 1, a draw of
    // 0 becomes -pi and a draw of 0.75 becomes pi / 2.
    const float kx = 2.0f * kPi * p.m_RotationRandomness.x;
    const float kz = 2.0f * kPi * p.m_RotationRandomness.y;
    const bool randomTurn = kx > 1e-6f || kz > 1e-6f;
    const float halfLength = p.m_Length * 0.5f;
    const float voxelScale = 0.5f / p.m_EndRange;
    // A zero scalar switches an effect off before its curves and random values are evaluated. One
    // non-zero axis is enough to run the direction step for all three.
    const bool direction = p.m_DirectionCurveX.scalar != 0.0f || p.m_DirectionCurveY.scalar != 0.0f ||
                           p.m_DirectionCurveZ.scalar != 0.0f;
    const bool gravity = p.m_GravityCurve.scalar != 0.0f;
    // Rotation needs both scalars. A speed of zero turns the effect off instead of braking
    // particles towards rest.
    const bool rotation = p.m_RotationSpeedCurve.scalar != 0.0f && p.m_RotationAttractionCurve.scalar != 0.0f;
    // The voxels must be present because the lookup clamps to size - 1 and has no valid index in
    // an empty grid. Unlike rotation, a speed of zero does not turn this effect off: the target is
    // then zero and the attraction slows the particle.
    const bool vectorField = !p.voxels.empty() && p.m_VectorFieldAttractionCurve.scalar > 0.0f;
    const bool drag = p.m_DragCurve.scalar != 0.0f;

    for (size_t i = first; i < end; i += 4)
    {
        float m[4];
        Multiplier(multiplier, buffer, i, m);
        Vector3f local[4], turned[4];
        float rows[4][9];
        float d[4], t[4];
        bool outside[4];
        int inside = 0;
        // The defaults are the sine and cosine of angle zero, so the rows built below form an
        // identity matrix when no random turn is used.
        float sx[4] = {0, 0, 0, 0}, cx[4] = {1, 1, 1, 1}, sz[4] = {0, 0, 0, 0}, cz[4] = {1, 1, 1, 1};
        if (randomTurn)
        {
            float ax[4], az[4];
            PropertyRandom(buffer.randomSeed.data() + i, kRandomAngleXSalt, 1, ax);
            PropertyRandom(buffer.randomSeed.data() + i, kRandomAngleZSalt, 1, az);
            for (int k = 0; k < 4; ++k)
            {
                // The angles come from the particle's seed and the field's randomness, so a
                // particle keeps the same turn from one step to the next while those stay
                // unchanged.
                ax[k] = kx * (ax[k] - 0.5f);
                az[k] = kz * (az[k] - 0.5f);
            }
            FastSinCos(ax, sx, cx);
            FastSinCos(az, sz, cz);
        }
        for (int k = 0; k < 4; ++k)
        {
            local[k] = fieldFromSimulation.MultiplyPoint3(
                Vector3f(buffer.position[0][i + k], buffer.position[1][i + k], buffer.position[2][i + k]));
            // Rows of Rx(ax) Rz(az).
            float* R = rows[k];
            R[0] = cz[k], R[1] = -sz[k], R[2] = 0.0f;
            R[3] = cx[k] * sz[k], R[4] = cx[k] * cz[k], R[5] = -sx[k];
            R[6] = sx[k] * sz[k], R[7] = sx[k] * cz[k], R[8] = cx[k];
            const Vector3f& q = local[k];
            // Each particle sees the field turned by its own angles. The turned point is used for
            // the shape test, the gravity and rotation directions and the voxel lookup, so a
            // hemisphere, cylinder or box is in effect tilted differently for each particle.
            turned[k] = randomTurn ? Vector3f(R[0] * q.x + R[1] * q.y + R[2] * q.z, R[3] * q.x + R[4] * q.y + R[5] * q.z,
                                              R[6] * q.x + R[7] * q.y + R[8] * q.z)
                                   : q;
            const bool shapeOutside = OutsideShape<Shape>(turned[k], halfLength, d[k]);
            // Both ends of the range belong to the field: with start 2 and end 6, distances 2 and
            // 6 are inside and 1.9 is outside. A not-a-number distance fails both comparisons, so
            // it isn't rejected here.
            outside[k] = shapeOutside || d[k] > p.m_EndRange || d[k] < p.m_StartRange;
            inside += outside[k] ? 0 : 1;
            // Gives the position across the shell, 0 at the start range and 1 at the end range, as
            // the time for the field's curves. Start 2, end 6 and distance 3 give (0.5 - 0.333) *
            // 1.5 = 0.25. Points inside the start range are held at 0.
            t[k] = std::max((std::min(d[k], p.m_EndRange) * invEnd - startRatio) * rangeRatio, 0.0f);
        }
        // With all four particles outside there is nothing to change, so the curve evaluations
        // below are skipped.
        if (inside == 0)
            continue;
        // Field-local vectors back through the particle's turn (Rᵀ), then into simulation space.
        auto toSimulation = [&](int k, const Vector3f& v) {
            // The turn is a pure rotation, so its transpose is its inverse. Reading the rows as
            // columns undoes it without a matrix inversion.
            const float* R = rows[k];
            const Vector3f back = randomTurn ? Vector3f(R[0] * v.x + R[3] * v.y + R[6] * v.z,
                                                        R[1] * v.x + R[4] * v.y + R[7] * v.z,
                                                        R[2] * v.x + R[5] * v.y + R[8] * v.z)
                                             : v;
            return simulationFromField.MultiplyVector3(back);
        };
        // Reads the velocity afresh on each call, so an effect sees what the earlier ones wrote.
        // The order of the blocks below is therefore part of the result.
        auto velocityOf = [&](int k) {
            return Vector3f(buffer.velocity[0][i + k], buffer.velocity[1][i + k], buffer.velocity[2][i + k]);
        };
        auto setVelocity = [&](int k, const Vector3f& v) {
            for (int a = 0; a < 3; ++a)
                buffer.velocity[a][i + k] = v[a];
        };
        // Direction is an acceleration along the field's own axes, so it goes to simulation space
        // without undoing the particle's random turn. The three axes share one salt and differ by
        // output index, which gives each its own random value.
        if (direction)
        {
            float x[4], y[4], z[4];
            FieldCurve(p.m_DirectionCurveX, buffer, i, kDirectionSalt, 1, t, outside, x);
            FieldCurve(p.m_DirectionCurveY, buffer, i, kDirectionSalt, 2, t, outside, y);
            FieldCurve(p.m_DirectionCurveZ, buffer, i, kDirectionSalt, 3, t, outside, z);
            for (int k = 0; k < 4; ++k)
                setVelocity(k, velocityOf(k) +
                                   simulationFromField.MultiplyVector3(Vector3f(x[k], y[k], z[k])) * (m[k] * dt[k]));
        }
        if (gravity)
        {
            float g[4];
            FieldCurve(p.m_GravityCurve, buffer, i, kGravitySalt, 1, t, outside, g);
            for (int k = 0; k < 4; ++k)
            {
                const Vector3f& q = turned[k];
                // A cylinder pulls towards its axis rather than its centre, so the part along y is
                // dropped.
                const Vector3f pull = Shape == kForceFieldCylinder ? Vector3f(q.x, 0.0f, q.z) : q;
                Vector3f u = Normalized(toSimulation(k, pull));
                // u points outward and the minus sign below makes a positive gravity pull inward.
                // Nearer than the focus distance the direction flips, so particles go outward to
                // the focus: with focus 4, one at 3 is pushed out and one at 5 is pulled in.
                if (focusDistance > d[k])
                    u = -u;
                setVelocity(k, velocityOf(k) + u * (-m[k] * g[k]));
            }
        }
        if (rotation)
        {
            float speed[4], attraction[4];
            FieldCurve(p.m_RotationSpeedCurve, buffer, i, kRotationSpeedSalt, 1, t, outside, speed);
            FieldCurve(p.m_RotationAttractionCurve, buffer, i, kRotationAttractionSalt, 1, t, outside, attraction);
            for (int k = 0; k < 4; ++k)
            {
                // The vector (z, 0, -x) is at right angles to the radius, so particles circle the
                // field's y axis. On the axis it is zero, and the blend below then only slows the
                // particle.
                const Vector3f tangent = Normalized(toSimulation(k, Vector3f(turned[k].z, 0.0f, -turned[k].x)));
                const Vector3f v = velocityOf(k);
                // Moves the velocity part of the way to the target, and the multiplier scales both
                // the target speed and the blend. At rest with multiplier 0.5, speed 4 and
                // attraction 0.5, the target is 2 and the blend 0.25, so the particle gains 0.5
                // along the tangent.
                setVelocity(k, v + (tangent * (m[k] * speed[k]) - v) * (m[k] * attraction[k]));
            }
        }
        if (vectorField)
        {
            float speed[4], attraction[4];
            FieldCurve(p.m_VectorFieldSpeedCurve, buffer, i, kVectorFieldSpeedSalt, 1, t, outside, speed);
            FieldCurve(p.m_VectorFieldAttractionCurve, buffer, i, kVectorFieldAttractionSalt, 1, t, outside,
                       attraction);
            const int W = p.voxelWidth, H = p.voxelHeight, D = p.voxelDepth;
            auto cell = [voxelScale](float c, int n) {
                // Maps -end range to +end range onto the texels of one axis. With end range 2 and
                // 8 texels, a coordinate of 1 gives (0.25 + 0.5) * 8 = 6, while 2 gives 8 and is
                // held at 7, the last valid index.
                const float f = std::trunc((voxelScale * c + 0.5f) * float(n));
                // Not-a-number and far points land on the nearest border texel.
                return f >= 0.0f ? int(std::min(f, float(n - 1))) : 0;
            };
            for (int k = 0; k < 4; ++k)
            {
                if (outside[k])
                    continue;
                const Vector3f& q = turned[k];
                // Texels are stored with x running fastest, then y, then z. In a 4 by 4 by 4 grid,
                // cell (1, 2, 3) is index 1 + 8 + 48 = 57.
                const size_t index = size_t(cell(q.x, W)) + size_t(W) * size_t(cell(q.y, H)) +
                                     size_t(W) * size_t(H) * size_t(cell(q.z, D));
                const ColorRGBAf& texel = p.voxels[index];
                // Red, green and blue are used directly as the x, y and z of a vector in field
                // space; alpha is ignored.
                const Vector3f target = simulationFromField.MultiplyVector3(Vector3f(texel.r, texel.g, texel.b));
                const Vector3f v = velocityOf(k);
                setVelocity(k, v + (target * speed[k] - v) * (m[k] * attraction[k]));
            }
        }
        // Drag comes last, so it slows the velocity that the other effects of this field have
        // produced.
        if (drag)
        {
            float amount[4];
            FieldCurve(p.m_DragCurve, buffer, i, kFieldDragSalt, 1, t, outside, amount);
            for (int k = 0; k < 4; ++k)
            {
                const Vector3f animated(buffer.animatedVelocity[0][i + k], buffer.animatedVelocity[1][i + k],
                                        buffer.animatedVelocity[2][i + k]);
                // Drag acts on the full motion, the stored velocity plus the animated one. The
                // animated part is taken off again before storing, since only the sum is meant to
                // slow down.
                const Vector3f w = velocityOf(k) + animated;
                const float S = std::sqrt(Dot(w, w));
                float a = amount[k];
                if (p.m_MultiplyDragByParticleSize)
                {
                    // Size scaling uses the area of a disc as wide as the particle's largest size:
                    // size 2 gives a half of 1 and a factor of pi.
                    const float half = ParticleLargestSize(buffer, i + k) * 0.5f;
                    a *= half * (half * kPi);
                }
                if (p.m_MultiplyDragByParticleVelocity)
                    a *= S * S;
                // Drag lowers the speed without reversing it, because the result stops at zero.
                // Speed 5, step 0.1, multiplier 1 and drag 20 leave 3, so the total velocity is
                // scaled by 0.6.
                const float slowed = std::max(S - dt[k] * m[k] * a, 0.0f);
                // A total speed near zero can't be divided by. Storing the negated animated
                // velocity makes the sum exactly zero instead.
                setVelocity(k, S > 1e-15f ? w * (slowed / S) - animated : -animated);
            }
        }
    }
}

typedef void (*ForceFieldStep)(ParticleBuffer&, size_t, size_t, const Matrix4x4f&, const Matrix4x4f&,
                               const ParticleSystemForceFieldParameters&, const float*, const MinMaxCurve&);
// Update indexes this table with the source's shape, so each entry must sit at the index equal to
// its shape value. A new shape needs an entry here and a wider range check in Update.
const ForceFieldStep kForceFieldSteps[4] = {&ApplyForceField<kForceFieldSphere>, &ApplyForceField<kForceFieldHemisphere>,
                                            &ApplyForceField<kForceFieldCylinder>, &ApplyForceField<kForceFieldBox>};

// The particle bounds in world space; false while nothing was measured, and then every source is applied.
bool WorldBounds(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, Vector3f& centre,
                 Vector3f& extent)
{
    const Vector3f lo = state.boundsMin, hi = state.boundsMax;
    // Written as a negated test so that not-a-number bounds count as unmeasured, just like a
    // minimum above its maximum.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
        return false;
    ParticleSystem::GetBoundsCenterExtents(settings, state, centre, extent);
    return true;
}
} // namespace

ExternalForcesModule::ExternalForcesModule(MemLabelId label)
    : multiplierCurve(kMemParticles), influenceFilter(kFilterLayerMask), influenceMask{~0u}, influenceList(label)
{
    Reset();
}

void ExternalForcesModule::Reset()
{
    // The defaults leave the module off, with a neutral multiplier of 1 and all layer bits set, so
    // once enabled it responds to sources on any layer.
    enabled = false;
    multiplierCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    influenceFilter = kFilterLayerMask;
    influenceMask.m_Bits = ~0u;
    influenceList.clear();
}

void ExternalForcesModule::GatherForceSources(ParticleSystemUpdateJobData& job) const
{
    TimeManager* time = GetTimeManagerPtr();
    // Wind pulses on the time since the last scene load, as the wind zones do.
    job.windTime = time != nullptr ? float(time->GetCurTime() + time->GetSceneLoadOffset()) : 0.0f;
    // New records are appended to whatever the job already holds. Gathering twice without
    // ReleaseForceSources in between would apply the sources twice.
    job.externalForceSources.reserve(job.externalForceSources.size() + influenceList.size());
    const uint32_t mask = influenceMask.m_Bits;
    // Wind zones can be chosen only by layer, so the pure list filter leaves them out altogether.
    // An empty mask can't match anything and skips both searches.
    if (influenceFilter != kFilterList && mask != 0)
    {
        if (IWind* wind = GetIWind())
        {
            const WindZoneListNode& root = wind->GetActiveWindZones();
            // The active zones form a ring with the root as its marker, not a zone itself; coming
            // back to the root ends the walk.
            for (const WindZoneListNode* node = root.next; node != nullptr && node != &root; node = node->next)
            {
                const IWindZone* zone = node->zone;
                if (zone == nullptr || (zone->GetLayerMask() & mask) == 0 || !zone->IsActive())
                    continue;
                ExternalForceSource source;
                source.transform = zone->GetLocalToWorldMatrix();
                source.shape = ExternalForceSource::kWindZone;
                source.windMode = uint16_t(zone->GetMode());
                // The pulse is evaluated once here, so all particles in the update see the same
                // wind strength, and the job needs no access to the zone.
                source.windStrength = WindStrength(*zone, job.windTime);
                source.windRadius = zone->GetRadius();
                // Wind records hold no settings block and therefore no count to give back.
                source.parameters = nullptr;
                job.externalForceSources.push_back(source);
            }
        }
        if (ParticleSystemForceFieldManager* manager = GetParticleSystemForceFieldManagerPtr())
            for (ParticleSystemForceField* field : manager->GetFields())
            {
                const GameObject* gameObject = ActiveGameObject(*field);
                if (gameObject != nullptr && InLayerMask(mask, *gameObject))
                    AddForceFieldSource(*field, job);
            }
    }
    if (influenceFilter == kFilterLayerMask)
        return;
    // The set drops duplicates, so a field listed twice acts once. Sources are then added in the
    // set's order, not the list's.
    core::hash_set<ParticleSystemForceField*> listed;
    for (const PPtr<ParticleSystemForceField>& reference : influenceList)
    {
        ParticleSystemForceField* field = reference;
        const GameObject* gameObject = field != nullptr ? ActiveGameObject(*field) : nullptr;
        if (gameObject == nullptr)
            continue;
        // The layer pass already took a field whose layer is in the mask.
        if (influenceFilter == kFilterLayerMaskAndList && InLayerMask(mask, *gameObject))
            continue;
        listed.insert(field);
    }
    for (ParticleSystemForceField* field : listed)
        AddForceFieldSource(*field, job);
}

void ExternalForcesModule::AddForceFieldSource(ParticleSystemForceField& field, ParticleSystemUpdateJobData& job)
{
    const ParticleSystemForceFieldParameters* current = &field.GetParameters();
    const int32_t texture = current->m_VectorField.GetInstanceID();
    // Compares texture ids, so the voxels are read again only when another texture is assigned.
    // Changes to the pixels of the same texture are not noticed here.
    if (current->cachedVectorField != texture)
    {
        // Earlier job records may still hold the current block, so the new voxels go into the
        // block returned by UnshareParameters. From here on current is out of date until it is set
        // to that block below.
        ParticleSystemForceFieldParameters& p = field.UnshareParameters();
        // Stored before the pixels are read, so a texture that can't be read is tried once and not
        // again on each update.
        p.cachedVectorField = texture;
        p.voxels.clear();
        p.voxelWidth = p.voxelHeight = p.voxelDepth = 0;
        if (Texture3D* volume = p.m_VectorField)
        {
            const int32_t W = volume->GetDataWidth(), H = volume->GetDataHeight(), D = volume->GetDepth();
            // Without a texture or with an empty dimension the voxels stay empty, and
            // ApplyForceField then skips the vector field.
            if (W > 0 && H > 0 && D > 0)
            {
                p.voxels.resize_initialized(size_t(W) * size_t(H) * size_t(D), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
                // Unreadable pixels leave zero vectors.
                if (!volume->GetPixels(p.voxels.data(), 0))
                    std::fill(p.voxels.begin(), p.voxels.end(), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
                p.voxelWidth = W;
                p.voxelHeight = H;
                p.voxelDepth = D;
            }
        }
        current = &p;
    }
    // The block may be shared with other records, so it is treated as read-only from here on; the
    // non-const access serves to take the count.
    ParticleSystemForceFieldParameters& p = const_cast<ParticleSystemForceFieldParameters&>(*current);
    ExternalForceSource source;
    const GameObject* gameObject = field.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        source.transform = transform->GetLocalToWorldMatrix();
    else
        source.transform.SetIdentity();
    source.shape = int16_t(p.m_Shape);
    source.windMode = 0;
    source.windStrength = 0.0f;
    source.windRadius = 0.0f;
    source.parameters = &p;
    // This count keeps the block alive while the job holds a raw pointer to it, even if the field
    // changes or goes away. ReleaseForceSources gives it back, once per record.
    p.Retain();
    job.externalForceSources.push_back(source);
}

void ExternalForcesModule::ReleaseForceSources(ParticleSystemUpdateJobData& job)
{
    // The test mirrors how the records were made: field records took a count, wind records did
    // not.
    for (const ExternalForceSource& source : job.externalForceSources)
        if (source.shape != ExternalForceSource::kWindZone && source.parameters != nullptr)
            source.parameters->Release();
    // Emptying the list after the counts are dropped makes a second call harmless and leaves no
    // pointer to a block that may be gone.
    if (!job.externalForceSources.empty())
        job.externalForceSources.clear();
}

void ExternalForcesModule::Update(const ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                  size_t end, const float dt[4]) const
{
    if (multiplierCurve.scalar <= 0.0f || job.externalForceSources.empty() || first >= end)
        return;
    const ParticleSystemState& state = *job.state;
    // Particles simulated in world space need no conversion, so both matrices become the identity.
    const bool worldSpace = job.settings->moveWithTransform == 1;
    const Matrix4x4f& toSimulation = worldSpace ? Matrix4x4f::identity : state.inverseSimulationMatrix;
    const Matrix4x4f& fromSimulation = worldSpace ? Matrix4x4f::identity : state.simulationMatrix;
    Vector3f boundsCentre, boundsExtent;
    // The bounds are in world space, as are the source transforms, so the reach tests compare them
    // directly before anything is converted to simulation space.
    const bool bounded = WorldBounds(*job.settings, state, boundsCentre, boundsExtent);
    auto reaches = [&](const Vector3f& centre, float radius) {
        return !bounded || SphereReachesBox(centre, radius, boundsCentre, boundsExtent);
    };
    // Attraction and drag depend on the current velocity, so the order of the sources affects the
    // result.
    for (const ExternalForceSource& source : job.externalForceSources)
    {
        const Vector3f position = source.transform.GetPosition();
        if (source.shape == ExternalForceSource::kWindZone)
        {
            float strengthStep[4];
            for (int k = 0; k < 4; ++k)
                strengthStep[k] = dt[k] * source.windStrength;
            // Directional wind has no position and skips the reach test. For spherical wind the
            // radius needs its own check, because without measured bounds the reach test passes
            // for any radius and zero would then be divided by.
            if (source.windMode == 0)
                ApplyDirectionalWind(buffer, first, end, toSimulation.MultiplyVector3(source.transform.GetAxisZ()),
                                     strengthStep, multiplierCurve);
            // A zone of no radius reaches nothing.
            else if (source.windMode == 1 && reaches(position, source.windRadius) && source.windRadius > 0.0f)
                ApplySphericalWind(buffer, first, end, toSimulation.MultiplyPoint3(position), strengthStep,
                                   multiplierCurve, source.windRadius);
            continue;
        }
        // This also guards the table lookup below, which is indexed by the shape without a further
        // check.
        if (source.shape < kForceFieldSphere || source.shape > kForceFieldBox || source.parameters == nullptr)
            continue;
        // A field squashed flat has no inside: skipped rather than folding every particle onto its centre.
        Matrix4x4f inverse;
        if (!source.transform.InvertAffine(inverse))
            continue;
        const ParticleSystemForceFieldParameters& p = *source.parameters;
        const Vector3f s(Magnitude(source.transform.GetAxisX()), Magnitude(source.transform.GetAxisY()),
                         Magnitude(source.transform.GetAxisZ()));
        if (!reaches(position, std::max(s.x, std::max(s.y, s.z)) * p.m_EndRange))
            continue;
        Matrix4x4f fieldFromSimulation, simulationFromField;
        // Leads from simulation space through world space into the field's own space, where ranges
        // and shapes are tested. The matrix after it goes the opposite way, for the resulting
        // vectors.
        MultiplyAffineMatrices(inverse, fromSimulation, fieldFromSimulation);
        MultiplyAffineMatrices(toSimulation, source.transform, simulationFromField);
        kForceFieldSteps[source.shape](buffer, first, end, fieldFromSimulation, simulationFromField, p, dt,
                                       multiplierCurve);
    }
}
