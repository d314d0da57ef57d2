// The physics scene's kit scene from the settings, its filter shader, and the step: refusals, empty scenes,
// the write-back by depth, interpolation and the queued messages.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace physx;
using physicstest::PhysicsTest;
using physicstest::KitBody;

// Builds the four filter words in the layout the shader reads: w0 holds the layer in its low byte
// with report requests above it, w2 holds the actor and shape flags, and words 1 and 3 carry the
// collider's address. The default of 0 stands for a shape with no collider, which must match no
// ignored pair.
PxFilterData Words(uint32_t w0, uint32_t w2, uintptr_t collider = 0)
{
    // A collider at 0x123456780 is split into 0x23456780 in word 1 and 0x1 in word 3. The address
    // is widened to 64 bits before the shift, because shifting a 32-bit uintptr_t by 32 would be
    // undefined.
    return PxFilterData(w0, uint32_t(collider), w2, uint32_t(uint64_t(collider) >> 32));
}

// The scene options of a settings asset.
struct StoredSceneSettings
{
    // The test cases fill these fields by position, so their order matters: {1, 8, false, 3,
    // -3.0f} means broadphase 1, subdivisions 8, unified off, pairsMode 3 and gravityY -3. A field
    // inserted in the middle would shift the values behind it.
    int32_t broadphase = 0;
    int32_t subdivisions = 8;
    bool unified = true;
    int32_t pairsMode = 0;
    float gravityY = -9.81f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(13);
        // The asset stores a whole vector while the cases vary only y, so the vector is rebuilt
        // for each transfer. Values flow from this struct into the layout; nothing is copied back
        // into gravityY.
        Vector3f gravity(0.0f, gravityY, 0.0f);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(pairsMode, "m_ContactPairsMode");
        transfer.Transfer(broadphase, "m_BroadphaseType");
        transfer.Transfer(subdivisions, "m_WorldSubdivisions");
        transfer.Transfer(unified, "m_EnableUnifiedHeightmaps");
    }
};

TEST_F(PhysicsTest, WithoutSettingsTheSceneTakesTheDefaults)
{
    // Creation has to happen while no manager exists. Once settings are present, the scene takes
    // its values from them and this test would no longer exercise the fallbacks.
    ASSERT_EQ(nullptr, GetPhysicsManagerPtr());
    PhysicsScene scene(kMemPhysics, 99);
    scene.Create();
    ASSERT_NE(nullptr, scene.GetKitScene());
    const PxVec3 gravity = scene.GetKitScene()->getGravity();
    EXPECT_FLOAT_EQ(0.0f, gravity.x);
    EXPECT_FLOAT_EQ(-9.81f, gravity.y);
    EXPECT_FLOAT_EQ(0.0f, gravity.z);
    EXPECT_EQ(0u, scene.GetKitScene()->getNbBroadPhaseRegions());
    EXPECT_TRUE(Kit().usesUnifiedHeightFields());
    EXPECT_FLOAT_EQ(1.0f, scene.GetMaterial()->getStaticFriction());
    EXPECT_FLOAT_EQ(0.01f, scene.GetMaterial()->getRestitution());
    EXPECT_TRUE(scene.IsEmpty());
}

