#pragma once
// Transient board items that the board takes from the view registry: one that shows a child object when
// revealed, one that flies to the bottom of the screen along a curved path; and the two-value state record
// the board hands to state-driven unit views. Main thread only.

#include "game/views/effects/MovingItemView.h"

namespace ZorvaEngine
{
class GameObject;
class Transform;
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class PathTween;
}

namespace Game
{
// Both values start at 0; the board sets them after construction.
class UnitStateRecord final : public Tarvik::Object
{
    TARVIK_CLASS(UnitStateRecord, Tarvik::Object)

public:
    UnitStateRecord() = default;

    // Non-zero: the view idles in its first state's idle.
    int32_t get_FirstValue() { return firstValue; }
    void set_FirstValue(int32_t value) { firstValue = value; }
    // Non-zero: the view shows its health bar in the first state.
    int32_t get_SecondValue() { return secondValue; }
    void set_SecondValue(int32_t value) { secondValue = value; }

    int32_t firstValue = 0;
    int32_t secondValue = 0;
};

class RevealItemView : public MovingItemView
{
    TARVIK_CLASS(RevealItemView, MovingItemView)

public:
    // The board sets the view up without data; nothing to read.
    void Setup(Tarvik::Object*) override {}
    void Reveal();
    void RevealAgain();

    ZorvaEngine::GameObject* revealObject = nullptr;
};

class FlyToBottomItemView : public MovingItemView
{
    TARVIK_CLASS(FlyToBottomItemView, MovingItemView)

public:
    static constexpr float kTimeFactor = 1.5f;

    // From where the view stands, over a middle point drawn at random between the start's and the target's
    // x (scaled out and in by 0.75), to the bottom centre of the screen, easing in steeply, in 1.5 x the
    // seconds. The tween.
    Zorva::Kits::PathTween* FlyToBottom(float duration);
    void OnArrived() {}

    float factor = 2.0f;
    ZorvaEngine::Transform* flyTransform = nullptr;
};
} // namespace Game
