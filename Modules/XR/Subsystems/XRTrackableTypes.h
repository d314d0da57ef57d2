#pragma once
// What the tracking kinds (planes, reference points, raycasts, sessions) exchange with their plug-ins and
// scripts: the 16-byte id of a trackable, a pose and the tracking state. Plug-ins and scripts are built
// against these layouts; nothing here may change order or size.

#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Two 64-bit words; all zero names no trackable.
struct TrackableId
{
    uint64_t first = 0;
    uint64_t second = 0;

    bool IsValid() const { return first != 0 || second != 0; }
    bool operator==(const TrackableId& other) const { return first == other.first && second == other.second; }
    bool operator!=(const TrackableId& other) const { return !(*this == other); }
};
static_assert(sizeof(TrackableId) == 16, "TrackableId is 16 bytes");

namespace core
{
// XXH32 over the id's 16 bytes with the engine's seed.
template <> struct hash<TrackableId>
{
    uint32_t operator()(const TrackableId& id) const { return HashBytes32(&id, sizeof(id), kStringHashSeed); }
};
} // namespace core

// A position, then a rotation (x, y, z, w): 28 bytes.
struct Pose
{
    Vector3f position;
    Quaternionf rotation;

    static Pose Identity() { return {Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()}; }
};
static_assert(sizeof(Pose) == 28, "Pose is 28 bytes");

// The script enumeration's value as a provider reports it; 0 is the state of a trackable never reported.
typedef int32_t TrackingState;
constexpr TrackingState kTrackingStateNone = 0;
