// The upload manager's scheduling, on managers of their own over real file reads: commands wait for the
// first pass's settings, for a free read slot and for ring-buffer room, and are issued by the pass that frees
// what they wait for; a step that asks for a later pass is not called again in the same pass; handles stay
// complete after their records are reused.

#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kMiB = 1u << 20;

// What one command's callbacks saw; the upload step answers from a script, then 0.
struct CommandProbe
{
    std::atomic<int> reads{0};
    std::atomic<int> failedReads{0};
    std::atomic<int> steps{0};
    std::vector<int32_t> stepAnswers;
    // The first bytes the read delivered.
    uint8_t firstBytes[4] = {};
    uint32_t readSize = 0;
    uint32_t extraSize = 0;
    // While closed, the first read's completion holds the read thread.
    struct Gate* gate = nullptr;
    // A slow read thread and a slow device.
    int readDelayMs = 0;
    int stepDelayMs = 0;
};

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    bool entered = false;

    void Close() { open = false; }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
};

JobFence ProbeReadComplete(bool success, const AsyncUploadCallbackFrame& frame)
{
    CommandProbe& probe = *static_cast<CommandProbe*>(frame.userData);
    if (probe.gate != nullptr)
        probe.gate->Pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(probe.readDelayMs));
    if (success)
    {
        std::memcpy(probe.firstBytes, frame.allocation, std::min<uint32_t>(frame.readSize, 4));
        probe.readSize = frame.readSize;
        probe.extraSize = frame.extraSize;
        probe.reads.fetch_add(1);
    }
    else
        probe.failedReads.fetch_add(1);
    return JobFence();
}

int32_t ProbeUploadStep(GfxDevice&, const AsyncUploadCallbackFrame& frame)
{
    CommandProbe& probe = *static_cast<CommandProbe*>(frame.userData);
    std::this_thread::sleep_for(std::chrono::milliseconds(probe.stepDelayMs));
    const size_t call = size_t(probe.steps.fetch_add(1));
    return call < probe.stepAnswers.size() ? probe.stepAnswers[call] : kAsyncUploadStepFinished;
}

AsyncUploadCallbacks CallbacksOf(CommandProbe& probe)
{
    AsyncUploadCallbacks callbacks;
    callbacks.readComplete = &ProbeReadComplete;
    callbacks.uploadStep = &ProbeUploadStep;
    callbacks.userData = &probe;
    return callbacks;
}

template <class Condition> bool WaitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A manager of the test's own; it goes only once no read is inside it any more.
class OwnManager
{
public:
    ~OwnManager()
    {
        EXPECT_TRUE(WaitFor([&] { return manager.GetPendingCommandCount() == 0; }));
    }
    AsyncUploadManager manager{kMemManager};
};

class AsyncUploadManagerTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        // Byte i of the file is i mod 251.
        std::string bytes(kMiB, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i % 251);
        m_Folder.WriteFile("pixels.resS", bytes);
        m_Path = m_Folder.Path("pixels.resS");
    }

    AsyncUploadSettings Settings(int32_t megabytes, bool persistent) const
    {
        AsyncUploadSettings settings;
        settings.bufferSizeMB = megabytes;
        settings.persistentBuffer = persistent;
        return settings;
    }

    RecordingGfxDevice m_Device;
    std::string m_Path;
};

