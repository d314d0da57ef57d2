#pragma once
// ZorvaEngine.Sprite: an engine-object wrapper without script fields of its own. Only the type exists so far,
// for fields that reference sprites; its geometry members come with the native sprite.

#include "ScriptAPI/Core/Object.h"

namespace ZorvaEngine
{
class Sprite final : public Object
{
    TARVIK_CLASS(Sprite, Object)

public:
    Sprite() = default;
};
} // namespace ZorvaEngine
