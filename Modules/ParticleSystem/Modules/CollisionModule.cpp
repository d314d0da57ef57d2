/*
 * Turns one time step of a range of particles into a list of hits and then applies that list to
 * the particles. PreparePlanes and PlanesToSimulationSpace must run before Update, because they
 * leave the planes in the job's scratch and create the cache that Update only looks up. Update
 * gathers the frame's inputs into a Context, FindCollisions fills the hit list from planes,
 * physics queries or cached answers, and ApplyCollisions bounces, ages and reports. Positions are
 * already advanced when Update sees them, so the start of a step is found by subtracting velocity
 * times step. Contact points and normals reach ApplyCollisions in simulation space, whichever
 * source produced them.
 */
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CityHash.h"

#include <cmath>
#include <cstring>

namespace
{
// Steps shorter than this are skipped by the plane test.
constexpr float kMinStep = 1e-6f;
// Squared lengths at or below this count as zero, which keeps the divisions by a square root away
// from zero.
constexpr float kTinySquare = 1e-30f;

Vector3f ParticlePosition(const ParticleBuffer& buffer, size_t i)
{
    return Vector3f(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
}

// The velocity the particle moves with: its own and the animated part, scaled by its speed modifier.
Vector3f MovingVelocity(const ParticleBuffer& buffer, size_t i)
{
    // ApplyCollisions undoes exactly this sum and scale when it writes a velocity back, so the two
    // must change together.
    Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i], buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
               buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
    if (buffer.hasSpeedModifier)
        v *= buffer.speedModifier[i];
    return v;
}

// Largest axis for particles with a 3D size, so the collision sphere encloses the longest side.
// The value acts as a diameter: callers multiply it by radiusFactor, which already holds the half.
float ParticleSize(const ParticleBuffer& buffer, size_t i)
{
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    if (buffer.has3DSize)
        return std::max({sizes[0][i], sizes[1][i], sizes[2][i]});
    return sizes[0][i];
}

// (n, d) scaled so that n has unit length; d by the same factor.
void NormalizePlane(Vector3f& n, float& d)
{
    // Receives one over the old length, so that d can follow n. The plane tests compare n·p + d
    // directly with a radius, which is a true distance only while n is a unit vector.
    float reciprocal = 0.0f;
    n = NormalizeRobust(n, reciprocal, 1e-5f);
    d *= reciprocal;
}
} // namespace

// Insert and Find must pass the same space and the same v, or equal places give different keys.
// With v = 0.5, the point (1.2, 3, -0.1) falls in cell (2, 1, -1); floor, unlike a cast, keeps
// -0.1 and 0.1 in different cells. v must not be zero.
uint64_t ParticleCollisionCache::Key(const Vector3f& p, const Vector3f& m, float v)
{
    // Cells are four times taller than wide.
    const int32_t cell[3] = {int32_t(std::floor(p.x / v)), int32_t(std::floor(p.y / (4.0f * v))),
                             int32_t(std::floor(p.z / v))};
    const uint64_t h = CityHash64(cell, sizeof(cell));
    const float ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
    // Six codes, one per signed main axis, so that opposite sides of a thin wall inside one cell
    // get separate entries. Ties go to x, then y; a zero movement gets code 1.
    uint64_t code;
    if (ax >= ay && ax >= az)
        code = m.x > 0.0f ? 0 : 1;
    else if (ay >= az)
        code = m.y > 0.0f ? 2 : 3;
    else
        code = m.z > 0.0f ? 4 : 5;
    return h ^ code;
}

