#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxPhysics.h"
#include "PhysX/PxScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace physx;

namespace
{
// Word 3 set to 1 on either shape suppresses the pair; solid pairs report touches with their points.
PxFilterFlags TestShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                         PxPairFlags& pairFlags, const void*, PxU32)
{
    if (d0.word3 == 1 || d1.word3 == 1)
        return PxFilterFlag::eSUPPRESS;
    if (PxFilterObjectIsTrigger(a0) || PxFilterObjectIsTrigger(a1))
    {
        pairFlags = PxPairFlags(PxPairFlag::eTRIGGER_DEFAULT);
        return PxFilterFlags();
    }
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT) | PxPairFlag::eNOTIFY_TOUCH_FOUND |
                PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eNOTIFY_CONTACT_POINTS;
    return PxFilterFlags();
}

struct Events final : PxSimulationEventCallback
{
    struct Contact
    {
        PxShape* shapes[2];
        PxPairFlags events;
        PxU32 points;
        PxContactPairPoint first;
    };
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onAdvance(const PxRigidActor* const*, const PxTransform*, PxU32) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            Contact c{{pairs[i].shapes[0], pairs[i].shapes[1]}, pairs[i].events, pairs[i].contactCount, {}};
            pairs[i].extractContacts(&c.first, 1);
            contacts.push_back(c);
        }
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override { triggers.insert(triggers.end(), pairs, pairs + count); }
    int Count(PxPairFlag::Enum event) const
    {
        int n = 0;
        for (const Contact& c : contacts)
            n += c.events.isSet(event) ? 1 : 0;
        return n;
    }
    void Clear()
    {
        contacts.clear();
        triggers.clear();
    }
    std::vector<Contact> contacts;
    std::vector<PxTriggerPair> triggers;
};

// One kit with a scene stepped inline (no dispatcher) at 0.02 s.
class KitScene
{
public:
    KitScene()
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        material = physics->createMaterial(0.6f, 0.6f, 0);
        scene = NewScene();
    }
    ~KitScene()
    {
        for (PxRigidActor* actor : actors)
            actor->release();
        for (PxScene* s : scenes)
            s->release();
        physics->release();
        foundation->release();
    }
    PxScene* NewScene(PxSimulationFilterShader shader = TestShader, const void* shaderData = nullptr)
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = shader;
        desc.filterShaderData = shaderData;
        desc.simulationEventCallback = &events;
        PxScene* s = physics->createScene(desc);
        scenes.push_back(s);
        return s;
    }
    PxRigidStatic* Ground(PxScene* s)
    {
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
        ground->createShape(PxBoxGeometry(10, 1, 10), *material);
        s->addActor(*ground);
        actors.push_back(ground);
        return ground;
    }
    PxRigidDynamic* Box(PxScene* s, const PxVec3& position, PxShapeFlags flags = PxShapeFlags(PxShapeFlag::eSIMULATION_SHAPE) |
                                                                                 PxShapeFlag::eSCENE_QUERY_SHAPE)
    {
        PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(position));
        box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material, flags);
        s->addActor(*box);
        actors.push_back(box);
        return box;
    }
    void Step(PxScene* s, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
        {
            ASSERT_TRUE(s->simulate(0.02f));
            ASSERT_TRUE(s->fetchResults(true));
        }
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxMaterial* material;
    PxScene* scene;
    Events events;
    std::vector<PxScene*> scenes;
    std::vector<PxRigidActor*> actors;
};

PxShape* FirstShape(PxRigidActor* actor)
{
    PxShape* shape = nullptr;
    actor->getShapes(&shape, 1);
    return shape;
}

TEST(KitSceneTest, BoxFallsTouchesAndRestsThenLosesTouchWhenMoved)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxRigidDynamic* box = kit.Box(kit.scene, PxVec3(0, 2, 0));
    EXPECT_EQ(1u, kit.scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC));
    EXPECT_EQ(2u, kit.scene->getNbActors(PxActorTypeFlags(PxActorTypeFlag::eRIGID_DYNAMIC) | PxActorTypeFlag::eRIGID_STATIC));

    int step = 0;
    for (; step < 100 && kit.events.contacts.empty(); ++step)
        kit.Step(kit.scene);
    ASSERT_EQ(1u, kit.events.contacts.size()) << "no touch after " << step << " steps";
    EXPECT_TRUE(kit.events.contacts[0].events.isSet(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    EXPECT_GT(kit.events.contacts[0].points, 0u);
    EXPECT_GT(step, 20);
    for (int i = 0; i < 150; ++i)
    {
        kit.events.Clear();
        kit.Step(kit.scene);
        ASSERT_EQ(1u, kit.events.contacts.size());
        ASSERT_TRUE(kit.events.contacts[0].events.isSet(PxPairFlag::eNOTIFY_TOUCH_PERSISTS));
    }
    const PxContactPairPoint& point = kit.events.contacts[0].first;
    EXPECT_NEAR(1.0f, std::abs(point.normal.y), 1e-3f);
    EXPECT_NEAR(0.5f, box->getGlobalPose().p.y, 0.05f);
    EXPECT_NEAR(0.0f, box->getLinearVelocity().magnitude(), 1e-2f);

    kit.events.Clear();
    box->setGlobalPose(PxTransform(PxVec3(0, 20, 0)));
    kit.Step(kit.scene);
    ASSERT_EQ(1u, kit.events.contacts.size());
    EXPECT_TRUE(kit.events.contacts[0].events.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST));
}

