#pragma once
// The current values of one XR input device: one flat buffer laid out from the device's feature list, and the
// byte offset of each feature. The layout is a format (the new input system receives these bytes as they
// are): features in order, each at the running offset, rounded up to a multiple of 4 for every type but
// Binary and Custom features under 4 bytes; no padding after the last. A feature's space runs to the next
// feature's offset (or the end).
//
//     Binary, Binary, Axis1D, Custom(3), Rotation  ->  offsets 0, 1, 4, 8, 12; 28 bytes
//
// Writers check only the space (any feature with room takes any writer); readers check the feature's type.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct XRInputFeatureDefinition;
class ZorvaXRInputDeviceDefinition;

struct XRInputDeviceState
{
    XRInputDeviceState() = default;
    ~XRInputDeviceState() { Destroy(); }
    XRInputDeviceState(const XRInputDeviceState&) = delete;
    XRInputDeviceState& operator=(const XRInputDeviceState&) = delete;

    // Lays the buffer out and zeroes it; nothing when it exists already.
    void Build(const XRInputFeatureDefinition* features, uint32_t count);
    void Destroy();
    // Bytes from the feature's offset to the next one's (or the end); 0 past the features.
    uint32_t GetSpace(uint32_t featureIndex) const;
    // Copies size bytes into the feature; 2 when the index or the space does not allow it.
    int32_t Write(uint32_t featureIndex, const void* source, uint32_t size);
    // The feature's bytes, or null past the features or before the build.
    const uint8_t* GetFeatureBytes(uint32_t featureIndex) const;

    uint32_t featureCount = 0;
    dynamic_array<uint32_t> offsets{kMemVR};
    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
};

// The table's writers (the state first; null gives 2).
int32_t XRInputWriteCustom(XRInputDeviceState* state, uint32_t featureIndex, const void* source, uint32_t size);
int32_t XRInputWriteBinary(XRInputDeviceState* state, uint32_t featureIndex, uint8_t value);
int32_t XRInputWriteDiscrete(XRInputDeviceState* state, uint32_t featureIndex, uint32_t value);
int32_t XRInputWriteAxis1D(XRInputDeviceState* state, uint32_t featureIndex, float value);
int32_t XRInputWriteAxis2D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y);
int32_t XRInputWriteAxis3D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z);
int32_t XRInputWriteRotation(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z, float w);
int32_t XRInputWriteBone(XRInputDeviceState* state, uint32_t featureIndex, const void* bone);
int32_t XRInputWriteHand(XRInputDeviceState* state, uint32_t featureIndex, const void* hand);
int32_t XRInputWriteEyes(XRInputDeviceState* state, uint32_t featureIndex, const void* eyes);

// The engine's readers: true only when the feature exists in the definition and the state, has the type read
// and the buffer exists; the out value is untouched otherwise.
bool ReadBinary(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, bool& value);
bool ReadDiscrete(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, uint32_t& value);
bool ReadAxis1D(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float& value);
bool ReadAxis2D(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float (&value)[2]);
bool ReadAxis3D(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float (&value)[3]);
// x, y, z, w.
bool ReadRotation(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float (&value)[4]);
