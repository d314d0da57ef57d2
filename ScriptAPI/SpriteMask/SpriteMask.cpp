/*
 * Forwards the mask's sprite getter and setter to the engine, turning script pointers into handles
 * on the way in and the returned handle back into a pointer; no sprite is stored here.
 */
#include "ScriptAPI/SpriteMask/SpriteMask.h"

#include "Runtime/Export/Graphics/SpriteMaskBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<SpriteMask_get_sprite_Function> s_GetSprite("ZorvaEngine.SpriteMask::get_sprite()");
Tarvik::InternalCall<SpriteMask_set_sprite_Function>
    s_SetSprite("ZorvaEngine.SpriteMask::set_sprite(ZorvaEngine.Sprite)");
} // namespace

Sprite* SpriteMask::get_sprite()
{
    return FromScriptingObject<Sprite>(s_GetSprite(ToScriptingObject(this)));
}

void SpriteMask::set_sprite(Sprite* value)
{
    // A null value takes the same conversion, so clearing the sprite needs no branch.
    s_SetSprite(ToScriptingObject(this), ToScriptingObject(value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::SpriteMask, ZorvaEngine::kSpriteMaskModuleImage, "ZorvaEngine", "SpriteMask")
{
    using ZorvaEngine::SpriteMask;
    r.Method("get_sprite", &SpriteMask::get_sprite);
    r.Method("set_sprite", &SpriteMask::set_sprite);
}