TEST_F(AsyncUploadManagerTest, CommandsWaitForTheFirstPassSettings)
{
    OwnManager own;
    AsyncUploadManager& manager = own.manager;
    ASSERT_EQ(AsyncUploadManager::kUnknownBufferSize, manager.GetRingBufferSizeMB());
    CommandProbe probe;
    const AsyncUploadFence handle = manager.QueueUploadAsset(m_Path.c_str(), 1000, 64, 0, CallbacksOf(probe));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(0, probe.reads.load()) << "no read before the ring-buffer size is known";
    EXPECT_EQ(0u, manager.GetRingBufferCapacity());
    EXPECT_EQ(1, manager.GetPendingCommandCount());
    EXPECT_FALSE(handle.IsFinished());

    // The wait delivers the settings: the command is read, stepped and completes; a non-persistent ring
    // buffer is given back once it is empty.
    manager.SyncAssetUpload(m_Device, handle, Settings(2, false));
    EXPECT_TRUE(handle.IsFinished());
    EXPECT_EQ(2, manager.GetRingBufferSizeMB());
    EXPECT_EQ(1, probe.reads.load());
    EXPECT_EQ(1, probe.steps.load());
    EXPECT_EQ(64u, probe.readSize);
    EXPECT_EQ(uint8_t(1000 % 251), probe.firstBytes[0]);
    // The read thread leaves the manager just after the handle completes.
    EXPECT_TRUE(WaitFor([&] { return manager.GetPendingCommandCount() == 0; }));
    EXPECT_EQ(0u, manager.GetRingBufferCapacity());
}

TEST_F(AsyncUploadManagerTest, AFullRingBufferHoldsTheNextCommandUntilAPassFreesItsBlock)
{
    OwnManager own;
    AsyncUploadManager& manager = own.manager;
    const AsyncUploadSettings settings = Settings(1, true);
    manager.AsyncResourceUpload(m_Device, 10, settings);

    CommandProbe first, second;
    const AsyncUploadFence firstHandle = manager.QueueUploadAsset(m_Path.c_str(), 0, 768 * 1024, 0, CallbacksOf(first));
    EXPECT_EQ(size_t(kMiB), manager.GetRingBufferCapacity());
    const AsyncUploadFence secondHandle =
        manager.QueueUploadAsset(m_Path.c_str(), 16, 256 * 1024, 64, CallbacksOf(second));
    EXPECT_TRUE(manager.HasCurrentCommand()) << "no room behind the first block";
    ASSERT_TRUE(WaitFor([&] { return first.reads.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, second.reads.load());
    EXPECT_TRUE(manager.HasCurrentCommand());

    // The pass completes the first command and issues the second with the room it freed.
    manager.AsyncResourceUpload(m_Device, 50, settings);
    EXPECT_TRUE(firstHandle.IsFinished());
    EXPECT_FALSE(manager.HasCurrentCommand());
    EXPECT_FALSE(secondHandle.IsFinished());
    manager.SyncAssetUpload(m_Device, secondHandle, settings);
    EXPECT_EQ(1, second.reads.load());
    EXPECT_EQ(256u * 1024, second.readSize);
    EXPECT_EQ(64u, second.extraSize);
    EXPECT_EQ(uint8_t(16), second.firstBytes[0]);
    // Persistent at the configured size: kept while empty.
    EXPECT_EQ(size_t(kMiB), manager.GetRingBufferCapacity());

    // A command larger than the configured size grows the buffer; the grown buffer goes once it is empty,
    // and the next command makes one of the configured size again.
    CommandProbe large, small;
    const AsyncUploadFence largeHandle =
        manager.QueueUploadAsset(m_Path.c_str(), 0, 16, kMiB + kMiB / 2, CallbacksOf(large));
    EXPECT_GE(manager.GetRingBufferCapacity(), size_t(kMiB + kMiB / 2 + 16));
    manager.SyncAssetUpload(m_Device, largeHandle, settings);
    EXPECT_EQ(0u, manager.GetRingBufferCapacity());
    const AsyncUploadFence smallHandle = manager.QueueUploadAsset(m_Path.c_str(), 0, 16, 0, CallbacksOf(small));
    EXPECT_EQ(size_t(kMiB), manager.GetRingBufferCapacity());
    manager.SyncAssetUpload(m_Device, smallHandle, settings);
    EXPECT_EQ(1, small.reads.load());
}

TEST_F(AsyncUploadManagerTest, AThirtyThirdReadWaitsForAFreeSlot)
{
    OwnManager own;
    AsyncUploadManager& manager = own.manager;
    const AsyncUploadSettings settings = Settings(1, true);
    manager.AsyncResourceUpload(m_Device, 10, settings);

    // The first read's completion holds the read thread, so that every slot stays taken.
    Gate gate;
    gate.Close();
    std::vector<CommandProbe> probes(33);
    probes[0].gate = &gate;
    std::vector<AsyncUploadFence> handles;
    for (size_t i = 0; i < probes.size(); ++i)
        handles.push_back(manager.QueueUploadAsset(m_Path.c_str(), uint32_t(i), 16, 0, CallbacksOf(probes[i])));
    gate.WaitEntered();
    EXPECT_TRUE(manager.HasCurrentCommand()) << "32 slots taken: the 33rd command waits";
    EXPECT_EQ(33, manager.GetPendingCommandCount());

    // A file that is being read is not closed.
    {
        LogCapture log;
        manager.CloseFile(m_Path.c_str());
        EXPECT_EQ(1, log.Count("AsyncUploadManager: Failed to close file " + m_Path +
                               ". Ensure all async operations are complete before unloading bundles."));
    }

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return manager.GetPendingCommandCount() == 1; }));
    EXPECT_TRUE(manager.HasCurrentCommand()) << "freed slots are taken by the next scheduling round";
    EXPECT_EQ(0, probes[32].reads.load());
    manager.AsyncResourceUpload(m_Device, 1000, settings);
    EXPECT_FALSE(manager.HasCurrentCommand());
    manager.SyncAssetUpload(m_Device, handles.back(), settings);
    for (size_t i = 0; i < probes.size(); ++i)
    {
        EXPECT_TRUE(handles[i].IsFinished()) << i;
        EXPECT_EQ(1, probes[i].reads.load()) << i;
        EXPECT_EQ(uint8_t(i), probes[i].firstBytes[0]) << i;
    }
    // Once no read is in flight the file closes.
    ASSERT_TRUE(WaitFor([&] { return manager.GetPendingCommandCount() == 0; }));
    LogCapture quiet;
    manager.CloseFile(m_Path.c_str());
    EXPECT_EQ(0u, quiet.Entries().size());
}

