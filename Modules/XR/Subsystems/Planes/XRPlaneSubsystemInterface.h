#pragma once
// The plane kind's provider interface: a plug-in registers a provider whose GetAllPlanes describes, once a
// frame and on a job worker, every plane it currently detects, writing them into the engine's change set
// through AllocatePlanes and AllocateBoundary. Plug-ins are built against these layouts.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"
#include "Modules/XR/XRProviderTypes.h"

#include <cstddef>
#include <cstdint>

constexpr uint64_t kXRPlaneInterfaceIDHigh = 0x3A154DBCC01E4E5Eull;
constexpr uint64_t kXRPlaneInterfaceIDLow = 0xA38870231CC9D80Dull;

// Opaque to the provider.
struct PlaneChangeSet;

// One detected plane as the provider writes it.
struct ProviderPlane
{
    TrackableId id;
    Vector3f center;
    Pose pose;
    // Width, then height.
    float size[2];
    // Non-zero when the plane changed since the provider last reported it.
    uint8_t updated;
    // Non-zero when linkedId names another trackable.
    uint8_t hasLink;
    uint8_t padding[6];
    TrackableId linkedId;
};
static_assert(sizeof(ProviderPlane) == 88 && offsetof(ProviderPlane, pose) == 28 &&
                  offsetof(ProviderPlane, updated) == 64 && offsetof(ProviderPlane, linkedId) == 72,
              "ProviderPlane layout");

struct PlaneProvider
{
    void* userData;
    // Must describe every plane the provider knows, not only the changed ones; 0 on success.
    int32_t (*GetAllPlanes)(XRSubsystemHandle handle, void* userData, PlaneChangeSet* changes);
};

struct XRPlaneSubsystemInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // 2 for a null handle or provider; takes the user data, then 2 with the defaults back for a null
    // GetAllPlanes, else 0.
    int32_t (*RegisterPlaneProvider)(XRSubsystemHandle handle, const PlaneProvider* provider);
    // The change set's planes become count zeroed records; the first, or null for a null change set.
    ProviderPlane* (*AllocatePlanes)(PlaneChangeSet* changes, uint32_t count);
    // The boundary of the plane id becomes count zeroed points; the first, or null for a null change set or id.
    Vector3f* (*AllocateBoundary)(PlaneChangeSet* changes, const TrackableId* planeId, uint32_t count);
};
