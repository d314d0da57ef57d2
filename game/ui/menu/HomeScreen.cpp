/*
 * Runs the home screen: three tabs, the play button, the badges and markers, the event button and
 * the featured character's card. Enabling attaches the handlers for buttons, tabs and services,
 * and disabling detaches them; showing and hiding look after the energy display, the event
 * button's listener and the card's clock. The current tab is the shared state: SelectTab changes
 * it, and the play button, the badge, the gift marker and the card's place are worked out from it.
 * Services known only by interface may be absent, so they are tested at each use.
 */
#include "game/ui/menu/HomeScreen.h"

#include "game/boot/EnergyBarView.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/menu/FeaturedCharacterCard.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/menu/TabButton.h"
#include "game/ui/shop/RewardService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::Events::EventCallbackOf;
using ZorvaEngine::UI::Button;

namespace
{
// An event without subscribers is a null delegate, and raising it does nothing.
void Raise(Tarvik::Action<>* event)
{
    if (event != nullptr)
        event->Invoke();
}

GameObject* ObjectOf(ZorvaEngine::Component* component)
{
    return Tarvik::Ref<ZorvaEngine::Component>(component)->get_gameObject();
}
} // namespace

// The field holds a plain object because the service is bound by its interface. Callers have to
// handle null, which is what they get while no launcher is bound.
ILevelLauncher* HomeScreen::Launcher()
{
    return Tarvik::As<ILevelLauncher>(levelLauncher);
}

IEventService* HomeScreen::Events()
{
    return Tarvik::As<IEventService>(eventService);
}

// Both the feature flag and the service have to agree. The answer is worked out on each call and
// not stored.
bool HomeScreen::ShowsEvent()
{
    IEventService* events = Events();
    return FeatureFlags::FirstFeatureEnabled() && events != nullptr && events->get_Enabled();
}

// Called on enable and again before each show, so a service that is bound between the two is still
// picked up.
void HomeScreen::ResolveServices()
{
    ResolveOnce(energyService);
    ResolveOnce(rewardService);
    ResolveOnce(comicsService);
    ResolveOnce(notificationPlanner);
    ResolveOnce(profile);
    // These are bound by their interfaces: the loading flow provides them, a test its own.
    if (!Zorva::Kits::ProjectContext::HasInstance())
        return;
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // Takes the field by reference and fills it only while it is null, so a service set earlier
    // stays. Asking HasBinding first leaves the field null when nothing is bound.
    const auto resolve = [container](Tarvik::Object*& field, Tarvik::SystemType* type)
    {
        if (field == nullptr && container->HasBinding(type))
            field = container->Resolve(type);
    };
    resolve(levelLauncher, Tarvik::TypeOf<ILevelLauncher>());
    resolve(eventService, Tarvik::TypeOf<IEventService>());
    resolve(debugSwitch, Tarvik::TypeOf<IDebugSwitch>());
}

void HomeScreen::OpenTab(int32_t index)
{
    TabButton* tabs[] = {tab0, tab1, tab2};
    // An index outside 0 to 2 is ignored. A valid one goes through the tab button instead of
    // straight to SelectTab.
    if (index >= 0 && index < 3)
        Tarvik::Ref<TabButton>(tabs[index])->RaiseClicked();
}

void HomeScreen::SetThirdTabLocked(bool locked)
{
    Tarvik::Ref<TabButton>(tab2)->set_Locked(locked);
}

