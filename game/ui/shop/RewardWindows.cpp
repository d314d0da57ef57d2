/*
 * Fills two reward windows from a RewardArgs and passes the claim press on to their listeners.
 * Showing stores the args, lays out the rows from AppendExtras and hooks the claim button; hiding
 * unhooks it, and a press reads the stored args to raise Claimed. In the reveal window the button
 * starts at zero scale and grows once the count skeleton's opening completes, by way of
 * OnOpenAnimationComplete and PopInClaimButton. The steps of that window's OnBeforeShow depend on
 * their order, since skin names must be set before the skeletons initialise.
 */
#include "game/ui/shop/RewardWindows.h"

#include "game/ui/shop/RewardArgs.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Graphic.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using Zorva::Kits::Skeletons::SkeletonGraphic;
using Zorva::Kits::Skeletons::TrackEntry;
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

// The range is tested first because a plain array read checks nothing. Index 2 gives a new string
// "gold"; index 5 throws.
Tarvik::String* SkinNames::Get(int32_t index)
{
    if (index < 0 || index >= kCount)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("index");
    return Tarvik::String::New(kNames[index]);
}

RewardRevealWindow::RewardRevealWindow()
    : itemViews(Tarvik::New<Tarvik::List<RewardItemView*>>()), colours(Tarvik::New<Tarvik::List<ZorvaEngine::Color>>()),
      openAnimation(Tarvik::String::New(kOpenAnimation)), idleAnimation(Tarvik::String::New(kIdleAnimation))
{
}

void RewardRevealWindow::OnBeforeShow(Tarvik::Object* value)
{
    // A show without a value clears args and stops here, before the button is hooked or Opened is
    // raised.
    if (value == nullptr)
    {
        args = nullptr;
        return;
    }
    args = Tarvik::Cast<RewardArgs>(value);
    Tarvik::Ref<ZorvaEngine::UI::Graphic>(tintTarget)->set_color((*colours)[args->ColorIndex]);
    // Must precede the PlayOpenThenIdle calls: the name is stored now and takes effect when the
    // skeletons initialise.
    SetSkin(SkinNames::Get(args->SkinIndex));
    // Hides views left over from an earlier show. The loop below sets up the first n of them, so
    // itemViews needs at least n entries.
    SetItemsShown(false);
    Tarvik::Ref<Tarvik::List<RewardItem*>> items(args->AppendExtras());
    const int32_t n = items->Count();
    for (int32_t i = 0; i < n; ++i)
        Tarvik::Ref<RewardItemView>((*itemViews)[i])->Setup((*items)[i], true);

    Tarvik::Ref<Button> button(claimButton);
    // The animator stays off while PopInClaimButton writes the scale, so that the two don't both
    // drive the button.
    SetClaimAnimatorEnabled(false);
    Tarvik::Ref<ZorvaEngine::Transform>(button->get_transform())->set_localScale(ZorvaEngine::Vector3(0, 0, 0));
    // The callback is created once and kept, because OnHiding has to remove the same one that is
    // added here.
    if (m_ClaimCall == nullptr)
        m_ClaimCall = EventCallback::Create<EventCallback>(this, &RewardRevealWindow::OnClaimClicked);
    button->get_onClick()->AddListener(m_ClaimCall);

    // Overwrite is true so that a skeleton initialised on an earlier show is built again with the
    // new skin.
    PlayOpenThenIdle(skinnedGraphicA, true, openAnimation, idleAnimation);
    PlayOpenThenIdle(skinnedGraphicB, true, openAnimation, idleAnimation);
    const std::string count = std::to_string(n);
    // With the default names and three rows the clips are "open3" and "idle3", so the count
    // skeleton needs a pair for each row count in use.
    Tarvik::String* countOpen = Tarvik::String::New(openAnimation->ToUtf8() + count);
    Tarvik::String* countIdle = Tarvik::String::New(idleAnimation->ToUtf8() + count);
    Tarvik::Ref<SkeletonGraphic> counter(countGraphic);
    // SetSkin doesn't touch this skeleton, so no rebuild is asked for.
    counter->Initialize(false);
    Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState> state(counter->get_AnimationState());
    TrackEntry* opening = state->SetAnimation(0, countOpen, false);
    if (m_OpenedHandler == nullptr)
        m_OpenedHandler = Tarvik::Action<TrackEntry*>::Create(this, &RewardRevealWindow::OnOpenAnimationComplete);
    // The handler sits on the opening's own entry rather than on the whole state, so the loops of
    // the idle don't start the pop again.
    opening->add_Complete(m_OpenedHandler);
    state->AddAnimation(0, countIdle, true, 0.0f);
    if (Opened != nullptr)
        Opened->Invoke();
}

