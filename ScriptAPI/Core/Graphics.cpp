/*
 * Copies texture regions through the engine and holds the instancing limit that the static
 * initialisation reads. InitializeClass is registered as the static constructor, and CopyTexture
 * makes sure the class is initialised before it calls the engine.
 */
#include "ScriptAPI/Core/Graphics.h"

#include "Runtime/Export/Graphics/GraphicsBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Graphics_Internal_GetMaxDrawMeshInstanceCount_Function>
    s_GetMaxDrawMeshInstanceCount("ZorvaEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()");
Tarvik::InternalCall<Graphics_CopyTexture_Region_Function> s_CopyTextureRegion(
    "ZorvaEngine.Graphics::CopyTexture_Region(ZorvaEngine.Texture,System.Int32,System.Int32,System.Int32,System.Int32,"
    "System.Int32,System.Int32,ZorvaEngine.Texture,System.Int32,System.Int32,System.Int32,System.Int32)");
} // namespace

// Stays 0 until InitializeClass has run, so C++ code reading it directly needs the class
// initialised first.
int32_t Graphics::maxDrawMeshInstanceCount = 0;

void Graphics::InitializeClass()
{
    maxDrawMeshInstanceCount = s_GetMaxDrawMeshInstanceCount();
}

void Graphics::CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                           int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                           int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    Tarvik::EnsureClassInitialized<Graphics>();
    // One width and height serve both sides, as there is no separate destination size: a 64 by 32
    // block at source (0, 0) sent to (128, 16) passes 0, 0, 64, 32 and then 128, 16 after the
    // destination's element and mip.
    s_CopyTextureRegion(ToScriptingObject(source), sourceElement, sourceMip, sourceX, sourceY, width, height,
                        ToScriptingObject(destination), destinationElement, destinationMip, destinationX, destinationY);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Graphics, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Graphics")
{
    using ZorvaEngine::Graphics;
    r.StaticField("maxDrawMeshInstanceCount", &Graphics::maxDrawMeshInstanceCount);
    r.Method("CopyTexture", &Graphics::CopyTexture);
    r.StaticConstructor(&Graphics::InitializeClass);
}
