/*
 * Tests the layer between the physics kit and the engine: the error stream into the log, the
 * allocator, the job dispatcher and the completion task. ErrorStreamTest captures log entries and
 * resets the shared error gate after each test. DispatcherTest brings up a job queue, foundation,
 * physics and scene, and takes them down in reverse. The completion task is tried inside real
 * steps and by itself, with and without a job queue.
 */
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace
{
using physx::PxErrorCode;

class ErrorStreamTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The gate outlives the fixture, so both flags go back to false; otherwise a test's
        // settings would decide what later tests see in the log.
        GetPhysicsKitErrorGate().moduleStarted = false;
        GetPhysicsKitErrorGate().reportKitErrors = false;
    }
    ErrorStream m_Stream;
    LogCapture m_Log;
};

TEST_F(ErrorStreamTest, LongMessageIsCutAfterThePrefixWithoutOverflow)
{
    const std::string message(20000, 'x');
    m_Stream.reportError(PxErrorCode::eINTERNAL_ERROR, message.c_str(), "kit.cpp", 7);
    const auto entries = m_Log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(0u, entries[0].message.find("[Physics.PhysX] "));
    // The prefix has 16 characters and 10223 of the 20000 message characters survive, 10239 in
    // total. The cut applies to the message and leaves the prefix whole.
    EXPECT_EQ(16u + 10223u, entries[0].message.size());
    EXPECT_EQ(std::string(10223, 'x'), entries[0].message.substr(16));
    // Masked because the mode may carry other bits beside the error bit.
    EXPECT_EQ(kLogModeError, entries[0].mode & kLogModeError);
    EXPECT_EQ("kit.cpp", entries[0].file);
    EXPECT_EQ(7, entries[0].line);
}

// Neither warning code leaves an entry, even with the gate in its reset state, where an invalid
// parameter does produce one.
TEST_F(ErrorStreamTest, WarningsOfTheKitProduceNoEntry)
{
    m_Stream.reportError(PxErrorCode::ePERF_WARNING, "slow", "kit.cpp", 1);
    m_Stream.reportError(PxErrorCode::eDEBUG_WARNING, "odd", "kit.cpp", 1);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(ErrorStreamTest, DebugInformationIsOnePlainEntry)
{
    m_Stream.reportError(PxErrorCode::eDEBUG_INFO, "hello", "kit.cpp", 3);
    const auto entries = m_Log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("[Physics.PhysX] hello", entries[0].message);
    // Masking with both bits and comparing with the log bit alone also proves that the error bit
    // is absent.
    EXPECT_EQ(uint32_t(kLogModeLog), entries[0].mode & (kLogModeLog | kLogModeError));
    EXPECT_NE("kit.cpp", entries[0].file);
}

TEST_F(ErrorStreamTest, StartedModuleWithoutKitErrorsPostsNothingAndBeforeStartAnError)
{
    // Only a started module with kit errors switched off swallows the error. Before the start it
    // is posted although reporting is off.
    const struct
    {
        bool started;
        bool report;
        size_t entries;
    } cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 1}};
    for (const auto& c : cases)
    {
        // Without this the entries would add up, and the third case would count two instead of
        // one.
        m_Log.Clear();
        GetPhysicsKitErrorGate().moduleStarted = c.started;
        GetPhysicsKitErrorGate().reportKitErrors = c.report;
        m_Stream.reportError(PxErrorCode::eINVALID_PARAMETER, "bad", "kit.cpp", 9);
        const auto entries = m_Log.Entries();
        ASSERT_EQ(c.entries, entries.size()) << c.started << c.report;
        if (c.entries)
        {
            EXPECT_EQ(kLogModeError, entries[0].mode & kLogModeError);
        }
    }
}

TEST(NovodexAllocatorTest, BlocksAreSixteenByteAlignedUnderPhysics)
{
    NovodexAllocator allocator;
    // 1, 24 and 100 are not multiples of 16, so the alignment cannot come from the requested sizes
    // alone.
    for (size_t size : {1u, 24u, 100u, 4096u})
    {
        void* p = allocator.allocate(size, "type", "file", 1);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        allocator.deallocate(p);
    }
    allocator.deallocate(nullptr);
}

