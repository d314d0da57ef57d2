// The kit scene: a Bullet world (dynamic-tree broad phase, sequential-impulse solver) stepped as one kit task,
// the filter shader called from Bullet's pair callbacks, per-point materials, touch events made by comparing
// each step's touching shape pairs with the last step's, and scene queries that walk the broad phase's trees.

#include "PhysX/PxJointCore.h"
#include "PhysX/PxScene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

namespace physx
{
namespace kit
{
namespace
{
// The shape of a sweep's hit: a compound's child by its index, or the object's own shape.
const Shape* HitShape(const btCollisionWorld::LocalConvexResult& result)
{
    const btCollisionShape* shape = result.m_hitCollisionObject->getCollisionShape();
    if (shape->isCompound())
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        const int index = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (index < 0 || index >= compound->getNumChildShapes())
            return nullptr;
        shape = compound->getChildShape(index);
    }
    return ShapeOf(shape);
}

// The closest hit of a body's swept sphere, leaving out the body itself, objects without contact response
// (triggers), shapes the filter shader keeps apart from every solid shape of the body and surfaces the body
// moves away from.
class SweepNotMe final : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    SweepNotMe(btCollisionObject* me, const btVector3& from, const btVector3& to, btScalar allowedPenetration)
        : ClosestConvexResultCallback(from, to), m_Me(me), m_AllowedPenetration(allowedPenetration)
    {
    }
    bool Touches(const Shape& other) const
    {
        const ActorCore* me = CoreOf(m_Me);
        if (me == nullptr || me->scene == nullptr)
            return true;
        PxPairFlags flags;
        for (int i = 0; i < me->shapes.size(); ++i)
        {
            const Shape& own = *me->shapes[i];
            if (own.attached && !own.IsTrigger() && me->scene->FilterPair(own, other, flags))
                return true;
        }
        return false;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return static_cast<btCollisionObject*>(proxy->m_clientObject) != m_Me &&
               ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitCollisionObject == m_Me || !result.m_hitCollisionObject->hasContactResponse())
            return 1.0f;
        const Shape* hit = HitShape(result);
        if (hit != nullptr && !Touches(*hit))
            return 1.0f;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        if ((m_convexToWorld - m_convexFromWorld).dot(normal) >= -m_AllowedPenetration)
            return 1.0f;
        const btScalar fraction = ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
        m_HitShape = hit;
        return fraction;
    }

    const Shape* m_HitShape = nullptr;

private:
    btCollisionObject* m_Me;
    btScalar m_AllowedPenetration;
};

PxReal Combine(PxReal a, PxReal b, PxCombineMode::Enum mode);

// Bullet clamps the motion of convex bodies only and makes speculative contacts for them only; every actor
// here is a compound, so the world does both for any body whose motion clamping is on: a continuous body's
// swept sphere stops at the first surface it meets, and a speculative body gets a contact ahead of it at that
// surface, which the solver lets it close but not pass.
class SweptWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // The sweep of the body's sphere from its pose to the predicted one; false without a hit or below the
    // motion threshold.
    bool Sweep(btRigidBody& body, const btTransform& predicted, SweepNotMe& sweep)
    {
        const btScalar squareMotion = (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2();
        if (!getDispatchInfo().m_useContinuous || body.getCcdSquareMotionThreshold() == 0 ||
            body.getCcdSquareMotionThreshold() >= squareMotion)
            return false;
        sweep.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
        sweep.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
        btSphereShape sphere(body.getCcdSweptSphereRadius());
        btTransform target = predicted;
        target.setBasis(body.getWorldTransform().getBasis());
        convexSweepTest(&sphere, body.getWorldTransform(), target, sweep);
        return sweep.hasHit() && sweep.m_closestHitFraction < 1.0f;
    }
    static bool Moves(const btRigidBody& body) { return body.isActive() && !body.isStaticOrKinematicObject(); }

    void createPredictiveContacts(btScalar timeStep) override
    {
        releasePredictiveContacts();
        btTransform predicted;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const ActorCore* core = CoreOf(body);
            if (core == nullptr || !core->speculativeCcd || !Moves(*body))
                continue;
            body->predictIntegratedTransform(timeStep, predicted);
            SweepNotMe sweep(body, body->getWorldTransform().getOrigin(), predicted.getOrigin(),
                             getDispatchInfo().m_allowedCcdPenetration);
            if (!Sweep(*body, predicted, sweep))
                continue;
            const btCollisionObject* other = sweep.m_hitCollisionObject;
            const btVector3 travel =
                (predicted.getOrigin() - body->getWorldTransform().getOrigin()) * sweep.m_closestHitFraction;
            const btVector3 worldPointB = body->getWorldTransform().getOrigin() + travel;
            btPersistentManifold* manifold = m_dispatcher1->getNewManifold(body, other);
            m_predictiveManifolds.push_back(manifold);
            btManifoldPoint point(btVector3(0, 0, 0), other->getWorldTransform().inverse() * worldPointB,
                                  sweep.m_hitNormalWorld, travel.dot(-sweep.m_hitNormalWorld));
            btManifoldPoint& added = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
            added.m_positionWorldOnA = body->getWorldTransform().getOrigin();
            added.m_positionWorldOnB = worldPointB;
            added.m_combinedRestitution = 0;
            added.m_combinedFriction = FrictionWith(*core, sweep.m_HitShape);
        }
    }

    // The dynamic friction of the body's first solid shape against the surface it meets.
    static btScalar FrictionWith(const ActorCore& core, const Shape* hit)
    {
        const Material* other = hit != nullptr ? hit->KitMaterial() : nullptr;
        for (int i = 0; i < core.shapes.size() && other != nullptr; ++i)
        {
            const Shape& own = *core.shapes[i];
            if (own.attached && !own.IsTrigger() && own.KitMaterial() != nullptr)
                return Combine(own.KitMaterial()->getDynamicFriction(), other->getDynamicFriction(),
                               std::max(own.KitMaterial()->getFrictionCombineMode(), other->getFrictionCombineMode()));
        }
        return 0.5f; // Bullet's own default
    }

    void integrateTransforms(btScalar timeStep) override
    {
        btTransform predicted;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            body->setHitFraction(1.0f);
            if (!Moves(*body))
                continue;
            body->predictIntegratedTransform(timeStep, predicted);
            const ActorCore* core = CoreOf(body);
            if (core != nullptr && core->ccd && core->scene != nullptr &&
                core->scene->getFlags().isSet(PxSceneFlag::eENABLE_CCD))
            {
                SweepNotMe sweep(body, body->getWorldTransform().getOrigin(), predicted.getOrigin(),
                                 getDispatchInfo().m_allowedCcdPenetration);
                if (Sweep(*body, predicted, sweep))
                {
                    body->setHitFraction(sweep.m_closestHitFraction);
                    body->predictIntegratedTransform(timeStep * body->getHitFraction(), predicted);
                    body->setHitFraction(0.0f);
                }
            }
            body->proceedToTransform(predicted);
        }
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
        m_predictiveManifolds.clear();
    }
};


bool ChildPairCallback(const btCollisionShape* a, const btCollisionShape* b)
{
    const Shape* sa = ShapeOf(a);
    const Shape* sb = ShapeOf(b);
    if (!sa || !sb || !sa->PairScene())
        return true;
    PxPairFlags flags;
    return sa->PairScene()->FilterPair(*sa, *sb, flags);
}