// A scene preallocates room for a few touching pairs only; the pairs beyond it touch, report and hold their
// boxes up just as the first ones do.
TEST(KitSceneTest, MorePairsTouchThanTheScenePreallocatesAndEveryBoxStillRestsOnTheGround)
{
    KitScene kit;
    kit.Ground(kit.scene);
    constexpr int kSide = 16;
    static_assert(kSide * kSide >= 4 * kit::kPooledPairs);
    std::vector<PxRigidDynamic*> boxes;
    for (int i = 0; i < kSide * kSide; ++i)
        boxes.push_back(
            kit.Box(kit.scene, PxVec3(-9.0f + 1.2f * float(i % kSide), 0.55f, -9.0f + 1.2f * float(i / kSide))));
    kit.Step(kit.scene, 30);
    kit.events.Clear();
    kit.Step(kit.scene);
    EXPECT_EQ(kSide * kSide, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        ASSERT_NEAR(0.5f, boxes[i]->getGlobalPose().p.y, 0.05f) << "box " << i;
}

TEST(KitSceneTest, TriggerReportsFoundAndLostAndPushesNothing)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxRigidDynamic* resting = kit.Box(kit.scene, PxVec3(0, 0.5f, 0));
    kit.Step(kit.scene, 60);
    const PxTransform before = resting->getGlobalPose();
    PxRigidDynamic* trigger = kit.Box(kit.scene, PxVec3(0, 3, 0), PxShapeFlags(PxShapeFlag::eTRIGGER_SHAPE));
    kit.events.Clear();
    kit.Step(kit.scene, 80);
    int found = 0, lost = 0;
    for (const PxTriggerPair& pair : kit.events.triggers)
    {
        EXPECT_EQ(FirstShape(trigger), pair.triggerShape);
        found += pair.status == PxPairFlag::eNOTIFY_TOUCH_FOUND ? 1 : 0;
        lost += pair.status == PxPairFlag::eNOTIFY_TOUCH_LOST ? 1 : 0;
    }
    // The resting box and the ground, each found and lost while the trigger falls through.
    EXPECT_EQ(2, found);
    EXPECT_EQ(2, lost);
    EXPECT_LT(trigger->getGlobalPose().p.y, -1.0f);
    const PxTransform after = resting->getGlobalPose();
    EXPECT_NEAR(before.p.x, after.p.x, 1e-4f);
    EXPECT_NEAR(before.p.y, after.p.y, 1e-3f);
    EXPECT_NEAR(before.p.z, after.p.z, 1e-4f);
}

TEST(KitSceneTest, SuppressedPairsNeverCollideAlsoForOneChildOfACompound)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxRigidDynamic* ghost = kit.Box(kit.scene, PxVec3(3, 1, 0));
    FirstShape(ghost)->setSimulationFilterData(PxFilterData(0, 0, 0, 1));

    // Two children: the lower one suppressed, so the body rests on the upper one.
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(PxVec3(-3, 3, 0)));
    PxShape* lower = body->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *kit.material);
    lower->setLocalPose(PxTransform(PxVec3(0, -2, 0)));
    lower->setSimulationFilterData(PxFilterData(0, 0, 0, 1));
    PxShape* upper = body->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *kit.material);
    body->setMassSpaceInertiaTensor(PxVec3(100, 100, 100));
    kit.scene->addActor(*body);
    kit.actors.push_back(body);
    EXPECT_EQ(2u, body->getNbShapes());

    kit.Step(kit.scene, 150);
    EXPECT_LT(ghost->getGlobalPose().p.y, -5.0f);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.05f);
    for (const Events::Contact& c : kit.events.contacts)
    {
        EXPECT_NE(lower, c.shapes[0]);
        EXPECT_NE(lower, c.shapes[1]);
        EXPECT_NE(FirstShape(ghost), c.shapes[0]);
        EXPECT_NE(FirstShape(ghost), c.shapes[1]);
    }
    EXPECT_GT(kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND), 0);
    (void)upper;
}

// A body whose one box sits at its own frame collides through the box itself, outside the compound's child
// callbacks: the filter still meets the pair at every step, and a pair suppressed while it rests lets go.
TEST(KitSceneTest, ARestingSingleBoxFallsThroughOnceItsPairIsSuppressed)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxRigidDynamic* body = kit.Box(kit.scene, PxVec3(0, 2, 0));
    // Awake throughout: a sleeping body's pairs are not processed.
    body->setSleepThreshold(0.0f);

    kit.Step(kit.scene, 100);
    EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.05f);
    EXPECT_GT(kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS), 0);

    FirstShape(body)->setSimulationFilterData(PxFilterData(0, 0, 0, 1));
    kit.events.Clear();
    kit.Step(kit.scene, 100);
    EXPECT_LT(body->getGlobalPose().p.y, -5.0f);
    EXPECT_EQ(0, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS));
}

