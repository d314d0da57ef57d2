#pragma once
// What a reference-point provider's GetAllReferencePoints fills on the job worker: the frame's reference
// points. Job-temporary memory, freed in the frame that made it.

#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystemInterface.h"
#include "Modules/XR/Subsystems/XRProviderArrays.h"

struct ReferencePointSnapshot
{
    dynamic_array<ProviderReferencePoint> points{kMemTempJobAlloc};
};

// The interface entry's work.
inline ProviderReferencePoint* AllocateReferencePoints(ReferencePointSnapshot& snapshot, uint32_t count)
{
    return ResizeProviderArray(snapshot.points, count, 0);
}
