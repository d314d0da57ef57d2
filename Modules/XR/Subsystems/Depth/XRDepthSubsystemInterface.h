#pragma once
// The depth kind's provider interface: a plug-in registers a provider whose GetPointCloud the engine runs once
// a frame on a job worker; it sizes and fills that job's point buffers through entries 2 to 4, the only way it
// reaches them. Plug-ins are built against these layouts.

#include "Modules/XR/XRProviderTypes.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

constexpr uint64_t kXRDepthInterfaceIDHigh = 0x27DF4866C87A48ABull;
constexpr uint64_t kXRDepthInterfaceIDLow = 0xAC8AAB5A62312CD2ull;

struct XRPointCloudBuffers;
// What GetPointCloud is handed: a pointer to the job's buffers pointer.
typedef XRPointCloudBuffers** XRPointCloudBuffersHandle;

struct XRDepthProvider
{
    void* userData;
    // 0 when the buffers hold this frame's cloud.
    int32_t (*GetPointCloud)(XRSubsystemHandle handle, void* userData, XRPointCloudBuffersHandle buffers);
};

struct XRDepthInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // With a GetPointCloud: kept, 0. Without: the default (answers 1) and null user data, 2.
    int32_t (*SetDepthProvider)(XRSubsystemHandle handle, const XRDepthProvider* provider);
    // Points and confidences get exactly count elements, every byte zero; 0.
    int32_t (*ResizePointCloud)(XRPointCloudBuffersHandle buffers, uint32_t count);
    // The first point and the first confidence (null for a null handle or an empty cloud).
    Vector3f* (*GetPointCloudPoints)(XRPointCloudBuffersHandle buffers);
    float* (*GetPointCloudConfidences)(XRPointCloudBuffersHandle buffers);
};
static_assert(sizeof(XRDepthInterface) == 40, "XRDepthInterface is 40 bytes");
