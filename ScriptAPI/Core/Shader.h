#pragma once
// ZorvaEngine.Shader: shaders are found by name, never made by scripts; a shader made by its constructor
// has no native peer and equals null. Property names become the engine's property IDs here, on every call:
// callers that set properties often keep the ID.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Shader final : public Object
{
    TARVIK_CLASS(Shader, Object)

public:
    Shader() = default;

    // Null when no shader has the name.
    static Shader* Find(Tarvik::String* name);
    // -1 for null.
    static int32_t PropertyToID(Tarvik::String* name);
};
} // namespace ZorvaEngine
