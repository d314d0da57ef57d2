/*
 * Runs the 2D scenes from the player loop: transform edits go into the solver's bodies, the
 * default scene is stepped, and the new poses come back to the transforms. Simulate orders this as
 * sync, saving the poses, step, write-back, then effectors, joint breaks and contact messages;
 * InterpolatePoses later blends the saved poses for display. Write-back and blending mark
 * transforms as changed themselves, so both are followed by ClearTransformChanges, or the next
 * sync would take these writes for moves from outside. Change systems registered in Initialize,
 * and switched on per body or collider object, decide which transforms the sync sees.
 */
#include "Modules/Physics2D/PhysicsManager2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/Physics2DScriptingClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
PhysicsManager2D* s_Manager = nullptr;

// The turn about z in radians, from z and w alone, so a tilt about x or y does not count. A
// quarter turn has z = w = 0.7071, and 2 * atan2(0.7071, 0.7071) gives 1.5708.
float Twist(Quaternionf q)
{
    // q and -q are the same rotation; the one with w >= 0 keeps the angle within -pi to pi. For z
    // = 0.7071, w = -0.7071 the flip leads to -1.5708, where the unflipped values would give
    // 4.7124.
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return 2.0f * std::atan2(q.z, q.w);
}

Quaternionf AboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// The rotation with its turn about z replaced; any tilt stays.
Quaternionf ReplaceZTwist(Quaternionf q, float angle)
{
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    // Only the missing turn is applied, from the left and so about the world's z. With a twist of
    // 0.5 and a wanted angle of 2.0, a turn of 1.5 goes on top of q, and the x and y parts keep
    // their combined length.
    return AboutZ(angle - Twist(q)) * q;
}

void Physics2DFixedUpdate()
{
    if (s_Manager == nullptr)
        return;
    // While the world is not playing nothing is stepped, yet edited transforms still have to reach
    // the bodies.
    if (IsWorldPlayingThisFrame())
        s_Manager->FixedUpdate();
    else
        s_Manager->SyncTransforms();
}

void RebuildEmptyWorldsAfterUnload(ZorvaScene*)
{
    if (s_Manager != nullptr)
        s_Manager->RebuildEmptyWorlds();
}

// Null when the slot holds no transform, the transform has no game object or the object has no 2D
// body; the callers skip such changes.
Rigidbody2D* RigidbodyOf(const TransformAccess& access)
{
    Transform* t = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
    if (t == nullptr || t->GetGameObjectPtr() == nullptr)
        return nullptr;
    return t->GetGameObjectPtr()->QueryComponent<Rigidbody2D>();
}

// Appends without clearing, since one object may carry several colliders; a caller that reuses the
// array empties it between transforms.
void CollidersOf(const TransformAccess& access, dynamic_array<Collider2D*>& colliders)
{
    Transform* t = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
    GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (Collider2D* collider = dynamic_cast<Collider2D*>(&go->GetComponentAtIndex(i)))
            colliders.push_back(collider);
}

void Physics2DUpdate()
{
    if (s_Manager != nullptr && IsWorldPlayingThisFrame())
        s_Manager->InterpolatePoses();
}
} // namespace

PhysicsManager2D* GetPhysicsManager2DPtr()
{
    return s_Manager;
}

void NotifyFixturesChanged(const PhysicsScene2D* scene)
{
    if (scene != nullptr)
        if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
            manager->NotifyFixturesChanged(scene->GetHandle());
}

PhysicsManager2D::PhysicsManager2D() = default;

// The map owns its scenes: those not given to DestroyPhysicsScene before are deleted here.
PhysicsManager2D::~PhysicsManager2D()
{
    for (auto& entry : m_Scenes)
        ZORVA_DELETE(entry.second, kMemPhysics2D);
}

namespace
{
void ReleaseScriptObjectsBeforeUnload()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->ReleaseScriptObjects();
}

// The script side's ContactPoint2D.
struct ScriptingContactPoint2D
{
    // Filled by a raw copy into the script array, so the order of the fields is as binding as
    // their sizes.
    Vector2f point;
    Vector2f normal;
    Vector2f relativeVelocity;
    float separation;
    float normalImpulse;
    float tangentImpulse;
    // Objects cross to the script side as instance IDs, with 0 for none.
    int32_t collider;
    int32_t otherCollider;
    int32_t rigidbody;
    int32_t otherRigidbody;
    int32_t enabled;
};
// Three vectors of 8 bytes, three floats and five integers make 24 + 12 + 20 = 56. The check
// notices a changed size but not two swapped fields.
static_assert(sizeof(ScriptingContactPoint2D) == 56, "the script side reads 56-byte contact points");

