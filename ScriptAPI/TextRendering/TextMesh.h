#pragma once
// ZorvaEngine.TextMesh: the 3D text component's wrapper; scripts set its text and alignment.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/TextRendering/UIVertex.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class TextAlignment : int32_t
{
    Left = 0,
    Center = 1,
    Right = 2,
};

class TextMesh final : public Component
{
    TARVIK_CLASS(TextMesh, Component)

public:
    TextMesh() = default;

    void set_text(Tarvik::String* value);
    TextAlignment get_alignment();
    void set_alignment(TextAlignment value);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::TextAlignment)
