#include "Modules/Physics2D/PhysicsScene2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
std::pair<int32_t, int32_t> PairKey(const Collider2D* a, const Collider2D* b)
{
    const int32_t ia = a->GetInstanceID(), ib = b->GetInstanceID();
    return ia < ib ? std::make_pair(ia, ib) : std::make_pair(ib, ia);
}

const Rigidbody2D* OwnerOf(zorva2d::b2Body* body)
{
    return static_cast<const Rigidbody2D*>(body->GetUserData());
}

bool CollidesAsKinematic(zorva2d::b2Body* body)
{
    const Rigidbody2D* owner = OwnerOf(body);
    return body->GetType() == zorva2d::b2_kinematicBody && owner != nullptr && owner->GetUseFullKinematicContacts();
}

int HierarchyDepth(Transform& transform)
{
    int depth = 0;
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}
} // namespace

bool WorldContactFilter2D::ShouldCollide(zorva2d::b2Fixture* fixtureA, zorva2d::b2Fixture* fixtureB)
{
    Collider2D* colliderA = static_cast<Collider2D*>(fixtureA->GetUserData());
    Collider2D* colliderB = static_cast<Collider2D*>(fixtureB->GetUserData());
    if (colliderA != nullptr && !colliderA->GetEnabled())
        return false;
    if (colliderB != nullptr && !colliderB->GetEnabled())
        return false;
    zorva2d::b2Body* bodyA = fixtureA->GetBody();
    zorva2d::b2Body* bodyB = fixtureB->GetBody();
    if (bodyA->GetType() != zorva2d::b2_dynamicBody && bodyB->GetType() != zorva2d::b2_dynamicBody &&
        !CollidesAsKinematic(bodyA) && !CollidesAsKinematic(bodyB) && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    GameObject* goA = colliderA->GetGameObjectPtr();
    GameObject* goB = colliderB->GetGameObjectPtr();
    if (settings != nullptr && goA != nullptr && goB != nullptr &&
        settings->GetIgnoreLayerCollision(goA->GetLayer(), goB->GetLayer()))
        return false;
    return !m_Scene.IsCollisionIgnored(colliderA, colliderB);
}

void WorldContactListener2D::BeginContact(zorva2d::b2Contact*) {}
void WorldContactListener2D::EndContact(zorva2d::b2Contact*) {}
void WorldContactListener2D::PreSolve(zorva2d::b2Contact*, const b2Manifold*) {}
void WorldContactListener2D::PostSolve(zorva2d::b2Contact*, const zorva2d::b2ContactImpulse*) {}

PhysicsScene2D::PhysicsScene2D(MemLabelId label, PhysicsSceneHandle2D handle)
    : m_Label(label), m_Handle(handle), m_InterpolatedBodies(label)
{
    for (dynamic_array<Rigidbody2D*>& list : m_DepthLists)
        list.set_memory_label(label);
}

PhysicsScene2D::~PhysicsScene2D()
{
    Destroy();
}

void PhysicsScene2D::Create()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, 0.0f);
    m_World = ZORVA_NEW(zorva2d::b2World, m_Label)(b2Vec2(gravity.x, gravity.y));
    m_Listener = ZORVA_NEW(WorldContactListener2D, m_Label)(*this);
    m_World->SetContactListener(m_Listener);
    m_Filter = ZORVA_NEW(WorldContactFilter2D, m_Label)(*this);
    m_World->SetContactFilter(m_Filter);
    zorva2d::b2BodyDef ground;
    ground.type = zorva2d::b2_staticBody;
    ground.awake = false;
    m_GroundBody = m_World->CreateBody(&ground);
}

void PhysicsScene2D::Destroy()
{
    if (m_World == nullptr)
        return;
    m_World->SetContactListener(nullptr);
    ZORVA_DELETE(m_Listener, m_Label);
    m_World->SetContactFilter(nullptr);
    ZORVA_DELETE(m_Filter, m_Label);
    m_World->DestroyBody(m_GroundBody);
    ZORVA_DELETE(m_World, m_Label);
    m_Listener = nullptr;
    m_Filter = nullptr;
    m_GroundBody = nullptr;
    m_World = nullptr;
    m_IgnoredPairs.clear();
}

bool PhysicsScene2D::IsEmpty() const
{
    if (m_World == nullptr)
        return true;
    return m_World->GetBodyCount() <= 1 && (m_GroundBody == nullptr || m_GroundBody->GetFixtureCount() == 0);
}

void PhysicsScene2D::AddBodyToDepthList(Rigidbody2D& body)
{
    RemoveBodyFromDepthList(body);
    const int list = std::min(HierarchyDepth(body.GetTransformRef()), kDepthListCount - 1);
    m_DepthLists[list].push_back(&body);
    body.SetDepthListIndex(list);
    m_OrderingDirty = true;
}

void PhysicsScene2D::RemoveBodyFromDepthList(Rigidbody2D& body)
{
    const int list = body.GetDepthListIndex();
    if (list < 0)
        return;
    dynamic_array<Rigidbody2D*>& bodies = m_DepthLists[list];
    bodies.erase(std::remove(bodies.begin(), bodies.end(), &body), bodies.end());
    // A body that leaves the scene is blended no more, though the list is rebuilt only at the next step.
    m_InterpolatedBodies.erase(std::remove(m_InterpolatedBodies.begin(), m_InterpolatedBodies.end(), &body),
                               m_InterpolatedBodies.end());
    body.SetDepthListIndex(-1);
    m_OrderingDirty = true;
}

void PhysicsScene2D::SetIgnoreCollision(const Collider2D* a, const Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    if (ignore)
        m_IgnoredPairs.insert(PairKey(a, b));
    else
        m_IgnoredPairs.erase(PairKey(a, b));
}

bool PhysicsScene2D::IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(PairKey(a, b)) != 0;
}

void PhysicsScene2D::RemoveIgnoredPairsOf(const Collider2D* collider)
{
    const int32_t id = collider->GetInstanceID();
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
        it = (it->first == id || it->second == id) ? m_IgnoredPairs.erase(it) : std::next(it);
}

void PhysicsScene2D::Step(int velocityIterations, int positionIterations, float stepTime)
{
    ++m_ContactStep;
    m_World->Step(stepTime, velocityIterations, positionIterations);
}