PxReal Combine(PxReal a, PxReal b, PxCombineMode::Enum mode)
{
    switch (mode)
    {
    case PxCombineMode::eMIN:
        return std::min(a, b);
    case PxCombineMode::eMULTIPLY:
        return a * b;
    case PxCombineMode::eMAX:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}

// Below this tangential speed a new point sticks with the static friction.
constexpr btScalar kStaticFrictionSpeed = 0.01f;

bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                  const btCollisionObjectWrapper* wrap1, int, int)
{
    const Shape* s0 = ShapeOf(wrap0->getCollisionShape());
    const Shape* s1 = ShapeOf(wrap1->getCollisionShape());
    if (!s0 || !s1 || !s0->KitMaterial() || !s1->KitMaterial())
        return false;
    const Material& m0 = *s0->KitMaterial();
    const Material& m1 = *s1->KitMaterial();
    // The mode of the higher value wins: average, minimum, multiply, maximum.
    const PxCombineMode::Enum frictionMode = std::max(m0.getFrictionCombineMode(), m1.getFrictionCombineMode());
    const PxCombineMode::Enum restitutionMode =
        std::max(m0.getRestitutionCombineMode(), m1.getRestitutionCombineMode());
    point.m_combinedRestitution = Combine(m0.getRestitution(), m1.getRestitution(), restitutionMode);
    // Where each material's static and dynamic frictions agree, a sticking point gets what a sliding one gets:
    // the bodies' velocities at the point need not be read.
    if (m0.getStaticFriction() == m0.getDynamicFriction() && m1.getStaticFriction() == m1.getDynamicFriction())
    {
        point.m_combinedFriction = Combine(m0.getDynamicFriction(), m1.getDynamicFriction(), frictionMode);
        return true;
    }

    btVector3 relative(0, 0, 0);
    if (const btRigidBody* b0 = btRigidBody::upcast(wrap0->getCollisionObject()))
        relative += b0->getVelocityInLocalPoint(point.getPositionWorldOnA() - b0->getCenterOfMassPosition());
    if (const btRigidBody* b1 = btRigidBody::upcast(wrap1->getCollisionObject()))
        relative -= b1->getVelocityInLocalPoint(point.getPositionWorldOnB() - b1->getCenterOfMassPosition());
    const btVector3 tangential = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
    const bool sticking = tangential.length() < kStaticFrictionSpeed;

    point.m_combinedFriction = sticking ? Combine(m0.getStaticFriction(), m1.getStaticFriction(), frictionMode)
                                        : Combine(m0.getDynamicFriction(), m1.getDynamicFriction(), frictionMode);
    return true;
}

// Actor pairs: the same actor never pairs with itself (its trigger objects), static and kinematic pairs only
// with the scene's flags.
struct PairFilter final : btOverlapFilterCallback
{
    explicit PairFilter(const Scene& scene) : m_Scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const ActorCore* a = CoreOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const ActorCore* b = CoreOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        return a && b && m_Scene.ActorsMayPair(*a, *b);
    }
    const Scene& m_Scene;
};

// Convex shapes against a height field: Bullet's triangle walk for a shape over the surface; a shape that has
// gone under it is in the field's thickness and is pushed up (the triangles would push it down). No members
// of its own: the dispatcher's pool sizes its blocks for Bullet's algorithms.
class ThickFieldAlgorithm final : public btConvexConcaveCollisionAlgorithm
{
public:
    using btConvexConcaveCollisionAlgorithm::btConvexConcaveCollisionAlgorithm;
    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        btConvexConcaveCollisionAlgorithm::processCollision(a, b, info, result);
        const bool fieldFirst = a->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* field = fieldFirst ? a : b;
        const btCollisionObjectWrapper* convex = fieldFirst ? b : a;
        btPersistentManifold* manifold = result->getPersistentManifold();
        if (manifold == nullptr || !convex->getCollisionShape()->isConvex())
            return;
        btVector3 point, normal;
        btScalar distance;
        // The manifold holds the convex shape first, and the result takes the point and normal on the field.
        if (UnderHeightFieldSurface(*field->getCollisionShape(), field->getWorldTransform(),
                                    *static_cast<const btConvexShape*>(convex->getCollisionShape()),
                                    convex->getWorldTransform(), point, normal, distance))
        {
            manifold->clearManifold();
            result->addContactPoint(normal, point, distance);
        }
    }

    struct CreateFunc final : btCollisionAlgorithmCreateFunc
    {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override
        {
            void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ThickFieldAlgorithm));
            return new (memory) ThickFieldAlgorithm(info, a, b, m_swapped);
        }
    };
};
static_assert(sizeof(ThickFieldAlgorithm) == sizeof(btConvexConcaveCollisionAlgorithm), "pooled as Bullet's");

void RegisterThickFields(btCollisionDispatcher& dispatcher)
{
    static ThickFieldAlgorithm::CreateFunc convexFirst, fieldFirst;
    fieldFirst.m_swapped = true;
    for (int type = 0; type < CONCAVE_SHAPES_START_HERE; ++type)
        if (btBroadphaseProxy::isConvex(type))
        {
            dispatcher.registerCollisionCreateFunc(type, TERRAIN_SHAPE_PROXYTYPE, &convexFirst);
            dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, type, &fieldFirst);
        }
}

// The shape a contact point's side stands for: a compound's child by the point's child index, else the shape.
const btCollisionShape* PointShape(const btCollisionShape* shape, int child)
{
    if (!shape->isCompound())
        return shape;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    return child >= 0 && child < compound->getNumChildShapes() ? compound->getChildShape(child) : nullptr;
}

// A compound's child pair that the shader keeps apart is skipped by Bullet, and its points would stay as they
// were: a body resting on them would go on resting. Each point names its children; those of a refused child
// pair are removed.
[[gnu::noinline]] void RemoveRefusedChildPoints(btCollisionAlgorithm* algorithm, const btCollisionObject* a,
                                                const btCollisionShape* sa, const btCollisionShape* sb)
{
    btManifoldArray manifolds;
    algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m)
    {
        btPersistentManifold* manifold = manifolds[m];
        const bool straight = manifold->getBody0() == a;
        const btCollisionShape* side0 = straight ? sa : sb;
        const btCollisionShape* side1 = straight ? sb : sa;
        for (int i = manifold->getNumContacts() - 1; i >= 0; --i)
        {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            const btCollisionShape* child0 = PointShape(side0, point.m_index0);
            const btCollisionShape* child1 = PointShape(side1, point.m_index1);
            if (child0 != nullptr && child1 != nullptr && !ChildPairCallback(child0, child1))
                manifold->removeContactPoint(i);
        }
    }
}

// Out of line: the pass over every pair keeps no manifold list of its own.
[[gnu::noinline]] void ClearPairPoints(btBroadphasePair& pair)
{
    if (pair.m_algorithm == nullptr)
        return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        manifolds[i]->clearManifold();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Where a collision object keeps what the pair pass reads of it first: its shape and its kind with the user
// pointer (Bullet keeps them protected; one object, no virtual base).
struct ObjectFields final : btCollisionObject
{
    using btCollisionObject::m_collisionShape;
    using btCollisionObject::m_internalType;
};
constexpr std::size_t kObjectShape = offsetof(ObjectFields, m_collisionShape);
constexpr std::size_t kObjectKind = offsetof(ObjectFields, m_internalType);
#pragma GCC diagnostic pop

// Keeps where the broad phase's pairs lie while they are dispatched, for the near callback's look ahead.
class PairDispatcher final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override
    {
        const int count = cache->getNumOverlappingPairs();
        m_Pairs = count > 0 ? cache->getOverlappingPairArrayPtr() : nullptr;
        m_End = m_Pairs != nullptr ? m_Pairs + count : nullptr;
        btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
        m_Pairs = m_End = nullptr;
    }

    // Each pair leads through its proxies, objects and Bullet shapes to the kit's shapes, each step a likely cache
    // miss in a large scene, and the pairs come in no order of their bodies. The pairs a few places ahead of this
    // one are fetched meanwhile, a step at a time, each step from lines an earlier pair fetched.
    [[gnu::always_inline]] void FetchAhead(const btBroadphasePair& pair) const
    {
        const btBroadphasePair* at = &pair;
        if (m_Pairs == nullptr || std::less<const btBroadphasePair*>()(at, m_Pairs) ||
            !std::less<const btBroadphasePair*>()(at, m_End))
            return;
        const std::ptrdiff_t left = m_End - at;
        if (left > 16)
            __builtin_prefetch(at + 16);
        if (left > 8)
        {
            __builtin_prefetch(at[8].m_pProxy0);
            __builtin_prefetch(at[8].m_pProxy1);
        }
        if (left > 6)
            for (const btBroadphaseProxy* proxy : {at[6].m_pProxy0, at[6].m_pProxy1})
            {
                const char* object = static_cast<const char*>(proxy->m_clientObject);
                __builtin_prefetch(object + kObjectShape);
                __builtin_prefetch(object + kObjectKind);
                // The pose, which the pair's collision reads next.
                const btTransform& pose =
                    static_cast<const btCollisionObject*>(proxy->m_clientObject)->getWorldTransform();
                __builtin_prefetch(&pose.getBasis());
                __builtin_prefetch(&pose.getOrigin());
            }
        if (left > 4)
        {
            // The pair's collision algorithm, which Bullet calls next.
            __builtin_prefetch(at[4].m_algorithm);
            for (const btBroadphaseProxy* proxy : {at[4].m_pProxy0, at[4].m_pProxy1})
            {
                const btCollisionShape* shape =
                    static_cast<const btCollisionObject*>(proxy->m_clientObject)->getCollisionShape();
                __builtin_prefetch(shape);
                __builtin_prefetch(reinterpret_cast<const char*>(shape) + 64);
            }
        }
        if (left > 2)
            for (const btBroadphaseProxy* proxy : {at[2].m_pProxy0, at[2].m_pProxy1})
                if (const Shape* shape =
                        ShapeOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getCollisionShape()))
                    shape->FetchFilterInputs();
    }

