/*
 * Receives calls from the 2D physics script classes, resolves their script references to native
 * objects and forwards to Query2D, the scene, bodies, colliders and joints. Queries answering one
 * hit write it straight into the caller's record; those answering several gather them in a
 * temporary native buffer first, then copy them into a script array or list. Property calls go
 * through RunCheckedInternalCall, whose lambda gets a reference to the native object. A lambda
 * reports failure by filling the exception slot and returning early, so argument checks come
 * before any native state changes.
 */
#include "Runtime/Export/Physics2D/Physics2DBindings.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingList.h"

#include <cstring>

namespace
{
// Together with the namespace and class name in HitClass, this must match the script assembly;
// otherwise the paths that build or grow a hit array fail with the unmarshalling exception.
constexpr const char* kPhysics2DImage = "ZorvaEngine.Physics2DModule.dll";

// The script class of hits; null with the unmarshalling exception in the slot when it is missing.
ScriptingClassPtr HitClass(ScriptingExceptionPtr& exception)
{
    // The lookup runs on each call and nothing is cached here. Callers must test the result for
    // null and leave the exception as it is, since the slot is already filled by then.
    ScriptingClassPtr elementClass = ScriptingClassLookupRequired(kPhysics2DImage, "ZorvaEngine", "RaycastHit2D");
    if (elementClass == nullptr)
        exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
    return elementClass;
}

// Builds a new script array holding exactly the given hits. Null comes back with the exception set
// when the hit class is missing; no hits is not a failure and gives an array of length zero.
ScriptingArrayPtr ConvertHitsToScriptArray(const dynamic_array<RaycastHit2D>& hits, ScriptingExceptionPtr& exception)
{
    ScriptingClassPtr elementClass = HitClass(exception);
    if (elementClass == nullptr)
        return nullptr;
    // The native record size doubles as the script element size, so the script struct has to keep
    // the same layout as RaycastHit2D for the block copy below to be right.
    constexpr int kSize = static_cast<int>(sizeof(RaycastHit2D));
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, kSize, static_cast<int64_t>(hits.size()));
    // Element 0 exists only when there is at least one hit, so an empty result skips the copy, as
    // does an allocation that answered null. Five hits copy 5 * sizeof(RaycastHit2D) bytes in one
    // go.
    if (array != nullptr && !hits.empty())
        std::memcpy(ScriptingArrayElementPtr(array, kSize, 0), hits.data(), hits.size() * sizeof(RaycastHit2D));
    return array;
}
// Stride of one hit in a script array, as a signed int for ScriptingArrayElementPtr. It has to
// agree with the element size ConvertHitsToScriptArray allocates with.
constexpr int kHitSize = static_cast<int>(sizeof(RaycastHit2D));

// The hits a query writes into a script array of hits: as many as the array holds, copied in at its start.
// A missing array raises the argument-null exception for "results".
template <class Query> int32_t IntoHitArray(ScriptingArrayPtr results_, Query&& query)
{
    // The result is the number of hits written, and 0 on failure. With an array of 8 and a query
    // answering 3, elements 0 to 2 are overwritten, elements 3 to 7 keep their old content and 3
    // is returned, so the caller must read only that many.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> int32_t
        {
            // The slot takes a general object reference, hence the cast in and the cast back
            // below. From here on the array is reached through the slot and not through the raw
            // parameter.
            ScriptingReferenceSlot results(reinterpret_cast<ScriptingObjectPtr>(results_));
            if (results.IsNull())
            {
                exception = CreateArgumentNullException("results");
                return 0;
            }
            ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(results.Get());
            const int32_t capacity = ScriptingArrayLength(array);
            // An empty array can take no hit, so the scene is not queried at all. This also means
            // capacity is above zero whenever the query runs.
            if (capacity == 0)
                return 0;
            // The query fills native memory, not the script array, so the script array changes
            // only once the query has finished and its count is known.
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            hits.resize_initialized(static_cast<size_t>(capacity), RaycastHit2D{});
            // The query must answer at most capacity, because count alone sizes the copy out of
            // the buffer and into the array.
            const int32_t count = query(hits.data(), capacity);
            if (count > 0)
                std::memcpy(ScriptingArrayElementPtr(array, kHitSize, 0), hits.data(),
                            static_cast<size_t>(count) * sizeof(RaycastHit2D));
            return count;
        });
}

} // namespace

