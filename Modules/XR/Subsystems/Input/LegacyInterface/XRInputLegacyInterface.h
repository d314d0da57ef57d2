/*
 * Fixes the binary contract with plug-ins compiled against the older input interface: the id they
 * look it up by, the record they hand in and the table they call through. A plug-in registers its
 * callbacks through the table, then uses the definition entries on the definition passed to
 * DescribeDevice and the write entries on the state passed to WriteDeviceState. Member order and
 * signatures are part of that contract.
 */
#pragma once
// The input kind's older interface table, for plug-ins built against it: the lifecycle registration, a
// provider registration that adapts the older provider record, and entries 2 to 19 of the current table (no
// bone, hand or eyes writers).

#include "Modules/XR/Subsystems/Input/XRInputInterface.h"

#include <cstdint>

// A forward declaration is enough because the table is only taken by reference here.
struct PluginInterfaceTable;

constexpr uint64_t kXRInputLegacyInterfaceIDHigh = 0x4F420C21716B48C0ull;
constexpr uint64_t kXRInputLegacyInterfaceIDLow = 0xA99D839EBBF644ADull;

// The older provider record: the same five fields.
struct XRInputLegacyProvider
{
    void* userData;
    // Returns nothing, so a plug-in cannot report a failure from it, unlike the other three
    // callbacks.
    void (*OnFrame)(XRSubsystemHandle handle, void* userData);
    int32_t (*DescribeDevice)(XRSubsystemHandle handle, void* userData, uint32_t deviceId,
                              IZorvaXRInputDeviceDefinition* definition);
    // The device id is 64 bits wide here and in OnDeviceCommand, but 32 bits in DescribeDevice and
    // in the connect and disconnect entries.
    int32_t (*WriteDeviceState)(XRSubsystemHandle handle, void* userData, uint64_t deviceId, int32_t updateType,
                                XRInputDeviceState* state);
    int32_t (*OnDeviceCommand)(XRSubsystemHandle handle, void* userData, uint32_t command, uint64_t deviceId,
                               void* buffer, uint32_t size);
};

struct XRInputLegacyInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    // Takes the older record type, which C++ treats as unrelated to the current provider even
    // though the fields correspond.
    int32_t (*RegisterInputProvider)(XRSubsystemHandle handle, const XRInputLegacyProvider* provider);
    int32_t (*ReportDeviceConnected)(XRSubsystemHandle handle, uint32_t deviceId);
    int32_t (*ReportDeviceDisconnected)(XRSubsystemHandle handle, uint32_t deviceId);
    int32_t (*GetVRDevicePointer)(XRSubsystemHandle handle, void** pointer);
    int32_t (*SetName)(IZorvaXRInputDeviceDefinition* definition, const char* name);
    int32_t (*SetRole)(IZorvaXRInputDeviceDefinition* definition, int32_t role);
    int32_t (*SetManufacturer)(IZorvaXRInputDeviceDefinition* definition, const char* manufacturer);
    int32_t (*SetSerialNumber)(IZorvaXRInputDeviceDefinition* definition, const char* serialNumber);
    // The three calls that add a feature return its index, not a result code. That index is what
    // AddFeatureUsage and the write entries take as featureIndex.
    uint32_t (*AddFeature)(IZorvaXRInputDeviceDefinition* definition, const char* name, int32_t featureType);
    uint32_t (*AddCustomFeature)(IZorvaXRInputDeviceDefinition* definition, const char* name, uint32_t size);
    uint32_t (*AddFeatureWithUsage)(IZorvaXRInputDeviceDefinition* definition, const char* name, int32_t featureType,
                                    const char* usage);
    int32_t (*AddFeatureUsage)(IZorvaXRInputDeviceDefinition* definition, uint32_t featureIndex, const char* usage);
    int32_t (*WriteCustom)(XRInputDeviceState* state, uint32_t featureIndex, const void* source, uint32_t size);
    int32_t (*WriteBinary)(XRInputDeviceState* state, uint32_t featureIndex, uint8_t value);
    int32_t (*WriteDiscrete)(XRInputDeviceState* state, uint32_t featureIndex, uint32_t value);
    int32_t (*WriteAxis1D)(XRInputDeviceState* state, uint32_t featureIndex, float value);
    int32_t (*WriteAxis2D)(XRInputDeviceState* state, uint32_t featureIndex, float x, float y);
    int32_t (*WriteAxis3D)(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z);
    int32_t (*WriteRotation)(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z, float w);
};
// Twenty pointers make 160 bytes on a 64-bit target. The check catches an entry added or dropped,
// but not two entries swapped.
static_assert(sizeof(XRInputLegacyInterface) == 20 * sizeof(void*), "the older input table has 20 entries");

// Built from the current table on first use.
const XRInputLegacyInterface& GetXRInputLegacyInterface();
void RegisterXRInputLegacyInterface(const PluginInterfaceTable& registry);