private:
    const btBroadphasePair* m_Pairs = nullptr;
    const btBroadphasePair* m_End = nullptr;
};

// A body that collides through its one shape itself (no compound) meets the filter shader at every step, as a
// compound's child does through the child-pair callbacks; a pair the shader keeps apart makes no points.
void FilteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    // Only the kit scene's dispatcher has this callback.
    static_cast<const PairDispatcher&>(dispatcher).FetchAhead(pair);
    const btCollisionObject* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionShape* sa = a->getCollisionShape();
    const btCollisionShape* sb = b->getCollisionShape();
    const bool direct = !sa->isCompound() && !sb->isCompound() &&
                        (btRigidBody::upcast(a) != nullptr || btRigidBody::upcast(b) != nullptr);
    if (direct && !ChildPairCallback(sa, sb))
    {
        ClearPairPoints(pair);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (pair.m_algorithm != nullptr && (sa->isCompound() || sb->isCompound()))
        RemoveRefusedChildPoints(pair.m_algorithm, a, sa, sb);
}

void InstallCallbacks()
{
    gCompoundChildShapePairCallback = ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = ChildPairCallback;
    gContactAddedCallback = ContactAdded;
}

PxU64 PairKey(const Shape* a, const Shape* b)
{
    return (PxU64(a->Serial()) << 32) | b->Serial();
}

// The shape a manifold's point names on one side: a trigger object's own shape, or the compound's child.
Shape* PointShape(const btCollisionObject* object, int index)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        if (index < 0 || index >= compound->getNumChildShapes())
            return nullptr;
        return ShapeOf(compound->getChildShape(index));
    }
    return ShapeOf(shape);
}

} // namespace

// Debian's Bullet is built without BT_THREADSAFE: its process-wide callbacks and per-thread stacks allow one
// stepping world at a time, rigid or cloth.
std::mutex& StepMutex()
{
    static std::mutex mutex;
    return mutex;
}

void StepTask::run()
{
    m_Scene.RunStep();
}

void StepTask::release()
{
    PxLightCpuTask::release();
    m_Scene.MarkStepDone();
}

Scene::Scene(const PxSceneDesc& desc)
    : m_Callback(desc.simulationEventCallback), m_Shader(desc.filterShader), m_ShaderData(desc.filterShaderData),
      m_ShaderDataSize(desc.filterShaderDataSize), m_Flags(desc.flags), m_FrictionType(desc.frictionType),
      m_BroadPhaseType(desc.broadPhaseType), m_SolverIterations(std::clamp<PxU32>(desc.solverIterationCount, 1, 255)),
      m_TaskManager(desc.cpuDispatcher), m_StepTask(*this)
{
    InstallCallbacks();
    // Bullet's default pools hold 4096 manifolds and 4096 pair algorithms, written through at construction:
    // about 1,100 pages touched for every scene, the engine's default scene at start-up included, however
    // few bodies it holds. Small pools fill first and the dispatcher takes further pairs from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
    m_Configuration = New<btDefaultCollisionConfiguration>(pools);
    m_Dispatcher = New<PairDispatcher>(m_Configuration);
    RegisterThickFields(*m_Dispatcher);
    m_Dispatcher->setNearCallback(FilteredNearCallback);
    m_Broadphase = New<btDbvtBroadphase>();
    m_Solver = NewJointSolver();
    m_World = New<SweptWorld>(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_PairFilter = New<PairFilter>(*this);
    m_World->getPairCache()->setOverlapFilterCallback(m_PairFilter);
    m_World->setGravity(ToBt(desc.gravity));
    m_World->getSolverInfo().m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
    m_World->getSolverInfo().m_numIterations = int(m_SolverIterations);
    setFrictionType(desc.frictionType);
}

Scene::~Scene()
{
    Delete(m_World);
    Delete(m_PairFilter);
    Delete(m_Solver);
    Delete(m_Broadphase);
    Delete(m_Dispatcher);
    Delete(m_Configuration);
}

void Scene::release()
{
    if (m_Step.stepping)
        fetchResults(true, nullptr);
    // Actors outlive their scene: they are only taken out of it.
    while (m_Dynamics.size() > 0)
        removeActor(m_Dynamics[m_Dynamics.size() - 1]->owner, false);
    while (m_Statics.size() > 0)
        removeActor(m_Statics[m_Statics.size() - 1]->owner, false);
    Delete(this);
}

static ActorCore& CoreOfActor(PxActor& actor)
{
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC)
        return static_cast<RigidDynamic&>(actor).core;
    return static_cast<RigidStatic&>(actor).core;
}

void Scene::addActor(PxActor& actor)
{
    if (actor.getType() == PxActorType::eCLOTH)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxScene::addActor: a cloth joins a cloth scene.");
        return;
    }
    ActorCore& core = CoreOfActor(actor);
    if (core.scene)
    {
        ReportError(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                    "PxScene::addActor: the actor is in a scene already.");
        return;
    }
    core.scene = this;
    core.ShareState();
    core.AddToWorld();
    core.UpdateCcd();
    (core.dynamic ? m_Dynamics : m_Statics).push_back(&core);
}

void Scene::removeActor(PxActor& actor, bool wakeOnLostTouch)
{
    (void)wakeOnLostTouch;
    if (actor.getType() == PxActorType::eCLOTH)
        return;
    ActorCore& core = CoreOfActor(actor);
    if (core.scene != this)
        return;
    for (int i = 0; i < core.shapes.size(); ++i)
        OnShapeGone(*core.shapes[i], true, true);
    core.RemoveFromWorld();
    core.scene = nullptr;
    core.ShareState();
    (core.dynamic ? m_Dynamics : m_Statics).remove(&core);
}

PxU32 Scene::getNbActors(PxActorTypeFlags types) const
{
    PxU32 count = 0;
    if (types.isSet(PxActorTypeFlag::eRIGID_DYNAMIC))
        count += PxU32(m_Dynamics.size());
    if (types.isSet(PxActorTypeFlag::eRIGID_STATIC))
        count += PxU32(m_Statics.size());
    return count;
}

PxU32 Scene::getActors(PxActorTypeFlags types, PxActor** buffer, PxU32 size, PxU32 start) const
{
    PxU32 index = 0, written = 0;
    auto take = [&](const btAlignedObjectArray<ActorCore*>& list) {
        for (int i = 0; i < list.size() && written < size; ++i)
            if (index++ >= start)
                buffer[written++] = &list[i]->owner;
    };
    if (types.isSet(PxActorTypeFlag::eRIGID_DYNAMIC))
        take(m_Dynamics);
    if (types.isSet(PxActorTypeFlag::eRIGID_STATIC))
        take(m_Statics);
    return written;
}

void Scene::setFrictionType(PxFrictionType::Enum type)
{
    m_FrictionType = type;
    int& mode = m_World->getSolverInfo().m_solverMode;
    if (type == PxFrictionType::eTWO_DIRECTIONAL)
        mode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    else
        mode &= ~SOLVER_USE_2_FRICTION_DIRECTIONS;
}

void Scene::setSolverIterationCount(PxU32 count)
{
    m_SolverIterations = std::clamp<PxU32>(count, 1, 255);
    m_World->getSolverInfo().m_numIterations = int(m_SolverIterations);
}

void Scene::getSimulationStatistics(PxSimulationStatistics& stats) const
{
    stats = PxSimulationStatistics();
    stats.nbStaticBodies = PxU32(m_Statics.size());
    stats.nbDynamicBodies = PxU32(m_Dynamics.size());
    for (int i = 0; i < m_Dynamics.size(); ++i)
    {
        const ActorCore& actor = *m_Dynamics[i];
        if (actor.body->isActive())
            ++(actor.kinematic ? stats.nbActiveKinematicBodies : stats.nbActiveDynamicBodies);
    }
}

