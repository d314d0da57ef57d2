#pragma once
// ZorvaEngine.UI.ControlFactory: builds ready control hierarchies from code (panel, button, text, images,
// slider, scrollbar, toggle, input field, dropdown, scroll view) out of a set of sprites. Every builder
// returns its root unparented; the caller places it. Main thread only.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class Image;
class Selectable;
class Text;

class ControlFactory final : public Tarvik::Object
{
    TARVIK_CLASS(ControlFactory, Tarvik::Object)

public:
    struct SpriteSet
    {
        TARVIK_STRUCT(SpriteSet)

        Sprite* standardSprite = nullptr;
        Sprite* backgroundSprite = nullptr;
        Sprite* inputFieldSprite = nullptr;
        Sprite* knobSprite = nullptr;
        Sprite* checkmarkSprite = nullptr;
        Sprite* dropdownArrowSprite = nullptr;
        Sprite* maskSprite = nullptr;
    };

    static GameObject* CreatePanel(SpriteSet resources);
    static GameObject* CreateButton(SpriteSet resources);
    static GameObject* CreateText(SpriteSet resources);
    static GameObject* CreateImage(SpriteSet resources);
    static GameObject* CreateRawImage(SpriteSet resources);
    static GameObject* CreateSlider(SpriteSet resources);
    static GameObject* CreateScrollbar(SpriteSet resources);
    static GameObject* CreateToggle(SpriteSet resources);
    static GameObject* CreateInputField(SpriteSet resources);
    static GameObject* CreateDropdown(SpriteSet resources);
    static GameObject* CreateScrollView(SpriteSet resources);

    static GameObject* CreateRoot(Tarvik::String* name, Vector2 size);
    static GameObject* CreateChild(Tarvik::String* name, GameObject* parent);
    static void AttachToParent(GameObject* child, GameObject* parent);
    static void SetLayerInHierarchy(GameObject* object, int32_t layer);
    static void ApplyDefaultTextStyle(Text* text);
    // The highlighted, pressed and disabled greys every built control shows, the same in both packages.
    static void ApplyTransitionGreys(Selectable* control);

    // What both packages' factories build alike. A dropdown frame holds every object and component but the
    // texts and the dropdown itself, which the caller adds before laying the frame out.
    struct DropdownSprites
    {
        Sprite* standard;
        Sprite* track;
        Sprite* check;
        Sprite* arrow;
        Sprite* clip;
    };
    struct DropdownFrame
    {
        GameObject* root;
        GameObject* label;
        GameObject* arrow;
        GameObject* templateObject;
        GameObject* viewport;
        GameObject* content;
        GameObject* item;
        GameObject* itemBox;
        GameObject* itemCheckmark;
        GameObject* itemLabel;
        GameObject* scrollbar;
        Image* rootImage;
    };
    static GameObject* BuildScrollbar(Tarvik::String* name, Sprite* track, Sprite* handle);
    static DropdownFrame BuildDropdownFrame(Tarvik::String* name, const DropdownSprites& sprites);
    static void LayDropdownOut(const DropdownFrame& frame);
    static const char* const kSampleOptions[3];

    static Vector2 s_ThickElementSize;
    static Vector2 s_ThinElementSize;
    static Vector2 s_ImageElementSize;
    static Color s_DefaultSelectableColor;
    static Color s_PanelColor;
    static Color s_TextColor;
};
} // namespace ZorvaEngine::UI
