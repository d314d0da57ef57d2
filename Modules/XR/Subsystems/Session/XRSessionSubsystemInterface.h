#pragma once
// The session kind's provider interface: a plug-in registers five functions, which the engine calls on the
// main thread at the early update and frame start of every frame and when the player pauses or resumes.
// Plug-ins are built against these layouts.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"
#include "Modules/XR/XRProviderTypes.h"

#include <cstdint>

constexpr uint64_t kXRSessionInterfaceIDHigh = 0xEEE08C99940E493Aull;
constexpr uint64_t kXRSessionInterfaceIDLow = 0x88DE7AF342E14469ull;

// All five are required.
struct SessionProvider
{
    void* userData;
    // Asked after every OnFrameStarted.
    TrackingState (*GetTrackingState)(XRSubsystemHandle handle, void* userData);
    void (*OnEarlyUpdate)(XRSubsystemHandle handle, void* userData);
    void (*OnFrameStarted)(XRSubsystemHandle handle, void* userData);
    void (*OnApplicationPause)(XRSubsystemHandle handle, void* userData);
    void (*OnApplicationResume)(XRSubsystemHandle handle, void* userData);
};

struct XRSessionSubsystemInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // 2 for a null handle or provider, and with all five defaults back for a provider with a null function;
    // else 0.
    int32_t (*RegisterSessionProvider)(XRSubsystemHandle handle, const SessionProvider* provider);
};
