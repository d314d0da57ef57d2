/*
 * Sizes the arrays a plane provider fills, adding a boundary entry the first time an id is named.
 */
#include "Modules/XR/Subsystems/Planes/PlaneChangeSet.h"

#include "Modules/XR/Subsystems/XRProviderArrays.h"

ProviderPlane* AllocatePlanes(PlaneChangeSet& changes, uint32_t count)
{
    return ResizeProviderArray(changes.planes, count, 0);
}

dynamic_array<Vector3f>& FindOrAddBoundary(PlaneBoundaryTable& table, const TrackableId& planeId, MemLabelId label)
{
    return table.emplace_with_key(planeId, planeId, dynamic_array<Vector3f>(label)).first->second;
}

Vector3f* AllocateBoundary(PlaneChangeSet& changes, const TrackableId& planeId, uint32_t count)
{
    // A second call for the same id resizes the array it already has, so an id never has two
    // outlines.
    return ResizeProviderArray(FindOrAddBoundary(changes.boundaries, planeId, changes.boundaryLabel), count, 0);
}