// What a shader was asked about: each pair by its shapes' first filter words, smaller first, with the object
// attributes of each side.
struct ShaderCalls
{
    struct Call
    {
        PxU32 words[2];
        PxFilterObjectAttributes attributes[2];
    };
    std::vector<Call> calls;
    // The calls for the pair of these words.
    std::vector<Call> Of(PxU32 w0, PxU32 w1) const
    {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.words[0] == std::min(w0, w1) && c.words[1] == std::max(w0, w1))
                found.push_back(c);
        return found;
    }
};

PxFilterFlags RecordingShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1,
                              PxFilterData d1, PxPairFlags& pairFlags, const void* data, PxU32)
{
    const bool swap = d1.word0 < d0.word0;
    static_cast<ShaderCalls*>(const_cast<void*>(data))
        ->calls.push_back({{swap ? d1.word0 : d0.word0, swap ? d0.word0 : d1.word0}, {swap ? a1 : a0, swap ? a0 : a1}});
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT) | PxPairFlag::eNOTIFY_TOUCH_FOUND |
                PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;
    return PxFilterFlags();
}

// The shader of the scene an actor is in hears about its pairs at every step, with the actor's kind as it is at
// that step: a support made kinematic and dynamic again, and a box moved into another scene.
TEST(KitSceneTest, EachStepsShaderCallsCarryTheActorsKindAndSceneAsTheyAreThen)
{
    KitScene kit;
    ShaderCalls first, second;
    PxScene* a = kit.NewScene(RecordingShader, &first);
    PxScene* b = kit.NewScene(RecordingShader, &second);
    FirstShape(kit.Ground(a))->setSimulationFilterData(PxFilterData(3, 0, 0, 0));
    FirstShape(kit.Ground(b))->setSimulationFilterData(PxFilterData(4, 0, 0, 0));
    PxRigidDynamic* support = kit.Box(a, PxVec3(0, 0.5f, 0));
    PxRigidDynamic* top = kit.Box(a, PxVec3(0, 1.5f, 0));
    FirstShape(support)->setSimulationFilterData(PxFilterData(1, 0, 0, 0));
    FirstShape(top)->setSimulationFilterData(PxFilterData(2, 0, 0, 0));
    for (PxRigidDynamic* box : {support, top})
        box->setSleepThreshold(0.0f);
    kit.Step(a, 20);

    const auto kindsOnEachStep = [&](PxFilterObjectAttributes supportKind) {
        first.calls.clear();
        kit.Step(a);
        const std::vector<ShaderCalls::Call> calls = first.Of(1, 2);
        ASSERT_FALSE(calls.empty());
        for (const ShaderCalls::Call& call : calls)
        {
            EXPECT_EQ(supportKind, call.attributes[0]);
            EXPECT_EQ(PxFilterObjectAttributes(PxFilterObjectType::eRIGID_DYNAMIC), call.attributes[1]);
        }
    };
    kindsOnEachStep(PxFilterObjectType::eRIGID_DYNAMIC);
    support->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    kindsOnEachStep(PxFilterObjectAttributes(PxFilterObjectType::eRIGID_DYNAMIC) | PxFilterObjectFlag::eKINEMATIC);
    support->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false);
    kindsOnEachStep(PxFilterObjectType::eRIGID_DYNAMIC);

    // The top box falls onto the other scene's ground: only that scene's shader hears of it.
    a->removeActor(*top);
    b->addActor(*top);
    first.calls.clear();
    kit.Step(a);
    kit.Step(b, 60);
    EXPECT_TRUE(first.Of(1, 2).empty());
    EXPECT_TRUE(first.Of(2, 3).empty());
    const std::vector<ShaderCalls::Call> landed = second.Of(2, 4);
    ASSERT_FALSE(landed.empty());
    EXPECT_EQ(PxFilterObjectAttributes(PxFilterObjectType::eRIGID_DYNAMIC), landed.back().attributes[0]);
    EXPECT_EQ(PxFilterObjectAttributes(PxFilterObjectType::eRIGID_STATIC), landed.back().attributes[1]);
    EXPECT_NEAR(0.5f, top->getGlobalPose().p.y, 0.05f);
}

