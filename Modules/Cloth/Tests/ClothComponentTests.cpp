/*
 * Exercises the cloth component by itself: when it builds or drops its kit cloth, how mesh,
 * coefficients and settings reach that cloth, and what LateUpdate works out. No test here starts
 * the cloth job, so results are read straight after a setter, an enable or a LateUpdate.
 * Coefficients are edited while the component is disabled, because the enable that follows builds
 * the kit cloth from them. Where time matters, Frame moves the clock first and LateUpdate then
 * works with the new frame time.
 */
#include "Modules/Cloth/Tests/ClothTestSupport.h"

#include "PhysX/PxCloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using clothtest::ClothTest;

// The three cases share one log capture, so each counts its own message; a count of 1 also shows
// that the reason is not logged twice.
TEST_F(ClothTest, SetUpLogsWhyItMadeNoCloth)
{
    {
        SCOPED_TRACE("no renderer");
        GameObject& bare = MakeObject("Bare");
        Zorva::Cloth& cloth = AddComponent<Zorva::Cloth>(bare);
        EXPECT_EQ(1, m_Log->Count("Cannot initialize Cloth: Missing SkinnedMeshRenderer component"));
        EXPECT_EQ(nullptr, cloth.GetKitCloth());
    }
    {
        SCOPED_TRACE("zero scale");
        SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3), "Flat");
        renderer.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(0, 0, 0));
        Zorva::Cloth& cloth = AddCloth(renderer);
        EXPECT_EQ(1, m_Log->Count("Cannot initialise Cloth: scale is zero!"));
        EXPECT_EQ(nullptr, cloth.GetKitCloth());
    }
    {
        SCOPED_TRACE("every particle pinned");
        SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3), "Pinned");
        Zorva::Cloth& cloth = AddCloth(renderer);
        ASSERT_NE(nullptr, cloth.GetKitCloth()) << "unbounded new coefficients leave every particle free";
        // Disabling drops the kit cloth built a moment ago; with all nine distances at 0, the
        // enable below has to refuse to build another.
        cloth.SetEnabled(false);
        for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
            c.maxDistance = 0.0f;
        cloth.SetEnabled(true);
        EXPECT_EQ(1, m_Log->Count("All cloth particles are fixed so the Cloth component is not initialized"));
        EXPECT_EQ(nullptr, cloth.GetKitCloth());
    }
}

