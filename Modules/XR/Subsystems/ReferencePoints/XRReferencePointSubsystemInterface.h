#pragma once
// The reference-point kind's provider interface: a plug-in registers three functions; the third,
// GetAllReferencePoints, lists once a frame and on a job worker every reference point it tracks with its pose
// and tracking state, written into the engine's snapshot through AllocateReferencePoints. Plug-ins are built
// against these layouts.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"
#include "Modules/XR/XRProviderTypes.h"

#include <cstddef>
#include <cstdint>

constexpr uint64_t kXRReferencePointInterfaceIDHigh = 0xEE7D348631FF4B54ull;
constexpr uint64_t kXRReferencePointInterfaceIDLow = 0xB1216F4392461425ull;

// Opaque to the provider.
struct ReferencePointSnapshot;

// One reference point as the provider writes it.
struct ProviderReferencePoint
{
    TrackableId id;
    Pose pose;
    TrackingState trackingState;
};
static_assert(sizeof(ProviderReferencePoint) == 48 && offsetof(ProviderReferencePoint, trackingState) == 44,
              "ProviderReferencePoint layout");

// All three functions are required. The first two serve requests the engine does not make yet and are kept
// for them; the third answers 0 on success.
struct ReferencePointProvider
{
    void* userData;
    int32_t (*Function1)(XRSubsystemHandle handle, void* userData);
    int32_t (*Function2)(XRSubsystemHandle handle, void* userData);
    int32_t (*GetAllReferencePoints)(XRSubsystemHandle handle, void* userData, ReferencePointSnapshot* snapshot);
};

struct XRReferencePointSubsystemInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // 2 for a null handle or provider, and with every default back for a provider with a null function; else 0.
    int32_t (*RegisterReferencePointProvider)(XRSubsystemHandle handle, const ReferencePointProvider* provider);
    // The snapshot becomes count zeroed records; the first, or null for a null snapshot.
    ProviderReferencePoint* (*AllocateReferencePoints)(ReferencePointSnapshot* snapshot, uint32_t count);
};