PxU32 Scene::addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool populateRegion)
{
    (void)populateRegion;
    m_Regions.push_back(region);
    return PxU32(m_Regions.size() - 1);
}

bool Scene::ActorsMayPair(const ActorCore& a, const ActorCore& b) const
{
    if (&a == &b)
        return false;
    const bool aMoving = a.dynamic && !a.kinematic;
    const bool bMoving = b.dynamic && !b.kinematic;
    if (aMoving || bMoving)
        return true;
    if (!a.dynamic && !b.dynamic)
        return false;
    if (a.kinematic && b.kinematic)
        return m_Flags.isSet(PxSceneFlag::eENABLE_KINEMATIC_PAIRS);
    return m_Flags.isSet(PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS);
}

void Scene::OnShapeGone(Shape& shape, bool released, bool actorRemoved)
{
    // The rest keep their key order, which the next step's comparison relies on.
    int kept = 0;
    for (int i = 0; i < m_Touching.size(); ++i)
    {
        const PairRecord& record = m_Touching[i];
        if (record.shapes[0] == &shape || record.shapes[1] == &shape)
            m_Gone.push_back(record);
        else
        {
            if (kept != i)
                m_Touching[kept] = record;
            ++kept;
        }
    }
    m_Touching.resize(kept);
    // A released shape's (or removed actor's) pointer may be named in a lost report, never followed.
    if (released || actorRemoved)
        for (int i = 0; i < m_Gone.size(); ++i)
            for (int s = 0; s < 2; ++s)
                if (m_Gone[i].shapes[s] == &shape)
                {
                    if (released)
                        m_Gone[i].removedFlags |= PxU16(s == 0 ? 1 : 2);
                    if (actorRemoved)
                        m_Gone[i].removedActors |= PxU16(s == 0 ? 1 : 2);
                }
}

bool Scene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    if (!m_Step.Begin(elapsedTime))
        return false;
    m_StepTask.setContinuation(m_TaskManager, completionTask);
    m_StepTask.removeReference();
    return true;
}

void Scene::RunStep()
{
    {
        std::lock_guard<std::mutex> lock(StepMutex());
        InstallCallbacks();
        // Each body's record spans several lines and the records lie in no order: those some bodies ahead are
        // fetched meanwhile, in both passes (the step between them goes through more lines than the cache holds).
        constexpr int kAhead = 8;
        const int bodies = m_Dynamics.size();
        const auto fetchActor = [&](int i) {
            if (i >= bodies)
                return;
            const ActorCore& ahead = *m_Dynamics[i];
            __builtin_prefetch(&ahead.kinematic);
            __builtin_prefetch(&ahead.hasTarget);
            __builtin_prefetch(&ahead.maxAngularVelocity);
            __builtin_prefetch(&ahead.positionIterations);
        };
        // Bullet has one iteration count per world: the largest the bodies ask for.
        // One pass over the bodies before the step: the count and the kinematic targets.
        for (int i = 0; i < kAhead; ++i)
            fetchActor(i);
        PxU32 iterations = m_Dynamics.size() > 0 ? 1 : m_SolverIterations;
        for (int i = 0; i < m_Dynamics.size(); ++i)
        {
            fetchActor(i + kAhead);
            ActorCore& actor = *m_Dynamics[i];
            iterations = std::max(iterations, std::min<PxU32>(actor.positionIterations, 255));
            if (actor.kinematic && actor.hasTarget)
            {
                actor.body->setWorldTransform(ToBt(actor.target) * actor.MassFrame());
                actor.hasTarget = false;
            }
        }
        m_World->getSolverInfo().m_numIterations = int(iterations);
        StepJoints();
        for (int i = 0; i < kAhead; ++i)
            fetchActor(i);
        for (int i = 0; i < m_Dynamics.size(); ++i)
        {
            fetchActor(i + kAhead);
            if (i + kAhead / 2 < bodies)
                __builtin_prefetch(&m_Dynamics[i + kAhead / 2]->body->getAngularVelocity());
            // Bullet has no angular speed limit: the layer keeps it after the step.
            ActorCore& actor = *m_Dynamics[i];
            const btVector3 w = actor.body->getAngularVelocity();
            const btScalar speed = w.length();
            if (speed > actor.maxAngularVelocity && speed > 0)
                actor.body->setAngularVelocity(w * (actor.maxAngularVelocity / speed));
            actor.SyncTriggers();
        }
        BuildEvents();
    }
}

void Scene::StepJoints()
{
    m_BrokenJoints.resize(0);
    CollectJoints(m_StepJoints);
    int kept = 0;
    for (int i = 0; i < m_StepJoints.size(); ++i)
        if (m_StepJoints[i]->PrepareStep(*this, m_Step.length))
            m_StepJoints[kept++] = m_StepJoints[i];
    m_StepJoints.resize(kept);
    m_World->stepSimulation(m_Step.length, 0);
    for (int i = 0; i < m_StepJoints.size(); ++i)
    {
        JointCore& joint = *m_StepJoints[i];
        if (!joint.FinishStep(*this, m_Step.length))
            continue;
        PxConstraintInfo info;
        info.constraint = &joint;
        info.externalReference = &joint.Owner();
        info.type = joint.type;
        m_BrokenJoints.push_back(info);
    }
    m_StepJoints.resize(0);
}

