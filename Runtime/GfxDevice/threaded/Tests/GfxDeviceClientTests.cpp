// The recording client and the render-thread worker over the recording test device, which stands in for
// the back end through the device factory: mode 1 forwards on the calling thread, mode 2 records for the
// render thread "ZorvaGfxDeviceWorker". Presents, CPU fences, ownership hand-over, the GPU program queue and
// the worker's statistics and error report.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GpuProgramCreationQueue.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

namespace
{
// The recording device, with GPU programs it makes up from their type so that callers can tell them apart;
// it notes each creation's type, source size and thread.
class ClientTestDevice : public RecordingGfxDevice
{
public:
    struct Creation
    {
        int32_t programType;
        size_t sourceSize;
        bool mainThread;
    };
    GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t*, size_t sourceSize,
                                 GpuProgramCreationParameters&) override
    {
        creations.push_back({programType, sourceSize, Thread::CurrentThreadIsMainThread()});
        return reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + programType));
    }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* bindings) override
    {
        RecordingGfxDevice::SetTextures(stage, count, bindings);
        textures.assign(bindings, bindings + count);
    }
    std::vector<Creation> creations;
    std::vector<GfxTextureBinding> textures;
};

GfxDevice* MakeClientTestDevice(int32_t)
{
    return ZORVA_NEW(ClientTestDevice, kMemGfxDevice)();
}

int CountProcessThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// A client in the given mode in front of the recording device, torn down with the thread it started.
class ClientFixture : public testing::Test
{
protected:
    void Create(int32_t mode)
    {
        m_PreviousMode = GetGfxThreadingMode();
        SetGfxThreadingMode(mode);
        SetRealGfxDeviceFactoryForTests(&MakeClientTestDevice);
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, 0));
        ASSERT_NE(nullptr, m_Client);
    }
    void TearDown() override
    {
        Destroy();
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(m_PreviousMode);
    }
    void Destroy()
    {
        if (m_Client != nullptr)
            ZORVA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
    // The render thread has executed everything written so far when this returns.
    RecordingGfxDevice& Real()
    {
        if (m_Client->IsThreaded() && m_Client->IsSerializing())
            m_Client->FinishCommands();
        return *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice());
    }

    GfxDeviceClient* m_Client = nullptr;
    int32_t m_PreviousMode = 0;
};

// Holds the render thread inside a callback until opened.
struct RenderThreadGate
{
    static void Hold(GfxDevice*, int32_t onRenderThread)
    {
        if (onRenderThread == 0)
            return;
        s_Entered.Signal();
        s_Open.Wait();
    }
    static Semaphore s_Entered;
    static Semaphore s_Open;
};
Semaphore RenderThreadGate::s_Entered;
Semaphore RenderThreadGate::s_Open;

// Calls an operation with value-initialised arguments.
template <class R, class... P> void InvokeWithDefaults(GfxDevice& device, R (GfxDevice::*operation)(P...))
{
    std::tuple<std::remove_cv_t<std::remove_reference_t<P>>...> arguments{};
    std::apply([&](auto&... values) { (device.*operation)(values...); }, arguments);
}

// The arguments of every call of `operation`, in order, one per line.
std::string CallsOf(const RecordingGfxDevice& device, GfxDeviceOperation operation)
{
    std::string calls;
    for (const RecordingGfxDevice::Call& call : device.GetCalls())
    {
        if (call.operation == operation)
            calls += call.arguments + "\n";
    }
    return calls;
}

struct ForwardedOperation
{
    GfxDeviceOperation operation;
    void (*call)(GfxDevice&);
};