// Regions only for the multi-box broad phase, subdivisions squared; the other settings reach the kit scene.
TEST_F(PhysicsTest, SettingsShapeTheKitScene)
{
    struct Case
    {
        StoredSceneSettings stored;
        uint32_t regions;
        bool kinematicPairs, kinematicStaticPairs;
    };
    // The region count is the subdivisions squared, 8 * 8 = 64 and 2 * 2 = 4, and stays 0 for
    // broadphase 0 even with 8 subdivisions. Across the rows pairsMode behaves as two bits: 1
    // turns on kinematic pairs, 2 kinematic-static pairs, 3 both and 0 neither. In the last row
    // 100000 squared is 10,000,000,000, which does not even fit in 32 bits.
    const Case cases[] = {
        {{0, 8, true, 0, -9.81f}, 0, false, false},
        {{1, 8, false, 3, -3.0f}, 64, true, true},
        {{1, 2, true, 2, -9.81f}, 4, false, true},
        // A hand-made count the step could not walk gives no regions rather than millions.
        {{1, 100000, true, 1, -9.81f}, 0, true, false},
    };
    for (const Case& c : cases)
    {
        // The case is const and Transfer works on a mutable object, so a copy is handed over. The
        // settings must be in the manager before Create() runs, since the checks below expect the
        // new scene to have picked them up.
        StoredSceneSettings stored = c.stored;
        ReadFromStoredLayout(stored, Manager(), "PhysicsManager");
        // Each case gets a new scene but shares the manager. No value leaks from one case into the
        // next, because the layout writes all five settings every time.
        PhysicsScene scene(kMemPhysics, 99);
        scene.Create();
        PxScene& kit = *scene.GetKitScene();
        EXPECT_EQ(c.regions, kit.getNbBroadPhaseRegions()) << c.stored.subdivisions;
        // The scene keeps its own list of regions beside the kit's, and the two must agree in
        // size.
        EXPECT_EQ(c.regions, scene.GetBroadPhaseRegions().size());
        EXPECT_EQ(c.stored.broadphase == 1 ? PxBroadPhaseType::eMBP : PxBroadPhaseType::eSAP,
                  kit.getBroadPhaseType());
        // This setting is asked of Kit() and not of the scene, so the answer follows the settings
        // of the case whose scene was created last.
        EXPECT_EQ(c.stored.unified, Kit().usesUnifiedHeightFields());
        EXPECT_EQ(c.kinematicPairs, kit.getFlags().isSet(PxSceneFlag::eENABLE_KINEMATIC_PAIRS));
        EXPECT_EQ(c.kinematicStaticPairs, kit.getFlags().isSet(PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS));
        EXPECT_FLOAT_EQ(c.stored.gravityY, kit.getGravity().y);
    }
}

TEST_F(PhysicsTest, FilterShaderSuppressesMeshPairsSwitchedOffBodiesIgnoredLayersAndPairs)
{
    using namespace PhysicsFilterWords;
    // The shader is called below with a null constant block, so the ignored layers and the ignored
    // pair cannot reach it through its arguments. They have to be registered with the manager
    // before the cases run.
    Manager().IgnoreLayerCollision(4, 5, true);
    Collider& a = AddComponent<BoxCollider>(MakeObject("a"));
    Collider& b = AddComponent<BoxCollider>(MakeObject("b"));
    // The pair is recognised by the colliders' addresses, the same values that Words() splits over
    // words 1 and 3.
    const uintptr_t colliderA = reinterpret_cast<uintptr_t>(&a), colliderB = reinterpret_cast<uintptr_t>(&b);
    Manager().IgnoreCollision(&a, &b, true);
    struct Case
    {
        const char* what;
        PxFilterData side0, side1;
        bool suppressed;
    };
    // The cases that are not suppressed mark the limits of the rules: a mesh is dropped only
    // against another mesh, and an ignored pair needs both colliders present. The switched-off
    // flag is tried on either side, since the kit may present a pair in either order.
    const Case cases[] = {
        {"two plain shapes", Words(0, kDynamicActor), Words(0, kStaticActor), false},
        {"mesh against mesh", Words(0, kStaticActor | kMeshLike), Words(0, kDynamicActor | kMeshLike), true},
        {"mesh against convex", Words(0, kStaticActor | kMeshLike), Words(0, kDynamicActor), false},
        {"collision off on side 0", Words(0, kDynamicActor | kCollisionOff), Words(0, kStaticActor), true},
        {"collision off on side 1, layers colliding", Words(1, kStaticActor), Words(1, kDynamicActor | kCollisionOff),
         true},
        {"ignored layers", Words(4, kDynamicActor), Words(5, kStaticActor), true},
        {"ignored pair", Words(0, kDynamicActor, colliderA), Words(0, kStaticActor, colliderB), true},
        {"one side of the ignored pair", Words(0, kDynamicActor, colliderA), Words(0, kStaticActor), false},
    };
    for (const Case& c : cases)
    {
        // The flags start with a bit that no case expects. The exact comparisons below therefore
        // prove that the shader overwrites the output, with 0 for a suppressed pair and the
        // default contact flags otherwise, and does not merely add to it.
        PxPairFlags flags(PxPairFlag::eMODIFY_CONTACTS);
        const PxFilterFlags result = PhysicsScene::FilterShader(PxFilterObjectType::eRIGID_DYNAMIC, c.side0,
                                                                PxFilterObjectType::eRIGID_STATIC, c.side1, flags,
                                                                nullptr, 0);
        EXPECT_EQ(c.suppressed, result.isSet(PxFilterFlag::eSUPPRESS)) << c.what;
        if (c.suppressed)
            EXPECT_EQ(0u, flags.bits()) << c.what;
        else
            EXPECT_EQ(uint32_t(PxPairFlag::eCONTACT_DEFAULT), flags.bits()) << c.what;
    }
}