void Scene::AddPair(btAlignedObjectArray<PairRecord>& pairs, Shape* a, Shape* b, const btPersistentManifold& manifold)
{
    // One order per pair whichever body Bullet put first.
    const bool flip = a->Serial() > b->Serial();
    if (flip)
        std::swap(a, b);
    const PxU64 key = PairKey(a, b);
    const unsigned mask = unsigned(m_PairSlots.size()) - 1;
    unsigned slot = unsigned((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    int index;
    while ((index = m_PairSlots[int(slot)]) >= 0 && pairs[index].key != key)
        slot = (slot + 1) & mask;
    PairRecord* record;
    if (index < 0)
    {
        m_PairSlots[int(slot)] = pairs.size();
        m_FilledSlots.push_back(int(slot));
        // Written in place, field by field: a record built aside and copied in costs more than its fields.
        record = &pairs.expandNonInitializing();
        record->key = key;
        record->shapes[0] = a;
        record->shapes[1] = b;
        record->actors[0] = &a->Owner();
        record->actors[1] = &b->Owner();
        record->trigger = a->IsTrigger() || b->IsTrigger();
        record->triggerSide = a->IsTrigger() ? 0 : 1;
        record->pairFlags = PxPairFlags();
        record->firstPoint = m_Points.size();
        record->pointCount = 0;
        record->removedFlags = 0;
        record->removedActors = 0;
    }
    else
        record = &pairs[index];
    // A pair's points stay together; a second manifold of one shape pair after another pair's adds none.
    if (record->trigger || record->firstPoint + record->pointCount != m_Points.size())
        return;
    const int count = manifold.getNumContacts();
    for (int i = 0; i < count; ++i)
    {
        const btManifoldPoint& p = manifold.getContactPoint(i);
        PxContactPairPoint& out = m_Points.expandNonInitializing();
        // Bullet's normal points from body 1 to body 0.
        const btVector3 normal = flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
        const btScalar impulse = p.getAppliedImpulse();
        out.position = FromBt(p.getPositionWorldOnB());
        out.separation = p.getDistance();
        out.normal = FromBt(normal);
        out.internalFaceIndex0 = 0;
        out.internalFaceIndex1 = 0;
        out.impulse = PxVec3(normal.x() * impulse, normal.y() * impulse, normal.z() * impulse);
    }
    record->pointCount += count;
}

void Scene::BuildEvents()
{
    m_ContactEvents.resize(0);
    m_ContactHeaders.resize(0);
    m_TriggerEvents.resize(0);
    m_Points.resize(0);

    btAlignedObjectArray<PairRecord>& current = m_Current;
    current.resize(0);
    const int manifolds = m_Dispatcher->getNumManifolds();
    btPersistentManifold* const* manifoldList = manifolds > 0 ? m_Dispatcher->getInternalManifoldPointer() : nullptr;
    // Most manifolds hold no point, and each is a cache miss to find that out: the counts (after the four
    // points, with the bodies) are fetched far ahead, and the manifolds with points kept in their order.
    constexpr int kCountAhead = 64;
    const auto countLine = [](const btPersistentManifold* manifold) {
        return &manifold->getContactPoint(0) + MANIFOLD_CACHE_SIZE;
    };
    m_WithPoints.resize(0);
    for (int m = 0; m < std::min(kCountAhead, manifolds); ++m)
        __builtin_prefetch(countLine(manifoldList[m]));
    for (int m = 0; m < manifolds; ++m)
    {
        if (m + kCountAhead < manifolds)
            __builtin_prefetch(countLine(manifoldList[m + kCountAhead]));
        if (manifoldList[m]->getNumContacts() > 0)
            m_WithPoints.push_back(manifoldList[m]);
    }
    const int touchingManifolds = m_WithPoints.size();

    // Each of those adds one record at most: a table of twice as many slots always has an empty one. The
    // table only grows; at its size it is emptied through the slots the last step filled.
    int slots = std::max(16, m_PairSlots.size());
    while (slots < 2 * touchingManifolds)
        slots *= 2;
    if (slots != m_PairSlots.size())
    {
        m_PairSlots.resize(slots);
        std::fill_n(&m_PairSlots[0], slots, -1);
    }
    else
        for (int i = 0; i < m_FilledSlots.size(); ++i)
            m_PairSlots[m_FilledSlots[i]] = -1;
    m_FilledSlots.resize(0);

    // Each leads on to its bodies' objects, their Bullet shapes and the kit's shapes: those of the manifolds a
    // few places ahead are fetched meanwhile, a step at a time, each from lines an earlier step fetched (the
    // scan above went through more lines than the cache holds).
    constexpr int kBodiesAhead = 12, kObjectsAhead = 6, kShapesAhead = 4, kKitShapesAhead = 2;
    for (int m = 0; m < touchingManifolds; ++m)
    {
        if (m + kBodiesAhead < touchingManifolds)
            __builtin_prefetch(countLine(m_WithPoints[m + kBodiesAhead]));
        if (m + kObjectsAhead < touchingManifolds)
        {
            const btPersistentManifold* ahead = m_WithPoints[m + kObjectsAhead];
            __builtin_prefetch(reinterpret_cast<const char*>(ahead->getBody0()) + kObjectShape);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead->getBody1()) + kObjectShape);
            __builtin_prefetch(&ahead->getContactPoint(0).m_index0);
        }
        if (m + kShapesAhead < touchingManifolds)
        {
            const btPersistentManifold* ahead = m_WithPoints[m + kShapesAhead];
            __builtin_prefetch(ahead->getBody0()->getCollisionShape());
            __builtin_prefetch(ahead->getBody1()->getCollisionShape());
        }
        if (m + kKitShapesAhead < touchingManifolds)
        {
            const btPersistentManifold* ahead = m_WithPoints[m + kKitShapesAhead];
            const btManifoldPoint& first = ahead->getContactPoint(0);
            if (const Shape* shape = PointShape(ahead->getBody0(), first.m_index0))
                shape->FetchFilterInputs();
            if (const Shape* shape = PointShape(ahead->getBody1(), first.m_index1))
                shape->FetchFilterInputs();
        }
        const btPersistentManifold* manifold = m_WithPoints[m];
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        // A compound pair's manifold holds one child pair; the first point names it.
        const btManifoldPoint& first = manifold->getContactPoint(0);
        Shape* s0 = PointShape(o0, first.m_index0);
        Shape* s1 = PointShape(o1, first.m_index1);
        if (!s0 || !s1)
            continue;
        AddPair(current, s0, s1, *manifold);
    }
    // Points were written in manifold order; a pair's points were appended as its manifolds came. The records
    // are compared with the last step's in key order, through a list of keys sorted apart from the records.
    m_Order.resize(current.size());
    for (int i = 0; i < current.size(); ++i)
        m_Order[i] = {current[i].key, i};
    if (m_Order.size() > 1)
        std::sort(&m_Order[0], &m_Order[0] + m_Order.size(),
                  [](const PairOrder& x, const PairOrder& y) { return x.key < y.key; });

    auto report = [&](const PairRecord& record, PxPairFlag::Enum event) {
        if (!record.pairFlags.isSet(event))
            return;
        if (record.trigger)
        {
            if (event == PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
                return;
            PxTriggerPair pair;
            const int trigger = record.triggerSide;
            pair.triggerShape = record.shapes[trigger];
            pair.triggerActor = record.actors[trigger];
            pair.otherShape = record.shapes[1 - trigger];
            pair.otherActor = record.actors[1 - trigger];
            pair.status = event;
            if (record.removedFlags & (trigger == 0 ? 1 : 2))
                pair.flags |= PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER;
            if (record.removedFlags & (trigger == 0 ? 2 : 1))
                pair.flags |= PxTriggerPairFlag::eREMOVED_SHAPE_OTHER;
            m_TriggerEvents.push_back(pair);
            return;
        }
        PxContactPair pair;
        pair.shapes[0] = record.shapes[0];
        pair.shapes[1] = record.shapes[1];
        pair.events = PxPairFlags(event);
        pair.flags = PxContactPairFlags(record.removedFlags, 0);
        if (event != PxPairFlag::eNOTIFY_TOUCH_LOST && record.pairFlags.isSet(PxPairFlag::eNOTIFY_CONTACT_POINTS))
        {
            pair.flags |= PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
            pair.contactCount = PxU32(record.pointCount);
            // The pointer is fixed once every point is in.
            pair.points = reinterpret_cast<const PxContactPairPoint*>(uintptr_t(record.firstPoint));
        }
        PxContactPairHeader header;
        header.actors[0] = record.actors[0];
        header.actors[1] = record.actors[1];
        header.flags = PxContactPairHeaderFlags(record.removedActors, 0);
        m_ContactEvents.push_back(pair);
        m_ContactHeaders.push_back(header);
    };

    // Removed shapes' pairs were lost before the step.
    for (int i = 0; i < m_Gone.size(); ++i)
        report(m_Gone[i], PxPairFlag::eNOTIFY_TOUCH_LOST);
    m_Gone.resize(0);

    const int touching = m_Touching.size();
    const int found = m_Order.size();
    int a = 0, b = 0;
    while (a < touching || b < found)
    {
        if (b >= found || (a < touching && m_Touching[a].key < m_Order[b].key))
            report(m_Touching[a++], PxPairFlag::eNOTIFY_TOUCH_LOST);
        else if (a >= touching || m_Order[b].key < m_Touching[a].key)
        {
            // A new pair's flags are the shader's now.
            PairRecord& record = current[m_Order[b++].index];
            FilterPair(*record.shapes[0], *record.shapes[1], record.pairFlags);
            report(record, PxPairFlag::eNOTIFY_TOUCH_FOUND);
        }
        else
        {
            // The pair keeps the flags the shader gave when it was found.
            PairRecord& record = current[m_Order[b].index];
            record.pairFlags = m_Touching[a].pairFlags;
            report(record, PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
            ++a;
            ++b;
        }
    }
    // The last step's records are read no more: this step's take their place in key order.
    m_Touching.resize(found);
    for (int i = 0; i < found; ++i)
        m_Touching[i] = current[m_Order[i].index];
    for (int i = 0; i < m_ContactEvents.size(); ++i)
        if (m_ContactEvents[i].contactCount > 0)
            m_ContactEvents[i].points = &m_Points[int(reinterpret_cast<uintptr_t>(m_ContactEvents[i].points))];
        else
            m_ContactEvents[i].points = nullptr;
}

bool Scene::checkResults(bool block)
{
    return m_Step.Check(block);
}

bool Scene::fetchResults(bool block, PxU32* errorState)
{
    if (!m_Step.Fetch(block, errorState))
        return false;
    DeliverEvents();
    return true;
}

void Scene::DeliverEvents()
{
    if (!m_Callback)
        return;
    if (m_BrokenJoints.size() > 0)
        m_Callback->onConstraintBreak(&m_BrokenJoints[0], PxU32(m_BrokenJoints.size()));
    for (int i = 0; i < m_ContactEvents.size(); ++i)
        m_Callback->onContact(m_ContactHeaders[i], &m_ContactEvents[i], 1);
    if (m_TriggerEvents.size() > 0)
        m_Callback->onTrigger(&m_TriggerEvents[0], PxU32(m_TriggerEvents.size()));
}

// ---- queries

namespace
{
struct Candidate
{
    // Ray hits fill the barycentric coordinates too.
    PxRaycastHit hit;
    PxQueryHitType::Enum type;
    PxU32 serial;
};

bool PassesFilterData(const PxFilterData& query, const PxFilterData& shape)
{
    if (query.word0 == 0 && query.word1 == 0 && query.word2 == 0 && query.word3 == 0)
        return true;
    return ((query.word0 & shape.word0) | (query.word1 & shape.word1) | (query.word2 & shape.word2) |
            (query.word3 & shape.word3)) != 0;
}

// Each shape of each object the tree walk finds, tested alone: the walk and the tests keep no state outside
// the query, so queries may run on any number of threads at once.
template <class Test> struct ShapeVisitor final : btDbvt::ICollide
{
    ShapeVisitor(const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall, Test& test)
        : m_FilterData(filterData), m_FilterCall(filterCall), m_Test(test)
    {
    }
    void Process(const btDbvtNode* leaf) override
    {
        const btBroadphaseProxy* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ActorCore* actor = CoreOf(object);
        if (!actor)
            return;
        const bool wantStatic = m_FilterData.flags.isSet(PxQueryFlag::eSTATIC);
        const bool wantDynamic = m_FilterData.flags.isSet(PxQueryFlag::eDYNAMIC);
        if (!(actor->dynamic ? wantDynamic : wantStatic))
            return;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->isCompound())
        {
            const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                Visit(object, compound->getChildShape(i),
                      object->getWorldTransform() * compound->getChildTransform(i));
        }
        else
        {
            Visit(object, shape, object->getWorldTransform());
        }
    }
    void Visit(const btCollisionObject* object, const btCollisionShape* child, const btTransform& pose)
    {
        Shape* shape = ShapeOf(child);
        if (!shape || !shape->Queried() || !PassesFilterData(m_FilterData.data, shape->getQueryFilterData()))
            return;
        PxRigidActor* actor = &shape->Actor().owner;
        PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
        if (m_FilterCall && m_FilterData.flags.isSet(PxQueryFlag::ePREFILTER))
        {
            PxHitFlags flags(PxHitFlag::eDEFAULT);
            type = m_FilterCall->preFilter(m_FilterData.data, shape, actor, flags);
            if (type == PxQueryHitType::eNONE)
                return;
        }
        Candidate candidate;
        if (!m_Test(object, child, pose, candidate.hit))
            return;
        candidate.hit.shape = shape;
        candidate.hit.actor = actor;
        candidate.hit.flags = PxHitFlags(PxHitFlag::eDEFAULT);
        if (m_FilterCall && m_FilterData.flags.isSet(PxQueryFlag::ePOSTFILTER))
        {
            type = m_FilterCall->postFilter(m_FilterData.data, candidate.hit);
            if (type == PxQueryHitType::eNONE)
                return;
        }
        if (m_FilterData.flags.isSet(PxQueryFlag::eNO_BLOCK))
            type = PxQueryHitType::eTOUCH;
        candidate.type = type;
        candidate.serial = shape->Serial();
        candidates.push_back(candidate);
    }

    const PxQueryFilterData& m_FilterData;
    PxQueryFilterCallback* m_FilterCall;
    Test& m_Test;
    btAlignedObjectArray<Candidate> candidates;
};

// Bullet's closest ray or convex result as a kit hit along a query of the given length.
template <class Result> bool TakeHit(const Result& result, PxReal distance, PxLocationHit& hit)
{
    if (!result.hasHit())
        return false;
    hit.distance = result.m_closestHitFraction * distance;
    hit.position = FromBt(result.m_hitPointWorld);
    hit.normal = FromBt(result.m_hitNormalWorld.normalized());
    return true;
}

int CompareCandidates(const Candidate& a, const Candidate& b)
{
    if (a.hit.distance != b.hit.distance)
        return a.hit.distance < b.hit.distance;
    return a.serial < b.serial;
}

// Bullet's closest ray result with the triangle it hit, for triangle meshes.
struct ClosestRayWithFace final : btCollisionWorld::ClosestRayResultCallback
{
    ClosestRayWithFace(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override
    {
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
    }
    int triangle = -1;
};

// The kit face and the hit's barycentric coordinates in it: point = (1 - u - v) a + u b + v c. Answers whether
// the ray along `direction` meets the triangle's front: counter-clockwise (a, b, c), or (a, c, b) under a
// mirroring scale.
bool FillTriangleHit(const TriangleMesh& mesh, const PxVec3& scale, const btTransform& pose, PxU32 face,
                     const btVector3& direction, PxRaycastHit& hit)
{
    if (face >= mesh.getNbTriangles())
        return true;
    const PxU32* corners = mesh.getTriangles() + size_t(face) * 3;
    btVector3 world[3];
    for (int c = 0; c < 3; ++c)
        world[c] = pose * (ToBt(mesh.getVertices()[corners[c]]) * ToBt(scale));
    const btVector3 e1 = world[1] - world[0], e2 = world[2] - world[0], p = ToBt(hit.position) - world[0];
    const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    const btVector3 front = mirrored ? e2.cross(e1) : e1.cross(e2);
    const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    const btScalar denominator = d11 * d22 - d12 * d12;
    hit.faceIndex = face;
    if (std::fabs(denominator) > 0.0f)
    {
        const btScalar p1 = p.dot(e1), p2 = p.dot(e2);
        hit.u = (d22 * p1 - d12 * p2) / denominator;
        hit.v = (d11 * p2 - d12 * p1) / denominator;
        // The mirrored triangle is (a, c, b): its u belongs to c.
        if (mirrored)
            std::swap(hit.u, hit.v);
    }
    return front.dot(direction) < 0.0f;
}

// Overlaps carry no location.
template <class HitType> void AssignHit(HitType& out, const PxRaycastHit& hit)
{
    if constexpr (std::is_same_v<PxRaycastHit, HitType>)
        out = hit;
    else if constexpr (std::is_base_of_v<PxLocationHit, HitType>)
        static_cast<PxLocationHit&>(out) = hit;
    else
        static_cast<PxQueryHit&>(out) = hit;
}

// The nearest block, and the touches no farther than it, in distance order.
template <class HitType>
bool Resolve(btAlignedObjectArray<Candidate>& candidates, PxHitCallback<HitType>& hitCall, bool anyHit)
{
    candidates.quickSort(CompareCandidates);
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    PxReal limit = FLT_MAX;
    for (int i = 0; i < candidates.size(); ++i)
        if (candidates[i].type == PxQueryHitType::eBLOCK)
        {
            AssignHit(hitCall.block, candidates[i].hit);
            hitCall.hasBlock = true;
            limit = candidates[i].hit.distance;
            break;
        }
    if (anyHit && hitCall.hasBlock)
        return true;
    for (int i = 0; i < candidates.size(); ++i)
    {
        if (candidates[i].type != PxQueryHitType::eTOUCH || candidates[i].hit.distance > limit)
            continue;
        if (hitCall.nbTouches == hitCall.maxNbTouches)
        {
            if (hitCall.maxNbTouches == 0 || !hitCall.processTouches(hitCall.touches, hitCall.nbTouches))
                break;
            hitCall.nbTouches = 0;
        }
        AssignHit(hitCall.touches[hitCall.nbTouches++], candidates[i].hit);
    }
    return hitCall.hasBlock;
}

// How far along the ray it leaves the box grown by a unit margin; negative when it never enters.
PxReal RayExitDistance(const btVector3& from, const btVector3& direction, const btVector3& boxMin,
                       const btVector3& boxMax)
{
    const btVector3 low = boxMin - btVector3(1, 1, 1);
    const btVector3 high = boxMax + btVector3(1, 1, 1);
    PxReal enter = 0.0f;
    PxReal exit = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (direction[axis] == 0.0f)
        {
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return -1.0f;
            continue;
        }
        PxReal a = (low[axis] - from[axis]) / direction[axis];
        PxReal b = (high[axis] - from[axis]) / direction[axis];
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
    }
    return enter <= exit ? exit : -1.0f;
}

// The part of the ray's first `distance` within the box grown by a unit margin, and how far along the ray it
// starts; false when the ray misses the box. Worked in doubles, and the ends held within the box, so that a ray
// from afar still gives a short segment on the box.
bool CutToBox(const btVector3& from, const btVector3& direction, PxReal distance, const btVector3& boxMin,
              const btVector3& boxMax, btVector3& segmentFrom, btVector3& segmentTo, PxReal& enter)
{
    double low[3], high[3], near = 0.0, far = distance;
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] = double(boxMin[axis]) - 1.0;
        high[axis] = double(boxMax[axis]) + 1.0;
        const double f = from[axis], d = direction[axis];
        if (d == 0.0)
        {
            if (f < low[axis] || f > high[axis])
                return false;
            continue;
        }
        double a = (low[axis] - f) / d, b = (high[axis] - f) / d;
        if (a > b)
            std::swap(a, b);
        near = std::max(near, a);
        far = std::min(far, b);
    }
    if (!(near <= far))
        return false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double f = from[axis], d = direction[axis];
        segmentFrom[axis] = btScalar(std::clamp(f + d * near, low[axis], high[axis]));
        segmentTo[axis] = btScalar(std::clamp(f + d * far, low[axis], high[axis]));
    }
    enter = PxReal(near);
    return true;
}