// The script side's Collision2D fields, after the object header.
struct ScriptingCollision2DFields
{
    // GetScriptCollision2D lays this struct over the object's memory behind the header, so order,
    // sizes and padding have to match the script class.
    int32_t collider;
    int32_t otherCollider;
    int32_t rigidbody;
    int32_t otherRigidbody;
    Vector2f relativeVelocity;
    int32_t enabled;
    int32_t contactCount;
    // One of these two references is set and the other null, depending on whether the settings ask
    // for reused callbacks.
    ScriptingObjectPtr reusedContacts;
    ScriptingObjectPtr legacyContacts;
};

// 0 stands for no object, which is the case for the rigidbody of a collider on the ground body.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? int32_t(object->GetInstanceID()) : 0;
}
} // namespace

// Builds the script object for the side named by the record's receivingCollider. Returns null when
// the script classes are not available or an allocation yields nothing.
ScriptingObjectPtr PhysicsManager2D::GetScriptCollision2D(const Collision2DRecord& record)
{
    const Physics2DScriptingClasses& classes = Physics2DScriptingClasses::Get();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    // The record is kept as the first collider sees it. For delivery to the second, the IDs swap
    // and the normal and relative velocities change sign: a stored normal of (0, 1) arrives as (0,
    // -1). Points, separations and impulses are passed on unchanged. The null test keeps a record
    // with neither collider set from counting as mirrored.
    const bool mirrored = record.colliders[1] != nullptr && record.receivingCollider == record.colliders[1];
    const int self = mirrored ? 1 : 0;
    const int other = 1 - self;
    const float sign = mirrored ? -1.0f : 1.0f;
    // The script side's collider is the one that was met and its otherCollider the receiver, hence
    // the other side comes first.
    const int32_t ids[4] = {InstanceIDOf(record.colliders[other]), InstanceIDOf(record.colliders[self]),
                            InstanceIDOf(record.rigidbodies[other]), InstanceIDOf(record.rigidbodies[self])};
    // The same clamps are used for counting here and for writing below; if they differed, the copy
    // could run past the array. They also bound the total at 32 entries of 2 points, 64.
    const int tracked = std::clamp(record.trackedCount, 0, Collision2DRecord::kMaxContacts);
    int32_t total = 0;
    for (int i = 0; i < tracked; ++i)
        total += std::clamp(record.contacts[i].pointCount, 0, 2);

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool reuse = settings != nullptr && settings->GetReuseCollisionCallbacks();
    ScriptingArrayPtr contacts = nullptr;
    ScriptingObjectPtr collision = nullptr;
    if (reuse)
    {
        contacts = reinterpret_cast<ScriptingArrayPtr>(m_ReusedContacts.Resolve());
        // The first reused array gets at least 128 slots so that later messages fit without
        // allocating. Slots past the current total keep points of earlier messages, so
        // contactCount, not the array's length, tells how many are valid.
        if (contacts == nullptr || ScriptingArrayLengthOrZero(contacts) < total)
        {
            const int32_t length = contacts == nullptr ? std::max<int32_t>(total, 128) : total;
            m_ReusedContacts.Release();
            contacts = ScriptingArrayNew(classes.contactPoint2D, int(sizeof(ScriptingContactPoint2D)), length);
            // The strong handle keeps the array alive between messages, when no script may be
            // holding it.
            m_ReusedContacts.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(contacts));
        }
        collision = m_ReusedCollision.Resolve();
        if (collision == nullptr)
        {
            collision = ScriptingObjectNew(classes.collision2D);
            m_ReusedCollision.AcquireStrong(collision);
        }
    }
    else
    {
        // Without reuse a message gets its own objects, sized exactly, so a script may keep them.
        // With reuse the next message overwrites what this one delivered.
        contacts = ScriptingArrayNew(classes.contactPoint2D, int(sizeof(ScriptingContactPoint2D)), total);
        collision = ScriptingObjectNew(classes.collision2D);
    }
    if (collision == nullptr || contacts == nullptr)
        return nullptr;

    int32_t written = 0;
    for (int i = 0; i < tracked; ++i)
    {
        const ContactEntry2D& entry = record.contacts[i];
        for (int p = 0; p < std::clamp(entry.pointCount, 0, 2); ++p)
        {
            ScriptingContactPoint2D point;
            point.point = entry.points[p];
            point.normal = entry.normal * sign;
            point.relativeVelocity = entry.relativeVelocities[p] * sign;
            point.separation = entry.separations[p];
            point.normalImpulse = entry.normalImpulses[p];
            point.tangentImpulse = entry.tangentImpulses[p];
            point.collider = ids[0];
            point.otherCollider = ids[1];
            point.rigidbody = ids[2];
            point.otherRigidbody = ids[3];
            point.enabled = entry.enabled ? 1 : 0;
            // A contact point holds numbers and IDs but no object references, so a plain memory
            // copy will do. The references further down go through ScriptingObjectRef::Store
            // instead.
            std::memcpy(ScriptingArrayElementPtr(contacts, int32_t(sizeof(point)), written++), &point, sizeof(point));
        }
    }

    ScriptingCollision2DFields& fields = *reinterpret_cast<ScriptingCollision2DFields*>(
        reinterpret_cast<char*>(collision) + kScriptingObjectHeaderSize);
    fields.collider = ids[0];
    fields.otherCollider = ids[1];
    fields.rigidbody = ids[2];
    fields.otherRigidbody = ids[3];
    // The whole collision takes the velocity of the first tracked contact's first point, turned to
    // the receiver's view, or zero when no contact is tracked.
    fields.relativeVelocity = tracked > 0 ? record.contacts[0].relativeVelocities[0] * sign : Vector2f(0.0f, 0.0f);
    fields.enabled = record.enabled ? 1 : 0;
    fields.contactCount = total;
    ScriptingObjectRef::Store(&fields.reusedContacts,
                              reuse ? reinterpret_cast<ScriptingObjectPtr>(contacts) : nullptr);
    ScriptingObjectRef::Store(&fields.legacyContacts,
                              reuse ? nullptr : reinterpret_cast<ScriptingObjectPtr>(contacts));
    return collision;
}

