#pragma once
// Transient board items that the board takes from the view registry: one that shows a child object when
// revealed, one that flies to the bottom of the screen along a curved path. Main thread only.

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