// Answers through ret because the hit is a struct; it is assigned whatever the query returns, hit
// or not. There is no exception slot here, so the pointers must all be valid.
void PhysicsScene2D_CUSTOM_Raycast_Internal_Injected(const PhysicsScene2DHandle* scene, const Vector2f* origin,
                                                     const Vector2f* direction, float distance,
                                                     const ContactFilter* filter, RaycastHit2D* ret)
{
    *ret = Query2D::Raycast(scene->handle, *origin, *direction, distance, *filter);
}

// Fills the caller's array and never grows it, unlike the list variant below.
int32_t PhysicsScene2D_CUSTOM_RaycastArray_Internal_Injected(const PhysicsScene2DHandle* scene,
                                                             const Vector2f* origin, const Vector2f* direction,
                                                             float distance, const ContactFilter* filter,
                                                             ScriptingArrayPtr results)
{
    // Capturing by reference is fine here: IntoHitArray runs the lambda before it returns, while
    // the parameters are still alive.
    return IntoHitArray(results, [&](RaycastHit2D* hits, int32_t capacity) {
        return Query2D::RaycastArray(scene->handle, *origin, *direction, distance, *filter, hits, capacity);
    });
}

// Collects all hits first and then writes them into the script list, so the array length sets no
// limit on the number of hits. A null list raises the argument-null exception before the scene is
// queried.
int32_t PhysicsScene2D_CUSTOM_RaycastList_Internal_Injected(const PhysicsScene2DHandle* scene,
                                                            const Vector2f* origin, const Vector2f* direction,
                                                            float distance, const ContactFilter* filter,
                                                            ScriptingObjectPtr results_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> int32_t
        {
            ScriptingReferenceSlot results(results_);
            if (results.IsNull())
            {
                exception = CreateArgumentNullException("results");
                return 0;
            }
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            // The buffer starts empty and RaycastAll fills it; count is the number of entries
            // taken from it below.
            const int32_t count = Query2D::RaycastAll(scene->handle, *origin, *direction, distance, *filter, hits);
            // A longer array than the list holds needs the hit class.
            ScriptingClassPtr elementClass = nullptr;
            // Compares with the length of the list's backing array, not with its number of
            // elements. A backing array of 4 and 6 hits needs the class for a new array; with 3
            // hits the class stays null and no lookup is paid for.
            if (ScriptingArrayLengthOrZero(ScriptingListFieldsOf(results.Get()).items) < count)
            {
                // Failing here comes before the write, so the list is left as it was and the call
                // answers 0.
                elementClass = HitClass(exception);
                if (elementClass == nullptr)
                    return 0;
            }
            // Reached with a null class only when the backing array already has room for count
            // hits. A count of 0 comes through here as well, so the list is still written for a
            // query without hits.
            WriteScriptingList(results.Get(), elementClass, hits.data(), count);
            return count;
        });
}

// Same pattern as the single raycast, with a radius added: one hit, assigned to ret
// unconditionally.
void PhysicsScene2D_CUSTOM_CircleCast_Internal_Injected(const PhysicsScene2DHandle* scene, const Vector2f* origin,
                                                        float radius, const Vector2f* direction, float distance,
                                                        const ContactFilter* filter, RaycastHit2D* ret)
{
    *ret = Query2D::CircleCast(scene->handle, *origin, radius, *direction, distance, *filter);
}

// Shares the null check, the empty-array shortcut and the copy with the other array queries
// through IntoHitArray; only the query itself differs. The angle is passed on as it came, without
// conversion.
int32_t PhysicsScene2D_CUSTOM_BoxCastArray_Internal_Injected(const PhysicsScene2DHandle* scene,
                                                             const Vector2f* origin, const Vector2f* size,
                                                             float angle, const Vector2f* direction, float distance,
                                                             const ContactFilter* filter, ScriptingArrayPtr results)
{
    return IntoHitArray(results, [&](RaycastHit2D* hits, int32_t capacity) {
        return Query2D::BoxCastArray(scene->handle, *origin, *size, angle, *direction, distance, *filter, hits,
                                     capacity);
    });
}