// Has to run before the script domain unloads, as both handles refer to objects of that domain.
// The next reusing message then allocates new ones.
void PhysicsManager2D::ReleaseScriptObjects()
{
    m_ReusedCollision.Release();
    m_ReusedContacts.Release();
}

void PhysicsManager2D::Initialize()
{
    // A second call leaves the existing manager and its registrations as they are.
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(PhysicsManager2D, kMemPhysics2D)();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_FixedUpdate_Physics2DFixedUpdate] = &Physics2DFixedUpdate;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_Physics2DUpdate] = &Physics2DUpdate;
    // Comes before the default scene is made, because the interest setters skip handles that are
    // not yet registered.
    s_Manager->RegisterChangeSystems();
    GetModuleCallbackRecord().sceneUnloaded.Register(&RebuildEmptyWorldsAfterUnload);
    GetModuleCallbackRecord().beforeDomainUnload.Register(&ReleaseScriptObjectsBeforeUnload);
    s_Manager->m_DefaultScene = s_Manager->CreatePhysicsScene();
    // Published last, so that whoever arrives through the interface finds the default scene and
    // the change systems in place.
    SetIPhysics2D(s_Manager);
}

void PhysicsManager2D::Cleanup()
{
    if (s_Manager == nullptr)
        return;
    // Withdrawn first, while the manager is still whole, so no caller gets through the interface
    // into one being taken apart.
    SetIPhysics2D(nullptr);
    s_Manager->UnregisterChangeSystems();
    GetModuleCallbackRecord().sceneUnloaded.Unregister(&RebuildEmptyWorldsAfterUnload);
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ReleaseScriptObjectsBeforeUnload);
    s_Manager->ReleaseScriptObjects();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_FixedUpdate_Physics2DFixedUpdate] = nullptr;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_Physics2DUpdate] = nullptr;
    // The pointer is cleared after the delete, so code that runs while the scenes are destroyed
    // still gets the manager from GetPhysicsManager2DPtr.
    ZORVA_DELETE(s_Manager, kMemPhysics2D);
    s_Manager = nullptr;
}

void PhysicsManager2D::RegisterChangeSystems()
{
    using K = TransformChangeDispatch;
    if (K* dispatch = K::Get())
    {
        // Bodies use one system per kind of change, because SyncTransforms treats moves, turns and
        // animated writes differently and tells them apart by mask bit. Colliders rebuild their
        // placement after any change, so one system for all three kinds is enough for them.
        m_RigidbodyTransformChangeSystemHandle_T =
            dispatch->RegisterSystem("Rigidbody2DTransformChangeSystemT", K::KindBit(K::kTranslation));
        m_RigidbodyTransformChangeSystemHandle_R =
            dispatch->RegisterSystem("Rigidbody2DTransformChangeSystemR", K::KindBit(K::kRotation));
        m_RigidbodyTransformChangeSystemHandle_S =
            dispatch->RegisterSystem("Rigidbody2DTransformChangeSystemS", K::KindBit(K::kScale));
        m_RigidbodyTransformChangeSystemHandle_Anim =
            dispatch->RegisterSystem("Rigidbody2DTransformChangeSystemAnim", K::KindBit(K::kAnimation));
        m_ColliderTransformChangeSystemHandle_TRS = dispatch->RegisterSystem(
            "Collider2DTransformChangeSystemTRS",
            K::KindBit(K::kTranslation) | K::KindBit(K::kRotation) | K::KindBit(K::kScale));
    }
    using H = TransformHierarchyChangeDispatch;
    if (H* dispatch = H::Get())
    {
        // A new parent is not answered through the polled masks but by a callback, which refiles
        // the bodies or reattaches the colliders.
        m_RigidbodyTransformChangeParentHierarchy = dispatch->RegisterSystem(
            "Rigidbody2DParentHierarchyChangeSystem", H::kInterestedInParentHierarchy, &OnRigidbodyHierarchyChanged);
        m_ColliderTransformChangeParentHierarchy = dispatch->RegisterSystem(
            "Collider2DParentHierarchyChangeSystem", H::kInterestedInParentHierarchy, &OnColliderHierarchyChanged);
    }
}

