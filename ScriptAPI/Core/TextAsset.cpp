/*
 * Forwards a script text asset's content requests to the native engine through two internal calls,
 * turning the object into an engine handle on the way in and the returned array or string back
 * into its typed script view.
 */
#include "ScriptAPI/Core/TextAsset.h"

#include "Runtime/Export/Scripting/TextAssetBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/String.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<TextAsset_get_bytes_Function> s_GetBytes("ZorvaEngine.TextAsset::get_bytes()");
Tarvik::InternalCall<TextAsset_get_text_Function> s_GetText("ZorvaEngine.TextAsset::get_text()");
} // namespace

Tarvik::Array<uint8_t>* TextAsset::get_bytes()
{
    // The engine makes the array by element class: the typed view must be known before it is returned.
    Tarvik::Array<uint8_t>::StaticClass();
    return FromScriptingObject<Tarvik::Array<uint8_t>>(s_GetBytes(ToScriptingObject(this)));
}

Tarvik::String* TextAsset::get_text()
{
    return FromScriptingObject<Tarvik::String>(s_GetText(ToScriptingObject(this)));
}

Tarvik::String* TextAsset::ToString()
{
    // Goes through get_text, so each ToString call asks the engine for the content again; nothing
    // is kept here between calls.
    return get_text();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::TextAsset, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TextAsset")
{
    r.Method("get_bytes", &ZorvaEngine::TextAsset::get_bytes);
    r.Method("get_text", &ZorvaEngine::TextAsset::get_text);
    r.Method("ToString", &ZorvaEngine::TextAsset::ToString);
}
