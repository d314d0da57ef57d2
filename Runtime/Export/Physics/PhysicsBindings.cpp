/*
 * Turns script physics calls into PhysicsQuery, collider and PhysicsManager calls and packs the
 * answers into the script's record layout. A scene query resolves its handle through SceneOf, runs
 * on native RaycastHit values and converts them with ToScriptRecord, either into the caller's
 * record or into array elements through WriteRecords. Calls on one collider go through
 * RunCheckedInternalCall, while those that need another kind of check or build an array use
 * RunInternalCall or reference slots directly. Nothing is cached here between calls.
 */
#include "Runtime/Export/Physics/PhysicsBindings.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

namespace
{
constexpr const char* kPhysicsImage = "ZorvaEngine.PhysicsModule.dll";
// Element size for script arrays of hits. It has to equal the script struct's size, because
// WriteRecords steps through the array storage by this amount.
constexpr int kRecordSize = static_cast<int>(sizeof(RaycastHitScriptRecord));

// The handle is looked up again on every call, so no scene pointer is kept between calls.
PhysicsScene* SceneOf(const PhysicsSceneScriptHandle* scene)
{
    return PhysicsManager::GetPhysicsScene(scene->handle);
}

// A plain cast, so the script enum and the native one must keep the same numbers. The tests use 0
// to follow the manager's setting, 1 to leave triggers out and 2 to include them.
QueryTriggerInteraction TriggersOf(int32_t value)
{
    return static_cast<QueryTriggerInteraction>(value);
}

// Converts one native hit. The collider pointer becomes its instance ID, since the script record
// has room for a number only and the script side looks the object up from it.
RaycastHitScriptRecord ToScriptRecord(const RaycastHit& hit)
{
    RaycastHitScriptRecord record;
    record.point = hit.point;
    record.normal = hit.normal;
    record.faceID = hit.faceID;
    record.distance = hit.distance;
    record.uv = hit.uv;
    record.collider = hit.collider != nullptr ? static_cast<int32_t>(hit.collider->GetInstanceID()) : 0;
    return record;
}

// Writes the first count elements of out and leaves the rest alone; a count of 0 writes nothing.
// Each hit is built as a local record and then copied as bytes into the array's storage.
void WriteRecords(const RaycastHit* hits, int count, RaycastHitScriptRecord* out)
{
    for (int i = 0; i < count; ++i)
    {
        const RaycastHitScriptRecord record = ToScriptRecord(hits[i]);
        std::memcpy(out + i, &record, sizeof(record));
    }
}

} // namespace

// The signed mask from the script is reinterpreted as 32 layer bits: -1 becomes 0xFFFFFFFF and
// selects all layers, 0 selects none.
bool PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(const PhysicsSceneScriptHandle* scene, const Ray* ray,
                                                       float maxDistance, int32_t layerMask, int32_t triggers)
{
    return PhysicsQuery::RaycastTest(SceneOf(scene), ray->origin, ray->direction, maxDistance,
                                     static_cast<uint32_t>(layerMask), TriggersOf(triggers));
}

// Writes the record only when something was hit; on a miss the caller's record keeps its contents.
bool PhysicsScene_CUSTOM_Internal_Raycast_Injected(const PhysicsSceneScriptHandle* scene, const Ray* ray,
                                                   float maxDistance, RaycastHitScriptRecord* hit, int32_t layerMask,
                                                   int32_t triggers)
{
    RaycastHit found;
    if (!PhysicsQuery::RaycastClosest(SceneOf(scene), ray->origin, ray->direction, maxDistance,
                                      static_cast<uint32_t>(layerMask), TriggersOf(triggers), found))
        return false;
    *hit = ToScriptRecord(found);
    return true;
}

