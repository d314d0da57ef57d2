#include "ScriptAPI/Core/TextAsset.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Tarvik::Array<uint8_t>*(TextAsset*)> s_GetBytes("ZorvaEngine.TextAsset::get_bytes()");
} // namespace

Tarvik::Array<uint8_t>* TextAsset::get_bytes()
{
    // The engine makes the array by element class: the typed view must be known before it is returned.
    Tarvik::Array<uint8_t>::StaticClass();
    return s_GetBytes(this);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::TextAsset, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TextAsset")
{
    r.Method("get_bytes", &ZorvaEngine::TextAsset::get_bytes);
}
