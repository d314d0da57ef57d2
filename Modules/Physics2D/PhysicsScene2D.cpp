/*
 * Builds and tears down a Box2D world and keeps the state around it that the engine needs: ignored
 * collider pairs, bodies by hierarchy depth, effectors and breakable joints. During a step the
 * world calls back into the filter, which decides pairs from collider, effector and layer state,
 * and into the listener, which passes contacts on to the contacts store. Create has to run before
 * Step, which uses the world and the store without checking for them. Shapes come from the world's
 * own block allocator, so they have to be freed while that world still exists.
 */
#include "Modules/Physics2D/PhysicsScene2D.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
// The smaller instance ID goes first, so colliders 9 and 4 give (4, 9) in either argument order
// and one set entry serves both.
std::pair<int32_t, int32_t> PairKey(const Collider2D* a, const Collider2D* b)
{
    const int32_t ia = a->GetInstanceID(), ib = b->GetInstanceID();
    return ia < ib ? std::make_pair(ia, ib) : std::make_pair(ib, ia);
}

// Null for a body that carries no user data, so callers have to check the result.
const Rigidbody2D* OwnerOf(zorva2d::b2Body* body)
{
    return static_cast<const Rigidbody2D*>(body->GetUserData());
}

// True only for a kinematic body whose Rigidbody2D asks for full kinematic contacts; a static or
// dynamic body gives false whatever its owner says.
bool CollidesAsKinematic(zorva2d::b2Body* body)
{
    const Rigidbody2D* owner = OwnerOf(body);
    return body->GetType() == zorva2d::b2_kinematicBody && owner != nullptr && owner->GetUseFullKinematicContacts();
}

// Counts the ancestors: a root gives 0, its grandchild 2. A parent's depth is thus always smaller
// than its child's.
int HierarchyDepth(Transform& transform)
{
    int depth = 0;
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}
} // namespace

// The tests run from general to specific: disabled colliders, body types, then effector mask or
// layer matrix, and last the ignored pairs. The ignored pairs are consulted on both of the last
// two paths, so an effector that accepts a pair can't override SetIgnoreCollision.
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
    // Two bodies that are both not dynamic meet only if one of them collides as kinematic or one
    // of the fixtures is a sensor. A plain kinematic body against a static one is refused here,
    // but a trigger on either of them lets the pair through.
    if (bodyA->GetType() != zorva2d::b2_dynamicBody && bodyB->GetType() != zorva2d::b2_dynamicBody &&
        !CollidesAsKinematic(bodyA) && !CollidesAsKinematic(bodyB) && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    // Layers, effectors and ignored pairs are all looked up through colliders, so a fixture
    // without one passes once the body types allow it.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    // An effector that masks its colliders decides in place of the layer matrix.
    if (Effector2D::MaskingEffectorOf(*colliderA) != nullptr || Effector2D::MaskingEffectorOf(*colliderB) != nullptr)
    {
        if (!Effector2D::AcceptsPair(*colliderA, *colliderB))
            return false;
        return !m_Scene.IsCollisionIgnored(colliderA, colliderB);
    }
    // Without settings or a game object on both sides the layer matrix is skipped, and the ignored
    // pairs alone decide.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    GameObject* goA = colliderA->GetGameObjectPtr();
    GameObject* goB = colliderB->GetGameObjectPtr();
    if (settings != nullptr && goA != nullptr && goB != nullptr &&
        settings->GetIgnoreLayerCollision(goA->GetLayer(), goB->GetLayer()))
        return false;
    return !m_Scene.IsCollisionIgnored(colliderA, colliderB);
}

void WorldContactListener2D::BeginContact(zorva2d::b2Contact* contact)
{
    m_Scene.GetContacts()->BeginContact(contact);
}

void WorldContactListener2D::EndContact(zorva2d::b2Contact* contact)
{
    m_Scene.GetContacts()->EndContact(contact);
}

void WorldContactListener2D::PreSolve(zorva2d::b2Contact* contact, const b2Manifold*)
{
    m_Scene.GetContacts()->PreSolve(contact);
}

