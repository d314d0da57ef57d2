/*
 * Shows rewards in three windows through one shared kind of list. A window passes itself to its
 * RewardListView, which asks it for a parent transform, hides its pooled views and brings back as
 * many as there are rewards. Two windows ask by level id, which the list remembers for its cache
 * and for CollectUnlockIds; the reward popup passes a finished level's rewards directly. Buttons
 * are bound anew at each show and released on hiding, and choices go to the owner through
 * delegates, which may be unset.
 */
#include "game/ui/battle/RewardWindows.h"

#include "game/boot/profile/UnitColors.h"
#include "game/meta/Rewards.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/BattleReports.h"
#include "game/ui/battle/LevelCompleteWindow.h"
#include "game/ui/battle/ValueTable.h"
#include "game/ui/menu/CharacterSkinView.h"
#include "game/ui/menu/IndicatorWidgets.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/windows/ButtonListeners.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;

namespace
{
// Gives a window its own listener set, created on first need and emptied at each call. Showing a
// window twice therefore doesn't stack a second set of callbacks on its buttons. The reference
// parameter lets the new set be stored in the caller's field.
ButtonListeners* Fresh(ButtonListeners*& listeners)
{
    if (listeners == nullptr)
        listeners = Tarvik::New<ButtonListeners>();
    listeners->Clear();
    return listeners;
}
} // namespace

// ---- views ----

void RewardView::Set(RewardViewData* data)
{
    Tarvik::Ref<RewardViewData> shown(data);
    // The icon image may be absent, but the amount label is needed. The data's second value is not
    // displayed here.
    if (ZorvaEngine::Object::op_Implicit(icon))
        icon->set_sprite(shown->icon);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(amountText)->set_text(Tarvik::String::New(std::to_string(shown->amount)));
}

void RewardView::SetVisible(bool visible)
{
    get_gameObject()->SetActive(visible);
}

// The flag changes even when the wanted material is missing; the label then keeps the material it
// has. A view with a highlight material but no normal one would stay highlighted in looks after
// SetHighlighted(false).
void RewardView::SetHighlighted(bool value)
{
    highlighted = value;
    Zorva::Text::RGX_TextBase* label = Tarvik::Ref<Zorva::Text::RGX_TextBase>(amountText);
    ZorvaEngine::Material* material = value ? highlightMaterial : normalMaterial;
    if (ZorvaEngine::Object::op_Implicit(material))
        label->set_fontSharedMaterial(material);
}

void RewardListView::ShowForLevel(IRewardParent* window, int32_t id)
{
    // The null test matters as well as the id: levelId starts at 0, so a first request for level 0
    // would otherwise look already loaded. It also means that a loader that returned null is asked
    // again next time, while an empty list counts as loaded.
    if (id != levelId || level == nullptr)
    {
        levelId = id;
        // Without a loader no level's rewards are known: none are shown.
        level = levelLoader != nullptr ? levelLoader->Invoke(id) : nullptr;
    }
    // Null is passed on as it is; Show treats it as no rewards.
    Show(window, level);
}

