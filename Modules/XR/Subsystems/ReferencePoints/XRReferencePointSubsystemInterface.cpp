#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystemInterface.h"

#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"

namespace
{
int32_t RegisterReferencePointProviderEntry(XRSubsystemHandle handle, const ReferencePointProvider* provider)
{
    XRReferencePointSubsystem* subsystem = FindLiveXRSubsystem<XRReferencePointSubsystem>(handle);
    if (subsystem == nullptr || provider == nullptr)
        return kXRInvalidArguments;
    return subsystem->RegisterReferencePointProvider(*provider);
}

// Called by the provider on the job worker: it touches only the snapshot.
ProviderReferencePoint* AllocateReferencePointsEntry(ReferencePointSnapshot* snapshot, uint32_t count)
{
    return snapshot != nullptr ? AllocateReferencePoints(*snapshot, count) : nullptr;
}

const XRReferencePointSubsystemInterface s_ReferencePointInterface = {
    &XRRegisterLifecycleProvider, &RegisterReferencePointProviderEntry, &AllocateReferencePointsEntry};
} // namespace

const XRReferencePointSubsystemInterface& GetXRReferencePointInterface()
{
    return s_ReferencePointInterface;
}
