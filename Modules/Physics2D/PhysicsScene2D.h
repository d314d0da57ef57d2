#pragma once
// One independent 2D simulation: a world with its static ground body, the contact filter and listener
// installed in it, the collider pairs that must not collide and the bodies ordered by hierarchy depth, so
// that parents are written back before their children.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>
#include <utility>

namespace zorva2d
{
class b2World;
class b2Body;
class b2Fixture;
class b2Contact;
} // namespace zorva2d

class b2Shape;
class Collider2D;
class Effector2D;
class PhysicsContacts2D;
class Joint2D;
class PhysicsScene2D;
class Rigidbody2D;

// Decides whether two fixtures of the scene's world may touch.
class WorldContactFilter2D final : public zorva2d::b2ContactFilter
{
public:
    explicit WorldContactFilter2D(PhysicsScene2D& scene) : m_Scene(scene) {}
    bool ShouldCollide(zorva2d::b2Fixture* fixtureA, zorva2d::b2Fixture* fixtureB) override;

private:
    PhysicsScene2D& m_Scene;
};

// Forwards the world's contact callbacks to the scene's contacts store.
class WorldContactListener2D final : public zorva2d::b2ContactListener
{
public:
    explicit WorldContactListener2D(PhysicsScene2D& scene) : m_Scene(scene) {}
    void BeginContact(zorva2d::b2Contact* contact) override;
    void EndContact(zorva2d::b2Contact* contact) override;
    void PreSolve(zorva2d::b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(zorva2d::b2Contact* contact, const zorva2d::b2ContactImpulse* impulse) override;

private:
    PhysicsScene2D& m_Scene;
};

class PhysicsScene2D
{
public:
    static constexpr int kDepthListCount = 64;

    PhysicsScene2D(MemLabelId label, PhysicsSceneHandle2D handle);
    ~PhysicsScene2D();
    PhysicsScene2D(const PhysicsScene2D&) = delete;
    PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

    void Create();
    void Destroy();
    // No world, or one holding only a ground body without fixtures.
    bool IsEmpty() const;

    PhysicsSceneHandle2D GetHandle() const { return m_Handle; }
    zorva2d::b2World* GetWorld() const { return m_World; }
    zorva2d::b2Body* GetGroundBody() const { return m_GroundBody; }

    // A new polygon (2), chain (3) or capsule (4) shape on the world's block allocator: a copy of `from`, or
    // with empty geometry and the default contact offset as its radius. Null for other types.
    b2Shape* CloneShape(int type, const b2Shape* from = nullptr);
    // A circle on the same allocator.
    b2Shape* NewCircle(float centreX, float centreY, float radius);
    // Destroys a shape of types 0 to 4 made on the world's block allocator; other types are left alone.
    void FreeShape(b2Shape* shape);

    // Files the body at its transform's depth (deeper than 63 in the last list) and marks the order dirty.
    void AddBodyToDepthList(Rigidbody2D& body);
    void RemoveBodyFromDepthList(Rigidbody2D& body);
    const dynamic_array<Rigidbody2D*>& GetDepthList(int depth) const { return m_DepthLists[depth]; }

    // Pairs are unordered: (A, B) and (B, A) name one pair. A change re-evaluates both colliders' contacts.
    void SetIgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const;
    void RemoveIgnoredPairsOf(const Collider2D* collider);

    // Advances the contact reports' step and steps the world.
    void Step(int velocityIterations, int positionIterations, float stepTime);
    uint32_t GetContactStep() const;
    // The scene's contacts store; null without a world.
    PhysicsContacts2D* GetContacts() const { return m_Contacts; }

    // An effector added again moves to the head of the list.
    void AddEffector(Effector2D& effector);
    void RemoveEffector(Effector2D& effector);
    // Every listed effector that holds contact records gets the step time.
    void ApplyEffectors(float stepTime);
    // The joints that can break: a joint added again moves to the head of the list.
    void AddJoint(Joint2D& joint);
    void RemoveJoint(Joint2D& joint);
    // Each listed joint whose reaction over the step passes its break force or torque is told
    // "OnJointBreak2D" and then destroyed.
    void CheckJointBreaks(float stepTime);

    dynamic_array<Rigidbody2D*>& GetInterpolatedBodies() { return m_InterpolatedBodies; }
    bool IsOrderingDirty() const { return m_OrderingDirty; }
    void SetOrderingDirty(bool dirty) { m_OrderingDirty = dirty; }

    double m_LastSimulationTime = 0.0;
    float m_LastStepDuration = 0.0f;
    bool m_Simulating = false;

private:
    MemLabelId m_Label;
    PhysicsSceneHandle2D m_Handle;
    zorva2d::b2World* m_World = nullptr;
    zorva2d::b2Body* m_GroundBody = nullptr;
    WorldContactFilter2D* m_Filter = nullptr;
    WorldContactListener2D* m_Listener = nullptr;
    PhysicsContacts2D* m_Contacts = nullptr;
    IntrusiveList<Effector2D> m_Effectors;
    IntrusiveList<Joint2D> m_Joints;
    std::set<std::pair<int32_t, int32_t>> m_IgnoredPairs;
    dynamic_array<Rigidbody2D*> m_InterpolatedBodies;
    dynamic_array<Rigidbody2D*> m_DepthLists[kDepthListCount];
    bool m_OrderingDirty = true;
};
