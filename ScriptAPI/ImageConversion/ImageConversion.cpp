/*
 * Passes encoded image bytes and the target texture to the engine's decoder through one internal
 * call, and registers both LoadImage overloads for scripts.
 */
#include "ScriptAPI/ImageConversion/ImageConversion.h"

#include "Runtime/Export/Graphics/ImageConversionBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<ImageConversion_LoadImage_Function>
    s_LoadImage("ZorvaEngine.ImageConversion::LoadImage(ZorvaEngine.Texture2D,System.Byte[],System.Boolean)");
} // namespace

bool ImageConversion::LoadImage(Texture2D* tex, Tarvik::Array<uint8_t>* data, bool markNonReadable)
{
    // No argument is tested on this side, and the engine's answer is returned unchanged.
    return s_LoadImage(ToScriptingObject(tex), reinterpret_cast<ScriptingArrayPtr>(data), markNonReadable);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ImageConversion, ZorvaEngine::kImageConversionModuleImage, "ZorvaEngine",
                "ImageConversion")
{
    using ZorvaEngine::ImageConversion;
    using ZorvaEngine::Texture2D;
    using Bytes = Tarvik::Array<uint8_t>*;
    // The casts name the overload meant, since the bare function name fits both. The two-argument
    // form ends up in the same internal call with markNonReadable false.
    r.Method("LoadImage", static_cast<bool (*)(Texture2D*, Bytes, bool)>(&ImageConversion::LoadImage));
    r.Method("LoadImage", static_cast<bool (*)(Texture2D*, Bytes)>(&ImageConversion::LoadImage));
}
