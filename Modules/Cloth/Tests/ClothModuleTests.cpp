/*
 * Runs cloths through the module's whole frame and checks the shared scene, the step length and
 * the vertices that come back. A test frame moves the clock with Frame, calls LateUpdate where the
 * blend weight or root motion matters, then BeginClothUpdate to schedule the job and
 * FinishClothUpdate to wait for it; only after that are the frame record, the renderer output and
 * the kit's particles read. The scene is shared by all cloths and is released by a job that finds
 * none, so several tests follow its lifetime as well as the cloth's.
 */
#include "Modules/Cloth/Tests/ClothTestSupport.h"

#include "PhysX/PxCloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using clothtest::ClothTest;

// Counts cloth actors alone, so other kinds of actor in the scene would not change the result.
physx::PxU32 ClothActors(physx::PxScene& scene)
{
    return scene.getNbActors(physx::PxActorTypeFlags(physx::PxActorTypeFlag::eCLOTH));
}

// A cloth's renderer output as positions, one per vertex.
std::vector<Vector3f> Output(SkinnedMeshRenderer& renderer)
{
    // The output is raw bytes laid out like the mesh's vertex stream 0, with the position first in
    // each stride. Copying with memcpy avoids reading the bytes through a Vector3f pointer. An
    // empty output gives an empty vector, so check the size before indexing.
    const dynamic_array<uint8_t>& bytes = renderer.GetClothOutput();
    const size_t stride = renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride;
    std::vector<Vector3f> out(bytes.size() / stride);
    for (size_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], bytes.data() + i * stride, sizeof(Vector3f));
    return out;
}

TEST_F(ClothTest, TheModuleIsPublishedAndItsSceneTakesTheClothGravity)
{
    ICloth* module = GetICloth();
    ASSERT_NE(nullptr, module);
    Manager().SetClothGravity(Vector3f(0, -3, 0));
    physx::PxScene* scene = module->GetClothScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(-3.0f, scene->getGravity().y);
    Manager().SetClothInterCollisionDistance(0.25f);
    EXPECT_EQ(0.25f, module->GetInterCollisionDistance());
}

TEST_F(ClothTest, TheStepTakesTheSmoothedFrameTime)
{
    Zorva::Cloth& cloth = AddCloth(FlagRenderer(Flag(3)));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    struct Case
    {
        double frame;
        float step;
    };
    // The smoothed time starts at 0 after the fixture's reset, and the first frame is then taken
    // whole. Later frames move it 0.7 of the way to the new time: 0.02 + 0.7 × 0.01 = 0.027, then
    // 0.027 + 0.7 × 0.003 = 0.0291. The order of the cases matters, as each builds on the one
    // before.
    for (const Case& c : {Case{0.02, 0.02f}, Case{0.03, 0.027f}, Case{0.03, 0.0291f}})
    {
        Frame(c.frame);
        BeginClothUpdate();
        FinishClothUpdate();
        EXPECT_NEAR(c.step, GetClothFrameRecord().lastStep, 1e-6f);
        EXPECT_EQ(1u, GetClothFrameRecord().writtenBack);
    }
}

TEST_F(ClothTest, AJobWithoutClothsReleasesTheSceneAndALaterClothMakesItAgain)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
    Zorva::Cloth& cloth = AddCloth(renderer);
    ASSERT_NE(nullptr, GetClothSceneIfExists());
    // A cloth whose particles are all pinned keeps its renderer listed but has no kit cloth.
    cloth.SetEnabled(false);
    for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
        c.maxDistance = 0.0f;
    cloth.SetEnabled(true);
    ASSERT_EQ(nullptr, cloth.GetKitCloth());
    ASSERT_NE(nullptr, GetClothSceneIfExists()) << "the scene stays until a job finds it empty";
    Frame(0.02);
    BeginClothUpdate();
    FinishClothUpdate();
    EXPECT_EQ(nullptr, GetClothSceneIfExists());

    // Set while no scene exists, so the new scene can only get this gravity from the stored
    // setting when it is made. The pointers are not compared, because a new scene may be given the
    // old one's address.
    Manager().SetClothGravity(Vector3f(1, -2, 0));
    PinTopRow(cloth, 3, 0.5f);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    physx::PxScene* again = GetClothSceneIfExists();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1.0f, again->getGravity().x);
    EXPECT_EQ(-2.0f, again->getGravity().y);
    EXPECT_EQ(1u, ClothActors(*again));
}

TEST_F(ClothTest, UnboundedParticlesAtFullWeightLoseTheirMotionConstraints)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
    Zorva::Cloth& cloth = AddCloth(renderer);
    PinTopRow(cloth, 3, 0.5f);
    // A frame of 0.1 s completes the blend ramp in one LateUpdate, which puts the weight at 1
    // before the job runs.
    Frame(0.1);
    cloth.LateUpdate();
    ASSERT_EQ(1.0f, cloth.GetBlendWeight());
    BeginClothUpdate();
    FinishClothUpdate();
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // One constraint per particle, the three pinned ones included, as long as the distances are
    // bounded.
    EXPECT_EQ(9u, cloth.GetKitCloth()->getNbMotionConstraints());

    // Changed on the live cloth, without a disable and enable: the next job has to notice the new
    // distances by itself.
    for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
        c.maxDistance = clothtest::kUnbounded;
    Frame(0.02);
    BeginClothUpdate();
    FinishClothUpdate();
    EXPECT_EQ(0u, cloth.GetKitCloth()->getNbMotionConstraints());
}

