/*
 * Lets a collider's game object act on whatever touches it, by forces or by changing the contact
 * itself. OnContactBegin makes a record for each side that has an effector, stores it in
 * m_Contacts when that effector uses the physics step, and lets an enabled effector configure the
 * contact; OnContactEnd drops the record. ApplyForces then works from the stored records, per
 * other body for area and point effectors and per contact for surface and buoyancy. The static
 * Accepts methods decide by mask which pairs may touch, and RefreshColliders makes a changed mask
 * take effect.
 */
#include "Modules/Physics2D/Public/Effector2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/BitField.h"

#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(Effector2D, 248, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AreaEffector2D, 249, kTypeNoFlags, &AreaEffector2D::InitializeClass, nullptr,
                                      nullptr)
ZORVA_IMPLEMENT_OBJECT(PointEffector2D, 250, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(SurfaceEffector2D, 252, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(BuoyancyEffector2D, 253, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PlatformEffector2D, 251, kTypeNoFlags, &PlatformEffector2D::InitializeClass,
                                      nullptr, nullptr)

namespace
{
constexpr float kEffectorDegToRad = 0.017453292f;
constexpr float kMaxMagnitude = 1000000.0f;
constexpr float kMaxAngle = 359.9999f;
constexpr float kEpsilon = 1.1920929e-7f;

// NaN is caught first because std::clamp would hand it back unchanged. Infinities end at the
// nearer limit: +infinity with a limit of 1000000 gives 1000000.
float Clamped(float value, float low, float high, float fallback = 0.0f)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

b2Vec2 BoundsCentre(const zorva2d::b2Fixture* fixture, int32_t child)
{
    return fixture->GetAABB(child).GetCenter();
}

// The effector is found through the collider's game object, and neither its enabled state nor the
// collider's used-by-effector flag is looked at. Callers that care must test those themselves.
Effector2D* EffectorOf(const Collider2D* collider)
{
    GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->QueryComponent<Effector2D>() : nullptr;
}
} // namespace

// ---- random

EffectorRandom2D::EffectorRandom2D()
    : m_X(0u), m_Y(m_X * 1812433253u + 1u), m_Z(m_Y * 1812433253u + 1u), m_W(m_Z * 1812433253u + 1u)
{
}

// A xorshift step over four words. The constructor derives them from a fixed start, so each new
// generator repeats the same sequence. The low 23 bits are divided by 8388607, the largest value
// they can hold, so the result runs from 0 to 1 with both ends possible.
float EffectorRandom2D::Draw()
{
    const uint32_t t = m_X ^ (m_X << 11);
    m_X = m_Y;
    m_Y = m_Z;
    m_Z = m_W;
    m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
    return float(m_W & 0x7FFFFFu) * (1.0f / 8388607.0f);
}

// ---- base

Effector2D::Effector2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Contacts(kMemPhysics2D), m_SceneNode(this)
{
}

template <class TransferFunction> void Effector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseColliderMask, "m_UseColliderMask");
    transfer.Align();
    // The temporary wrapper serves both directions: a read fills it and the bits are copied back
    // below, while a write copies back the same value.
    BitField mask{m_ColliderMask};
    transfer.Transfer(mask, "m_ColliderMask");
    m_ColliderMask = mask.m_Bits;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Effector2D)

void Effector2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == 0 || (mode & 0x4) != 0 || (mode & 0x10) != 0)
        RefreshColliders();
}

void Effector2D::Reset()
{
    Super::Reset();
    m_UseColliderMask = true;
    m_ColliderMask = 0xFFFFFFFFu;
}

void Effector2D::AddToManager()
{
    PhysicsManager2D* manager = GetPhysicsManager2DPtr();
    // Without a manager the scene stays null and the effector is not added to a step list, so its
    // forces are not run from there.
    m_Scene = manager != nullptr ? manager->GetPhysicsScene(GetGameObject()) : nullptr;
    if (m_Scene != nullptr && UsesPhysicsStep())
        m_Scene->AddEffector(*this);
}

void Effector2D::RemoveFromManager()
{
    // Unlinking does not depend on m_Scene, so it also runs for an effector that found no scene
    // when it was added.
    if (UsesPhysicsStep())
        m_SceneNode.RemoveFromList();
    m_Scene = nullptr;
}

void Effector2D::SetUseColliderMask(bool use)
{
    if (use == m_UseColliderMask)
        return;
    m_UseColliderMask = use;
    RefreshColliders();
}

void Effector2D::SetColliderMask(uint32_t mask)
{
    if (mask == m_ColliderMask)
        return;
    m_ColliderMask = mask;
    RefreshColliders();
}

// Has the colliders' shapes filtered again, then wakes the bodies in contact so that they react to
// the new rules. Nothing happens for a disabled effector or one without a game object.
void Effector2D::RefreshColliders()
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component& component = go.GetComponentAtIndex(i);
        if (!component.Is<Collider2D>())
            continue;
        Collider2D& collider = static_cast<Collider2D&>(component);
        // Colliders without fixtures have nothing to refilter, and those not marked for the
        // effector are not ruled by its mask.
        if (collider.GetUsedByEffector() && collider.GetEnabled() && !collider.GetFixtures().empty())
            colliders.push_back(&collider);
    }
    // With no matching collider the method ends here, so the recorded bodies are not woken either.
    if (colliders.empty())
        return;
    for (Collider2D* collider : colliders)
        collider->RefilterShapes();
    for (const EffectorContact2D& record : m_Contacts)
    {
        zorva2d::b2Body* body = record.otherBody;
        if (body == nullptr)
            continue;
        // Dynamic and kinematic bodies are woken with a fresh sleep timer. Static ones do not
        // move, so they are put to sleep with velocity, force and torque cleared.
        if (body->GetType() != zorva2d::b2_staticBody)
        {
            body->SetAwake(true);
            body->m_sleepTime = 0.0f;
        }
        else
        {
            body->SetAwake(false);
            body->m_sleepTime = 0.0f;
            body->m_linearVelocity.SetZero();
            body->m_angularVelocity = 0.0f;
            body->m_force.SetZero();
            body->m_torque = 0.0f;
        }
    }
}