#define ZORVA_TEST_DEFAULT_CALL(name)                                                                                  \
    ForwardedOperation{kGfxOp##name, [](GfxDevice& device) { InvokeWithDefaults(device, &GfxDevice::name); }},
#define ZORVA_TEST_CALL(name, ...)                                                                                     \
    ForwardedOperation{kGfxOp##name, [](GfxDevice& device) { device.name(__VA_ARGS__); }},

// Every operation that the client records, records for the render thread, records when threaded, waits on
// or forwards: without a render thread each reaches the real device as it was called.
const std::vector<ForwardedOperation>& ForwardedOperations()
{
    static const std::vector<ForwardedOperation> operations =
        {ZORVA_TEST_DEFAULT_CALL(InvalidateState) ZORVA_TEST_DEFAULT_CALL(GetApiLevel)
             ZORVA_TEST_CALL(SetDeviceOption, 3) ZORVA_TEST_CALL(Clear, 7, ColorRGBAf(0.5f, 0.25f, 0, 1), 0.5f, 2)
         // The client writes nothing for the current value.
         ZORVA_TEST_CALL(SetInvertProjectionMatrix, true) ZORVA_TEST_DEFAULT_CALL(SyncDriverState) ZORVA_TEST_CALL(
             GetRenderJobCount, 9) ZORVA_TEST_DEFAULT_CALL(GetRenderJobBatchSize) ZORVA_TEST_DEFAULT_CALL(SetBlendState)
             ZORVA_TEST_DEFAULT_CALL(SetRasterState) ZORVA_TEST_DEFAULT_CALL(SetDepthState) ZORVA_TEST_CALL(
                 SetStencilState, nullptr, 4) ZORVA_TEST_CALL(SetSRGBWrite, true)
                 ZORVA_TEST_CALL(SetUserBackfaceMode, true) ZORVA_TEST_CALL(SetForceCullMode, 2) ZORVA_TEST_CALL(
                     SetWireframe, true) ZORVA_TEST_DEFAULT_CALL(SetWorldMatrix) ZORVA_TEST_DEFAULT_CALL(SetViewMatrix)
                     ZORVA_TEST_DEFAULT_CALL(SetProjectionMatrix) ZORVA_TEST_DEFAULT_CALL(UpdateViewProjectionMatrix)
                         ZORVA_TEST_CALL(UpdateStereoMatrices, 1) ZORVA_TEST_DEFAULT_CALL(SetStereoMatrix)
                             ZORVA_TEST_CALL(SetStereoViewport, 1, RectInt(1, 2, 3, 4))
                                 ZORVA_TEST_CALL(SetStereoScissorRects, RectInt(1, 2, 3, 4), RectInt(5, 6, 7, 8))
                                     ZORVA_TEST_CALL(SetStereoConstantBuffers, "L", "R", "C", 64)
         // The client writes nothing for the current eye.
         ZORVA_TEST_CALL(SetStereoActiveEye, 2) ZORVA_TEST_DEFAULT_CALL(PushStereoMatrices) ZORVA_TEST_DEFAULT_CALL(
             PopStereoMatrices) ZORVA_TEST_CALL(SetBackfaceMode, true) ZORVA_TEST_CALL(SetViewport,
                                                                                       RectInt(1, 2, 30, 40))
             ZORVA_TEST_CALL(SetScissorRect, RectInt(3, 4, 5, 6)) ZORVA_TEST_DEFAULT_CALL(
                 DisableScissor) ZORVA_TEST_DEFAULT_CALL(SetTextures) ZORVA_TEST_DEFAULT_CALL(SetSamplers)
                 ZORVA_TEST_CALL(SetTextureParams, 5, 2, 1, 0, 1, 0, 4, 0.5f) ZORVA_TEST_DEFAULT_CALL(
                     SetShaderPropertiesShared) ZORVA_TEST_DEFAULT_CALL(SetShaderPropertiesCopied)
                     ZORVA_TEST_DEFAULT_CALL(DestroyGpuProgramParameters) ZORVA_TEST_DEFAULT_CALL(UpdateConstantBuffer)
                         ZORVA_TEST_DEFAULT_CALL(RemapConstantBuffers) ZORVA_TEST_DEFAULT_CALL(
                             ApplyConstantBufferUpdates) ZORVA_TEST_DEFAULT_CALL(CreateDynamicGeometryBuffer)
                             ZORVA_TEST_DEFAULT_CALL(UpdateDynamicGeometryBuffer) ZORVA_TEST_DEFAULT_CALL(
                                 MapDynamicGeometryBuffer) ZORVA_TEST_DEFAULT_CALL(DrawBuffersBatch)
                                 ZORVA_TEST_DEFAULT_CALL(CreateVertexDeclaration) ZORVA_TEST_DEFAULT_CALL(
                                     DrawBuffers) ZORVA_TEST_DEFAULT_CALL(DrawBuffersIndirect)
                                     ZORVA_TEST_DEFAULT_CALL(ReserveDynamicGeometry) ZORVA_TEST_DEFAULT_CALL(
                                         DrawDynamicGeometry) ZORVA_TEST_DEFAULT_CALL(ScheduleGeometryJobs)
                                         ZORVA_TEST_DEFAULT_CALL(CompleteGeometryJob) ZORVA_TEST_CALL(
                                             SyncAllGeometryJobs, 3) ZORVA_TEST_DEFAULT_CALL(BeginDynamicBatching)
                                             ZORVA_TEST_DEFAULT_CALL(DynamicBatchMesh) ZORVA_TEST_CALL(
                                                 EndDynamicBatching,
                                                 1) ZORVA_TEST_DEFAULT_CALL(RecordSetPass)
                                                 ZORVA_TEST_DEFAULT_CALL(ReleaseSharedMeshData) ZORVA_TEST_DEFAULT_CALL(
                                                     ReleaseSharedArrayData) ZORVA_TEST_DEFAULT_CALL(ReleaseSharedObject)
                                                     ZORVA_TEST_DEFAULT_CALL(AllocateSkinPoseBuffer) ZORVA_TEST_DEFAULT_CALL(
                                                         InitializeSkinPoseBuffer) ZORVA_TEST_DEFAULT_CALL(DeleteSkinPoseBuffer)
                                                         ZORVA_TEST_DEFAULT_CALL(ReleaseSkinningResource) ZORVA_TEST_DEFAULT_CALL(
                                                             UpdateSkinningResource) ZORVA_TEST_DEFAULT_CALL(UpdateSkinPoseBuffer)
                                                             ZORVA_TEST_DEFAULT_CALL(UpdateFrameTimingSettings)
                                                                 ZORVA_TEST_DEFAULT_CALL(RegisterNativeTexture) ZORVA_TEST_CALL(
                                                                     UnregisterNativeTexture,
                                                                     8) ZORVA_TEST_DEFAULT_CALL(UploadTexture2D)
                                                                     ZORVA_TEST_DEFAULT_CALL(UploadTextureSubData2D)
                                                                         ZORVA_TEST_DEFAULT_CALL(UploadTextureCube)
                                                                             ZORVA_TEST_DEFAULT_CALL(UploadTexture3D)
                                                                                 ZORVA_TEST_CALL(DeleteTexture, 12)
                                                                                     ZORVA_TEST_DEFAULT_CALL(
                                                                                         UploadTexture2DArray)
                                                                                         ZORVA_TEST_DEFAULT_CALL(
                                                                                             UploadTextureCubeArray)
                                                                                             ZORVA_TEST_CALL(
                                                                                                 CopyTexture, 3, 4)
                                                                                                 ZORVA_TEST_DEFAULT_CALL(CopyTextureElement) ZORVA_TEST_DEFAULT_CALL(CopyTextureRegion) ZORVA_TEST_DEFAULT_CALL(QueryNativeTextureInfo) ZORVA_TEST_DEFAULT_CALL(UpdateNativeTexture) ZORVA_TEST_DEFAULT_CALL(PrepareFrame) ZORVA_TEST_DEFAULT_CALL(IsValidState) ZORVA_TEST_DEFAULT_CALL(FlushCommands) ZORVA_TEST_DEFAULT_CALL(FinishCommands) ZORVA_TEST_CALL(ImmediateVertex, 1, 2, 3) ZORVA_TEST_CALL(ImmediateNormal, 0, 1, 0) ZORVA_TEST_CALL(ImmediateColor, 1, 0.5f, 0.25f, 1) ZORVA_TEST_CALL(ImmediateTexCoordAll,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                       0.5f, 0.5f, 0) ZORVA_TEST_CALL(ImmediateTexCoord,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      1, 0.25f, 0.75f, 0) ZORVA_TEST_CALL(ImmediateBegin, 2, 5) ZORVA_TEST_DEFAULT_CALL(ImmediateEnd) ZORVA_TEST_DEFAULT_CALL(CaptureScreenshot) ZORVA_TEST_DEFAULT_CALL(ReadbackImage) ZORVA_TEST_DEFAULT_CALL(ResetFrameStats) ZORVA_TEST_DEFAULT_CALL(SaveDrawStats) ZORVA_TEST_DEFAULT_CALL(RestoreDrawStats) ZORVA_TEST_CALL(SetGlobalDepthBias, 1.5f, 2.5f) ZORVA_TEST_DEFAULT_CALL(BeginProfileEvent) ZORVA_TEST_DEFAULT_CALL(EndProfileEvent) ZORVA_TEST_CALL(SetTextureName, 4, "Bricks") ZORVA_TEST_CALL(SetRenderSurfaceName,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                   nullptr, "Target") ZORVA_TEST_CALL(SetBufferName, nullptr, "Vertices") ZORVA_TEST_CALL(SetGpuProgramName, nullptr, "Lit") ZORVA_TEST_DEFAULT_CALL(InsertPluginEventAndData) ZORVA_TEST_DEFAULT_CALL(InsertPluginEvent) ZORVA_TEST_DEFAULT_CALL(IssuePluginCustomTextureUpdate) ZORVA_TEST_DEFAULT_CALL(SendPluginDeviceEvent) ZORVA_TEST_DEFAULT_CALL(InvokePluginCallbackWithState) ZORVA_TEST_DEFAULT_CALL(SetComputeBufferData) ZORVA_TEST_DEFAULT_CALL(GetComputeBufferData) ZORVA_TEST_CALL(SetComputeBufferCounterValue,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                    nullptr,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                    6)
                                                                                                     ZORVA_TEST_DEFAULT_CALL(
                                                                                                         CopyComputeBufferCount) ZORVA_TEST_DEFAULT_CALL(CopyBuffer)
                                                                                                         ZORVA_TEST_CALL(
                                                                                                             SetRandomWriteTargetTexture,
                                                                                                             1,
                                                                                                             9) ZORVA_TEST_DEFAULT_CALL(SetRandomWriteTargetBuffer)
                                                                                                             ZORVA_TEST_DEFAULT_CALL(ClearRandomWriteTargets) ZORVA_TEST_DEFAULT_CALL(
                                                                                                                 UpdateComputeResources)
                                                                                                                 ZORVA_TEST_CALL(
                                                                                                                     SetActiveQueueType,
                                                                                                                     1)
                                                                                                                     ZORVA_TEST_CALL(
                                                                                                                         DrawProcedural,
                                                                                                                         0,
                                                                                                                         3,
                                                                                                                         1) ZORVA_TEST_DEFAULT_CALL(DrawProceduralIndirect)
                                                                                                                         ZORVA_TEST_DEFAULT_CALL(
                                                                                                                             DrawProceduralIndexed)
                                                                                                                             ZORVA_TEST_DEFAULT_CALL(
                                                                                                                                 DrawProceduralIndexedIndirect)
                                                                                                                                 ZORVA_TEST_DEFAULT_CALL(
                                                                                                                                     SetDisplayTarget)
                                                                                                                                     ZORVA_TEST_DEFAULT_CALL(
                                                                                                                                         RestoreDisplayTarget)
         // The client writes nothing for the current mode.
         ZORVA_TEST_CALL(SetSinglePassStereo, 1) ZORVA_TEST_DEFAULT_CALL(SendVRDeviceEvent)
             ZORVA_TEST_DEFAULT_CALL(GetStereoSupportFlag) ZORVA_TEST_DEFAULT_CALL(ProcessAsyncResourceUploads)
                 ZORVA_TEST_DEFAULT_CALL(ScheduleAsyncResourceUpload)
                     ZORVA_TEST_DEFAULT_CALL(GetDefaultGraphicsJobsSyncPoint) ZORVA_TEST_DEFAULT_CALL(InsertGPUFence)
                         ZORVA_TEST_DEFAULT_CALL(WaitOnGPUFence)};
    return operations;
}
#undef ZORVA_TEST_DEFAULT_CALL
#undef ZORVA_TEST_CALL
} // namespace

using GfxDeviceClientTest = ClientFixture;

TEST_F(GfxDeviceClientTest, CreationReportsWhetherARenderThreadRuns)
{
    for (int32_t mode : {1, 2})
    {
        LogCapture log;
        Create(mode);
        EXPECT_NE(std::string::npos, log.Console().find(std::string("GfxDevice: creating device client; threaded=") +
                                                        (mode == 2 ? "1" : "0")));
        EXPECT_EQ(mode == 2, m_Client->IsThreaded());
        EXPECT_EQ(mode == 2, m_Client->GetWorker()->HasThread());
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

TEST_F(GfxDeviceClientTest, WithoutRenderThreadEveryRecordedOperationReachesTheRealDeviceUnchanged)
{
    Create(kGfxThreadingModeNonThreadedClient);
    EXPECT_EQ(nullptr, m_Client->GetCurrentStream()) << "mode 1 writes no stream";
    ClientTestDevice direct;
    RecordingGfxDevice& real = Real();
    for (const ForwardedOperation& operation : ForwardedOperations())
    {
        SCOPED_TRACE(GetGfxDeviceOperationName(operation.operation));
        real.ClearCalls();
        direct.ClearCalls();
        operation.call(*m_Client);
        operation.call(direct);
        // The operation's own calls; base behaviours that run on the client first may add others.
        const std::string expected = CallsOf(direct, operation.operation);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, CallsOf(real, operation.operation));
    }
    EXPECT_EQ(nullptr, m_Client->GetCurrentStream());
}

TEST_F(GfxDeviceClientTest, MirroredStateAnswersWhileTheRenderThreadIsBusy)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();

    EXPECT_FALSE(m_Client->IsScissorEnabled()) << "neither set nor disabled yet";
    m_Client->SetViewport(RectInt(1, 2, 30, 40));
    m_Client->SetScissorRect(RectInt(5, 6, 7, 8));
    EXPECT_EQ(RectInt(1, 2, 30, 40), m_Client->GetViewport());
    EXPECT_TRUE(m_Client->IsScissorEnabled());
    EXPECT_EQ(RectInt(5, 6, 7, 8), m_Client->GetScissorRect());
    m_Client->DisableScissor();
    EXPECT_FALSE(m_Client->IsScissorEnabled());
    m_Client->SetSRGBWrite(true);
    m_Client->SetWireframe(true);
    EXPECT_TRUE(m_Client->GetSRGBWrite());
    EXPECT_TRUE(m_Client->GetWireframe());

    RenderThreadGate::s_Open.Signal();
    RecordingGfxDevice& real = Real();
    EXPECT_EQ("{1 2 30 40}", real.LastArguments(kGfxOpSetViewport));
    EXPECT_EQ("{5 6 7 8}", real.LastArguments(kGfxOpSetScissorRect));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpDisableScissor));
}

