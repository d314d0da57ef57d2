/*
 * Runs rays, sphere sweeps and box overlaps against one physics scene and turns the kit's hits
 * into engine records. A ray or sweep first goes through PrepareScene, which brings pending
 * transforms to the kit and refuses a degenerate direction, and then runs with a CastFilter whose
 * passing type decides between one nearest hit and a list of touches. That filter is called back
 * by the kit twice per shape, before the exact test for layer and trigger and after it for
 * distance. Accepted hits leave through ConvertHit or ConvertHitWithUV; lists are copied out batch
 * by batch, and Finish must follow the query to fetch what is left in the buffer.
 */
#include "Modules/Physics/PhysicsQuery.h"

#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace physx;

namespace PhysicsQuery
{
bool PassesFilter(uint32_t shapeWord0, bool isTrigger, uint32_t layerMask, QueryTriggerInteraction triggers)
{
    // The layer sits in the low five bits of filter word 0.
    const uint32_t layer = shapeWord0 & 31u;
    // With word 0 at 0x105 the layer is 0x105 & 31 = 5, so the mask needs bit 0x20. The masking
    // also keeps the shift within 0 to 31, where it is defined for 32 bits.
    if ((layerMask & (1u << layer)) == 0)
        return false;
    if (!isTrigger)
        return true;
    // Values other than the three named ones hit no triggers.
    switch (triggers)
    {
    case QueryTriggerInteraction::UseGlobal: {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        // Without a manager there is no setting to read, and triggers then count as hit.
        return manager == nullptr || manager->GetQueriesHitTriggers();
    }
    case QueryTriggerInteraction::Collide:
        return true;
    default:
        return false;
    }
}

// Every field of the record is written, so a reused record keeps nothing from an earlier hit.
void ConvertHit(const PxLocationHit& kitHit, RaycastHit& out)
{
    out.point = ToVector(kitHit.position);
    out.normal = ToVector(kitHit.normal);
    out.distance = kitHit.distance;
    // A triangle mesh's kit face names the source triangle through the remap; every other shape has none.
    out.faceID = 0xFFFFFFFFu;
    // The bounds test must precede the remap lookup: a hit without a valid face carries an index
    // beyond the triangle count, and the record then keeps the all-ones face.
    PxTriangleMeshGeometry mesh;
    if (kitHit.shape != nullptr && kitHit.shape->getTriangleMeshGeometry(mesh) && mesh.triangleMesh != nullptr &&
        kitHit.faceIndex < mesh.triangleMesh->getNbTriangles())
        out.faceID = mesh.triangleMesh->getTrianglesRemap()[kitHit.faceIndex];
    out.uv = Vector2f(0.0f, 0.0f);
    out.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
}

void ConvertHitWithUV(const PxRaycastHit& kitHit, RaycastHit& out)
{
    // ConvertHit resets the texture coordinate to zero, so the barycentric pair has to be stored
    // after it.
    ConvertHit(kitHit, out);
    out.uv = Vector2f(kitHit.u, kitHit.v);
}
} // namespace PhysicsQuery

// Called by the kit before the exact shape test, so a shape refused here costs no intersection
// work. What passes gets m_Passing: eBLOCK lets the kit shorten the query to the nearest hit,
// eTOUCH makes it report the hit and go on.
PxQueryHitType::Enum CastFilter::preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags&)
{
    // A body with collision detection off is invisible to queries; static actors carry no body.
    const PhysicsBody* body = actor != nullptr ? static_cast<const PhysicsBody*>(actor->userData) : nullptr;
    if (body != nullptr && !body->GetDetectCollisions())
        return PxQueryHitType::eNONE;
    const bool trigger = shape->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE);
    return PhysicsQuery::PassesFilter(shape->getQueryFilterData().word0, trigger, m_Mask, m_Triggers)
               ? m_Passing
               : PxQueryHitType::eNONE;
}

// Drops shapes that the ray or sweep already touches at its start, which the kit reports at
// distance zero. The cast to PxLocationHit holds only for ray and sweep hits, as overlap hits have
// no distance; a filter used for overlaps must override this.
PxQueryHitType::Enum CastFilter::postFilter(const PxFilterData&, const PxQueryHit& hit)
{
    return static_cast<const PxLocationHit&>(hit).distance > 0.0f ? m_Passing : PxQueryHitType::eNONE;
}

// The caller's array must have room for capacity entries. A negative capacity becomes 0, which
// keeps the size_t conversion in the reserve from turning into a huge number.
CollectBroadphaseTerrain::CollectBroadphaseTerrain(uint32_t mask, int32_t capacity, BroadphaseCandidate* others)
    : CastFilter(mask, QueryTriggerInteraction::UseGlobal, PxQueryHitType::eTOUCH),
      m_Capacity(std::max(capacity, 0)), m_HeightFields(kMemTempAlloc), m_Others(others)
{
    m_HeightFields.reserve(size_t(m_Capacity));
}