void HomeScreen::OnEnable()
{
    ResolveServices();
    // All the delegates are made together on the first enable, so this one stands for the rest;
    // OnDisable makes the same test. They are reused on later enables because removing a listener
    // needs the delegate that was added.
    if (m_ActionCall == nullptr)
    {
        m_ActionCall = EventCallback::Create<EventCallback>(this, &HomeScreen::OnActionButton);
        m_PlayCall = EventCallback::Create<EventCallback>(this, &HomeScreen::OnPlayButton);
        m_FirstTabHandler = Tarvik::Action<bool>::Create(this, &HomeScreen::OnFirstTab);
        m_SecondTabHandler = Tarvik::Action<bool>::Create(this, &HomeScreen::OnSecondTab);
        m_ThirdTabHandler = Tarvik::Action<bool>::Create(this, &HomeScreen::OnThirdTab);
        m_CanPlayHandler = Tarvik::Action<bool>::Create(this, &HomeScreen::SetPlayButtonVisible);
        m_ComicsHandler = Tarvik::Action<>::Create(this, &HomeScreen::RefreshBadges);
        m_EventCall = EventCallback::Create<EventCallback>(this, &HomeScreen::OnEventButton);
        m_DebugCall = EventCallbackOf<bool>::Create<EventCallbackOf<bool>>(this, &HomeScreen::OnDebugToggle);
        m_EventChangedHandler = Tarvik::Action<>::Create(this, &HomeScreen::RefreshEventMarker);
    }
    Tarvik::Ref<ZorvaEngine::UI::Toggle> toggle(debugToggle);
    // The toggle is hidden on each enable, while its listener is attached all the same.
    toggle->get_gameObject()->SetActive(false);
    // Both buttons share one delegate, so either of them raises ActionPressed.
    Tarvik::Ref<Button>(actionButtonA)->get_onClick()->AddListener(m_ActionCall);
    Tarvik::Ref<Button>(actionButtonB)->get_onClick()->AddListener(m_ActionCall);
    Tarvik::Ref(toggle->onValueChanged)->AddListener(m_DebugCall);
    Tarvik::Ref<Button>(playButton)->get_onClick()->AddListener(m_PlayCall);
    Tarvik::Ref<TabButton>(tab0)->add_Clicked(m_FirstTabHandler);
    Tarvik::Ref<TabButton>(tab1)->add_Clicked(m_SecondTabHandler);
    Tarvik::Ref<TabButton>(tab2)->add_Clicked(m_ThirdTabHandler);
    if (comicsService != nullptr)
    {
        // Closing a comic and changing the page list both lead to RefreshBadges.
        comicsService->add_ComicsClosed(m_ComicsHandler);
        comicsService->add_PagesChanged(m_ComicsHandler);
    }
    ListenToLauncher(true);
    if (IEventService* events = Events())
    {
        events->add_Changed(m_EventChangedHandler);
        // Remembers the object that was subscribed to, so that OnDisable unsubscribes from that
        // one even if eventService has been replaced since.
        m_HeardEvents = eventService;
    }
}

// Keeps at most one subscription to the launcher, recorded in m_HeardLauncher. Both OnEnable and
// OnBeforeShow ask to listen, and only the first call that finds a launcher subscribes.
void HomeScreen::ListenToLauncher(bool listen)
{
    if (!listen)
    {
        // The remembered launcher is used, not the current field, which may hold another object by
        // now.
        if (auto* heard = Tarvik::As<ILevelLauncher>(m_HeardLauncher))
            heard->remove_CanPlayChanged(m_CanPlayHandler);
        m_HeardLauncher = nullptr;
        return;
    }
    // Without the first test a show after an enable would subscribe twice, and
    // SetPlayButtonVisible would run twice for each change. The second covers a call made before
    // OnEnable has created the handler.
    if (m_HeardLauncher != nullptr || m_CanPlayHandler == nullptr)
        return;
    if (ILevelLauncher* launcher = Launcher())
    {
        launcher->add_CanPlayChanged(m_CanPlayHandler);
        m_HeardLauncher = levelLauncher;
    }
}

void HomeScreen::OnDisable()
{
    // Without delegates the screen was never enabled, so nothing was attached.
    if (m_ActionCall == nullptr)
        return;
    Tarvik::Ref<Button>(actionButtonA)->get_onClick()->RemoveListener(m_ActionCall);
    Tarvik::Ref<Button>(actionButtonB)->get_onClick()->RemoveListener(m_ActionCall);
    Tarvik::Ref(Tarvik::Ref<ZorvaEngine::UI::Toggle>(debugToggle)->onValueChanged)->RemoveListener(m_DebugCall);
    Tarvik::Ref<Button>(playButton)->get_onClick()->RemoveListener(m_PlayCall);
    Tarvik::Ref<TabButton>(tab0)->remove_Clicked(m_FirstTabHandler);
    Tarvik::Ref<TabButton>(tab1)->remove_Clicked(m_SecondTabHandler);
    Tarvik::Ref<TabButton>(tab2)->remove_Clicked(m_ThirdTabHandler);
    if (comicsService != nullptr)
    {
        comicsService->remove_ComicsClosed(m_ComicsHandler);
        comicsService->remove_PagesChanged(m_ComicsHandler);
    }
    ListenToLauncher(false);
    if (auto* heard = Tarvik::As<IEventService>(m_HeardEvents))
        heard->remove_Changed(m_EventChangedHandler);
    m_HeardEvents = nullptr;
    // The switch read afresh, as the content holds it now.
    if (ContentCache::GetChapterFlags()->IsSet(1))
        Tarvik::Ref<Button>(eventButton)->get_onClick()->RemoveListener(m_EventCall);
}

