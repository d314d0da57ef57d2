/*
 * Reveals a child object or sends a transform along a three-point path to the bottom of the
 * screen. Both views act only when called and keep no progress of their own; the flight lives in
 * the tween that is returned.
 */
#include "game/views/effects/ItemViews.h"

#include "game/meta/LayoutHelpers.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenEase.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"

namespace Game
{
void RevealItemView::Reveal()
{
    // Setting the active flag again changes nothing, so repeated calls are harmless.
    Tarvik::Ref<ZorvaEngine::GameObject>(revealObject)->SetActive(true);
}

void RevealItemView::RevealAgain()
{
    Tarvik::Ref<ZorvaEngine::GameObject>(revealObject)->SetActive(true);
}

Zorva::Kits::PathTween* FlyToBottomItemView::FlyToBottom(float duration)
{
    const ZorvaEngine::Vector3 target = LayoutHelpers::BottomCentreWorldPoint();
    // The path starts at the view's own transform, while the tween moves flyTransform, which may
    // be a different object.
    const ZorvaEngine::Vector3 start = Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position();
    // The middle point keeps the start's height, so the item first goes sideways and then heads
    // for the target. With a start x of 3 and a target x of 0, its x is drawn between 4 and 0.
    const ZorvaEngine::Vector3 middle(ZorvaEngine::Random::Range(start.x / 0.75f, target.x * 0.75f), start.y, 0.0f);
    auto* path = Tarvik::Array<ZorvaEngine::Vector3>::New(3);
    (*path)[0] = start;
    (*path)[1] = middle;
    (*path)[2] = target;
    // Path type 0 (straight segments), top-down 2-D mode, 10 samples per segment.
    Zorva::Kits::PathTween* tween =
        Zorva::Kits::TweenKit::MovePath(flyTransform, path, kTimeFactor * duration, 0, 2, 10);
    tween->SetEase(Zorva::Kits::Ease::InQuint);
    // OnArrived is empty, so the arrival itself neither hides the view nor gives it back to the
    // pool.
    tween->OnComplete(Tarvik::Action<>::Create(this, &FlyToBottomItemView::OnArrived));
    return tween;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(RevealItemView, kGameImage, "Game", "RevealItemView")
{
    r.Field("revealObject", &RevealItemView::revealObject);
    r.Method("Reveal", &RevealItemView::Reveal);
    r.Method("RevealAgain", &RevealItemView::RevealAgain);
}
TARVIK_REGISTER(FlyToBottomItemView, kGameImage, "Game", "FlyToBottomItemView")
{
    r.Field("factor", &FlyToBottomItemView::factor);
    r.Field("flyTransform", &FlyToBottomItemView::flyTransform);
    r.Method("FlyToBottom", &FlyToBottomItemView::FlyToBottom);
    r.Method("OnArrived", &FlyToBottomItemView::OnArrived);
}