TEST_F(PhysicsTest, FilterShaderPairFlagsForTriggersReportsAndContinuousDetection)
{
    using namespace PhysicsFilterWords;
    // The kit packs an object's type and its flags into one attribute word, so a trigger is the
    // static type with the trigger bit added.
    const PxFilterObjectAttributes trigger =
        PxFilterObjectAttributes(PxFilterObjectType::eRIGID_STATIC) | PxFilterObjectFlag::eTRIGGER;
    PxPairFlags flags;
    // No collider asked for reports: a trigger pair still reports touches found and lost.
    PhysicsScene::FilterShader(trigger, Words(0, kStaticActor), PxFilterObjectType::eRIGID_DYNAMIC,
                               Words(0, kDynamicActor), flags, nullptr, 0);
    EXPECT_TRUE(flags.isSet(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    EXPECT_TRUE(flags.isSet(PxPairFlag::eNOTIFY_TOUCH_LOST));
    // A trigger only reports overlaps. With the solve flag set, the kit would push the bodies
    // apart.
    EXPECT_FALSE(flags.isSet(PxPairFlag::eSOLVE_CONTACT));

    // Report requests above the layer byte become pair flags.
    PhysicsScene::FilterShader(PxFilterObjectType::eRIGID_DYNAMIC, Words(uint32_t(PxPairFlag::eNOTIFY_TOUCH_FOUND) << 8,
                                                                           kDynamicActor),
                               PxFilterObjectType::eRIGID_STATIC, Words(0, kStaticActor), flags, nullptr, 0);
    // The request sits 8 bits up, which leaves layer 0 in the low byte. The same flags variable
    // served the trigger call before, so exact equality also shows that the touch-lost bit from
    // that call is gone.
    EXPECT_EQ(uint32_t(PxPairFlag::eCONTACT_DEFAULT | PxPairFlag::eNOTIFY_TOUCH_FOUND), flags.bits());

    // A dynamic shape asking for continuous detection against static actors (0x4), against a static one.
    PhysicsScene::FilterShader(PxFilterObjectType::eRIGID_DYNAMIC, Words(0, kDynamicActor | (kStaticActor << 2)),
                               PxFilterObjectType::eRIGID_STATIC, Words(0, kStaticActor), flags, nullptr, 0);
    // The shape's own actor kind is in the low bits of the word, and the kinds it wants continuous
    // detection against are the same bits moved up by 2. The shader matches that request against
    // the other side's kind.
    EXPECT_TRUE(flags.isSet(PxPairFlag::eDETECT_CCD_CONTACT));
    // The same request now meets a dynamic shape. Its bits name static actors only, so the
    // detection flag set by the previous call must be cleared again.
    PhysicsScene::FilterShader(PxFilterObjectType::eRIGID_DYNAMIC, Words(0, kDynamicActor | (kStaticActor << 2)),
                               PxFilterObjectType::eRIGID_DYNAMIC, Words(0, kDynamicActor), flags, nullptr, 0);
    EXPECT_FALSE(flags.isSet(PxPairFlag::eDETECT_CCD_CONTACT));
}

// Emptiness decides whether Simulate() steps at all, so static actors have to count as content
// just as bodies do.
TEST_F(PhysicsTest, ASceneWithOneStaticActorIsNotEmpty)
{
    PhysicsScene& scene = DefaultScene();
    EXPECT_TRUE(scene.IsEmpty());
    Ground(scene);
    EXPECT_FALSE(scene.IsEmpty());
}

TEST_F(PhysicsTest, SimulateRefusesUnknownScenesNonPositiveStepsAndStepsFromCallbacks)
{
    PhysicsManager& manager = Manager();
    PhysicsScene& scene = DefaultScene();
    // Without an actor the scene would be skipped for being empty, and the untouched step length
    // at the end would prove nothing about the refusals.
    Ground(scene);
    LogCapture log;
    manager.Simulate(12345, 0.02f);
    manager.Simulate(scene.GetHandle(), 0.0f);
    manager.Simulate(scene.GetHandle(), -1.0f);
    // Raising the flag by hand puts the scene in the state it has during a step, so a call from a
    // callback can be tried without one. It must be lowered again, or every later step of this
    // scene would be refused.
    scene.m_Simulating = true;
    manager.Simulate(scene.GetHandle(), 0.02f);
    scene.m_Simulating = false;
    const auto entries = log.Entries();
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run.",
              entries[0].message);
    // Zero is refused with the same text as a negative step, although the message speaks only of a
    // negative time.
    for (int i : {1, 2})
        EXPECT_EQ("Physics.Simulate(...) was called with a negative time. This is not supported therefore the "
                  "simulation was not run.",
                  entries[i].message);
    EXPECT_EQ("Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many "
              "side effects therefore the simulation was not run.",
              entries[3].message);
    for (const auto& entry : entries)
        EXPECT_EQ(0x200u, entry.mode);
    // The step length is recorded only by a step that runs. Two of the refused calls passed 0.02,
    // so a value of 0 here shows that neither got through.
    EXPECT_EQ(0.0f, scene.m_LastStepLength);
}

TEST_F(PhysicsTest, AnEmptySceneIsNotStepped)
{
    PhysicsManager& manager = Manager();
    PhysicsScene& scene = DefaultScene();
    ASSERT_TRUE(scene.IsEmpty());
    manager.Simulate(scene.GetHandle(), 0.02f);
    // The handle and the step are valid here, so only the lack of actors keeps the length at 0.
    // The same call records 0.02 once the ground is added.
    EXPECT_EQ(0.0f, scene.m_LastStepLength);
    EXPECT_FALSE(scene.m_Simulating);
    // With one actor the step runs and is recorded.
    Ground(scene);
    manager.Simulate(scene.GetHandle(), 0.02f);
    EXPECT_EQ(0.02f, scene.m_LastStepLength);
}

// Bodies at depths 0, 3 and 70 of one chain and 64 of another: the two deepest share list 63, the last placed at
// its front, and both are written back after the shallower bodies, with the kit's pose.
TEST_F(PhysicsTest, WriteBackGoesByDepthWithEverythingDeeperThan63InTheLastList)
{
    PhysicsManager& manager = Manager();
    PhysicsScene& scene = DefaultScene();
    std::vector<std::string> writes;
    // The sizes include depth 0: 71 entries for depths 0 to 70, and 65 for depths 0 to 64.
    GameObject* chain[71];
    GameObject* other[65];
    chain[0] = &MakeObject("d0");
    other[0] = &MakeObject("e0");
    for (int depth = 1; depth <= 70; ++depth)
        chain[depth] = &MakeObject(("d" + std::to_string(depth)).c_str(), chain[depth - 1]);
    for (int depth = 1; depth <= 64; ++depth)
        other[depth] = &MakeObject(("e" + std::to_string(depth)).c_str(), other[depth - 1]);
    // Bodies are added deepest first, so a write-back in order of registration would give a
    // different sequence from the one expected below.
    KitBody& deepest = Body(*chain[70], scene, &writes);
    Body(*other[64], scene, &writes);
    Body(*chain[3], scene, &writes);
    Body(*chain[0], scene, &writes);
    // The deepest body was placed before e64, which went in front of it, so it stands at the back
    // of the shared list.
    EXPECT_EQ(&deepest, scene.GetDepthList(63).back()->GetData());
    // Placing a listed body again moves it rather than adding it twice. The return value is the
    // true depth, 70, and not the list index, which is capped at 63.
    EXPECT_EQ(70, scene.PlaceInDepthList(deepest));
    EXPECT_EQ(&deepest, scene.GetDepthList(63).front()->GetData());

    deepest.GetKitActor()->setGlobalPose(PxTransform(PxVec3(1.0f, 7.0f, 2.0f)));
    manager.Simulate(scene.GetHandle(), 0.02f);
    // Lists are written from shallow to deep, and list 63 from front to back, so d70 comes before
    // e64 only because it was placed again. Parents have to go first: d0 and d3 are ancestors of
    // d70, and writing one of them after it would carry d70 away from the pose just written.
    EXPECT_EQ((std::vector<std::string>{"d0", "d3", "d70", "e64"}), writes);
    const PxVec3 kit = deepest.GetKitActor()->getGlobalPose().p;
    const Vector3f written = chain[70]->QueryComponent<Transform>()->GetPosition();
    EXPECT_NEAR(kit.x, written.x, 1e-5f);
    EXPECT_NEAR(kit.y, written.y, 1e-5f);
    // Matching the kit's pose alone would also hold if nothing had moved; the drop below 7 shows
    // that the body was really stepped.
    EXPECT_LT(written.y, 7.0f);
}

TEST_F(PhysicsTest, InterpolationClampsToTheCurrentPoseAndExtrapolationUsesTheWholeElapsedTime)
{
    PhysicsManager& manager = Manager();
    PhysicsScene& scene = DefaultScene();
    GameObject& blended = MakeObject("blended");
    GameObject& ahead = MakeObject("ahead");
    KitBody& interpolated = Body(blended, scene);
    KitBody& extrapolated = Body(ahead, scene);
    // The value 1 selects blending between the captured and the current pose, and 2 selects moving
    // ahead of the current pose by its velocities.
    interpolated.interpolation = 1;
    extrapolated.interpolation = 2;
    scene.AddToInterpolationList(interpolated);
    scene.AddToInterpolationList(extrapolated);
    interpolated.m_Interpolation.previousPosition = Vector3f(0.0f, 10.0f, 0.0f);
    interpolated.GetKitActor()->setGlobalPose(PxTransform(PxVec3(0.0f, 4.0f, 0.0f)));
    extrapolated.GetKitActor()->setGlobalPose(PxTransform(PxVec3(0.0f, 4.0f, 0.0f)));
    extrapolated.GetKitActor()->setLinearVelocity(PxVec3(2.0f, 0.0f, 0.0f));
    extrapolated.GetKitActor()->setAngularVelocity(PxVec3(0.0f, 1.0f, 0.0f));

    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    // Two and a half steps since the last one.
    scene.m_LastStepTime = now - 0.05;
    // The elapsed time is 0.05 and the step 0.02, a ratio of 2.5. Blending caps it at 1 and gives
    // y = 4, where an uncapped blend would give 10 + 2.5 * (4 - 10) = -5. Extrapolation uses the
    // full 0.05 seconds, so x = 2 * 0.05 = 0.1.
    scene.m_LastStepLength = 0.02f;
    manager.InterpolateTransforms(scene);
    EXPECT_NEAR(4.0f, blended.QueryComponent<Transform>()->GetPosition().y, 1e-5f);
    const Vector3f aheadPosition = ahead.QueryComponent<Transform>()->GetPosition();
    EXPECT_NEAR(0.1f, aheadPosition.x, 1e-5f);
    const Quaternionf turned = ahead.QueryComponent<Transform>()->GetRotation();
    // One radian per second for 0.05 seconds is a turn of 0.05 about y. A quaternion holds half
    // the angle, hence 0.025.
    EXPECT_NEAR(std::sin(0.025f), turned.y, 1e-5f);
    EXPECT_NEAR(std::cos(0.025f), turned.w, 1e-5f);

    // Half a step: halfway between the captured and the current pose; a teleported body is left alone.
    scene.m_LastStepTime = now - 0.01;
    // The position set next matches neither the kit pose nor an extrapolated one, so any write to
    // this body would show.
    extrapolated.m_Interpolation.reset = true;
    ahead.QueryComponent<Transform>()->SetPosition(Vector3f(-3.0f, 0.0f, 0.0f));
    manager.InterpolateTransforms(scene);
    // 0.01 of a 0.02 step is a blend of 0.5: 10 + 0.5 * (4 - 10) = 7.
    EXPECT_NEAR(7.0f, blended.QueryComponent<Transform>()->GetPosition().y, 1e-4f);
    EXPECT_FLOAT_EQ(-3.0f, ahead.QueryComponent<Transform>()->GetPosition().x);

    // The capture before a step clears the reset flags and records the interpolating body's pose.
    JobFence capture = scene.ScheduleInterpolationCapture();
    // The capture may run as a job, and the fields checked next are its output, so it has to
    // finish first. An empty fence means there is nothing to wait for.
    if (!capture.IsEmpty())
        CompleteFenceBlocking(capture);
    EXPECT_FALSE(extrapolated.m_Interpolation.reset);
    // The captured height is the kit's 4, not the blended 7 last shown on the transform. Capturing
    // the blended pose would make the next blend start from the wrong place.
    EXPECT_FLOAT_EQ(4.0f, interpolated.m_Interpolation.previousPosition.y);
    scene.RemoveFromInterpolationList(interpolated);
    scene.RemoveFromInterpolationList(extrapolated);
    EXPECT_EQ(0u, scene.GetInterpolationCount());
}

TEST_F(PhysicsTest, QueuedMessagesNameTheirObjectsHierarchyPathOnce)
{
    // Messages already logged are remembered beyond a single test. Without this reset, an earlier
    // test with the same text could keep these from being logged.
    ClearLogStringOnce();
    PhysicsManager& manager = Manager();
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", &root);
    // The message is queued under a component's ID, and the path must still name the object the
    // component sits on.
    Transform& component = *child.QueryComponent<Transform>();
    manager.QueuePhysicsMessage("Shape not built.", component.GetInstanceID(), false);
    // One record per object: a second message about it replaces the first.
    manager.QueuePhysicsMessage("Shape not built.", component.GetInstanceID(), false);
    manager.QueuePhysicsMessage("Odd size.", root.GetInstanceID(), true);
    EXPECT_EQ(2u, manager.GetPendingMessageCount());
    LogCapture log;
    // The step flushes the queue even when it has nothing to step.
    manager.Simulate(DefaultScene().GetHandle(), 0.02f);
    EXPECT_EQ(0u, manager.GetPendingMessageCount());
    // The queue is empty again, so this message is accepted a second time. The flush below drops
    // it without logging, because the same text has already been written; that is why only two
    // entries are expected.
    manager.QueuePhysicsMessage("Shape not built.", component.GetInstanceID(), false);
    manager.FlushPendingMessages();
    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Shape not built. Scene hierarchy path \"Root/Child\"", entries[0].message);
    // The last argument of QueuePhysicsMessage picks the severity: false logs an error, true a
    // warning. The mask looks at these two bits only and also checks that the other one is clear.
    EXPECT_EQ(uint32_t(kLogModeScriptingError), entries[0].mode & (kLogModeScriptingError | kLogModeScriptingWarning));
    EXPECT_EQ("Odd size. Scene hierarchy path \"Root\"", entries[1].message);
    EXPECT_EQ(uint32_t(kLogModeScriptingWarning), entries[1].mode & (kLogModeScriptingError | kLogModeScriptingWarning));
    EXPECT_EQ(0u, manager.GetPendingMessageCount());
}
} // namespace

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Tests/Support/InjectedClockTime.h"

