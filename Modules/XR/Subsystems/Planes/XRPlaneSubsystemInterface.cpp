#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystemInterface.h"

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"

namespace
{
int32_t RegisterPlaneProviderEntry(XRSubsystemHandle handle, const PlaneProvider* provider)
{
    XRPlaneSubsystem* subsystem = FindLiveXRSubsystem<XRPlaneSubsystem>(handle);
    if (subsystem == nullptr || provider == nullptr)
        return kXRInvalidArguments;
    return subsystem->RegisterPlaneProvider(*provider);
}

// Called by the provider on the job worker: they touch only the change set.
ProviderPlane* AllocatePlanesEntry(PlaneChangeSet* changes, uint32_t count)
{
    return changes != nullptr ? AllocatePlanes(*changes, count) : nullptr;
}

Vector3f* AllocateBoundaryEntry(PlaneChangeSet* changes, const TrackableId* planeId, uint32_t count)
{
    return changes != nullptr && planeId != nullptr ? AllocateBoundary(*changes, *planeId, count) : nullptr;
}

const XRPlaneSubsystemInterface s_PlaneInterface = {&XRRegisterLifecycleProvider, &RegisterPlaneProviderEntry,
                                                    &AllocatePlanesEntry, &AllocateBoundaryEntry};
} // namespace

const XRPlaneSubsystemInterface& GetXRPlaneInterface()
{
    return s_PlaneInterface;
}