// Either fixture may belong to the effector, so both sides are tried. A contact between two
// effector colliders yields two records, one seen from each side.
void Effector2D::OnContactBegin(zorva2d::b2Contact* contact)
{
    for (int side = 0; side < 2; ++side)
    {
        zorva2d::b2Fixture* own = side == 0 ? contact->GetFixtureA() : contact->GetFixtureB();
        zorva2d::b2Fixture* other = side == 0 ? contact->GetFixtureB() : contact->GetFixtureA();
        Collider2D* collider = static_cast<Collider2D*>(own->GetUserData());
        if (collider == nullptr || !collider->GetUsedByEffector())
            continue;
        Effector2D* effector = EffectorOf(collider);
        if (effector == nullptr)
            continue;
        EffectorContact2D record;
        // The body is taken from the collider's first fixture and is null when it has none; code
        // that uses effectorBody has to allow for that.
        record.effectorBody = collider->GetFixtures().empty() ? nullptr : collider->GetFixtures()[0]->GetBody();
        record.effectorCollider = collider;
        record.effectorFixture = own;
        record.effectorChild = side == 0 ? contact->GetChildIndexA() : contact->GetChildIndexB();
        record.otherBody = other->GetBody();
        record.otherCollider = static_cast<Collider2D*>(other->GetUserData());
        record.otherFixture = other;
        record.otherChild = side == 0 ? contact->GetChildIndexB() : contact->GetChildIndexA();
        record.contact = contact;
        // Box2D's contact normal points from fixture A to fixture B. This flag lets later code
        // flip it so that it points away from the effector.
        record.effectorIsA = side == 0;
        // The record is stored before the enabled test, so a disabled effector still keeps track
        // of its contacts and has them at hand when it is switched on.
        if (effector->UsesPhysicsStep())
            effector->m_Contacts.push_back(record);
        if (effector->GetEnabled())
            effector->ConfigureContact(record);
    }
}

void Effector2D::OnContactEnd(zorva2d::b2Contact* contact)
{
    for (int side = 0; side < 2; ++side)
    {
        zorva2d::b2Fixture* own = side == 0 ? contact->GetFixtureA() : contact->GetFixtureB();
        // The used-by-effector flag is not tested here, unlike at the begin: it may have been
        // cleared while the contact lasted, and the record must still go before its contact
        // pointer dangles.
        Effector2D* effector = EffectorOf(static_cast<Collider2D*>(own->GetUserData()));
        if (effector == nullptr)
            continue;
        dynamic_array<EffectorContact2D>& records = effector->m_Contacts;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].contact == contact)
            {
                // The last record fills the gap, so the order of m_Contacts is not kept. Code that
                // needs records grouped has to sort them, as ForEachOtherBody does. Each side's
                // pass removes at most one record, matching the one that side added.
                records[i] = records.back();
                records.pop_back();
                break;
            }
    }
}

// Answers for one direction only. An unmarked collider accepts everything; a marked one without an
// effector accepts nothing; a marked one whose effector has its mask off accepts everything again.
bool Effector2D::AcceptsCollider(const Collider2D& collider, const Collider2D& other)
{
    if (!collider.GetUsedByEffector())
        return true;
    const Effector2D* effector = EffectorOf(&collider);
    if (effector == nullptr)
        return false;
    if (!effector->m_UseColliderMask)
        return true;
    if (effector->RejectsCollider(other))
        return false;
    const GameObject* go = other.GetGameObjectPtr();
    const int layer = go != nullptr ? go->GetLayer() : 0;
    // The range test comes before the shift because shifting a 32-bit value by 32 or more, or by a
    // negative count, is undefined. Layer 8 passes when bit 0x100 is set in the mask.
    return layer >= 0 && layer < 32 && (effector->m_ColliderMask & (1u << layer)) != 0;
}

// The mask test is not symmetric, so each collider is asked about the other, and one refusal is
// enough.
bool Effector2D::AcceptsPair(const Collider2D& a, const Collider2D& b)
{
    return a.GetEnabled() && b.GetEnabled() && AcceptsCollider(a, b) && AcceptsCollider(b, a);
}

const Effector2D* Effector2D::MaskingEffectorOf(const Collider2D& collider)
{
    if (!collider.GetUsedByEffector())
        return nullptr;
    const Effector2D* effector = EffectorOf(&collider);
    return effector != nullptr && effector->m_UseColliderMask ? effector : nullptr;
}