TEST_F(ClothTest, ADegenerateTriangleGivesItsPlaceToTheLast)
{
    struct Case
    {
        std::vector<uint32_t> in, out;
    };
    // In the first case {3, 3, 4} repeats an index, so the last triangle {8, 9, 10} takes its
    // place and the list shrinks by three. Triangle order is therefore not kept. In the second
    // case {8, 8, 8} moves into the gap, is degenerate too, and gives way to {5, 6, 7}. A list
    // with nothing valid ends up empty.
    const Case cases[] = {
        {{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 8, 9, 10, 5, 6, 7}},
        // The triangle moved in is examined again.
        {{0, 1, 2, 4, 3, 4, 5, 6, 7, 8, 8, 8}, {0, 1, 2, 5, 6, 7}},
        {{1, 1, 2}, {}},
        {{0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.assign(c.in.data(), c.in.data() + c.in.size());
        Zorva::Cloth::RemoveDegenerateTriangles(indices);
        EXPECT_EQ(c.out, std::vector<uint32_t>(indices.begin(), indices.end()));
    }
}

TEST_F(ClothTest, AMeshOfAnotherVertexCountEmptiesTheCoefficientsAndRebuilds)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
    Zorva::Cloth& cloth = AddCloth(renderer);
    PinTopRow(cloth, 3, 0.5f);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(9u, cloth.GetParticleCount());
    EXPECT_TRUE(cloth.HasPinnedParticles());

    // Going from 3 × 3 to 4 × 4 vertices leaves nine coefficients that match no vertex of the new
    // mesh. They are replaced by sixteen unbounded ones rather than stretched or partly kept, and
    // the rebuild happens within SetMesh, without a disable and enable.
    renderer.SetMesh(&Flag(4));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(16u, cloth.GetParticleCount());
    ASSERT_EQ(16u, cloth.GetCoefficients().size());
    for (const ClothConstrainCoefficients& c : cloth.GetCoefficients())
        EXPECT_EQ(clothtest::kUnbounded, c.maxDistance) << "the old pins are gone";
    EXPECT_FALSE(cloth.HasPinnedParticles());
    EXPECT_EQ(&cloth, renderer.GetCloth());
}

TEST_F(ClothTest, WeldingSharesParticlesAndNormalsFaceTheTriangles)
{
    // Two quads side by side, each with its own copy of the shared edge's two vertices.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Meshes.push_back(mesh);
    // Vertices 4 and 6 repeat the positions of 1 and 3, so eight vertices weld into six particles.
    // The vertex count stays at eight, since the renderer still needs one output per mesh vertex.
    const Vector3f positions[8] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0},
                                   {1, 0, 0}, {2, 0, 0}, {1, -1, 0}, {2, -1, 0}};
    mesh->SetVertices(positions, 8);
    const uint32_t indices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles);
    Zorva::Cloth& cloth = AddCloth(FlagRenderer(*mesh));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(6u, cloth.GetParticleCount());
    EXPECT_EQ(8u, cloth.GetVertexCount());
    for (const Vector3f& n : cloth.GetParticleNormals())
    {
        EXPECT_FLOAT_EQ(0.0f, n.x);
        // For triangle 0, 1, 2 the edges are (1, 0, 0) and (0, -1, 0), whose cross product is (0,
        // 0, -1). The mesh is given no normals, so this direction can come from the index order
        // alone.
        EXPECT_FLOAT_EQ(-1.0f, n.z) << "clockwise seen from -z";
    }
}

TEST_F(ClothTest, SettingsAreStoredClampedAsTheyAreApplied)
{
    Zorva::Cloth& cloth = AddCloth(FlagRenderer(Flag(3)));
    struct Case
    {
        float stretching, solver, sleep;
        float stretchingKept, solverKept, sleepKept;
    };
    // The first row lies outside the ranges and lands on the nearest bound: stretching 2 becomes
    // 1, solver frequency 0 becomes 1, sleep threshold -1 becomes 0. The second row is in range
    // and stays as it is. NaN ends at the lower bound of each setting, unlike the acceleration
    // checked further down, where it goes to the top.
    const Case cases[] = {{2.0f, 0.0f, -1.0f, 1.0f, 1.0f, 0.0f},
                          {0.25f, 60.0f, 0.5f, 0.25f, 60.0f, 0.5f},
                          {NAN, NAN, NAN, 0.0f, 1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        cloth.SetStretchingStiffness(c.stretching);
        cloth.SetSolverFrequency(c.solver);
        cloth.SetSleepThreshold(c.sleep);
        cloth.ApplyClothSettings();
        EXPECT_EQ(c.stretchingKept, cloth.GetStretchingStiffness());
        EXPECT_EQ(c.solverKept, cloth.GetSolverFrequency());
        EXPECT_EQ(c.sleepKept, cloth.GetSleepThreshold());
        ASSERT_NE(nullptr, cloth.GetKitCloth());
        // The kit has to hold the clamped value as well, not just the component's getter.
        EXPECT_EQ(c.stretchingKept,
                  cloth.GetKitCloth()->getStretchConfig(physx::PxClothFabricPhaseType::eHORIZONTAL).stiffness);
    }
    // A non-finite external acceleration is brought into the float range, NaN to the top.
    cloth.SetExternalAcceleration(Vector3f(NAN, -INFINITY, 2.0f));
    cloth.CheckConsistency();
    EXPECT_EQ(Vector3f(3.4028235e38f, -3.4028235e38f, 2.0f), cloth.GetExternalAcceleration());
}

TEST_F(ClothTest, RandomAccelerationVariesAlongItsOwnAxisOnly)
{
    Zorva::Cloth& cloth = AddCloth(FlagRenderer(Flag(3)));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    cloth.SetExternalAcceleration(Vector3f(0, 2, 3));
    cloth.SetRandomAcceleration(Vector3f(1, 0, 0));
    // Both start at the opposite end of the range, so the first sample replaces them. Reaching
    // beyond -0.5 and 0.5 within 200 frames shows that the value is drawn anew and in both
    // directions, not merely kept in range.
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 200; ++i)
    {
        Frame(0.02);
        cloth.LateUpdate();
        const physx::PxVec3 a = cloth.GetKitCloth()->getExternalAcceleration();
        ASSERT_GT(a.x, -1.0f);
        ASSERT_LE(a.x, 1.0f);
        // Compared exactly: a random part of 0 on y and z must add nothing at all to the constant
        // 2 and 3.
        ASSERT_EQ(2.0f, a.y);
        ASSERT_EQ(3.0f, a.z);
        lowest = std::min(lowest, a.x);
        highest = std::max(highest, a.x);
    }
    EXPECT_LT(lowest, -0.5f);
    EXPECT_GT(highest, 0.5f);
}