// Rebuilds the display from scratch on each call. It leaves levelId alone, so CollectUnlockIds
// still answers for the level last given to ShowForLevel.
void RewardListView::Show(IRewardParent* window, Tarvik::List<ProfileReward*>* rewards)
{
    // Hiding comes first so that views left over from a longer list don't stay visible. With 5
    // pooled views and 3 rewards, views 0 to 2 come back below and views 3 and 4 stay hidden.
    HideAll();
    ZorvaEngine::Transform* parent = Tarvik::Ref<IRewardParent>(window)->get_RewardParent();
    const int32_t count = rewards != nullptr ? rewards->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        ProfileReward* reward = Tarvik::Ref<ProfileReward>((*rewards)[i]);
        auto* data = Tarvik::New<RewardViewData>();
        data->icon = reward->Icon();
        data->amount = reward->get_Amount();
        data->second = reward->Type();
        RewardView* view = GetView(i);
        ZorvaEngine::Transform* transform = view->get_transform();
        // Scale and position are set after the change of parent, so a view starts at the parent's
        // origin at scale 1 whatever its former place. This is done for reused views too, since
        // the parent comes from the window passed in.
        transform->SetParent(parent, true);
        transform->set_localScale(ZorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        transform->set_localPosition(ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        view->Set(data);
    }
}

// Adds at most one view per call, so index must not be greater than the pool's count. Show keeps
// to this by counting up from 0: with 2 views pooled, index 2 gives 2 < 3, one view is added, and
// it sits at index 2.
RewardView* RewardListView::GetView(int32_t index)
{
    if (pool->Count() < index + 1)
    {
        // The loaded prefab is kept in the field, so the resource is fetched once for as long as
        // the prefab exists.
        if (!ZorvaEngine::Object::op_Implicit(prefab))
        {
            auto* loaded =
                Tarvik::As<ZorvaEngine::GameObject>(ZorvaEngine::Resources::Load(Tarvik::String::New(kViewPath)));
            prefab = Tarvik::Ref<ZorvaEngine::GameObject>(loaded)->GetComponent<RewardView>();
        }
        pool->Add(Tarvik::Cast<RewardView>(ZorvaEngine::Object::Instantiate(Tarvik::Ref<RewardView>(prefab).Get())));
    }
    RewardView* view = Tarvik::Ref<RewardView>((*pool)[index]);
    // Reused views were hidden by HideAll, so the view is switched on here for both new and old
    // ones.
    view->SetVisible(true);
    return view;
}

// Also drops the highlight, so a view reused later starts with its normal look. This is why
// highlighting has to follow Show, not precede it.
void RewardListView::HideAll()
{
    SetAllHighlighted(false);
    for (RewardView* view : *pool)
        Tarvik::Ref<RewardView>(view)->SetVisible(false);
}

// Covers the whole pool, including hidden views; their highlight goes at the next HideAll.
void RewardListView::SetAllHighlighted(bool flag)
{
    for (RewardView* view : *pool)
        Tarvik::Ref<RewardView>(view)->SetHighlighted(flag);
}

// Answers for the level last passed to ShowForLevel, so that call has to come first. The result is
// a new list each time, and it is empty for a level that opens no colour.
Tarvik::List<int32_t>* RewardListView::CollectUnlockIds()
{
    auto* ids = Tarvik::New<Tarvik::List<int32_t>>();
    // Each row pairs a colour id with the level that opens it. The match is exact, so a later
    // level doesn't list the colour again; if both rows named the same level, both ids would be
    // returned.
    const int32_t opening[][2] = {{4, UnitColors::kFourthColourLevel}, {5, UnitColors::kFifthColourLevel}};
    for (const auto& colour : opening)
        if (colour[1] == levelId && !ids->Contains(colour[0]))
            ids->Add(colour[0]);
    return ids;
}

// ---- window 4 ----

void LevelStartPopup::OnBeforeShow(Tarvik::Object* argument)
{
    ButtonListeners* listeners = Fresh(m_Listeners);
    listeners->Add(playButton, EventCallback::Create<EventCallback>(this, &LevelStartPopup::OnContinue));
    listeners->Add(closeButton,
                   EventCallback::Create<EventCallback>(static_cast<WindowBase*>(this), &WindowBase::Back));
    listeners->Add(background, EventCallback::Create<EventCallback>(static_cast<WindowBase*>(this), &WindowBase::Back));
    // Kept in the field because OnContinue reads it when the play button is pressed.
    args = Tarvik::Cast<LevelStartArgs>(argument);
    Tarvik::Ref<LevelStartArgs> shown(args);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(titleText)->set_text(
        Zorva::Kits::LocalizationTable::Text(kTitleKey, shown->name));
    Tarvik::Ref<EnergyPriceLabel>(costLabel)->SetCost(shown->value);
    // Stars count from 1. With 2 earned, the tests are 2 >= 1, 2 >= 2 and 2 >= 3, so the first two
    // toggles are on and the third is off.
    int32_t i = 1;
    for (SpriteToggle* star : *Tarvik::Ref<Tarvik::List<SpriteToggle*>>(stars))
        Tarvik::Ref<SpriteToggle>(star)->SetOn(shown->stars >= i++);
    Tarvik::Ref<RewardListView>(rewardList)->ShowForLevel(this, shown->levelId);
    // Has to follow ShowForLevel, which stores the level id this reads. Asked earlier, it would
    // give the unlocks of the level shown before.
    Tarvik::List<int32_t>* unlock = rewardList->CollectUnlockIds();
    if (portraits != nullptr)
        for (CharacterSkinView* portrait : *portraits)
        {
            Tarvik::Ref<CharacterSkinView> view(portrait);
            const int32_t skin = view->get_Skin();
            // Portraits that aren't unlocked are set as well, so one shown for an earlier level is
            // hidden again. The comparison with 1 is exact: a factor of 1.25 passes true, a factor
            // of 1 passes false.
            view->SetVisible(unlock->Contains(skin),
                             Tarvik::Ref<ValueTable>(valueTable)->GetFactor(ValueTable::kFactorKind, skin) != 1.0f);
        }
    // The list is enabled with the popup as well; it binds its slots once however often it is enabled.
    if (ZorvaEngine::Object::op_Implicit(itemSlots))
        itemSlots->OnEnable();
}

// Undoes what showing set up. The set is null if the popup hides before its first show, so it is
// checked.
void LevelStartPopup::OnHiding()
{
    if (m_Listeners != nullptr)
        m_Listeners->Clear();
    if (ZorvaEngine::Object::op_Implicit(itemSlots))
        itemSlots->OnDisable();
}

// Without a listener for the request, nothing happens and no request is made. The popup doesn't
// hide itself here; that is left to whoever handles the request.
void LevelStartPopup::OnContinue()
{
    if (PlayRequested == nullptr)
        return;
    Tarvik::Ref<LevelStartArgs> shown(args);
    // A separate object carries just the level, chapter and value. The star count and name serve
    // the display and stay behind.
    auto* request = Tarvik::New<LevelStartRequest>();
    request->levelId = shown->levelId;
    request->chapter = shown->chapter;
    request->value = shown->value;
    PlayRequested->Invoke(request);
}

// ---- window 7 ----

void LevelRewardsWindow::OnBeforeShow(Tarvik::Object* argument)
{
    // Unboxing comes before the button is bound, so a wrong argument fails before this showing
    // changes any listener or reward view.
    const int32_t level = Tarvik::Unbox<int32_t>(argument);
    Fresh(m_Listeners)->Add(playButton, EventCallback::Create<EventCallback>(this, &LevelRewardsWindow::OnPlayClick));
    Tarvik::Ref<RewardListView>(rewardList)->ShowForLevel(this, level);
}

void LevelRewardsWindow::OnHiding()
{
    if (m_Listeners != nullptr)
        m_Listeners->Clear();
}

// Runs the opener's action if there is one. The window doesn't close itself here.
void LevelRewardsWindow::OnPlayClick()
{
    if (onPlay != nullptr)
        onPlay->Invoke();
}

void RewardPopup::OnBeforeShow(Tarvik::Object* argument)
{
    GameAudioManager::StopAll(GameAudioManager::kMusic);
    ButtonListeners* listeners = Fresh(m_Listeners);
    listeners->Add(claimButton, EventCallback::Create<EventCallback>(this, &RewardPopup::OnClaim));
    listeners->Add(closeButton, EventCallback::Create<EventCallback>(this, &RewardPopup::OnClose));
    listeners->Add(background, EventCallback::Create<EventCallback>(this, &RewardPopup::OnClose));
    LevelResult* record = Tarvik::Ref<LevelResult>(Tarvik::Cast<LevelResult>(argument));
    // The prefix ends in a space, so a name of 3 reads "Level 3".
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(titleText)->set_text(
        Tarvik::String::Concat(Tarvik::String::New(kTitlePrefix), record->Name));
    Tarvik::Ref<EnergyPriceLabel>(energyLabel)->SetCost(record->Amount);
    Tarvik::Ref<RewardListView> list(rewardList);
    // The result brings its own rewards, so the list's level loader and cache are not used.
    list->Show(this, record->Rewards);
    // Has to come after Show, which clears the highlight through HideAll.
    list->SetAllHighlighted(true);
    // Sent at the end of the setup on each showing, so opening the popup twice reports twice.
    BattleReports::Send([](ClientState* state) { state->ReportRewardShown(); });
}

void RewardPopup::OnHiding()
{
    if (m_Listeners != nullptr)
        m_Listeners->Clear();
}

void RewardPopup::OnClaim()
{
    if (Claimed != nullptr)
        Claimed->Invoke();
}

// Shared by the close button and the background. Closed is raised before Hide, so its listeners
// run before the popup is told to hide; the popup hides even when nobody listens.
void RewardPopup::OnClose()
{
    if (Closed != nullptr)
        Closed->Invoke();
    Hide();
}
} // namespace Game