TEST_F(GfxDeviceClientTest, CurrentValuesOfProjectionFlipEyeAndStereoModeWriteNothing)
{
    Create(kGfxThreadingModeThreaded);
    Real().ClearCalls();
    m_Client->SetInvertProjectionMatrix(m_Client->IsInvertProjectionMatrix());
    m_Client->SetStereoActiveEye(m_Client->GetStereoActiveEye());
    m_Client->SetSinglePassStereo(m_Client->GetSinglePassStereo());
    RecordingGfxDevice& real = Real();
    EXPECT_EQ(0u, real.CountCalls(kGfxOpSetInvertProjectionMatrix));
    EXPECT_EQ(0u, real.CountCalls(kGfxOpSetStereoActiveEye));
    EXPECT_EQ(0u, real.CountCalls(kGfxOpSetSinglePassStereo));

    m_Client->SetInvertProjectionMatrix(!m_Client->IsInvertProjectionMatrix());
    m_Client->SetStereoActiveEye(m_Client->GetStereoActiveEye() + 1);
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpSetInvertProjectionMatrix));
    EXPECT_EQ(1u, Real().CountCalls(kGfxOpSetStereoActiveEye));
}

TEST_F(GfxDeviceClientTest, RenderThreadReplaysRecordsWithTheirArguments)
{
    Create(kGfxThreadingModeThreaded);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 5.0f;
    m_Client->SetWorldMatrix(world);
    m_Client->Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f), 1.0f, 3);
    m_Client->SetTextureName(7, "");
    m_Client->SetGpuProgramName(nullptr, "Lit");
    const GfxTextureBinding bindings[2] = {{0, 1, 2, 33}, {4, 5, 0x102, 44}};
    m_Client->SetTextures(1, 2, bindings);
    const GfxSamplerBinding samplers[1] = {{3, 0xABCD}};
    m_Client->SetSamplers(1, 1, samplers);
    uint32_t fence = 5;
    m_Client->CompleteGeometryJob(fence);
    EXPECT_EQ(UINT32_MAX, fence) << "the caller's fence is spent";
    uint32_t spent = UINT32_MAX;
    m_Client->CompleteGeometryJob(spent);

    RecordingGfxDevice& real = Real();
    EXPECT_EQ("[1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1]", real.LastArguments(kGfxOpSetWorldMatrix));
    EXPECT_EQ("1, (0.5 0.25 0 1), 1, 3", real.LastArguments(kGfxOpClear));
    EXPECT_EQ("7, \"\"", real.LastArguments(kGfxOpSetTextureName));
    EXPECT_EQ("null, \"Lit\"", real.LastArguments(kGfxOpSetGpuProgramName));
    EXPECT_EQ("1, 2, ptr", real.LastArguments(kGfxOpSetTextures));
    const std::vector<GfxTextureBinding>& textures = static_cast<ClientTestDevice&>(real).textures;
    ASSERT_EQ(2u, textures.size());
    EXPECT_EQ(0, memcmp(bindings, textures.data(), sizeof(bindings)));
    EXPECT_EQ("1, 1, ptr", real.LastArguments(kGfxOpSetSamplers));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpCompleteGeometryJob)) << "nothing is written for fence -1";
    EXPECT_EQ("5", real.LastArguments(kGfxOpCompleteGeometryJob));
}

