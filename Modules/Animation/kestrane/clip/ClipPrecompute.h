#pragma once
// What a built clip constant needs at every evaluation but depends on the whole clip: the start and stop value
// of every curve, the root transforms at both ends, for a humanoid clip the start feet and the delta pose that
// closes a loop, and the average linear and angular speed of the motion. Both sample the clip with temporary
// records of their own.

#include <cstdint>

namespace kestrane
{
struct ClipMuscleConstant;

void PrecomputeClipStartStop(ClipMuscleConstant& constant, bool human);
// Over intervalCount equal intervals; the speeds are in the motion transform's own frame, per second.
void PrecomputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t intervalCount);
} // namespace kestrane