void HomeScreen::OnBeforeShow()
{
    ResolveServices();
    const bool showEvent = ShowsEvent();
    Tarvik::Ref<Button> event(eventButton);
    // Each show adds the listener once more; a hide removes it, every copy.
    if (showEvent)
        event->get_onClick()->AddListener(m_EventCall);
    event->get_gameObject()->SetActive(showEvent);
    // The energy display is a listener only while the screen is shown; OnHiding takes it off under
    // the same conditions.
    if (energyService != nullptr && ZorvaEngine::Object::op_Implicit(energyDisplay))
        energyService->AddListener(energyDisplay);
    // A launcher bound after the screen was enabled is heard from its first show on.
    if (get_isActiveAndEnabled())
        ListenToLauncher(true);
    ILevelLauncher* launcher = Launcher();
    // Needed besides the call inside SelectTab, which returns early when tab 1 is already current.
    // Coming from tab 0, this call hides the button, because currentTab is still 0, and SelectTab
    // then sets it again for tab 1.
    SetPlayButtonVisible(launcher != nullptr && launcher->get_CanPlay());
    SelectTab(1);
    // SelectTab refreshes the badges only when the tab changes, so a show that stays on tab 1
    // depends on this call.
    RefreshBadges();
    RefreshFeaturedCard();
    RefreshEventMarker();
}

void HomeScreen::RefreshEventMarker()
{
    IEventService* events = Events();
    // Without an event service the marker is hidden.
    Tarvik::Ref<GameObject>(eventMarker)->SetActive(events != nullptr && events->HasProgress());
}

void HomeScreen::OnEventButton()
{
    if (IEventService* events = Events())
        events->Open(kEventFromHome);
}

void HomeScreen::OnDebugToggle(bool isOn)
{
    if (auto* toggle = Tarvik::As<IDebugSwitch>(debugSwitch))
        toggle->SetEnabled(isOn);
}

void HomeScreen::OnHiding()
{
    if (ShowsEvent())
        Tarvik::Ref<Button>(eventButton)->get_onClick()->RemoveListener(m_EventCall);
    if (energyService != nullptr && ZorvaEngine::Object::op_Implicit(energyDisplay))
        energyService->RemoveListener(energyDisplay);
    // The card listens to the clock again at the next show, when RefreshFeaturedCard calls its
    // Setup.
    Tarvik::Ref<FeaturedCharacterCard>(featuredCard)->Unsubscribe();
}

void HomeScreen::SelectTab(int32_t index)
{
    // Choosing the current tab again changes nothing, so its sound and music are not requested a
    // second time.
    if (index == currentTab)
        return;
    TabButton* tabs[] = {tab0, tab1, tab2};
    for (int32_t i = 0; i < 3; ++i)
    {
        Tarvik::Ref<TabButton> tab(tabs[i]);
        const bool selected = index == i;
        // Only buttons whose state differs are redrawn: going from tab 1 to tab 2 touches those
        // two and leaves tab 0 alone.
        if (selected != tab->get_Selected())
            tab->ApplySelected(selected);
        tab->selected = selected;
    }
    // Has to be set before the calls below, since RefreshBadges and SetPlayButtonVisible both read
    // it. With the old value, opening tab 1 would keep the play button hidden.
    currentTab = index;
    RefreshBadges();
    Tarvik::Ref<GameObject>(tab0HiddenObject)->SetActive(index != 0);
    ObjectOf(energyDisplay)->SetActive(index == 1);
    // The middle tab is the one with the play button and the energy display. The launcher is asked
    // afresh, because a change reported while another tab was open could not show the button.
    if (index == 1)
    {
        ILevelLauncher* launcher = Launcher();
        SetPlayButtonVisible(launcher != nullptr && launcher->get_CanPlay());
        GameAudioManager::PlaySound(Tarvik::String::New(kTabSound), 0, 1.0f);
        GameAudioManager::PlayMusic(Tarvik::String::New(GameAudioManager::kDefaultMusic), false);
        return;
    }
    SetPlayButtonVisible(false);
    if (index == 0)
        GameAudioManager::PlayMusic(Tarvik::String::New(kFirstTabMusic), false);
    else if (index == 2)
        GameAudioManager::PlayMusic(Tarvik::String::New(kThirdTabMusic), false);
}

