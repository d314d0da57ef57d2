#pragma once
// The example kind's two older interface tables, for plug-ins built against them: each has the lifecycle
// registration, a provider registration that adapts its older provider record to the next newer one, and the
// two printing entries of the current table. Version 1's callback 1 takes a record of two fields.

#include "Modules/XR/Subsystems/Example/XRExampleInterface.h"

#include <cstdint>

struct PluginInterfaceTable;

constexpr uint64_t kXRExampleInterfaceV2IDHigh = 0xD45336C924AF4DC4ull;
constexpr uint64_t kXRExampleInterfaceV2IDLow = 0xB8AE8AD29BD13890ull;
constexpr uint64_t kXRExampleInterfaceV1IDHigh = 0x6785E34220AB4457ull;
constexpr uint64_t kXRExampleInterfaceV1IDLow = 0x85B31FCE2C992882ull;

struct XRExampleRecordV2
{
    int32_t first;
    int32_t second;
    int32_t third;
};

struct XRExampleProviderV2
{
    void* userData;
    int32_t (*Callback1)(XRSubsystemHandle handle, void* userData, XRExampleRecordV2* record);
    int32_t (*Callback2)(XRSubsystemHandle handle, void* userData, void* argument);
};

struct XRExampleInterfaceV2
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    int32_t (*RegisterExampleProvider)(XRSubsystemHandle handle, const XRExampleProviderV2* provider);
    int32_t (*PrintExample)(XRSubsystemHandle handle, const char* text);
    int32_t (*PrintExampleBool)(XRSubsystemHandle handle, const bool* value);
};

struct XRExampleRecordV1
{
    int32_t first;
    int32_t second;
};

struct XRExampleProviderV1
{
    void* userData;
    int32_t (*Callback1)(XRSubsystemHandle handle, void* userData, XRExampleRecordV1* record);
    int32_t (*Callback2)(XRSubsystemHandle handle, void* userData, void* argument);
};

struct XRExampleInterfaceV1
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    int32_t (*RegisterExampleProvider)(XRSubsystemHandle handle, const XRExampleProviderV1* provider);
    int32_t (*PrintExample)(XRSubsystemHandle handle, const char* text);
    int32_t (*PrintExampleBool)(XRSubsystemHandle handle, const bool* value);
};

const XRExampleInterfaceV2& GetXRExampleInterfaceV2();
const XRExampleInterfaceV1& GetXRExampleInterfaceV1();
// Version 1 first, then version 2, under their identifiers.
void RegisterXRExampleLegacyInterfaces(const PluginInterfaceTable& registry);
