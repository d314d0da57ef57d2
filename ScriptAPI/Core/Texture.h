#pragma once
// ZorvaEngine.Texture and ZorvaEngine.Texture2D: engine-object wrappers without script fields of their own.
// Only the types exist so far, for materials and fields that reference textures; their members come with
// the texture script API.

#include "ScriptAPI/Core/Object.h"

namespace ZorvaEngine
{
class Texture : public Object
{
    TARVIK_CLASS(Texture, Object)

public:
    Texture() = default;
};

class Texture2D final : public Texture
{
    TARVIK_CLASS(Texture2D, Texture)

public:
    Texture2D() = default;
};
} // namespace ZorvaEngine