void PhysicsManager2D::UnregisterChangeSystems()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        for (TransformChangeSystemHandle* handle :
             {&m_RigidbodyTransformChangeSystemHandle_T, &m_RigidbodyTransformChangeSystemHandle_R,
              &m_RigidbodyTransformChangeSystemHandle_S, &m_RigidbodyTransformChangeSystemHandle_Anim,
              &m_ColliderTransformChangeSystemHandle_TRS})
            if (*handle >= 0)
                dispatch->UnregisterSystem(*handle);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        for (TransformHierarchyChangeSystemHandle* handle :
             {&m_RigidbodyTransformChangeParentHierarchy, &m_ColliderTransformChangeParentHierarchy})
            if (*handle >= 0)
                dispatch->UnregisterSystem(*handle);
}

void PhysicsManager2D::AddRigidbodyTransformInterest(Rigidbody2D& body)
{
    SetRigidbodyTransformInterest(body, true);
}

void PhysicsManager2D::RemoveRigidbodyTransformInterest(Rigidbody2D& body)
{
    SetRigidbodyTransformInterest(body, false);
}

// Interest is stored per transform slot, so this needs a transform that already sits in a
// hierarchy; without one, or without a dispatch, nothing is changed.
void PhysicsManager2D::SetRigidbodyTransformInterest(Rigidbody2D& body, bool on)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const TransformAccess access = body.GetTransformRef().GetTransformAccess();
    if (dispatch == nullptr || access.hierarchy == nullptr)
        return;
    for (TransformChangeSystemHandle handle :
         {m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
          m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim})
        if (handle >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, handle, on);
    if (m_RigidbodyTransformChangeParentHierarchy >= 0)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index,
                                                              m_RigidbodyTransformChangeParentHierarchy, on);
}

void PhysicsManager2D::OnRigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Rigidbody2D* body = RigidbodyOf(accesses[i]);
        if (body == nullptr || body->GetPhysicsScene() == nullptr)
            continue;
        // The parent body is found before the body is filed by depth: WriteBack goes through the
        // depth lists from 0 upward and counts on a parent being written before its children.
        body->RecalculateParentBody();
        body->GetPhysicsScene()->AddBodyToDepthList(*body);
        // The saved pose belongs to the old parent, so blending stops until the next step saves a
        // new one.
        body->GetPoses().previousValid = false;
    }
}

void PhysicsManager2D::OnColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Emptied for each transform, or the colliders of earlier ones would be handled again.
        colliders.resize_uninitialized(0);
        CollidersOf(accesses[i], colliders);
        for (Collider2D* collider : colliders)
        {
            // The body is settled first, because the placement that follows is relative to it.
            collider->ReattachToRigidbody();
            collider->RefreshPlacement();
        }
    }
}

void PhysicsManager2D::AddCollider(Collider2D& collider)
{
    // Interest belongs to the game object's transform, not to the single collider, so colliders
    // are counted per object. With three on one object, the first addition switches it on and the
    // third removal switches it off.
    if (++m_ColliderCounts[collider.GetGameObjectPtr()] == 1)
        SetColliderTransformInterest(*collider.GetGameObject().QueryComponent<Transform>(), true);
}

void PhysicsManager2D::RemoveCollider(Collider2D& collider)
{
    auto entry = m_ColliderCounts.find(collider.GetGameObjectPtr());
    // The count goes down inside the test itself. An object that was never added is ignored.
    if (entry == m_ColliderCounts.end() || --entry->second > 0)
        return;
    m_ColliderCounts.erase(entry);
    SetColliderTransformInterest(*collider.GetGameObject().QueryComponent<Transform>(), false);
}

// Asks all scenes rather than looking up the collider's own, so no store keeps a pair naming it.
// The pairs go without exit messages.
void PhysicsManager2D::RemoveColliderPairs(const Collider2D& collider)
{
    for (const auto& entry : m_Scenes)
        if (PhysicsContacts2D* contacts = entry.second->GetContacts())
            contacts->RemoveColliderPairs(&collider);
}

void PhysicsManager2D::SetColliderTransformInterest(Transform& transform, bool on)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const TransformAccess access = transform.GetTransformAccess();
    if (dispatch == nullptr || access.hierarchy == nullptr)
        return;
    if (m_ColliderTransformChangeSystemHandle_TRS >= 0)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeSystemHandle_TRS, on);
    if (m_ColliderTransformChangeParentHierarchy >= 0)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index,
                                                              m_ColliderTransformChangeParentHierarchy, on);
}

