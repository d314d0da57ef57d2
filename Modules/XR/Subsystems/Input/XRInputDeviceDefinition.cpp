/*
 * Records what a plug-in says about an input device and answers lookups over it. The setters and
 * Add methods check their arguments first and change the definition only when the checks pass.
 * Features are only appended, and a feature's position is the index used for usages, for the state
 * layout and for reads and writes. Once the description is complete, CreateDefinitionWithState
 * copies it and builds the state from the copy's features; features added after that have no place
 * in the state.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const char* const kDefinitionSource = "Modules/XR/Subsystems/Input/XRInputDeviceDefinition";

// Plug-in mistakes are warnings without a stack trace: the trace would only show the engine's own frames.
void WarnPlugin(const char* message)
{
    // The line logged is this one for every warning sent through here, so the message text has to
    // name the call that failed.
    DebugStringToFile(message, kDefinitionSource, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
}

bool IsDefinitionText(const char* text)
{
    // The scan stops one character past the limit, so unterminated text is not read further. Text
    // of exactly kXRMaxTextLength characters passes; one more makes strnlen return
    // kXRMaxTextLength + 1 and is refused.
    return text != nullptr && strnlen(text, kXRMaxTextLength + 1) <= kXRMaxTextLength;
}

// Shared by the three text setters. The old value survives a refusal because the field is assigned
// only after the check.
int32_t SetText(core::string& field, const char* text, const char* failure)
{
    if (!IsDefinitionText(text))
    {
        WarnPlugin(failure);
        return kXRInvalidArguments;
    }
    field.assign(text);
    return kXRSuccess;
}
} // namespace

uint32_t FeatureTypeSize(int32_t featureType)
{
    // The sizes are those of the values the writers copy: Axis3D is three 4-byte floats, 12 bytes,
    // and Rotation four, 16 bytes. Build relies on these to place features, so a size changed here
    // moves each later feature.
    switch (featureType)
    {
    case kXRInputFeatureTypeBinary:
        return 1;
    case kXRInputFeatureTypeDiscrete:
    case kXRInputFeatureTypeAxis1D:
        return 4;
    case kXRInputFeatureTypeAxis2D:
        return 8;
    case kXRInputFeatureTypeAxis3D:
        return 12;
    case kXRInputFeatureTypeRotation:
        return 16;
    case kXRInputFeatureTypeHand:
        return kXRInputHandSize;
    case kXRInputFeatureTypeBone:
        return kXRInputBoneSize;
    case kXRInputFeatureTypeEyes:
        return kXRInputEyesSize;
    default:
        return 0;
    }
}

// The state is left out because it owns a raw buffer that its destructor frees; two definitions
// sharing it would free it twice.
ZorvaXRInputDeviceDefinition::ZorvaXRInputDeviceDefinition(const ZorvaXRInputDeviceDefinition& other)
    : deviceName(other.deviceName, kMemVR), manufacturer(other.manufacturer, kMemVR),
      serialNumber(other.serialNumber, kMemVR), deviceRole(other.deviceRole), deviceId(other.deviceId)
{
    inputFeatures = other.inputFeatures;
}

int32_t ZorvaXRInputDeviceDefinition::SetName(const char* name)
{
    return SetText(deviceName, name,
                   "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid.");
}

int32_t ZorvaXRInputDeviceDefinition::SetRole(int32_t role)
{
    // The cast folds two checks into one: -1 becomes 4294967295 and fails the comparison. So the
    // initial role of -1 cannot be set again through this method.
    if (uint32_t(role) >= kXRInputDeviceRoleCount)
    {
        WarnPlugin("XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See "
                   "ZorvaXRInputDeviceRole.");
        return kXRInvalidArguments;
    }
    deviceRole = role;
    return kXRSuccess;
}

int32_t ZorvaXRInputDeviceDefinition::SetManufacturer(const char* text)
{
    return SetText(manufacturer, text,
                   "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid.");
}

int32_t ZorvaXRInputDeviceDefinition::SetSerialNumber(const char* text)
{
    return SetText(serialNumber, text,
                   "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid.");
}

uint32_t ZorvaXRInputDeviceDefinition::AddFeature(const char* name, int32_t featureType)
{
    // Both checks come before the append, so a refused call leaves no half-filled feature and
    // shifts no index.
    if (featureType == kXRInputFeatureTypeInvalid)
    {
        WarnPlugin("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See "
                   "ZorvaXRInputFeatureType.");
        return kXRInputInvalidFeatureIndex;
    }
    if (!IsDefinitionText(name))
    {
        WarnPlugin("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.");
        return kXRInputInvalidFeatureIndex;
    }
    // Other out-of-range types are kept as given: they take no state bytes.
    XRInputFeatureDefinition& feature = inputFeatures.emplace_back();
    feature.name.assign(name);
    feature.featureType = featureType;
    return uint32_t(inputFeatures.size() - 1);
}

uint32_t ZorvaXRInputDeviceDefinition::AddCustomFeature(const char* name, uint32_t size)
{
    // The limit itself is allowed, and so is a size of 0, which gives a feature that takes no
    // bytes.
    if (size > kXRInputMaxCustomFeatureSize)
    {
        DebugStringToFilePrintf(kDefinitionSource, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace,
                                "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too "
                                "big, max size is %i bytes.",
                                int(kXRInputMaxCustomFeatureSize));
        return kXRInputInvalidFeatureIndex;
    }
    if (!IsDefinitionText(name))
    {
        WarnPlugin("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.");
        return kXRInputInvalidFeatureIndex;
    }
    XRInputFeatureDefinition& feature = inputFeatures.emplace_back();
    feature.name.assign(name);
    feature.featureType = kXRInputFeatureTypeCustom;
    feature.customSize = size;
    return uint32_t(inputFeatures.size() - 1);
}

uint32_t ZorvaXRInputDeviceDefinition::AddFeatureWithUsage(const char* name, int32_t featureType, const char* usage)
{
    const uint32_t index = AddFeature(name, featureType);
    // The result of adding the usage is dropped: with a null usage the feature is still added,
    // without a hint, and its index is returned.
    if (index != kXRInputInvalidFeatureIndex)
        AddFeatureUsage(index, usage);
    return index;
}

int32_t ZorvaXRInputDeviceDefinition::AddFeatureUsage(uint32_t featureIndex, const char* usage)
{
    // An index equal to the feature count is refused too, as is kXRInputInvalidFeatureIndex passed
    // on from a failed add while the list is shorter than that value.
    if (featureIndex >= inputFeatures.size() || usage == nullptr)
        return kXRInvalidArguments;
    inputFeatures[featureIndex].usageHints.emplace_back(usage);
    return kXRSuccess;
}

ZorvaXRInputDeviceDefinition* CreateDefinitionWithState(const ZorvaXRInputDeviceDefinition& from)
{
    ZorvaXRInputDeviceDefinition* definition = ZORVA_NEW(ZorvaXRInputDeviceDefinition, kMemVR)(from);
    // Laid out from the copy's own list, so offsets and features agree by index. No pointer to the
    // new definition is kept here; the caller holds the only one.
    definition->state.Build(definition->inputFeatures.data(), uint32_t(definition->inputFeatures.size()));
    return definition;
}

void DestroyDeviceState(XRInputDeviceState& state)
{
    state.Destroy();
}

int32_t FindFeatureByUsage(const ZorvaXRInputDeviceDefinition& definition, const XRInputUsage& usage)
{
    // The scan returns at the first match, so if features 0 and 2 both carry the usage, the answer
    // is 0 and feature 2 cannot be found this way.
    for (size_t i = 0; i < definition.inputFeatures.size(); ++i)
        for (const XRInputUsage& hint : definition.inputFeatures[i].usageHints)
            if (hint == usage)
                return int32_t(i);
    return -1;
}

int32_t GetFeatureType(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex)
{
    return featureIndex < definition.inputFeatures.size() ? definition.inputFeatures[featureIndex].featureType : -1;
}
