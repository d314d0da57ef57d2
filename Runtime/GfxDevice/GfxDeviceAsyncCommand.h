#pragma once
// Graphics jobs: a render loop prepares one argument object on the main thread and one scratch per job, and
// hands them to GfxDevice::ExecuteAsync, which runs the job function once per scratch on the device after the
// dependency's fence. The argument is counted because whatever recorded commands from it may outlive the
// call; each scratch carries the job's device, its own copy of the pass context and its item range.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/SharedObject.h"

#include <cstdint>

class GfxDevice;

namespace GfxDeviceAsyncCommand
{
class Arg : public ThreadSharedObject<Arg>
{
public:
    explicit Arg(MemLabelId label) : ThreadSharedObject<Arg>(label) {}
    ~Arg() override = default;
};

class ArgScratch : public Arg
{
public:
    explicit ArgScratch(MemLabelId label) : Arg(label), passContext(label) {}
    ~ArgScratch() override = default;
    // Called by the device right after the job function has run on this scratch.
    virtual void ThreadedCleanup() {}

    // Set by the device that runs the job.
    GfxDevice* device = nullptr;
    ShaderPassContext passContext;
    int32_t firstItem = 0;
    int32_t endItem = 0;
};
} // namespace GfxDeviceAsyncCommand
