#pragma once
// What a plane provider's GetAllPlanes fills on the job worker: the frame's planes and, per plane id, the
// outline it reported. Job-temporary memory, freed in the frame that made it.

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystemInterface.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef core::hash_map<TrackableId, dynamic_array<Vector3f>> PlaneBoundaryTable;

struct PlaneChangeSet
{
    MemLabelId label = kMemTempJobAlloc;
    dynamic_array<ProviderPlane> planes{kMemTempJobAlloc};
    // The label of each boundary array.
    MemLabelId boundaryLabel = kMemTempJobAlloc;
    PlaneBoundaryTable boundaries{kMemTempJobAlloc};
};

// The interface entries' work, also for the engine's own callers.
ProviderPlane* AllocatePlanes(PlaneChangeSet& changes, uint32_t count);
Vector3f* AllocateBoundary(PlaneChangeSet& changes, const TrackableId& planeId, uint32_t count);
// The boundary of the id in the table, made empty under the label when absent.
dynamic_array<Vector3f>& FindOrAddBoundary(PlaneBoundaryTable& table, const TrackableId& planeId, MemLabelId label);