#include <cstring>

namespace
{
using physicstest::KitBody;
using physicstest::PhysicsTest;

// The loop's table takes plain function pointers, so the time manager's member function needs this
// wrapper.
void UpdateTime()
{
    GetTimeManager().Update();
}

// The player loop with only the time update and the three 3D physics systems, on the injected clock, the world
// playing.
class PhysicsPlayerLoopTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        CleanupPlayerLoop();
        // The whole table is saved before it is cleared. The physics systems are then copied back
        // from the saved table, so the tests run the functions the module registered itself.
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        std::memset(&GetPlayerLoopCallbacks(), 0, sizeof(PlayerLoopCallbacks));
        PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
        systems[kPlayerLoop_Initialization_PlayerUpdateTime] = &UpdateTime;
        for (int slot : {kPlayerLoop_FixedUpdate_PhysicsFixedUpdate, kPlayerLoop_PreUpdate_PhysicsUpdate,
                         kPlayerLoop_EarlyUpdate_PhysicsResetInterpolatedTransformPosition})
        {
            ASSERT_NE(nullptr, m_Saved.systems[slot]);
            systems[slot] = m_Saved.systems[slot];
        }
        // The injected clock has to be in place before the first PlayerLoop() below, otherwise
        // that frame would read the real time.
        m_Time = m_Clock.Install();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        Manager();
        // One frame is run during set-up, so a test's first Frame() is not the first frame on the
        // injected clock.
        PlayerLoop();
    }
    // The saved table goes back before the base class tears down, so later tests find the full
    // player loop again. The playing flag returns to what it was before SetUp.
    void TearDown() override
    {
        SetIsWorldPlaying(m_WasPlaying);
        CleanupPlayerLoop();
        m_Clock.Remove();
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        PhysicsTest::TearDown();
    }
    // Advances the clock by whole fixed steps and then runs a single frame, so Frame(3) gives one
    // frame with three fixed updates and Frame(0) a frame with none.
    void Frame(int fixedSteps)
    {
        InjectedClockTime::Advance(fixedSteps);
        PlayerLoop();
    }

    PlayerLoopCallbacks m_Saved;
    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    bool m_WasPlaying = false;
};