// The convex shape of a sweep or overlap, from the kit geometry: boxes, spheres and capsules.
struct QueryShape
{
    const btConvexShape* From(const PxGeometry& geometry, PxReal inflation, const char* refusal)
    {
        switch (geometry.getType())
        {
        case PxGeometryType::eBOX: {
            const PxBoxGeometry& g = static_cast<const PxBoxGeometry&>(geometry);
            if (!g.isValid())
                return nullptr;
            box = btBoxShape(ToBt(g.halfExtents) + btVector3(inflation, inflation, inflation));
            return &box;
        }
        case PxGeometryType::eSPHERE: {
            const PxSphereGeometry& g = static_cast<const PxSphereGeometry&>(geometry);
            if (!g.isValid())
                return nullptr;
            sphere = btSphereShape(g.radius + inflation);
            return &sphere;
        }
        case PxGeometryType::eCAPSULE: {
            const PxCapsuleGeometry& g = static_cast<const PxCapsuleGeometry&>(geometry);
            if (!g.isValid())
                return nullptr;
            capsule = btCapsuleShapeX(g.radius + inflation, 2.0f * g.halfHeight);
            return &capsule;
        }
        default:
            ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, refusal);
            return nullptr;
        }
    }

    btBoxShape box{btVector3(1, 1, 1)};
    btSphereShape sphere{1};
    btCapsuleShapeX capsule{1, 1};
};