// Everything one Update call shares between finding and applying hits. It lives on the stack and
// borrows all it points to. Of raycast and physics2D at most one is set, according to the
// collision mode, and a null cache means that each particle in the range is queried.
struct CollisionModule::Context
{
    ParticleSystemUpdateJobData& job;
    ParticleBuffer& buffer;
    size_t first;
    size_t end;
    // Four step lengths, one per lane of a group of four particles.
    const float* dt;
    bool worldSpace;
    // Half of radiusScale, turning a particle's size into its collision radius.
    float radiusFactor;
    ParticleCollisionCache* cache;
    IRaycast* raycast;
    IPhysics2D* physics2D;
    int32_t scene;
    ParticleCollisionParameters2D settings;
    // First particle to query when the cache is in use.
    int64_t cursor;

    // Lanes count from first, not from the start of the buffer: with first = 8, particle 13 uses
    // dt[1].
    float StepOf(size_t i) const { return dt[(i - first) & 3]; }
};

CollisionModule::CollisionModule(MemLabelId label)
    : dampen(label), bounce(label), energyLossOnCollision(label), m_Cache(nullptr)
{
    // Every generator as seeded with 0 until the system seeds its modules.
    m_Random.InitStateAll(0);
    Reset();
}

// The module owns the cache, which stays null until PreparePlanes has needed one.
CollisionModule::~CollisionModule()
{
    ZORVA_DELETE(m_Cache, kMemParticles);
}