// Calls run once per other body with the range of that body's records. Sorting puts equal bodies
// side by side: records for P, Q, P become P, P, Q and give ranges of 2 and 1. The order between
// bodies follows their addresses and means nothing. A null body forms a range too, so run must
// check for it, and it must not add or remove records.
template <class Run> void Effector2D::ForEachOtherBody(Run run)
{
    std::sort(m_Contacts.begin(), m_Contacts.end(), [](const EffectorContact2D& a, const EffectorContact2D& b) {
        return a.otherBody != b.otherBody ? a.otherBody < b.otherBody : a.otherFixture < b.otherFixture;
    });
    for (size_t begin = 0; begin < m_Contacts.size();)
    {
        size_t end = begin + 1;
        while (end < m_Contacts.size() && m_Contacts[end].otherBody == m_Contacts[begin].otherBody)
            ++end;
        run(m_Contacts.begin() + begin, m_Contacts.begin() + end);
        begin = end;
    }
}

// Divides by 1 + drag * step instead of subtracting, so the speed shrinks but never changes sign,
// however large the drag. With a drag of 5 and a step of 0.02 the factor is 1 / 1.1, and a speed
// of 10 becomes about 9.09.
void Effector2D::ApplyDrag(zorva2d::b2Body& body, float drag, float angularDrag, float stepTime)
{
    if (drag > 0.0f)
    {
        const b2Vec2 v = (1.0f / (1.0f + drag * stepTime)) * body.GetLinearVelocity();
        body.m_linearVelocity = v;
        // A body at rest is not woken by drag, which would otherwise stop it from falling asleep.
        if (v.x != 0.0f || v.y != 0.0f)
            body.SetAwake(true);
    }
    if (angularDrag > 0.0f && !body.IsFixedRotation())
    {
        const float w = body.GetAngularVelocity() * (1.0f / (1.0f + angularDrag * stepTime));
        body.m_angularVelocity = w;
        if (w != 0.0f)
            body.SetAwake(true);
    }
}

// ---- area

AreaEffector2D::AreaEffector2D(MemLabelId label, ObjectCreationMode mode) : Effector2D(label, mode) {}

void AreaEffector2D::InitializeClass()
{
    // Data stored under the first field name is accepted for the second one.
    RegisterAllowNameConversion("AreaEffector2D", "m_ForceDirection", "m_ForceAngle");
}

template <class TransferFunction> void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_UseGlobalAngle, "m_UseGlobalAngle");
    transfer.Align();
    transfer.Transfer(m_ForceAngle, "m_ForceAngle");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    // Version 1 data is taken to hold a world angle, so the flag is forced on whatever was read
    // for it.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_UseGlobalAngle = true;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AreaEffector2D)

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceAngle = Clamped(m_ForceAngle, -kMaxAngle, kMaxAngle);
    m_ForceMagnitude = Clamped(m_ForceMagnitude, -kMaxMagnitude, kMaxMagnitude);
    m_ForceVariation = Clamped(m_ForceVariation, -kMaxMagnitude, kMaxMagnitude);
    m_Drag = Clamped(m_Drag, 0.0f, kMaxMagnitude);
    m_AngularDrag = Clamped(m_AngularDrag, 0.0f, kMaxMagnitude);
    if (m_ForceTarget < 0 || m_ForceTarget >= 2)
        m_ForceTarget = 0;
}

void AreaEffector2D::Reset()
{
    Super::Reset();
    m_ForceAngle = 0.0f;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceTarget = 0;
    m_UseGlobalAngle = false;
}

// Pushes each dynamic body in one direction shared by the whole step. A body that touches with
// several fixtures still gets a single force.
void AreaEffector2D::ApplyForces(float stepTime)
{
    // One draw serves all bodies of the step. A magnitude of 10 with a variation of 5 gives
    // between 10 and 15; the variation adds to one side only.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.Draw();
    float angle = m_ForceAngle * kEffectorDegToRad;
    if (!m_UseGlobalAngle)
    {
        Quaternionf q = GetGameObject().QueryComponent<Transform>()->GetRotation();
        // A quaternion and its negative are the same rotation. Flipping to a non-negative w keeps
        // the angle below within half a turn either way: for a quarter turn z and w are both
        // 0.7071, atan2 gives 45 degrees, and doubling gives 90.
        if (q.w < 0.0f)
        {
            q.z = -q.z;
            q.w = -q.w;
        }
        angle += 2.0f * std::atan2(q.z, q.w);
    }
    const b2Vec2 force(magnitude * std::cos(angle), magnitude * std::sin(angle));
    ForEachOtherBody([&](const EffectorContact2D* begin, const EffectorContact2D* end) {
        zorva2d::b2Body* body = begin->otherBody;
        if (body == nullptr || body->GetType() != zorva2d::b2_dynamicBody)
            return;
        // A force at the centre of mass adds no spin. With target 1 it acts at the centre of the
        // combined bounds of the touching fixtures, which can turn the body.
        b2Vec2 point = body->GetWorldCenter();
        if (m_ForceTarget == 1)
        {
            b2AABB bounds = begin->otherFixture->GetAABB(begin->otherChild);
            for (const EffectorContact2D* r = begin + 1; r != end; ++r)
                bounds.Combine(r->otherFixture->GetAABB(r->otherChild));
            point = bounds.GetCenter();
        }
        body->ApplyForce(force, point, true);
        ApplyDrag(*body, m_Drag, m_AngularDrag, stepTime);
    });
}

// ---- point

PointEffector2D::PointEffector2D(MemLabelId label, ObjectCreationMode mode) : Effector2D(label, mode) {}

