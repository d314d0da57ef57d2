#pragma once
// The depth kind: while running, its XR early update schedules one job that runs the provider's GetPointCloud
// on a worker into the job's own buffers, and its XR update of the same frame waits for the job and, when the
// provider succeeded, publishes the cloud and tells scripts ("InvokePointCloudUpdatedEvent"). The provider
// touches only its job's buffers and the main thread reads them only after the fence, so nothing is locked.

#include "Modules/XR/Subsystems/Depth/XRDepthSubsystemInterface.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

// One job's cloud (temporary job memory).
struct XRPointCloudBuffers
{
    dynamic_array<Vector3f> points{kMemTempJobAlloc};
    dynamic_array<float> confidences{kMemTempJobAlloc};
};

// One frame's job; status stays 1 until the provider has run.
struct XRDepthJob
{
    XRSubsystemHandle handle;
    XRPointCloudBuffers buffers;
    const XRDepthProvider* provider;
    int32_t status;
};

class XRDepthSubsystem : public XRSubsystem
{
public:
    XRDepthSubsystem();
    ~XRDepthSubsystem() override;

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    int32_t SetDepthProvider(const XRDepthProvider& given);
    // The early-update step: this frame's job scheduled.
    void ScheduleCloud();
    // The update step: the job waited for, its cloud published on success, the job freed.
    void CompleteCloud();

    XRDepthProvider provider;
    XRDepthJob* pendingJob = nullptr;
    JobFence fence;
    int32_t frameNumber = 0;
    dynamic_array<Vector3f> points{kMemVR};
    dynamic_array<float> confidences{kMemVR};

private:
    // Waits for the pending job (when there is one) and frees it; answers its status (1 without a job).
    int32_t FinishJob(bool publish);
};

class XRDepthSubsystemDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override;
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override;
    const char* GetManifestKey() const override { return "depths"; }

    void ReadManifestEntry(JSONRead& reader);

    bool supportsFeaturePoints = false;
};

class XRDepthJsonObject : public XRJsonObjectOf<XRDepthSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};

const XRDepthInterface& GetXRDepthInterface();
XRSubsystemDescriptor* NewXRDepthPrototype();
