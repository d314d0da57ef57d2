#pragma once
// A graphics device for tests: records every operation it receives, with its arguments as text, in call
// order. Operations with a base behaviour run it (so matrices, statistics and callbacks work as on a real
// device, and the operations a base body calls are recorded too); operations every back end must supply
// answer neutrally: nothing, 0, null, false (true for IsReadyForFrame). It is threadable like the back ends.

#include "Runtime/GfxDevice/GfxDevice.h"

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

    const std::vector<Call>& GetCalls() const
    {
        return m_Calls;
    }
    void ClearCalls()
    {
        m_Calls.clear();
    }
    size_t CountCalls(GfxDeviceOperation operation) const;
    // The arguments of the last call of `operation`; empty when there was none.
    std::string LastArguments(GfxDeviceOperation operation) const;
    // The operation names in call order, one per line, for readable failures.
    std::string Describe() const;

    // What the recording sees of the device's shared state.
    using GfxDevice::m_FrameTimingManager;
    using GfxDevice::m_Renderer;

private:
    class Recorder;
    std::vector<Call> m_Calls;
};
