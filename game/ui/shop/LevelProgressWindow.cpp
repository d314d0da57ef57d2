/*
 * Runs an experience bar from its starting range through an animated gain to either closing or a
 * level-up. SetProgress has to set the range first, because the fill starts at the slider's
 * current value and is clamped to its limits. ShowRoutine then starts the tween and waits on a
 * lock counter that OnFillComplete releases, whether the tween ends by itself or a tap cuts it
 * short. The completed flag, settled before that release, decides which way the routine goes on.
 */
#include "game/ui/shop/LevelProgressWindow.h"

#include "game/boot/NumberText.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/shop/RewardWindows.h"
#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "game/util/tweens/TweenShortcuts.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Tweening/Tween.h"

#include "ScriptAPI/Core/GameObject.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;
using ZorvaEngine::UI::Slider;

// With current 1200, max 2000 and min 1000 the bar runs from 1000 to 2000 and stands at 1200.
// Reaching the maximum exactly already counts as completed.
void LevelProgressWindow::SetProgress(int64_t current, int64_t max, int64_t min)
{
    Tarvik::Ref<Slider> bar(slider);
    // The limits go in before the value, since a slider holds its value within the limits it has
    // at that moment.
    bar->set_minValue(float(min));
    bar->set_maxValue(float(max));
    bar->set_value(float(current));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(currentText)->set_text(NumberText::GroupedLong(current));
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(maxText)->set_text(NumberText::GroupedLong(max));
    SetCompleted(current >= max);
}

// Hiding the button also means that a full bar cannot be tapped away; the window then closes
// through the claimed reward.
void LevelProgressWindow::SetCompleted(bool complete)
{
    completed = complete;
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<Button>(button)->get_gameObject())->SetActive(!complete);
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<ZorvaEngine::Component>(marker)->get_gameObject())
        ->SetActive(!complete);
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<Zorva::Text::RGX_TextBase>(currentText)->get_gameObject())
        ->SetActive(!complete);
}

void LevelProgressWindow::OnBeforeShow(Tarvik::Object* value)
{
    // The routine is not awaited, so showing the window does not wait for the fill.
    ShowRoutine(value);
}

Tarvik::Async<> LevelProgressWindow::ShowRoutine(Tarvik::Object* value)
{
    args = Tarvik::As<LevelProgressArgs>(value);
    // Without arguments of the right type there is no gain to play, and neither the button nor the
    // reward window is listened to.
    if (args == nullptr)
        co_return;
    rewardWindow = Tarvik::Cast<RewardRevealWindow>(
        Tarvik::Ref<KeyedObjectMap>(registry)->GetObject(WindowIds::kRewardRevealWindow));
    AvatarEntry* avatar = nullptr;
    // The first entry with the wanted id wins; later duplicates are passed over.
    for (AvatarEntry* entry : *Tarvik::Ref<Tarvik::List<AvatarEntry*>>(Tarvik::Ref<AvatarCatalogue>(avatars)->Entries))
        if (avatar == nullptr && entry->Id == args->AvatarId)
            avatar = entry;
    Tarvik::Ref<ZorvaEngine::UI::Image>(avatarImage)->set_sprite(Tarvik::Ref<AvatarEntry>(avatar)->Sprite);
    // Both handlers are made together on the first showing and reused, so one null check covers
    // the pair and OnHiding can remove the same objects.
    if (m_ClaimedHandler == nullptr)
    {
        m_ClaimedHandler = Tarvik::Action<int32_t, int32_t>::Create(this, &LevelProgressWindow::OnRewardClaimed);
        m_ButtonCall = EventCallback::Create<EventCallback>(this, &LevelProgressWindow::OnButtonClicked);
    }
    rewardWindow->add_Claimed(m_ClaimedHandler);
    Tarvik::Ref<Button>(button)->get_onClick()->AddListener(m_ButtonCall);
    LockCounter* fill = StartFill();
    // Resumes once OnFillComplete has released the counter; the pause after it leaves the final
    // amount on screen for a moment.
    co_await fill->get_Notifier();
    co_await Tarvik::Task::Delay(kAfterFillMilliseconds);
    // A completed bar does not hide here: the window stays until OnRewardClaimed closes it.
    if (completed)
        Tarvik::Ref<ProgressTracker>(levelService)->LevelUp();
    else
        Hide();
}