using namespace Game;

// The one method RewardListView needs from a window. The three windows below list this interface
// in their own registrations.
TARVIK_REGISTER(IRewardParent, kGameImage, "Game", "IRewardParent")
{
    r.Method("get_RewardParent", &IRewardParent::get_RewardParent);
}

TARVIK_REGISTER(RewardViewData, kGameImage, "Game", "RewardViewData")
{
    r.Constructor<>();
    r.Field("icon", &RewardViewData::icon);
    r.Field("amount", &RewardViewData::amount);
    r.Field("second", &RewardViewData::second);
}

TARVIK_REGISTER(RewardView, kGameImage, "Game", "RewardView")
{
    r.Field("icon", &RewardView::icon);
    r.Field("amountText", &RewardView::amountText);
    r.Field("highlightMaterial", &RewardView::highlightMaterial);
    r.Field("normalMaterial", &RewardView::normalMaterial);
    r.Field("highlighted", &RewardView::highlighted);
    r.Method("Set", &RewardView::Set);
    r.Method("SetVisible", &RewardView::SetVisible);
    r.Method("SetHighlighted", &RewardView::SetHighlighted);
}

// The pool and the cached level are listed beside the loader and prefab. Code that sets level
// directly should set levelId with it, because ShowForLevel trusts the pair when the id matches.
TARVIK_REGISTER(RewardListView, kGameImage, "Game", "RewardListView")
{
    r.Constructor<>();
    r.Field("pool", &RewardListView::pool);
    r.Field("levelLoader", &RewardListView::levelLoader);
    r.Field("level", &RewardListView::level);
    r.Field("levelId", &RewardListView::levelId);
    r.Field("prefab", &RewardListView::prefab);
    r.Method("ShowForLevel", &RewardListView::ShowForLevel);
    r.Method("Show", &RewardListView::Show);
    r.Method("GetView", &RewardListView::GetView);
    r.Method("HideAll", &RewardListView::HideAll);
    r.Method("CollectUnlockIds", &RewardListView::CollectUnlockIds);
    r.Method("SetAllHighlighted", &RewardListView::SetAllHighlighted);
}

