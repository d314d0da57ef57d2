#pragma once
// Health and progress bars: a single slider bar that the piece views attach above elements and groups, and a
// two-layer bar carried by unit views, the first slider covering the lower half of the ratio and the second
// the upper half. Both ease towards a new ratio and, given an amount, raise a floating number near the bar;
// numbers that come in quick succession are staggered 150 ms apart. Main thread only.

#include "game/views/pieces/PooledView.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Task.h"

namespace ZorvaEngine
{
class Sprite;
namespace UI
{
class Image;
class Slider;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Tween;
}

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
// The floating number: a pooled view whose text shows the amount. With a lifetime it hands itself back to the
// pool that long after it shows; without one (0) its owner hands it back.
class NumberPopupView : public PooledView
{
    TARVIK_CLASS(NumberPopupView, PooledView)

public:
    void OnShown() override;
    void OnHidden() override {}

    Zorva::Text::RGX_TextBase* text = nullptr;
    // Seconds of scaled time; set on the prefab.
    float lifetime = 0.0f;

    static constexpr const char* kKey = "Effects/DamageNumber";
    static constexpr const char* kAltKey = "Effects/DamageNumberAlt";
    // After the delay on the board's pausable wait: the popup of the style (0 or other) at the point, showing
    // the amount; then the counter goes up by one. A failure ends the popup and leaves the bar alone.
    static Tarvik::Task* Show(int32_t delayMs, int32_t amount, int32_t style, ZorvaEngine::Transform* at,
                              int32_t* counter, Tarvik::Object* owner);

private:
    Tarvik::Enumerator ReleaseLater();
};

class BarView : public AttachedView
{
    TARVIK_CLASS(BarView, AttachedView)

public:
    // The argument is a boxed bool: the normal fill when true, the other fill when false; the bar full, an
    // ease of its earlier use stopped.
    void Setup(Tarvik::Object* argument) override;
    // Tweens to the ratio over 0.4 s from where the bar visibly is; an amount of 1 or more raises a number.
    // Answers the popup's task when one was started, else the tween.
    Tarvik::Object* SetValue(int32_t amount, int32_t style, float ratio);
    // At once; a full bar is hidden.
    void SetFill(float ratio);
    void SetHighlight(bool on);
    void ClearHighlight();
    void SpawnEffect();

    ZorvaEngine::UI::Slider* slider = nullptr;
    ZorvaEngine::UI::Image* frameImage = nullptr;
    ZorvaEngine::Sprite* frameSprite = nullptr;
    ZorvaEngine::Sprite* frameSpriteLit = nullptr;
    ZorvaEngine::UI::Image* fillImage = nullptr;
    ZorvaEngine::Sprite* fillSprite = nullptr;
    ZorvaEngine::Sprite* fillSpriteAlt = nullptr;
    ZorvaEngine::Sprite* fillSpriteLit = nullptr;
    ZorvaEngine::GameObject* highlight = nullptr;
    int32_t popupCount = 0;
    Zorva::Kits::Tween* tween = nullptr;

    static constexpr const char* kEffectKey = "Effects/BarFlash";

private:
    void TweenDone() { --popupCount; }
};

class DualBarView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(DualBarView, ZorvaEngine::MonoBehaviour)

public:
    int32_t get_Mode() { return mode; }
    void set_Mode(int32_t value);
    // Mode 1 shows both sliders full, mode 0 only the first; other modes change nothing.
    void ApplyMode();
    void Show(int32_t amount, int32_t style, float ratio);
    // Eases the slider to the target in 25 steps 10 ms apart, then clears the popup counter 250 ms later.
    Tarvik::Task* Animate(ZorvaEngine::UI::Slider* target, float value);

    ZorvaEngine::UI::Slider* firstSlider = nullptr;
    ZorvaEngine::UI::Slider* secondSlider = nullptr;
    int32_t mode = 0;
    int32_t popupCount = 0;
};
} // namespace Game
