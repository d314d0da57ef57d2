/*
 * Drives the particle manager through frames of 0.1 seconds and checks which systems stay listed,
 * which get jobs, in what order the jobs depend on each other and how far particles age. Tests
 * that look at jobs in flight call Advance, BeginUpdateAll and EndUpdateAll by hand, because
 * scheduled state and fences are there to be read only between the last two; the others use Frame.
 * Particle age is the usual measure of updates: with a ten-second life one update adds one
 * percent, so a skipped or doubled update shows as zero or two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Tests/Support/TestParticlePhysics.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

using namespace particletest;

// Counts the stopped messages its game object gets.
class ParticleStopListener : public Component
{
    ZORVA_DECLARE_OBJECT(ParticleStopListener, Component)
public:
    ParticleStopListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass() { RegisterMessageCallback<&ParticleStopListener::OnStopped>(kParticleSystemStopped); }
    void OnStopped() { ++stopped; }
    int stopped = 0;
};
// The initialise function handed over here is what registers OnStopped; without it the listener
// could be added to an object but its counter would stay at zero.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ParticleStopListener, 916001, kTypeNoFlags,
                                      &ParticleStopListener::InitializeClass, nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(ParticleStopListener)

namespace
{
// The two-root test compares whole messages with this text and expects one. The tests that expect
// none would go on passing if the engine's wording changed, so that one test keeps the string
// honest.
const char* const kChildrenError = "Sub-emitters must be children of the system that spawns them";

// Age reads index 0 without a check, so call it only while the system holds a particle. Comparing
// one system's start age with another's works because both were filled the same way.
class ParticleManagerTest : public ParticleFrameTest
{
protected:
    // The first particle's age in percent of its life.
    static float Age(const ParticleSystem& system) { return system.GetParticles().agePercent[0]; }
    // A stopped system that emits n particles of a short life: it plays with its emission stopped and finishes
    // once they die.
    ParticleSystem& FinishingSystem(const char* name, float lifetime = 0.05f, size_t n = 2)
    {
        ParticleSystem& system = NewSystem(name);
        // Lifetime and speed must be set before EmitCount, since the particles take their values
        // when they are emitted. With the default 0.05 seconds, one frame of 0.1 is twice the
        // whole life, so a single frame is enough to finish the system.
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, lifetime);
        system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        system.EmitCount(int32_t(n));
        return system;
    }
    ParticleSystemManager& Manager() { return *GetParticleSystemManagerPtr(); }
};

void SleepThenCount(void* data)
{
    // The delay makes a missing wait visible: if the frame did not wait for the job, the counter
    // would most likely still be zero when the test reads it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

TEST_F(ParticleManagerTest, WithNoListedSystemTheFrameOnlyFlushesTheFences)
{
    ParticleSystem& idle = NewSystem("Idle");
    // Stopped without particles, it leaves the list in the next frame.
    Frame(0.1);
    ParticleSystemUpdateJobData job = JobFor(idle);
    // Emitting straight into the particle arrays goes round Play and EmitCount, so the system
    // holds three particles and still is not listed. If the frame updated it anyway, its age would
    // move.
    ParticleSystem::EmitParticles(job, idle.GetParticles(), 0, 3, 0.0f, 0.0f, 0.0f);
    const float age = Age(idle);
    ASSERT_TRUE(Manager().GetActiveSystems().empty());

    std::atomic<int> runs{0};
    JobFence fence;
    // The job writes to a counter on this function's stack, so it has to finish before the test
    // returns. Deferring the fence to the manager leaves that wait to the next BeginUpdateAll.
    ScheduleJobDepends(fence, &SleepThenCount, &runs, JobFence());
    Manager().DeferFence(fence);
    // Any nonzero value would do: the check below reads zero only if the frame really took the
    // recorded fence away.
    Manager().RecordRenderFence(7);
    Advance(0.1);
    ParticleSystem::BeginUpdateAll();
    // The deferred job was waited for; without a device the render fence is simply dropped.
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(0u, Manager().GetPendingRenderFence());
    EXPECT_FALSE(idle.IsJobScheduled());
    ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(Manager().GetActiveSystems().empty());
    EXPECT_EQ(age, Age(idle));
    EXPECT_EQ(3u, idle.GetParticleCount());
}

TEST_F(ParticleManagerTest, PausedAndStoppedListedSystemsGetJobsWithoutTime)
{
    ParticleSystem& playing = SystemWithParticles("Playing", 4);
    ParticleSystem& paused = SystemWithParticles("Paused", 4);
    ParticleSystem& stopped = SystemWithParticles("Stopped", 4);
    // The play state is written directly, so no pause or stop call gets to clear particles or
    // change the list. What is tested is how the frame itself treats the two states.
    paused.GetState().playState = 2;
    stopped.GetState().playState = 0;
    const float start = Age(playing);
    ASSERT_EQ(start, Age(paused));

    Advance(0.1);
    ParticleSystem::BeginUpdateAll();
    for (ParticleSystem* system : {&playing, &paused, &stopped})
        EXPECT_TRUE(system->IsJobScheduled()) << system->GetGameObject().GetName();
    ParticleSystem::EndUpdateAll();
    // A tenth of a ten-second life is one percent.
    EXPECT_NEAR(start + 1.0f, Age(playing), 1e-3f);
    // Exact equality is meant here: a job that runs with no time must leave the age untouched,
    // while the playing system needs a tolerance for its added percent.
    EXPECT_EQ(start, Age(paused));
    EXPECT_EQ(start, Age(stopped));
    // The stopped system also stays listed, because its ten-second particles are still alive.
    // Retirement needs both a stopped emission and no particles left.
    for (ParticleSystem* system : {&playing, &paused, &stopped})
        EXPECT_TRUE(IsListed(*system));
}

TEST_F(ParticleManagerTest, ASubEmitterReachedTwiceInOneTreeRunsOnceAfterTheDeeperParent)
{
    // The sub-emitter's place in the parent's sorted list (by instance) must not matter.
    for (const bool subFirst : {true, false})
    {
        SCOPED_TRACE(subFirst ? "sub-emitter made first" : "sub-emitter made last");
        // Creation order decides the instance order, so making the sub-emitter before or after the
        // middle system puts it on either side of it in the root's sorted list.
        ParticleSystem* sub = subFirst ? &SystemWithParticles("Sub", 4) : nullptr;
        ParticleSystem& middle = SystemWithParticles("Middle", 4);
        if (sub == nullptr)
            sub = &SystemWithParticles("Sub", 4);
        ParticleSystem& root = SystemWithParticles("Root", 4);
        // The sub-emitter is one step below the root and also two steps below it through the
        // middle system. Scheduling it at the first meeting would make it depend on the root alone
        // and run beside the middle system that spawns into it.
        AddSubEmitter(root, middle);
        AddSubEmitter(root, *sub);
        AddSubEmitter(middle, *sub);
        const float start = Age(*sub);
        LogCapture log;

        Advance(0.1);
        ParticleSystem::BeginUpdateAll();
        // This has to be an assertion that ends the test, since the next lines go through the
        // fence's group, which relies on a job having been scheduled.
        ASSERT_TRUE(sub->IsJobScheduled());
        // Each job waits for its parent's: the root, then the middle system, then the sub-emitter.
        EXPECT_TRUE(sub->GetJobFence().group->dependency == middle.GetJobFence());
        EXPECT_TRUE(middle.GetJobFence().group->dependency == root.GetJobFence());
        ParticleSystem::EndUpdateAll();
        // One percent, not two: being reached by two paths within the same tree must not update
        // the sub-emitter twice.
        EXPECT_NEAR(start + 1.0f, Age(*sub), 1e-3f);
        EXPECT_EQ(0, log.Count(kChildrenError));
        EXPECT_TRUE(sub->GetState().isSubEmitter);
        // Clears the scene so that the second pass starts without the first pass's systems, whose
        // jobs and list entries would mix with the new ones.
        DestroyGameObjects();
    }
}

// Between the first and the last system lie 22 others, and each can be on a path or left out,
// which gives the 2^22 paths. A walk that remembers visited systems stays small; one that follows
// each path does not.
TEST_F(ParticleManagerTest, SystemsThatListEveryLaterOneAreWalkedOncePerFrame)
{
    // 24 systems, each listing every later one: 2^22 paths lead to the last, but each system is scheduled once,
    // under the longest chain, after the one before it.
    const int n = 24;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < n; ++i)
    {
        // The four particles are emitted here, before the lifetime below is changed, so they keep
        // their ten seconds. That is why the same one percent is expected of each system at the
        // end, whatever its index.
        systems.push_back(&SystemWithParticles("Chain", 4));
        // Longer lives for the particles to come, which the pre-warm's chain adds up.
        systems.back()->GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 10.0f + float(i));
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            AddSubEmitter(*systems[size_t(i)], *systems[size_t(j)]);
    // The pre-warm's chain of lifetimes runs through all of them.
    float below = 0.0f;
    // Adds 11 + 12 + ... + 33 = 506, so the chain from the first system is 2 + 506 = 508. The
    // value passed in stands for the first system's own lifetime, which is not counted, and a
    // system without sub-emitters gives 0 rather than the 2 passed in.
    for (int i = 1; i < n; ++i)
        below += 10.0f + float(i);
    EXPECT_FLOAT_EQ(2.0f + below, systems[0]->SubEmitterChainLifetime(2.0f));
    EXPECT_EQ(0.0f, systems[size_t(n - 1)]->SubEmitterChainLifetime(2.0f));
    std::vector<float> start;
    for (ParticleSystem* system : systems)
        start.push_back(Age(*system));
    LogCapture log;

    Advance(0.1);
    const auto began = std::chrono::steady_clock::now();
    ParticleSystem::BeginUpdateAll();
    // Starts at 1 because the first system is the root and has no earlier one to wait for.
    // Checking each neighbouring pair proves the whole order, from first to last.
    for (int i = 1; i < n; ++i)
    {
        ASSERT_TRUE(systems[size_t(i)]->IsJobScheduled()) << i;
        EXPECT_TRUE(systems[size_t(i)]->GetJobFence().group->dependency == systems[size_t(i - 1)]->GetJobFence())
            << i;
    }
    ParticleSystem::EndUpdateAll();
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    RecordProperty("frame_ms", std::to_string(milliseconds));
    // Every path walked would take seconds here.
    EXPECT_LT(milliseconds, 500.0);
    for (int i = 0; i < n; ++i)
    {
        // Emitted with ten-second lives: a tenth of a second is one percent, once each.
        EXPECT_NEAR(start[size_t(i)] + 1.0f, Age(*systems[size_t(i)]), 1e-3f) << i;
        EXPECT_EQ(i > 0, systems[size_t(i)]->GetState().isSubEmitter) << i;
    }
    // Having many parents is no error as long as they all hang under one root; the message is for
    // a sub-emitter shared between separate trees.
    EXPECT_EQ(0, log.Count(kChildrenError));
}

TEST_F(ParticleManagerTest, ASubEmitterOfTwoRootsIsReportedAndUpdatedAgainUnderTheSecond)
{
    ParticleSystem& sub = SystemWithParticles("Sub", 4);
    ParticleSystem& first = SystemWithParticles("First", 4);
    ParticleSystem& second = SystemWithParticles("Second", 4);
    AddSubEmitter(first, sub);
    AddSubEmitter(second, sub);
    const float start = Age(sub);
    LogCapture log;

    Frame(0.1);
    std::vector<LogCapture::Entry> errors;
    // Collects the entries instead of counting them, because the instance ID matters too: the
    // error must name the second root, where the sub-emitter was met again, and not the first.
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message == kChildrenError)
            errors.push_back(entry);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(second.GetInstanceID(), errors[0].instanceID);
    // Two percent, because the sub-emitter is updated once under each root, at one percent a time,
    // while each root itself is updated once.
    EXPECT_NEAR(start + 2.0f, Age(sub), 1e-3f);
    EXPECT_NEAR(start + 1.0f, Age(first), 1e-3f);
}

TEST_F(ParticleManagerTest, ASystemThatDropsItsSubEmittersSpawnsNothingIntoThemTheFrameAfter)
{
    // Each system's job record carries over from frame to frame: last frame's sub-emitter entries must not.
    // The parent's particles die within a frame, and each death spawns into the sub-emitter, whose own
    // particles outlive the test.
    ParticleSystem& sub = SystemWithParticles("Sub", 0);
    sub.GetModules().emission.data.m_BurstCount = 1;
    sub.GetModules().emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Scalar, 3.0f);
    // The parent starts empty and emits 100 a second, so new particles are born in each frame of
    // 0.1 and, living 0.05, die soon after. That keeps deaths coming in the frame after the module
    // is switched off too.
    ParticleSystem& parent = SystemWithParticles("Parent", 0, 0.05f);
    parent.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 100.0f);
    AddSubEmitter(parent, sub, kSubEmitterDeath);
    Frame(0.1);
    Frame(0.1);
    const size_t spawned = sub.GetParticleCount();
    ASSERT_GT(spawned, 0u);

    // Only the module is switched off; its entry for the sub-emitter stays in place. The next
    // frame must therefore rebuild the job record without it and not merely find an empty list.
    parent.GetModules().sub.enabled = false;
    Frame(0.1);
    // Shows that the parent is still emitting. Without this check an unchanged sub-emitter count
    // could just mean that nothing happened in the frame.
    EXPECT_GT(parent.GetParticleCount(), 0u);
    EXPECT_EQ(spawned, sub.GetParticleCount());
}

TEST_F(ParticleManagerTest, ASubEmitterUpdatedAgainUnderASecondRootStillSpawnsIntoItsOwnSubEmitters)
{
    // Its job record is filled again for the second update, after the first tree's: what the second filled in
    // must reach that update. Births spawn into the last system at its rate from the middle one's particles.
    const auto spawned = [this](bool secondRoot)
    {
        ParticleSystem& last = SystemWithParticles("Last", 0);
        last.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 50.0f);
        ParticleSystem& sub = SystemWithParticles("Sub", 4);
        AddSubEmitter(sub, last, kSubEmitterBirth);
        ParticleSystem& first = SystemWithParticles("First", 4);
        AddSubEmitter(first, sub);
        if (secondRoot)
            AddSubEmitter(SystemWithParticles("Second", 4), sub);
        Frame(0.1);
        const size_t count = last.GetParticleCount();
        DestroyGameObjects();
        return count;
    };
    const size_t once = spawned(false);
    ASSERT_GT(once, 0u);
    // With a second root the middle system is updated twice in the frame and should spawn from its
    // births both times. An equal count would mean that the second update had lost its
    // sub-emitters. The test asks for more, not for exactly double.
    EXPECT_GT(spawned(true), once);
}

TEST_F(ParticleManagerTest, UnscaledTimeAdvancesASystemWhileTheTimeScaleIsZero)
{
    ParticleSystem& scaled = SystemWithParticles("Scaled", 4);
    ParticleSystem& unscaled = SystemWithParticles("Unscaled", 4);
    unscaled.GetReadOnlyState().useUnscaledTime = true;
    const float start = Age(scaled);
    // Only the scaled system should feel this. The unscaled one still gets the full 0.1 seconds,
    // which is one percent of its ten-second life.
    m_Time->SetTimeScale(0.0f);
    Frame(0.1);
    EXPECT_EQ(start, Age(scaled));
    EXPECT_NEAR(start + 1.0f, Age(unscaled), 1e-3f);
}

TEST_F(ParticleManagerTest, FinishedSystemsRetireAndRunTheirStopAction)
{
    struct Case
    {
        const char* name;
        int32_t action;
        bool subEmitter;
        bool worldPlaying;
        bool activeAfter;     // the game object after the retirement
        bool aliveAfterCalls; // the game object after the delayed calls ran
        int messages;
        int unexpected;
    };
    // Disabling takes effect within the frame, but destroying waits for the delayed calls, so the
    // "destroy" row is still active after the frame and gone only after them. A sub-emitter skips
    // its action, as its parent may still need it, and a world that is not playing skips the
    // disabling. The value 7 matches no action and is reported once.
    const Case cases[] = {
        {"none", 0, false, true, true, true, 0, 0},
        {"disable", 1, false, true, false, true, 0, 0},
        {"disable while not playing", 1, false, false, true, true, 0, 0},
        {"destroy", 2, false, true, true, false, 0, 0},
        {"destroy of a sub-emitter", 2, true, true, true, true, 0, 0},
        {"callback", 3, false, true, true, true, 1, 0},
        {"callback of a sub-emitter", 3, true, true, true, true, 0, 0},
        {"out of range", 7, false, true, true, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = FinishingSystem("Finishing");
        // Kept as a plain pointer because the system may be destroyed before it is needed. It is
        // then used only as a value to search for and is not followed.
        GameObject* owner = &system.GetGameObject();
        ParticleStopListener& listener = AddComponent<ParticleStopListener>(system.GetGameObject());
        ParticleSystem* parent = nullptr;
        if (c.subEmitter)
        {
            parent = &SystemWithParticles("Parent", 1);
            AddSubEmitter(*parent, system);
        }
        // Set in memory: data is clamped to the valid actions when read.
        system.GetReadOnlyState().stopAction = c.action;
        SetIsWorldPlaying(c.worldPlaying);
        const InstanceID id = system.GetGameObject().GetInstanceID();
        LogCapture log;
        Frame(0.1);
        // Put back at once, so that the delayed calls and the next case run in a playing world
        // again.
        SetIsWorldPlaying(true);
        EXPECT_FALSE(IsListed(system));
        EXPECT_EQ(0, system.GetState().playState);
        EXPECT_EQ(c.activeAfter, system.GetGameObject().IsActive());
        EXPECT_EQ(c.messages, listener.stopped);
        EXPECT_EQ(c.unexpected, log.Count("Unexpected ParticleSystemStopAction"));
        // All reads through the system and the listener must come before this call, since in the
        // "destroy" case it deletes both. From here on the object is looked up by its ID.
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_EQ(c.aliveAfterCalls, Object::IDToPointer(id) != nullptr);
        // A destroyed object has to leave the fixture's list, or DestroyGameObjects would go on to
        // destroy it a second time.
        if (!c.aliveAfterCalls)
            m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), owner));
        DestroyGameObjects();
    }
}

TEST_F(ParticleManagerTest, RetirementExaminesTheSystemSwappedIntoTheSlotNext)
{
    ParticleSystem& first = FinishingSystem("First");
    ParticleSystem& playing = SystemWithParticles("Playing", 1);
    ParticleSystem& last = FinishingSystem("Last");
    // The order in the list matters: [First, Playing, Last] becomes [Last, Playing] when the first
    // retires, then [Playing]. If the pass moved on after the swap, Last would stay listed until
    // the next frame.
    ASSERT_EQ(0, first.GetManagerIndex());
    ASSERT_EQ(2, last.GetManagerIndex());
    Frame(0.1);
    // The last entry took the first one's slot and was retired in the same pass.
    ASSERT_EQ(1u, Manager().GetActiveSystems().size());
    EXPECT_EQ(&playing, Manager().GetActiveSystems()[0]);
    EXPECT_EQ(0, playing.GetManagerIndex());
    EXPECT_FALSE(IsListed(first));
    EXPECT_FALSE(IsListed(last));
}

TEST_F(ParticleManagerTest, EveryJobIsCompleteAfterTheFrameIncludingSubEmittersOfInactiveObjects)
{
    ParticleSystem& parent = SystemWithParticles("Parent", 8, 0.05f);
    ParticleSystem& sub = NewSystem("Sub");
    ParticleSystem& hidden = NewSystem("Hidden");
    AddSubEmitter(parent, sub);
    AddSubEmitter(parent, hidden);
    for (ParticleSystem* system : {&sub, &hidden})
    {
        system->GetModules().emission.data.m_BurstCount = 1;
        // Each parent death fires this burst of two, so eight deaths give the 16 particles
        // expected in each sub-emitter.
        system->GetModules().emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Scalar, 2.0f);
    }
    // Active itself, inactive in the hierarchy: still collected, never listed.
    GameObject& inactiveParent = NewGameObject("Inactive", false);
    m_GameObjects.push_back(&inactiveParent);
    SetParent(hidden.GetGameObject(), &inactiveParent);
    ASSERT_TRUE(hidden.GetGameObject().IsSelfActive());
    ASSERT_FALSE(hidden.GetGameObject().IsActive());

    Advance(0.1);
    ParticleSystem::BeginUpdateAll();
    std::vector<JobFence> fences;
    for (ParticleSystem* system : {&parent, &sub, &hidden})
    {
        EXPECT_TRUE(system->IsJobScheduled());
        // The fences are copied while the jobs are scheduled, because the systems no longer report
        // a job after EndUpdateAll. The copies still tell whether the work was finished.
        fences.push_back(system->GetJobFence());
    }
    ParticleSystem::EndUpdateAll();
    for (size_t i = 0; i < fences.size(); ++i)
        EXPECT_TRUE(IsFenceDone(fences[i])) << i;
    for (ParticleSystem* system : {&parent, &sub, &hidden})
        EXPECT_FALSE(system->IsJobScheduled());
    EXPECT_TRUE(IsListed(sub));
    EXPECT_FALSE(IsListed(hidden));
    // Every dying parent particle fired both death sub-emitters.
    EXPECT_EQ(16u, sub.GetParticleCount());
    EXPECT_EQ(16u, hidden.GetParticleCount());
}

TEST_F(ParticleManagerTest, SystemsListingEachOtherOrThemselvesUpdateOncePerFrame)
{
    ParticleSystem& a = SystemWithParticles("A", 4, 0.25f);
    ParticleSystem& b = SystemWithParticles("B", 4, 0.25f);
    ParticleSystem& self = SystemWithParticles("Self", 4, 0.25f);
    AddSubEmitter(a, b);
    AddSubEmitter(b, a);
    AddSubEmitter(self, self);
    for (ParticleSystem* system : {&a, &b, &self})
    {
        system->GetModules().emission.data.m_BurstCount = 1;
        // The burst of one particle makes a wrong spawn visible: if a death fed back into its own
        // system, that system would not be empty at the end.
        system->GetModules().emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    }
    LogCapture log;
    const float start = Age(a);
    Advance(0.1);
    ParticleSystem::BeginUpdateAll();
    for (ParticleSystem* system : {&a, &b, &self})
        EXPECT_TRUE(system->IsJobScheduled()) << system->GetGameObject().GetName();
    ParticleSystem::EndUpdateAll();
    // A tenth of a quarter-second life is forty percent, once each.
    for (ParticleSystem* system : {&a, &b, &self})
        EXPECT_NEAR(start + 40.0f, Age(*system), 1e-2f) << system->GetGameObject().GetName();
    // The next frames kill the first particles: each death emits along the cycle, never back up it.
    Frame(0.1);
    // Three frames in all take the first particles from 40 to 80 to 120 percent, so they die in
    // the third.
    Frame(0.1);
    EXPECT_EQ(0u, self.GetParticleCount());
    EXPECT_EQ(0, log.Count(kChildrenError));
}

TEST_F(ParticleManagerTest, ColliderForcesGoToThePhysicsOfTheirModeOnceAndAreCleared)
{
    ParticleSystem& flat = SystemWithParticles("Forces2D", 1);
    ParticleSystem& deep = SystemWithParticles("Forces3D", 1);
    flat.GetModules().collision.collisionMode = CollisionModule::kMode2D;
    const ColliderForceRecord record = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 42};
    const ColliderForceRecord other = {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 7};
    deep.GetState().colliderForces.push_back(record);
    deep.GetState().colliderForces.push_back(record);
    flat.GetState().colliderForces.push_back(other);
    testphysics::TestPhysicsWorld world;
    testphysics::TestRaycast raycast(world);
    testphysics::TestPhysics2D physics2D(world);
    Frame(0.1);
    // The second frame proves that the records are sent once. The pair of 42s comes from the two
    // records pushed above; records that were not cleared would have given four.
    Frame(0.1);
    auto bodies = [](const std::vector<ColliderForceRecord>& forces) {
        std::vector<int32_t> ids;
        for (const ColliderForceRecord& force : forces)
            ids.push_back(force.bodyInstanceID);
        return ids;
    };
    EXPECT_EQ((std::vector<int32_t>{42, 42}), bodies(world.forces3D));
    EXPECT_EQ((std::vector<int32_t>{7}), bodies(world.forces2D));
    EXPECT_TRUE(deep.GetState().colliderForces.empty());
    EXPECT_TRUE(flat.GetState().colliderForces.empty());
}

TEST_F(ParticleManagerTest, TheFrameRefreshesCustomSpacesAndMarksRenderersOfChangedSpaces)
{
    ParticleSystem& system = SystemWithParticles("Custom", 1);
    GameObject& space = NewGameObject("Space");
    m_GameObjects.push_back(&space);
    system.GetReadOnlyState().moveWithTransform = 2;
    system.GetReadOnlyState().moveWithCustomTransform = space.GetTransformPtr();
    space.GetTransformPtr()->SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    // Set beforehand so that the frame has something to act on: BeginUpdateAll must clear the flag
    // and mark the renderer's transform dirty in exchange.
    system.GetState().needsRendererBounds = true;
    Advance(0.1);
    ParticleSystem::BeginUpdateAll();
    EXPECT_EQ(3.0f, system.GetState().simulationMatrix.GetPosition().x);
    EXPECT_FALSE(system.GetState().needsRendererBounds);
    EXPECT_TRUE(system.GetGameObject().QueryComponent<ParticleSystemRenderer>()->IsTransformDirty());
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleManagerTest, AShapeOnARendererPlacesTheSystemByTheRenderersTransform)
{
    ParticleSystem& system = SystemWithParticles("OnRenderer", 1);
    GameObject& holder = NewGameObject("Holder");
    m_GameObjects.push_back(&holder);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(holder);
    holder.GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    holder.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    system.GetReadOnlyState().scalingMode = 1;
    system.GetReadOnlyState().moveWithTransform = 2;
    // The custom space is selected but has no transform, so the position and scale found later can
    // only have come from the renderer's object.
    system.GetReadOnlyState().moveWithCustomTransform = nullptr;
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeMeshRenderer;
    shape.meshRenderer = &renderer;
    Transform* extra = nullptr;
    // A disabled shape leaves the custom space in charge.
    EXPECT_EQ(int(ParticleSystem::kExtraTransformCustomSpace), system.GetExtraTransform(&extra, true));
    shape.enabled = true;
    EXPECT_EQ(int(ParticleSystem::kExtraTransformShapeRenderer), system.GetExtraTransform(&extra, true));
    EXPECT_EQ(holder.GetTransformPtr(), extra);
    system.RefreshTransform(ParticleSystem::kExtraTransformShapeRenderer, *system.GetGameObject().GetTransformPtr(),
                            extra);
    EXPECT_EQ(5.0f, system.GetState().simulationMatrix.GetPosition().y);
    // The renderer's whole scale goes to the simulation, whatever the scaling mode says.
    EXPECT_EQ(2.0f, system.GetState().emitterScale.x);
    EXPECT_EQ(1.0f, system.GetState().shapeScale.x);
    for (int32_t type : {int32_t(kShapeSkinnedMeshRenderer), int32_t(kShapeSpriteRenderer)})
    {
        shape.type = type;
        // Filled with a real transform first, so the check proves that the call overwrites it with
        // null. These two shape types have no renderer assigned here; the mesh renderer set above
        // must not be used for them.
        extra = holder.GetTransformPtr();
        EXPECT_EQ(int(ParticleSystem::kExtraTransformShapeRenderer), system.GetExtraTransform(&extra, true)) << type;
        EXPECT_EQ(nullptr, extra) << type;
    }
    // A plain mesh shape has no renderer to follow, so the choice falls back to the custom space
    // even though the shape is enabled.
    shape.type = kShapeMesh;
    EXPECT_EQ(int(ParticleSystem::kExtraTransformCustomSpace), system.GetExtraTransform(&extra, true));
}

// A particle system stored under the name its speed once had.
struct StoredSpeedSystem
{
    float speed = 3.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(6);
        transfer.Transfer(speed, "speed");
    }
};

TEST_F(ParticleManagerTest, TheModuleAndClassSetUpBindTheEngine)
{
    IParticleSystem* module = GetIParticleSystem();
    ASSERT_NE(nullptr, module);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // The two halves sit in different phases of the player loop, begin before end, which leaves
    // the jobs time to run in between.
    EXPECT_EQ(&ParticleSystem::BeginUpdateAll, loop.systems[kPlayerLoop_PreLateUpdate_ParticleSystemBeginUpdateAll]);
    EXPECT_EQ(&ParticleSystem::EndUpdateAll, loop.systems[kPlayerLoop_PostLateUpdate_ParticleSystemEndUpdateAll]);
    EXPECT_NE(0u, ParticleSystem::GetTRSInterestMask());

    // A loaded scene gets one complete update at once.
    ParticleSystem& system = SystemWithParticles("Synced", 2);
    const float start = Age(system);
    Advance(0.1);
    // No BeginUpdateAll or EndUpdateAll is called here: the scene-loaded callback alone must
    // schedule the update and finish it, which the one percent of added age shows.
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 0);
    EXPECT_NEAR(start + 1.0f, Age(system), 1e-3f);

    // The interface waits for every job of the frame.
    Advance(0.1);
    ParticleSystem::BeginUpdateAll();
    // Copied before the sync, as the system drops its scheduled state there. EndUpdateAll is still
    // called afterwards to close the frame that was begun.
    const JobFence fence = system.GetJobFence();
    module->SyncAllJobs();
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_FALSE(system.IsJobScheduled());
    ParticleSystem::EndUpdateAll();

    StoredSpeedSystem stored;
    // Reads the old layout into a live system. The 3 stored under "speed" must come back as the
    // simulation speed, which shows that the renamed field is still found.
    ReadFromStoredLayout(stored, system, "ParticleSystem");
    EXPECT_EQ(3.0f, system.GetSimulationSpeed());
}
} // namespace