// Uses the kit's pre-filter step as a collector: shapes that pass the usual layer, trigger and
// body checks are noted as candidates, height fields in the own list and the rest in the caller's
// array.
PxQueryHitType::Enum CollectBroadphaseTerrain::preFilter(const PxFilterData& data, const PxShape* shape,
                                                         const PxRigidActor* actor, PxHitFlags& flags)
{
    if (CastFilter::preFilter(data, shape, actor, flags) == PxQueryHitType::eNONE)
        return PxQueryHitType::eNONE;
    const BroadphaseCandidate candidate{const_cast<PxRigidActor*>(actor), const_cast<PxShape*>(shape), -1};
    if (shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD)
    {
        // Each list is bounded by the capacity separately, and candidates beyond it are dropped.
        // With capacity 2, three height fields and one box leave two height fields and one other.
        if (int32_t(m_HeightFields.size()) < m_Capacity)
            m_HeightFields.push_back(candidate);
    }
    else if (m_OtherCount < m_Capacity)
        m_Others[m_OtherCount++] = candidate;
    // Refusing even the noted shapes keeps the kit from testing them exactly and from ending the
    // query early.
    return PxQueryHitType::eNONE;
}

namespace
{
// Hands each shape that passes the exact test to the caller's callback and records nothing, so the kit query
// goes on to the end.
class PostFilteredUserCollector final : public CastFilter
{
public:
    PostFilteredUserCollector(uint32_t mask, QueryTriggerInteraction triggers, OverlapColliderCallback& callback)
        : CastFilter(mask, triggers, PxQueryHitType::eTOUCH), m_Callback(callback)
    {
    }
    // Replaces the distance test of the base class, since an overlap hit carries no distance. The
    // user's callback runs here, while the kit query is still under way, and receives null for a
    // hit without a shape.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        m_Callback.Invoke(hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
        return PxQueryHitType::eNONE;
    }

private:
    OverlapColliderCallback& m_Callback;
};

// Position, normal, distance and barycentric coordinates; both sides of triangles when the settings ask.
PxHitFlags FullHitFlags()
{
    // ConvertHitWithUV reads u and v, which the kit fills only when eUV is asked for.
    PxHitFlags flags = PxHitFlags(PxHitFlag::eDEFAULT) | PxHitFlag::eUV;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        flags |= PxHitFlag::eMESH_BOTH_SIDES;
    return flags;
}

// The kit calls the filter's two steps only when both filter flags are set, and visits static and
// dynamic actors only when each is named. The kit's own filter words stay zero, so they exclude
// nothing and the decision rests with the CastFilter.
PxQueryFilterData FilterData(bool anyHit, bool touchesOnly)
{
    PxQueryFilterData data;
    data.flags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER |
                 PxQueryFlag::ePOSTFILTER;
    if (anyHit)
        data.flags |= PxQueryFlag::eANY_HIT;
    // With eNO_BLOCK the kit treats each hit as a touch, so no hit cuts the ray short and those
    // behind it are still found.
    if (touchesOnly)
        data.flags |= PxQueryFlag::eNO_BLOCK;
    return data;
}

// The kit scene of the handle's scene, after the transforms reach the kit when the settings ask; null without
// one.
PxScene* PrepareKit(PhysicsScene* scene)
{
    // The sync comes before the scene is looked at, so it also happens when the scene is null.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
    return scene != nullptr ? scene->GetKitScene() : nullptr;
}

// The same, null also for a ray that cannot be cast.
PxScene* PrepareScene(PhysicsScene* scene, const Vector3f& direction)
{
    if (PrepareKit(scene) == nullptr)
        return nullptr;
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length is refused too, along with zero; the
    // second test catches a length that is infinite. The direction itself is not normalised here.
    if (!(length > 0.0f) || !std::isfinite(length))
        return nullptr;
    return scene->GetKitScene();
}

// A raycast's distance is clamped to the largest float so the kit sees a finite segment.
float ClampRayDistance(float distance)
{
    // Infinity becomes FLT_MAX; smaller values, negative ones included, go through unchanged.
    return distance > FLT_MAX ? FLT_MAX : distance;
}

