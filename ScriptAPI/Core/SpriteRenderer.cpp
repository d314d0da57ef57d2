#include "ScriptAPI/Core/SpriteRenderer.h"

#include "Runtime/Export/Graphics/SpriteRendererBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

static_assert(sizeof(Vector2) == sizeof(Vector2f), "script and engine vectors share their layout");

InternalCall<SpriteRenderer_get_sprite_Function> s_GetSprite("ZorvaEngine.SpriteRenderer::get_sprite()");
InternalCall<SpriteRenderer_set_sprite_Function> s_SetSprite("ZorvaEngine.SpriteRenderer::set_sprite(ZorvaEngine.Sprite)");
InternalCall<SpriteRenderer_set_size_Injected_Function>
    s_SetSize("ZorvaEngine.SpriteRenderer::set_size_Injected(ZorvaEngine.Vector2&)");
InternalCall<SpriteRenderer_get_color_Injected_Function>
    s_GetColor("ZorvaEngine.SpriteRenderer::get_color_Injected(ZorvaEngine.Color&)");
InternalCall<SpriteRenderer_set_color_Injected_Function>
    s_SetColor("ZorvaEngine.SpriteRenderer::set_color_Injected(ZorvaEngine.Color&)");
InternalCall<SpriteRenderer_set_maskInteraction_Function>
    s_SetMaskInteraction("ZorvaEngine.SpriteRenderer::set_maskInteraction(ZorvaEngine.SpriteMaskInteraction)");
} // namespace

Sprite* SpriteRenderer::get_sprite()
{
    return FromScriptingObject<Sprite>(s_GetSprite(ToScriptingObject(this)));
}
void SpriteRenderer::set_sprite(Sprite* value)
{
    s_SetSprite(ToScriptingObject(this), ToScriptingObject(value));
}
void SpriteRenderer::set_size(Vector2 value)
{
    s_SetSize(ToScriptingObject(this), reinterpret_cast<const Vector2f*>(&value));
}
Color SpriteRenderer::get_color()
{
    Color value{};
    s_GetColor(ToScriptingObject(this), reinterpret_cast<ColorRGBAf*>(&value));
    return value;
}
void SpriteRenderer::set_color(Color value)
{
    s_SetColor(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&value));
}
void SpriteRenderer::set_maskInteraction(SpriteMaskInteraction value)
{
    s_SetMaskInteraction(ToScriptingObject(this), int32_t(value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::SpriteRenderer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SpriteRenderer")
{
    using ZorvaEngine::SpriteRenderer;
    r.Method("get_sprite", &SpriteRenderer::get_sprite);
    r.Method("set_sprite", &SpriteRenderer::set_sprite);
    r.Method("set_size", &SpriteRenderer::set_size);
    r.Method("get_color", &SpriteRenderer::get_color);
    r.Method("set_color", &SpriteRenderer::set_color);
    r.Method("set_maskInteraction", &SpriteRenderer::set_maskInteraction);
}

TARVIK_REGISTER_ENUM(ZorvaEngine::SpriteMaskInteraction, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "SpriteMaskInteraction");
