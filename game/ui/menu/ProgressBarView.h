#pragma once
// The experience bar of one battle unit: a filled image with a tip marker at the fill's end, a label, a
// complete look and the unit's character above it. The owner sets the range once and then drives the fill
// with a step value from 0 to 1 while it counts the experience up. (The menu's points bar of the same name in
// game/ui/windows is another class.)

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class RectTransform;
class Sprite;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class CharacterSkinView;

namespace Menu
{
// What the owner knows of the unit: experience now, what this step added, the level's total, whether the
// badge shows, whether the unit is maxed and whether it is unlocked.
struct ProgressBarSetup
{
    int32_t current = 0;
    int32_t step = 0;
    int32_t total = 0;
    bool showExtra = false;
    bool full = false;
    bool visible = true;
};

class ProgressBarView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ProgressBarView, ZorvaEngine::MonoBehaviour)

public:
    // The tip shows only inside this part of the bar, where it does not stick out of the ends.
    static constexpr float kTipLow = 0.03f;
    static constexpr float kTipHigh = 0.97f;

    ProgressBarView() = default;

    int32_t get_CharacterId() { return characterId; }
    void Start();
    // A total of 0 gives fractions that are not finite; the image clamps its fill.
    void Setup(ProgressBarSetup setup);
    // Does nothing on a full-locked bar.
    void SetProgress(float x);
    void ApplyComplete(bool complete);
    void SetLabel(Tarvik::String* text);
    void ResetMood();

    int32_t characterId = 0;
    CharacterSkinView* character = nullptr;
    ZorvaEngine::UI::Image* fillImage = nullptr;
    ZorvaEngine::Sprite* partialSprite = nullptr;
    ZorvaEngine::Sprite* fullSprite = nullptr;
    ZorvaEngine::RectTransform* tip = nullptr;
    Zorva::Text::RGX_TextBase* label = nullptr;
    ZorvaEngine::Component* completeObject = nullptr;
    float startFraction = 0.0f;
    float stepFraction = 0.0f;
    float barWidth = 0.0f;
    bool fullLocked = false;
};
} // namespace Menu
} // namespace Game