// Carries pending transform changes into the solver, bodies before colliders. Fetching the changes
// also consumes them, so each is handled once.
void PhysicsManager2D::SyncTransforms()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    // The four body handles are registered together, so the first stands for all of them; a
    // negative handle would make the shifts below undefined.
    if (dispatch == nullptr || m_RigidbodyTransformChangeSystemHandle_T < 0)
        return;
    const uint64_t bitT = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_T;
    const uint64_t bitR = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_R;
    const uint64_t bitS = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_S;
    const uint64_t bitAnim = uint64_t(1) << m_RigidbodyTransformChangeSystemHandle_Anim;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    // One query for all four systems yields one entry per transform with its kinds combined, so a
    // body that both moved and turned is placed in a single call.
    dispatch->GetChangedTransformsAndMasks(bitT | bitR | bitS | bitAnim, changed, masks);
    for (size_t i = 0; i < changed.size(); ++i)
    {
        Rigidbody2D* rigidbody = RigidbodyOf(changed[i]);
        zorva2d::b2Body* body = rigidbody != nullptr ? rigidbody->GetBody() : nullptr;
        if (body == nullptr)
            continue;
        const uint64_t mask = masks[i];
        const bool animated = (mask & bitAnim) != 0 && body->GetType() != zorva2d::b2_staticBody;
        const bool translated = (mask & bitT) != 0;
        const bool rotated = (mask & bitR) != 0;
        // A change of scale alone, or the animation bit alone, does not place the body; scale
        // takes effect through the collider pass at the end.
        if (!translated && !rotated)
            continue;
        InterpolationPoses2D& poses = rigidbody->GetPoses();
        Transform& transform = rigidbody->GetTransformRef();
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        // An interpolating body's own blended write is no move; only a shift past it is.
        bool moved = translated;
        // The tolerance absorbs rounding in the trip through the transform. With a blended x of
        // 2.0, reading back 2.00005 is no move, while 2.01 is one.
        if (translated && poses.previousValid && rigidbody->GetInterpolation() == 1)
            moved = std::fabs(position.x - poses.interpolated.position.x) > 1e-4f ||
                    std::fabs(position.y - poses.interpolated.position.y) > 1e-4f;
        // Taken over even when the body is not placed, so that the next comparison starts from
        // what the transform really holds.
        poses.interpolated.position = position;
        poses.interpolated.rotation = rotation;
        // A transform that only turned leaves the body at the solver's position, which can differ
        // from the blended one on display.
        const b2Vec2 target = translated ? b2Vec2(position.x, position.y) : body->GetPosition();
        bool placed = false;
        if (rotated)
        {
            body->SetTransform(target, Twist(rotation));
            placed = true;
        }
        else if (moved)
        {
            // Keeps the solver's own angle instead of reading it back from the quaternion, which
            // would confine it to -pi to pi and lose whole turns.
            body->SetTransform(target, body->GetAngle());
            placed = true;
        }
        // The solver leaves sleeping bodies out of its step, so a body put somewhere new has to be
        // woken to react to its surroundings.
        if (placed)
            body->SetAwake(true);
        // A direct placement is a jump: all poses are set to it and blending is off until the next
        // step, or the body would be drawn sliding over from its old place. An animated move keeps
        // its history and so is still blended.
        if (!animated && placed)
        {
            poses.previousValid = false;
            poses.current = poses.interpolated;
            poses.previous = poses.interpolated;
        }
    }
    // A collider moved against its body (or on the ground body at all) builds its shapes again.
    if (m_ColliderTransformChangeSystemHandle_TRS >= 0)
    {
        // Runs after the bodies, so that a collider which moved along with its body is compared
        // with that body's new pose.
        changed.resize_uninitialized(0);
        dispatch->GetChangedTransforms(m_ColliderTransformChangeSystemHandle_TRS, changed);
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        for (const TransformAccess& access : changed)
        {
            colliders.resize_uninitialized(0);
            CollidersOf(access, colliders);
            for (Collider2D* collider : colliders)
                collider->RefreshPlacement();
        }
    }
}

// Fetches the pending changes just to consume them. Edits from elsewhere that are still pending
// would be lost as well, so SyncTransforms has to run before the writes this call is meant to
// cover.
void PhysicsManager2D::ClearTransformChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    uint64_t all = 0;
    for (TransformChangeSystemHandle handle :
         {m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
          m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim,
          m_ColliderTransformChangeSystemHandle_TRS})
        if (handle >= 0)
            all |= uint64_t(1) << handle;
    if (all != 0)
        dispatch->GetChangedTransformsAndMasks(all, changed, masks);
}

// Scenes that still hold something are left alone. An empty one gets a new world inside the same
// scene object, so its handle stays valid.
void PhysicsManager2D::RebuildEmptyWorlds()
{
    for (auto& entry : m_Scenes)
        if (entry.second->IsEmpty())
        {
            entry.second->Destroy();
            entry.second->Create();
        }
}

PhysicsSceneHandle2D PhysicsManager2D::CreatePhysicsScene()
{
    // Handles count up and are not handed out again, so the handle of a destroyed scene finds
    // nothing instead of a later scene.
    const PhysicsSceneHandle2D handle = m_NextScene++;
    PhysicsScene2D* scene = ZORVA_NEW(PhysicsScene2D, kMemPhysics2D)(kMemPhysics2D, handle);
    scene->Create();
    m_Scenes[handle] = scene;
    return handle;
}

