#pragma once
// Native ends of the static internal calls of ZorvaEngine.Graphics.

#include <cstdint>

typedef int32_t Graphics_Internal_GetMaxDrawMeshInstanceCount_Function();

namespace GraphicsScripting
{
// The most instances one instanced draw takes, as the per-instance property arrays are sized: 1023.
int32_t GetMaxDrawMeshInstanceCount();
} // namespace GraphicsScripting

void Register_ZorvaEngine_Graphics_Internal_GetMaxDrawMeshInstanceCount();