int32_t PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(const PhysicsSceneScriptHandle* scene, const Ray* ray,
                                                              ScriptingArrayPtr results_, float maxDistance,
                                                              int32_t layerMask, int32_t triggers)
{
    // The array is kept in a reference slot for the whole call and read back from it, and the
    // casts are there because the slot deals in object pointers.
    ScriptingReferenceSlot results(reinterpret_cast<ScriptingObjectPtr>(results_));
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(results.Get());
    const int32_t capacity = ScriptingArrayLengthOrZero(array);
    // A null or empty array answers before the scene is looked at or synchronised.
    if (capacity == 0)
        return 0;
    // The query fills native hits, whose layout differs from the script record, so it works on a
    // temporary buffer with one entry per array element.
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    hits.resize_initialized(static_cast<size_t>(capacity), RaycastHit());
    // The capacity bounds the answer: with five boxes on the ray and an array of two, the count is
    // 2. With two hits and an array of three, the third element is not touched.
    const int count = PhysicsQuery::RaycastNonAlloc(SceneOf(scene), ray->origin, ray->direction, maxDistance,
                                                    static_cast<uint32_t>(layerMask), TriggersOf(triggers),
                                                    hits.data(), capacity);
    WriteRecords(hits.data(), count,
                 static_cast<RaycastHitScriptRecord*>(ScriptingArrayElementPtr(array, kRecordSize, 0)));
    return count;
}

// Follows the same path as the closest raycast, but takes origin and direction separately and
// sweeps a sphere of the given radius.
bool PhysicsScene_CUSTOM_Query_SphereCast_Injected(const PhysicsSceneScriptHandle* scene, const Vector3f* origin,
                                                   float radius, const Vector3f* direction, float maxDistance,
                                                   RaycastHitScriptRecord* hit, int32_t layerMask, int32_t triggers)
{
    RaycastHit found;
    if (!PhysicsQuery::SphereCastClosest(SceneOf(scene), *origin, radius, *direction, maxDistance,
                                         static_cast<uint32_t>(layerMask), TriggersOf(triggers), found))
        return false;
    *hit = ToScriptRecord(found);
    return true;
}

// Returns a new script array with exactly one element per hit. When nothing is hit the result is
// an array of length 0 and not null, so scripts can loop over it without a test.
ScriptingArrayPtr Physics_CUSTOM_Internal_RaycastAll_Injected(const PhysicsSceneScriptHandle* scene, const Ray* ray,
                                                              float maxDistance, int32_t layerMask, int32_t triggers)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            dynamic_array<RaycastHit> hits(kMemTempAlloc);
            PhysicsQuery::RaycastAll(SceneOf(scene), ray->origin, ray->direction, maxDistance,
                                     static_cast<uint32_t>(layerMask), TriggersOf(triggers), hits);
            // The class is looked up even when there are no hits, because the empty array needs
            // its element class too.
            ScriptingClassPtr hitClass = ScriptingClassLookupRequired(kPhysicsImage, "ZorvaEngine", "RaycastHit");
            if (hitClass == nullptr)
            {
                // Filling in the exception is how the lambda reports an error; the null returned
                // with it is only a placeholder result.
                exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
                return nullptr;
            }
            ScriptingArrayPtr array = ScriptingArrayNew(hitClass, kRecordSize, static_cast<int64_t>(hits.size()));
            // An empty array has no element 0 to take the address of, so the copy is skipped for
            // it, as it is when no array was created.
            if (array != nullptr && !hits.empty())
                WriteRecords(hits.data(), static_cast<int>(hits.size()),
                             static_cast<RaycastHitScriptRecord*>(ScriptingArrayElementPtr(array, kRecordSize, 0)));
            return array;
        });
}

void Physics_CUSTOM_get_defaultPhysicsScene_Injected(PhysicsSceneScriptHandle* ret)
{
    ret->handle = GetPhysicsStatics().defaultHandle;
}

// Uses PeerOrNull and not a checked lookup, so a null collider is passed on to the query and does
// not raise.
void RaycastHit_CUSTOM_CalculateRaycastTexCoord_Injected(ScriptingObjectPtr collider_, const Vector2f* barycentric,
                                                         const Vector3f* point, uint32_t faceIndex,
                                                         int32_t textureChannel, Vector2f* ret)
{
    ScriptingReferenceSlot collider(collider_);
    *ret = PhysicsQuery::CalculateRaycastTexCoord(PeerOrNull<Collider>(collider), *barycentric, *point, faceIndex,
                                                  textureChannel);
}