void WorldContactListener2D::PostSolve(zorva2d::b2Contact* contact, const zorva2d::b2ContactImpulse* impulse)
{
    m_Scene.GetContacts()->PostSolve(contact, impulse);
}

// No world exists until Create. The depth lists are array members, which the initializer list
// can't give the label one by one, so the body does it.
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

// The contacts store is made before the listener that forwards to it, so no callback can find it
// missing. The ground body is part of every created world, and IsEmpty counts on that.
void PhysicsScene2D::Create()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, 0.0f);
    m_Contacts = ZORVA_NEW(PhysicsContacts2D, m_Label)(m_Label);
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

// May be called repeatedly: the null world left by the first call ends the next one, including the
// call from the destructor. Listener and filter are detached before they are deleted, because
// destroying bodies and joints below may still raise callbacks.
void PhysicsScene2D::Destroy()
{
    if (m_World == nullptr)
        return;
    m_World->SetContactListener(nullptr);
    ZORVA_DELETE(m_Listener, m_Label);
    m_World->SetContactFilter(nullptr);
    ZORVA_DELETE(m_Filter, m_Label);
    m_World->DestroyBody(m_GroundBody);
    // Joints left between bodies that outlive the world lose their world joint with it.
    while (zorva2d::b2Joint* joint = m_World->GetJointList())
    {
        if (zorva2d::b2JointOwner* owner = joint->GetUserData())
            owner->OnJointDestroyedWithBody(joint);
        // The owner's callback may already have destroyed the joint. Only a joint still at the
        // head is destroyed here, which avoids a double free and still shortens the list on each
        // pass.
        if (m_World->GetJointList() == joint)
            m_World->DestroyJoint(joint);
    }
    ZORVA_DELETE(m_World, m_Label);
    ZORVA_DELETE(m_Contacts, m_Label);
    m_Contacts = nullptr;
    m_Listener = nullptr;
    m_Filter = nullptr;
    m_GroundBody = nullptr;
    m_World = nullptr;
    // The depth lists and the interpolated bodies are not cleared here; bodies leave those through
    // RemoveBodyFromDepthList.
    m_IgnoredPairs.clear();
    m_Effectors.clear();
    m_Joints.clear();
}

bool PhysicsScene2D::IsEmpty() const
{
    if (m_World == nullptr)
        return true;
    // The ground body accounts for the 1. A fixture attached to it makes the scene count as used
    // even when there is no other body.
    return m_World->GetBodyCount() <= 1 && (m_GroundBody == nullptr || m_GroundBody->GetFixtureCount() == 0);
}

// Taking the body out first keeps it in one list at most, so calling this again after a change of
// parent simply files it anew.
void PhysicsScene2D::AddBodyToDepthList(Rigidbody2D& body)
{
    RemoveBodyFromDepthList(body);
    // The last list collects everything deeper: depth 70 gives min(70, 63) = 63. Within that list
    // the depth no longer orders parents before children.
    const int list = std::min(HierarchyDepth(body.GetTransformRef()), kDepthListCount - 1);
    m_DepthLists[list].push_back(&body);
    body.SetDepthListIndex(list);
    m_OrderingDirty = true;
}

// The stored index names the list to search, and -1 means the body is not filed. In that case
// nothing changes, not even the dirty mark.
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

// Lifting an ignore that was never set returns before any refiltering. Setting one that already
// exists leaves the set as it is but still refilters both colliders.
void PhysicsScene2D::SetIgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    if (ignore)
        m_IgnoredPairs.insert(PairKey(a, b));
    else if (m_IgnoredPairs.erase(PairKey(a, b)) == 0)
        return;
    // The collider with the lower ID is refiltered first, so the order of the work does not depend
    // on the order of the arguments.
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    a->RefilterShapes();
    b->RefilterShapes();
}

bool PhysicsScene2D::IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return m_IgnoredPairs.count(PairKey(a, b)) != 0;
}

