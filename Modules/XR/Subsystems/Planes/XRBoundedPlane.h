#pragma once
// The engine's record of a known plane, also the value the plane events hand to scripts: the script side's
// BoundedPlane has this layout.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"

#include <cstddef>
#include <cstdint>

// Bits of the script enumeration PlaneAlignment.
enum PlaneAlignment : uint32_t
{
    kPlaneAlignmentHorizontal = 1,
    kPlaneAlignmentVertical = 2,
    kPlaneAlignmentNonAxis = 4,
};

struct BoundedPlane
{
    // The instance index of the subsystem that reported the plane.
    uint32_t subsystemIndex;
    uint32_t padding0;
    TrackableId id;
    // Zero when the provider named no linked trackable.
    TrackableId linkedId;
    Pose pose;
    Vector3f center;
    // Width, then height.
    float size[2];
    uint32_t alignment;
    uint32_t padding1;
};
static_assert(sizeof(BoundedPlane) == 96 && offsetof(BoundedPlane, pose) == 40 &&
                  offsetof(BoundedPlane, center) == 68 && offsetof(BoundedPlane, alignment) == 88,
              "BoundedPlane layout");