// Whether two convex shapes overlap or touch, from their closest points (margins included), with the point
// and the normal on the second shape. Every solver is local, so overlaps run on any number of threads at once.
bool ConvexTouch(const btConvexShape& probe, const btTransform& probePose, const btConvexShape& shape,
                 const btTransform& shapePose, PxLocationHit& hit)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(&probe, &shape, &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = probePose;
    input.m_transformB = shapePose;
    btPointCollector closest;
    detector.getClosestPoints(input, closest, nullptr);
    if (!closest.m_hasResult || closest.m_distance > 0.0f)
        return false;
    hit.distance = 0.0f;
    hit.position = FromBt(closest.m_pointInWorld);
    hit.normal = FromBt(closest.m_normalOnBInWorld);
    return true;
}

// Tests the triangles a concave shape hands over until one touches the probe.
struct TriangleTouch final : btTriangleCallback
{
    TriangleTouch(const btConvexShape& probe, const btTransform& probePose, const btTransform& shapePose,
                  PxLocationHit& hit)
        : probe(probe), probePose(probePose), shapePose(shapePose), hit(hit)
    {
    }
    void processTriangle(btVector3* corners, int, int) override
    {
        if (found)
            return;
        btTriangleShape triangle(corners[0], corners[1], corners[2]);
        triangle.setMargin(0.0f);
        found = ConvexTouch(probe, probePose, triangle, shapePose, hit);
    }

    const btConvexShape& probe;
    const btTransform& probePose;
    const btTransform& shapePose;
    PxLocationHit& hit;
    bool found = false;
};

// Bullet's ray and sweep maths overflows on very long segments: a query is cut where its path leaves the
// bounds of every shape in the scene (grown by the reach of the swept shape), and distances are measured
// along the cut segment. False for an empty scene, a path that never enters or a distance that is not positive.
bool CutToSceneBounds(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& direction,
                      const btVector3& reach, PxReal& distance)
{
    btVector3 boundsMin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 boundsMax(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    bool anyShape = false;
    for (int set = 0; set < 2; ++set)
        if (const btDbvtNode* root = broadphase.m_sets[set].m_root)
        {
            boundsMin.setMin(root->volume.Mins());
            boundsMax.setMax(root->volume.Maxs());
            anyShape = true;
        }
    if (!anyShape || !(distance > 0.0f))
        return false;
    const PxReal exit = RayExitDistance(from, direction, boundsMin - reach, boundsMax + reach);
    if (exit < 0.0f)
        return false;
    distance = std::min(distance, exit);
    return true;
}
} // namespace

bool Scene::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                    PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    const btVector3 from = ToBt(origin);
    if (!CutToSceneBounds(*m_Broadphase, from, ToBt(unitDir), btVector3(0, 0, 0), distance))
        return false;
    const btVector3 to = ToBt(origin + unitDir * distance);
    // Triangles face one way unless the query asks for both sides; the nearest triangle decides.
    const bool bothSides = hitFlags.isSet(PxHitFlag::eMESH_BOTH_SIDES);
    auto test = [&](const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
                    PxRaycastHit& hit) {
        btVector3 segmentFrom = from, segmentTo = to;
        PxReal enter = 0.0f, length = distance;
        // Bullet walks a height field cell by cell along the whole segment, far outside the field too, and
        // never ends once the cells are too many for floats to count: the ray is cut to the field's bounds.
        if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        {
            btVector3 low, high;
            shape->getAabb(pose, low, high);
            if (!CutToBox(from, ToBt(unitDir), distance, low, high, segmentFrom, segmentTo, enter))
                return false;
            length = (segmentTo - segmentFrom).length();
        }
        ClosestRayWithFace result(segmentFrom, segmentTo);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), segmentFrom),
                                        btTransform(btQuaternion::getIdentity(), segmentTo),
                                        const_cast<btCollisionObject*>(object), shape, pose, result);
        if (!TakeHit(result, length, hit))
            return false;
        hit.distance += enter;
        const Shape* kitShape = ShapeOf(shape);
        if (kitShape != nullptr && kitShape->KitTriangleMesh() != nullptr && result.triangle >= 0)
            return FillTriangleHit(*kitShape->KitTriangleMesh(), kitShape->MeshScale(), pose, PxU32(result.triangle),
                                   ToBt(unitDir), hit) ||
                   bothSides;
        return true;
    };
    ShapeVisitor<decltype(test)> visitor(filterData, filterCall, test);
    for (int set = 0; set < 2; ++set)
        btDbvt::rayTest(m_Broadphase->m_sets[set].m_root, from, to, visitor);
    return Resolve(visitor.candidates, hitCall, filterData.flags.isSet(PxQueryFlag::eANY_HIT));
}

bool Scene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
                  PxSweepCallback& hitCall, PxHitFlags, const PxQueryFilterData& filterData,
                  PxQueryFilterCallback* filterCall, const void*, PxReal inflation) const
{
    QueryShape query;
    const btConvexShape* cast =
        query.From(geometry, inflation, "PxScene::sweep: only boxes, spheres and capsules are swept.");
    if (cast == nullptr)
        return false;
    const btTransform fromPose = ToBt(pose);
    btVector3 castMin, castMax;
    cast->getAabb(fromPose, castMin, castMax);
    const btVector3 reach = (castMax - castMin) * 0.5f;
    if (!CutToSceneBounds(*m_Broadphase, fromPose.getOrigin(), ToBt(unitDir), reach, distance))
        return false;
    btTransform toPose = fromPose;
    toPose.setOrigin(fromPose.getOrigin() + ToBt(unitDir * distance));
    auto test = [&](const btCollisionObject* object, const btCollisionShape* shape, const btTransform& shapePose,
                    PxLocationHit& hit) {
        btCollisionWorld::ClosestConvexResultCallback result(fromPose.getOrigin(), toPose.getOrigin());
        btCollisionWorld::objectQuerySingle(cast, fromPose, toPose, const_cast<btCollisionObject*>(object), shape,
                                            shapePose, result, 0);
        return TakeHit(result, distance, hit);
    };
    ShapeVisitor<decltype(test)> visitor(filterData, filterCall, test);
    btVector3 minA, maxA, minB, maxB;
    cast->getAabb(fromPose, minA, maxA);
    cast->getAabb(toPose, minB, maxB);
    minA.setMin(minB);
    maxA.setMax(maxB);
    const btDbvtVolume volume = btDbvtVolume::FromMM(minA, maxA);
    for (int set = 0; set < 2; ++set)
        m_Broadphase->m_sets[set].collideTV(m_Broadphase->m_sets[set].m_root, volume, visitor);
    return Resolve(visitor.candidates, hitCall, filterData.flags.isSet(PxQueryFlag::eANY_HIT));
}