// Carries the input of the start popup. Its name is an object, not a string, because it is passed
// as the argument of the localized title.
TARVIK_REGISTER(LevelStartArgs, kGameImage, "Game", "LevelStartArgs")
{
    r.Constructor<>();
    r.Field("levelId", &LevelStartArgs::levelId);
    r.Field("chapter", &LevelStartArgs::chapter);
    r.Field("value", &LevelStartArgs::value);
    r.Field("stars", &LevelStartArgs::stars);
    r.Field("name", &LevelStartArgs::name);
}

TARVIK_REGISTER(LevelStartRequest, kGameImage, "Game", "LevelStartRequest")
{
    r.Constructor<>();
    r.Field("levelId", &LevelStartRequest::levelId);
    r.Field("chapter", &LevelStartRequest::chapter);
    r.Field("value", &LevelStartRequest::value);
}

// OnContinue is listed, but the show and hide overrides and the private listener set are not.
TARVIK_REGISTER(LevelStartPopup, kGameImage, "Game", "LevelStartPopup")
{
    r.Implements<IRewardParent>();
    r.Field("PlayRequested", &LevelStartPopup::PlayRequested);
    r.Field("valueTable", &LevelStartPopup::valueTable);
    r.Field("rewardList", &LevelStartPopup::rewardList);
    r.Field("stars", &LevelStartPopup::stars);
    r.Field("playButton", &LevelStartPopup::playButton);
    r.Field("closeButton", &LevelStartPopup::closeButton);
    r.Field("titleText", &LevelStartPopup::titleText);
    r.Field("costLabel", &LevelStartPopup::costLabel);
    r.Field("rewardParent", &LevelStartPopup::rewardParent);
    r.Field("itemSlots", &LevelStartPopup::itemSlots);
    r.Field("portraits", &LevelStartPopup::portraits);
    r.Field("args", &LevelStartPopup::args);
    r.Method("get_Id", &LevelStartPopup::get_Id);
    r.Method("get_RewardParent", &LevelStartPopup::get_RewardParent);
    r.Method("OnContinue", &LevelStartPopup::OnContinue);
}