// Each fill gets a fresh counter, acquired before the tween starts so that the release in
// OnFillComplete has a matching hold.
LockCounter* LevelProgressWindow::StartFill()
{
    filling = true;
    counter = Tarvik::New<LockCounter>()->Acquire();
    Tarvik::Ref<Slider> bar(slider);
    const float v = bar->get_value();
    // From 1200 in a range of 1000 to 2000, a gain of 300 aims at 1500, while a gain of 900 would
    // give 2100 and is cut to 2000. Points beyond the maximum are not shown on this bar.
    target = std::clamp(v + float(args->Gain), bar->get_minValue(), bar->get_maxValue());
    fillTween = UiTweens::TweenValue(bar, target, kFillSeconds, false)
                    ->SetEase(kLinear)
                    ->OnUpdate(Tarvik::Action<>::Create(this, &LevelProgressWindow::OnFillUpdate))
                    ->OnComplete(Tarvik::Action<>::Create(this, &LevelProgressWindow::OnFillComplete));
    return counter;
}

// The cast drops the fraction, so 1234.9 is shown as 1,234 or its local form while the bar moves.
void LevelProgressWindow::OnFillUpdate()
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(currentText)
        ->set_text(NumberText::Grouped(static_cast<int32_t>(Tarvik::Ref<Slider>(slider)->get_value())));
}

// The common end of a finished and a skipped fill.
void LevelProgressWindow::OnFillComplete()
{
    Tarvik::Ref<Slider> bar(slider);
    // Setting the target outright matters after a skip, when the tween has stopped part of the
    // way.
    bar->set_value(target);
    // The target was clamped to the maximum, so a full bar meets it exactly. A bar that was
    // already completed needs no second switch.
    if (bar->get_value() >= bar->get_maxValue() && !completed)
        SetCompleted(true);
    filling = false;
    // Released last, because the waiting routine reads completed as soon as it goes on.
    Tarvik::Ref<LockCounter>(counter)->Release();
}

// The first tap during the fill only skips to its end; a tap when nothing is filling closes the
// window.
void LevelProgressWindow::OnButtonClicked()
{
    if (filling)
    {
        // The tween is stopped first so that it cannot move the bar after the target is set; the
        // ending is then run by hand.
        Tarvik::Ref<Zorva::Kits::Tween>(fillTween)->Kill(false);
        OnFillComplete();
        return;
    }
    Hide();
}

void LevelProgressWindow::OnRewardClaimed(int32_t, int32_t)
{
    Hide();
}

// The checks cover a showing that ended early for lack of arguments, when the callback or the
// reward window may never have been set. Removing both listeners keeps a later showing from
// reacting twice to one tap or claim.
void LevelProgressWindow::OnHiding()
{
    if (m_ButtonCall != nullptr && ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->RemoveListener(m_ButtonCall);
    if (ZorvaEngine::Object::op_Implicit(rewardWindow))
        rewardWindow->remove_Claimed(m_ClaimedHandler);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(LevelProgressArgs, kGameImage, "Game", "LevelProgressArgs")
{
    r.Constructor<>();
    r.Field("Gain", &LevelProgressArgs::Gain);
    r.Field("LevelUp", &LevelProgressArgs::LevelUp);
    r.Field("AvatarId", &LevelProgressArgs::AvatarId);
    r.Method("SetGain", &LevelProgressArgs::SetGain);
    r.Method("SetLevelUp", &LevelProgressArgs::SetLevelUp);
    r.Method("SetAvatarId", &LevelProgressArgs::SetAvatarId);
}

TARVIK_REGISTER(AvatarEntry, kGameImage, "Game", "AvatarEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Id", &AvatarEntry::Id);
    r.Field("Sprite", &AvatarEntry::Sprite);
}

TARVIK_REGISTER(AvatarCatalogue, kGameImage, "Game", "AvatarCatalogue")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Entries", &AvatarCatalogue::Entries);
}

// Only the scene references and the injected service are registered as fields; working state such
// as args, counter and target is not.
TARVIK_REGISTER(LevelProgressWindow, kGameImage, "Game", "LevelProgressWindow")
{
    r.Constructor<>();
    r.Field("avatars", &LevelProgressWindow::avatars);
    r.Field("slider", &LevelProgressWindow::slider);
    r.Field("marker", &LevelProgressWindow::marker);
    r.Field("maxText", &LevelProgressWindow::maxText);
    r.Field("currentText", &LevelProgressWindow::currentText);
    r.Field("button", &LevelProgressWindow::button);
    r.Field("avatarImage", &LevelProgressWindow::avatarImage);
    Zorva::Kits::InjectField(r, "levelService", &LevelProgressWindow::levelService);
    r.Method("get_Id", &LevelProgressWindow::get_Id);
    r.Method("get_Bound", &LevelProgressWindow::get_Bound);
    r.Method("set_Bound", &LevelProgressWindow::set_Bound);
    r.Method("SetProgress", &LevelProgressWindow::SetProgress);
    r.Method("SetCompleted", &LevelProgressWindow::SetCompleted);
    r.Method("OnButtonClicked", &LevelProgressWindow::OnButtonClicked);
    r.Method("OnFillUpdate", &LevelProgressWindow::OnFillUpdate);
    r.Method("OnFillComplete", &LevelProgressWindow::OnFillComplete);
}