// The ID can stand on either side of a key, so the whole set is scanned. Erasing yields the next
// valid iterator, which keeps the loop going. No contacts are refiltered.
void PhysicsScene2D::RemoveIgnoredPairsOf(const Collider2D* collider)
{
    const int32_t id = collider->GetInstanceID();
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
        it = (it->first == id || it->second == id) ? m_IgnoredPairs.erase(it) : std::next(it);
}

// The node is unlinked first because an intrusive node can sit in one list only. Pushing to the
// front makes the latest effector the first that ApplyEffectors visits.
void PhysicsScene2D::AddEffector(Effector2D& effector)
{
    effector.GetSceneNode().RemoveFromList();
    m_Effectors.push_front(effector.GetSceneNode());
}

void PhysicsScene2D::RemoveEffector(Effector2D& effector)
{
    effector.GetSceneNode().RemoveFromList();
}

void PhysicsScene2D::AddJoint(Joint2D& joint)
{
    joint.GetSceneNode().RemoveFromList();
    m_Joints.push_front(joint.GetSceneNode());
}

void PhysicsScene2D::RemoveJoint(Joint2D& joint)
{
    joint.GetSceneNode().RemoveFromList();
}

// An infinite limit marks a joint that can't break that way, and its reaction is not even
// computed. The force is compared by length and strictly: a reaction of (3, 4) has length 5, which
// breaks a limit of 4.9 but not one of 5. Torque is tested only if the force has not already
// decided.
void PhysicsScene2D::CheckJointBreaks(float stepTime)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (IntrusiveListNode<Joint2D>* node = m_Joints.front(); node != nullptr && node != m_Joints.end();)
    {
        // Read before the message and the destruction, since a destroyed joint's node can't be
        // followed any more.
        IntrusiveListNode<Joint2D>* next = node->GetNext();
        Joint2D& joint = *node->GetData();
        bool breaks = false;
        if (joint.GetBreakForce() != kInfinity)
        {
            const Vector2f force = joint.GetReactionForce(stepTime);
            breaks = std::sqrt(force.x * force.x + force.y * force.y) > joint.GetBreakForce();
        }
        if (!breaks && joint.GetBreakTorque() != kInfinity)
            breaks = joint.GetReactionTorque(stepTime) > joint.GetBreakTorque();
        if (breaks)
        {
            const InstanceID id = joint.GetInstanceID();
            {
                // The flag is added to the restrictions already in force, and the earlier value is
                // put back after the message, so nested restrictions survive.
                const uint32_t restrictions =
                    SetScriptCallRestrictions(GetScriptCallRestrictions() | kForbidImmediateDestroy);
                MessageData data;
                data.SetData<Object*>(&joint, kJointBreak2D.parameterType);
                if (joint.GetGameObjectPtr() != nullptr)
                    joint.GetGameObject().SendMessage(kJointBreak2D, data);
                SetScriptCallRestrictions(restrictions);
            }
            // Immediate destruction is forbidden to the handler, so only this joint can go, and only here.
            Joint2D* still = object_cast<Joint2D>(Object::IDToPointer(id));
            // The lookup by ID gives null if the joint is gone, and a joint without a game object
            // is left alone.
            if (still != nullptr && still->GetGameObjectPtr() != nullptr)
                DestroyObjectHighLevel(still);
        }
        node = next;
    }
}

void PhysicsScene2D::ApplyEffectors(float stepTime)
{
    for (IntrusiveListNode<Effector2D>* node = m_Effectors.front(); node != nullptr && node != m_Effectors.end();)
    {
        // Taken before ApplyForces, so an effector that unlinks itself there does not cut the walk
        // short.
        IntrusiveListNode<Effector2D>* next = node->GetNext();
        Effector2D& effector = *node->GetData();
        if (!effector.GetContacts().empty())
            effector.ApplyForces(stepTime);
        node = next;
    }
}

uint32_t PhysicsScene2D::GetContactStep() const
{
    return m_Contacts != nullptr ? m_Contacts->GetStep() : 0;
}

// The counter moves before the world does, so contacts reported during this step already carry its
// number.
void PhysicsScene2D::Step(int velocityIterations, int positionIterations, float stepTime)
{
    m_Contacts->AdvanceStep();
    m_World->Step(stepTime, velocityIterations, positionIterations);
}

