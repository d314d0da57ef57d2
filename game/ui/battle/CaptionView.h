#pragma once
// The mentor's caption: a canvas text the tutorial's panel places with its layouts, and the caption's mode (the
// panel asks for mode 1 beside the mentor and 4 everywhere else). This view has a single look, so the mode is
// kept for the panel and whoever styles the caption, not drawn differently.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransform;
}

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class CaptionView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CaptionView, ZorvaEngine::MonoBehaviour)

public:
    CaptionView() = default;

    void SetText(Tarvik::String* value);
    void SetMode(int32_t value) { mode = value; }
    int32_t get_Mode() { return mode; }
    // The caption's own rectangle, fetched on first use.
    ZorvaEngine::RectTransform* get_RectTransform();

    Zorva::Text::RGX_TextBase* text = nullptr;
    ZorvaEngine::RectTransform* rectTransform = nullptr;
    int32_t mode = 0;
};
} // namespace Game