TEST_F(AsyncUploadManagerTest, StepsAskingForALaterPassWaitForIt)
{
    OwnManager own;
    AsyncUploadManager& manager = own.manager;
    const AsyncUploadSettings settings = Settings(1, true);
    manager.AsyncResourceUpload(m_Device, 10, settings);

    CommandProbe later, again;
    later.stepAnswers = {kAsyncUploadStepNextPass};
    again.stepAnswers = {kAsyncUploadStepAgain, kAsyncUploadStepAgain};
    const AsyncUploadFence laterHandle = manager.QueueUploadAsset(m_Path.c_str(), 0, 16, 0, CallbacksOf(later));
    const AsyncUploadFence againHandle = manager.QueueUploadAsset(m_Path.c_str(), 0, 16, 0, CallbacksOf(again));
    ASSERT_TRUE(WaitFor([&] { return manager.GetPendingCommandCount() == 0; }));

    manager.AsyncResourceUpload(m_Device, 1000, settings);
    EXPECT_EQ(1, later.steps.load()) << "answer 2: not again in this pass";
    EXPECT_FALSE(laterHandle.IsFinished());
    EXPECT_EQ(3, again.steps.load()) << "answer 1: again in this pass";
    EXPECT_TRUE(againHandle.IsFinished());

    manager.AsyncResourceUpload(m_Device, 1000, settings);
    EXPECT_EQ(2, later.steps.load());
    EXPECT_TRUE(laterHandle.IsFinished());
}

TEST_F(AsyncUploadManagerTest, AHandleStaysCompleteAfterItsRecordIsReused)
{
    OwnManager own;
    AsyncUploadManager& manager = own.manager;
    const AsyncUploadSettings settings = Settings(1, true);
    CommandProbe first, second;
    const AsyncUploadFence firstHandle = manager.QueueUploadAsset(m_Path.c_str(), 0, 16, 0, CallbacksOf(first));
    manager.SyncAssetUpload(m_Device, firstHandle, settings);
    const AsyncUploadFence secondHandle = manager.QueueUploadAsset(m_Path.c_str(), 0, 16, 0, CallbacksOf(second));
    ASSERT_EQ(firstHandle.record, secondHandle.record) << "the pool hands the same record out again";
    EXPECT_TRUE(firstHandle.IsFinished());
    EXPECT_FALSE(secondHandle.IsFinished());
    manager.SyncAssetUpload(m_Device, secondHandle, settings);
    EXPECT_TRUE(secondHandle.IsFinished());
    EXPECT_TRUE(firstHandle.IsFinished());
}