// Takes a 3D origin and direction and a plain layer mask where the 2D casts take a contact filter,
// but still answers RaycastHit2D records, so IntoHitArray serves it unchanged.
int32_t PhysicsScene2D_CUSTOM_GetRayIntersectionArray_Internal_Injected(const PhysicsScene2DHandle* scene,
                                                                        const Vector3f* origin,
                                                                        const Vector3f* direction, float distance,
                                                                        int32_t layerMask,
                                                                        ScriptingArrayPtr results)
{
    return IntoHitArray(results, [&](RaycastHit2D* hits, int32_t capacity) {
        return Query2D::GetRayIntersectionArray(scene->handle, *origin, *direction, distance, layerMask, hits,
                                                capacity);
    });
}

bool Physics2D_CUSTOM_get_queriesHitTriggers()
{
    // Settings may be absent, and the answer is then false. The null test must stay first in the
    // condition, as the second half dereferences the pointer.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr && settings->GetQueriesHitTriggers();
}

// Needs two live colliders. They are checked in order, so when both are missing the exception
// names collider1 only.
void Physics2D_CUSTOM_IgnoreCollision(ScriptingObjectPtr collider1_, ScriptingObjectPtr collider2_, bool ignore)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot collider1(collider1_);
            ScriptingReferenceSlot collider2(collider2_);
            Collider2D* first = PeerOrNull<Collider2D>(collider1);
            if (first == nullptr)
            {
                exception = CreateArgumentNullException("collider1");
                return;
            }
            Collider2D* second = PeerOrNull<Collider2D>(collider2);
            if (second == nullptr)
            {
                exception = CreateArgumentNullException("collider2");
                return;
            }
            // The scene is taken from the first collider alone. When that collider has no scene
            // the call does nothing and raises no exception.
            if (PhysicsScene2D* scene = first->GetPhysicsScene())
                scene->SetIgnoreCollision(first, second, ignore);
        });
}

// The struct result goes out through ret, which is written only inside the lambda; without a live
// body there is no reference to run it with, and ret keeps its old content.
void Rigidbody2D_CUSTOM_get_position_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { *ret = body.GetPosition(); });
}

void Rigidbody2D_CUSTOM_set_position_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { body.SetPosition(*value); });
}

// A float fits the return value, so no ret pointer is used. The second template argument names the
// lambda's result type and must follow the function's own.
float Rigidbody2D_CUSTOM_get_rotation(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Rigidbody2D, float>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                                      { return body.GetRotation(); });
}

// Forwards to MovePosition, a different native operation from the SetPosition used by the position
// property; the two must not be merged.
void Rigidbody2D_CUSTOM_MovePosition_Injected(ScriptingObjectPtr self, const Vector2f* position)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { body.MovePosition(*position); });
}

void Rigidbody2D_CUSTOM_MoveRotation_Angle(ScriptingObjectPtr self, float angle)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { body.MoveRotation(angle); });
}

void Rigidbody2D_CUSTOM_get_velocity_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { *ret = body.GetVelocity(); });
}

// The value is handed over as given, with no range or finiteness check at this level; the mass and
// gravity scale setters below do the same.
void Rigidbody2D_CUSTOM_set_velocity_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { body.SetVelocity(*value); });
}

float Rigidbody2D_CUSTOM_get_mass(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Rigidbody2D, float>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                                      { return body.GetMassValue(); });
}

void Rigidbody2D_CUSTOM_set_mass(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&) { body.SetMass(value); });
}

void Rigidbody2D_CUSTOM_set_gravityScale(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&)
                                        { body.SetGravityScale(value); });
}