void RewardRevealWindow::PlayOpenThenIdle(SkeletonGraphic* graphic, bool overwrite, Tarvik::String* open,
                                          Tarvik::String* idle)
{
    Tarvik::Ref<SkeletonGraphic> skeleton(graphic);
    skeleton->Initialize(overwrite);
    // Fetched after Initialize, as a rebuild can replace the animation state.
    Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState> state(skeleton->get_AnimationState());
    state->SetAnimation(0, open, false);
    // Queued on the same track, so the idle follows the opening instead of cutting it off.
    state->AddAnimation(0, idle, true, 0.0f);
}

void RewardRevealWindow::SetClaimAnimatorEnabled(bool enabled)
{
    // A button without an animator only scales.
    auto* animator = Tarvik::Ref<Button>(claimButton)->GetComponent<ZorvaEngine::Animator>();
    if (ZorvaEngine::Object::op_Implicit(animator))
        animator->set_enabled(enabled);
}

void RewardRevealWindow::OnHiding()
{
    // Balances the AddListener of OnBeforeShow; otherwise a second show would make one press raise
    // Claimed twice. The button is tested because it may already be destroyed.
    if (m_ClaimCall != nullptr && ZorvaEngine::Object::op_Implicit(claimButton))
        claimButton->get_onClick()->RemoveListener(m_ClaimCall);
}

void RewardRevealWindow::OnClaimClicked()
{
    if (Claimed != nullptr)
        Claimed->Invoke(Tarvik::Ref<RewardArgs>(args)->SourceId, args->Source);
    if (Second != nullptr)
        Second->Invoke(Tarvik::Ref<RewardArgs>(args)->SourceId);
    Hide();
}

void RewardRevealWindow::SetItemsShown(bool shown)
{
    for (int32_t i = 0; i < itemViews->Count(); ++i)
        Tarvik::Ref<RewardItemView>((*itemViews)[i])->SetShown(shown);
}

void RewardRevealWindow::SetSkin(Tarvik::String* skin)
{
    Tarvik::Ref<SkeletonGraphic>(skinnedGraphicB)->initialSkinName = skin;
    Tarvik::Ref<SkeletonGraphic>(skinnedGraphicA)->initialSkinName = skin;
}

void RewardRevealWindow::OnOpenAnimationComplete(TrackEntry*)
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(PopInClaimButton()));
}

// Each pass adds 0.05 to the scale, so growing from 0 to 1 takes about 20 frames, a third of a
// second at 60 frames a second. The time limit matters at low rates: at 10 frames a second it ends
// the loop after about ten steps, near scale 0.5.
Tarvik::Enumerator RewardRevealWindow::PopInClaimButton()
{
    float t = 0.0f;
    for (;;)
    {
        ZorvaEngine::Transform* button = Tarvik::Ref<Button>(claimButton)->get_transform();
        const ZorvaEngine::Vector3 scale = button->get_localScale();
        // Testing x is enough, since the three axes start at zero and grow by the same step.
        if (t >= kPopSeconds || scale.x >= 1.0f)
            break;
        t += ZorvaEngine::Time::get_deltaTime();
        button->set_localScale(ZorvaEngine::Vector3(scale.x + kPopStep, scale.y + kPopStep, scale.z + kPopStep));
        co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    }
    SetClaimAnimatorEnabled(true);
}

ItemRewardWindow::ItemRewardWindow() : rows(Tarvik::New<Tarvik::List<RewardItemView*>>()) {}

// Both OnBeforeShow overloads come through here, and m_Listening keeps the button at one listener
// however many of them run for a show.
void ItemRewardWindow::ListenToClaim()
{
    if (m_Listening)
        return;
    if (m_ClaimCall == nullptr)
        m_ClaimCall = EventCallback::Create<EventCallback>(this, &ItemRewardWindow::Claim);
    Tarvik::Ref<Button>(claimButton)->get_onClick()->AddListener(m_ClaimCall);
    m_Listening = true;
}

void ItemRewardWindow::OnBeforeShow()
{
    ListenToClaim();
}

