#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags)
{
    (void)flags;
    const int32_t mode = GetGfxThreadingMode();
    if (mode != kGfxThreadingModeDirect && mode != kGfxThreadingModeSplitJobs)
        return nullptr;
    GfxDevice* device = CreateRealGfxDevice(renderer);
    if (device == nullptr)
        return nullptr;
    SetRealGfxDevice(device);
    SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    return device;
}
