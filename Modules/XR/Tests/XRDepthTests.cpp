// The depth kind: one job per frame runs the provider on a worker between the XR early update and the XR
// update, whose cloud is published, kept or discarded as the provider and the subsystem's state say.

#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Tests/XRScriptListeners.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace xrscripttest
{
// Runs the depth subsystem against a scripted provider and checks the points, confidences, frame
// number and script events that result. The fixture starts a subsystem whose provider is
// ScriptedDepth. EarlyUpdate then starts the job that calls the provider on a worker, and Update
// waits for it and settles what becomes of its cloud. Script listeners append to the shared list
// behind Seen, which is cleared after setup and after each baseline cloud, so a test finds only
// its own events there.
std::vector<std::string>& Seen();
}

namespace
{
using namespace xrtest;

// Reports `count` points (point i at (i, 2i, 3i), confidence i / 10) or fails; may hold the worker at a gate.
struct ScriptedDepth
{
    const XRDepthInterface* table = &GetXRDepthInterface();
    int32_t answer = kXRSuccess;
    uint32_t count = 0;
    // Set by the worker and polled by the test thread. Nothing resets it, so it tells of the first
    // job of a fixture only.
    std::atomic<bool> started{false};
    std::atomic<bool> gateOpen{true};
    std::thread::id ranOn;

    static int32_t GetPointCloud(XRSubsystemHandle, void* data, XRPointCloudBuffersHandle buffers)
    {
        ScriptedDepth& self = *static_cast<ScriptedDepth*>(data);
        self.ranOn = std::this_thread::get_id();
        // Stored after ranOn, so a thread that has seen started as true can read ranOn without a
        // race.
        self.started = true;
        while (!self.gateOpen)
            std::this_thread::yield();
        if (self.table->ResizePointCloud(buffers, self.count) != kXRSuccess)
            return kXRFailure;
        // The pointers are fetched after the resize, which is what gives the buffers room for
        // count entries.
        Vector3f* points = self.table->GetPointCloudPoints(buffers);
        float* confidences = self.table->GetPointCloudConfidences(buffers);
        for (uint32_t i = 0; i < self.count; ++i)
        {
            // Resizing zeroed every byte.
            if (points[i].x != 0.0f || confidences[i] != 0.0f)
                return kXRFailure;
            // Point 2 becomes (2, 4, 6) with confidence 0.2, so a swapped or shifted entry shows
            // up in the comparison.
            points[i] = Vector3f(float(i), float(2 * i), float(3 * i));
            confidences[i] = float(i) / 10.0f;
        }
        // Returned after the cloud is written, so a scripted failure still leaves filled buffers
        // behind for the subsystem to discard.
        return self.answer;
    }
};

class XRDepthTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The queue is made before the subsystem that schedules on it and released after it in
        // TearDown.
        m_Jobs = std::make_unique<GlobalJobQueueScope>(2);
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "XR Depth Tests", std::vector<const char*>{XRScriptingClasses::kAssembly});
        m_Descriptor.lifecycleProvider.provider = m_Lifecycle.Record();
        m_Subsystem = ZORVA_NEW(XRDepthSubsystem, kMemVR)();
        m_Subsystem->descriptor = &m_Descriptor;
        // The script object needs the assembly loaded by the scope above, and the listeners attach
        // to this very object.
        m_Subsystem->scriptHandle.AcquireStrong(ScriptingObjectNew(XRScriptingClasses::Get().xrDepthSubsystem));
        xrscripttest::ListenToDepth(m_Subsystem->scriptHandle.Resolve());
        const XRDepthProvider provider = {&m_Provider, &ScriptedDepth::GetPointCloud};
        ASSERT_EQ(kXRSuccess, m_Subsystem->SetDepthProvider(provider));
        ASSERT_EQ(kXRSuccess, m_Subsystem->Start());
        xrscripttest::Seen().clear();
    }
    void TearDown() override
    {
        // A test that stopped early may have left the gate closed. Opening it first lets a
        // spinning worker finish before the subsystem goes away.
        m_Provider.gateOpen = true;
        m_Subsystem->Shutdown();
        ZORVA_DELETE(m_Subsystem, kMemVR);
        // The subsystem holds a strong handle to a script object, so it is deleted before the
        // scripts are torn down.
        m_Scripts.reset();
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        m_Jobs.reset();
        EngineTest::TearDown();
    }
    // Goes through the module's callbacks and not the subsystem itself, so the subsystem's hooks
    // on them are exercised too.
    static void EarlyUpdate() { XRModuleCallbacks::Get().xrEarlyUpdate.Invoke(); }
    static void Update() { XRModuleCallbacks::Get().xrUpdate.Invoke(); }
    // Publishes the points (0,0,0), (1,2,3) with confidences 0, 0.1 as the last cloud, at frame number -5.
    void PublishTwo()
    {
        m_Provider.count = 2;
        EarlyUpdate();
        Update();
        ASSERT_EQ(2u, m_Subsystem->points.size());
        // A marker: a later publish overwrites it, so finding -5 again means that nothing was
        // published.
        m_Subsystem->frameNumber = -5;
        xrscripttest::Seen().clear();
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    RecordingProvider m_Lifecycle;
    XRDepthSubsystemDescriptor m_Descriptor;
    ScriptedDepth m_Provider;
    XRDepthSubsystem* m_Subsystem = nullptr;
};