// The fixed update steps the default scene by the fixed step while the world plays and automatic simulation is
// on, and only pushes moved transforms into the kit otherwise; the body's own write-back is no move.
TEST_F(PhysicsPlayerLoopTest, FixedUpdateStepsTheDefaultSceneOrOnlySyncsTransforms)
{
    PhysicsScene& scene = DefaultScene();
    Ground(scene);
    GameObject& go = MakeObject("Falling");
    go.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
    KitBody& body = Body(go, scene);
    SetBodyTransformInterest(body, true);

    Frame(3);
    // Three steps of the fixed length were taken, not one step of three times that length.
    EXPECT_FLOAT_EQ(float(InjectedClockTime::kFixedStep), scene.m_LastStepLength);
    EXPECT_DOUBLE_EQ(m_Time->GetFixedTime(), scene.m_LastStepTime);
    const float afterSteps = go.QueryComponent<Transform>()->GetPosition().y;
    EXPECT_LT(afterSteps, 5.0f);
    // The write-backs did change the transform, but the body must not hear of them as moves.
    // Otherwise each step would feed its own result back into the kit.
    EXPECT_EQ(0, body.moved + body.synced + body.turned);

    Manager().SetAutoSimulation(false);
    const double stepped = scene.m_LastStepTime;
    Frame(2);
    EXPECT_EQ(stepped, scene.m_LastStepTime);
    Manager().SetAutoSimulation(true);

    SetIsWorldPlaying(false);
    go.QueryComponent<Transform>()->SetPosition(Vector3f(3, 5, 0));
    Frame(2);
    EXPECT_EQ(stepped, scene.m_LastStepTime);
    // The frame held two fixed updates but the count is 1, because the first sync uses up the
    // pending change.
    EXPECT_EQ(1, body.moved);
    // Changing position and rotation together is reported once as synced, not as a move plus a
    // turn. The quaternion has unit length, since 0.36 + 0.64 = 1.
    go.QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(1, 5, 0), Quaternionf(0, 0.6f, 0, 0.8f));
    Manager().SyncTransforms();
    EXPECT_EQ(1, body.synced);
    SetIsWorldPlaying(true);
    // The interest was registered for this test's body alone and is withdrawn before the test
    // ends.
    SetBodyTransformInterest(body, false);
}

// Before a frame's fixed steps the listed bodies stand at their kit poses again; a frame without a fixed step
// leaves them. Automatic simulation is off, so no step writes them back.
TEST_F(PhysicsPlayerLoopTest, ListedBodiesAreResetBeforeTheFixedSteps)
{
    PhysicsScene& scene = DefaultScene();
    Ground(scene);
    Manager().SetAutoSimulation(false);
    GameObject& go = MakeObject("Listed");
    KitBody& body = Body(go, scene);
    scene.AddToInterpolationList(body);
    // The kit pose is at 8 and the transform at 2, so the height read afterwards tells which of
    // the two won.
    body.GetKitActor()->setGlobalPose(physx::PxTransform(physx::PxVec3(0, 8, 0)));
    go.QueryComponent<Transform>()->SetPosition(Vector3f(0, 2, 0));
    Frame(0);
    EXPECT_FLOAT_EQ(2.0f, go.QueryComponent<Transform>()->GetPosition().y);
    Frame(1);
    EXPECT_FLOAT_EQ(8.0f, go.QueryComponent<Transform>()->GetPosition().y);
    scene.RemoveFromInterpolationList(body);
    Manager().SetAutoSimulation(true);
}
} // namespace