// A body of two boxes collides through a compound, whose child pairs meet the filter apart: once every child
// pair is suppressed while the body rests, none of them keeps its old points, and the body falls through. Both
// on a ground of one box and on one of two boxes (a compound against a compound).
TEST(KitSceneTest, ARestingCompoundFallsThroughOnceItsChildPairsAreSuppressed)
{
    for (const bool twoBoxGround : {false, true})
    {
        SCOPED_TRACE(twoBoxGround ? "two-box ground" : "one-box ground");
        KitScene kit;
        if (twoBoxGround)
        {
            PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
            ground->createShape(PxBoxGeometry(5, 1, 10), *kit.material)->setLocalPose(PxTransform(PxVec3(-5, 0, 0)));
            ground->createShape(PxBoxGeometry(5, 1, 10), *kit.material)->setLocalPose(PxTransform(PxVec3(5, 0, 0)));
            kit.scene->addActor(*ground);
            kit.actors.push_back(ground);
        }
        else
            kit.Ground(kit.scene);
        PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(PxVec3(0, 2, 0)));
        PxShape* left = body->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *kit.material);
        left->setLocalPose(PxTransform(PxVec3(-0.6f, 0, 0)));
        PxShape* right = body->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *kit.material);
        right->setLocalPose(PxTransform(PxVec3(0.6f, 0, 0)));
        body->setMassSpaceInertiaTensor(PxVec3(1, 1, 1));
        // Awake throughout: a sleeping body's pairs are not processed.
        body->setSleepThreshold(0.0f);
        kit.scene->addActor(*body);
        kit.actors.push_back(body);

        kit.Step(kit.scene, 100);
        EXPECT_NEAR(0.5f, body->getGlobalPose().p.y, 0.05f);
        EXPECT_GT(kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS), 0);

        left->setSimulationFilterData(PxFilterData(0, 0, 0, 1));
        right->setSimulationFilterData(PxFilterData(0, 0, 0, 1));
        kit.events.Clear();
        kit.Step(kit.scene, 100);
        EXPECT_LT(body->getGlobalPose().p.y, -5.0f);
        EXPECT_EQ(0, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS));
    }
}

TEST(KitSceneTest, RaycastDownHitsTheTopFaceOfTheStaticBox)
{
    KitScene kit;
    PxRigidStatic* ground = kit.Ground(kit.scene);
    PxRaycastBuffer hit;
    ASSERT_TRUE(kit.scene->raycast(PxVec3(1, 5, 2), PxVec3(0, -1, 0), 100, hit));
    ASSERT_TRUE(hit.hasBlock);
    EXPECT_EQ(ground, hit.block.actor);
    EXPECT_EQ(FirstShape(ground), hit.block.shape);
    EXPECT_NEAR(0.0f, hit.block.position.y, 1e-3f);
    EXPECT_NEAR(5.0f, hit.block.distance, 1e-3f);
    EXPECT_NEAR(1.0f, hit.block.normal.y, 1e-4f);

    // Too short, outside, and filtered out by the query words.
    PxRaycastBuffer miss;
    EXPECT_FALSE(kit.scene->raycast(PxVec3(1, 5, 2), PxVec3(0, -1, 0), 4.9f, miss));
    EXPECT_FALSE(kit.scene->raycast(PxVec3(11, 5, 2), PxVec3(0, -1, 0), 100, miss));
    FirstShape(ground)->setQueryFilterData(PxFilterData(2, 0, 0, 0));
    EXPECT_FALSE(kit.scene->raycast(PxVec3(1, 5, 2), PxVec3(0, -1, 0), 100, miss, PxHitFlags(PxHitFlag::eDEFAULT),
                                    PxQueryFilterData(PxFilterData(1, 0, 0, 0), PxQueryFlag::eSTATIC)));
    EXPECT_TRUE(kit.scene->raycast(PxVec3(1, 5, 2), PxVec3(0, -1, 0), 100, miss, PxHitFlags(PxHitFlag::eDEFAULT),
                                   PxQueryFilterData(PxFilterData(3, 0, 0, 0), PxQueryFlag::eSTATIC)));
    EXPECT_FALSE(kit.scene->raycast(PxVec3(1, 5, 2), PxVec3(0, -1, 0), 100, miss, PxHitFlags(PxHitFlag::eDEFAULT),
                                    PxQueryFilterData(PxFilterData(), PxQueryFlag::eDYNAMIC)));
}

TEST(KitSceneTest, PreFilterTouchesAreReportedNearerThanTheBlock)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxRigidDynamic* box = kit.Box(kit.scene, PxVec3(0, 3, 0));
    struct TouchDynamics final : PxQueryFilterCallback
    {
        PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape*, const PxRigidActor* actor,
                                       PxHitFlags&) override
        {
            return actor->getType() == PxActorType::eRIGID_DYNAMIC ? PxQueryHitType::eTOUCH : PxQueryHitType::eBLOCK;
        }
        PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override
        {
            return PxQueryHitType::eBLOCK;
        }
    } filter;
    PxRaycastHit touches[4];
    PxRaycastBuffer hits(touches, 4);
    EXPECT_TRUE(kit.scene->raycast(PxVec3(0, 10, 0), PxVec3(0, -1, 0), 100, hits, PxHitFlags(PxHitFlag::eDEFAULT),
                                   PxQueryFilterData(PxFilterData(), PxQueryFlags(PxQueryFlag::eSTATIC) |
                                                                         PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER),
                                   &filter));
    ASSERT_EQ(1u, hits.nbTouches);
    EXPECT_EQ(box, touches[0].actor);
    EXPECT_NEAR(6.5f, touches[0].distance, 1e-3f);
    EXPECT_NEAR(10.0f, hits.block.distance, 1e-3f);
}