TEST_F(ClothTest, AtHalfWeightAWrittenBackVertexLiesHalfwayToItsSkinnedPosition)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
    Zorva::Cloth& cloth = AddCloth(renderer);
    PinTopRow(cloth, 3, 1.0f);
    Frame(0.05);
    cloth.LateUpdate();
    ASSERT_NEAR(0.5f, cloth.GetBlendWeight(), 1e-6f);
    // The first hand-over teleports the particles onto the skin; the second one moves the skin alone.
    std::vector<Vector3f> skinned(9);
    for (int i = 0; i < 9; ++i)
        skinned[size_t(i)] = Vector3f((i % 3) * 0.1f, -(i / 3) * 0.1f, 0);
    GetICloth()->SetSkinnedVertices(cloth, skinned.data(), nullptr, nullptr, sizeof(Vector3f), 9, false);
    std::vector<Vector3f> moved = skinned;
    for (Vector3f& v : moved)
        v.x += 0.2f;
    // The array goes in as const data, yet the blended result is written back into it, which is
    // why `moved` is what gets checked. Vertex 4 has its particle at x 0.1 and its skin at 0.3, so
    // half weight puts it at 0.2.
    GetICloth()->SetSkinnedVertices(cloth, moved.data(), nullptr, nullptr, sizeof(Vector3f), 9, true);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(skinned[size_t(i)].x + 0.1f, moved[size_t(i)].x, 1e-6f);
        EXPECT_NEAR(skinned[size_t(i)].y, moved[size_t(i)].y, 1e-6f);
    }
}

TEST_F(ClothTest, ZeroTimeOrAStoppedWorldHandsOverAndWritesBackWithoutStepping)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(4, 0.1f, true));
    Zorva::Cloth& cloth = AddCloth(renderer);
    PinTopRow(cloth, 4, 1.0f);
    Frame(0.1);
    cloth.LateUpdate();
    ASSERT_EQ(1.0f, cloth.GetBlendWeight()) << "written-back vertices are the simulated ones alone";
    struct Case
    {
        const char* name;
        float timeScale;
        bool playing;
    };
    for (const Case& c : {Case{"zero delta time", 0.0f, true}, Case{"not playing", 1.0f, false}})
    {
        SCOPED_TRACE(c.name);
        SetIsWorldPlaying(c.playing);
        m_Time->SetTimeScale(c.timeScale);
        Frame(0.02);
        // Makes sure the two cases differ: the second has a non-zero frame time, so only the
        // stopped world can hold back its step.
        ASSERT_EQ(c.timeScale == 0.0f, m_Time->GetDeltaTime() == 0.0f);
        BeginClothUpdate();
        FinishClothUpdate();
        EXPECT_EQ(0.0f, GetClothFrameRecord().lastStep);
        EXPECT_EQ(1u, GetClothFrameRecord().writtenBack);
        // Nothing moved: the written-back vertices are the skinned ones.
        const std::vector<Vector3f> out = Output(renderer);
        ASSERT_EQ(16u, out.size());
        // Vertex 15 is row 3, column 3, a corner far from the pinned row that would sag if a step
        // had been taken. The flat flag lies at y 0, so the comparison can be exact.
        EXPECT_EQ(0.0f, out[15].y);
    }
    SetIsWorldPlaying(true);
    m_Time->SetTimeScale(1.0f);
    for (int i = 0; i < 30; ++i)
    {
        Frame(0.02);
        BeginClothUpdate();
        FinishClothUpdate();
    }
    EXPECT_GT(GetClothFrameRecord().lastStep, 0.0f);
    EXPECT_LT(Output(renderer)[15].y, -0.05f) << "stepping again, the free corner falls";
    ASSERT_NE(nullptr, cloth.GetKitCloth());
}

TEST_F(ClothTest, ThreeHundredClothsTakeATemporaryActorList)
{
    Mesh& mesh = Flag(2);
    for (int i = 0; i < 300; ++i)
    {
        Zorva::Cloth& cloth = AddCloth(FlagRenderer(mesh, "Small"));
        ASSERT_NE(nullptr, cloth.GetKitCloth());
        // A lone cloth fits the actor list on the stack; this frame gives the contrast for the 300
        // below. The test does not fix the number at which the job changes over.
        if (i == 0)
        {
            Frame(0.02);
            BeginClothUpdate();
            FinishClothUpdate();
            EXPECT_FALSE(GetClothFrameRecord().actorListAllocated);
        }
    }
    Frame(0.02);
    BeginClothUpdate();
    FinishClothUpdate();
    EXPECT_TRUE(GetClothFrameRecord().actorListAllocated);
    EXPECT_EQ(300u, GetClothFrameRecord().writtenBack);
}
} // namespace

