#pragma once
// What an XR provider plug-in and the engine exchange, shared by every kind's interface table: result codes,
// the subsystem handle, the lifecycle record a plug-in registers and the context a managed provider is called
// with. Plug-ins are built against these layouts; nothing here may change order or size.

#include <cstdint>

// 32-bit result codes of every interface entry and provider callback; entries that answer an index use -1 (or
// 0xFFFFFFFF) for failure instead.
enum XRResultCode : int32_t
{
    kXRSuccess = 0,
    kXRFailure = 1,
    kXRInvalidArguments = 2,
};

// Texts across the interface are at most this many bytes before their NUL.
constexpr uint32_t kXRMaxTextLength = 127;

// The address of the engine's subsystem object; plug-ins only hand it back.
typedef void* XRSubsystemHandle;

// Copied when registered, never kept by pointer. Every callback gets the subsystem handle first and the data
// (the user data, or an XRManagedProviderContext) second.
struct XRLifecycleProvider
{
    void* userData;
    int32_t (*Initialize)(XRSubsystemHandle handle, void* data);
    int32_t (*Start)(XRSubsystemHandle handle, void* data);
    void (*Stop)(XRSubsystemHandle handle, void* data);
    void (*Shutdown)(XRSubsystemHandle handle, void* data);
};

// The data of a callback for a descriptor that names a managed provider ("managedInfo"): zero-filled, then
// written; it lives for the duration of the call.
struct XRManagedProviderContext
{
    void* userData;
    char manifestPath[256];
    char subsystemId[128];
};

// The first entry of every kind's interface table.
typedef int32_t (*XRRegisterLifecycleProviderFunction)(const char* pluginName, const char* subsystemId,
                                                       const XRLifecycleProvider* provider);