TEST(KitSceneTest, SphereSweepStopsOnTheGround)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxSweepBuffer hit;
    ASSERT_TRUE(kit.scene->sweep(PxSphereGeometry(0.5f), PxTransform(PxVec3(0, 5, 0)), PxVec3(0, -1, 0), 10, hit));
    EXPECT_NEAR(4.5f, hit.block.distance, 1e-2f);
    EXPECT_NEAR(1.0f, hit.block.normal.y, 1e-3f);
    PxSweepBuffer miss;
    EXPECT_FALSE(kit.scene->sweep(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxVec3(0, 5, 0)), PxVec3(0, 1, 0), 10,
                                  miss));
}

TEST(KitSceneTest, EightThreadsCastingAtOnceGetTheHitsOfOneThread)
{
    KitScene kit;
    kit.Ground(kit.scene);
    for (int i = 0; i < 20; ++i)
        kit.Box(kit.scene, PxVec3(float(i % 5) * 1.5f - 3, 0.5f + float(i / 5) * 1.01f, 0));
    kit.Step(kit.scene, 10);
    auto cast = [&](std::vector<float>& out) {
        out.resize(1000);
        for (int r = 0; r < 1000; ++r)
        {
            PxRaycastBuffer hit;
            const float x = float(r % 40) * 0.2f - 4.0f, z = float(r / 40) * 0.04f - 0.5f;
            out[r] = kit.scene->raycast(PxVec3(x, 10, z), PxVec3(0, -1, 0), 20, hit) ? hit.block.distance : -1.0f;
        }
    };
    std::vector<float> expected;
    cast(expected);
    int hitsOnBoxes = 0;
    for (float d : expected)
        hitsOnBoxes += d > 0 && d < 9.9f ? 1 : 0;
    EXPECT_GT(hitsOnBoxes, 100);
    std::vector<std::vector<float>> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { cast(results[t]); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(expected, results[t]) << "thread " << t;
}

TEST(KitSceneTest, SameSceneSteppedTwiceGivesBitIdenticalPoses)
{
    KitScene kit;
    auto run = [&](std::vector<PxTransform>& poses) {
        PxScene* scene = kit.NewScene();
        kit.Ground(scene);
        std::vector<PxRigidDynamic*> boxes;
        for (int i = 0; i < 12; ++i)
        {
            boxes.push_back(kit.Box(scene, PxVec3(float(i % 3) * 0.7f, 1 + float(i) * 1.1f, float(i % 2) * 0.3f)));
            boxes.back()->setAngularVelocity(PxVec3(0.1f * float(i), 0, 0.2f));
        }
        kit.Step(scene, 120);
        for (PxRigidDynamic* box : boxes)
            poses.push_back(box->getGlobalPose());
    };
    std::vector<PxTransform> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(PxTransform)));
    EXPECT_LT(first.back().p.y, 12.0f);
}

TEST(KitSceneTest, ReleasedShapeIsReportedLostWithItsRemovedFlag)
{
    KitScene kit;
    kit.Ground(kit.scene);
    PxRigidDynamic* box = kit.Box(kit.scene, PxVec3(0, 0.5f, 0));
    kit.Step(kit.scene, 5);
    kit.events.Clear();
    PxShape* shape = FirstShape(box);
    box->release();
    kit.actors.erase(std::find(kit.actors.begin(), kit.actors.end(), box));
    kit.Step(kit.scene);
    ASSERT_EQ(1u, kit.events.contacts.size());
    EXPECT_TRUE(kit.events.contacts[0].events.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST));
    EXPECT_TRUE(kit.events.contacts[0].shapes[0] == shape || kit.events.contacts[0].shapes[1] == shape);
}

// The other pairs of a removed body go on touching: each is reported as persisting, none as lost and found again.
TEST(KitSceneTest, RemovingOneRestingBoxLeavesTheOtherPairsPersisting)
{
    KitScene kit;
    kit.Ground(kit.scene);
    std::vector<PxRigidDynamic*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(kit.Box(kit.scene, PxVec3(-4.0f + 2.0f * float(i), 0.5f, 0)));
    kit.Step(kit.scene, 5);
    for (int removed : {0, 2})
    {
        kit.events.Clear();
        kit.Step(kit.scene);
        const int resting = kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
        kit.events.Clear();
        boxes[removed]->release();
        kit.actors.erase(std::find(kit.actors.begin(), kit.actors.end(), boxes[removed]));
        kit.Step(kit.scene);
        EXPECT_EQ(1, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_LOST)) << "box " << removed;
        EXPECT_EQ(0, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND)) << "box " << removed;
        EXPECT_EQ(resting - 1, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS)) << "box " << removed;
        kit.events.Clear();
        kit.Step(kit.scene);
        EXPECT_EQ(resting - 1, kit.events.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS)) << "box " << removed;
        EXPECT_EQ(resting - 1, int(kit.events.contacts.size())) << "box " << removed;
    }
}

