#pragma once
// A character that stays in place and feeds an engine animator with its speed and grounded state; the
// animator's states reach the skeletal animation through the state relay. Its jump is faked: a timed upward
// speed while the jump key is held, then a fall of the same length.

#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class Animator;
}

namespace Game::Samples
{
class AnimationStateHandle;

class AnimatorDrivenDummy : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AnimatorDrivenDummy, ZorvaEngine::MonoBehaviour)

public:
    // Held walk keys scale the axis by this; the fake speed going up and coming down.
    static constexpr float kWalkFactor = 0.4f;
    static constexpr float kJumpSpeed = 10;

    AnimatorDrivenDummy();

    void Start();
    void Update();
    Tarvik::Enumerator FakeJump();

    ZorvaEngine::Animator* logicAnimator = nullptr;
    AnimationStateHandle* animationHandle = nullptr;
    ZorvaEngine::KeyCode walkKey = ZorvaEngine::KeyCode::LeftShift;
    ZorvaEngine::KeyCode jumpKey = ZorvaEngine::KeyCode::Space;
    Tarvik::String* horizontalSpeedParameter;
    Tarvik::String* verticalSpeedParameter;
    Tarvik::String* groundedParameter;
    float jumpDuration = 1.5f;
    ZorvaEngine::Vector2 speed = ZorvaEngine::Vector2(0, 0);
    bool isGrounded = false;
};
} // namespace Game::Samples