void PhysicsManager2D::DestroyPhysicsScene(PhysicsSceneHandle2D handle)
{
    auto it = m_Scenes.find(handle);
    if (it == m_Scenes.end())
        return;
    ZORVA_DELETE(it->second, kMemPhysics2D);
    m_Scenes.erase(it);
}

PhysicsScene2D* PhysicsManager2D::GetPhysicsScene(PhysicsSceneHandle2D handle) const
{
    auto it = m_Scenes.find(handle);
    return it != m_Scenes.end() ? it->second : nullptr;
}

// The scene is looked up through the root transform, so a child gives the same answer as its root.
// 0 is returned without a transform, without a scene, or when the scene has no physics scene of
// its own.
PhysicsSceneHandle2D PhysicsManager2D::GetPhysicsSceneHandle(const GameObject& go)
{
    Transform* transform = const_cast<GameObject&>(go).QueryComponent<Transform>();
    if (transform == nullptr)
        return 0;
    ZorvaScene* scene = transform->GetRoot()->GetRootScene();
    if (scene == nullptr || scene->GetPhysicsScene2DHandle() == ZorvaScene::kNoPhysicsScene)
        return 0;
    return scene->GetPhysicsScene2DHandle();
}

bool PhysicsManager2D::GetRayIntersection(PhysicsSceneHandle2D scene, const Ray& ray, uint32_t layerMask,
                                          RaycastHit2D& hit, float distance)
{
    // There is room for one result, so the count is 0 or 1 and serves directly as the answer.
    return Query2D::GetRayIntersectionNonAlloc(GetPhysicsScene(scene), ray.origin, ray.direction,
                                               static_cast<int32_t>(layerMask), &hit, 1, distance) > 0;
}

void PhysicsManager2D::CollideParticles(PhysicsSceneHandle2D handle, ParticleCollision2DQuery& query)
{
    PhysicsScene2D* scene = GetPhysicsScene(handle);
    if (scene == nullptr || scene->IsEmpty() || query.packs == nullptr || query.collisions == nullptr ||
        query.particleCount <= 0)
        return;
    // Particles come in packs of four and the count is rounded up: 9 particles give (9 + 3) / 4 =
    // 3 packs, the last with one particle in use.
    FindParticleCollisions(*scene, query, static_cast<size_t>(query.particleCount + 3) / 4);
}

void PhysicsManager2D::TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount,
                                            Collider2D* const* colliders, size_t colliderCount)
{
    TestParticleTriggers2D(packs, packCount, colliders, colliderCount);
}

void PhysicsManager2D::ApplyParticleForces(const ColliderForceRecord* forces, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Records name the body by instance ID, so one whose body no longer exists is skipped
        // rather than followed through a stale pointer.
        Rigidbody2D* body = dynamic_cast<Rigidbody2D*>(Object::IDToPointer(forces[i].bodyInstanceID));
        zorva2d::b2Body* b2 = body != nullptr ? body->GetBody() : nullptr;
        // Forces act on dynamic bodies alone. The last argument of ApplyForce wakes a sleeping
        // one, which would otherwise not respond.
        if (b2 == nullptr || b2->GetType() != zorva2d::b2_dynamicBody)
            continue;
        const ColliderForceRecord& record = forces[i];
        b2->ApplyForce(b2Vec2(record.force.x, record.force.y), b2Vec2(record.point.x, record.point.y), true);
    }
}

GameObject* PhysicsManager2D::GetColliderBodyGameObject(const RaycastHit2D& hit)
{
    Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(hit.collider));
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // A collider moves with the body on its own game object or on the nearest ancestor.
    for (Transform* t = collider->GetGameObject().QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
        if (Rigidbody2D* body = t->GetGameObject().QueryComponent<Rigidbody2D>())
            return &body->GetGameObject();
    // With no body on the object or above it, the collider stands for itself.
    return collider->GetGameObjectPtr();
}

Vector2f PhysicsManager2D::GetRigidbodyVelocity(const Rigidbody2D& body)
{
    return body.GetVelocity();
}

bool PhysicsManager2D::IsRigidbodyKinematic(const Rigidbody2D& body)
{
    return body.GetBodyType() == kRigidbodyKinematic;
}

void PhysicsManager2D::AutoSyncTransforms()
{
    if (GetAutoSyncTransforms())
        SyncTransforms();
}

void PhysicsManager2D::SetAutoSyncTransforms(bool on)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetAutoSyncTransforms(on);
}