// Boxes lifted off a resting row one after another fall back: over many steps pairs are found, persist and are
// lost while the scene's pair table keeps its size. Each step reports every touching pair once, finds only pairs
// that were not touching and keeps or loses only pairs that were.
TEST(KitSceneTest, PairsFoundAndLostOverManyStepsAreEachReportedOnceAgainstTheLastStep)
{
    KitScene kit;
    kit.Ground(kit.scene);
    constexpr int kBoxes = 12;
    std::vector<PxRigidDynamic*> boxes;
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(kit.Box(kit.scene, PxVec3(-7.0f + 1.05f * float(i), 0.5f, 0)));
    kit.Step(kit.scene, 5);
    using Pair = std::pair<PxShape*, PxShape*>;
    auto key = [](const Events::Contact& c) { return std::minmax(c.shapes[0], c.shapes[1]); };
    std::vector<Pair> touching;
    for (const Events::Contact& c : kit.events.contacts)
        if (!c.events.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST))
            touching.push_back(key(c));
    std::sort(touching.begin(), touching.end());
    int found = 0, lost = 0;
    for (int step = 0; step < 240; ++step)
    {
        if (step % 10 == 0)
        {
            PxRigidDynamic* box = boxes[std::size_t(step / 10) % kBoxes];
            box->setGlobalPose(PxTransform(box->getGlobalPose().p + PxVec3(0, 1.5f, 0)));
            box->setLinearVelocity(PxVec3(0, 0, 0));
        }
        kit.events.Clear();
        kit.Step(kit.scene);
        std::vector<Pair> now, reported;
        for (const Events::Contact& c : kit.events.contacts)
        {
            const Pair pair = key(c);
            reported.push_back(pair);
            const bool was = std::binary_search(touching.begin(), touching.end(), pair);
            if (c.events.isSet(PxPairFlag::eNOTIFY_TOUCH_FOUND))
            {
                EXPECT_FALSE(was) << "step " << step;
                EXPECT_GT(c.points, 0u) << "step " << step;
                ++found;
            }
            else
                EXPECT_TRUE(was) << "step " << step;
            if (c.events.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST))
                ++lost;
            else
                now.push_back(pair);
        }
        std::sort(reported.begin(), reported.end());
        EXPECT_EQ(reported.end(), std::adjacent_find(reported.begin(), reported.end())) << "step " << step;
        std::sort(now.begin(), now.end());
        // A pair touching before and not reported lost goes on touching.
        for (const Pair& pair : touching)
            EXPECT_TRUE(std::binary_search(reported.begin(), reported.end(), pair)) << "step " << step;
        touching = now;
    }
    EXPECT_GE(found, kBoxes);
    EXPECT_GE(lost, kBoxes);
}
} // namespace

// Bullet has one solver count per world: a stack whose bodies ask for 1 and 40 iterations settles exactly as one
// whose bodies all ask for 40, and not as one whose bodies all ask for 1.
TEST(KitSceneTest, TheWorldSolvesWithTheLargestCountItsBodiesAskFor)
{
    KitScene kit;
    auto run = [&](PxU32 first, PxU32 others) {
        PxScene* scene = kit.NewScene();
        kit.Ground(scene);
        std::vector<PxRigidDynamic*> boxes;
        for (int i = 0; i < 6; ++i)
        {
            boxes.push_back(kit.Box(scene, PxVec3(float(i % 2) * 0.3f, 0.5f + float(i) * 1.01f, 0)));
            boxes.back()->setSolverIterationCounts(i == 0 ? first : others);
        }
        kit.Step(scene, 60);
        std::vector<PxTransform> poses;
        for (PxRigidDynamic* box : boxes)
            poses.push_back(box->getGlobalPose());
        return poses;
    };
    const std::vector<PxTransform> mixed = run(1, 40), many = run(40, 40), few = run(1, 1);
    EXPECT_EQ(0, std::memcmp(mixed.data(), many.data(), mixed.size() * sizeof(PxTransform)));
    EXPECT_NE(0, std::memcmp(mixed.data(), few.data(), mixed.size() * sizeof(PxTransform)));
}

