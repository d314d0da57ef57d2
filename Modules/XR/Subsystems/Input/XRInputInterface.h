#pragma once
// The input kind's provider interface: what an input plug-in registers (its provider record), the enums it
// describes devices with and the table of entries it calls. A plug-in announces devices by its own 32-bit id,
// fills a definition for each one when asked, and writes each device's values into the flat state the engine
// laid out from the definition's features. Plug-ins are built against these layouts; nothing here may change
// order or size.

#include "Modules/XR/XRProviderTypes.h"

#include <cstdint>

constexpr uint64_t kXRInputInterfaceIDHigh = 0x48B62A9135904F53ull;
constexpr uint64_t kXRInputInterfaceIDLow = 0x80502C4C08608226ull;

enum ZorvaXRInputFeatureType : int32_t
{
    kXRInputFeatureTypeInvalid = -1,
    kXRInputFeatureTypeCustom = 0,
    kXRInputFeatureTypeBinary = 1,
    kXRInputFeatureTypeDiscrete = 2,
    kXRInputFeatureTypeAxis1D = 3,
    kXRInputFeatureTypeAxis2D = 4,
    kXRInputFeatureTypeAxis3D = 5,
    kXRInputFeatureTypeRotation = 6,
    kXRInputFeatureTypeHand = 7,
    kXRInputFeatureTypeBone = 8,
    kXRInputFeatureTypeEyes = 9,
};

enum ZorvaXRInputDeviceRole : int32_t
{
    kXRInputDeviceRoleUnspecified = 0,
    kXRInputDeviceRoleHeadMounted = 1,
    kXRInputDeviceRoleLeftController = 2,
    kXRInputDeviceRoleRightController = 3,
    kXRInputDeviceRoleGamepad = 4,
    kXRInputDeviceRoleTrackingBase = 5,
    kXRInputDeviceRoleTracker = 6,
    kXRInputDeviceRoleOther = 7,
    kXRInputDeviceRoleCount = 8,
};

// Update types handed to WriteDeviceState: the frame update and the frame-started one.
enum XRInputUpdateType : int32_t
{
    kXRInputUpdateFrame = 0,
    kXRInputUpdateFrameStarted = 1,
};

// The largest custom feature, in state bytes.
constexpr uint32_t kXRInputMaxCustomFeatureSize = 128;
// Sizes of the opaque records.
constexpr uint32_t kXRInputBoneSize = 32;
constexpr uint32_t kXRInputHandSize = 104;
constexpr uint32_t kXRInputEyesSize = 76;
// A provider device id that names no device.
constexpr uint32_t kXRInputInvalidProviderId = 0xFFFFFFFFu;
// The feature index of a failed addition.
constexpr uint32_t kXRInputInvalidFeatureIndex = 0xFFFFFFFFu;

// What a plug-in fills while describing a device; every setter answers an XRResultCode, every addition the
// new feature's index or kXRInputInvalidFeatureIndex.
class IZorvaXRInputDeviceDefinition
{
public:
    virtual int32_t SetName(const char* name) = 0;
    virtual int32_t SetRole(int32_t role) = 0;
    virtual int32_t SetManufacturer(const char* manufacturer) = 0;
    virtual int32_t SetSerialNumber(const char* serialNumber) = 0;
    virtual uint32_t AddFeature(const char* name, int32_t featureType) = 0;
    virtual uint32_t AddCustomFeature(const char* name, uint32_t size) = 0;
    virtual uint32_t AddFeatureWithUsage(const char* name, int32_t featureType, const char* usage) = 0;
    virtual int32_t AddFeatureUsage(uint32_t featureIndex, const char* usage) = 0;

protected:
    ~IZorvaXRInputDeviceDefinition() = default;
};

// The state buffer of one device; plug-ins only hand it to the writers.
struct XRInputDeviceState;

// Copied when registered. Device ids are the engine's 64-bit ids (the plug-in's own id in the low half).
struct XRInputProvider
{
    void* userData;
    void (*OnFrame)(XRSubsystemHandle handle, void* userData);
    int32_t (*DescribeDevice)(XRSubsystemHandle handle, void* userData, uint32_t deviceId,
                              IZorvaXRInputDeviceDefinition* definition);
    int32_t (*WriteDeviceState)(XRSubsystemHandle handle, void* userData, uint64_t deviceId, int32_t updateType,
                                XRInputDeviceState* state);
    int32_t (*OnDeviceCommand)(XRSubsystemHandle handle, void* userData, uint32_t command, uint64_t deviceId,
                               void* buffer, uint32_t size);
};

struct XRInputInterface
{
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
    int32_t (*RegisterInputProvider)(XRSubsystemHandle handle, const XRInputProvider* provider);
    // Any thread.
    int32_t (*ReportDeviceConnected)(XRSubsystemHandle handle, uint32_t deviceId);
    int32_t (*ReportDeviceDisconnected)(XRSubsystemHandle handle, uint32_t deviceId);
    int32_t (*GetVRDevicePointer)(XRSubsystemHandle handle, void** pointer);
    int32_t (*SetName)(IZorvaXRInputDeviceDefinition* definition, const char* name);
    int32_t (*SetRole)(IZorvaXRInputDeviceDefinition* definition, int32_t role);
    int32_t (*SetManufacturer)(IZorvaXRInputDeviceDefinition* definition, const char* manufacturer);
    int32_t (*SetSerialNumber)(IZorvaXRInputDeviceDefinition* definition, const char* serialNumber);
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
    int32_t (*WriteBone)(XRInputDeviceState* state, uint32_t featureIndex, const void* bone);
    int32_t (*WriteHand)(XRInputDeviceState* state, uint32_t featureIndex, const void* hand);
    int32_t (*WriteEyes)(XRInputDeviceState* state, uint32_t featureIndex, const void* eyes);
};
static_assert(sizeof(XRInputInterface) == 23 * sizeof(void*), "the input table has 23 entries");
