/*
 * Defines the constant function table through which a plane provider reaches the engine. The two
 * allocation entries turn a provider's pointers into the references that the change set's
 * functions take, and answer null where a pointer is missing.
 */
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystemInterface.h"

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"

namespace
{
// Called by the provider on the job worker: they touch only the change set.
ProviderPlane* AllocatePlanesEntry(PlaneChangeSet* changes, uint32_t count)
{
    return changes != nullptr ? AllocatePlanes(*changes, count) : nullptr;
}

Vector3f* AllocateBoundaryEntry(PlaneChangeSet* changes, const TrackableId* planeId, uint32_t count)
{
    return changes != nullptr && planeId != nullptr ? AllocateBoundary(*changes, *planeId, count) : nullptr;
}

// Filled by position, so the order must follow the fields of XRPlaneSubsystemInterface.
const XRPlaneSubsystemInterface s_PlaneInterface = {
    &XRRegisterLifecycleProvider,
    &RegisterKindProvider<XRPlaneSubsystem, PlaneProvider, &XRPlaneSubsystem::RegisterPlaneProvider>,
    &AllocatePlanesEntry, &AllocateBoundaryEntry};
} // namespace

const XRPlaneSubsystemInterface& GetXRPlaneInterface()
{
    return s_PlaneInterface;
}
