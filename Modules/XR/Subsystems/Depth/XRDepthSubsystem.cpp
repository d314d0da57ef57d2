/*
 * Runs a provider's point cloud callback once a frame as a job and publishes the result to
 * scripts. The early update callback creates a job with its own buffers, the provider sizes and
 * fills them through the interface table, and the update callback waits on the fence, copies the
 * cloud into the subsystem and frees the job. Both callbacks are registered by a successful Start
 * and removed by Stop or the destructor. Jobs end in FinishJob, which takes a flag saying whether
 * the cloud may be published.
 */
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <cstring>

namespace
{
// Stands in while no usable provider is set, so GetPointCloud is never null and the job calls it
// unchecked. Its failure status means that nothing is published.
int32_t GetPointCloudFails(XRSubsystemHandle, void*, XRPointCloudBuffersHandle)
{
    return kXRFailure;
}

int32_t DepthSetProvider(XRSubsystemHandle handle, const XRDepthProvider* provider)
{
    XRDepthSubsystem* subsystem = FindLiveXRSubsystem<XRDepthSubsystem>(handle);
    if (subsystem == nullptr || provider == nullptr)
        return kXRInvalidArguments;
    return subsystem->SetDepthProvider(*provider);
}

// Both arrays get the same length, so index i names one point and its confidence. With count 3 a
// provider sees three zero points and three 0.0 confidences until it writes its own. A resize can
// move the storage, so the pointers have to be fetched after it.
int32_t DepthResizePointCloud(XRPointCloudBuffersHandle handle, uint32_t count)
{
    if (handle == nullptr || *handle == nullptr)
        return kXRInvalidArguments;
    XRPointCloudBuffers& buffers = **handle;
    buffers.points.resize_uninitialized(count);
    buffers.confidences.resize_uninitialized(count);
    // An empty array may have no storage, and memset must not be given a null pointer even for
    // zero bytes.
    if (count != 0)
    {
        std::memset(buffers.points.data(), 0, sizeof(Vector3f) * count);
        std::memset(buffers.confidences.data(), 0, sizeof(float) * count);
    }
    return kXRSuccess;
}

Vector3f* DepthGetPoints(XRPointCloudBuffersHandle handle)
{
    return handle != nullptr && *handle != nullptr ? (*handle)->points.data() : nullptr;
}

float* DepthGetConfidences(XRPointCloudBuffersHandle handle)
{
    return handle != nullptr && *handle != nullptr ? (*handle)->confidences.data() : nullptr;
}

// Filled by position, so the order here has to follow the fields of XRDepthInterface.
const XRDepthInterface s_DepthInterface = {&XRRegisterLifecycleProvider, &DepthSetProvider, &DepthResizePointCloud,
                                           &DepthGetPoints, &DepthGetConfidences};

// On a job worker: the provider fills only this job's buffers.
void RunDepthJob(void* data)
{
    XRDepthJob& job = *static_cast<XRDepthJob*>(data);
    // The handle given to the provider is the address of this local, so it is valid only during
    // the call.
    XRPointCloudBuffers* buffers = &job.buffers;
    job.status = job.provider->GetPointCloud(job.handle, job.provider->userData, &buffers);
}

void ScheduleDepthCloud(const void* subsystem)
{
    static_cast<XRDepthSubsystem*>(const_cast<void*>(subsystem))->ScheduleCloud();
}

void CompleteDepthCloud(const void* subsystem)
{
    static_cast<XRDepthSubsystem*>(const_cast<void*>(subsystem))->CompleteCloud();
}
} // namespace

const XRDepthInterface& GetXRDepthInterface()
{
    return s_DepthInterface;
}

XRSubsystemDescriptor* NewXRDepthPrototype()
{
    return ZORVA_NEW(XRDepthSubsystemDescriptor, kMemVR)();
}

XRDepthSubsystem::XRDepthSubsystem() : provider{nullptr, &GetPointCloudFails} {}

XRDepthSubsystem::~XRDepthSubsystem()
{
    if (XRModuleCallbacks* callbacks = XRModuleCallbacks::GetIfExists())
    {
        // Unregistering comes first so that no new job can start; the pending one is then waited
        // for, because it points at this object and its provider.
        callbacks->xrEarlyUpdate.Unregister(&ScheduleDepthCloud, this);
        callbacks->xrUpdate.Unregister(&CompleteDepthCloud, this);
    }
    FinishJob(false);
}