namespace
{
// With a source the copy keeps the source's radius and the argument is ignored. The source has to
// be exactly of type Shape, because the cast is unchecked.
template <class Shape> b2Shape* NewShape(b2BlockAllocator& allocator, const b2Shape* from, float radius)
{
    void* block = allocator.Allocate(sizeof(Shape));
    if (from != nullptr)
        return new (block) Shape(*static_cast<const Shape*>(from));
    Shape* shape = new (block) Shape();
    shape->m_radius = radius;
    return shape;
}

// The block allocator finds the right free list by size, so Shape must be the type the block was
// allocated for.
template <class Shape> void DeleteShape(b2BlockAllocator& allocator, b2Shape* shape)
{
    static_cast<Shape*>(shape)->~Shape();
    allocator.Free(shape, sizeof(Shape));
}
} // namespace

b2Shape* PhysicsScene2D::CloneShape(int type, const b2Shape* from)
{
    if (m_World == nullptr)
        return nullptr;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const float radius = settings != nullptr ? settings->GetDefaultContactOffset() : b2_polygonRadius;
    b2BlockAllocator& allocator = m_World->m_blockAllocator;
    switch (type)
    {
    case b2Shape::e_polygon:
        return NewShape<b2PolygonShape>(allocator, from, radius);
    case b2Shape::e_chain:
    {
        // A chain owns its vertices: a copy gets its own.
        b2ChainShape* chain = static_cast<b2ChainShape*>(NewShape<b2ChainShape>(allocator, nullptr, radius));
        if (from != nullptr)
        {
            const b2ChainShape& source = *static_cast<const b2ChainShape*>(from);
            chain->m_radius = source.m_radius;
            if (source.m_count > 0)
            {
                // Taken from b2Alloc, not the block allocator, because the chain's destructor
                // releases its vertices with b2Free. Three vertices of 8 bytes need 24 bytes. An
                // empty source skips this and leaves the pointer null.
                chain->m_vertices = static_cast<b2Vec2*>(b2Alloc(source.m_count * int32(sizeof(b2Vec2))));
                std::copy(source.m_vertices, source.m_vertices + source.m_count, chain->m_vertices);
                chain->m_count = source.m_count;
            }
            chain->m_prevVertex = source.m_prevVertex;
            chain->m_nextVertex = source.m_nextVertex;
        }
        return chain;
    }
    case zorva2d::b2_capsuleShape:
        return NewShape<zorva2d::b2CapsuleShape>(allocator, from, radius);
    default:
        return nullptr;
    }
}

// For a circle the radius is its real size, so it is used as given and the default contact offset
// plays no part.
b2Shape* PhysicsScene2D::NewCircle(float centreX, float centreY, float radius)
{
    if (m_World == nullptr)
        return nullptr;
    b2CircleShape* circle =
        static_cast<b2CircleShape*>(NewShape<b2CircleShape>(m_World->m_blockAllocator, nullptr, radius));
    circle->m_p.Set(centreX, centreY);
    return circle;
}

void PhysicsScene2D::FreeShape(b2Shape* shape)
{
    if (shape == nullptr || m_World == nullptr)
        return;
    b2BlockAllocator& allocator = m_World->m_blockAllocator;
    // The capsule's type lies outside Box2D's own enum, so the switch works on the plain integer.
    switch (int(shape->GetType()))
    {
    case b2Shape::e_circle:
        DeleteShape<b2CircleShape>(allocator, shape);
        break;
    case b2Shape::e_edge:
        DeleteShape<b2EdgeShape>(allocator, shape);
        break;
    case b2Shape::e_polygon:
        DeleteShape<b2PolygonShape>(allocator, shape);
        break;
    case b2Shape::e_chain:
        DeleteShape<b2ChainShape>(allocator, shape);
        break;
    case zorva2d::b2_capsuleShape:
        DeleteShape<zorva2d::b2CapsuleShape>(allocator, shape);
        break;
    default:
        break;
    }
}
