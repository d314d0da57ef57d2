// What the cloth's collision and stiffness settings do to the simulation: cloths kept apart by the scene's
// inter-collision settings, self-collision narrowed to the chosen particles, and each of the other settings
// against the same cloth without it.

#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxCloth.h"
#include "PhysX/PxPhysics.h"
#include "Platform/PhysX/Tests/KitClothSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace kit_cloth_support;

// A flat grid, every particle pinned.
Grid PinnedSheet(int side, float spacing)
{
    Grid sheet(side, spacing, false, false);
    for (PxClothParticle& p : sheet.particles)
        p.invWeight = 0;
    return sheet;
}

float LowestY(const std::vector<PxClothParticle>& particles)
{
    float lowest = 1e30f;
    for (const PxClothParticle& p : particles)
        lowest = std::min(lowest, p.pos.y);
    return lowest;
}

TEST(KitClothCollisionTest, ClothsMeetByTheSceneSettingsAloneNotByCollidingWithThemselves)
{
    struct Case
    {
        const char* name;
        float interDistance;
        float interStiffness;
        float selfDistance;
        bool apart;
    };
    const Case cases[] = {
        {"inter-collision, neither cloth colliding with itself", 0.1f, 1.0f, 0.0f, true},
        {"no inter-collision distance, both colliding with themselves", 0.0f, 1.0f, 0.05f, false},
        {"no inter-collision stiffness", 0.1f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClothKit kit;
        kit.scene->setClothInterCollisionDistance(c.interDistance);
        kit.scene->setClothInterCollisionStiffness(c.interStiffness);
        // A pinned sheet, and a small free cloth dropped onto its middle from 0.4 above.
        PxCloth* floor = kit.Make(PinnedSheet(11, 0.1f));
        PxCloth* falling = kit.Make(Grid(5, 0.1f, false, false), PxTransform(PxVec3(0.3f, 0.4f, 0.3f)));
        ASSERT_NE(nullptr, floor);
        ASSERT_NE(nullptr, falling);
        for (PxCloth* cloth : {floor, falling})
        {
            cloth->setSelfCollisionDistance(c.selfDistance);
            cloth->setSelfCollisionStiffness(1.0f);
        }
        float lowest = 1e30f;
        for (int i = 0; i < 60; ++i)
        {
            kit.Step(1);
            lowest = std::min(lowest, LowestY(kit.Particles(*falling)) + 0.4f);
        }
        if (c.apart)
        {
            EXPECT_GT(lowest, 0.05f) << "the falling cloth rests on the sheet, its distance above it";
            EXPECT_GT(LowestY(kit.Particles(*falling)) + 0.4f, 0.05f);
        }
        else
            EXPECT_LT(lowest, -0.5f) << "the falling cloth passes through the sheet";
    }
}

TEST(KitClothCollisionTest, AParticleLeftOutOfTheSelfCollisionIndicesPassesThroughItsOwnCloth)
{
    // A pinned sheet with one free particle of the same cloth above one of its gaps; the particle is in no
    // triangle, so only self-collision can stop it.
    const Grid sheet = PinnedSheet(7, 0.1f);
    const PxU32 dropped = PxU32(sheet.particles.size());
    std::vector<PxU32> everyParticle, sheetOnly;
    for (PxU32 i = 0; i <= dropped; ++i)
    {
        everyParticle.push_back(i);
        if (i != dropped)
            sheetOnly.push_back(i);
    }
    struct Case
    {
        const char* name;
        const std::vector<PxU32>* indices;
        bool stopped;
    };
    const std::vector<PxU32> none;
    const Case cases[] = {
        {"no list: every particle collides", &none, true},
        {"a list naming the particle", &everyParticle, true},
        {"a list leaving the particle out", &sheetOnly, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClothKit kit;
        Grid grid = sheet;
        grid.particles.push_back(PxClothParticle(PxVec3(0.35f, 0.3f, 0.35f), 1.0f));
        PxCloth* cloth = kit.Make(grid);
        ASSERT_NE(nullptr, cloth);
        cloth->setSelfCollisionDistance(0.12f);
        cloth->setSelfCollisionStiffness(1.0f);
        cloth->setSelfCollisionIndices(c.indices->data(), PxU32(c.indices->size()));
        EXPECT_EQ(PxU32(c.indices->size()), cloth->getNbSelfCollisionIndices());
        kit.Step(50);
        const float y = kit.Particles(*cloth)[dropped].pos.y;
        if (c.stopped)
            EXPECT_GT(y, 0.05f) << "the particle rests on the sheet";
        else
            EXPECT_LT(y, -0.5f) << "the particle falls through the sheet";
    }
}

// ---- each setting against the same cloth without it: the measure is one the setting raises

// A one-metre square of two triangles falling onto a ball under the first triangle's centroid: how far the
// centroid stays outside the ball at its deepest (below 0 inside it).
float CentroidClearance(bool virtualParticles)
{
    ClothKit kit;
    const Grid grid(2, 1.0f, false, false);
    PxCloth* cloth = kit.Make(grid);
    const PxClothCollisionSphere ball = {PxVec3(1.0f / 3, -0.5f, 1.0f / 3), 0.3f};
    cloth->setCollisionSpheres(&ball, 1);
    const PxU32 indices[8] = {0, 2, 1, 0, 1, 2, 3, 0};
    const PxVec3 weights[1] = {PxVec3(1.0f / 3, 1.0f / 3, 1.0f / 3)};
    cloth->setVirtualParticles(virtualParticles ? 2 : 0, indices, 1, weights);
    float clearance = 1e30f;
    for (int i = 0; i < 25; ++i)
    {
        kit.Step(1);
        const std::vector<PxClothParticle> p = kit.Particles(*cloth);
        const PxVec3 centroid = (p[0].pos + p[2].pos + p[1].pos) * (1.0f / 3);
        clearance = std::min(clearance, Distance(centroid, ball.pos) - ball.radius);
    }
    return clearance;
}

// A hanging flag of weak links (stretch stiffness 0.3, no tethers): how high its hem hangs after a second.
float HemHeight(bool highStiffnessFrequency)
{
    ClothKit kit;
    PxCloth* cloth = kit.Make(Grid(6, 0.1f, true, true));
    PxClothStretchConfig weak;
    weak.stiffness = 0.3f;
    cloth->setStretchConfig(PxClothFabricPhaseType::eVERTICAL, weak);
    cloth->setStretchConfig(PxClothFabricPhaseType::eHORIZONTAL, weak);
    PxClothTetherConfig noTethers;
    noTethers.stiffness = 0;
    cloth->setTetherConfig(noTethers);
    cloth->setStiffnessFrequency(highStiffnessFrequency ? 100.0f : 1.0f);
    kit.Step(50);
    return LowestY(kit.Particles(*cloth));
}

// A strip lying on top of a ball, most of it on the +x side, sliding off that way: how little it slid.
float HeldOnTheBall(bool massScale)
{
    ClothKit kit;
    Grid grid(5, 0.1f, false, false);
    for (PxClothParticle& p : grid.particles)
        p.pos = PxVec3(p.pos.x - 0.1f, p.pos.y, p.pos.z - 0.2f);
    PxCloth* cloth = kit.Make(grid);
    const PxClothCollisionSphere ball = {PxVec3(0, -0.5f, 0), 0.5f};
    cloth->setCollisionSpheres(&ball, 1);
    cloth->setCollisionMassScale(massScale ? 20.0f : 0.0f);
    kit.Step(25);
    float meanX = 0;
    for (const PxClothParticle& p : kit.Particles(*cloth))
        meanX += p.pos.x / float(grid.particles.size());
    return -meanX;
}

// A small cloth thrown down at 30 m/s onto a ball under each particle, 0.2 below: how high it stopped.
float StoppedAbove(bool swept)
{
    ClothKit kit;
    const Grid grid(2, 0.2f, false, false);
    PxCloth* cloth = kit.Make(grid);
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    std::vector<PxClothCollisionSphere> balls;
    for (const PxClothParticle& p : grid.particles)
        balls.push_back({p.pos + PxVec3(0, -0.3f, 0), 0.1f});
    cloth->setCollisionSpheres(balls.data(), PxU32(balls.size()));
    cloth->setClothFlag(PxClothFlag::eSWEPT_CONTACT, swept);
    // A first step fixes the step length the previous particles are read over.
    kit.Step(1);
    std::vector<PxClothParticle> previous = grid.particles;
    for (PxClothParticle& p : previous)
        p.pos.y += 0.6f;
    cloth->setParticles(grid.particles.data(), previous.data());
    kit.Step(3);
    return LowestY(kit.Particles(*cloth));
}

// A free cloth without gravity whose frame turns a quarter round about y over ten steps: how far round its
// first particle went.
float TurnedAngle(bool carried)
{
    ClothKit kit;
    Grid grid(3, 0.1f, false, false);
    for (PxClothParticle& p : grid.particles)
        p.pos = PxVec3(p.pos.x + 0.2f, 0, p.pos.z - 0.1f);
    PxCloth* cloth = kit.Make(grid);
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cloth->setAngularInertiaScale(carried ? PxVec3(0, 0, 0) : PxVec3(1, 1, 1));
    for (int i = 1; i <= 10; ++i)
    {
        const float angle = 0.5f * 3.14159265f * float(i) / 10 * 0.5f;
        cloth->setTargetPose(PxTransform(PxVec3(0, 0, 0), PxQuat(0, std::sin(angle), 0, std::cos(angle))));
        kit.Step(1);
    }
    const PxVec3 first = kit.Particles(*cloth)[4].pos;
    return std::atan2(-first.z, first.x);
}

TEST(KitClothCollisionTest, EachSettingChangesTheSimulationItsWay)
{
    struct Case
    {
        const char* name;
        std::function<float(bool)> measure;
        float atLeast;
    };
    const Case cases[] = {
        {"virtual particles keep the triangle's middle out of a ball its corners miss", CentroidClearance, 0.15f},
        {"a higher stiffness frequency makes weak links stiffer at the same solver frequency", HemHeight, 1.0f},
        {"the collision mass scale keeps the particles on a ball from sliding off", HeldOnTheBall, 0.04f},
        {"swept contact stops a cloth that would cross its balls within a step", StoppedAbove, 1.0f},
        {"an angular inertia scale of 0 turns the particles with their frame", TurnedAngle, 1.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float with = c.measure(true), without = c.measure(false);
        EXPECT_GT(with - without, c.atLeast) << "with " << with << ", without " << without;
    }
}
} // namespace