bool PhysicsManager2D::GetAutoSyncTransforms()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Missing settings count as off.
    return settings != nullptr && settings->GetAutoSyncTransforms();
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    for (auto& entry : m_Scenes)
    {
        zorva2d::b2World* world = entry.second->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(b2Vec2(gravity.x, gravity.y));
        // Without a pull a sleeping body would stay where it is anyway, so nothing needs waking.
        if (gravity.x == 0.0f && gravity.y == 0.0f)
            continue;
        // Bodies asleep under the old gravity would hang where they are under the new one. Static
        // and kinematic bodies and those with a gravity scale of 0 do not feel it and may sleep
        // on.
        for (zorva2d::b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == zorva2d::b2_dynamicBody && body->GetGravityScale() != 0.0f)
                body->SetAwake(true);
    }
}

void PhysicsManager2D::NotifyFixturesChanged(PhysicsSceneHandle2D handle)
{
    // During play the next step finds the new contacts itself. Outside play no automatic step
    // comes, so they are refreshed here, provided the settings ask for automatic simulation.
    if (IsWorldPlaying())
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings == nullptr || !settings->GetAutoSimulation())
        return;
    PhysicsScene2D* scene = GetPhysicsScene(handle);
    if (scene != nullptr && scene->GetWorld() != nullptr)
        scene->GetWorld()->UpdateContacts();
}

void PhysicsManager2D::FixedUpdate()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Missing settings count as automatic simulation being on. Only the default scene is stepped
    // here; other scenes advance when Simulate is called for them.
    if (settings != nullptr && !settings->GetAutoSimulation())
        return;
    if (PhysicsScene2D* scene = GetPhysicsScene(m_DefaultScene))
        Simulate(*scene, GetTimeManager().GetFixedDeltaTime());
}

bool PhysicsManager2D::Simulate(PhysicsScene2D& scene, float step)
{
    // Nothing to step counts as success. This comes before the test for a negative time, so an
    // empty scene returns true without a warning even then.
    if (scene.IsEmpty())
        return true;
    if (step < 0.0f)
    {
        WarningString("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore "
                      "the simulation was not run.");
        return false;
    }
    if (scene.m_Simulating)
    {
        WarningString("2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can "
                      "cause many side effects therefore the simulation was not run.");
        return false;
    }
    // The early returns all lie above this line, so a refused call does not disturb the guard of
    // the step that is under way.
    scene.m_Simulating = true;
    // Comes before the poses are saved, so that a body placed from outside starts its blend at the
    // new place.
    SyncTransforms();
    TimeManager* time = GetTimeManagerPtr();
    // InterpolatePoses measures the time elapsed since the step from here, and divides it by the
    // duration stored next.
    scene.m_LastSimulationTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene.m_LastStepDuration = step;

    for (int depth = 0; depth < PhysicsScene2D::kDepthListCount; ++depth)
        for (Rigidbody2D* body : scene.GetDepthList(depth))
        {
            InterpolationPoses2D& poses = body->GetPoses();
            if (!body->GetSimulated())
                continue;
            // Makes the last result the start of the next blend before WriteBack overwrites it. It
            // also switches blending on again for bodies where a jump or a new parent had stopped
            // it.
            poses.previousValid = body->GetInterpolation() != 0;
            if (poses.previousValid)
                poses.previous = poses.current;
        }

    const Physics2DSettings* settings = GetPhysics2DSettings();
    scene.Step(settings != nullptr ? settings->GetVelocityIterations() : 8,
               settings != nullptr ? settings->GetPositionIterations() : 3, step);
    WriteBack(scene);
    // Done before the handlers run, so that transforms they move stay pending and reach the bodies
    // at the next sync.
    ClearTransformChanges();
    scene.ApplyEffectors(step);
    scene.CheckJointBreaks(step);
    // Handlers run inside the step's guard: a step they ask for is refused.
    scene.GetContacts()->ReportContacts(nullptr, IsWorldPlaying());
    scene.m_Simulating = false;
    return true;
}

