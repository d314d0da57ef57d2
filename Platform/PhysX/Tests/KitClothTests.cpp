/*
 * Steps small square cloth grids through a ClothKit and checks particle positions, world bounds,
 * sleep and the cooking of fabrics. The simulating tests build a Grid, have kit.Make turn it into
 * an actor, change that actor, run kit.Step and read the result with kit.Particles. Particle data
 * is in the cloth's local frame, so a cloth's pose shows in its world bounds and not in its
 * particles. Settings have to be in place before the steps that are meant to feel them.
 */
#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxCloth.h"
#include "PhysX/PxPhysics.h"
#include "Platform/PhysX/Tests/KitClothSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace physx;

namespace
{
using namespace kit_cloth_support;

TEST(KitClothTest, APinnedFlagHangsOnItsTargetsWithinItsMotionConstraintsAndSags)
{
    ClothKit kit;
    const Grid grid(10, 0.1f, true, true);
    PxCloth* cloth = kit.Make(grid);
    ASSERT_NE(nullptr, cloth);
    // The flag is blown flat to the side at the start, so gravity has work to do.
    std::vector<PxClothParticle> sideways = grid.particles;
    for (PxClothParticle& p : sideways)
        if (p.invWeight > 0)
            p.pos = PxVec3(p.pos.x, 0, -p.pos.y);
    // The same array serves as current and previous positions. A particle's velocity comes from
    // the difference of the two, so the flag starts at rest.
    cloth->setParticles(sideways.data(), sideways.data());
    std::vector<PxClothParticleMotionConstraint> motion(grid.particles.size());
    for (size_t i = 0; i < motion.size(); ++i)
    {
        motion[i].pos = grid.particles[i].pos;
        // Radius 0 leaves a pinned particle no room, while a free one may stray 0.95 from its
        // hanging place.
        motion[i].radius = grid.particles[i].invWeight > 0 ? 0.95f : 0.0f;
    }
    cloth->setMotionConstraints(motion.data());
    kit.Step(100);

    const std::vector<PxClothParticle> after = kit.Particles(*cloth);
    for (size_t i = 0; i < after.size(); ++i)
    {
        if (grid.particles[i].invWeight == 0)
        {
            EXPECT_EQ(0, std::memcmp(&after[i].pos, &grid.particles[i].pos, sizeof(PxVec3))) << "pinned particle " << i;
        }
        EXPECT_LE(Distance(after[i].pos, motion[i].pos), motion[i].radius + 1e-5f) << "particle " << i;
    }
    // The free edge came down from y 0 to below the middle of the hanging flag.
    for (int c = 0; c < grid.side; ++c)
        EXPECT_LT(after[size_t(9 * grid.side + c)].pos.y, -0.5f) << "column " << c;
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    EXPECT_NEAR(0.0f, bounds.maximum.y, 1e-6f);
}

TEST(KitClothTest, ACollisionSphereStopsItsOwnClothAlone)
{
    ClothKit kit;
    const Grid grid(12, 0.1f, false, false);
    const PxTransform beside(PxVec3(5, 0, 0));
    PxCloth* first = kit.Make(grid);
    PxCloth* second = kit.Make(grid, beside);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2u, kit.scene->getNbActors(PxActorTypeFlags(PxActorTypeFlag::eCLOTH)));
    // A ball under the middle of the first cloth, and a capsule pair that only names the first's spheres.
    const PxClothCollisionSphere spheres[2] = {{PxVec3(0.55f, -0.4f, 0.55f), 0.3f}, {PxVec3(0.55f, -0.4f, 0.9f), 0.2f}};
    // Spheres are in the cloth's local frame: 12 particles spaced 0.1 span 0 to 1.1, so 0.55 is
    // the middle. The capsule names its spheres by index, hence they are set first.
    first->setCollisionSpheres(spheres, 2);
    first->addCollisionCapsule(0, 1);
    kit.Step(50);

    const std::vector<PxClothParticle> a = kit.Particles(*first), b = kit.Particles(*second);
    float deepestB = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_GE(Distance(a[i].pos, spheres[0].pos), spheres[0].radius - 1e-4f) << "particle " << i;
        deepestB = std::min(deepestB, b[i].pos.y);
    }
    EXPECT_LT(deepestB, -1.0f) << "the second cloth falls through where the first one's sphere is";
    float lowestA = 0;
    for (const PxClothParticle& p : a)
        lowestA = std::min(lowestA, p.pos.y);
    EXPECT_LT(lowestA, -1.0f) << "the edges of the first cloth still fall past the ball";
    const PxBounds3 bounds = second->getWorldBounds(1.0f);
    EXPECT_GT(bounds.minimum.x, 4.9f) << "world bounds sit at the cloth's pose";
}

TEST(KitClothTest, CookingRefusesBadMeshesAndTethersReachThePins)
{
    ClothKit kit;
    Grid grid(4, 0.1f, true, true);
    PxClothFabric* fabric = PxClothFabricCreate(*kit.physics, grid.Desc(), PxVec3(0, -1, 0), true);
    ASSERT_NE(nullptr, fabric);
    // 16 particles less the 4 pinned ones.
    EXPECT_EQ(12u, fabric->getNbTethers()) << "one per free particle";
    // 12 edges along the rows, 12 across them and 9 diagonals.
    EXPECT_EQ(33u, fabric->getNbEdges());
    fabric->release();

    Grid broken = grid;
    // Valid indices are 0 to 15, so 16 is one past the last particle.
    broken.triangles[4] = 16;
    EXPECT_EQ(nullptr, PxClothFabricCreate(*kit.physics, broken.Desc(), PxVec3(0, -1, 0), true));
    // Entries 3 to 5 are the second triangle; two equal corners leave it without area.
    broken.triangles[4] = broken.triangles[3];
    EXPECT_EQ(nullptr, PxClothFabricCreate(*kit.physics, broken.Desc(), PxVec3(0, -1, 0), true));
}

TEST(KitClothTest, AStillClothSleepsAndWakesAndARigidSceneRefusesIt)
{
    ClothKit kit;
    const Grid grid(5, 0.1f, true, true);
    PxCloth* cloth = kit.Make(grid);
    ASSERT_NE(nullptr, cloth);
    // Without gravity nothing pulls at the hanging flag, so its speed stays under the sleep
    // threshold set next.
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cloth->setSleepLinearVelocity(0.01f);
    kit.Step(10);
    EXPECT_FALSE(cloth->isSleeping());
    kit.Step(20);
    EXPECT_TRUE(cloth->isSleeping());
    cloth->wakeUp();
    EXPECT_FALSE(cloth->isSleeping());
    cloth->setSleepLinearVelocity(0);
    cloth->setExternalAcceleration(PxVec3(5, 0, 0));
    kit.Step(10);
    // Particle 20 (4 * 5) starts the last row, the free edge.
    EXPECT_GT(kit.Particles(*cloth)[20].pos.x, 0.005f) << "awake again, it takes its acceleration";

    PxSceneDesc desc(kit.physics->getTolerancesScale());
    desc.filterShader = ClothTestShader;
    PxScene* rigid = kit.physics->createScene(desc);
    ASSERT_NE(nullptr, rigid);
    rigid->addActor(*cloth);
    // The call must leave the cloth where it was, in the kit's scene.
    EXPECT_EQ(kit.scene, cloth->getScene());
    rigid->release();
}
} // namespace