ScriptingObjectPtr Collider_CUSTOM_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Collider, ScriptingObjectPtr>(
        self,
        [&](Collider& collider, ScriptingExceptionPtr&)
        {
            // The collider knows its body as a PhysicsBody, which is not itself the component. The
            // script needs the Rigidbody component, so one more step is taken; a collider without
            // a body yields null.
            PhysicsBody* body = collider.GetAttachedRigidbody();
            return ScriptingWrapperFor(body != nullptr ? body->GetBodyComponent() : nullptr);
        });
}

// Has two outputs: hasHit is written on every call that reaches a live collider, ret only on a
// hit. If the collider is missing, neither is written.
void Collider_CUSTOM_Raycast_Injected(ScriptingObjectPtr self, const Ray* ray, float maxDistance, bool* hasHit,
                                      RaycastHitScriptRecord* ret)
{
    RunCheckedInternalCall<Collider>(self,
                                     [&](Collider& collider, ScriptingExceptionPtr&)
                                     {
                                         ColliderRaycastHit found;
                                         *hasHit = collider.Raycast(ray->origin, ray->direction, maxDistance, found);
                                         if (!*hasHit)
                                             return;
                                         // The collider's own raycast reports a different hit
                                         // type, so its fields are moved into a RaycastHit to
                                         // share the one conversion to the script record.
                                         RaycastHit hit;
                                         hit.point = found.point;
                                         hit.normal = found.normal;
                                         hit.distance = found.distance;
                                         hit.faceID = static_cast<uint32_t>(found.faceIndex);
                                         hit.collider = found.collider;
                                         *ret = ToScriptRecord(hit);
                                     });
}

void BoxCollider_CUSTOM_set_center_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    RunCheckedInternalCall<BoxCollider>(self, [&](BoxCollider& box, ScriptingExceptionPtr&) { box.SetCenter(*value); });
}

void BoxCollider_CUSTOM_set_size_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    RunCheckedInternalCall<BoxCollider>(self, [&](BoxCollider& box, ScriptingExceptionPtr&) { box.SetSize(*value); });
}

void SphereCollider_CUSTOM_set_radius(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<SphereCollider>(self,
                                           [&](SphereCollider& sphere, ScriptingExceptionPtr&) { sphere.SetRadius(value); });
}

// Without a physics manager nothing is written, and the caller's vector keeps its value.
void Physics_CUSTOM_get_gravity_Injected(Vector3f* ret)
{
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        *ret = manager->GetGravity();
}

// Two script objects have to be checked here, while RunCheckedInternalCall checks just one, so the
// lambda does both checks itself.
void Physics_CUSTOM_IgnoreCollision(ScriptingObjectPtr collider1_, ScriptingObjectPtr collider2_, bool ignore)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot collider1(collider1_);
            ScriptingReferenceSlot collider2(collider2_);
            Collider* first = CheckedPeer<Collider>(collider1, exception);
            if (first == nullptr)
                return;
            // Both checks come before the manager is touched, so a bad second collider leaves the
            // pair as it was. CheckedPeer fills in the exception when it returns null.
            Collider* second = CheckedPeer<Collider>(collider2, exception);
            if (second == nullptr)
                return;
            if (PhysicsManager* manager = GetPhysicsManagerPtr())
                manager->IgnoreCollision(first, second, ignore);
        });
}

// These registration functions are outside the unnamed namespace because the header declares them
// for callers elsewhere. No function here calls them all, so each one has to be called by name.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene, Internal_RaycastTest_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene, Internal_Raycast_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene, Internal_RaycastNonAlloc_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene, Query_SphereCast_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics, Internal_RaycastAll_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics, get_defaultPhysicsScene_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RaycastHit, CalculateRaycastTexCoord_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider, get_attachedRigidbody)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider, Raycast_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(BoxCollider, set_center_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(BoxCollider, set_size_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SphereCollider, set_radius)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics, get_gravity_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics, IgnoreCollision)
