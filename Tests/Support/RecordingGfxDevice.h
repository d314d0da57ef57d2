#pragma once
// A graphics device for tests: records every operation it receives, with its arguments as text, in call
// order. Operations with a base behaviour run it (so matrices, statistics and callbacks work as on a real
// device, and the operations a base body calls are recorded too); operations every back end must supply
// answer neutrally: nothing, 0, null, false (true for IsReadyForFrame). It is threadable like the back ends.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <mutex>
#include <string>
#include <vector>

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    struct Call
    {
        GfxDeviceOperation operation;
        // The arguments as text, separated by ", ": numbers as numbers, bools as true/false, strings
        // quoted, pointers as null or an address, matrices, rectangles and colours by their values, other
        // records as {...}.
        std::string arguments;
    };

    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~RecordingGfxDevice() override;

#define ZORVA_RECORDING_DECLARE(kind, ret, name, params, args) ret name params override;
    ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_RECORDING_DECLARE)
    ZORVA_GFX_THREADABLE_DEVICE_OPERATIONS(ZORVA_RECORDING_DECLARE)
#undef ZORVA_RECORDING_DECLARE

    // Read while no other thread calls the device (after a passed fence, for a threaded client).
    const std::vector<Call>& GetCalls() const
    {
        return m_Calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_CallsMutex);
        m_Calls.clear();
    }
    size_t CountCalls(GfxDeviceOperation operation) const;
    // The arguments of the last call of `operation`; empty when there was none.
    std::string LastArguments(GfxDeviceOperation operation) const;
    // The operation names in call order, one per line, for readable failures.
    std::string Describe() const;

    // The stereo implementation a back end attaches during its set-up; it records its nine operations as
    // "Name(arguments)" in call order. Attached by AttachStereoRecorder, not by the constructor.
    class StereoRecorder : public ISinglePassStereoImpl
    {
    public:
        void SetViewport(const RectInt& rect) override;
        void EnableScissor() override;
        void SetScissorRect(const RectInt& rect) override;
        void SetStereoEye(int eye, bool indexOnly) override;
        void CreateConstantBuffer(int slot, const StereoBufferKey& key, int size, const void* data) override;
        void UploadBuffer(int slot, const void* data) override;
        void UploadMatrix(int slot, int offset, const Matrix4x4f& matrix) override;
        void UploadVector(int slot, int offset, const float* vector) override;
        void DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances) override;

        std::vector<std::string> calls;
    };
    void AttachStereoRecorder()
    {
        m_StereoSupport.Attach(&m_StereoRecorder, this);
    }
    StereoRecorder& GetStereoRecorder()
    {
        return m_StereoRecorder;
    }

    // What the recording sees of the device's shared state.
    using GfxDevice::m_FrameTimingManager;
    using GfxDevice::m_Renderer;

private:
    class Recorder;
    // A threaded client calls a few operations of its real device on the main thread while the render
    // thread calls others.
    std::mutex m_CallsMutex;
    std::vector<Call> m_Calls;
    StereoRecorder m_StereoRecorder;
};
