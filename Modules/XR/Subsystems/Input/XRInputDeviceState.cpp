/*
 * Keeps a device's current values in one zeroed byte buffer, with an offset per feature. Build
 * must come first: it derives the offsets from the feature list, and before it reads find no bytes
 * and writes are refused. Writers go through the space between offsets and ignore the type, while
 * readers first match the type in the definition and then fetch bytes from its state. Both copy
 * with memcpy, so values are stored in the machine's own byte order.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceState.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

void XRInputDeviceState::Build(const XRInputFeatureDefinition* features, uint32_t count)
{
    // A non-null buffer is the mark of a built state. A second call keeps the old layout and
    // values even if the feature list has changed, until Destroy is called.
    if (buffer != nullptr)
        return;
    featureCount = count;
    // The entries may start uninitialised because the loop below writes every one.
    offsets.resize_uninitialized(featureCount, true);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < featureCount; ++i)
    {
        const XRInputFeatureDefinition& feature = features[i];
        const bool custom = feature.featureType == kXRInputFeatureTypeCustom;
        const uint32_t size = custom ? feature.customSize : FeatureTypeSize(feature.featureType);
        // The range test relies on the type constants from Discrete to Eyes being consecutive,
        // with Binary outside them.
        const bool aligned = custom ? size >= 4
                                    : (feature.featureType >= kXRInputFeatureTypeDiscrete &&
                                       feature.featureType <= kXRInputFeatureTypeEyes);
        // Rounds up to the next multiple of 4. For Binary, Custom(6), Axis2D the running offset
        // goes 0, then 1 rounded to 4, then 10 rounded to 12, and ends at 20, which becomes the
        // buffer size.
        if (aligned)
            offset = (offset + 3u) & ~3u;
        offsets[i] = offset;
        offset += size;
    }
    bufferSize = offset;
    // A device without features still has a buffer (of no bytes), so that it counts as built.
    buffer = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemVR, bufferSize != 0 ? bufferSize : 1, 16));
    // Zeroing makes a feature that has not been written yet read as 0 or false.
    std::memset(buffer, 0, bufferSize != 0 ? bufferSize : 1);
}

void XRInputDeviceState::Destroy()
{
    ZORVA_FREE(kMemVR, buffer);
    // Resetting the pointer and the count lets Build run again and makes reads and writes fail as
    // they do before a build.
    buffer = nullptr;
    bufferSize = 0;
    featureCount = 0;
    offsets.clear_dealloc();
}

uint32_t XRInputDeviceState::GetSpace(uint32_t featureIndex) const
{
    if (featureIndex >= featureCount || buffer == nullptr)
        return 0;
    // The last feature has no following offset, so the buffer's end closes it. With offsets 0, 4,
    // 12 and 20 bytes in all, the spaces are 4, 8 and 8; the first is a Binary, whose space
    // includes 3 bytes of padding.
    const uint32_t end = featureIndex + 1 < featureCount ? offsets[featureIndex + 1] : bufferSize;
    return end - offsets[featureIndex];
}

int32_t XRInputDeviceState::Write(uint32_t featureIndex, const void* source, uint32_t size)
{
    // The index is checked again here because a size of 0 would pass the space test for an index
    // past the features. A size below the space is accepted and leaves the remaining bytes as they
    // were.
    if (featureIndex >= featureCount || GetSpace(featureIndex) < size)
        return kXRInvalidArguments;
    std::memcpy(buffer + offsets[featureIndex], source, size);
    return kXRSuccess;
}

const uint8_t* XRInputDeviceState::GetFeatureBytes(uint32_t featureIndex) const
{
    return featureIndex < featureCount && buffer != nullptr ? buffer + offsets[featureIndex] : nullptr;
}

namespace
{
// T may be an array: for float[3] it is deduced whole, so sizeof gives 12 and the address is that
// of the first float.
template <class T> int32_t WriteValue(XRInputDeviceState* state, uint32_t featureIndex, const T& value)
{
    return state != nullptr ? state->Write(featureIndex, &value, sizeof(T)) : kXRInvalidArguments;
}

int32_t WriteRecord(XRInputDeviceState* state, uint32_t featureIndex, const void* record, uint32_t size)
{
    // The record is checked here because Write hands its source straight to memcpy.
    if (state == nullptr || record == nullptr)
        return kXRInvalidArguments;
    return state->Write(featureIndex, record, size);
}

// The feature's bytes when it exists in both and has the type read.
const uint8_t* ReadableBytes(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, int32_t type)
{
    // Matching the type also guards the copy in ReadValue: a feature laid out as that type has at
    // least the bytes that are read.
    if (featureIndex >= definition.inputFeatures.size() || definition.inputFeatures[featureIndex].featureType != type)
        return nullptr;
    return definition.state.GetFeatureBytes(featureIndex);
}

template <class T>
bool ReadValue(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, int32_t type, T& value)
{
    const uint8_t* bytes = ReadableBytes(definition, featureIndex, type);
    if (bytes == nullptr)
        return false;
    // Copies instead of casting the byte pointer, which avoids aliasing trouble. The out value is
    // touched only on this path.
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}
} // namespace

// Only a null state gives kXRInvalidArguments; a bad index, a size mismatch or a null source gives
// kXRFailure, unlike the other writers.
int32_t XRInputWriteCustom(XRInputDeviceState* state, uint32_t featureIndex, const void* source, uint32_t size)
{
    if (state == nullptr)
        return kXRInvalidArguments;
    // A custom write fills the feature exactly.
    if (featureIndex >= state->featureCount || size != state->GetSpace(featureIndex) ||
        (size != 0 && source == nullptr))
        return kXRFailure;
    // A feature of no bytes may come with a null source, which memcpy must not be given even for a
    // size of 0.
    if (size != 0)
        std::memcpy(state->buffer + state->offsets[featureIndex], source, size);
    return kXRSuccess;
}

int32_t XRInputWriteBinary(XRInputDeviceState* state, uint32_t featureIndex, uint8_t value)
{
    // The byte is stored as given; ReadBinary is what reduces it to true or false.
    return WriteValue(state, featureIndex, value);
}

int32_t XRInputWriteDiscrete(XRInputDeviceState* state, uint32_t featureIndex, uint32_t value)
{
    return WriteValue(state, featureIndex, value);
}

int32_t XRInputWriteAxis1D(XRInputDeviceState* state, uint32_t featureIndex, float value)
{
    return WriteValue(state, featureIndex, value);
}

int32_t XRInputWriteAxis2D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y)
{
    // Gathers the components into one array so that a single copy writes both, x at byte 0 and y
    // at byte 4 of the feature.
    const float value[2] = {x, y};
    return WriteValue(state, featureIndex, value);
}

int32_t XRInputWriteAxis3D(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z)
{
    const float value[3] = {x, y, z};
    return WriteValue(state, featureIndex, value);
}

int32_t XRInputWriteRotation(XRInputDeviceState* state, uint32_t featureIndex, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    return WriteValue(state, featureIndex, value);
}

int32_t XRInputWriteBone(XRInputDeviceState* state, uint32_t featureIndex, const void* bone)
{
    // The record is opaque here: exactly kXRInputBoneSize bytes are read from it, so the caller's
    // memory must hold that many. The hand and eyes writers work the same way with their own
    // sizes.
    return WriteRecord(state, featureIndex, bone, kXRInputBoneSize);
}

int32_t XRInputWriteHand(XRInputDeviceState* state, uint32_t featureIndex, const void* hand)
{
    return WriteRecord(state, featureIndex, hand, kXRInputHandSize);
}

int32_t XRInputWriteEyes(XRInputDeviceState* state, uint32_t featureIndex, const void* eyes)
{
    return WriteRecord(state, featureIndex, eyes, kXRInputEyesSize);
}

bool ReadBinary(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, bool& value)
{
    // Read into a byte first because a stored 5 is not a valid bool representation; the comparison
    // turns it into true.
    uint8_t byte = 0;
    if (!ReadValue(definition, featureIndex, kXRInputFeatureTypeBinary, byte))
        return false;
    value = byte != 0;
    return true;
}

bool ReadDiscrete(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, uint32_t& value)
{
    return ReadValue(definition, featureIndex, kXRInputFeatureTypeDiscrete, value);
}

bool ReadAxis1D(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float& value)
{
    return ReadValue(definition, featureIndex, kXRInputFeatureTypeAxis1D, value);
}

bool ReadAxis2D(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float (&value)[2])
{
    // The array reference keeps the length in the type, so 8 bytes are copied. With a plain
    // pointer parameter, sizeof would give the pointer's size.
    return ReadValue(definition, featureIndex, kXRInputFeatureTypeAxis2D, value);
}

bool ReadAxis3D(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float (&value)[3])
{
    return ReadValue(definition, featureIndex, kXRInputFeatureTypeAxis3D, value);
}

bool ReadRotation(const ZorvaXRInputDeviceDefinition& definition, uint32_t featureIndex, float (&value)[4])
{
    // The four floats come back in the order XRInputWriteRotation stored them, without being
    // normalised.
    return ReadValue(definition, featureIndex, kXRInputFeatureTypeRotation, value);
}
