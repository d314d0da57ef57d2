/*
 * Drives the preload manager from the test thread, which acts as the main thread, while the
 * manager's own thread performs the operations. Scripted operations write their names into a
 * shared journal, so tests can compare the orders of performing and completing, and a gate can
 * hold the loading thread at a known point. The load tests write small asset files, queue real
 * load operations and measure integration by awake counts. The fixtures keep one reference to each
 * queued operation and release it only after the manager is destroyed, so its state stays readable
 * once it has completed or been dropped.
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

namespace
{
// Records the order of Perform and of completion; may hold the loading thread at a gate.
struct Journal
{
    // Guards the performed list, which the loading thread appends to. The completed list is
    // written without it, because integration runs on the main thread, which also reads it.
    Mutex mutex;
    std::vector<std::string> performed;
    std::vector<std::string> completed;
    int cleanups = 0;
};

// An operation whose answers to the manager are plain fields. Tests may still set them after
// queuing, because the loading thread starts only with the first update, or is held at a gate at
// that moment.
class ScriptedOperation : public PreloadManagerOperation
{
public:
    ScriptedOperation(MemLabelId label, const char* name, Journal& journal)
        : PreloadManagerOperation(label), m_Name(name), m_Journal(journal)
    {
    }
    void Perform() override
    {
        // Set before the gate is looked at: once a test sees it, the operation has left the queue
        // and can no longer be overtaken.
        m_Started.store(true);
        // Without a gate the operation passes straight through. At a closed gate its state stays
        // kQueued, although it already stands in the integration queue.
        while (m_Gate != nullptr && !m_Gate->load())
            Thread::Sleep(0.001);
        Mutex::AutoLock lock(m_Journal.mutex);
        m_Journal.performed.push_back(m_Name);
    }
    void IntegrateMainThread() override { m_Journal.completed.push_back(m_Name); }
    bool GetAllowSceneActivation() override { return m_Allow; }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    bool AllowParallelExecution() override { return m_Parallel; }

    std::string m_Name;
    Journal& m_Journal;
    std::atomic<bool>* m_Gate = nullptr;
    std::atomic<bool> m_Started{false};
    bool m_Allow = true;
    bool m_MustComplete = false;
    bool m_Parallel = true;
};

class PreloadManagerTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
    }
    void TearDown() override
    {
        // Destroying the manager comes first: it finishes the operation in progress and joins the
        // thread, so nothing uses the operations or the journal while the rest is taken down.
        DestroyPreloadManager();
        // Gives back the reference from creation. The manager released its own on completion, or
        // in Stop for an operation that was never taken.
        for (ScriptedOperation* operation : m_Operations)
            operation->Release();
        SetPreloadClock(nullptr);
        for (InstanceID id : m_Loaded)
            DestroyObjectByInstanceID(id, true);
        LoadingEngineTest::TearDown();
    }
    ScriptedOperation& Queue(const char* name, int priority = 0)
    {
        ScriptedOperation* operation =
            SharedObjectFactory<AsyncOperation>::Create<ScriptedOperation>(kMemDefault, name, m_Journal);
        // The priority is set before queuing, as a running thread may pick the operation as soon
        // as it is in the queue.
        operation->SetPriority(priority);
        m_Operations.push_back(operation);
        GetPreloadManager().AddToQueue(operation);
        return *operation;
    }
    // Frames until the predicate holds; a generous bound keeps a fault from hanging the test.
    template <class Predicate> bool RunFramesUntil(Predicate done)
    {
        // The predicate is tested before each frame, so a condition that already holds runs no
        // frame, and once more after the last frame.
        for (int frame = 0; frame < 20000; ++frame)
        {
            if (done())
                return true;
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.0005);
        }
        return done();
    }
    static void WaitUntil(const std::atomic<bool>& flag)
    {
        while (!flag.load())
            Thread::Sleep(0.0005);
    }

    Journal m_Journal;
    std::vector<ScriptedOperation*> m_Operations;
    std::vector<InstanceID> m_Loaded;
};

TEST_F(PreloadManagerTest, BudgetFollowsTheLoadingThreadPriority)
{
    // Each row is a priority and its budget. -1, 5 and 7 lie outside the table's 0 to 4 and get
    // the fallback of 4, which 1 and 3 also have as their own entries.
    const int expected[][2] = {{-1, 4}, {0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {7, 4}};
    for (const auto& row : expected)
        EXPECT_EQ(row[1], PreloadManager::GetIntegrationBudgetMs(row[0])) << "priority " << row[0];
    EXPECT_EQ(Thread::kBelowNormalPriority, GetPreloadManager().GetPriority());
    EXPECT_EQ("Loading.PreloadManager", std::string(GetPreloadManager().GetName().c_str()));
}

TEST_F(PreloadManagerTest, HigherPriorityOvertakesQueuedButNotTakenOperations)
{
    std::atomic<bool> gate{false};
    ScriptedOperation& first = Queue("first");
    first.m_Gate = &gate;
    GetPreloadManager().UpdatePreloading(); // starts the thread, which takes "first"
    // Without this wait "first" could still be queued when "urgent" arrives and would be overtaken
    // by it.
    WaitUntil(first.m_Started);
    Queue("a", 0);
    Queue("b", 0);
    // Queued last, but 5 is greater than the 0 of "a" and "b", so it is taken next; those two tie
    // and keep their queue order.
    ScriptedOperation& urgent = Queue("urgent", 5);
    gate.store(true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    const std::vector<std::string> order = {"first", "urgent", "a", "b"};
    EXPECT_EQ(order, m_Journal.performed);
    // Integration follows the order in which operations were taken, so both lists must agree.
    EXPECT_EQ(order, m_Journal.completed);
    EXPECT_TRUE(urgent.IsDone());
    // The wait raises the thread's priority while it runs and has to put the old one back.
    EXPECT_EQ(Thread::kBelowNormalPriority, GetPreloadManager().GetPriority());
}

TEST_F(PreloadManagerTest, HeldActivationBlocksLaterIntegrationUntilAllowed)
{
    ScriptedOperation& held = Queue("held");
    held.m_Allow = false;
    ScriptedOperation& later = Queue("later");
    // "later" can be performed while "held" waits, because both allow parallel execution; only
    // integration stops at the front of its queue.
    ASSERT_TRUE(RunFramesUntil([&] { return later.GetState() == PreloadManagerOperation::kPerformed; }));
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(PreloadManagerOperation::kPerformed, held.GetState());
    EXPECT_EQ(PreloadManagerOperation::kPerformed, later.GetState());
    EXPECT_TRUE(m_Journal.completed.empty());

    held.SetAllowSceneActivation(true);
    // One update can land both: after a completed step the loop goes on as long as budget is left.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(held.IsDone());
    EXPECT_TRUE(later.IsDone());
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameFinishesEverythingEvenHeldActivation)
{
    ScriptedOperation& held = Queue("held");
    held.m_Allow = false;
    Queue("plain");
    // The flag sits on the last operation, yet it applies to the whole queue: the update looks
    // through both lists and then waits for everything, which overrides the held activation.
    Queue("urgent").m_MustComplete = true;
    GetPreloadManager().UpdatePreloading();
    const std::vector<std::string> order = {"held", "plain", "urgent"};
    EXPECT_EQ(order, m_Journal.completed);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

// Under a fixed frame step a slow loading thread must not move a load to a later frame: each update waits for
// the first operation and lands it, one a frame, up to one whose activation is held.
TEST_F(PreloadManagerTest, UnderAFixedFrameStepEachUpdateWaitsForTheLoadingThreadAndLandsTheFirstOperation)
{
    // Any step above zero selects the stepped update. The destructor sets it back to zero, so
    // later tests get the budgeted update again.
    struct Step
    {
        Step() { TimeManager::SetFrameStep(0.1); }
        ~Step() { TimeManager::SetFrameStep(0.0); }
    } step;
    std::atomic<bool> gate{false};
    ScriptedOperation& slow = Queue("slow");
    slow.m_Gate = &gate;
    ScriptedOperation& next = Queue("next");
    std::atomic<bool> nextGate{false};
    next.m_Gate = &nextGate;
    ScriptedOperation& held = Queue("held");
    held.m_Allow = false;
    Queue("behind");
    // The gates need a second thread, because the main thread is blocked inside the update while
    // an operation is still being performed.
    std::thread opener(
        [&]
        {
            // The pause lets the update begin while the gate is still closed, so it really has to
            // wait for the loading thread.
            Thread::Sleep(0.2);
            gate.store(true);
            Thread::Sleep(0.2);
            nextGate.store(true);
        });
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ((std::vector<std::string>{"slow"}), m_Journal.completed);
    GetPreloadManager().UpdatePreloading();
    opener.join();
    EXPECT_EQ((std::vector<std::string>{"slow", "next"}), m_Journal.completed) << "waited for its own slow perform";

    // This update waits until "held" is performed, then returns without landing it, since waiting
    // longer for the loading thread could not change anything.
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(2u, m_Journal.completed.size()) << "held: its activation is held, and nothing lands behind it";
    EXPECT_EQ(PreloadManagerOperation::kPerformed, held.GetState());
    held.SetAllowSceneActivation(true);
    // A stepped update stops after one completed operation, so "held" and "behind" take one update
    // each.
    GetPreloadManager().UpdatePreloading();
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ((std::vector<std::string>{"slow", "next", "held", "behind"}), m_Journal.completed);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, SerialOperationHoldsTheThreadUntilIntegrated)
{
    ScriptedOperation& serial = Queue("serial");
    // After performing this operation the thread blocks on the integration semaphore, which the
    // main thread signals right after IntegrateMainThread.
    serial.m_Parallel = false;
    ScriptedOperation& next = Queue("next");
    ASSERT_TRUE(RunFramesUntil([&] { return serial.IsDone(); }));
    // The thread could only go on once the main thread had integrated "serial".
    ASSERT_TRUE(RunFramesUntil([&] { return next.IsDone(); }));
    // "next" being done proves that the semaphore was signaled; otherwise the thread would still
    // be blocked and the bounded wait above would have failed.
    const std::vector<std::string> order = {"serial", "next"};
    EXPECT_EQ(order, m_Journal.performed);
}

TEST_F(PreloadManagerTest, StopFinishesTheRunningOperationAndDropsQueuedOnesWithTheirCleanup)
{
    std::atomic<bool> gate{false};
    ScriptedOperation& running = Queue("running");
    running.m_Gate = &gate;
    GetPreloadManager().UpdatePreloading();
    WaitUntil(running.m_Started);
    ScriptedOperation& queued = Queue("queued");
    int called = 0;
    static int s_Cleanups;
    // The static outlives the test body, so it is cleared here in case the test runs more than
    // once in a process.
    s_Cleanups = 0;
    // Two separate counts: dropping an operation must run the cleanup but not the callback itself.
    queued.SetFinalCallback([](Object*, void* user) { ++*static_cast<int*>(user); }, nullptr, &called,
                            [](void*) { ++s_Cleanups; });
    // The gate opens only once Stop has told the thread to quit, so "queued" is never taken.
    std::thread opener([&] {
        // Stop signals quit before anything else. Once "running" is performed, the thread wakes,
        // sees the signal and leaves its loop before taking another operation.
        while (!GetPreloadManager().IsQuitSignaled())
            Thread::Sleep(0.0005);
        gate.store(true);
    });
    // Stop also integrates "running" on this thread, because it keeps stepping until the thread
    // has ended and the integration queue is empty.
    GetPreloadManager().Stop();
    opener.join();
    EXPECT_TRUE(running.IsDone());
    // A dropped operation is released with its state unchanged, so it never reports done.
    EXPECT_EQ(PreloadManagerOperation::kQueued, queued.GetState());
    EXPECT_EQ(0, called);
    EXPECT_EQ(1, s_Cleanups);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

// Load operations -------------------------------------------------------------------------------------------

class LoadOperationTest : public PreloadManagerTest
{
protected:
    // Writes a file with local identifiers 1 to count and returns the matching instance IDs in the
    // same order. It only maps the IDs; loading is left to the operation under test.
    std::vector<InstanceID> WriteRecords(const char* name, int count)
    {
        SerializedFileWriter file = TestRecordFile();
        for (int i = 1; i <= count; ++i)
            file.objects.push_back(TestRecordObject(i, i, 1.0f));
        const std::vector<uint8_t> bytes = file.Write();
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        std::vector<InstanceID> ids;
        for (int i = 1; i <= count; ++i)
            ids.push_back(GetPersistentManager().InstanceIDForPathAndLocalID(name, i));
        return ids;
    }
    LoadOperation& QueueLoad(const std::vector<InstanceID>& ids)
    {
        LoadOperation* operation = SharedObjectFactory<AsyncOperation>::Create<LoadOperation>(kMemDefault);
        // The list is filled before queuing, because from then on the loading thread may read it.
        // An empty vector gives an empty range.
        operation->m_InstanceIDs.assign(ids.data(), ids.data() + ids.size());
        m_LoadOperations.push_back(operation);
        GetPreloadManager().AddToQueue(operation);
        return *operation;
    }
    void TearDown() override
    {
        // The manager has to be gone before these references are released. The base TearDown asks
        // for its destruction again, which then returns at once.
        DestroyPreloadManager();
        for (LoadOperation* operation : m_LoadOperations)
            operation->Release();
        PreloadManagerTest::TearDown();
    }
    int AwakeRecords(const std::vector<InstanceID>& ids)
    {
        // Sums the awake counts of the records that exist. An ID without an object, or with an
        // object of another type, adds nothing.
        int awake = 0;
        for (InstanceID id : ids)
            if (TestRecord* record = object_cast<TestRecord>(Object::IDToPointer(id)))
                awake += record->m_AwakeCount;
        return awake;
    }

    // Starts the thread without integrating anything, then waits for the loading half.
    void WaitPerformed(LoadOperation& load)
    {
        // On return the loading half is complete and nothing is integrated yet, so a test can
        // watch integration from its beginning. The step is needed because only a main-thread step
        // starts the thread.
        GetPreloadManager().UpdatePreloadingSingleStep(0, 0);
        while (load.GetState() != PreloadManagerOperation::kPerformed)
            Thread::Sleep(0.0005);
    }

    std::vector<LoadOperation*> m_LoadOperations;
};

// Each reading of the clock moves it on by a quarter millisecond: a budget buys a fixed number of objects.
double s_FakeNow = 0.0;
// Time moves only when it is read, so machine speed has no influence. The value is not reset
// between tests, which does no harm, as budgets are measured as differences.
double SteppingClock()
{
    return s_FakeNow += 0.25;
}

TEST_F(LoadOperationTest, ObjectsAreIntegratedInBudgetedSlicesAcrossFrames)
{
    const std::vector<InstanceID> ids = WriteRecords("many.assets", 20000);
    m_Loaded = ids;
    LoadOperation& load = QueueLoad(ids);
    SetPreloadClock(&SteppingClock);
    WaitPerformed(load);
    // Progress covers the loading half: it is already full here, although all 20000 objects still
    // wait for integration.
    EXPECT_FLOAT_EQ(1.0f, load.GetProgress());

    // Objects still waiting in the persistent manager's map tell how many a frame integrated.
    PersistentManager& manager = GetPersistentManager();
    int frames = 0;
    size_t previous = manager.GetIntegrationCount();
    EXPECT_EQ(20000u, previous);
    size_t largestFrame = 0;
    while (!load.IsDone() && frames < 100000)
    {
        GetPreloadManager().UpdatePreloading();
        const size_t now = manager.GetIntegrationCount();
        // The count can only fall here, as nothing else is loading, so the unsigned subtraction
        // does not wrap.
        largestFrame = std::max(largestFrame, previous - now);
        previous = now;
        ++frames;
    }
    // The loop also ends at its frame limit, so completion has to be checked separately.
    ASSERT_TRUE(load.IsDone());
    EXPECT_EQ(20000, AwakeRecords(ids));
    // 4 ms at a quarter millisecond per clock reading: a handful of objects per frame, never all at once.
    EXPECT_GT(largestFrame, 0u);
    // A budget of 4 ms divided by 0.25 ms per reading gives 16 readings, the most objects one
    // frame may integrate.
    EXPECT_LE(largestFrame, 16u);
    // At no more than 16 objects a frame, 20000 objects need at least 20000 / 16 = 1250 frames.
    EXPECT_GE(frames, 20000 / 16);
    EXPECT_EQ(0u, manager.GetIntegrationCount());
}

TEST_F(LoadOperationTest, ZeroBudgetIntegratesNothing)
{
    const std::vector<InstanceID> ids = WriteRecords("few.assets", 3);
    m_Loaded = ids;
    LoadOperation& load = QueueLoad(ids);
    WaitPerformed(load);
    // Repeated steps show that a zero budget makes no progress at all, not merely too little to
    // finish.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(GetPreloadManager().UpdatePreloadingSingleStep(0, 0));
    EXPECT_EQ(0, AwakeRecords(ids));
    // The same load then completes in a single step, so only the budget was holding it back.
    EXPECT_TRUE(GetPreloadManager().UpdatePreloadingSingleStep(0, 1000));
    EXPECT_EQ(3, AwakeRecords(ids));
}

std::atomic<uint64_t> s_UploadRecord{0};
// Reports an upload in flight for the record with value 2 alone. The fence stores the counter's
// present value and counts as passed once the counter has moved on from it.
bool PendingUploadOfValueTwo(Object& object, AsyncUploadFence& fence)
{
    TestRecord* record = object_cast<TestRecord>(&object);
    if (record == nullptr || record->m_Value != 2)
        return false;
    fence.record = &s_UploadRecord;
    fence.value = s_UploadRecord.load();
    return true;
}

TEST_F(LoadOperationTest, ObjectWithUploadInFlightHoldsIntegrationUntilItsFenceMovesOn)
{
    const std::vector<InstanceID> ids = WriteRecords("uploads.assets", 3);
    m_Loaded = ids;
    // Installed before the thread starts, so the load finds the pending upload while it is being
    // performed.
    SetAsyncUploadFenceQuery(&PendingUploadOfValueTwo);
    LoadOperation& load = QueueLoad(ids);
    WaitPerformed(load);
    // The query is removed before any integration, so the hold expected next must come from the
    // fence recorded during loading.
    SetAsyncUploadFenceQuery(nullptr);
    // The budget of 1000 is ample for three records, so a false result here means the fence, not
    // the time, stopped the step.
    EXPECT_FALSE(GetPreloadManager().UpdatePreloadingSingleStep(0, 1000));
    // Not even the other two records are awake: one pending upload holds the whole load.
    EXPECT_EQ(0, AwakeRecords(ids));
    // Moves the counter past the value stored in the fence, as a finished upload would.
    s_UploadRecord.fetch_add(1);
    EXPECT_TRUE(GetPreloadManager().UpdatePreloadingSingleStep(0, 1000));
    EXPECT_EQ(3, AwakeRecords(ids));
}

// The first scene's wait: a texture whose pixels upload from its stream file holds integration until its upload
// lands, and nothing but the wait's own steps runs the device's upload passes. Steps are bounded so that a wait that
// never ends fails instead of hanging.
TEST_F(LoadOperationTest, FinishingAllLandsATextureUploadingFromItsStreamFile)
{
    struct DeviceInUse
    {
        RecordingGfxDevice device;
        GfxDevice* previous = GetUncheckedGfxDevice();
        // The previous device is already saved at this point, because member initializers run
        // before the constructor body.
        DeviceInUse() { SetGfxDevice(&device); }
        // The destructor body runs before the members are destroyed, so the old device is back in
        // place before the recording one goes away.
        ~DeviceInUse() { SetGfxDevice(previous); }
    } scope;
    RecordingGfxDevice& device = scope.device;
    const std::string pixels(8 * 8 * 4, '\x5a');
    // The file holds 16 filler bytes and then 8 * 8 * 4 = 256 bytes of pixels, matching the offset
    // and size given to the texture below.
    m_Folder.WriteFile("streamed.resS", std::string(16, '\0') + pixels);
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(8, 8, 4, 0));
        texture->SetIsReadable(false);
        texture->GetStreamData().path = "streamed.resS";
        texture->GetStreamData().offset = 16;
        texture->GetStreamData().size = uint32_t(pixels.size());
        const std::vector<uint8_t> bytes = ObjectFileWriter({{1, texture}}).Write();
        m_Folder.WriteFile("streamed.assets", std::string(bytes.begin(), bytes.end()));
        // The source texture is destroyed once it is written, so the texture checked at the end
        // can only come from the load.
        DestroyObjectHighLevel(texture);
    }
    const InstanceID id = GetPersistentManager().InstanceIDForPathAndLocalID("streamed.assets", 1);
    m_Loaded = {id};
    LoadOperation& load = QueueLoad({id});
    WaitPerformed(load);
    // Counted after loading and before the waiting steps, so the single upload expected below has
    // to happen during those steps.
    const size_t uploadsBefore = device.CountCalls(kGfxOpUploadTexture2D);
    // Steps with the same flag and budget as the manager's own wait for all operations. With
    // framePasses it adds the upload pass that a running frame would make.
    const auto finish = [&](bool framePasses)
    {
        for (int step = 0; step < 2000 && !load.IsDone(); ++step)
        {
            if (framePasses)
                AsyncUploadTimeSlicedUpdate();
            GetPreloadManager().UpdatePreloadingSingleStep(PreloadManager::kStepFinishAll, 16);
            Thread::Sleep(0.001);
        }
        return load.IsDone();
    };
    // Without extra passes, the upload can land only through the pass that each manager step makes
    // itself.
    const bool landed = finish(false);
    EXPECT_TRUE(landed) << "the texture's upload never landed";
    // Else the frame's own passes land it, so that the manager can stop.
    if (!landed)
    {
        ASSERT_TRUE(finish(true));
    }
    Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(id));
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(texture->GetUploadHandle().IsFinished());
    // Exactly one more call: the pixels must reach the device, and must not be uploaded twice.
    EXPECT_EQ(uploadsBefore + 1, device.CountCalls(kGfxOpUploadTexture2D)) << device.Describe();
    // Destroyed here while the recording device it was uploaded to is still installed. Clearing
    // the list keeps TearDown from destroying it again.
    DestroyObjectByInstanceID(id, true);
    m_Loaded.clear();
}

TEST_F(LoadOperationTest, EmptyListStillCompletes)
{
    // With no objects to read or integrate, the operation still passes through both queues and has
    // to reach full progress and the done state.
    LoadOperation& load = QueueLoad({});
    ASSERT_TRUE(RunFramesUntil([&] { return load.IsDone(); }));
    EXPECT_FLOAT_EQ(1.0f, load.GetProgress());
}
} // namespace
