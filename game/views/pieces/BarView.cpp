/*
 * Animates slider bars and the numbers that pop up beside them. A bar passes its popupCount by
 * address to the popup coroutine, which raises it, and the count sets the delay of the next popup
 * so that numbers do not appear on top of each other. BarView eases its slider with a tween that
 * it can interrupt, while DualBarView steps its sliders in a coroutine and can spread one ratio
 * over two of them.
 */
#include "game/views/pieces/BarView.h"

#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"
#include "game/views/pieces/MarkerViews.h"

#include "Platform/Kits/Tweening/Tween.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// Delay per popup already counted: with popupCount at 2 the next number waits 300 ms.
constexpr int32_t kStaggerMs = 150;

Tarvik::Async<> RunPopup(int32_t delayMs, int32_t amount, int32_t style, ZorvaEngine::Transform* at, int32_t* counter,
                         Tarvik::Object* owner)
{
    // The frame holds the owner, which keeps the counter's object alive while the popup waits.
    (void)owner;
    // All that follows happens after the delay, so the popup takes the position that the transform
    // has by then, not the one at the time of the request.
    co_await BoardDelay::Wait(delayMs);
    Tarvik::Ref<NumberPopupView> popup(ViewRegistry::Create<NumberPopupView>(
        Tarvik::String::New(style == 0 ? NumberPopupView::kKey : NumberPopupView::kAltKey), 1));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(popup->text)->set_text(Tarvik::String::New(std::to_string(amount)));
    popup->SetPosition(Tarvik::Ref<ZorvaEngine::Transform>(at)->get_position());
    // The count rises when the popup is shown, not when it is asked for. The pointer leads into
    // the owner, so callers must pass the object that holds the counter as owner.
    ++*counter;
}

void ShowSprite(ZorvaEngine::UI::Image* image, ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<ZorvaEngine::UI::Image>(image)->set_sprite(sprite);
}
} // namespace

Tarvik::Task* NumberPopupView::Show(int32_t delayMs, int32_t amount, int32_t style, ZorvaEngine::Transform* at,
                                    int32_t* counter, Tarvik::Object* owner)
{
    return RunPopup(delayMs, amount, style, at, counter, owner);
}

void NumberPopupView::OnShown()
{
    // With a lifetime of zero or less no timer starts, and the popup stays until something else
    // takes it away.
    if (lifetime > 0.0f)
        StartCoroutine(static_cast<Tarvik::IEnumerator*>(ReleaseLater()));
}

Tarvik::Enumerator NumberPopupView::ReleaseLater()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(lifetime);
    ViewRegistry::Register(this);
}

void BarView::Setup(Tarvik::Object* argument)
{
    // The argument must be a boxed bool; it chooses between the normal and the alternative fill.
    const bool normal = Tarvik::Unbox<bool>(argument);
    // A bar handed back while it eased would go on to its earlier unit's value.
    if (tween != nullptr)
    {
        // Killing without completing leaves the slider where it is. The field is cleared as well,
        // so that SetValue does not try to complete a dead tween.
        tween->Kill(false);
        tween = nullptr;
    }
    ShowSprite(frameImage, frameSprite);
    ShowSprite(fillImage, normal ? fillSprite : fillSpriteAlt);
    Tarvik::Ref<ZorvaEngine::UI::Slider>(slider)->set_value(1.0f);
}

Tarvik::Object* BarView::SetValue(int32_t amount, int32_t style, float ratio)
{
    Tarvik::Ref<ZorvaEngine::UI::Slider> bar(slider);
    if (tween != nullptr)
    {
        // Completing jumps the slider to the old end: the new tween starts where the bar visibly is.
        const float reached = bar->get_value();
        // For example, a bar easing from 1 to 0.5 has reached 0.8: completing puts it at 0.5, and
        // the next line sets it back to 0.8. Completing, unlike killing, lets the old tween's
        // completion callbacks run before the new tween is stored.
        tween->Complete(true);
        bar->set_value(reached);
    }
    tween = UiTweens::TweenValue(bar, ratio, 0.4f, false);
    tween->OnComplete(Tarvik::Action<>::Create(this, &BarView::TweenDone));
    // The result differs with the amount: with a number to show the caller gets the popup's task,
    // otherwise the tween. The popup's task ends when the number appears and says nothing about
    // the slider.
    if (amount >= 1)
        return NumberPopupView::Show(popupCount * kStaggerMs, amount, style, get_transform(), &popupCount, this);
    return tween;
}

void BarView::SetFill(float ratio)
{
    Tarvik::Ref<ZorvaEngine::UI::Slider>(slider)->set_value(ratio);
    // A full bar is hidden and any other ratio shows it again. The comparison is approximate, so a
    // ratio that misses 1 by a rounding error still hides the bar.
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->SetActive(!ZorvaEngine::Mathf::Approximately(ratio, 1.0f));
}

void BarView::SetHighlight(bool on)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(highlight)->SetActive(on);
    ShowSprite(frameImage, on ? frameSpriteLit : frameSprite);
    ShowSprite(fillImage, on ? fillSpriteLit : fillSprite);
}

void BarView::ClearHighlight()
{
    SetHighlight(false);
    UpdateView();
}

void BarView::SpawnEffect()
{
    PieceSpawn::Effect(kEffectKey, get_Position());
}

void DualBarView::set_Mode(int32_t value)
{
    mode = value;
    ApplyMode();
}