class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue comes first and goes last, because the dispatcher relies on its workers for as
        // long as the scene exists.
        JobQueue::CreateGlobal("PhysicsTest", "Worker", 4);
        m_Foundation = PxCreateFoundation(physx::PX_FOUNDATION_VERSION, m_Allocator, m_Errors);
        ASSERT_NE(nullptr, m_Foundation);
        m_Physics = PxCreatePhysics(physx::PX_PHYSICS_VERSION, *m_Foundation, physx::PxTolerancesScale());
        physx::PxSceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = physx::PxVec3(0, -9.81f, 0);
        desc.filterShader = physx::PxDefaultSimulationFilterShader;
        desc.cpuDispatcher = &m_Dispatcher;
        m_Scene = m_Physics->createScene(desc);
        ASSERT_NE(nullptr, m_Scene);
    }
    void TearDown() override
    {
        // Release runs from the scene back to the foundation that everything else was made from.
        // The null checks cover a SetUp that stopped at an assertion and a test that has released
        // the kit itself.
        if (m_Scene)
            m_Scene->release();
        if (m_Physics)
            m_Physics->release();
        if (m_Foundation)
            m_Foundation->release();
        JobQueue::DestroyGlobal();
    }

    NovodexAllocator m_Allocator;
    ErrorStream m_Errors;
    PhysxJobDispatcher m_Dispatcher;
    physx::PxFoundation* m_Foundation = nullptr;
    physx::PxPhysics* m_Physics = nullptr;
    physx::PxScene* m_Scene = nullptr;
};

TEST_F(DispatcherTest, WorkerCountIsTheJobWorkersAndTheCaller)
{
    ASSERT_EQ(4, GetJobQueueThreadCount());
    // Four job workers and the calling thread make five.
    EXPECT_EQ(5u, m_Dispatcher.getWorkerCount());
}

TEST_F(DispatcherTest, StepProtocolRunsTheCompletionTaskAfterTheStep)
{
    physx::PxRigidDynamic* body = m_Physics->createRigidDynamic(physx::PxTransform(physx::PxVec3(0, 5, 0)));
    physx::PxMaterial* material = m_Physics->createMaterial(0.6f, 0.6f, 0);
    ASSERT_NE(nullptr, body->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *material));
    m_Scene->addActor(*body);
    CompletionTask task;
    for (int step = 0; step < 3; ++step)
    {
        // The order matters. Prepare leaves one reference, which holds the task back while
        // simulate starts the step; removeReference drops it, so the task can run once the step's
        // work is done. Waiting before that would wait for a task that cannot run yet.
        task.Prepare(*m_Scene);
        ASSERT_TRUE(m_Scene->simulate(0.02f, &task));
        task.removeReference();
        EXPECT_TRUE(task.Wait());
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_TRUE(m_Scene->fetchResults(true));
    }
    // Three steps of 0.02 s under gravity move the body down by only about 0.02, so the test asks
    // for no more than a fall.
    EXPECT_LT(body->getGlobalPose().p.y, 5.0f);
    // Releasing a scene does not release its actors, and the fixture knows nothing of these two
    // objects.
    body->release();
    material->release();
}