// The body turns about its centre of mass, with its tensor along the mass frame's axes.
TEST(KitSceneTest, AnOffCentreBodySpinsAboutItsCentreOfMassAlongItsPrincipalAxes)
{
    KitScene kit;
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(PxVec3(0, 0, 0)));
    body->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *kit.material)->setLocalPose(PxTransform(PxVec3(1, 0, 0)));
    body->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    body->setAngularDamping(0);
    kit.scene->addActor(*body);
    kit.actors.push_back(body);
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 1.0f));
    EXPECT_NEAR(1.0f, body->getCMassLocalPose().p.x, 1e-6f);
    EXPECT_EQ(PxVec3(0, 0, 0), body->getGlobalPose().p);

    // Half a turn about z: the box stays where it is and the actor's origin goes round it.
    body->setAngularVelocity(PxVec3(0, 0, 3.14159265f / 1.0f));
    kit.Step(kit.scene, 50);
    const PxTransform pose = body->getGlobalPose();
    const PxVec3 centre = pose.transform(PxVec3(1, 0, 0));
    EXPECT_NEAR(1.0f, centre.x, 1e-3f);
    EXPECT_NEAR(0.0f, centre.y, 1e-3f);
    EXPECT_NEAR(2.0f, pose.p.x, 1e-3f);
    EXPECT_NEAR(0.0f, pose.p.y, 1e-3f);
    EXPECT_NEAR(0.0f, body->getLinearVelocity().magnitude(), 1e-4f);

    // A principal frame turned a quarter about z puts its soft axis (tensor 1) along the actor's y.
    body->setAngularVelocity(PxVec3(0, 0, 0));
    body->setGlobalPose(PxTransform(PxVec3(0, 0, 0)));
    body->setCMassLocalPose(PxTransform(PxVec3(1, 0, 0), PxQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))));
    body->setMassSpaceInertiaTensor(PxVec3(1, 10, 10));
    EXPECT_NEAR(0.0f, body->getGlobalPose().p.magnitude(), 1e-6f);
    EXPECT_NEAR(1.0f, body->getGlobalPose().q.w, 1e-6f);
    body->addTorque(PxVec3(0, 2, 0), PxForceMode::eIMPULSE);
    EXPECT_NEAR(2.0f, body->getAngularVelocity().y, 1e-4f);
    body->setAngularVelocity(PxVec3(0, 0, 0));
    body->addTorque(PxVec3(2, 0, 0), PxForceMode::eIMPULSE);
    EXPECT_NEAR(0.2f, body->getAngularVelocity().x, 1e-4f);
}

namespace
{
// A field of rows x columns samples from a height function (row, column) -> stored height, all cells split
// along the main diagonal or none.
PxHeightField* MakeField(PxPhysics& physics, PxU32 rows, PxU32 columns, PxI16 (*height)(PxU32, PxU32),
                         bool mainDiagonal)
{
    std::vector<PxHeightFieldSample> samples(rows * columns);
    for (PxU32 r = 0; r < rows; ++r)
        for (PxU32 c = 0; c < columns; ++c)
            samples[r * columns + c] = PxHeightFieldSample{height(r, c), PxU8(mainDiagonal ? 0x80 : 0), 0};
    PxHeightFieldDesc desc;
    desc.nbRows = rows;
    desc.nbColumns = columns;
    desc.samples.data = samples.data();
    desc.samples.stride = sizeof(PxHeightFieldSample);
    return physics.createHeightField(desc);
}

// A slope rising along x: 100 per row, and one raised corner sample in the cell at row 2, column 3.
PxI16 SlopeWithCorner(PxU32 row, PxU32 column)
{
    return PxI16(100 * row + (row == 3 && column == 4 ? 1000 : 0));
}
} // namespace

