#pragma once
// Effectors act on the bodies touching the colliders of their own game object that are marked as used by an
// effector. The base keeps one record per world contact of those colliders, filters who may touch them by
// its collider mask and is given the step time after every step of its scene; the types push, drive and
// drag the bodies on the other side.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace zorva2d
{
class b2Body;
class b2Contact;
class b2Fixture;
} // namespace zorva2d

class Collider2D;
class PhysicsScene2D;

// One world contact between a collider used by the effector (its side) and another collider.
struct EffectorContact2D
{
    zorva2d::b2Body* effectorBody;
    Collider2D* effectorCollider;
    zorva2d::b2Fixture* effectorFixture;
    int32_t effectorChild;
    zorva2d::b2Body* otherBody;
    Collider2D* otherCollider;
    zorva2d::b2Fixture* otherFixture;
    int32_t otherChild;
    zorva2d::b2Contact* contact;
    bool effectorIsA;
};

// xorshift128 from the fixed seed, so that a loaded scene always draws the same sequence.
class EffectorRandom2D
{
public:
    EffectorRandom2D();
    // A value in [0, 1].
    float Draw();

private:
    uint32_t m_X, m_Y, m_Z, m_W;
};

class Effector2D : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Effector2D, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Effector2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Called when a contact begins while the effector is enabled.
    virtual void ConfigureContact(EffectorContact2D& contact) { (void)contact; }
    virtual void ApplyForces(float stepTime) = 0;
    virtual bool UsesPhysicsStep() const { return true; }
    virtual bool RejectsCollider(const Collider2D& other) const
    {
        (void)other;
        return false;
    }
    // Refilters the effector's colliders and wakes the bodies it touches, so that the mask applies again.
    virtual void RefreshColliders();

    // From the contacts store: the effectors of either collider record or forget the contact.
    static void OnContactBegin(zorva2d::b2Contact* contact);
    static void OnContactEnd(zorva2d::b2Contact* contact);
    // The contact filter's test for a pair where either collider's effector uses its mask.
    static bool AcceptsPair(const Collider2D& a, const Collider2D& b);
    // A collider's effector that uses its mask, for the filter.
    static const Effector2D* MaskingEffectorOf(const Collider2D& collider);

    bool GetUseColliderMask() const { return m_UseColliderMask; }
    void SetUseColliderMask(bool use);
    uint32_t GetColliderMask() const { return m_ColliderMask; }
    void SetColliderMask(uint32_t mask);
    const dynamic_array<EffectorContact2D>& GetContacts() const { return m_Contacts; }
    IntrusiveListNode<Effector2D>& GetSceneNode() { return m_SceneNode; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // Records sorted by other body and fixture; calls `run` once per run of one other body.
    template <class Run> void ForEachOtherBody(Run run);
    // Velocity damping shared by the area and point effectors.
    static void ApplyDrag(zorva2d::b2Body& body, float drag, float angularDrag, float stepTime);

    dynamic_array<EffectorContact2D> m_Contacts;
    bool m_UseColliderMask = true;
    uint32_t m_ColliderMask = 0xFFFFFFFFu;
    IntrusiveListNode<Effector2D> m_SceneNode;
    PhysicsScene2D* m_Scene = nullptr;

private:
    static bool AcceptsCollider(const Collider2D& collider, const Collider2D& other);
};

class AreaEffector2D final : public Effector2D
{
    ZORVA_DECLARE_OBJECT(AreaEffector2D, Effector2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AreaEffector2D(MemLabelId label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void ApplyForces(float stepTime) override;

    static void InitializeClass();

    float m_ForceAngle = 0.0f;
    float m_ForceMagnitude = 10.0f;
    float m_ForceVariation = 0.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    int32_t m_ForceTarget = 0;
    bool m_UseGlobalAngle = false;

private:
    EffectorRandom2D m_Random;
};

class PointEffector2D final : public Effector2D
{
    ZORVA_DECLARE_OBJECT(PointEffector2D, Effector2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PointEffector2D(MemLabelId label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void ApplyForces(float stepTime) override;

    float m_ForceMagnitude = -10.0f;
    float m_ForceVariation = 0.0f;
    float m_DistanceScale = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    int32_t m_ForceSource = 0;
    int32_t m_ForceTarget = 0;
    int32_t m_ForceMode = 0;

private:
    EffectorRandom2D m_Random;
};

class BuoyancyEffector2D final : public Effector2D
{
    ZORVA_DECLARE_OBJECT(BuoyancyEffector2D, Effector2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BuoyancyEffector2D(MemLabelId label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void ApplyForces(float stepTime) override;

    // The submerged area below a horizontal world surface and its world centroid; an area of 0 for shapes
    // the fluid does not hold (edges and chains) and for fixtures whose area is unknown.
    static float SubmergedArea(const zorva2d::b2Fixture& fixture, float surfaceY, Vector2f& centroid);

    float m_SurfaceLevel = 0.0f;
    float m_Density = 2.0f;
    float m_LinearDrag = 5.0f;
    float m_AngularDrag = 5.0f;
    float m_FlowAngle = 0.0f;
    float m_FlowMagnitude = 0.0f;
    float m_FlowVariation = 0.0f;

private:
    EffectorRandom2D m_Random;
};

// One-way platforms: contacts from outside the surface arc around the platform's up direction are disabled
// for as long as they last, optionally for all the effector's colliders at once; the sides may lose friction
// and bounce.
class PlatformEffector2D final : public Effector2D
{
    ZORVA_DECLARE_OBJECT(PlatformEffector2D, Effector2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PlatformEffector2D(MemLabelId label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void ConfigureContact(EffectorContact2D& contact) override;
    void ApplyForces(float) override {}
    // Wakes the touching bodies and drops their contacts, so that the next step judges them afresh.
    void RefreshColliders() override;

    static void InitializeClass();

    bool m_UseOneWay = true;
    bool m_UseOneWayGrouping = false;
    bool m_UseSideFriction = false;
    bool m_UseSideBounce = false;
    float m_SurfaceArc = 180.0f;
    float m_SideArc = 1.0f;
    float m_RotationalOffset = 0.0f;
};

class SurfaceEffector2D final : public Effector2D
{
    ZORVA_DECLARE_OBJECT(SurfaceEffector2D, Effector2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SurfaceEffector2D(MemLabelId label, ObjectCreationMode mode);
    void CheckConsistency() override;
    void Reset() override;
    void ConfigureContact(EffectorContact2D& contact) override;
    void ApplyForces(float stepTime) override;

    float m_Speed = 1.0f;
    float m_SpeedVariation = 0.0f;
    float m_ForceScale = 0.1f;
    bool m_UseContactForce = false;
    bool m_UseFriction = true;
    bool m_UseBounce = true;

private:
    EffectorRandom2D m_Random;
};
