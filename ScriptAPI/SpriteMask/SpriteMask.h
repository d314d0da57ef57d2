#pragma once
// ZorvaEngine.SpriteMask of the sprite-mask module: the sprite whose shape the mask writes into the stencil.

#include "ScriptAPI/Core/Renderer.h"

namespace ZorvaEngine
{
constexpr const char* kSpriteMaskModuleImage = "ZorvaEngine.SpriteMaskModule.dll";

class Sprite;

class SpriteMask final : public Renderer
{
    TARVIK_CLASS(SpriteMask, Renderer)

public:
    SpriteMask() = default;

    Sprite* get_sprite();
    // Null, or a sprite whose native object is gone, leaves the mask without a sprite.
    void set_sprite(Sprite* value);
};
} // namespace ZorvaEngine
