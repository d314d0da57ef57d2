#pragma once
// The example kind's provider interface: the smallest kind, which exercises the plug-in machinery. A plug-in
// registers a provider of two callbacks (the engine never calls them) and asks the engine to print its
// subsystem's fields. Plug-ins are built against these layouts.

#include "Modules/XR/XRProviderTypes.h"

#include <cstdint>

constexpr uint64_t kXRExampleInterfaceIDHigh = 0xAB695A1C94804266ull;
constexpr uint64_t kXRExampleInterfaceIDLow = 0xBDB5A1B347AC54B8ull;

// What callback 1 is handed (by pointer).
struct XRExampleRecord
{
    int32_t first;
    int32_t second;
    int32_t third;
};

struct XRExampleProvider
{
    void* userData;
    int32_t (*Callback1)(XRSubsystemHandle handle, void* userData, XRExampleRecord* record);
    int32_t (*Callback2)(XRSubsystemHandle handle, void* userData, void* argument);
};

struct XRExampleInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // 2 for a null provider; otherwise the user data and each non-null callback replace the subsystem's.
    int32_t (*RegisterExampleProvider)(XRSubsystemHandle handle, const XRExampleProvider* provider);
    // 2 for null text; otherwise prints the text with the subsystem's id and fields.
    int32_t (*PrintExample)(XRSubsystemHandle handle, const char* text);
    // 2 for a null bool; otherwise prints the subsystem's id and the bool.
    int32_t (*PrintExampleBool)(XRSubsystemHandle handle, const bool* value);
};