// The script enumeration arrives as a plain integer, so it can hold a number with no matching
// member. 0, 1 and 2 pass; -1 and 3 raise an argument exception that quotes the value. The range
// test relies on Dynamic being the lowest and Static the highest constant.
void Rigidbody2D_CUSTOM_set_bodyType(ScriptingObjectPtr self, int32_t value)
{
    RunCheckedInternalCall<Rigidbody2D>(
        self,
        [&](Rigidbody2D& body, ScriptingExceptionPtr& exception)
        {
            // A value outside the enumeration names no body type: the body stays what it was.
            if (value < kRigidbodyDynamic || value > kRigidbodyStatic)
            {
                exception = CreateArgumentException(
                    "Invalid body type %d: a Rigidbody2D's body type is Dynamic (0), Kinematic (1) or Static (2).",
                    value);
                return;
            }
            body.SetBodyType(value);
        });
}

void Rigidbody2D_CUSTOM_set_freezeRotation(ScriptingObjectPtr self, bool value)
{
    // Freezing the rotation is the constraints' rotation bit.
    constexpr int kFreezeRotation = 4;
    RunCheckedInternalCall<Rigidbody2D>(self, [&](Rigidbody2D& body, ScriptingExceptionPtr&) {
        // Reads the current mask first so that the other constraint bits survive. With constraints
        // 3, true gives 3 | 4 = 7 and false on 7 gives 7 & ~4 = 3; setting the same value twice
        // changes nothing.
        const int constraints = body.GetConstraints();
        body.SetConstraints(value ? (constraints | kFreezeRotation) : (constraints & ~kFreezeRotation));
    });
}

// Turns the native body into its script object through ScriptingWrapperFor, so scripts never see
// the native pointer.
ScriptingObjectPtr Collider2D_CUSTOM_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Collider2D, ScriptingObjectPtr>(
        self, [&](Collider2D& collider, ScriptingExceptionPtr&)
        { return ScriptingWrapperFor(collider.GetAttachedRigidbody(true)); });
}

// Replaces one path of the polygon with the points of a script array. A null array raises the
// argument-null exception, whereas an empty one is accepted and hands SetPath an empty path.
void PolygonCollider2D_CUSTOM_SetPath_Internal(ScriptingObjectPtr self, int32_t index, ScriptingArrayPtr points_)
{
    RunCheckedInternalCall<PolygonCollider2D>(self, [&](PolygonCollider2D& polygon, ScriptingExceptionPtr& exception) {
        ScriptingReferenceSlot points(reinterpret_cast<ScriptingObjectPtr>(points_));
        if (points.IsNull())
        {
            exception = CreateArgumentNullException("points");
            return;
        }
        ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(points.Get());
        const int32_t count = ScriptingArrayLength(array);
        Polygon2DPath path(kMemTempAlloc);
        // With no points there is no element 0 to take the address of, so the path simply stays
        // empty.
        if (count > 0)
        {
            // Reads the elements in place as Vector2f, which requires the script vector to have
            // the same layout. For 4 points the range is first to first + 4, and assign copies it,
            // so the path does not point into the script array.
            const Vector2f* first = static_cast<const Vector2f*>(ScriptingArrayElementPtr(array, sizeof(Vector2f), 0));
            path.assign(first, first + count);
        }
        polygon.SetPath(index, path);
    });
}

// The static_cast fixes the pointer type ScriptingWrapperFor is called with to Rigidbody2D.
ScriptingObjectPtr Joint2D_CUSTOM_get_connectedBody(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Joint2D, ScriptingObjectPtr>(
        self, [&](Joint2D& joint, ScriptingExceptionPtr&)
        { return ScriptingWrapperFor(static_cast<Rigidbody2D*>(joint.GetConnectedRigidbody())); });
}

// Unlike IgnoreCollision, a null argument is legal here: it disconnects the joint from any
// particular body instead of raising an exception.
void Joint2D_CUSTOM_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value_)
{
    RunCheckedInternalCall<Joint2D>(self, [&](Joint2D& joint, ScriptingExceptionPtr&) {
        ScriptingReferenceSlot value(value_);
        Rigidbody2D* body = PeerOrNull<Rigidbody2D>(value);
        // The joint receives an instance ID and not a pointer. A null reference, or one without a
        // native peer, becomes ID 0.
        joint.SetConnectedBody(body != nullptr ? body->GetInstanceID() : 0);
    });
}