// Both sound getters are listed; they return null for this window.
TARVIK_REGISTER(LevelRewardsWindow, kGameImage, "Game", "LevelRewardsWindow")
{
    r.Implements<IRewardParent>();
    r.Field("onPlay", &LevelRewardsWindow::onPlay);
    r.Field("rewardList", &LevelRewardsWindow::rewardList);
    r.Field("linkedObject", &LevelRewardsWindow::linkedObject);
    r.Field("playButton", &LevelRewardsWindow::playButton);
    r.Field("rewardParent", &LevelRewardsWindow::rewardParent);
    r.Method("get_Id", &LevelRewardsWindow::get_Id);
    r.Method("get_ShowSound", &LevelRewardsWindow::get_ShowSound);
    r.Method("get_HideSound", &LevelRewardsWindow::get_HideSound);
    r.Method("get_RewardParent", &LevelRewardsWindow::get_RewardParent);
    r.Method("get_LinkedObject", &LevelRewardsWindow::get_LinkedObject);
    r.Method("OnPlayClick", &LevelRewardsWindow::OnPlayClick);
}

// Claimed and Closed appear as fields and also as add and remove pairs. The pairs suit several
// listeners, since assigning the field replaces those already there.
TARVIK_REGISTER(RewardPopup, kGameImage, "Game", "RewardPopup")
{
    r.Implements<IRewardParent>();
    r.Field("Claimed", &RewardPopup::Claimed);
    r.Field("Closed", &RewardPopup::Closed);
    r.Field("titleText", &RewardPopup::titleText);
    r.Field("energyLabel", &RewardPopup::energyLabel);
    r.Field("claimButton", &RewardPopup::claimButton);
    r.Field("closeButton", &RewardPopup::closeButton);
    r.Field("rewardParent", &RewardPopup::rewardParent);
    r.Field("rewardList", &RewardPopup::rewardList);
    r.Method("get_Id", &RewardPopup::get_Id);
    r.Method("get_RewardParent", &RewardPopup::get_RewardParent);
    r.Method("add_Claimed", &RewardPopup::add_Claimed);
    r.Method("remove_Claimed", &RewardPopup::remove_Claimed);
    r.Method("add_Closed", &RewardPopup::add_Closed);
    r.Method("remove_Closed", &RewardPopup::remove_Closed);
    r.Method("OnClaim", &RewardPopup::OnClaim);
    r.Method("OnClose", &RewardPopup::OnClose);
}
