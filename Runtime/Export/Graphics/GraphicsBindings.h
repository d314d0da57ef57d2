#pragma once
// Native ends of the static internal calls of ZorvaEngine.Graphics.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef int32_t Graphics_Internal_GetMaxDrawMeshInstanceCount_Function();
// The region copy of Graphics.CopyTexture; its twelve arguments go to the copy unchanged.
typedef void Graphics_CopyTexture_Region_Function(ScriptingObjectPtr source, int32_t sourceElement, int32_t sourceMip,
                                                  int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                                  ScriptingObjectPtr destination, int32_t destinationElement,
                                                  int32_t destinationMip, int32_t destinationX, int32_t destinationY);
Graphics_CopyTexture_Region_Function Graphics_CUSTOM_CopyTexture_Region;

namespace GraphicsScripting
{
// The most instances one instanced draw takes, as the per-instance property arrays are sized: 1023.
int32_t GetMaxDrawMeshInstanceCount();
} // namespace GraphicsScripting

void Register_ZorvaEngine_Graphics_Internal_GetMaxDrawMeshInstanceCount();
void Register_ZorvaEngine_Graphics_CopyTexture_Region();