// Leaves the plane references, the cache and the random state as they are. With dampen 0 and
// bounce 1 the default response is a pure mirror reflection that costs no lifetime.
void CollisionModule::Reset()
{
    enabled = false;
    type = kPlanes;
    collisionMode = kMode3D;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    dampen.Reset(MinMaxCurveMode::Scalar, 0.0f);
    bounce.Reset(MinMaxCurveMode::Scalar, 1.0f);
    energyLossOnCollision.Reset(MinMaxCurveMode::Scalar, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    maxCollisionShapes = 256;
    interiorCollisions = false;
    collidesWith.m_Bits = 0xFFFFFFFFu;
    quality = 0;
    voxelSize = 0.5f;
    collisionMessages = false;
}

void CollisionModule::SeedRandom(const ParticleSystemReadOnlyState& settings)
{
    m_Random.InitState(int32_t(settings.randomSeed));
}

void CollisionModule::PreparePlanes(ParticleSystemUpdateJobData& job)
{
    // Dropping the old planes first, before any early return, keeps planes of an earlier update
    // from surviving a change of type or the removal of the last transform.
    ReleasePlanes(job);
    if (m_Cache == nullptr && UsesCache())
        m_Cache = ZORVA_NEW(ParticleCollisionCache, kMemParticles)(kMemParticles);
    if (type != kPlanes)
        return;
    // Empty slots are squeezed out, so plane k in the scratch need not be slot k of the module.
    Transform* present[kPlaneCount];
    size_t count = 0;
    for (const PPtr<Transform>& plane : planes)
        if (Transform* transform = plane)
            present[count++] = transform;
    if (count == 0)
        return;
    // The scratch is sized in bytes and left uninitialised; the loop below fills each element.
    // GetPlanes later derives the count from this size.
    job.scratch.resize_uninitialized(count * sizeof(CollisionPlane));
    CollisionPlane* out = reinterpret_cast<CollisionPlane*>(job.scratch.data());
    for (size_t k = 0; k < count; ++k)
    {
        Vector3f p;
        Quaternionf q;
        present[k]->GetPositionAndRotation(p, q);
        // The plane faces along the transform's local y axis. From n·p + d = 0 at the transform's
        // position follows d = -n·p: facing up at height 3 gives d = -3.
        Vector3f n = RotateVectorByQuat(q, Vector3f(0.0f, 1.0f, 0.0f));
        float d = -Dot(n, p);
        NormalizePlane(n, d);
        out[k] = CollisionPlane{n, d, present[k]->GetInstanceID()};
    }
    job.scratchWords[0] = count;
}

// Rewrites the planes in place, so it must run once per PreparePlanes; a second call would
// transform them again. Systems that simulate in world space need no change.
void CollisionModule::PlanesToSimulationSpace(ParticleSystemUpdateJobData& job, const CollisionModule& module)
{
    if (module.type != kPlanes || job.settings->moveWithTransform == 1)
        return;
    size_t count = 0;
    CollisionPlane* planes = const_cast<CollisionPlane*>(GetPlanes(job, count));
    const Matrix4x4f& m = job.state->inverseSimulationMatrix;
    for (size_t k = 0; k < count; ++k)
    {
        CollisionPlane& plane = planes[k];
        Vector3f n = m.MultiplyVector3(plane.normal);
        // For a unit normal, -d times n is the plane's point nearest the origin: n = (0, 1, 0)
        // with d = -3 gives (0, 3, 0). Moving that point and the normal separately lets the
        // distance be rebuilt in the new space, where translation and scale would have made the
        // old one invalid.
        const Vector3f point = m.MultiplyPoint3(plane.normal * -plane.distance);
        const float length = Magnitude(n);
        // A matrix that collapses the normal yields the z axis instead of a division by nearly
        // zero.
        n = length > 1e-5f ? n / length : Vector3f(0.0f, 0.0f, 1.0f);
        float d = -Dot(point, n);
        NormalizePlane(n, d);
        plane.normal = n;
        plane.distance = d;
    }
}

void CollisionModule::ReleasePlanes(ParticleSystemUpdateJobData& job)
{
    // A record kept from update to update is written only when it holds planes.
    if (job.scratch.data() != nullptr)
        job.scratch.clear_dealloc();
    if (job.scratchWords[0] != 0)
        job.scratchWords[0] = 0;
}

// Gives a null pointer with count 0 when no planes are held, so callers may loop over count
// without a further test.
const CollisionPlane* CollisionModule::GetPlanes(const ParticleSystemUpdateJobData& job, size_t& count)
{
    count = job.scratch.size() / sizeof(CollisionPlane);
    return count > 0 ? reinterpret_cast<const CollisionPlane*>(job.scratch.data()) : nullptr;
}

void CollisionModule::Update(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                             const float dt[4])
{
    if (first >= end)
        return;
    buffer.SetCollisionEventsEnabled(collisionMessages);
    ParticleSystemState& state = *job.state;
    // The cache pointer is null if PreparePlanes has not run since quality was raised; all
    // particles are then queried.
    Context context{job,
                    buffer,
                    first,
                    end,
                    dt,
                    job.settings->moveWithTransform == 1,
                    radiusScale * 0.5f,
                    UsesCache() ? m_Cache : nullptr,
                    nullptr,
                    nullptr,
                    -1,
                    {},
                    0};
    // Without a game object or a physics interface the scene handle stays at -1.
    const GameObject* gameObject = job.system != nullptr ? job.system->GetGameObjectPtr() : nullptr;
    if (collisionMode == kMode3D)
    {
        context.raycast = GetIRaycast();
        IPhysics* physics = GetIPhysics();
        if (context.raycast != nullptr && physics != nullptr && gameObject != nullptr)
            context.scene = physics->GetPhysicsSceneOf(*gameObject);
    }
    else
    {
        context.physics2D = GetIPhysics2D();
        if (context.physics2D != nullptr && gameObject != nullptr)
            context.scene = context.physics2D->GetPhysicsSceneHandle(*gameObject);
    }
    ParticleCollisionParameters2D& settings = context.settings;
    settings.layerMask = collidesWith.m_Bits;
    settings.maxCollisionShapes = maxCollisionShapes;
    settings.colliderForce = colliderForce;
    // Moving bodies take part only at quality 0, where no cached contact can outlast the body's
    // position.
    settings.collideWithDynamic = quality == 0 && collidesWithDynamic;
    settings.multiplyForceBySize = multiplyColliderForceByParticleSize;
    settings.multiplyForceBySpeed = multiplyColliderForceByParticleSpeed;
    settings.multiplyForceByAngle = multiplyColliderForceByCollisionAngle;
    // Resumes the round of queries where the last update stopped. A cursor outside the range, as
    // after a completed round or a drop in particle count, starts again at first.
    context.cursor = state.collisionQueryCursor >= int64_t(first) && state.collisionQueryCursor < int64_t(end)
                         ? state.collisionQueryCursor
                         : int64_t(first);

    dynamic_array<ParticleCollision2D, 4> hits(kMemTempAlloc);
    hits.reserve(std::min<size_t>(end - first, 32));
    FindCollisions(context, hits);
    if (hits.empty())
        return;
    ApplyCollisions(context, hits);
    // Sorting puts the events of one body next to each other; the order within a body is not
    // fixed.
    if (buffer.collisionEventsEnabled)
        std::sort(buffer.collisionEvents.begin(), buffer.collisionEvents.end(),
                  [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                      return a.bodyInstanceID < b.bodyInstanceID;
                  });
}

// A world collision with neither physics interface present finds nothing and leaves the particles
// untouched.
void CollisionModule::FindCollisions(Context& context, dynamic_array<ParticleCollision2D, 4>& hits)
{
    if (type == kPlanes)
        CollidePlanes(context, hits);
    else if (context.raycast != nullptr || context.physics2D != nullptr)
        CollideWorld(context, hits);
}

void CollisionModule::CollidePlanes(Context& context, dynamic_array<ParticleCollision2D, 4>& hits) const
{
    size_t count = 0;
    const CollisionPlane* list = GetPlanes(context.job, count);
    const ParticleBuffer& buffer = context.buffer;
    for (size_t i = context.first; i < context.end; ++i)
    {
        if (context.StepOf(i) < kMinStep)
            continue;
        const Vector3f p = ParticlePosition(buffer, i);
        const Vector3f v = MovingVelocity(buffer, i);
        const float r = ParticleSize(buffer, i) * context.radiusFactor;
        for (size_t k = 0; k < count; ++k)
        {
            const CollisionPlane& plane = list[k];
            // Signed distance of the centre from the plane. Anything closer than the radius
            // counts, including particles already far behind it.
            const float distance = Dot(plane.normal, p) + plane.distance;
            if (distance > r)
                continue;
            const float vn = Dot(plane.normal, v);
            // Motion parallel to the plane never reaches the contact distance and would divide by
            // zero; the next plane still gets its turn.
            if (vn == 0.0f)
                continue;
            // Time at which the centre is exactly r from the plane, usually in the past. Distance
            // 0.2, r 0.5 and vn -2 give t = -0.15, and stepping back by it restores distance 0.2 +
            // 0.3 = 0.5.
            const float t = -(distance - r) / vn;
            hits.push_back(ParticleCollision2D{int32_t(i), p, v, plane.normal, p + v * t, plane.instanceID,
                                               plane.instanceID});
            // One hit per particle: the first touching plane in slot order wins, even if a later
            // one is deeper.
            break;
        }
    }
}

void CollisionModule::CollideWorld(Context& context, dynamic_array<ParticleCollision2D, 4>& hits)
{
    ParticleSystemState& state = *context.job.state;
    const ParticleBuffer& buffer = context.buffer;
    size_t start = context.first, stop = context.end;
    if (context.cache != nullptr)
    {
        // With a cache only the window [start, stop) is queried. At cursor 40, budget 100 and end
        // 120 it covers 80 particles and the cursor becomes 140, which lies outside the range, so
        // the next update restarts at first. A budget of zero leaves an empty window.
        const int64_t budget = std::max<int64_t>(state.collisionQueryBudget, 0);
        start = size_t(context.cursor);
        stop = size_t(std::min<int64_t>(int64_t(start) + budget, int64_t(context.end)));
        state.collisionQueryCursor = int64_t(start) + budget;
        const int64_t n = int64_t(stop - start);
        // What is left is rounded up to whole groups of four: budget 10 with 5 particles queried
        // leaves 8.
        state.collisionQueryBudget = budget > n ? ((budget - n + 3) & ~int64_t(3)) : 0;
    }
    const size_t n = stop - start;
    const Matrix4x4f& toWorld = state.simulationMatrix;
    if (n > 0)
    {
        // Indices in the packs count from the window's start, so that the query's bound is the window's size.
        const size_t packCount = (n + 3) / 4;
        ParticleTempArray<ParticlePack2D> packs(packCount);
        for (size_t p = 0; p < packCount; ++p)
        {
            ParticlePack2D& pack = packs[p];
            for (int c = 0; c < 4; ++c)
            {
                const size_t at = start + p * 4 + size_t(c);
                // Lanes past the end repeat the pack's first particle, so they hold valid numbers,
                // and get index n, which is outside the query's count. Five particles make two
                // packs, the second with indices 4, 5, 5, 5.
                const size_t i = at < stop ? at : start + p * 4;
                const Vector3f v = MovingVelocity(buffer, i) * context.StepOf(i);
                Vector3f from = ParticlePosition(buffer, i) - v;
                Vector3f to = ParticlePosition(buffer, i);
                if (context.cache != nullptr)
                {
                    // A fixed probe of four cells along the motion.
                    const float square = SqrMagnitude(v);
                    to = square > kTinySquare ? from + v / std::sqrt(square) * (4.0f * voxelSize) : from;
                }
                // The physics scene works in world space, so both ends are converted after the
                // probe has been laid out.
                if (!context.worldSpace)
                {
                    from = toWorld.MultiplyPoint3(from);
                    to = toWorld.MultiplyPoint3(to);
                }
                pack.index[c] = int32_t(at < stop ? at - start : n);
                pack.startX[c] = from.x;
                pack.startY[c] = from.y;
                pack.startZ[c] = from.z;
                pack.endX[c] = to.x;
                pack.endY[c] = to.y;
                pack.endZ[c] = to.z;
                pack.radius[c] = ParticleSize(buffer, i) * context.radiusFactor;
            }
        }
        // Particles in the same lane are four apart and therefore share a step length, so four
        // values serve all packs. They are taken from start, which need not begin a group counted
        // from first.
        ParticleCollision2DQuery query;
        for (int c = 0; c < 4; ++c)
            query.stepLength[c] = context.StepOf(start + size_t(c));
        query.packs = packs.data();
        query.particleCount = int32_t(n);
        query.parameters = context.settings;
        query.collisions = &hits;
        query.forces = &state.colliderForces;
        const size_t before = hits.size();
        if (context.raycast != nullptr)
            context.raycast->QueryParticleCollisions(context.scene, query);
        else
            context.physics2D->CollideParticles(context.scene, query);
        const Matrix4x4f& toSimulation = state.inverseSimulationMatrix;
        for (size_t h = before; h < hits.size(); ++h)
        {
            ParticleCollision2D& hit = hits[h];
            // Back from an index in the window to an index in the buffer.
            hit.particleIndex += int32_t(start);
            // Only the contact point and normal are converted. Start and direction stay as the
            // query left them, because the cache key below is built from them and has to match the
            // world-space key in CollideCached.
            if (!context.worldSpace)
            {
                hit.resolved = toSimulation.MultiplyPoint3(hit.resolved);
                const Vector3f normal = toSimulation.MultiplyVector3(hit.normal);
                const float square = SqrMagnitude(normal);
                hit.normal = square > kTinySquare ? normal / std::sqrt(square) : Vector3f(0.0f, 0.0f, 1.0f);
            }
            if (context.cache != nullptr)
                context.cache->Insert(ParticleCollisionCache::Key(hit.start, hit.direction, voxelSize),
                                      CachedCollision{hit.normal, hit.resolved, hit.collider, hit.body});
        }
    }
    // Runs after the insertions, so unqueried particles already profit from this update's answers.
    // The two ranges are what lies before and behind the window, so no particle is handled twice.
    if (context.cache != nullptr)
    {
        CollideCached(context, context.first, start, hits);
        CollideCached(context, stop, context.end, hits);
    }
}

void CollisionModule::CollideCached(Context& context, size_t first, size_t end,
                                    dynamic_array<ParticleCollision2D, 4>& hits) const
{
    const ParticleBuffer& buffer = context.buffer;
    const Matrix4x4f& toWorld = context.job.state->simulationMatrix;
    for (size_t i = first; i < end; ++i)
    {
        Vector3f to = ParticlePosition(buffer, i);
        Vector3f from = to - MovingVelocity(buffer, i) * context.StepOf(i);
        if (!context.worldSpace)
        {
            from = toWorld.MultiplyPoint3(from);
            to = toWorld.MultiplyPoint3(to);
        }
        // Key and movement are in world space, while the stored normal and centre are in
        // simulation space and go into the hit unconverted. Whether the path really crosses that
        // plane is decided in ApplyCollisions.
        const Vector3f movement = to - from;
        if (const CachedCollision* found = context.cache->Find(ParticleCollisionCache::Key(from, movement, voxelSize)))
            hits.push_back(ParticleCollision2D{int32_t(i), from, movement, found->normal, found->centre,
                                               found->colliderInstanceID, found->bodyInstanceID});
    }
}

void CollisionModule::ApplyCollisions(Context& context, const dynamic_array<ParticleCollision2D, 4>& hits)
{
    ParticleSystemUpdateJobData& job = context.job;
    ParticleBuffer& buffer = context.buffer;
    const size_t count = hits.size();
    const size_t padded = RoundUpToGroup(count);
    ParticleTempArray<float> keep(padded), loss(padded), damp(padded);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Three draws per group of four hits, in the order bounce, loss, dampen. Changing that order,
    // or drawing only for accepted hits, would change the outcome for a given seed. Padding lanes
    // are evaluated too, which is why the arrays have the padded size.
    for (size_t g = 0; g < padded; g += 4)
    {
        float r[4];
        m_Random.GetFloat(r);
        for (int k = 0; k < 4; ++k)
            keep[g + k] = 1.0f - bounce.Evaluate(zero[k], r[k]);
        m_Random.GetFloat(r);
        for (int k = 0; k < 4; ++k)
            loss[g + k] = energyLossOnCollision.Evaluate(zero[k], r[k]);
        m_Random.GetFloat(r);
        for (int k = 0; k < 4; ++k)
            damp[g + k] = 1.0f - dampen.Evaluate(zero[k], r[k]);
    }
    // Squares are compared with the squared speed, which saves a root per hit and relies on both
    // limits being non-negative.
    const float minSquare = minKillSpeed * minKillSpeed, maxSquare = maxKillSpeed * maxKillSpeed;
    const size_t countBefore = buffer.GetCount();
    const Matrix4x4f& toWorld = job.state->simulationMatrix;
    // The test reads h before lowering it, so the unsigned counter ends cleanly at 0.
    for (size_t h = count; h-- > 0;)
    {
        const ParticleCollision2D& hit = hits[h];
        const size_t i = size_t(hit.particleIndex);
        const Vector3f n = hit.normal;
        Vector3f c = hit.resolved;
        Vector3f p = ParticlePosition(buffer, i);
        const Vector3f v = MovingVelocity(buffer, i);
        if (context.cache != nullptr)
        {
            // A cached hit stands for a plane through its centre: the particle's path must cross it.
            const Vector3f m = v * context.StepOf(i);
            // Speed along the normal over the whole step. Zero or positive means parallel to the
            // plane or leaving it, and a tiny value would blow up the division for t.
            const float e = Dot(n, m);
            if (e >= 0.0f || std::fabs(e) < 1.1920929e-7f)
                continue;
            const Vector3f s = p - m;
            // Fraction of the step at which the path meets the plane. With n·s = 1, n·c = 0.2 and
            // e = -1, t is 0.8; outside 0 to 1 the plane is not reached in this step and the hit
            // is dropped before the particle is changed.
            const float t = -(Dot(n, s) - Dot(n, c)) / e;
            if (t < 0.0f || t > 1.0f)
                continue;
            // The cached centre belongs to another particle's contact, so this particle's own
            // crossing point replaces it.
            c = s + m * t;
        }
        float& age = buffer.agePercent[i];
        const float old = age;
        // The loss is a fraction of the whole lifetime: 0.25 adds 25 points to the percentage.
        age += loss[h] * 100.0f;
        const float speedSquare = SqrMagnitude(v);
        // The speed tested is the one before the bounce. The comparisons are strict, so a particle
        // at rest survives a minimum of 0.
        if (age > 100.0f || speedSquare < minSquare || speedSquare > maxSquare)
            age = ParticleBuffer::kDeadAge;
        // The offset from the contact point is reflected just like the velocity, so the distance
        // travelled past the surface is kept as distance travelled after the bounce.
        const Vector3f e1 = p - c;
        Vector3f r1 = (e1 - n * (2.0f * Dot(e1, n))) * damp[h];
        p = c + r1 - n * (keep[h] * Dot(n, r1));
        const Vector3f r2 = (v - n * (2.0f * Dot(v, n))) * damp[h];
        // Removing the share keep = 1 - bounce of the normal part leaves bounce times it. An
        // incoming normal speed of -2 with dampen 0.1 and bounce 0.5 becomes 2, then 1.8, then
        // 0.9; the tangential part only gets the factor 0.9.
        Vector3f moved = r2 - n * (keep[h] * Dot(n, r2));
        // Inverse of MovingVelocity. Own velocity 3, animated 1 and modifier 2 move at 8; a bounce
        // to -8 is stored as -8 / 2 - 1 = -5, and (-5 + 1) * 2 is -8 again.
        if (buffer.hasSpeedModifier)
            moved /= buffer.speedModifier[i];
        for (int a = 0; a < 3; ++a)
        {
            buffer.position[a][i] = p[a];
            buffer.velocity[a][i] = moved[a] - buffer.animatedVelocity[a][i];
        }
        // A particle that had expired before this hit is still moved but triggers nothing. One
        // that dies from this very hit does fire its sub-emitters and event.
        if (old > 100.0f)
            continue;
        const float life = std::clamp(age * 0.01f, 0.0f, 1.0f);
        const uint64_t subs = job.kindCounts[kSubEmitterCollision];
        for (uint64_t j = 0; j < subs; ++j)
        {
            ParticleSystemEmissionState emission;
            // Seeded from the particle's own seed, so the emission does not depend on the order of
            // the hits. Each sub-emitter starts from the same seed.
            emission.random.InitState(int32_t(job.state->emission.random.x + buffer.randomSeed[i]));
            ParticleSystem::TriggerSubEmitter(emission, job, buffer, kSubEmitterCollision, size_t(j), i, 0.0f,
                                              life / buffer.invStartLifetime[i], life, life, 0.0f);
        }
        // Events carry world-space values and the velocity before the bounce. Hits with collider
        // ID 0 are not recorded.
        if (buffer.collisionEventsEnabled && hit.collider != 0)
        {
            ParticleCollisionEvent event{c, n, v, hit.collider, hit.body};
            if (!context.worldSpace)
            {
                event.intersection = toWorld.MultiplyPoint3(c);
                event.normal = toWorld.MultiplyVector3(n);
                event.velocity = toWorld.MultiplyVector3(v);
            }
            buffer.collisionEvents.push_back(event);
        }
    }
    // Restores the particle count from before the loop, whatever the sub-emitter calls did to it.
    buffer.SetCount(countBefore);
}
