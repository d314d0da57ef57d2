#pragma once
// The raycast kind's provider interface: a plug-in registers its raycast function and fills a caller's array
// of hit records with ResizeRaycastHits and AppendRaycastHits, on the thread of whoever casts. Plug-ins are
// built against these layouts.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"
#include "Modules/XR/XRProviderTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

constexpr uint64_t kXRRaycastInterfaceIDHigh = 0xDD8B50408AFB42FFull;
constexpr uint64_t kXRRaycastInterfaceIDLow = 0x964BBBAE4AA9E383ull;

// One hit of a ray against what the provider has detected; the script side's XRRaycastHit has this layout.
struct XRRaycastHit
{
    TrackableId trackableId;
    Pose pose;
    float distance;
    // The script enumeration TrackableType: what kind of trackable was hit.
    uint32_t hitType;
    uint32_t padding;
};
static_assert(sizeof(XRRaycastHit) == 56 && offsetof(XRRaycastHit, distance) == 44, "XRRaycastHit layout");

// The caller's array; opaque to the provider, which sizes it only through the interface.
typedef dynamic_array<XRRaycastHit> XRRaycastHitArray;

struct RaycastProvider
{
    void* userData;
    // Answers a query into the hit array; 0 on success. The engine keeps it for the script side's raycasts.
    int32_t (*Raycast)(XRSubsystemHandle handle, void* userData, const void* query, XRRaycastHitArray* hits);
};

struct XRRaycastSubsystemInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // 2 for a null handle or provider; takes the user data, then 2 with the default back for a null function,
    // else 0.
    int32_t (*RegisterRaycastProvider)(XRSubsystemHandle handle, const RaycastProvider* provider);
    // The array becomes count records, those beyond its old size zeroed; the first, or null for a null array.
    XRRaycastHit* (*ResizeRaycastHits)(XRRaycastHitArray* hits, uint32_t count);
    // Count zeroed records after the present ones; the first of them, or null for a null array.
    XRRaycastHit* (*AppendRaycastHits)(XRRaycastHitArray* hits, uint32_t count);
};