TEST_F(GfxDeviceClientTest, PresentArgumentChoosesTheRealPresent)
{
    Create(kGfxThreadingModeThreaded);
    Real().ClearCalls();
    m_Client->PresentFrame();
    m_Client->BeginFrame();
    ASSERT_FALSE(Real().GetCalls().empty());
    EXPECT_EQ(kGfxOpPresentFrame, Real().GetCalls()[0].operation);
    EXPECT_EQ(0u, Real().CountCalls(kGfxOpSubmitPresentFrame));
    Real().ClearCalls();
    m_Client->SubmitPresentFrame(3);
    m_Client->BeginFrame();
    RecordingGfxDevice& real = Real();
    ASSERT_FALSE(real.GetCalls().empty());
    EXPECT_EQ(kGfxOpSubmitPresentFrame, real.GetCalls()[0].operation);
    EXPECT_EQ("3", real.GetCalls()[0].arguments);
    EXPECT_EQ(2, m_Client->GetWorker()->GetPresentNumber());
}

// The second of two presents without a frame between them does not signal, so the next BeginFrame waits
// once; had it signalled, a later BeginFrame would run ahead of a present the render thread has not made.
TEST_F(GfxDeviceClientTest, SecondPresentWithoutFrameDoesNotSignal)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->PresentFrame();
    m_Client->PresentFrame();
    EXPECT_TRUE(m_Client->IsPresentPending());
    m_Client->BeginFrame();
    EXPECT_FALSE(m_Client->IsPresentPending());
    m_Client->BeginFrame(); // nothing pending: no wait

    m_Client->InvokeOnRenderThread(&RenderThreadGate::Hold);
    RenderThreadGate::s_Entered.Wait();
    m_Client->PresentFrame();
    std::atomic<bool> began{false};
    std::thread frame(
        [&]
        {
            m_Client->BeginFrame();
            began = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(began.load()) << "BeginFrame ran ahead of the render thread's present";
    RenderThreadGate::s_Open.Signal();
    frame.join();
    EXPECT_TRUE(began.load());
    EXPECT_EQ(3, m_Client->GetWorker()->GetPresentNumber());
}

TEST_F(GfxDeviceClientTest, CPUFencesCountFromOneAndSkipZero)
{
    Create(kGfxThreadingModeThreaded);
    const uint32_t first = m_Client->InsertCPUFence();
    EXPECT_EQ(1u, first);
    m_Client->WaitOnCPUFence(first);
    EXPECT_TRUE(m_Client->HasCPUFencePassed(first));
    {
        LogCapture log;
        m_Client->WaitOnCPUFence(first + 1);
        EXPECT_EQ(1, log.Count("CPU fence is invalid or very old!"));
    }

    // Both sides wrap the same way: through the negative numbers, never 0.
    m_Client->FinishCommands();
    m_Client->SetLastCPUFenceForTests(0x7FFFFFFF);
    m_Client->GetWorker()->SetCPUFenceCounterForTests(0x7FFFFFFF);
    EXPECT_EQ(0x80000000u, m_Client->InsertCPUFence());
    EXPECT_LT((int32_t)m_Client->GetLastCPUFence(), 0);
    m_Client->FinishCommands();
    m_Client->SetLastCPUFenceForTests(0xFFFFFFFE);
    m_Client->GetWorker()->SetCPUFenceCounterForTests(0xFFFFFFFE);
    EXPECT_EQ(0xFFFFFFFFu, m_Client->InsertCPUFence());
    const uint32_t wrapped = m_Client->InsertCPUFence();
    EXPECT_EQ(1u, wrapped);
    m_Client->WaitOnCPUFence(wrapped);
    EXPECT_TRUE(m_Client->HasCPUFencePassed(wrapped));
    EXPECT_TRUE(m_Client->HasCPUFencePassed(0xFFFFFFFFu));
    EXPECT_FALSE(m_Client->HasCPUFencePassed(2));
}

TEST_F(GfxDeviceClientTest, NestedOwnershipHandsTheDeviceOverOnce)
{
    Create(kGfxThreadingModeThreaded);
    Real().ClearCalls();
    EXPECT_FALSE(IsGfxDeviceOwnerThread());
    m_Client->AcquireThreadOwnership();
    m_Client->AcquireThreadOwnership();
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    EXPECT_FALSE(m_Client->IsSerializing());
    RecordingGfxDevice& real = *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice());
    // The render thread released the device (the client's 10151), then this thread acquired it.
    EXPECT_EQ(1u, real.CountCalls(kGfxOpReleaseThreadOwnership));
    EXPECT_EQ(1u, real.CountCalls(kGfxOpAcquireThreadOwnership));
    EXPECT_LT(real.Describe().find("ReleaseThreadOwnership"), real.Describe().find("AcquireThreadOwnership"));
    m_Client->SetWireframe(true);
    EXPECT_EQ(1u, real.CountCalls(kGfxOpSetWireframe)) << "while owned, calls go straight to the device";
    // Also those otherwise written for the render thread, which has given the device away.
    m_Client->RecordSetPass();
    EXPECT_EQ(1u, real.CountCalls(kGfxOpRecordSetPass));
    m_Client->ReleaseThreadOwnership();
    EXPECT_EQ(1u, real.CountCalls(kGfxOpReleaseThreadOwnership)) << "the inner release hands nothing over";
    m_Client->ReleaseThreadOwnership();
    EXPECT_TRUE(m_Client->IsSerializing());
    EXPECT_FALSE(IsGfxDeviceOwnerThread());
    // This thread released it, then the render thread acquired it back (the client's 10150).
    EXPECT_EQ(2u, real.CountCalls(kGfxOpReleaseThreadOwnership));
    EXPECT_EQ(2u, Real().CountCalls(kGfxOpAcquireThreadOwnership));
}