template <class TransferFunction> void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PointEffector2D)

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceMagnitude = Clamped(m_ForceMagnitude, -kMaxMagnitude, kMaxMagnitude);
    m_ForceVariation = Clamped(m_ForceVariation, -kMaxMagnitude, kMaxMagnitude);
    // The lower limit stays above zero, so NaN needs its own fallback of 1 instead of the default
    // 0.
    m_DistanceScale = Clamped(m_DistanceScale, 0.0001f, kMaxMagnitude, 1.0f);
    m_Drag = Clamped(m_Drag, 0.0f, kMaxMagnitude);
    m_AngularDrag = Clamped(m_AngularDrag, 0.0f, kMaxMagnitude);
    if (m_ForceSource < 0 || m_ForceSource >= 2)
        m_ForceSource = 0;
    if (m_ForceTarget < 0 || m_ForceTarget >= 2)
        m_ForceTarget = 0;
    m_ForceMode = std::clamp(m_ForceMode, 0, 2);
}

void PointEffector2D::Reset()
{
    Super::Reset();
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0.0f;
    m_DistanceScale = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceSource = 0;
    m_ForceTarget = 0;
    m_ForceMode = 0;
}

// Pushes each dynamic body away from a source point, or pulls it closer when the magnitude is
// negative, as the default of -10 is. The contributions of a body's records are averaged into one
// force.
void PointEffector2D::ApplyForces(float stepTime)
{
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.Draw();
    b2Vec2 source(0.0f, 0.0f);
    ForEachOtherBody([&](const EffectorContact2D* begin, const EffectorContact2D* end) {
        // The source is set on the first range, before the body test below, so it is in place for
        // later bodies even when this first one is skipped as not dynamic.
        if (begin == m_Contacts.begin() && m_ForceSource == 0)
        {
            // Fixed for the step: the first record's body origin, or its collider's transform.
            const Collider2D* collider = begin->effectorCollider;
            if (begin->effectorBody != nullptr && collider->GetAttachedRigidbody(false) != nullptr)
                source = begin->effectorBody->GetPosition();
            else
            {
                const Vector3f p = collider->GetGameObject().QueryComponent<Transform>()->GetPosition();
                source.Set(p.x, p.y);
            }
        }
        zorva2d::b2Body* body = begin->otherBody;
        if (body == nullptr || body->GetType() != zorva2d::b2_dynamicBody)
            return;
        b2Vec2 forceSum(0.0f, 0.0f);
        b2Vec2 targetSum(0.0f, 0.0f);
        int count = 0;
        for (const EffectorContact2D* r = begin; r != end; ++r)
        {
            const b2Vec2 from = m_ForceSource == 1 ? BoundsCentre(r->effectorFixture, r->effectorChild) : source;
            const b2Vec2 target = m_ForceTarget == 1 ? BoundsCentre(r->otherFixture, r->otherChild) : body->GetWorldCenter();
            b2Vec2 d = target - from;
            float s = d.Length();
            // When target and source coincide there is no direction to normalise; d stays as it
            // is, practically zero, so the force vanishes without a division by zero.
            if (s < kEpsilon)
                s = 0.0f;
            else
                d *= 1.0f / s;
            // The floor of 1 keeps the force from growing without limit near the source. With
            // magnitude -10 and distance scale 1, a distance of 4 gives -10, -2.5 and -0.625 for
            // modes 0, 1 and 2; at a distance of 0.5 all three give -10.
            const float k = std::max(s * m_DistanceScale, 1.0f);
            const float scale = m_ForceMode == 0 ? magnitude : m_ForceMode == 1 ? magnitude / k : magnitude / (k * k);
            forceSum += scale * d;
            targetSum += target;
            ++count;
        }
        // Averaging keeps a body with many touching fixtures from being pushed many times harder.
        // The count cannot be zero, since a range holds at least one record.
        body->ApplyForce((1.0f / float(count)) * forceSum, (1.0f / float(count)) * targetSum, true);
        ApplyDrag(*body, m_Drag, m_AngularDrag, stepTime);
    });
}

// ---- surface

SurfaceEffector2D::SurfaceEffector2D(MemLabelId label, ObjectCreationMode mode) : Effector2D(label, mode) {}

template <class TransferFunction> void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
    transfer.Transfer(m_ForceScale, "m_ForceScale");
    transfer.Transfer(m_UseContactForce, "m_UseContactForce");
    transfer.Transfer(m_UseFriction, "m_UseFriction");
    transfer.Transfer(m_UseBounce, "m_UseBounce");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SurfaceEffector2D)

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Speed = Clamped(m_Speed, -kMaxMagnitude, kMaxMagnitude);
    m_SpeedVariation = Clamped(m_SpeedVariation, -kMaxMagnitude, kMaxMagnitude);
    m_ForceScale = Clamped(m_ForceScale, 0.0f, 1.0f);
}

void SurfaceEffector2D::Reset()
{
    Super::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
    m_ForceScale = 0.1f;
    m_UseContactForce = false;
    m_UseFriction = true;
    m_UseBounce = true;
}

// Only clears values that are switched off; a contact with both switched on keeps the friction and
// bounce it came with.
void SurfaceEffector2D::ConfigureContact(EffectorContact2D& record)
{
    if (!m_UseFriction)
        record.contact->SetFriction(0.0f);
    if (!m_UseBounce)
        record.contact->SetRestitution(0.0f);
}

