#include "ScriptAPI/Core/Graphics.h"

#include "Runtime/Export/Graphics/GraphicsBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Graphics_Internal_GetMaxDrawMeshInstanceCount_Function>
    s_GetMaxDrawMeshInstanceCount("ZorvaEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()");
} // namespace

int32_t Graphics::maxDrawMeshInstanceCount = 0;

void Graphics::InitializeClass()
{
    maxDrawMeshInstanceCount = s_GetMaxDrawMeshInstanceCount();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Graphics, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Graphics")
{
    using ZorvaEngine::Graphics;
    r.StaticField("maxDrawMeshInstanceCount", &Graphics::maxDrawMeshInstanceCount);
    r.StaticConstructor(&Graphics::InitializeClass);
}