TEST_F(XRDepthTest, EachFramesCloudIsPublishedKeptOrDiscarded)
{
    struct Case
    {
        const char* what;
        uint32_t count;
        int32_t answer;
        // Stops the subsystem while the job from EarlyUpdate is still pending.
        bool stopBetween;
        // -1: the previous two points stay and nothing is told.
        int32_t published;
    };
    const Case cases[] = {
        {"four points", 4, kXRSuccess, false, 4},
        {"resized to none", 0, kXRSuccess, false, 0},
        {"a failed cloud", 3, kXRFailure, false, -1},
        {"stopped between the two steps", 3, kXRSuccess, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Keeps the order of the rows free, since a row placed after a stopping one would find the
        // subsystem stopped.
        if (!m_Subsystem->IsRunning())
        {
            ASSERT_EQ(kXRSuccess, m_Subsystem->Start());
        }
        PublishTwo();
        m_Provider.count = c.count;
        m_Provider.answer = c.answer;
        EarlyUpdate();
        ASSERT_NE(nullptr, m_Subsystem->pendingJob);
        if (c.stopBetween)
        {
            // Stop has to dispose of the pending job itself, as the next check comes before
            // Update.
            m_Subsystem->Stop();
            EXPECT_EQ(nullptr, m_Subsystem->pendingJob);
        }
        Update();
        EXPECT_EQ(nullptr, m_Subsystem->pendingJob);
        if (c.published < 0)
        {
            // A discarded cloud of three would also hold (1,2,3) at index 1. The marker and the
            // size of 2 are what prove that the old cloud stayed.
            EXPECT_EQ(-5, m_Subsystem->frameNumber);
            ASSERT_EQ(2u, m_Subsystem->points.size());
            EXPECT_EQ(Vector3f(1, 2, 3), m_Subsystem->points[1]);
            EXPECT_EQ(0.1f, m_Subsystem->confidences[1]);
            EXPECT_TRUE(xrscripttest::Seen().empty());
        }
        else
        {
            // An empty cloud counts as published too: the frame number changes, both arrays shrink
            // to 0 and the listener is told once.
            EXPECT_NE(-5, m_Subsystem->frameNumber);
            ASSERT_EQ(uint32_t(c.published), m_Subsystem->points.size());
            ASSERT_EQ(uint32_t(c.published), m_Subsystem->confidences.size());
            for (uint32_t i = 0; i < uint32_t(c.published); ++i)
                EXPECT_EQ(Vector3f(float(i), float(2 * i), float(3 * i)), m_Subsystem->points[i]) << i;
            EXPECT_EQ(std::vector<std::string>{"Depth"}, xrscripttest::Seen());
        }
        // The next row's PublishTwo needs a provider that succeeds.
        m_Provider.answer = kXRSuccess;
    }
}

TEST_F(XRDepthTest, TheProviderRunsOnAWorkerAndTheUpdateWaitsForIt)
{
    m_Provider.count = 3;
    m_Provider.gateOpen = false;
    EarlyUpdate();
    // Bounds the wait, so a job that never starts fails the test and does not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m_Provider.started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(m_Provider.started);
    EXPECT_NE(std::this_thread::get_id(), m_Provider.ranOn);
    // The worker is held until after the update has begun to wait.
    std::thread opener(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_Provider.gateOpen = true;
        });
    // The gate is still closed here. An update that did not wait would return without the three
    // points.
    Update();
    opener.join();
    EXPECT_EQ(3u, m_Subsystem->points.size());
    EXPECT_EQ(std::vector<std::string>{"Depth"}, xrscripttest::Seen());
}

TEST_F(XRDepthTest, TheInterfaceRefusesWhatItCannotUseAndKeepsTheDefaultWithoutAProvider)
{
    const XRDepthInterface& table = GetXRDepthInterface();
    EXPECT_EQ(kXRInvalidArguments, table.ResizePointCloud(nullptr, 4));
    XRPointCloudBuffers* none = nullptr;
    // A handle can fail at two levels: it can be null, or it can point to a null buffers pointer.
    EXPECT_EQ(kXRInvalidArguments, table.ResizePointCloud(&none, 4));
    EXPECT_EQ(nullptr, table.GetPointCloudPoints(&none));
    EXPECT_EQ(nullptr, table.GetPointCloudConfidences(nullptr));
    // A handle that names no subsystem.
    const XRDepthProvider provider = {&m_Provider, &ScriptedDepth::GetPointCloud};
    // The address is valid memory, so a null check alone would not catch it.
    EXPECT_EQ(kXRInvalidArguments, table.SetDepthProvider(static_cast<XRSubsystemHandle>(&m_Provider), &provider));

    const XRDepthProvider empty = {&m_Provider, nullptr};
    EXPECT_EQ(kXRInvalidArguments, m_Subsystem->SetDepthProvider(empty));
    // The refused provider carried &m_Provider as its user data, as did the one from SetUp. Null
    // here shows that the refusal also dropped the earlier provider.
    EXPECT_EQ(nullptr, m_Subsystem->provider.userData);
    // Would give two points if the provider from SetUp were still called.
    m_Provider.count = 2;
    EarlyUpdate();
    Update();
    EXPECT_TRUE(m_Subsystem->points.empty());
    EXPECT_TRUE(xrscripttest::Seen().empty());
}
} // namespace