namespace
{
using clothtest::ClothTest;

// A level flag pinned along row 0 swings down through the module's frames, every frame within its reach and on
// its pins; a sphere in its way belongs to the first of two cloths in the same place.
TEST_F(ClothTest, AFlagHangsOnItsPinsWithinItsReachAndOnlyItsOwnSphereHoldsItBack)
{
    constexpr int kSide = 10;
    // Nine gaps of 2/9 make the flag 2 units wide and long, which puts the ball at x 1 under its
    // middle. Hanging straight down, the free edge is about 2.83 from its rest position, so a
    // reach of 4 leaves room for the swing.
    constexpr float kSpacing = 2.0f / 9.0f, kReach = 4.0f;
    const Vector3f ballCentre(1.0f, -1.2f, 0.3f);
    constexpr float kRadius = 0.35f;
    GameObject& ball = MakeObject("Ball");
    ball.GetTransformPtr()->SetPosition(ballCentre);
    SphereCollider& sphere = AddComponent<SphereCollider>(ball);
    sphere.SetRadius(kRadius);

    Mesh& mesh = Flag(kSide, kSpacing, true);
    Zorva::Cloth* cloths[2];
    for (int i = 0; i < 2; ++i)
    {
        cloths[i] = &AddCloth(FlagRenderer(mesh, i == 0 ? "Held" : "Free"));
        if (i == 0)
        {
            // The pair's second sphere is left unset, so the pair stands for one ball. It is added
            // before PinTopRow rebuilds the cloth.
            ClothSphereColliderPair pair;
            pair.first = PPtr<SphereCollider>(&sphere);
            cloths[i]->GetSphereColliders().push_back(pair);
        }
        PinTopRow(*cloths[i], kSide, kReach);
        ASSERT_NE(nullptr, cloths[i]->GetKitCloth());
    }
    dynamic_array<Vector3f> rest(kMemTempAlloc);
    mesh.GetVertices(rest);
    // Starting at the radius means that just a particle inside the ball lowers the value; a cloth
    // that stays out keeps exactly kRadius.
    float lowestFreeEdge[2] = {0, 0}, deepestInBall[2] = {kRadius, kRadius};
    for (int frame = 0; frame < 120; ++frame)
    {
        Frame(0.02);
        for (Zorva::Cloth* cloth : cloths)
            cloth->LateUpdate();
        BeginClothUpdate();
        FinishClothUpdate();
        for (int c = 0; c < 2; ++c)
        {
            SCOPED_TRACE(c);
            // Locked once FinishClothUpdate has waited for the job, and unlocked before the next
            // frame schedules another, so the test does not read particles during a step.
            physx::PxClothParticleData* data =
                cloths[c]->GetKitCloth()->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
            for (int i = 0; i < kSide * kSide; ++i)
            {
                const Vector3f p(data->particles[i].pos.x, data->particles[i].pos.y, data->particles[i].pos.z);
                if (i < kSide)
                {
                    // Compared byte for byte: a pinned particle may not drift by even a rounding
                    // error. Using the mesh's vertex index for a particle works because the flag
                    // has no duplicate vertices to weld.
                    ASSERT_EQ(0, std::memcmp(&p, &rest[size_t(i)], sizeof(Vector3f))) << "pinned " << i;
                }
                ASSERT_LE(Magnitude(p - rest[size_t(i)]), kReach + 1e-4f) << i;
                if (i >= kSide * (kSide - 1))
                    lowestFreeEdge[c] = std::min(lowestFreeEdge[c], p.y);
                deepestInBall[c] = std::min(deepestInBall[c], Magnitude(p - ballCentre));
            }
            data->unlock();
        }
    }
    EXPECT_LT(lowestFreeEdge[0], -1.0f) << "the free edge sags";
    EXPECT_LT(lowestFreeEdge[1], -1.5f);
    EXPECT_GT(lowestFreeEdge[0], lowestFreeEdge[1]) << "the sphere holds the first cloth's edge higher";
    EXPECT_GE(deepestInBall[0], kRadius - 1e-4f) << "no particle of the first cloth inside its sphere";
    EXPECT_LT(deepestInBall[1], kRadius - 0.05f) << "the second cloth swings through the first one's sphere";
}
} // namespace

namespace
{
using clothtest::ClothTest;

TEST_F(ClothTest, NoKitClothOutlivesThePhysicsKit)
{
    SkinnedMeshRenderer& renderer = FlagRenderer(Flag(3));
    Zorva::Cloth& cloth = AddCloth(renderer);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // The component outlives the kit while its kit cloth and the scene do not. Starting physics
    // again does not bring the cloth back by itself; the disable and enable below does.
    StopPhysicsModule();
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(nullptr, GetClothSceneIfExists());
    StartPhysicsModule();
    ASSERT_NE(nullptr, GetPhysicsKit());
    // A frame without a kit cloth hands nothing over; enabling again builds one in a new scene.
    Frame(0.02);
    BeginClothUpdate();
    FinishClothUpdate();
    cloth.SetEnabled(false);
    cloth.SetEnabled(true);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(GetClothSceneIfExists(), cloth.GetKitCloth()->getScene());
}
} // namespace
