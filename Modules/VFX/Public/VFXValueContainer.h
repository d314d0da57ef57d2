#pragma once
// Value types of visual-effect values and their sizes in 32-bit words. A value of type t takes
// GetValueTypeSize(t) words of a value container or an attribute buffer, starting at its index or offset.

#include <cstdint>

enum VFXValueType : int32_t
{
    kVFXValueFloat = 1,
    kVFXValueFloat2 = 2,
    kVFXValueFloat3 = 3,
    kVFXValueFloat4 = 4,
    kVFXValueInt32 = 5,
    kVFXValueUint32 = 6,
    kVFXValueTexture2D = 7,
    kVFXValueTexture2DArray = 8,
    kVFXValueTexture3D = 9,
    kVFXValueTextureCube = 10,
    kVFXValueTextureCubeArray = 11,
    kVFXValueMatrix4x4 = 12,
    kVFXValueCurve = 13,
    kVFXValueColorGradient = 14,
    kVFXValueMesh = 15,
    kVFXValueNone = 16,
    kVFXValueBoolean = 17,
};

class VFXValueContainer
{
public:
    static constexpr uint32_t kInvalidValueTypeSize = 0xFFFFFFFFu;
    // Words of a value of the type; kInvalidValueTypeSize, with the error "Invalid value type: %d", for 16 and
    // anything outside 1 to 17.
    static uint32_t GetValueTypeSize(int32_t type);
};