// Works out the badge, the reminder, the gift marker and the card's place from the current state,
// so it can be called again at any time. Both a tab change and the comics events come here.
void HomeScreen::RefreshBadges()
{
    int32_t count = 0;
    // A locked third tab leaves the count at 0, so its badge is hidden, the text reads "0" and the
    // reminder is cancelled below.
    if (Tarvik::Ref<TabButton>(tab2)->get_Locked())
        Tarvik::Ref<GameObject>(badge)->SetActive(false);
    else
    {
        if (auto* source = Tarvik::As<IPendingCount>(pendingSource))
            count = source->get_PendingCount();
        // The badge is hidden while its own tab is open, but the count still applies: with 3
        // pending on tab 2 there is no badge, yet the text is "3" and the reminder is scheduled.
        Tarvik::Ref<GameObject>(badge)->SetActive(count != 0 && currentTab != 2);
    }
    Tarvik::Ref<ZorvaEngine::UI::Text>(badgeText)->set_text(Tarvik::String::New(std::to_string(count).c_str()));
    Tarvik::Ref<ReminderSetup> planner(notificationPlanner);
    if (count != 0)
        planner->ScheduleReminder();
    else
        planner->CancelReminder();
    Tarvik::Ref<RewardService> rewards(rewardService);
    // The level has to be above kGiftLevel; being equal is not enough. Either reward is
    // sufficient, and the two are asked about only when the level and the tab allow the marker.
    const bool gift = rewards->CurrentLevel() > kGiftLevel && currentTab != 0 &&
                      (rewards->CanClaimDaily() || rewards->CanClaimTimedReward());
    Tarvik::Ref<GameObject>(giftMarker)->SetActive(gift);
    Tarvik::Ref<FeaturedCharacterCard>(featuredCard)->SetExpanded(currentTab == 2);
}

void HomeScreen::RefreshFeaturedCard()
{
    // A null record is a valid result here: Setup then hides the card.
    Tarvik::Ref<FeaturedCharacterCard>(featuredCard)
        ->Setup(Tarvik::Ref<PlayerProfile>(profile)->GetFeaturedRecord(kFeaturedRecordId));
}

void HomeScreen::SetPlayButtonVisible(bool visible)
{
    // The argument is only a wish: the button also needs tab 1. This is why the launcher's change
    // event can be connected to this method directly, whichever tab is open.
    ObjectOf(playButton)->SetActive(visible && currentTab == 1);
}

void HomeScreen::OnActionButton()
{
    Raise(ActionPressed);
}

void HomeScreen::OnPlayButton()
{
    // The button does nothing while no launcher is bound.
    if (ILevelLauncher* launcher = Launcher())
        launcher->Launch();
}

void HomeScreen::OnFirstTab(bool chosen)
{
    // The flag decides only whether the event is raised; the tab is selected in both cases. The
    // event goes out first, so its subscribers run while currentTab still has the old value. The
    // other two tab handlers work the same way.
    if (chosen)
        Raise(FirstTabChosen);
    SelectTab(0);
}

void HomeScreen::OnSecondTab(bool chosen)
{
    if (chosen)
        Raise(SecondTabChosen);
    SelectTab(1);
}

void HomeScreen::OnThirdTab(bool chosen)
{
    if (chosen)
        Raise(ThirdTabChosen);
    SelectTab(2);
}

// Has the same effect as OnFirstTab(true), in a form without an argument.
void HomeScreen::OnFirstTabShortcut()
{
    Raise(FirstTabChosen);
    SelectTab(0);
}
} // namespace Game

// The four interfaces are registered as types of their own, and ResolveServices looks up three of
// them in the container by type.
TARVIK_REGISTER(Game::ILevelLauncher, Game::kGameImage, "Game", "ILevelLauncher")
{
    r.Method("get_CanPlay", &Game::ILevelLauncher::get_CanPlay);
    r.Method("add_CanPlayChanged", &Game::ILevelLauncher::add_CanPlayChanged);
    r.Method("remove_CanPlayChanged", &Game::ILevelLauncher::remove_CanPlayChanged);
    r.Method("Launch", &Game::ILevelLauncher::Launch);
}

TARVIK_REGISTER(Game::IPendingCount, Game::kGameImage, "Game", "IPendingCount")
{
    r.Method("get_PendingCount", &Game::IPendingCount::get_PendingCount);
}

TARVIK_REGISTER(Game::IEventService, Game::kGameImage, "Game", "IEventService")
{
    r.Method("get_Enabled", &Game::IEventService::get_Enabled);
    r.Method("HasProgress", &Game::IEventService::HasProgress);
    r.Method("add_Changed", &Game::IEventService::add_Changed);
    r.Method("remove_Changed", &Game::IEventService::remove_Changed);
    r.Method("Open", &Game::IEventService::Open);
}

TARVIK_REGISTER(Game::IDebugSwitch, Game::kGameImage, "Game", "IDebugSwitch")
{
    r.Method("SetEnabled", &Game::IDebugSwitch::SetEnabled);
}

