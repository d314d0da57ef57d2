#pragma once
// The engine's record of one XR input device: what its plug-in described (name, manufacturer, serial number,
// role and the ordered, typed features with their usages), its 64-bit id and its state. Plug-ins fill it
// through IZorvaXRInputDeviceDefinition while the engine asks them to describe a device; bad arguments are
// refused with a warning and leave the definition as it was.
//
// Device ids: the owning subsystem's registry index in the high 32 bits, the plug-in's own id in the low.

#include "Modules/XR/Subsystems/Input/XRInputDeviceState.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Modules/XR/Subsystems/Input/XRInputUsage.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

typedef uint64_t XRInputDeviceId;

inline XRInputDeviceId MakeDeviceId(uint32_t subsystemIndex, uint32_t providerId)
{
    return (uint64_t(subsystemIndex) << 32) | providerId;
}
inline uint32_t GetDeviceSubsystemIndex(XRInputDeviceId id)
{
    return uint32_t(id >> 32);
}
inline uint32_t GetDeviceProviderId(XRInputDeviceId id)
{
    return uint32_t(id);
}

// State bytes of a feature type: 1..9 from the type table, 0 for Custom (its size is the feature's) and for
// every other value.
uint32_t FeatureTypeSize(int32_t featureType);

struct XRInputFeatureDefinition
{
    core::string name{kMemVR};
    int32_t featureType = kXRInputFeatureTypeInvalid;
    dynamic_array<XRInputUsage> usageHints{kMemVR};
    // The size of a Custom feature; 0xFFFFFFFF for the others.
    uint32_t customSize = 0xFFFFFFFFu;
};

class ZorvaXRInputDeviceDefinition : public IZorvaXRInputDeviceDefinition
{
public:
    ZorvaXRInputDeviceDefinition() = default;
    // Copies everything but the state, which stays unbuilt.
    ZorvaXRInputDeviceDefinition(const ZorvaXRInputDeviceDefinition& other);
    ZorvaXRInputDeviceDefinition& operator=(const ZorvaXRInputDeviceDefinition&) = delete;
    virtual ~ZorvaXRInputDeviceDefinition() = default;

    int32_t SetName(const char* name) override;
    int32_t SetRole(int32_t role) override;
    int32_t SetManufacturer(const char* manufacturer) override;
    int32_t SetSerialNumber(const char* serialNumber) override;
    uint32_t AddFeature(const char* name, int32_t featureType) override;
    uint32_t AddCustomFeature(const char* name, uint32_t size) override;
    uint32_t AddFeatureWithUsage(const char* name, int32_t featureType, const char* usage) override;
    int32_t AddFeatureUsage(uint32_t featureIndex, const char* usage) override;

    core::string deviceName{kMemVR};
    core::string manufacturer{kMemVR};
    core::string serialNumber{kMemVR};
    int32_t deviceRole = -1;
    XRInputDeviceId deviceId = 0;
    dynamic_array<XRInputFeatureDefinition> inputFeatures{kMemVR};
    XRInputDeviceState state;
};

// A new definition (label "VR") copied from the given one, with its state built.
ZorvaXRInputDeviceDefinition* CreateDefinitionWithState(const ZorvaXRInputDeviceDefinition& from);
// Frees the state's buffer and offsets.
void DestroyDeviceState(XRInputDeviceState& state);

// The first feature (in feature order, then usage order) carrying the usage; -1 when none.
int32_t FindFeatureByUsage(const ZorvaXRInputDeviceDefinition& definition, const XRInputUsage& usage);
// The feature's type; -1 past the features.
int32_t GetFeatureType(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex);
