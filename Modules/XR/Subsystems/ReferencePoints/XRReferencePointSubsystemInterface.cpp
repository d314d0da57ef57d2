/*
 * Holds the constant table that a reference-point plug-in calls into, for registering its
 * functions and for sizing the frame's snapshot.
 */
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystemInterface.h"

#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"

namespace
{
// Called by the provider on the job worker: it touches only the snapshot.
ProviderReferencePoint* AllocateReferencePointsEntry(ReferencePointSnapshot* snapshot, uint32_t count)
{
    // The null test comes first because the allocation takes a reference.
    return snapshot != nullptr ? AllocateReferencePoints(*snapshot, count) : nullptr;
}

// The member function is a template argument, so RegisterKindProvider yields a plain function
// pointer that fits the table.
const XRReferencePointSubsystemInterface s_ReferencePointInterface = {
    &XRRegisterLifecycleProvider,
    &RegisterKindProvider<XRReferencePointSubsystem, ReferencePointProvider,
                          &XRReferencePointSubsystem::RegisterReferencePointProvider>,
    &AllocateReferencePointsEntry};
} // namespace

const XRReferencePointSubsystemInterface& GetXRReferencePointInterface()
{
    return s_ReferencePointInterface;
}
