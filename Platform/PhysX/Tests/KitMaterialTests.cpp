// Materials at Bullet's contact points: each point carries the friction and restitution that the two
// materials' combine modes give, the higher mode of the two winning, with the static frictions where the
// bodies stick at the point and the dynamic ones where they slide.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxPhysics.h"
#include "PhysX/PxScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace kitmaterialtest
{
using namespace physx;

PxFilterFlags SolidShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                          PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    return PxFilterFlags();
}

// A kit foundation, physics and one scene with gravity whose pairs all collide.
struct KitWorld
{
    KitWorld()
    {
        foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = SolidShader;
        scene = physics->createScene(desc);
    }
    ~KitWorld()
    {
        scene->release();
        physics->release();
        foundation->release();
    }
    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxScene* scene = nullptr;
};

// The combined values Bullet holds at the points between the actor and anything else.
struct Combined
{
    int points = 0;
    float friction = -1.0f, restitution = -1.0f;
};

Combined PointsOf(PxScene& scene, const PxRigidActor& actor)
{
    Combined combined;
    btDispatcher& dispatcher = *static_cast<kit::Scene&>(scene).World().getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        const kit::ActorCore* a = kit::CoreOf(manifold.getBody0());
        const kit::ActorCore* b = kit::CoreOf(manifold.getBody1());
        if ((a == nullptr || &a->owner != &actor) && (b == nullptr || &b->owner != &actor))
            continue;
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            ++combined.points;
            combined.friction = manifold.getContactPoint(p).m_combinedFriction;
            combined.restitution = manifold.getContactPoint(p).m_combinedRestitution;
        }
    }
    return combined;
}

TEST(KitMaterialTest, ContactPointsCarryTheValuesTheCombineModesName)
{
    KitWorld world;
    PxPhysics* physics = world.physics;
    PxScene* scene = world.scene;

    PxMaterial* ground = physics->createMaterial(0.5f, 0.5f, 0.4f);
    PxMaterial* least = physics->createMaterial(0.2f, 0.2f, 0.1f);
    least->setFrictionCombineMode(PxCombineMode::eMIN);
    PxMaterial* most = physics->createMaterial(0.9f, 0.9f, 0.5f);
    most->setFrictionCombineMode(PxCombineMode::eMAX);
    most->setRestitutionCombineMode(PxCombineMode::eMULTIPLY);

    PxRigidStatic* box = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
    box->createShape(PxBoxGeometry(10, 1, 10), *ground);
    scene->addActor(*box);
    std::vector<PxRigidDynamic*> spheres;
    for (PxMaterial* material : {least, most})
    {
        PxRigidDynamic* sphere = physics->createRigidDynamic(PxTransform(PxVec3(spheres.empty() ? -3.0f : 3.0f, 0.6f, 0)));
        sphere->createShape(PxSphereGeometry(0.5f), *material);
        scene->addActor(*sphere);
        spheres.push_back(sphere);
    }
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    }

    const Combined minimum = PointsOf(*scene, *spheres[0]);
    ASSERT_GT(minimum.points, 0);
    EXPECT_FLOAT_EQ(0.2f, minimum.friction);
    // Restitution stays averaged: only the friction mode was set.
    EXPECT_FLOAT_EQ(0.25f, minimum.restitution);
    const Combined maximum = PointsOf(*scene, *spheres[1]);
    ASSERT_GT(maximum.points, 0);
    EXPECT_FLOAT_EQ(0.9f, maximum.friction);
    EXPECT_FLOAT_EQ(0.2f, maximum.restitution);

    for (PxRigidDynamic* sphere : spheres)
        sphere->release();
    box->release();
}

// A box at rest and a box sliding on the same ground, each material with a static friction apart from its
// dynamic one: the resting box's points carry the static values, the sliding box's the dynamic ones.
TEST(KitMaterialTest, RestingPointsCarryTheStaticFrictionAndSlidingPointsTheDynamicOne)
{
    KitWorld world;
    PxPhysics* physics = world.physics;
    PxScene* scene = world.scene;

    PxMaterial* ground = physics->createMaterial(0.8f, 0.2f, 0.0f);
    PxMaterial* boxes = physics->createMaterial(0.6f, 0.4f, 0.0f);
    PxRigidStatic* floor = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
    floor->createShape(PxBoxGeometry(50, 1, 50), *ground);
    scene->addActor(*floor);
    PxRigidDynamic* resting = physics->createRigidDynamic(PxTransform(PxVec3(-5, 0.5f, 0)));
    resting->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *boxes);
    scene->addActor(*resting);
    PxRigidDynamic* sliding = physics->createRigidDynamic(PxTransform(PxVec3(5, 0.5f, 0)));
    sliding->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *boxes);
    scene->addActor(*sliding);
    for (int i = 0; i < 10; ++i)
    {
        // Kept sliding: friction would otherwise bring it to rest.
        sliding->setLinearVelocity(PxVec3(4, sliding->getLinearVelocity().y, 0));
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    }

    const Combined atRest = PointsOf(*scene, *resting);
    ASSERT_GT(atRest.points, 0);
    EXPECT_FLOAT_EQ(0.7f, atRest.friction);
    const Combined moving = PointsOf(*scene, *sliding);
    ASSERT_GT(moving.points, 0);
    EXPECT_FLOAT_EQ(0.3f, moving.friction);

    resting->release();
    sliding->release();
    floor->release();
}
} // namespace kitmaterialtest
