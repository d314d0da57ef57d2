#pragma once
// RGX_ControlFactory: builds ready text-package controls from code (a text, a button, a scrollbar, an input
// field and a dropdown) out of a set of sprites, on the UI package's factory helpers. Every builder returns its
// root unparented. Main thread only.

#include "packages/text/core/TextImage.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class Selectable;
}

namespace Zorva::Text
{
class RGX_TextBase;

class RGX_ControlFactory final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_ControlFactory, Tarvik::Object)

public:
    struct Resources
    {
        TARVIK_STRUCT(Resources)

        ZorvaEngine::Sprite* standard = nullptr;
        ZorvaEngine::Sprite* track = nullptr;
        ZorvaEngine::Sprite* entry = nullptr;
        ZorvaEngine::Sprite* extra = nullptr;
        ZorvaEngine::Sprite* check = nullptr;
        ZorvaEngine::Sprite* arrow = nullptr;
        ZorvaEngine::Sprite* clip = nullptr;
    };

    static ZorvaEngine::GameObject* MakeText(Resources resources);
    static ZorvaEngine::GameObject* MakeButton(Resources resources);
    static ZorvaEngine::GameObject* MakeScrollbar(Resources resources);
    static ZorvaEngine::GameObject* MakeInputField(Resources resources);
    static ZorvaEngine::GameObject* MakeDropdown(Resources resources);

    static ZorvaEngine::GameObject* NewRoot(Tarvik::String* name, ZorvaEngine::Vector2 size);
    static ZorvaEngine::GameObject* NewChild(Tarvik::String* name, ZorvaEngine::GameObject* parent);
    static void AttachTo(ZorvaEngine::GameObject* child, ZorvaEngine::GameObject* parent);
    static void SetLayerDeep(ZorvaEngine::GameObject* object, int32_t layer);
    static void ApplyTextDefaults(RGX_TextBase* text);
    static void ApplyTransitionDefaults(ZorvaEngine::UI::Selectable* selectable);

    static constexpr float kFontSize = 14.0f;
    // Alignments of the text package: centred both ways, and left in the middle.
    static constexpr int32_t kCentre = 514;
    static constexpr int32_t kMiddleLeft = 513;
    static constexpr int32_t kItalic = 2;
};
} // namespace Zorva::Text