bool Scene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                    const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    QueryShape query;
    const btConvexShape* probe =
        query.From(geometry, 0.0f, "PxScene::overlap: only boxes, spheres and capsules overlap.");
    if (probe == nullptr)
        return false;
    const PxReal pose7[7] = {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w};
    for (PxReal value : pose7)
        if (!std::isfinite(value))
            return false;
    const btTransform probePose = ToBt(pose);
    auto test = [&](const btCollisionObject*, const btCollisionShape* shape, const btTransform& shapePose,
                    PxLocationHit& hit) {
        if (shape->isConvex())
            return ConvexTouch(*probe, probePose, *static_cast<const btConvexShape*>(shape), shapePose, hit);
        if (!shape->isConcave())
            return false;
        // The triangles of a mesh or height field within the probe's bounds in the shape's frame, the walk
        // Bullet's own convex-concave algorithm makes.
        btVector3 low, high;
        probe->getAabb(shapePose.inverseTimes(probePose), low, high);
        TriangleTouch triangles(*probe, probePose, shapePose, hit);
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&triangles, low, high);
        if (triangles.found)
            return true;
        btVector3 point, normal;
        btScalar distance;
        if (!UnderHeightFieldSurface(*shape, shapePose, *probe, probePose, point, normal, distance))
            return false;
        hit.distance = 0.0f;
        hit.position = FromBt(point);
        hit.normal = FromBt(normal);
        return true;
    };
    ShapeVisitor<decltype(test)> visitor(filterData, filterCall, test);
    btVector3 low, high;
    probe->getAabb(probePose, low, high);
    const btDbvtVolume volume = btDbvtVolume::FromMM(low, high);
    for (int set = 0; set < 2; ++set)
        m_Broadphase->m_sets[set].collideTV(m_Broadphase->m_sets[set].m_root, volume, visitor);
    return Resolve(visitor.candidates, hitCall, filterData.flags.isSet(PxQueryFlag::eANY_HIT));
}

namespace
{
// How deep a convex probe lies in one shape (a convex one, or the triangles of a mesh or field near the probe)
// and which way out, kept when deeper than what the caller has: the closest points of two convex shapes give a
// negative distance for how far they overlap, along the normal on the second shape, which points out of it.
void DeepestPenetration(const btConvexShape& probe, const btTransform& probePose, const btCollisionShape& shape,
                        const btTransform& shapePose, btScalar& deepest, btVector3& way)
{
    auto deeper = [&](const btConvexShape& convex, const btTransform& convexPose) {
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver penetration;
        btGjkPairDetector detector(&probe, &convex, &simplex, &penetration);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = probePose;
        input.m_transformB = convexPose;
        btPointCollector closest;
        detector.getClosestPoints(input, closest, nullptr);
        if (closest.m_hasResult && -closest.m_distance > deepest && closest.m_normalOnBInWorld.fuzzyZero() == false)
        {
            deepest = -closest.m_distance;
            way = closest.m_normalOnBInWorld;
        }
    };
    struct Triangles final : btTriangleCallback
    {
        explicit Triangles(decltype(deeper)& test, const btTransform& pose) : test(test), pose(pose) {}
        void processTriangle(btVector3* corners, int, int) override
        {
            btTriangleShape triangle(corners[0], corners[1], corners[2]);
            triangle.setMargin(0.0f);
            test(triangle, pose);
        }
        decltype(deeper)& test;
        const btTransform& pose;
    };
    if (shape.isConvex())
        deeper(static_cast<const btConvexShape&>(shape), shapePose);
    else if (shape.isConcave())
    {
        btVector3 low, high;
        probe.getAabb(shapePose.inverseTimes(probePose), low, high);
        Triangles triangles(deeper, shapePose);
        static_cast<const btConcaveShape&>(shape).processAllTriangles(&triangles, low, high);
    }
}
} // namespace

bool Scene::Penetration(const PxGeometry& geometry, const PxTransform& pose, const PxQueryFilterData& filterData,
                        PxQueryFilterCallback* filterCall, PxVec3& direction, PxReal& depth) const
{
    QueryShape query;
    const btConvexShape* probe = query.From(geometry, 0.0f, "PxScene: only boxes, spheres and capsules leave shapes.");
    if (probe == nullptr)
        return false;
    const btTransform probePose = ToBt(pose);
    btScalar deepest = 0;
    btVector3 way(0, 0, 0);
    auto test = [&](const btCollisionObject*, const btCollisionShape* shape, const btTransform& shapePose,
                    PxLocationHit&) {
        DeepestPenetration(*probe, probePose, *shape, shapePose, deepest, way);
        return false;
    };
    ShapeVisitor<decltype(test)> visitor(filterData, filterCall, test);
    btVector3 low, high;
    probe->getAabb(probePose, low, high);
    const btDbvtVolume volume = btDbvtVolume::FromMM(low, high);
    for (int set = 0; set < 2; ++set)
        m_Broadphase->m_sets[set].collideTV(m_Broadphase->m_sets[set].m_root, volume, visitor);
    if (!(deepest > 0) || !std::isfinite(deepest))
        return false;
    direction = FromBt(way.normalized());
    depth = PxReal(deepest);
    return true;
}

} // namespace kit

bool PxGeometryQuery::sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geom0, const PxTransform& pose0,
                            const PxGeometry& geom1, const PxTransform& pose1, PxSweepHit& sweepHit,
                            PxHitFlags hitFlags, PxReal inflation)
{
    using namespace kit;
    QueryShape query;
    const btConvexShape* cast =
        query.From(geom0, inflation, "PxGeometryQuery::sweep: only boxes, spheres and capsules are swept.");
    const PxReal numbers[] = {unitDir.x, unitDir.y, unitDir.z, maxDist, pose0.p.x, pose0.p.y, pose0.p.z,
                              pose1.p.x, pose1.p.y, pose1.p.z};
    for (PxReal value : numbers)
        if (!std::isfinite(value))
            return false;
    if (cast == nullptr || maxDist < 0)
        return false;
    btTransform offset;
    PxVec3 size;
    btCollisionShape* target = NewBulletShape(geom1, offset, size);
    if (target == nullptr)
    {
        ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxGeometryQuery::sweep: invalid geometry.");
        return false;
    }
    const btTransform fromPose = ToBt(pose0), targetPose = ToBt(pose1) * offset;
    btTransform toPose = fromPose;
    toPose.setOrigin(fromPose.getOrigin() + ToBt(unitDir * maxDist));
    btCollisionObject object;
    object.setCollisionShape(target);
    object.setWorldTransform(targetPose);
    btCollisionWorld::ClosestConvexResultCallback result(fromPose.getOrigin(), toPose.getOrigin());
    btCollisionWorld::objectQuerySingle(cast, fromPose, toPose, &object, target, targetPose, result, 0);
    bool hit = TakeHit(result, maxDist, sweepHit);
    // Bullet's cast may miss, or meet at once, a shape it starts in: that is a hit at distance 0.
    if (!hit || sweepHit.distance <= 0)
    {
        btScalar depth = 0;
        btVector3 way(0, 0, 0);
        DeepestPenetration(*cast, fromPose, *target, targetPose, depth, way);
        if (depth > 0 && std::isfinite(depth))
        {
            hit = true;
            sweepHit.position = pose0.p;
            const bool mtd = hitFlags.isSet(PxHitFlag::eMTD);
            sweepHit.distance = mtd ? -PxReal(depth) : 0.0f;
            sweepHit.normal = mtd ? FromBt(way.normalized()) : -unitDir;
        }
    }
    Delete(target);
    if (!hit)
        return false;
    sweepHit.actor = nullptr;
    sweepHit.shape = nullptr;
    sweepHit.faceIndex = 0xFFFFFFFFu;
    sweepHit.flags = PxHitFlags(PxHitFlag::eDEFAULT);
    return true;
}
} // namespace physx
