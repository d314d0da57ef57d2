#pragma once
// ZorvaEngine.SpriteRenderer: the sprite a renderer draws, its tint, its size for the sliced and tiled modes and
// how it meets sprite masks. The first sprite given to a renderer without one sizes it; later ones keep the size.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace ZorvaEngine
{
class Sprite;

enum class SpriteMaskInteraction : int32_t
{
    None = 0,
    VisibleInsideMask = 1,
    VisibleOutsideMask = 2,
};

class SpriteRenderer final : public Renderer
{
    TARVIK_CLASS(SpriteRenderer, Renderer)

public:
    SpriteRenderer() = default;

    Sprite* get_sprite();
    void set_sprite(Sprite* value);
    void set_size(Vector2 value);
    Color get_color();
    void set_color(Color value);
    void set_maskInteraction(SpriteMaskInteraction value);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::SpriteMaskInteraction)
