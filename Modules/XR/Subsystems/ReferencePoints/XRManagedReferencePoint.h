#pragma once
// The engine's record of a known reference point, also the value its script event hands over: the script
// side's ReferencePoint has this layout, with the tracking state before the pose (unlike the provider's).

#include "Modules/XR/Subsystems/XRTrackableTypes.h"

#include <cstddef>

struct ReferencePoint
{
    TrackableId id;
    TrackingState trackingState;
    Pose pose;
};
static_assert(sizeof(ReferencePoint) == 48 && offsetof(ReferencePoint, pose) == 20, "ReferencePoint layout");
