#pragma once
// The recording client: the device the main thread talks to in the client modes (1 to 4). It stands in front
// of the real device and, for each operation, records it into the render-thread command stream, forwards it
// to the real device, answers it from state it mirrors, or takes the real device for the length of the call.
// In mode 1 there is no render thread and everything reaches the real device on the calling thread.
//
// State objects, render surfaces, buffers, compute programs and readbacks are the client's own records
// (GfxClientRecords.h), which the worker fills with the real objects. Operations whose records the stream does
// not describe yet take the real device for the call while a render thread drives it: slower, but in order
// and on one thread at a time. A display list cannot hold such a call: recording one marks the list not
// replayable (it runs once, then goes).
//
// One thread uses the client at a time (the main thread, or one that took ownership); it takes no locks.
// While that thread owns the real device (AcquireThreadOwnership), the render thread has given the device
// away and reads no records: operations the client would record for it go straight to the real device on
// the owning thread, in call order, until ReleaseThreadOwnership hands the device back.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstdint>
#include <map>

class GfxDeviceWorker;
class ThreadedStreamBuffer;
class ThreadedDisplayList;

class GfxDeviceClient : public GfxDevice
{
public:
    // A ring of ringSize bytes when threaded (mode not 1); the worker is created either way.
    GfxDeviceClient(bool threaded, uint32_t ringSize);
    ~GfxDeviceClient() override;

#define ZORVA_GFX_CLIENT_DECLARE(kind, ret, name, params, args) ret name params override;
    ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_GFX_CLIENT_DECLARE)
#undef ZORVA_GFX_CLIENT_DECLARE
    // The real device's answer.
    bool IsInsideFrame() const override;
    // Display lists: between the two, recorded calls go into a list instead of reaching the render thread
    // (recordings do not nest). EndRecording runs the list once through its Call with the global property
    // sheet given as callArgument; a recording marked not replayable gives no list and answers false.
    virtual bool BeginRecording();
    virtual bool EndRecording(ThreadedDisplayList** outList, const void* callArgument);
    // The recording in progress; null outside one.
    GfxRecordingContext* GetRecordingContext()
    {
        return m_RecordingDepth > 0 ? &m_Recording : nullptr;
    }
    // A called list that recorded shaders hands over the stages they made active.
    void TakeDisplayListShaders(const bool* stageActive);

    void SetRealDevice(GfxThreadableDevice* device);
    GfxThreadableDevice* GetRealDevice() const
    {
        return m_RealDevice;
    }
    GfxDeviceWorker* GetWorker() const
    {
        return m_Worker;
    }
    bool IsThreaded() const
    {
        return m_Threaded;
    }
    bool IsSerializing() const
    {
        return m_Serialize;
    }
    // The stream calls are written to now; null in mode 1.
    ThreadedStreamBuffer* GetCurrentStream() const
    {
        return m_CurrentStream;
    }
    int32_t GetPresentCount() const
    {
        return m_PresentCount;
    }
    bool IsPresentPending() const
    {
        return m_PresentPending;
    }
    uint32_t GetLastCPUFence() const
    {
        return m_LastCPUFence;
    }
    // Tests start the fence numbering elsewhere to reach the wrap-around.
    void SetLastCPUFenceForTests(uint32_t fence)
    {
        m_LastCPUFence = fence;
    }

    // The writer's step after a record: publish, wake, and for waiting commands the worker's acknowledgement.
    void FinishRecord(int32_t command);

    // The client's back-buffer records (GetBackBufferColorSurface and GetBackBufferDepthSurface give them out).
    GfxClientSurface* GetBackBufferColorRecord() const
    {
        return m_BackBufferColorRecord;
    }
    GfxClientSurface* GetBackBufferDepthRecord() const
    {
        return m_BackBufferDepthRecord;
    }