// Drives touching bodies along the surface like a conveyor belt. Each contact gets its own
// impulse, so a body with two contacts is moved towards the speed twice per step.
void SurfaceEffector2D::ApplyForces(float)
{
    for (const EffectorContact2D& record : m_Contacts)
    {
        b2WorldManifold manifold;
        record.contact->GetWorldManifold(&manifold);
        const b2Vec2 normal = record.effectorIsA ? manifold.normal : -manifold.normal;
        // Drawn before the body test, so skipped records use up a random number too and every
        // contact has its own variation.
        const float r = m_Random.Draw();
        zorva2d::b2Body* body = record.otherBody;
        if (body == nullptr || body->GetType() != zorva2d::b2_dynamicBody)
            continue;
        // Pushing at the contact point can spin the body; pushing at the centre of mass only moves
        // it.
        const b2Vec2 point = m_UseContactForce ? manifold.points[0] : body->GetWorldCenter();
        // The normal turned a quarter clockwise: for a floor with normal (0, 1) the tangent is (1,
        // 0), so a positive speed carries things on top to the right.
        const b2Vec2 tangent(normal.y, -normal.x);
        const float current = b2Dot(body->GetLinearVelocity(), tangent);
        const float target = m_Speed + m_SpeedVariation * r;
        // Mass cancels out, so the force scale is the share of the speed gap closed at once.
        // Acting on the centre, a speed of 1 and a scale of 0.1 give a resting body of mass 2 an
        // impulse of 0.2, hence a velocity of 0.1.
        body->ApplyLinearImpulse((body->GetMass() * m_ForceScale * (target - current)) * tangent, point, true);
    }
}

// ---- buoyancy

BuoyancyEffector2D::BuoyancyEffector2D(MemLabelId label, ObjectCreationMode mode) : Effector2D(label, mode) {}

template <class TransferFunction> void BuoyancyEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SurfaceLevel, "m_SurfaceLevel");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_FlowAngle, "m_FlowAngle");
    transfer.Transfer(m_FlowMagnitude, "m_FlowMagnitude");
    transfer.Transfer(m_FlowVariation, "m_FlowVariation");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BuoyancyEffector2D)

void BuoyancyEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SurfaceLevel = Clamped(m_SurfaceLevel, -kMaxMagnitude, kMaxMagnitude);
    m_Density = Clamped(m_Density, 0.0f, kMaxMagnitude);
    m_LinearDrag = Clamped(m_LinearDrag, 0.0f, kMaxMagnitude);
    m_AngularDrag = Clamped(m_AngularDrag, 0.0f, kMaxMagnitude);
    m_FlowAngle = Clamped(m_FlowAngle, -kMaxAngle, kMaxAngle);
    m_FlowMagnitude = Clamped(m_FlowMagnitude, -kMaxMagnitude, kMaxMagnitude);
    m_FlowVariation = Clamped(m_FlowVariation, -kMaxMagnitude, kMaxMagnitude);
}

void BuoyancyEffector2D::Reset()
{
    Super::Reset();
    m_SurfaceLevel = 0.0f;
    m_Density = 2.0f;
    m_LinearDrag = 5.0f;
    m_AngularDrag = 5.0f;
    m_FlowAngle = 0.0f;
    m_FlowMagnitude = 0.0f;
    m_FlowVariation = 0.0f;
}