TEST_F(GfxDeviceClientTest, ProgramQueueServesRequestsOldestFirst)
{
    ClientTestDevice device;
    AtomicQueue* queue = CreateGpuProgramCreationQueue();
    GpuProgramCreationParameters parameters;
    const uint8_t source[] = {1, 2, 3};
    GpuProgram* results[2] = {};
    GpuProgramCreationRequest* first = EnqueueGpuProgramCreation(*queue, 21, source, 3, parameters, &results[0]);
    GpuProgramCreationRequest* second = EnqueueGpuProgramCreation(*queue, 22, source, 2, parameters, &results[1]);
    DrainGpuProgramCreationQueue(*queue, device);
    EXPECT_TRUE(queue->IsEmpty());
    first->done.Wait();
    second->done.Wait();
    EXPECT_EQ(reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + 21)), results[0]);
    EXPECT_EQ(reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + 22)), results[1]);
    ASSERT_EQ(2u, device.creations.size());
    EXPECT_EQ(21, device.creations[0].programType);
    EXPECT_EQ(3u, device.creations[0].sourceSize);
    EXPECT_EQ(22, device.creations[1].programType);
    EXPECT_EQ(2u, device.creations[1].sourceSize);
    DestroyGpuProgramCreationRequest(first);
    DestroyGpuProgramCreationRequest(second);
    DestroyGpuProgramCreationQueue(queue);
}