private:
    // Holds the real device for this thread while it lives, when asked to.
    class OwnershipScope
    {
    public:
        OwnershipScope(GfxDeviceClient& client, bool take);
        ~OwnershipScope();
        OwnershipScope(const OwnershipScope&) = delete;
        OwnershipScope& operator=(const OwnershipScope&) = delete;

    private:
        GfxDeviceClient* m_Client;
    };
    void WaitForPresent();
    // A render thread drives the device and calls are written for it.
    bool WritesForRenderThread() const
    {
        return m_Threaded && m_Serialize;
    }
    // Whether a call answered through a result slot is written: a recording runs after the caller's slot is
    // gone, so there the device answers at once (lent by the render thread).
    bool WritesWaitingCall() const
    {
        return m_Serialize && m_RecordingDepth == 0;
    }
    // Texture uploads: a recording that holds one runs once; true when the upload is written.
    bool RecordsTextureUpload(const TextureUploadDesc& desc);
    void ResetBuiltinMatrices();
    // Before a draw: the built-in vectors and matrices changed since the last draw go to the real device, whose
    // applied program takes them (a pass stays applied across draws whose per-object values differ).
    void SendChangedBuiltinValues();
    // Surfaces the last SetRenderTargets bound: each active record gets `state`.
    void MarkActiveSurfaces(bool color, bool depth, uint32_t state);
    void ForgetActiveRenderTargets();
    // The back-buffer records point at the real device's back buffers.
    void TakeRealBackBuffers();
    // Looks the descriptor up in its cache; a new record gets its real object now or from the render thread.
    template <GfxCommand command, class Record, class Desc, class Map>
    Record* FindOrCreateState(Map& cache, const Desc& desc, decltype(Record::real) (GfxDevice::*create)(const Desc&));

    GfxThreadableDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    bool m_Threaded = false;
    bool m_Serialize = false;
    ThreadedStreamBuffer* m_RenderThreadStream = nullptr;
    ThreadedStreamBuffer* m_CurrentStream = nullptr;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_ScissorRect = {0, 0, 0, 0};
    // -1 until set or disabled, 1 after SetScissorRect, 0 after DisableScissor.
    int32_t m_ScissorState = -1;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_RandomWriteTargetsActive = false;
    bool m_InsideFrame = false;
    bool m_PresentPending = false;
    // The stages active in the current context (the recording's while one is open).
    bool m_StageActive[kGfxShaderStageCount] = {};
    bool m_OuterStageActive[kGfxShaderStageCount] = {};
    int32_t m_RecordingDepth = 0;
    GfxRecordingContext m_Recording;
    // The built-in vectors and matrices as the real device holds them.
    float m_SentVectors[kBuiltinVectorParamCount][4] = {};
    Matrix4x4f m_SentMatrices[kBuiltinMatrixParamCount];
    ThreadedStreamBuffer* m_RecordingStream = nullptr;
    int32_t m_OwnershipDepth = 0;
    uint32_t m_LastCPUFence = 0;
    int32_t m_PresentCount = 0;
    uint32_t m_DeviceInstanceKey = 0;
    // The targets of the last SetRenderTargets, client records; entries beyond the count are null.
    GfxClientSurface* m_ActiveColor[kMaxColorRenderTargets] = {};
    GfxClientSurface* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    GfxClientSurface* m_BackBufferColorRecord = nullptr;
    GfxClientSurface* m_BackBufferDepthRecord = nullptr;
    // State records live in their map nodes: fixed addresses, never removed while the client lives.
    std::map<GfxBlendState, ClientBlendState, GfxStateDescLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, ClientDepthState, GfxStateDescLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, ClientStencilState, GfxStateDescLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, ClientRasterState, GfxStateDescLess<GfxRasterState>> m_RasterStates;
};

// The device for a renderer in the current threading mode: the real device alone in modes 0 and 5, a client
// in front of it in modes 1 to 4 (with the render thread in modes 2 to 4). Null when the real device cannot be
// made.
GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags);
