#pragma once
// Small widgets of the level screen, the popups and the board: an icon with a label that a marker text
// turns into a locked look, a reward row filled from a row record, a text binder, the score bar with its
// three star marks, and the developer key that reloads the active scene.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Behaviour;
class GameObject;
class Sprite;
namespace UI
{
class Image;
class Slider;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class SpriteToggle;
class StarThresholds;

// One row of a reward list: icon, amount (0: show Text instead), flag (the alternative look), text.
class ItemRowData final : public Tarvik::Object
{
    TARVIK_CLASS(ItemRowData, Tarvik::Object)

public:
    ZorvaEngine::Sprite* Icon = nullptr;
    int32_t Amount = 0;
    bool Flag = false;
    Tarvik::String* Text = nullptr;
};

class IconLabel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(IconLabel, ZorvaEngine::MonoBehaviour)

public:
    // A text holding it hides the label, shows the marker and dims the icon to half.
    static constexpr const char* kMarkerText = "[locked]";

    IconLabel() = default;

    // Through none first, so an equal sprite is applied again.
    void SetIcon(ZorvaEngine::Sprite* sprite);
    void Set(ZorvaEngine::Sprite* sprite, Tarvik::String* text);
    void SetText(Tarvik::String* text);
    void SetVisible(bool visible);

    ZorvaEngine::UI::Image* icon = nullptr;
    ZorvaEngine::Behaviour* marker = nullptr;
    Zorva::Text::RGX_TextBase* label = nullptr;
};

class RewardRow final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardRow, ZorvaEngine::MonoBehaviour)

public:
    // Filled with the amount.
    static constexpr const char* kAmountFormat = "x{0}";

    RewardRow() = default;

    void Set(ItemRowData* data);
    void SetIcon(ZorvaEngine::Sprite* sprite);
    void SetAmount(int32_t amount);
    // The label gives way to the alternative object.
    void SetFlag(bool flag);
    void SetVisible(bool visible);

    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* label = nullptr;
    ZorvaEngine::GameObject* alternative = nullptr;
    Tarvik::Object* firstStyle = nullptr;
    Tarvik::Object* secondStyle = nullptr;
};

class TextBinder final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TextBinder, ZorvaEngine::MonoBehaviour)

public:
    TextBinder() = default;

    void Bind(ItemRowData* record);

    Zorva::Text::RGX_TextBase* label = nullptr;
};

// The score bar: its maximum is the third threshold, and each of the three marks stands at its
// threshold's share of the bar's width and lights once the score reaches it.
class StarBar final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(StarBar, ZorvaEngine::MonoBehaviour)

public:
    StarBar();

    // IndexOutOfRangeException with fewer than three marks, after placing those there are.
    void Setup(StarThresholds* value);
    void PlaceMark(SpriteToggle* mark, int32_t threshold);
    void SetScore(int32_t score);

    ZorvaEngine::UI::Slider* slider = nullptr;
    Tarvik::Array<SpriteToggle*>* marks = nullptr;
    StarThresholds* thresholds = nullptr;
};

class SceneReloadKey final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SceneReloadKey, ZorvaEngine::MonoBehaviour)

public:
    SceneReloadKey() = default;

    // The key pressed this frame loads the active scene again, replacing the loaded scenes.
    void Update();

    int32_t key = 114;
};
} // namespace Game