namespace
{
constexpr float kPi = 3.14159265f;

// The area of a circle below a horizontal line. The centroid is written only when the result is
// above zero, so callers have to test the area before using it.
float SubmergedCircle(const b2Vec2& centre, float radius, float surfaceY, Vector2f& centroid)
{
    const float d = centre.y - surfaceY;
    if (d > radius - 1.1754944e-38f)
        return 0.0f;
    if (d < -radius)
    {
        centroid = Vector2f(centre.x, centre.y);
        return kPi * radius * radius;
    }
    const float r2 = radius * radius;
    // Circular segment area, with d the height of the centre above the surface. For radius 1 and d
    // = 0 it is 1.5708, half the circle. The max guards the root against a slightly negative
    // rounding result.
    const float area = r2 * (std::asin(-d / radius) + kPi * 0.5f) - d * std::sqrt(std::max(r2 - d * d, 0.0f));
    if (area <= 0.0f)
        return 0.0f;
    // The submerged part's centroid lies below the circle's centre: for that half circle by 2/3 /
    // 1.5708, about 0.424. The early return above keeps this division away from zero.
    centroid = Vector2f(centre.x, centre.y - (2.0f / 3.0f) * std::pow(std::max(r2 - d * d, 0.0f), 1.5f) / area);
    return area;
}

// The part of a convex outline (body frame) below the surface, by the fan from its entry point.
float SubmergedPolygon(const b2Vec2* v, int n, const b2Transform& xf, float surfaceY, float storedArea,
                       const b2Vec2& storedCentre, Vector2f& centroid)
{
    // The upper bound matches the two fixed arrays below, so a longer outline must not get past
    // this line.
    if (n < 3 || n > b2_maxPolygonVertices + 2)
        return 0.0f;
    // World up expressed in the body's frame, so the vertices need no transforming. A body turned
    // by 90 degrees gives (1, 0). Each depth is then a vertex's height above the surface, negative
    // when under water.
    const b2Vec2 m(std::sin(xf.q.GetAngle()), std::cos(xf.q.GetAngle()));
    const float h = surfaceY - xf.p.y;
    float depth[b2_maxPolygonVertices + 2];
    bool below[b2_maxPolygonVertices + 2];
    for (int i = 0; i < n; ++i)
    {
        depth[i] = b2Dot(m, v[i]) - h;
        below[i] = depth[i] < -kEpsilon;
    }
    // into is the last vertex above before the outline dips under, out the last one below before
    // it comes up again.
    int changes = 0, into = -1, out = -1;
    for (int i = 1; i < n; ++i)
    {
        if (below[i] == below[i - 1])
            continue;
        ++changes;
        if (below[i])
            into = i - 1;
        else
            out = i - 1;
    }
    // No crossing means the outline is wholly above, with no area, or wholly below, where the
    // stored area and centre serve unchanged.
    if (changes == 0)
    {
        if (!below[n - 1])
            return 0.0f;
        const b2Vec2 c = b2Mul(xf, storedCentre);
        centroid = Vector2f(c.x, c.y);
        return storedArea;
    }
    // The loop does not look at the closing edge from the last vertex to the first. A convex
    // outline crosses the surface twice, so if only one crossing was found the other lies on that
    // edge, which starts at n - 1.
    if (changes == 1)
    {
        if (into < 0)
            into = n - 1;
        else
            out = n - 1;
    }
    if (into < 0 || out < 0)
        return 0.0f;
    const int into2 = (into + 1) % n;
    const int out2 = (out + 1) % n;
    // One end of each crossed edge counts as below and the other does not, so their depths differ
    // and neither division is by zero.
    const b2Vec2 entry = v[into] + (-depth[into] / (depth[into2] - depth[into])) * (v[into2] - v[into]);
    const b2Vec2 exit = v[out] + (-depth[out] / (depth[out2] - depth[out])) * (v[out2] - v[out]);
    float area = 0.0f;
    b2Vec2 sum(0.0f, 0.0f);
    b2Vec2 p = v[into2];
    // Adds up triangles from the entry point through the submerged vertices to the exit. For the
    // square from (-1, -1) to (1, 1), listed counterclockwise, with the surface at 0, entry is
    // (-1, 0) and exit (1, 0); two triangles of area 1 give 2. A clockwise outline would sum to a
    // negative area and count as dry.
    for (int i = into2, guard = 0; i != out2 && guard <= n; ++guard)
    {
        i = (i + 1) % n;
        const b2Vec2 q = i == out2 ? exit : v[i];
        const float a = 0.5f * b2Cross(p - entry, q - entry);
        area += a;
        sum += (a / 3.0f) * (entry + p + q);
        p = q;
    }
    if (area < kEpsilon)
        return 0.0f;
    const b2Vec2 c = b2Mul(xf, (1.0f / area) * sum);
    centroid = Vector2f(c.x, c.y);
    return area;
}
} // namespace

// Picks the area routine by shape type and reports the centroid in world space. Shapes without a
// case here, such as edges and chains, give 0 and leave the centroid unset.
float BuoyancyEffector2D::SubmergedArea(const zorva2d::b2Fixture& fixture, float surfaceY, Vector2f& centroid)
{
    const zorva2d::b2MassData2D& mass = fixture.GetMassData();
    if (mass.area == 0.0f)
        return 0.0f;
    const b2Shape* shape = fixture.GetShape();
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    switch (int(shape->GetType()))
    {
        case b2Shape::e_circle:
        {
            const b2CircleShape& circle = *static_cast<const b2CircleShape*>(shape);
            return SubmergedCircle(b2Mul(xf, circle.m_p), circle.m_radius, surfaceY, centroid);
        }
        case b2Shape::e_polygon:
        {
            const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(shape);
            return SubmergedPolygon(polygon.m_vertices, polygon.m_count, xf, surfaceY, mass.area, mass.center,
                                    centroid);
        }
        case int(zorva2d::b2_capsuleShape):
        {
            // The rectangle that encloses the capsule.
            const auto& capsule = *static_cast<const zorva2d::b2CapsuleShape*>(shape);
            const float r = capsule.m_radius;
            b2Vec2 along = capsule.m_vertex2 - capsule.m_vertex1;
            // A capsule whose two points coincide has no direction, so the x axis stands in.
            if (along.Normalize() < kEpsilon)
                along.Set(1.0f, 0.0f);
            const b2Vec2 across(-along.y, along.x);
            const b2Vec2 a = capsule.m_vertex1 - r * along;
            const b2Vec2 b = capsule.m_vertex2 + r * along;
            // Listed counterclockwise, as SubmergedPolygon needs for a positive area.
            const b2Vec2 corners[4] = {a - r * across, b - r * across, b + r * across, a + r * across};
            b2Vec2 centre = 0.5f * (a + b);
            // Points one unit apart with radius 0.5 give a 2 by 1 box, so the area is 4 * 0.5 * 1
            // = 2, somewhat more than the rounded shape covers.
            return SubmergedPolygon(corners, 4, xf, surfaceY, 4.0f * r * (0.5f * (b - a).Length()), centre,
                                    centroid);
        }
        default:
            return 0.0f;
    }
}