void AnchoredJoint2D_CUSTOM_set_connectedAnchor_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<AnchoredJoint2D>(self, [&](AnchoredJoint2D& joint, ScriptingExceptionPtr&)
                                            { joint.SetConnectedAnchor(*value); });
}

void HingeJoint2D_CUSTOM_set_useLimits(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<HingeJoint2D>(self, [&](HingeJoint2D& joint, ScriptingExceptionPtr&)
                                         { joint.SetUseLimits(value); });
}

// The limits travel as one struct, so both ends of the range reach the joint in a single call.
// Whether they are used is a separate switch, set through set_useLimits.
void HingeJoint2D_CUSTOM_set_limits_Injected(ScriptingObjectPtr self, const JointAngleLimits2D* value)
{
    RunCheckedInternalCall<HingeJoint2D>(self, [&](HingeJoint2D& joint, ScriptingExceptionPtr&)
                                         { joint.SetLimits(*value); });
}

// Allocates a fresh result array on each call, while the array variant of this query reuses the
// caller's.
ScriptingArrayPtr Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected(const PhysicsScene2DHandle* scene,
                                                                           const Vector3f* origin,
                                                                           const Vector3f* direction, float distance,
                                                                           int32_t layerMask)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            // A handle the manager does not hold names no scene and answers no hit.
            if (scene != nullptr && origin != nullptr && direction != nullptr)
                Query2D::GetRayIntersectionAll(scene->handle, *origin, *direction, distance, layerMask, hits);
            // Runs for skipped queries too: a null scene, origin or direction leaves the buffer
            // empty and gives a zero-length array. Null is answered only when the class lookup or
            // the allocation fails.
            return ConvertHitsToScriptArray(hits, exception);
        });
}

// Declared on the base Collider2D, so it serves the box, circle and polygon colliders alike; size,
// radius and paths need the concrete type instead.
void Collider2D_CUSTOM_set_isTrigger(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<Collider2D>(self, [&](Collider2D& collider, ScriptingExceptionPtr&)
                                       { collider.SetIsTrigger(value); });
}

void Collider2D_CUSTOM_set_offset_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<Collider2D>(self, [&](Collider2D& collider, ScriptingExceptionPtr&)
                                       { collider.SetOffset(*value); });
}

void CircleCollider2D_CUSTOM_set_radius(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<CircleCollider2D>(self, [&](CircleCollider2D& collider, ScriptingExceptionPtr&)
                                             { collider.SetRadius(value); });
}

void BoxCollider2D_CUSTOM_set_size_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<BoxCollider2D>(self, [&](BoxCollider2D& collider, ScriptingExceptionPtr&)
                                          { collider.SetSize(*value); });
}

// Class and member are spelled exactly as in the functions above and in the header's
// Register_ZorvaEngine_ declarations. A new internal call needs its line here as well as its
// typedef and two declarations in the header.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene2D, Raycast_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene2D, RaycastArray_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene2D, RaycastList_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene2D, CircleCast_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene2D, BoxCastArray_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PhysicsScene2D, GetRayIntersectionArray_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics2D, get_queriesHitTriggers)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics2D, IgnoreCollision)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics2D, GetRayIntersectionAll_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, get_position_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, set_position_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, get_rotation)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, MovePosition_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, MoveRotation_Angle)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, get_velocity_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, set_velocity_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, get_mass)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, set_mass)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, set_gravityScale)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, set_bodyType)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody2D, set_freezeRotation)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider2D, get_attachedRigidbody)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PolygonCollider2D, SetPath_Internal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint2D, get_connectedBody)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint2D, set_connectedBody)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnchoredJoint2D, set_connectedAnchor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(HingeJoint2D, set_useLimits)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(HingeJoint2D, set_limits_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider2D, set_isTrigger)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider2D, set_offset_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CircleCollider2D, set_radius)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(BoxCollider2D, set_size_Injected)