void ItemRewardWindow::OnBeforeShow(Tarvik::Object* value)
{
    Tarvik::Ref<RewardArgs> shown(Tarvik::Cast<RewardArgs>(value));
    args = shown;
    ListenToClaim();
    Tarvik::Ref<Tarvik::List<RewardItem*>> items(shown->AppendExtras());
    const int32_t count = items->Count();
    const int32_t rowCount = rows->Count();
    // Walks the rows, not the items, so that rows beyond the reward's count are hidden rather than
    // left with old content.
    for (int32_t i = 0; i < rowCount; ++i)
    {
        Tarvik::Ref<RewardItemView> row((*rows)[i]);
        if (i < count)
            row->Setup((*items)[i], true);
        else
            row->SetShown(false);
    }
    if (count < kSplitRows)
        return;
    // One more than the number of spare rows, so c / 2 below is half the spare rows, rounded up.
    // With 10 rows and 7 items c is 4 and two items move; with no spare row c is 1 and nothing
    // moves.
    const int32_t c = rowCount + 1 - count;
    if (c < 2)
        return;
    // In that example items 5 and 4 go to rows 9 and 8, and rows 5 and 4 are hidden. The targets
    // are rows the first loop hid, so no item is overwritten.
    for (int32_t j = 0; j < c / 2; ++j)
    {
        Tarvik::Ref<RewardItemView>((*rows)[rowCount - 1 - j])->Setup((*items)[kGapRow - j], true);
        Tarvik::Ref<RewardItemView>((*rows)[kGapRow - j])->SetShown(false);
    }
}

void ItemRewardWindow::OnHiding()
{
    if (m_Listening && ZorvaEngine::Object::op_Implicit(claimButton))
        claimButton->get_onClick()->RemoveListener(m_ClaimCall);
    // Cleared even when the button is gone, so that the next show hooks up again.
    m_Listening = false;
}

void ItemRewardWindow::Claim()
{
    // OnHiding leaves args alone, so the values for Claimed can still be read after this.
    Hide();
    if (Claimed != nullptr)
        Claimed->Invoke(Tarvik::Ref<RewardArgs>(args)->SourceId, args->Source);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(SkinNames, kGameImage, "Game", "SkinNames")
{
    r.Method("Get", &SkinNames::Get);
}

// The delegate fields are not registered; by name, handlers are attached through the add_ and
// remove_ methods.
TARVIK_REGISTER(RewardRevealWindow, kGameImage, "Game", "RewardRevealWindow")
{
    r.Constructor<>();
    r.Implements<IQuestScreenEvents>();
    r.Implements<IQuestScreenValues>();
    r.Field("skinnedGraphicA", &RewardRevealWindow::skinnedGraphicA);
    r.Field("countGraphic", &RewardRevealWindow::countGraphic);
    r.Field("skinnedGraphicB", &RewardRevealWindow::skinnedGraphicB);
    r.Field("claimButton", &RewardRevealWindow::claimButton);
    r.Field("tintTarget", &RewardRevealWindow::tintTarget);
    r.Field("itemViews", &RewardRevealWindow::itemViews);
    r.Field("colours", &RewardRevealWindow::colours);
    r.Field("args", &RewardRevealWindow::args);
    r.Field("openAnimation", &RewardRevealWindow::openAnimation);
    r.Field("idleAnimation", &RewardRevealWindow::idleAnimation);
    r.Method("get_Id", &RewardRevealWindow::get_Id);
    r.Method("add_Opened", &RewardRevealWindow::add_Opened);
    r.Method("remove_Opened", &RewardRevealWindow::remove_Opened);
    r.Method("add_Claimed", &RewardRevealWindow::add_Claimed);
    r.Method("remove_Claimed", &RewardRevealWindow::remove_Claimed);
    r.Method("add_Second", &RewardRevealWindow::add_Second);
    r.Method("remove_Second", &RewardRevealWindow::remove_Second);
    r.Method("OnClaimClicked", &RewardRevealWindow::OnClaimClicked);
    r.Method("SetItemsShown", &RewardRevealWindow::SetItemsShown);
    r.Method("SetSkin", &RewardRevealWindow::SetSkin);
}

TARVIK_REGISTER(ItemRewardWindow, kGameImage, "Game", "ItemRewardWindow")
{
    r.Constructor<>();
    r.Field("args", &ItemRewardWindow::args);
    r.Field("claimButton", &ItemRewardWindow::claimButton);
    r.Field("rows", &ItemRewardWindow::rows);
    r.Method("get_Id", &ItemRewardWindow::get_Id);
    r.Method("add_Claimed", &ItemRewardWindow::add_Claimed);
    r.Method("remove_Claimed", &ItemRewardWindow::remove_Claimed);
    r.Method("Claim", &ItemRewardWindow::Claim);
}