// The fields entered with InjectField are concrete classes. The launcher, the event service and
// the debug switch are ordinary object fields, which ResolveServices fills by interface.
TARVIK_REGISTER(Game::HomeScreen, Game::kGameImage, "Game", "HomeScreen")
{
    using Game::HomeScreen;
    r.Field("ActionPressed", &HomeScreen::ActionPressed);
    r.Field("FirstTabChosen", &HomeScreen::FirstTabChosen);
    r.Field("SecondTabChosen", &HomeScreen::SecondTabChosen);
    r.Field("ThirdTabChosen", &HomeScreen::ThirdTabChosen);
    r.Field("tab0HiddenObject", &HomeScreen::tab0HiddenObject);
    r.Field("actionButtonA", &HomeScreen::actionButtonA);
    r.Field("actionButtonB", &HomeScreen::actionButtonB);
    r.Field("playButton", &HomeScreen::playButton);
    r.Field("energyDisplay", &HomeScreen::energyDisplay);
    r.Field("tab0", &HomeScreen::tab0);
    r.Field("tab1", &HomeScreen::tab1);
    r.Field("tab2", &HomeScreen::tab2);
    r.Field("debugToggle", &HomeScreen::debugToggle);
    r.Field("badge", &HomeScreen::badge);
    r.Field("badgeText", &HomeScreen::badgeText);
    r.Field("giftMarker", &HomeScreen::giftMarker);
    r.Field("eventButton", &HomeScreen::eventButton);
    r.Field("featuredCard", &HomeScreen::featuredCard);
    r.Field("eventMarker", &HomeScreen::eventMarker);
    Zorva::Kits::InjectField(r, "profile", &HomeScreen::profile);
    Zorva::Kits::InjectField(r, "energyService", &HomeScreen::energyService);
    Zorva::Kits::InjectField(r, "rewardService", &HomeScreen::rewardService);
    Zorva::Kits::InjectField(r, "comicsService", &HomeScreen::comicsService);
    Zorva::Kits::InjectField(r, "notificationPlanner", &HomeScreen::notificationPlanner);
    r.Field("levelLauncher", &HomeScreen::levelLauncher);
    r.Field("pendingSource", &HomeScreen::pendingSource);
    r.Field("eventService", &HomeScreen::eventService);
    r.Field("debugSwitch", &HomeScreen::debugSwitch);
    r.Field("currentTab", &HomeScreen::currentTab);
    r.Method("get_Id", &HomeScreen::get_Id);
    r.Method("add_ActionPressed", &HomeScreen::add_ActionPressed);
    r.Method("remove_ActionPressed", &HomeScreen::remove_ActionPressed);
    r.Method("add_FirstTabChosen", &HomeScreen::add_FirstTabChosen);
    r.Method("remove_FirstTabChosen", &HomeScreen::remove_FirstTabChosen);
    r.Method("add_SecondTabChosen", &HomeScreen::add_SecondTabChosen);
    r.Method("remove_SecondTabChosen", &HomeScreen::remove_SecondTabChosen);
    r.Method("add_ThirdTabChosen", &HomeScreen::add_ThirdTabChosen);
    r.Method("remove_ThirdTabChosen", &HomeScreen::remove_ThirdTabChosen);
    r.Method("OpenTab", &HomeScreen::OpenTab);
    r.Method("SetThirdTabLocked", &HomeScreen::SetThirdTabLocked);
    r.Method("SelectTab", &HomeScreen::SelectTab);
    r.Method("RefreshBadges", &HomeScreen::RefreshBadges);
    r.Method("RefreshFeaturedCard", &HomeScreen::RefreshFeaturedCard);
    r.Method("SetPlayButtonVisible", &HomeScreen::SetPlayButtonVisible);
    r.Method("OnEnable", &HomeScreen::OnEnable);
    r.Method("OnDisable", &HomeScreen::OnDisable);
    r.Method("OnActionButton", &HomeScreen::OnActionButton);
    r.Method("OnPlayButton", &HomeScreen::OnPlayButton);
    r.Method("OnFirstTab", &HomeScreen::OnFirstTab);
    r.Method("OnSecondTab", &HomeScreen::OnSecondTab);
    r.Method("OnThirdTab", &HomeScreen::OnThirdTab);
    r.Method("OnFirstTabShortcut", &HomeScreen::OnFirstTabShortcut);
    r.Method("OnDebugToggle", &HomeScreen::OnDebugToggle);
    r.Method("OnEventButton", &HomeScreen::OnEventButton);
    r.Method("RefreshEventMarker", &HomeScreen::RefreshEventMarker);
}