TEST(KitSceneTest, AHeightFieldStandsWhereItsSamplesAreForBodiesRaysAndSingleShapeQueries)
{
    for (bool mainDiagonal : {true, false})
    {
        KitScene kit;
        PxHeightField* field = kit.physics->createHeightField(PxHeightFieldDesc());
        EXPECT_EQ(nullptr, field) << "an empty description is refused";
        field = MakeField(*kit.physics, 9, 7, SlopeWithCorner, mainDiagonal);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(0, field->getMinHeight());
        EXPECT_EQ(1300, field->getMaxHeight());
        // Rows 0.5 apart along x, columns 2 apart along z, a stored unit 0.01 high, placed at (10, 1, -4).
        const PxHeightFieldGeometry geometry(field, 0, 0.01f, 0.5f, 2.0f);
        PxRigidStatic* ground = kit.physics->createRigidStatic(PxTransform(PxVec3(10, 1, -4)));
        PxShape* shape = ground->createShape(geometry, *kit.material);
        ASSERT_NE(nullptr, shape);
        kit.scene->addActor(*ground);
        kit.actors.push_back(ground);
        // The shape holds the field: releasing it now frees nothing the shape reads.
        field->release();
        PxHeightFieldGeometry back;
        ASSERT_TRUE(shape->getHeightFieldGeometry(back));
        EXPECT_EQ(2.0f, back.columnScale);

        // Down onto the slope at row 5 (x 12.5): height 5, and the normal leans back along -x.
        const PxVec3 above(12.5f, 20, 1);
        PxRaycastBuffer hit;
        ASSERT_TRUE(kit.scene->raycast(above, PxVec3(0, -1, 0), 100, hit));
        EXPECT_NEAR(1 + 5.0f, hit.block.position.y, 1e-3f);
        EXPECT_NEAR(-2.0f / std::sqrt(5.0f), hit.block.normal.x, 1e-3f);
        PxRaycastHit single;
        ASSERT_EQ(1u, PxGeometryQuery::raycast(above, PxVec3(0, -1, 0), geometry, ground->getGlobalPose(), 100,
                                               PxHitFlags(PxHitFlag::eDEFAULT), 1, &single));
        EXPECT_NEAR(hit.block.position.y, single.position.y, 1e-3f);

        // The middle of the cell whose far corner is raised: on the main diagonal it lies halfway up to the
        // corner, on the other diagonal it does not see it. Bullet and the single-shape query agree.
        const PxVec3 cell(10 + 1.25f, 20, -4 + 7);
        const PxReal expected = 1 + 0.01f * (mainDiagonal ? (200 + 1300) / 2.0f : (300 + 200) / 2.0f);
        ASSERT_TRUE(kit.scene->raycast(cell, PxVec3(0, -1, 0), 100, hit));
        EXPECT_NEAR(expected, hit.block.position.y, 1e-3f) << mainDiagonal;
        ASSERT_EQ(1u, PxGeometryQuery::raycast(cell, PxVec3(0, -1, 0), geometry, ground->getGlobalPose(), 100,
                                               PxHitFlags(PxHitFlag::eDEFAULT), 1, &single));
        EXPECT_NEAR(expected, single.position.y, 1e-3f) << mainDiagonal;
        // A slanted ray across several cells meets the slope where a straight walk along it does.
        const PxVec3 from(9, 30, -3), to(14, -5, 6);
        const PxVec3 direction = (to - from) * (1.0f / (to - from).magnitude());
        ASSERT_TRUE(kit.scene->raycast(from, direction, 100, hit));
        ASSERT_EQ(1u, PxGeometryQuery::raycast(from, direction, geometry, ground->getGlobalPose(), 100,
                                               PxHitFlags(PxHitFlag::eDEFAULT), 1, &single));
        EXPECT_NEAR(hit.block.distance, single.distance, 1e-3f);
        // From far along -x, level at y 3: the slope (y = 1 + 2 (x - 10)) is met at x 11, at the right distance.
        ASSERT_TRUE(kit.scene->raycast(PxVec3(-1.0e5f, 3, 1), PxVec3(1, 0, 0), 1.0e6f, hit));
        EXPECT_NEAR(11.0f, hit.block.position.x, 0.02f);
        EXPECT_NEAR(1.0e5f + 11.0f, hit.block.distance, 0.05f);
        // From further than floats count cells one by one, the query still ends, and meets the slope.
        ASSERT_TRUE(kit.scene->raycast(PxVec3(-1.0e8f, 3, 1), PxVec3(1, 0, 0), 3.4e38f, hit));
        EXPECT_NEAR(11.0f, hit.block.position.x, 0.02f);
        EXPECT_NEAR(1.0e8f, hit.block.distance, 16.0f) << "as near as floats tell at that distance";
        // From so far that floats no longer place the field's bounds along the ray, the query still ends.
        kit.scene->raycast(PxVec3(-1.0e20f, 3, 1), PxVec3(1, 0, 0), 3.4e38f, hit);
        kit.scene->raycast(PxVec3(3.0e30f, 3, 1), PxVec3(-1, 0, 0), 3.4e38f, hit);
        // Beside the field, nothing.
        EXPECT_EQ(0u, PxGeometryQuery::raycast(PxVec3(9, 20, 0), PxVec3(0, -1, 0), geometry, ground->getGlobalPose(),
                                               100, PxHitFlags(PxHitFlag::eDEFAULT), 1, &single));
        const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, ground->getGlobalPose(), 1.0f);
        EXPECT_NEAR(10.0f, bounds.minimum.x, 1e-4f);
        EXPECT_NEAR(1 + 13.0f, bounds.maximum.y, 1e-4f);
        EXPECT_NEAR(-4 + 12.0f, bounds.maximum.z, 1e-4f);

        // A ball dropped onto a level field 5 high rests on it.
        PxHeightField* level = MakeField(*kit.physics, 5, 5, [](PxU32, PxU32) { return PxI16(500); }, mainDiagonal);
        PxRigidStatic* floor = kit.physics->createRigidStatic(PxTransform(PxVec3(-20, 1, 0)));
        floor->createShape(PxHeightFieldGeometry(level, 0, 0.01f, 1.0f, 1.0f), *kit.material);
        level->release();
        kit.scene->addActor(*floor);
        kit.actors.push_back(floor);
        PxRigidDynamic* ball = kit.physics->createRigidDynamic(PxTransform(PxVec3(-18, 8, 2)));
        ball->createShape(PxSphereGeometry(0.25f), *kit.material);
        kit.scene->addActor(*ball);
        kit.actors.push_back(ball);
        kit.Step(kit.scene, 100);
        EXPECT_NEAR(1 + 5 + 0.25f, ball->getGlobalPose().p.y, 0.03f) << mainDiagonal;
        EXPECT_NEAR(-18.0f, ball->getGlobalPose().p.x, 1e-3f);
    }
}