void BuoyancyEffector2D::ApplyForces(float stepTime)
{
    const float r = m_Random.Draw();
    const float flowAngle = m_FlowAngle * kEffectorDegToRad;
    const b2Vec2 flow = (m_FlowMagnitude + m_FlowVariation * r) * b2Vec2(std::cos(flowAngle), std::sin(flowAngle));
    Transform& transform = *GetGameObject().QueryComponent<Transform>();
    // The surface is a horizontal line in the world: the effector's height and vertical scale move
    // it, its rotation does not. At height 2 with level 0.5 and scale 3 it lies at 3.5.
    const float surfaceY = transform.GetPosition().y + m_SurfaceLevel * transform.GetLossyScale().y;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
    const float linearTolerance = settings != nullptr ? settings->GetLinearSleepTolerance() : 0.01f;
    const float angularTolerance =
        (settings != nullptr ? settings->GetAngularSleepTolerance() : 2.0f) * kEffectorDegToRad;
    for (const EffectorContact2D& record : m_Contacts)
    {
        zorva2d::b2Body* body = record.otherBody;
        const zorva2d::b2Fixture* fixture = record.otherFixture;
        if (body == nullptr || body->GetType() != zorva2d::b2_dynamicBody || fixture->IsSensor() ||
            fixture->GetMassData().area == 0.0f)
            continue;
        const Rigidbody2D* rigidbody = static_cast<const Rigidbody2D*>(body->GetUserData());
        // With automatic mass a fixture of density 0 adds no weight to the body, so it gets no
        // lift either.
        if (rigidbody != nullptr && rigidbody->GetUseAutoMass() && fixture->GetDensity() == 0.0f)
            continue;
        Vector2f centroid;
        const float area = SubmergedArea(*fixture, surfaceY, centroid);
        if (area < kEpsilon)
            continue;
        const b2Vec2 c(centroid.x, centroid.y);
        // Velocity of a body at the submerged centroid, spin included. Subtracting the effector
        // body's value makes the drag relative to a moving fluid.
        auto velocityAt = [&c](const zorva2d::b2Body* b) {
            return b->GetLinearVelocity() + b2Cross(b->GetAngularVelocity(), c - b->GetWorldCenter());
        };
        b2Vec2 relative = velocityAt(body);
        if (record.effectorBody != nullptr)
            relative -= velocityAt(record.effectorBody);
        const float gravityScale = rigidbody != nullptr ? rigidbody->GetGravityScale() : 1.0f;
        // Flow, lift against gravity, and drag. An area of 1 with density 2 lifts by 19.62 under a
        // gravity of -9.81. The drag factor is capped at mass / step, the value that just cancels
        // the relative velocity of an unspinning body in one step; for mass 1 and a step of 0.02
        // that is 50.
        const b2Vec2 force = area * flow - (area * m_Density * gravityScale) * b2Vec2(gravity.x, gravity.y) -
                             std::min(area * m_LinearDrag, body->GetMass() / stepTime) * relative;
        // ApplyForce wakes the body, so forces within the sleep tolerance are left out; otherwise
        // a body floating at rest could not fall asleep.
        if (force.LengthSquared() > linearTolerance * linearTolerance)
            body->ApplyForce(force, c, true);
        // Capped like the linear drag, so that one fixture's share can stop the spin within a step
        // but not reverse it.
        const float torque = body->GetAngularVelocity() * std::min(area * m_AngularDrag, body->GetInertia() / stepTime);
        if (torque * torque > angularTolerance * angularTolerance)
        {
            body->SetAwake(true);
            body->m_torque -= torque;
        }
    }
}

// ---- platform

PlatformEffector2D::PlatformEffector2D(MemLabelId label, ObjectCreationMode mode) : Effector2D(label, mode) {}

void PlatformEffector2D::InitializeClass()
{
    RegisterAllowNameConversion("PlatformEffector2D", "m_OneWay", "m_UseOneWay");
    RegisterAllowNameConversion("PlatformEffector2D", "m_SideFriction", "m_UseSideFriction");
    RegisterAllowNameConversion("PlatformEffector2D", "m_SideBounce", "m_UseSideBounce");
    RegisterAllowNameConversion("PlatformEffector2D", "m_SideAngleVariance", "m_SideArc");
}

template <class TransferFunction> void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RotationalOffset, "m_RotationalOffset");
    transfer.Transfer(m_UseOneWay, "m_UseOneWay");
    transfer.Transfer(m_UseOneWayGrouping, "m_UseOneWayGrouping");
    transfer.Align();
    transfer.Transfer(m_SurfaceArc, "m_SurfaceArc");
    transfer.Transfer(m_UseSideFriction, "m_UseSideFriction");
    transfer.Transfer(m_UseSideBounce, "m_UseSideBounce");
    transfer.Align();
    transfer.Transfer(m_SideArc, "m_SideArc");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PlatformEffector2D)

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Unlike Clamped, an infinite angle here becomes 0 and not the limit.
    m_SurfaceArc = std::isfinite(m_SurfaceArc) ? std::clamp(m_SurfaceArc, 0.0f, 360.0f) : 0.0f;
    m_SideArc = std::isfinite(m_SideArc) ? std::clamp(m_SideArc, 0.0f, 180.0f) : 0.0f;
    m_RotationalOffset = std::isfinite(m_RotationalOffset) ? std::clamp(m_RotationalOffset, -kMaxAngle, kMaxAngle) : 0.0f;
}

void PlatformEffector2D::Reset()
{
    Super::Reset();
    m_UseOneWay = true;
    m_UseOneWayGrouping = false;
    m_UseSideFriction = false;
    m_UseSideBounce = false;
    m_SurfaceArc = 180.0f;
    m_SideArc = 1.0f;
    m_RotationalOffset = 0.0f;
}