TEST_F(ClothTest, OnlyAClothWithPinsFeelsItsRootMove)
{
    for (bool pinned : {false, true})
    {
        SCOPED_TRACE(pinned ? "pinned" : "free");
        SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
        Zorva::Cloth& cloth = AddCloth(renderer);
        if (pinned)
            PinTopRow(cloth, 3, 0.5f);
        ASSERT_NE(nullptr, cloth.GetKitCloth());
        cloth.SetWorldVelocityScale(2.0f);
        // The first LateUpdate runs before the object moves, so the second one sees a single move
        // of 1 over 0.25 s.
        Frame(0.25);
        cloth.LateUpdate();
        renderer.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1, 0, 0));
        Frame(0.25);
        cloth.LateUpdate();
        const physx::PxVec3 a = cloth.GetKitCloth()->getExternalAcceleration();
        // Moving by +1 in 0.25 s is a velocity of -4 in the drag term: -4 × 4 × scale 2.
        EXPECT_FLOAT_EQ(pinned ? -32.0f : 0.0f, a.x);
    }
}

TEST_F(ClothTest, TheBlendWeightRampsOverATenthOfASecondAfterEnabling)
{
    Zorva::Cloth& cloth = AddCloth(FlagRenderer(Flag(3)));
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    EXPECT_EQ(0.0f, cloth.GetBlendWeight());
    EXPECT_TRUE(cloth.GetTeleportAtNextFrame());
    // Each frame adds 0.05 / 0.1 = 0.5 to the weight; the third would reach 1.5 and shows that it
    // stops at 1.
    for (float expected : {0.5f, 1.0f, 1.0f})
    {
        Frame(0.05);
        cloth.LateUpdate();
        EXPECT_NEAR(expected, cloth.GetBlendWeight(), 1e-5f);
    }
}

TEST_F(ClothTest, ADisabledClothLetsGoOfItsKitClothAndItsRenderer)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
    Zorva::Cloth& cloth = AddCloth(renderer);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(&cloth, renderer.GetCloth());
    // The scene pointer is taken before the disable and used after it. That works because an empty
    // scene stays until a cloth job finds it so, and no job runs here.
    physx::PxScene* scene = GetICloth()->GetClothScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(1u, scene->getNbActors(physx::PxActorTypeFlags(physx::PxActorTypeFlag::eCLOTH)));
    cloth.SetEnabled(false);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(nullptr, renderer.GetCloth());
    EXPECT_EQ(0u, scene->getNbActors(physx::PxActorTypeFlags(physx::PxActorTypeFlag::eCLOTH)));
    EXPECT_TRUE(cloth.IsPutToSleep()) << "the sleep request of a disabled cloth is kept for its next creation";
}
} // namespace