// Wraps the allocator in one that counts live blocks and checks the alignment of each, then runs a
// kit of its own on it.
TEST_F(DispatcherTest, KitAllocationsOfBulletGoThroughTheAllocator)
{
    struct Counting final : physx::PxAllocatorCallback
    {
        void* allocate(size_t size, const char* typeName, const char* file, int line) override
        {
            ++live;
            void* p = inner.allocate(size, typeName, file, line);
            aligned = aligned && reinterpret_cast<uintptr_t>(p) % 16 == 0;
            return p;
        }
        void deallocate(void* p) override
        {
            --live;
            inner.deallocate(p);
        }
        NovodexAllocator inner;
        int live = 0;
        bool aligned = true;
    };
    // The fixture's kit is released first: one foundation a process.
    m_Scene->release();
    // The pointers are cleared so that TearDown does not release the same objects again.
    m_Scene = nullptr;
    m_Physics->release();
    m_Physics = nullptr;
    m_Foundation->release();
    m_Foundation = nullptr;

    Counting counting;
    physx::PxFoundation* foundation = PxCreateFoundation(physx::PX_FOUNDATION_VERSION, counting, m_Errors);
    physx::PxPhysics* physics = PxCreatePhysics(physx::PX_PHYSICS_VERSION, *foundation, physx::PxTolerancesScale());
    // Taken after the foundation and physics exist, so the difference below belongs to the scene
    // alone.
    const int beforeScene = counting.live;
    physx::PxSceneDesc desc(physics->getTolerancesScale());
    desc.filterShader = physx::PxDefaultSimulationFilterShader;
    physx::PxScene* scene = physics->createScene(desc);
    // The world, its broad phase, dispatcher and solver are Bullet's own allocations.
    EXPECT_GT(counting.live - beforeScene, 5);
    scene->release();
    physics->release();
    foundation->release();
    // Zero shows that what the kit allocated through the callback also came back through it.
    EXPECT_EQ(0, counting.live);
    EXPECT_TRUE(counting.aligned);
}

// ---- completion task

TEST(CompletionTaskTest, NameAndFreshState)
{
    CompletionTask task;
    EXPECT_STREQ("Completion Task", task.getName());
    EXPECT_EQ(0, task.getReference());
    EXPECT_EQ(nullptr, task.getTaskManager());
    EXPECT_EQ(0u, task.getContextId());
    EXPECT_FALSE(task.IsCompleted());
}

// The first Prepare, two added references and a direct run leave three references and a completed
// task. The second Prepare must set the count to 1 rather than add to it, and clear the
// completion.
TEST_F(DispatcherTest, PrepareResetsWhateverTheLastStepLeft)
{
    CompletionTask task;
    task.Prepare(*m_Scene);
    task.addReference();
    task.addReference();
    task.run();
    task.Prepare(*m_Scene);
    EXPECT_EQ(1, task.getReference());
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(m_Scene->getTaskManager(), task.getTaskManager());
    EXPECT_EQ(nullptr, task.getContinuation());
}

TEST(CompletionTaskTest, WaitAfterRunReturnsAtOnceWithoutRunningAJob)
{
    JobQueue::CreateGlobal("PhysicsTest", "Worker", 1);
    // The one worker is held, so a second job stays queued unless the wait runs it.
    std::atomic<bool> hold{true}, held{false}, ran{false};
    struct Hold
    {
        std::atomic<bool>* hold;
        std::atomic<bool>* held;
    } holdData{&hold, &held};
    GetJobQueue()->ScheduleJob(
        [](void* data) {
            Hold* h = static_cast<Hold*>(data);
            *h->held = true;
            while (h->hold->load())
                std::this_thread::yield();
        },
        &holdData, JobFence(), kJobQueueKickToWorkers);
    // Until the worker is known to be held, it might take the second job at once, and the check on
    // ran would prove nothing.
    while (!held.load())
        std::this_thread::yield();
    GetJobQueue()->ScheduleJob([](void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; }, &ran, JobFence(),
                               kJobQueueKickToWorkers);
    CompletionTask task;
    task.run();
    EXPECT_TRUE(task.Wait());
    // Still false, so Wait returned on the finished task without helping with the queued job.
    EXPECT_FALSE(ran.load());
    hold = false;
    // The only worker reaches the second job after the first has returned, so this wait also keeps
    // the local flags alive until the jobs are done with them.
    while (!ran.load())
        std::this_thread::yield();
    JobQueue::DestroyGlobal();
}

// No job queue exists here, so Wait has nothing to run and must notice the other thread's work by
// itself.
TEST(CompletionTaskTest, WaitWithNoJobPollsUntilAnotherThreadRunsTheTask)
{
    CompletionTask task;
    std::atomic<bool> started{false};
    std::thread other([&] {
        while (!started.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        task.run();
    });
    started = true;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(task.Wait());
    // The other thread sleeps 20 ms. Asking for just 15 leaves room for the clock being read a
    // little after that sleep began.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(15));
    other.join();
}
} // namespace