TEST_F(AsyncUploadManagerTest, AFailedReadCompletesItsHandleWithoutAStep)
{
    OwnManager own;
    AsyncUploadManager& manager = own.manager;
    const AsyncUploadSettings settings = Settings(1, true);
    CommandProbe missing, beyond;
    const std::string nowhere = m_Folder.Path("missing.resS");
    const AsyncUploadFence missingHandle = manager.QueueUploadAsset(nowhere.c_str(), 0, 16, 0, CallbacksOf(missing));
    const AsyncUploadFence beyondHandle =
        manager.QueueUploadAsset(m_Path.c_str(), kMiB - 8, 16, 0, CallbacksOf(beyond));
    manager.SyncAssetUpload(m_Device, missingHandle, settings);
    manager.SyncAssetUpload(m_Device, beyondHandle, settings);
    EXPECT_EQ(1, missing.failedReads.load());
    EXPECT_EQ(1, beyond.failedReads.load()) << "a read past the end of the file fails";
    EXPECT_EQ(0, missing.steps.load() + beyond.steps.load());
    // The read thread leaves the manager just after the handle completes.
    EXPECT_TRUE(WaitFor([&] { return manager.GetPendingCommandCount() == 0; }));
}
TEST_F(AsyncUploadManagerTest, UnderAFixedFrameStepEachPassLandsTheSameUploadsHoweverSlowTheReadsAndStepsAre)
{
    struct Step
    {
        Step() { TimeManager::SetFrameStep(0.02); }
        ~Step() { TimeManager::SetFrameStep(0.0); }
    } step;
    const AsyncUploadSettings settings = Settings(1, true);
    // Per pass, the commands whose uploads landed in it: a small one, one that steps three times, one that asks
    // for the next pass, a large one, and one that finds no ring room until the blocks before it are all free.
    const auto run = [&](int readDelayMs, int stepDelayMs)
    {
        OwnManager own;
        AsyncUploadManager& manager = own.manager;
        CommandProbe probes[5];
        probes[1].stepAnswers = {kAsyncUploadStepAgain, kAsyncUploadStepAgain};
        probes[2].stepAnswers = {kAsyncUploadStepNextPass};
        const uint32_t sizes[5] = {16, 16, 16, 768 * 1024, 512 * 1024};
        AsyncUploadFence handles[5];
        for (int i = 0; i < 5; ++i)
        {
            probes[i].readDelayMs = readDelayMs;
            probes[i].stepDelayMs = stepDelayMs;
            handles[i] = manager.QueueUploadAsset(m_Path.c_str(), 0, sizes[i], 0, CallbacksOf(probes[i]));
        }
        std::vector<std::string> landed;
        bool done[5] = {};
        for (int pass = 0; pass < 3; ++pass)
        {
            // The quality level's 2-millisecond slice, which a slow device overruns with its first step.
            manager.AsyncResourceUpload(m_Device, 2, settings);
            std::string now;
            for (int i = 0; i < 5; ++i)
                if (!done[i] && handles[i].IsFinished())
                {
                    done[i] = true;
                    now += char('A' + i);
                }
            landed.push_back(now);
        }
        EXPECT_EQ(3, probes[1].steps.load());
        EXPECT_EQ(2, probes[2].steps.load());
        return landed;
    };
    const std::vector<std::string> expected = {"ABD", "C", "E"};
    EXPECT_EQ(expected, run(0, 0));
    EXPECT_EQ(expected, run(20, 5)) << "a slow read thread and device land the same uploads in the same passes";
}
} // namespace
