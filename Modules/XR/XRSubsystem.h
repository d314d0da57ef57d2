#pragma once
// The base of every kind's live subsystem: one XR feature served by a provider plug-in, made from a
// descriptor, then initialised, started and stopped, and shut down through the provider's lifecycle
// callbacks. Kinds implement the virtual steps with the base steps below, which read the callbacks from the
// descriptor at every call (a plug-in may register before or after the subsystem exists).
//
// States: created -> initialised (Initialize answered 0) -> running (Start answered 0) <-> stopped ->
// shut down (Shutdown stops a running subsystem first) -> destroyed. Main thread only.

#include "Modules/XR/XRProviderTypes.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRSubsystemDescriptor;

class XRSubsystem
{
public:
    XRSubsystem();
    // Frees the owned blocks and releases the script handle.
    virtual ~XRSubsystem();
    XRSubsystem(const XRSubsystem&) = delete;
    XRSubsystem& operator=(const XRSubsystem&) = delete;

    virtual int32_t Initialize() = 0;
    virtual int32_t Start() = 0;
    virtual void Stop() = 0;
    virtual void Shutdown() = 0;
    // The kind's script subsystem class in the XR module's script table; null when the table lacks it.
    virtual ScriptingClassPtr GetScriptSubsystemClass() const = 0;

    bool IsRunning() const { return running; }
    // Whether the address is a subsystem made and not yet destroyed (also one still initialising).
    static bool Exists(const void* address);

    // The provider's Initialize; 1 when none is registered.
    int32_t InitializeProvider();
    // 0 at once when running. Otherwise the provider's Start (1 without one); running on 0; "xrSubsystemStart"
    // reported whatever the result.
    int32_t StartProvider();
    // Nothing unless running; then the provider's Stop (when registered), not running, "xrSubsystemStop".
    void StopProvider();
    // The subsystem's own Stop when running, then the provider's Shutdown when registered.
    void ShutdownProvider();

    // A block (label "VR") freed with the subsystem.
    void* AllocateOwnedBlock(size_t size);

    // Weak: the script object of the subsystem, set by the script side.
    ScriptingGCHandle scriptHandle;
    // Memory the kind's older plug-in interfaces allocated for this subsystem.
    dynamic_array<void*> ownedBlocks{kMemVR};
    bool running = false;
    XRSubsystemDescriptor* descriptor = nullptr;

private:
    template <class Callback> auto CallProvider(Callback callback) -> decltype(callback(nullptr, nullptr));

    // The chain of existing subsystems.
    XRSubsystem* m_PreviousExisting = nullptr;
    XRSubsystem* m_NextExisting = nullptr;
};

// The existing subsystem of the kind that a plug-in's handle names; null for anything else, since a plug-in
// only hands back what it was given.
template <class Kind> Kind* FindLiveXRSubsystem(XRSubsystemHandle handle)
{
    return XRSubsystem::Exists(handle) ? dynamic_cast<Kind*>(static_cast<XRSubsystem*>(handle)) : nullptr;
}

// A kind's provider-registration entry: 2 for a handle that names no subsystem of the kind or a null provider,
// else what the subsystem's registration answers.
template <class Kind, class Provider, int32_t (Kind::*Register)(const Provider&)>
int32_t RegisterKindProvider(XRSubsystemHandle handle, const Provider* provider)
{
    Kind* subsystem = FindLiveXRSubsystem<Kind>(handle);
    if (subsystem == nullptr || provider == nullptr)
        return kXRInvalidArguments;
    return (subsystem->*Register)(*provider);
}