TEST_F(GfxDeviceClientTest, ProgramsAreCreatedOnTheThreadThatDrivesTheDevice)
{
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        Create(mode);
        GpuProgramCreationParameters parameters;
        const uint8_t source[] = {'v', 's'};
        EXPECT_EQ(reinterpret_cast<GpuProgram*>(uintptr_t(0x1000 + 5)),
                  m_Client->CreateGpuProgram(5, source, 2, parameters));
        EXPECT_TRUE(m_Client->GetWorker()->GetGpuProgramQueue().IsEmpty());
        ClientTestDevice& real = static_cast<ClientTestDevice&>(Real());
        ASSERT_EQ(1u, real.creations.size());
        // Mode 1 makes no request: the calling thread creates it; mode 2 hands it to the render thread.
        EXPECT_EQ(mode == 1, real.creations[0].mainThread);
        Destroy();
        SetGfxThreadingMode(m_PreviousMode);
    }
}

TEST_F(GfxDeviceClientTest, WorkerReportsUnhandledCommandWithThePreviousOne)
{
    Create(kGfxThreadingModeThreaded);
    LogCapture log;
    ThreadedStreamBuffer& stream = *m_Client->GetCurrentStream();
    GfxWriteCommandID(stream, kGfxCmdPrepareFrame);
    stream.WriteValueType<int32_t>(10050);
    m_Client->FinishCommands();
    EXPECT_EQ(1, log.Count("Gfx command not handled: 10050 (Last command: 10094)"));
    EXPECT_EQ(kGfxCmdFinishCommands, m_Client->GetWorker()->GetLastCommand());
}