namespace
{
// Box2D enables a contact again on its next update, so switching it off alone lasts one step. The
// second flag makes it last, and also marks the contact for the grouping search in
// ConfigureContact.
void DisableForGood(zorva2d::b2Contact& contact)
{
    contact.SetEnabled(false);
    contact.SetKeepDisabled(true);
}
} // namespace

// Decides from the contact normal whether the platform is solid for this contact, then whether it
// counts as a side. One-way is settled first, because a disabled contact needs no friction or
// bounce.
void PlatformEffector2D::ConfigureContact(EffectorContact2D& record)
{
    zorva2d::b2Contact& contact = *record.contact;
    if (!m_UseOneWay && m_UseSideFriction && m_UseSideBounce)
        return;
    if (contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor())
        return;
    // With grouping, one contact of the other body already disabled by this effector disables the
    // new one too, so a body made of several colliders passes through as a whole instead of
    // catching on a later part.
    if (m_UseOneWayGrouping && record.otherBody != nullptr)
        for (zorva2d::b2ContactEdge* edge = record.otherBody->GetContactList(); edge != nullptr; edge = edge->next)
        {
            const zorva2d::b2Contact* other = edge->contact;
            if (other == &contact || (other->m_flags & zorva2d::b2Contact::e_keepDisabledFlag) == 0)
                continue;
            const Collider2D* a = static_cast<const Collider2D*>(other->GetFixtureA()->GetUserData());
            const Collider2D* b = static_cast<const Collider2D*>(other->GetFixtureB()->GetUserData());
            if ((a != nullptr && a->GetUsedByEffector() && EffectorOf(a) == this) ||
                (b != nullptr && b->GetUsedByEffector() && EffectorOf(b) == this))
            {
                DisableForGood(contact);
                return;
            }
        }
    if ((contact.m_flags & zorva2d::b2Contact::e_keepDisabledFlag) != 0)
        return;
    // A zero arc has no solid direction at all, so the answer is known without the normal.
    if (m_UseOneWay && m_SurfaceArc < kEpsilon)
    {
        DisableForGood(contact);
        return;
    }
    const float r = m_RotationalOffset * kEffectorDegToRad;
    // The platform's up direction, turned counterclockwise by the offset: 90 degrees gives (-1, 0)
    // before the transform. It is normalised below because the transform can change its length;
    // when nothing is left of it, the contact stays as it is.
    const Vector3f turned = record.effectorCollider->GetGameObject().QueryComponent<Transform>()->TransformVector(
        Vector3f(std::sin(-r), std::cos(r), 0.0f));
    const b2Vec2 upRaw(turned.x, turned.y);
    const float length = upRaw.Length();
    if (length < kEpsilon)
        return;
    const b2Vec2 up = (1.0f / length) * upRaw;
    b2WorldManifold manifold;
    contact.GetWorldManifold(&manifold);
    const b2Vec2 n = record.effectorIsA ? manifold.normal : -manifold.normal;
    const float a = b2Dot(up, n);
    // Half the arc lies on each side of up. An arc of 180 gives a threshold of 0: a normal along
    // up scores 1 and is solid, one pointing down scores -1 and lets the body through. The small
    // tolerance keeps exactly sideways normals solid despite rounding.
    const float threshold = std::cos(m_SurfaceArc * 0.5f * kEffectorDegToRad);
    const bool inside = a >= threshold || std::fabs(a - threshold) <= 1e-6f;
    if (m_UseOneWay && !inside)
    {
        DisableForGood(contact);
        return;
    }
    if (m_UseSideFriction && m_UseSideBounce)
        return;
    // How far the normal points sideways, from -1 to 1. With a side arc of 1 the limit is cos(0.5
    // degrees), about 0.99996, so only normals within half a degree of level count as sides.
    const float s = up.y * n.x - up.x * n.y;
    const float c = std::cos(m_SideArc * 0.5f * kEffectorDegToRad);
    const zorva2d::b2Fixture* fa = contact.GetFixtureA();
    const zorva2d::b2Fixture* fb = contact.GetFixtureB();
    if (s < -c || s > c)
    {
        if (!m_UseSideFriction)
            contact.SetFriction(0.0f);
        if (!m_UseSideBounce)
            contact.SetRestitution(0.0f);
    }
    else
    {
        // Not a side, so the contact gets Box2D's usual mix back, replacing any earlier side
        // setting: the geometric mean of the frictions, 0.6 for 0.4 and 0.9, and the larger
        // bounce.
        contact.SetFriction(std::sqrt(fa->GetFriction() * fb->GetFriction()));
        contact.SetRestitution(std::max(fa->GetRestitution(), fb->GetRestitution()));
    }
}

// Existing contacts were configured under the old settings and may be disabled for good, so they
// are destroyed; contacts that begin afterwards pass through ConfigureContact with the current
// ones.
void PlatformEffector2D::RefreshColliders()
{
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && m_Scene != nullptr &&
        m_Scene->GetWorld() != nullptr)
    {
        dynamic_array<zorva2d::b2Contact*> contacts(kMemTempAlloc);
        for (const EffectorContact2D& record : m_Contacts)
        {
            // The bodies are woken here because their records are gone by the time the base method
            // looks for bodies to wake.
            if (record.otherBody != nullptr)
                record.otherBody->SetAwake(true);
            contacts.push_back(record.contact);
        }
        // Ending a contact drops its record, so the list is taken first.
        for (zorva2d::b2Contact* contact : contacts)
            m_Scene->GetWorld()->m_contactManager.Destroy(contact);
    }
    Effector2D::RefreshColliders();
}