void DualBarView::ApplyMode()
{
    Tarvik::Ref<ZorvaEngine::UI::Slider> first(firstSlider);
    Tarvik::Ref<ZorvaEngine::UI::Slider> second(secondSlider);
    // Mode 1 shows both sliders and fills them. Mode 0 shows the first alone and keeps its value.
    // Other values change nothing here, although Show treats each nonzero mode as two sliders.
    if (mode == 1)
    {
        Tarvik::Ref<ZorvaEngine::GameObject>(first->get_gameObject())->SetActive(true);
        Tarvik::Ref<ZorvaEngine::GameObject>(second->get_gameObject())->SetActive(true);
        first->set_value(1.0f);
        second->set_value(1.0f);
    }
    else if (mode == 0)
    {
        Tarvik::Ref<ZorvaEngine::GameObject>(first->get_gameObject())->SetActive(true);
        Tarvik::Ref<ZorvaEngine::GameObject>(second->get_gameObject())->SetActive(false);
    }
}

void DualBarView::Show(int32_t amount, int32_t style, float ratio)
{
    if (amount >= 1)
        NumberPopupView::Show(popupCount * kStaggerMs, amount, style, get_transform(), &popupCount, this);
    // With two sliders the first stands for the lower half of the ratio and the second for the
    // upper half. A ratio of 0.75 moves the second to 2 * 0.75 - 1 = 0.5 and leaves the first
    // untouched.
    if (mode == 0)
        Animate(firstSlider, ratio);
    else if (ratio >= 0.5f)
        Animate(secondSlider, ZorvaEngine::Mathf::Lerp(0.0f, 1.0f, 2.0f * ratio - 1.0f));
    else
    {
        // Below one half the parameter is negative and Lerp clamps it, so the second slider
        // empties. A ratio of 0.25 gives -0.5, hence 0, while the first slider goes to 0.5.
        Animate(secondSlider, ZorvaEngine::Mathf::Lerp(0.0f, 1.0f, 2.0f * ratio - 1.0f));
        Animate(firstSlider, ZorvaEngine::Mathf::Lerp(0.0f, 1.0f, 2.0f * ratio));
    }
}

namespace
{
Tarvik::Async<> RunAnimate(DualBarView* owner, ZorvaEngine::UI::Slider* target, float value)
{
    Tarvik::Ref<ZorvaEngine::UI::Slider> bar(target);
    // Nothing to animate when the slider is already there; this path also leaves popupCount as it
    // is.
    if (ZorvaEngine::Mathf::Approximately(value, bar->get_value()))
        co_return;
    // Each step eases from the value reached so far: quick at first, slowing down; Lerp clamps the last t.
    for (float t = 0.01f; t <= 1.0f;)
    {
        // t runs 0.05, 0.09 and so on up to about 1.01, some 25 steps of 10 ms. From 1 to 0 the
        // first values are 0.95 and 0.95 * 0.91 = 0.8645; the clamped last step lands on the
        // target.
        t += 0.04f;
        bar->set_value(ZorvaEngine::Mathf::Lerp(bar->get_value(), value, t));
        co_await BoardDelay::Wait(10);
    }
    co_await BoardDelay::Wait(250);
    // After the pause the stagger starts afresh, so the next popup appears without delay.
    owner->popupCount = 0;
}
} // namespace

Tarvik::Task* DualBarView::Animate(ZorvaEngine::UI::Slider* target, float value)
{
    // Show does not wait for the returned task, so when it animates both sliders they move at the
    // same time.
    return RunAnimate(this, target, value);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(NumberPopupView, kGameImage, "Game", "NumberPopupView")
{
    r.Field("text", &NumberPopupView::text);
    r.Field("lifetime", &NumberPopupView::lifetime);
    r.Method("OnShown", &NumberPopupView::OnShown);
}
TARVIK_REGISTER(BarView, kGameImage, "Game", "BarView")
{
    r.Field("slider", &BarView::slider);
    r.Field("frameImage", &BarView::frameImage);
    r.Field("frameSprite", &BarView::frameSprite);
    r.Field("frameSpriteLit", &BarView::frameSpriteLit);
    r.Field("fillImage", &BarView::fillImage);
    r.Field("fillSprite", &BarView::fillSprite);
    r.Field("fillSpriteAlt", &BarView::fillSpriteAlt);
    r.Field("fillSpriteLit", &BarView::fillSpriteLit);
    r.Field("highlight", &BarView::highlight);
    r.Field("popupCount", &BarView::popupCount);
    r.Field("tween", &BarView::tween);
    r.Method("Setup", &BarView::Setup);
    r.Method("SetValue", &BarView::SetValue);
    r.Method("SetFill", &BarView::SetFill);
    r.Method("SetHighlight", &BarView::SetHighlight);
    r.Method("ClearHighlight", &BarView::ClearHighlight);
    r.Method("SpawnEffect", &BarView::SpawnEffect);
}
TARVIK_REGISTER(DualBarView, kGameImage, "Game", "DualBarView")
{
    r.Field("firstSlider", &DualBarView::firstSlider);
    r.Field("secondSlider", &DualBarView::secondSlider);
    r.Field("mode", &DualBarView::mode);
    r.Field("popupCount", &DualBarView::popupCount);
    r.Method("get_Mode", &DualBarView::get_Mode);
    r.Method("set_Mode", &DualBarView::set_Mode);
    r.Method("ApplyMode", &DualBarView::ApplyMode);
    r.Method("Show", &DualBarView::Show);
    r.Method("Animate", &DualBarView::Animate);
}