// The main thread sees the render thread's statistics one flush late, without the time it sat idle.
TEST_F(GfxDeviceClientTest, FrameStatisticsArriveOneFlushLateWithoutIdleTime)
{
    Create(kGfxThreadingModeThreaded);
    m_Client->BeginFrameStats();
    m_Client->RecordSetPass();
    m_Client->FlushCommands();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    m_Client->EndFrameStats();
    m_Client->FlushFrameStats();
    EXPECT_EQ(0, m_Client->GetFrameStats().GetDrawStats().setPassCalls) << "the first flush shows the copy before it";
    m_Client->FinishCommands();
    m_Client->FlushFrameStats();
    const GfxDeviceStats& stats = m_Client->GetFrameStats();
    EXPECT_EQ(1, stats.GetDrawStats().setPassCalls);
    EXPECT_GE(stats.GetRenderThreadTime(), 0.0f);
    EXPECT_LT(stats.GetRenderThreadTime(), 0.06f) << "the render thread idled through most of the frame";
}

TEST_F(GfxDeviceClientTest, QuitLeavesNoRenderThread)
{
    const int before = CountProcessThreads();
    Create(kGfxThreadingModeThreaded);
    EXPECT_EQ(before + 1, CountProcessThreads());
    Destroy();
    EXPECT_EQ(before, CountProcessThreads());
    EXPECT_EQ(nullptr, GetUncheckedRealGfxDevice()) << "the worker destroyed the real device";
}

// Recorded bytes run on the calling thread up to their end marker, whatever follows them.
TEST_F(GfxDeviceClientTest, DisplayListBytesRunUpToTheirEnd)
{
    Create(kGfxThreadingModeNonThreadedClient);
    ThreadedStreamBuffer recording(kMemGfxThread);
    recording.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    GfxWriteRecord<kGfxCmdSetViewport>(recording, RectInt(0, 0, 8, 8));
    GfxWriteRecord<kGfxCmdSetWireframe>(recording, true);
    GfxWriteCommandID(recording, kGfxCmdEndRecording);
    GfxWriteRecord<kGfxCmdDisableScissor>(recording);

    RecordingGfxDevice& real = Real();
    real.ClearCalls();
    m_Client->GetWorker()->RunDisplayList(recording.GetBuffer(), recording.GetAllocatedSize());
    EXPECT_EQ("SetViewport({0 0 8 8})\nSetWireframe(true)\n", real.Describe());
    EXPECT_EQ(kGfxCmdEndRecording, m_Client->GetWorker()->GetLastCommand());
}
