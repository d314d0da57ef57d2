/*
 * Forwards each Font member to the engine through an internal call bound by its full signature
 * text. The wrapper is converted to a scripting object on the way in, and flags come back as
 * numbers that are compared with 0. Traffic the other way enters at InvokeTextureRebuilt_Internal,
 * which the registration block at the end exposes by name.
 */
#include "ScriptAPI/TextRendering/Font.h"

#include "Modules/TextRendering/TextRenderingBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The text must match the engine's registration exactly, parameter types included; the compiler
// cannot check it.
InternalCall<Font_Internal_CreateFont_Function>
    s_CreateFont("ZorvaEngine.Font::Internal_CreateFont(ZorvaEngine.Font,System.String)");
InternalCall<Font_get_material_Function> s_GetMaterial("ZorvaEngine.Font::get_material()");
InternalCall<Font_get_dynamic_Function> s_GetDynamic("ZorvaEngine.Font::get_dynamic()");
InternalCall<Font_get_fontSize_Function> s_GetFontSize("ZorvaEngine.Font::get_fontSize()");
InternalCall<Font_HasCharacter_Function> s_HasCharacter("ZorvaEngine.Font::HasCharacter(System.Int32)");
} // namespace

Font::AtlasRebuiltHandler* Font::atlasRebuilt = nullptr;

Font::Font()
{
    // The null is the System.String argument: no name is passed.
    s_CreateFont(ToScriptingObject(this), nullptr);
}

Material* Font::get_material()
{
    return FromScriptingObject<Material>(s_GetMaterial(ToScriptingObject(this)));
}

bool Font::get_dynamic()
{
    return s_GetDynamic(ToScriptingObject(this)) != 0;
}

int32_t Font::get_fontSize()
{
    return s_GetFontSize(ToScriptingObject(this));
}

bool Font::HasCharacter(int32_t c)
{
    return s_HasCharacter(ToScriptingObject(this), c) != 0;
}

bool Font::HasCharacter(Font* font, int32_t c)
{
    return s_HasCharacter(ToScriptingObject(font), c) != 0;
}

// With no handlers the field is null and nothing happens. Testing and invoking the same local copy
// means a removal in between cannot leave a null to call.
void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    // Read once: a handler removed meanwhile by another thread does not matter.
    if (AtlasRebuiltHandler* handlers = atlasRebuilt)
        handlers->Invoke(font);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Font, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "Font")
{
    using ZorvaEngine::Font;
    r.StaticField("atlasRebuilt", &Font::atlasRebuilt);
    r.Method("add_atlasRebuilt", &Font::add_atlasRebuilt);
    r.Method("remove_atlasRebuilt", &Font::remove_atlasRebuilt);
    r.Method("get_material", &Font::get_material);
    r.Method("get_dynamic", &Font::get_dynamic);
    r.Method("get_fontSize", &Font::get_fontSize);
    // The casts pick one overload each, as the bare name would be ambiguous.
    r.Method("HasCharacter", static_cast<bool (Font::*)(int32_t)>(&Font::HasCharacter));
    r.Method("HasCharacter", static_cast<bool (*)(Font*, int32_t)>(&Font::HasCharacter));
    r.Method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
}