// Touching hits pass through the 128-record buffer into a growable array.
class RaycastCallback final : public PxRaycastCallback
{
public:
    explicit RaycastCallback(dynamic_array<RaycastHit>& out)
        : PxRaycastCallback(m_Buffer, PhysicsQuery::kTouchBufferSize), m_Out(out)
    {
    }
    // The kit reuses the buffer for the next batch, so the records are converted at once.
    // Answering true asks it to carry on, which lets the array grow past 128 hits.
    bool processTouches(const PxRaycastHit* buffer, PxU32 count) override
    {
        Append(buffer, count);
        return true;
    }
    // Takes the touches still in the buffer when the query returns; without it a last, partly
    // filled batch could be lost.
    void Finish() { Append(touches, nbTouches); }

private:
    void Append(const PxRaycastHit* buffer, PxU32 count)
    {
        for (PxU32 i = 0; i < count; ++i)
            PhysicsQuery::ConvertHitWithUV(buffer[i], m_Out.emplace_back());
    }
    PxRaycastHit m_Buffer[PhysicsQuery::kTouchBufferSize];
    dynamic_array<RaycastHit>& m_Out;
};

// Touching hits into the caller's fixed array; the kit stops once it is full.
class RaycastCallbackNonAlloc final : public PxRaycastCallback
{
public:
    // The kit buffer is never larger than the caller's array, so a capacity of 10 makes the first
    // full batch of 10 end the query. The capacity must be positive, which RaycastNonAlloc checks
    // beforehand.
    RaycastCallbackNonAlloc(RaycastHit* out, int capacity)
        : PxRaycastCallback(m_Buffer, PxU32(capacity < int(PhysicsQuery::kTouchBufferSize)
                                                ? capacity
                                                : int(PhysicsQuery::kTouchBufferSize))),
          m_Out(out), m_Capacity(capacity)
    {
    }
    bool processTouches(const PxRaycastHit* buffer, PxU32 count) override
    {
        Append(buffer, count);
        // With capacity 200 the first batch of 128 asks for more; of a second full batch 72
        // records are written, the count reaches 200 and the kit is told to stop.
        return m_Count < m_Capacity;
    }
    int Finish()
    {
        // After an early stop the buffer may still hold records already handed over. They are not
        // written twice, because a stop means the array is full and Append then does nothing.
        Append(touches, nbTouches);
        return m_Count;
    }

private:
    void Append(const PxRaycastHit* buffer, PxU32 count)
    {
        for (PxU32 i = 0; i < count && m_Count < m_Capacity; ++i)
            PhysicsQuery::ConvertHitWithUV(buffer[i], m_Out[m_Count++]);
    }
    PxRaycastHit m_Buffer[PhysicsQuery::kTouchBufferSize];
    RaycastHit* m_Out;
    int m_Capacity;
    int m_Count = 0;
};
} // namespace

