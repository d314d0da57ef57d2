#pragma once
// Collision: particles bounce off up to six planes placed by transforms, or off the colliders of the 3D or 2D
// physics world. A hit moves the particle back to the contact and reflects it, shortens its life, may kill it
// by speed, fires the collision sub-emitters and records an event for the script message. World queries are
// costly: at medium and low quality a system spends a share of a frame-wide budget and keeps what it found in a
// voxel cache that answers the particles it did not query.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
class Transform;
struct ParticleCollision2D;
struct ParticleSystemUpdateJobData;

// A plane n·q + d = 0 in simulation space, with the instance ID of the transform that places it.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t instanceID;
};
static_assert(sizeof(CollisionPlane) == 20, "a plane is five words");

// What a world query found for a cell and a direction of travel: a plane through the contact centre.
struct CachedCollision
{
    Vector3f normal;
    Vector3f centre;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

// Hits keyed by cell and dominant direction; entries are overwritten, never removed.
class ParticleCollisionCache
{
public:
    explicit ParticleCollisionCache(MemLabelId label) : m_Entries(label) {}
    static uint64_t Key(const Vector3f& position, const Vector3f& direction, float voxelSize);
    void Insert(uint64_t key, const CachedCollision& value) { m_Entries[key] = value; }
    const CachedCollision* Find(uint64_t key) const
    {
        auto it = m_Entries.find(key);
        return it != m_Entries.end() ? &it->second : nullptr;
    }
    size_t GetCount() const { return m_Entries.size(); }

private:
    // The keys are hashes already.
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return size_t(key); }
    };
    core::hash_map<uint64_t, CachedCollision, KeyHash> m_Entries;
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum Type
    {
        kPlanes = 0,
        kWorld = 1,
    };
    enum Mode
    {
        kMode3D = 0,
        kMode2D = 1,
    };
    static constexpr int kPlaneCount = 6;

    explicit CollisionModule(MemLabelId label);
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;
    void Reset() override;

    // Generator k from the settings' seed + 367 k.
    void SeedRandom(const ParticleSystemReadOnlyState& settings);
    // Main thread, before the job: the cache made when first needed, the present planes in world space into
    // the job's scratch, then moved into the simulation space.
    void PreparePlanes(ParticleSystemUpdateJobData& job);
    static void PlanesToSimulationSpace(ParticleSystemUpdateJobData& job, const CollisionModule& module);
    static void ReleasePlanes(ParticleSystemUpdateJobData& job);
    static const CollisionPlane* GetPlanes(const ParticleSystemUpdateJobData& job, size_t& count);

    // Hits for [first, end) applied to the particles.
    void Update(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]);

    bool UsesCache() const { return type == kWorld && quality > 0; }
    const ParticleCollisionCache* GetCache() const { return m_Cache; }

    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t type;
    int32_t collisionMode;
    float colliderForce;
    bool multiplyColliderForceByCollisionAngle;
    bool multiplyColliderForceByParticleSpeed;
    bool multiplyColliderForceByParticleSize;
    MinMaxCurve dampen;
    MinMaxCurve bounce;
    MinMaxCurve energyLossOnCollision;
    float minKillSpeed;
    float maxKillSpeed;
    float radiusScale;
    bool collidesWithDynamic;
    int32_t maxCollisionShapes;
    bool interiorCollisions;
    BitField collidesWith;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;
    PPtr<Transform> planes[kPlaneCount];

private:
    struct Context;
    void FindCollisions(Context& context, dynamic_array<ParticleCollision2D, 4>& hits);
    void CollidePlanes(Context& context, dynamic_array<ParticleCollision2D, 4>& hits) const;
    void CollideWorld(Context& context, dynamic_array<ParticleCollision2D, 4>& hits);
    void CollideCached(Context& context, size_t first, size_t end, dynamic_array<ParticleCollision2D, 4>& hits) const;
    void ApplyCollisions(Context& context, const dynamic_array<ParticleCollision2D, 4>& hits);
    void LimitValues();

    ParticleCollisionCache* m_Cache;
    RandomGenerator4 m_Random;
};

template <class TransferFunction> void CollisionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    const bool upgrade = transfer.IsReading() && transfer.IsVersionAtMost(2);
    const bool oldScalars = transfer.IsReading() && transfer.IsVersionAtMost(1);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    type = type > 0 ? 1 : 0;
    transfer.Transfer(collisionMode, "collisionMode");
    collisionMode = collisionMode > 0 ? 1 : 0;
    transfer.Transfer(colliderForce, "colliderForce");
    colliderForce = std::max(colliderForce, 0.0f);
    transfer.Transfer(multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    transfer.Transfer(multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    transfer.Transfer(multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    transfer.Align();
    transfer.Transfer(planes[0], "plane0");
    transfer.Transfer(planes[1], "plane1");
    transfer.Transfer(planes[2], "plane2");
    transfer.Transfer(planes[3], "plane3");
    transfer.Transfer(planes[4], "plane4");
    transfer.Transfer(planes[5], "plane5");
    transfer.Transfer(dampen, "m_Dampen");
    ClampMinMaxCurve(dampen, 0.0f, 1.0f);
    transfer.Transfer(bounce, "m_Bounce");
    ClampMinMaxCurve(bounce, 0.0f, 2.0f);
    transfer.Transfer(energyLossOnCollision, "m_EnergyLossOnCollision");
    ClampMinMaxCurve(energyLossOnCollision, 0.0f, 1.0f);
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    minKillSpeed = std::max(minKillSpeed, 0.0f);
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    maxKillSpeed = std::max(maxKillSpeed, 0.0f);
    transfer.Transfer(radiusScale, "radiusScale");
    radiusScale = std::max(radiusScale, 0.0001f);
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    maxCollisionShapes = std::max(maxCollisionShapes, 0);
    transfer.Transfer(quality, "quality");
    quality = std::clamp(quality, 0, 2);
    transfer.Transfer(voxelSize, "voxelSize");
    voxelSize = std::max(voxelSize, 0.0001f);
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    if (oldScalars)
    {
        // Older data kept three constants.
        float oldDampen = dampen.scalar, oldBounce = bounce.scalar, oldLoss = energyLossOnCollision.scalar;
        transfer.Transfer(oldDampen, "dampen");
        transfer.Transfer(oldBounce, "bounce");
        transfer.Transfer(oldLoss, "energyLossOnCollision");
        dampen.scalar = oldDampen;
        bounce.scalar = oldBounce;
        energyLossOnCollision.scalar = oldLoss;
        ClampMinMaxCurve(dampen, 0.0f, 1.0f);
        ClampMinMaxCurve(bounce, 0.0f, 2.0f);
        ClampMinMaxCurve(energyLossOnCollision, 0.0f, 1.0f);
    }
    // Older 3D world collisions measured their radius differently.
    if (upgrade && type == kWorld && collisionMode == kMode3D)
        radiusScale = 0.01f;
}