int32_t XRDepthSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRDepthSubsystem::Start()
{
    // A second Start succeeds without registering the callbacks twice.
    if (running)
        return kXRSuccess;
    const int32_t result = StartProvider();
    if (result == kXRSuccess)
    {
        XRModuleCallbacks& callbacks = XRModuleCallbacks::Get();
        callbacks.xrEarlyUpdate.Register(&ScheduleDepthCloud, this);
        callbacks.xrUpdate.Register(&CompleteDepthCloud, this);
    }
    return result;
}

void XRDepthSubsystem::Stop()
{
    if (!running)
        return;
    XRModuleCallbacks& callbacks = XRModuleCallbacks::Get();
    callbacks.xrEarlyUpdate.Unregister(&ScheduleDepthCloud, this);
    callbacks.xrUpdate.Unregister(&CompleteDepthCloud, this);
    // A cloud asked for before the stop is not published after it.
    FinishJob(false);
    // The provider is stopped only after the job has ended, since the worker may still be inside
    // its GetPointCloud.
    StopProvider();
}

void XRDepthSubsystem::Shutdown()
{
    ShutdownProvider();
    points.clear_dealloc();
    confidences.clear_dealloc();
}

ScriptingClassPtr XRDepthSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrDepthSubsystem);
}

int32_t XRDepthSubsystem::SetDepthProvider(const XRDepthProvider& given)
{
    // A refused provider also replaces the one set before, so later frames fail and the last
    // published cloud stays as it was.
    if (given.GetPointCloud == nullptr)
    {
        provider = {nullptr, &GetPointCloudFails};
        return kXRInvalidArguments;
    }
    provider = given;
    return kXRSuccess;
}

void XRDepthSubsystem::ScheduleCloud()
{
    // An update that never came leaves last frame's job: it is not published.
    FinishJob(false);
    pendingJob = ZORVA_NEW(XRDepthJob, kMemTempJobAlloc)();
    pendingJob->handle = this;
    // The job borrows the subsystem's own provider record, which therefore has to outlive it.
    pendingJob->provider = &provider;
    pendingJob->status = kXRFailure;
    if (JobQueueExists())
        ScheduleJob(fence, &RunDepthJob, pendingJob);
    else
        // Without workers (tools, some tests) the job runs here; the fence stays empty.
        RunDepthJob(pendingJob);
}

void XRDepthSubsystem::CompleteCloud()
{
    FinishJob(true);
}

int32_t XRDepthSubsystem::FinishJob(bool publish)
{
    if (pendingJob == nullptr)
        return kXRFailure;
    // The fence is empty when the job ran inline, and then there is nothing to wait for.
    if (!fence.IsEmpty())
        CompleteFence(fence);
    fence.Clear();
    XRDepthJob* job = pendingJob;
    // Cleared before scripts are told, so a listener that stops the subsystem finds no job to
    // finish a second time.
    pendingJob = nullptr;
    const int32_t status = job->status;
    if (publish && status == kXRSuccess)
    {
        frameNumber = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetFrameCount() : 0;
        // Copied because the job's buffers are freed with the job just below, while these arrays
        // last until the next published cloud or Shutdown.
        points.assign(job->buffers.points.begin(), job->buffers.points.end());
        confidences.assign(job->buffers.confidences.begin(), job->buffers.confidences.end());
    }
    ZORVA_DELETE(job, kMemTempJobAlloc);
    if (publish && status == kXRSuccess && IsXRScriptingAvailable())
        Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(scriptHandle);
    return status;
}

XRSubsystem* XRDepthSubsystemDescriptor::CreateSubsystemObject() const
{
    return ZORVA_NEW(XRDepthSubsystem, kMemVR)();
}

XRJsonObject* XRDepthSubsystemDescriptor::ReadManifestList(const char* manifestText) const
{
    return ReadManifestListOf<XRDepthJsonObject>(manifestText, GetManifestKey(), "XRDepthSubsystemDescriptor");
}

ScriptingClassPtr XRDepthSubsystemDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrDepthSubsystemDescriptor);
}

void XRDepthSubsystemDescriptor::RegisterProviderInterface() const
{
    if (const PluginInterfaceTable* registry = GetPluginInterfaceTable())
        registry->AddInterfaceByWords(kXRDepthInterfaceIDHigh, kXRDepthInterfaceIDLow,
                                      const_cast<XRDepthInterface*>(&s_DepthInterface));
}

void XRDepthSubsystemDescriptor::ReadManifestEntry(JSONRead& reader)
{
    ReadCommonKeys(reader);
    reader.Transfer(supportsFeaturePoints, "supportsFeaturePoints");
}