namespace PhysicsQuery
{
bool RaycastTest(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                 uint32_t layerMask, QueryTriggerInteraction triggers)
{
    PxScene* kit = PrepareScene(scene, direction);
    if (kit == nullptr)
        return false;
    CastFilter filter(layerMask, triggers, PxQueryHitType::eBLOCK);
    PxRaycastBuffer result;
    // One accepted hit settles the answer, so eANY_HIT lets the kit stop at the first it finds,
    // near or far, and no hit details are requested.
    return kit->raycast(ToPx(origin), ToPx(direction), ClampRayDistance(maxDistance), result, PxHitFlags(),
                        FilterData(true, false), &filter);
}

bool RaycastClosest(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit& hit)
{
    PxScene* kit = PrepareScene(scene, direction);
    if (kit == nullptr)
        return false;
    CastFilter filter(layerMask, triggers, PxQueryHitType::eBLOCK);
    PxRaycastBuffer result;
    if (!kit->raycast(ToPx(origin), ToPx(direction), ClampRayDistance(maxDistance), result, FullHitFlags(),
                      FilterData(false, false), &filter))
        return false;
    // The block record is meaningful only after a successful cast, hence the early return on a
    // miss above.
    ConvertHitWithUV(result.block, hit);
    return true;
}

void RaycastAll(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                uint32_t layerMask, QueryTriggerInteraction triggers, dynamic_array<RaycastHit>& hits)
{
    // Cleared before the scene check, so a refused ray gives an empty array and not the hits of an
    // earlier call.
    hits.clear();
    PxScene* kit = PrepareScene(scene, direction);
    if (kit == nullptr)
        return;
    hits.reserve(kTouchBufferSize);
    CastFilter filter(layerMask, triggers, PxQueryHitType::eTOUCH);
    RaycastCallback collector(hits);
    kit->raycast(ToPx(origin), ToPx(direction), ClampRayDistance(maxDistance), collector,
                 FullHitFlags(), FilterData(false, true), &filter);
    collector.Finish();
}

int RaycastNonAlloc(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit* hits, int capacity)
{
    // An empty array answers at once, without the transform sync.
    if (hits == nullptr || capacity <= 0)
        return 0;
    PxScene* kit = PrepareScene(scene, direction);
    if (kit == nullptr)
        return 0;
    CastFilter filter(layerMask, triggers, PxQueryHitType::eTOUCH);
    RaycastCallbackNonAlloc collector(hits, capacity);
    kit->raycast(ToPx(origin), ToPx(direction), ClampRayDistance(maxDistance), collector,
                 FullHitFlags(), FilterData(false, true), &filter);
    return collector.Finish();
}

bool SphereCastClosest(PhysicsScene* scene, const Vector3f& origin, float radius, const Vector3f& direction,
                       float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit& hit)
{
    PxScene* kit = PrepareScene(scene, direction);
    // The comparisons refuse a zero, negative, NaN or infinite radius and a NaN distance before
    // the kit's geometry is built.
    if (kit == nullptr || !(radius > 0.0f) || !std::isfinite(radius) || std::isnan(maxDistance))
        return false;
    CastFilter filter(layerMask, triggers, PxQueryHitType::eBLOCK);
    PxSweepBuffer result;
    if (!kit->sweep(PxSphereGeometry(radius), PxTransform(ToPx(origin)), ToPx(direction), maxDistance, result,
                    FullHitFlags(), FilterData(false, false), &filter, nullptr, 0.0f))
        return false;
    // A sweep has no barycentric coordinates, so the plain conversion is used and the texture
    // coordinate stays (0, 0).
    ConvertHit(result.block, hit);
    return true;
}

void OverlapBoxWithCallback(PhysicsScene* scene, const Vector3f& centre, const Vector3f& halfExtents,
                            const Quaternionf& rotation, uint32_t layerMask, QueryTriggerInteraction triggers,
                            OverlapColliderCallback& callback)
{
    PxScene* kit = PrepareKit(scene);
    if (kit == nullptr)
        return;
    PostFilteredUserCollector collector(layerMask, triggers, callback);
    // No pre-filter: the collector's mask and trigger interaction are kept but restrict nothing.
    PxQueryFilterData data;
    data.flags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePOSTFILTER;
    // The collector answers eNONE for each hit, so this buffer stays empty and the result of the
    // query is not read; colliders reach the caller through the callback alone.
    PxOverlapBufferN<1> result;
    kit->overlap(PxBoxGeometry(ToPx(halfExtents)), PxTransform(ToPx(centre), ToPx(rotation)), result, data,
                 &collector);
}

// The face index is the source triangle, as ConvertHit stores it after the remap, and not the
// kit's own face number. The barycentric pair is the record's uv from a ray hit.
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  uint32_t faceIndex, int textureChannel)
{
    const Vector2f none(0.0f, 0.0f);
    if (collider == nullptr)
        return none;
    // Terrains answer from the point; boxes, spheres and capsules have no texture coordinates.
    const MeshCollider* meshCollider = object_cast<MeshCollider>(collider);
    if (meshCollider == nullptr)
        return collider->HitTextureCoordinate(point);
    Mesh* mesh = meshCollider->GetMesh();
    uint32_t corners[3];
    if (mesh == nullptr || !mesh->GetTriangle(faceIndex, corners))
        return none;
    const uint32_t channels = mesh->GetAvailableChannels();
    // Channel 1 falls back to channel 0 when the mesh lacks it, and any other channel number also
    // means 0. The next test then covers a mesh that has no channel 0 either.
    const int uvSet = textureChannel == 1 && (channels & (1u << kVertexChannelTexCoord1)) != 0 ? 1 : 0;
    if ((channels & (1u << (kVertexChannelTexCoord0 + uvSet))) == 0)
        return none;
    dynamic_array<float> uvs(kMemTempAlloc);
    mesh->GetUVs(uvSet, uvs, 2);
    for (uint32_t corner : corners)
        if (size_t(corner) * 2 + 1 >= uvs.size())
            return none;
    const auto uvAt = [&](uint32_t vertex) { return Vector2f(uvs[vertex * 2], uvs[vertex * 2 + 1]); };
    // Under a mirroring transform the kit's triangle winds the other way: its u belongs to the third vertex.
    Transform* transform = collider->GetGameObjectPtr() != nullptr
                               ? collider->GetGameObject().QueryComponent<Transform>()
                               : nullptr;
    const bool mirrored = transform != nullptr && (transform->GetTransformType() & kOddNegativeScaleTransform) != 0;
    const float u = barycentric.x, v = barycentric.y;
    const Vector2f second = uvAt(corners[1]), third = uvAt(corners[2]);
    // The three weights sum to 1. With u = 0.25 and v = 0.5 the corners weigh 0.25, 0.25 and 0.5;
    // mirrored, the second gets 0.5 and the third 0.25.
    return uvAt(corners[0]) * (1.0f - u - v) + (mirrored ? second * v + third * u : second * u + third * v);
}
} // namespace PhysicsQuery
