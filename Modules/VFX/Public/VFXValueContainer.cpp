#include "Modules/VFX/Public/VFXValueContainer.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kValueContainerSource = "./Modules/VFX/Public/VFXValueContainer.cpp";
}

uint32_t VFXValueContainer::GetValueTypeSize(int32_t type)
{
    switch (type)
    {
    case kVFXValueFloat:
    case kVFXValueInt32:
    case kVFXValueUint32:
    case kVFXValueCurve:
    case kVFXValueColorGradient:
    case kVFXValueBoolean:
        return 1;
    case kVFXValueFloat2:
        return 2;
    case kVFXValueFloat3:
        return 3;
    case kVFXValueFloat4:
        return 4;
    case kVFXValueTexture2D:
    case kVFXValueTexture2DArray:
    case kVFXValueTexture3D:
    case kVFXValueTextureCube:
    case kVFXValueTextureCubeArray:
    case kVFXValueMesh:
        return 2;
    case kVFXValueMatrix4x4:
        return 16;
    default:
        DebugStringToFilePrintf(kValueContainerSource, __LINE__, kLogModeError, "Invalid value type: %d", type);
        return kInvalidValueTypeSize;
    }
}
