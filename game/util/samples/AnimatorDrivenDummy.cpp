/*
 * Turns key input into a horizontal speed, a vertical speed and a grounded flag, and writes all
 * three to the animator on each Update. Update itself sets speed.x from the axis, while speed.y
 * and isGrounded are driven by the FakeJump coroutine, which Update starts and which then runs on
 * over later frames. isGrounded doubles as the lock against a second jump, so the coroutine has to
 * set it back when it ends. Facing takes another way, straight to the animation handle.
 */
#include "game/util/samples/AnimatorDrivenDummy.h"

#include "game/util/GameImage.h"
#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/SampleSupport.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Registration.h"

namespace Game::Samples
{
using ZorvaEngine::Input;

AnimatorDrivenDummy::AnimatorDrivenDummy()
    : horizontalSpeedParameter(Tarvik::String::New("HorizontalSpeed")),
      verticalSpeedParameter(Tarvik::String::New("VerticalSpeed")), groundedParameter(Tarvik::String::New("Grounded"))
{
}

void AnimatorDrivenDummy::Start()
{
    isGrounded = true;
}

void AnimatorDrivenDummy::Update()
{
    // The platformer controller's horizontal axis, unsmoothed.
    float x = Input::GetAxisRaw(Tarvik::String::New("Horizontal"));
    // Scaled before it is stored, so the animator sees walking as a smaller speed: a full axis of
    // 1 becomes 0.4.
    if (Input::GetKey(walkKey))
        x *= kWalkFactor;
    speed.x = x;
    // A zero axis leaves the last facing in place.
    if (x != 0)
        Need(animationHandle)->SetFlip(x);
    // Only from the ground: one fake jump at a time.
    if (Input::GetKeyDown(jumpKey) && isGrounded)
        StartCoroutine(static_cast<Tarvik::IEnumerator*>(FakeJump()));
    ZorvaEngine::Animator* animator = Need(logicAnimator);
    // Magnitude only, since the sign has already gone to SetFlip: -0.4 is written as 0.4.
    animator->SetFloat(horizontalSpeedParameter, ZorvaEngine::Mathf::Abs(speed.x));
    animator->SetFloat(verticalSpeedParameter, speed.y);
    animator->SetBool(groundedParameter, isGrounded);
}

// With jumpDuration at 1.5 the rise lasts at most 0.75 seconds; letting go of the key ends it
// early.
Tarvik::Enumerator AnimatorDrivenDummy::FakeJump()
{
    isGrounded = false;
    speed.y = kJumpSpeed;
    float remaining = jumpDuration * 0.5f;
    while (remaining > 0)
    {
        remaining -= ZorvaEngine::Time::get_deltaTime();
        if (!Input::GetKey(jumpKey))
            break;
        co_yield nullptr;
    }
    // The fall lasts as long as the rise did.
    speed.y = -kJumpSpeed;
    // remaining is what the rise left unused: a release after 0.3 seconds leaves 0.45, so the wait
    // is 0.75 - 0.45 = 0.3 seconds. If the last frame overshot, remaining is negative and the wait
    // grows by that amount.
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(jumpDuration * 0.5f - remaining);
    speed.y = 0;
    isGrounded = true;
    co_yield nullptr;
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::AnimatorDrivenDummy, Game::kGameImage, "Game.Samples", "AnimatorDrivenDummy")
{
    using Game::Samples::AnimatorDrivenDummy;
    using ZorvaEngine::SerializeField;
    r.Field("logicAnimator", &AnimatorDrivenDummy::logicAnimator).Attribute<SerializeField>();
    r.Field("animationHandle", &AnimatorDrivenDummy::animationHandle).Attribute<SerializeField>();
    r.Field("walkKey", &AnimatorDrivenDummy::walkKey).Attribute<SerializeField>();
    r.Field("jumpKey", &AnimatorDrivenDummy::jumpKey).Attribute<SerializeField>();
    r.Field("horizontalSpeedParameter", &AnimatorDrivenDummy::horizontalSpeedParameter).Attribute<SerializeField>();
    r.Field("verticalSpeedParameter", &AnimatorDrivenDummy::verticalSpeedParameter).Attribute<SerializeField>();
    r.Field("groundedParameter", &AnimatorDrivenDummy::groundedParameter).Attribute<SerializeField>();
    r.Field("jumpDuration", &AnimatorDrivenDummy::jumpDuration).Attribute<SerializeField>();
    // These two carry no SerializeField: they are run-time state, rewritten during play.
    r.Field("speed", &AnimatorDrivenDummy::speed);
    r.Field("isGrounded", &AnimatorDrivenDummy::isGrounded);
    r.Method("Start", &AnimatorDrivenDummy::Start);
    r.Method("Update", &AnimatorDrivenDummy::Update);
}