// Copies the solver's poses to the transforms, parents before children, and rebuilds the list of
// interpolated bodies when the ordering has changed.
void PhysicsManager2D::WriteBack(PhysicsScene2D& scene)
{
    // While the ordering is clean, the list of interpolated bodies from an earlier step still
    // holds and is not touched.
    const bool rebuild = scene.IsOrderingDirty();
    if (rebuild)
        scene.GetInterpolatedBodies().clear_dealloc();
    // Ascending depth matters: writing a parent moves its children's transforms, and a child then
    // reads or overwrites its own pose on top of that.
    for (int depth = 0; depth < PhysicsScene2D::kDepthListCount; ++depth)
        for (Rigidbody2D* rigidbody : scene.GetDepthList(depth))
        {
            zorva2d::b2Body* body = rigidbody->GetBody();
            // A sleeping body has not moved and is normally skipped. One with a parent body is
            // handled regardless, because the parent's write may have carried its transform along;
            // so is a static body below depth 0.
            if (rigidbody->GetSimulated() && body != nullptr &&
                (rigidbody->GetParentBody() != nullptr || (depth > 0 && rigidbody->GetBodyType() == kRigidbodyStatic) ||
                 body->IsAwake()))
            {
                Transform& transform = rigidbody->GetTransformRef();
                Vector3f position;
                Quaternionf rotation;
                transform.GetPositionAndRotation(position, rotation);
                Rigidbody2D* parent = rigidbody->GetParentBody();
                if (rigidbody->GetBodyType() == kRigidbodyKinematic && parent != nullptr && !parent->IsSleeping())
                {
                    // Carried by the body above, whose write-back has just moved this transform.
                    body->SetTransform(b2Vec2(position.x, position.y), Twist(rotation));
                    // The pose was set from outside the solver, so the body must be awake for its
                    // contacts to follow.
                    body->SetAwake(true);
                }
                else
                {
                    // A position or angle that became infinite or not a number is reset before it
                    // can reach the transform; the reads below come after the reset and use the
                    // new pose.
                    if (!std::isfinite(body->GetPosition().x) || !std::isfinite(body->GetPosition().y) ||
                        !std::isfinite(body->GetAngle()))
                        rigidbody->ResetBodyPose();
                    // The solver knows neither depth nor tilt, so z and any turn about x or y are
                    // kept from the transform.
                    position = Vector3f(body->GetPosition().x, body->GetPosition().y, position.z);
                    rotation = ReplaceZTwist(rotation, body->GetAngle());
                    transform.SetPositionAndRotation(position, rotation);
                }
                InterpolationPoses2D& poses = rigidbody->GetPoses();
                poses.current.position = position;
                poses.current.rotation = rotation;
                // Records what the transform now holds, which SyncTransforms later compares
                // against to tell a blended write from a move.
                poses.interpolated = poses.current;
            }
            // Stands outside the test above, so sleeping bodies and those not simulated are
            // reached too.
            rigidbody->FinishMovePosition();
            rigidbody->FinishMoveRotation();
            if (rebuild && rigidbody->GetBodyType() != kRigidbodyStatic && rigidbody->GetInterpolation() != 0)
                scene.GetInterpolatedBodies().push_back(rigidbody);
        }
    scene.SetOrderingDirty(false);
}

void PhysicsManager2D::InterpolatePoses()
{
    PhysicsScene2D* scene = GetPhysicsScene(m_DefaultScene);
    // The test of the duration keeps the division below away from zero: after a step of no length
    // there is nothing to blend.
    if (scene == nullptr || scene->IsEmpty() || scene->m_LastStepDuration < 1.1920929e-7f ||
        scene->GetInterpolatedBodies().empty())
        return;
    // Moves made since the step have to reach the bodies first; otherwise the blend would
    // overwrite them and the final clear would drop them.
    SyncTransforms();
    TimeManager* time = GetTimeManagerPtr();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - scene->m_LastSimulationTime;
    // Clamped so that interpolation does not run past the newest pose when the next step is late.
    const float fraction = std::clamp(static_cast<float>(elapsed / scene->m_LastStepDuration), 0.0f, 1.0f);
    for (Rigidbody2D* rigidbody : scene->GetInterpolatedBodies())
    {
        InterpolationPoses2D& poses = rigidbody->GetPoses();
        // A body that was placed directly, or has a new parent, has previousValid off and keeps
        // its transform until the next step.
        if (rigidbody->GetInterpolation() == 0 || !rigidbody->GetSimulated() || !poses.previousValid ||
            rigidbody->IsSleeping())
            continue;
        // A reference, so what is written to the transform also stays in the poses as the value
        // the next sync compares with.
        RigidbodyPose2D& out = poses.interpolated;
        if (rigidbody->GetInterpolation() == 1)
        {
            // With a step of 0.02 and 0.005 elapsed the fraction is 0.25, so going from x = 1 to x
            // = 2 shows 1.25. The picture trails the solver by up to one step.
            out.position.x = fraction * poses.current.position.x + (1.0f - fraction) * poses.previous.position.x;
            out.position.y = fraction * poses.current.position.y + (1.0f - fraction) * poses.previous.position.y;
            out.rotation = Slerp(poses.previous.rotation, poses.current.rotation, fraction);
        }
        else
        {
            // Extrapolation advances the rotation too, by the angular velocity over the elapsed time.
            const Vector2f velocity = rigidbody->GetVelocity();
            const float turn = rigidbody->GetBody() != nullptr ? rigidbody->GetBody()->GetAngularVelocity() : 0.0f;
            // Uses the elapsed time rather than the clamped fraction, so the body keeps going when
            // the next step is late. At a speed of 3, 0.005 seconds add 0.015.
            out.position.x = poses.current.position.x + velocity.x * static_cast<float>(elapsed);
            out.position.y = poses.current.position.y + velocity.y * static_cast<float>(elapsed);
            out.rotation = AboutZ(turn * static_cast<float>(elapsed)) * poses.current.rotation;
        }
        // Depth is not blended in either mode; it comes from the pose saved before the step.
        out.position.z = poses.previous.position.z;
        rigidbody->GetTransformRef().SetPositionAndRotation(out.position, out.rotation);
    }
    ClearTransformChanges();
}
