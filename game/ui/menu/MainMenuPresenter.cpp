/*
 * Links the home screen's events to the tab windows, the settings window and the player's profile.
 * Construct supplies the window map, from which ResolveWindows looks up the windows that the other
 * methods share. Initialize attaches a stored set of handlers and Shutdown detaches the same set.
 * SetTab keeps the current tab and swaps the side windows to match, while EnsureProfileName hands
 * out a lock counter that is released once the name is submitted or its window closes.
 */
#include "game/ui/menu/MainMenuPresenter.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/menu/HomeScreen.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/menu/TabButton.h"
#include "game/ui/menu/SettingsWindow.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/SettingsArgs.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
// Has to run before anything that resolves windows, because the lookup dereferences the map stored
// here.
void MainMenuPresenter::Construct(PopupService* windowMap, PlayerProfile* playerProfile, Zorva::Kits::SignalBus* bus)
{
    windows = windowMap;
    profile = playerProfile;
    messageBus = bus;
}

void MainMenuPresenter::ResolveWindows()
{
    // The home screen doubles as the "already resolved" mark. While the map has none, each call
    // looks everything up again.
    if (homeScreen != nullptr)
        return;
    Tarvik::Ref<KeyedObjectMap> map(windows);
    homeScreen = Tarvik::As<HomeScreen>(map->Find(WindowIds::kHomeScreen));
    tab0Window = map->FindWindow(kTab0WindowId);
    tab2Window = map->FindWindow(kTab2WindowId);
    nameWindow = Tarvik::As<NameEntryWindow>(map->Find(kNameWindowId));
    profileWindow = Tarvik::As<NameEntryWindow>(map->Find(kProfileWindowId));
}

// Lists the tabs in index order, each under its object's name. An entry's Select leads to
// SelectEntry, which finds the tab again by that name. Without a home screen the list is empty,
// not null.
Tarvik::List<ScreenEntry*>* MainMenuPresenter::get_CurrentEntries()
{
    ResolveWindows();
    auto* entries = Tarvik::New<Tarvik::List<ScreenEntry*>>();
    if (homeScreen == nullptr)
        return entries;
    for (TabButton* tab : {homeScreen->tab0, homeScreen->tab1, homeScreen->tab2})
    {
        auto* entry = Tarvik::New<ScreenEntry>();
        entry->Name = Tarvik::Ref<TabButton>(tab)->get_name();
        entry->Select = Tarvik::Action<Tarvik::String*>::Create(this, &MainMenuPresenter::SelectEntry);
        entries->Add(entry);
    }
    return entries;
}

void MainMenuPresenter::SelectEntry(Tarvik::String* name)
{
    ResolveWindows();
    if (homeScreen == nullptr)
        return;
    TabButton* tabs[] = {homeScreen->tab0, homeScreen->tab1, homeScreen->tab2};
    // The first match wins, so tabs sharing a name would open the lowest index; an unknown name
    // does nothing.
    for (int32_t i = 0; i < 3; ++i)
        if (Tarvik::String::Equals(Tarvik::Ref<TabButton>(tabs[i])->get_name(), name))
        {
            homeScreen->OpenTab(i);
            return;
        }
}

void MainMenuPresenter::Initialize()
{
    // Must come before Wire, which skips windows that are still null.
    ResolveWindows();
    Wire(true);
}

void MainMenuPresenter::Shutdown()
{
    // Keeps the windows found earlier, so the handlers come off the same objects they were added
    // to.
    ResolveWindows();
    Wire(false);
}

void MainMenuPresenter::Wire(bool on)
{
    // Created once and kept, so that removal passes the very delegates that were added. The
    // settings handler stands for all five in this test.
    if (m_SettingsHandler == nullptr)
    {
        m_SettingsHandler = Tarvik::Action<>::Create(this, &MainMenuPresenter::OpenSettings);
        m_FirstHandler = Tarvik::Action<>::Create(this, &MainMenuPresenter::SelectFirstTab);
        m_MiddleHandler = Tarvik::Action<>::Create(this, &MainMenuPresenter::SelectMiddleTab);
        m_LastHandler = Tarvik::Action<>::Create(this, &MainMenuPresenter::SelectLastTab);
        m_EditedHandler = Tarvik::Action<ProfileEditRequest*>::Create(this, &MainMenuPresenter::OnProfileEdited);
    }
    if (homeScreen != nullptr)
    {
        if (on)
        {
            homeScreen->add_ActionPressed(m_SettingsHandler);
            homeScreen->add_FirstTabChosen(m_FirstHandler);
            homeScreen->add_SecondTabChosen(m_MiddleHandler);
            homeScreen->add_ThirdTabChosen(m_LastHandler);
        }
        else
        {
            homeScreen->remove_ActionPressed(m_SettingsHandler);
            homeScreen->remove_FirstTabChosen(m_FirstHandler);
            homeScreen->remove_SecondTabChosen(m_MiddleHandler);
            homeScreen->remove_ThirdTabChosen(m_LastHandler);
        }
    }
    // Both windows report to one handler, so a first name and a later profile edit are stored the
    // same way.
    for (NameEntryWindow* window : {nameWindow, profileWindow})
    {
        if (window == nullptr)
            continue;
        if (on)
            window->add_Submitted(m_EditedHandler);
        else
            window->remove_Submitted(m_EditedHandler);
    }
    // The tab is locked below kThirdTabLevel and open from that level on, as judged at the moment
    // of wiring.
    if (on && homeScreen != nullptr)
        homeScreen->SetThirdTabLocked(Tarvik::Ref<PlayerProfile>(profile)->get_LastLevelUnlocked() < kThirdTabLevel);
}

// Going from tab 0 to tab 2 shows tab2Window, hides tab0Window, stores 2 and then raises
// TabChanged with 2. Tab 1 has no window of its own, so going there from 2 just hides tab2Window.
void MainMenuPresenter::SetTab(int32_t tab)
{
    // Empty until the first call, which therefore goes through for any tab, 0 included.
    if (currentTab.has_value() && *currentTab == tab)
        return;
    if (tab == 0 && tab0Window != nullptr)
        tab0Window->Show();
    else if (tab == 2 && tab2Window != nullptr)
        tab2Window->Show();
    if (currentTab.has_value())
        HideTab(*currentTab);
    // Stored before the event, so a listener that calls SetTab with the same tab returns at once
    // instead of looping.
    currentTab = tab;
    if (TabChanged != nullptr)
        TabChanged->Invoke(tab);
}

void MainMenuPresenter::HideTab(int32_t tab)
{
    if (tab == 0 && tab0Window != nullptr)
        tab0Window->Hide();
    else if (tab == 2 && tab2Window != nullptr)
        tab2Window->Hide();
}

void MainMenuPresenter::OnProfileEdited(ProfileEditRequest* request)
{
    Tarvik::Ref<ProfileEditRequest> edit(request);
    Tarvik::Ref<PlayerProfile> player(profile);
    // The profile is updated before the signal is fired, so its receivers read the new name and
    // avatar.
    player->set_PlayerName(edit->get_Name());
    player->set_AvatarId(edit->get_AvatarId());
    Tarvik::Ref<Zorva::Kits::SignalBus>(messageBus)->Fire(request);
    // Null when the edit comes without EnsureProfileName having been called; then nobody is
    // waiting.
    if (profileLock != nullptr)
        profileLock->Release();
}

// Returns a new counter on each call, already released when there is nothing to ask. Otherwise the
// caller waits on it until OnProfileEdited or OnNameWindowHidden releases it.
LockCounter* MainMenuPresenter::EnsureProfileName()
{
    ResolveWindows();
    profileLock = Tarvik::New<LockCounter>();
    profileLock->Acquire();
    // Without a name window (a run without screens) nothing can ask, so the gate opens at once.
    if (Tarvik::Ref<PlayerProfile>(profile)->get_PlayerName() != nullptr || nameWindow == nullptr)
    {
        profileLock->Release();
        return profileLock;
    }
    // The back key closes the window without a name: the gate opens then too, or the menu would wait for good;
    // the next entry asks again.
    if (m_NameHiddenHandler == nullptr)
        m_NameHiddenHandler = Tarvik::Action<>::Create(this, &MainMenuPresenter::OnNameWindowHidden);
    // Removing first keeps the handler in the event once, even if this is called again while the
    // window is still open.
    nameWindow->remove_Hidden(m_NameHiddenHandler);
    nameWindow->add_Hidden(m_NameHiddenHandler);
    nameWindow->Show();
    return profileLock;
}

void MainMenuPresenter::OnNameWindowHidden()
{
    // Takes itself off, so a later closing of the window for another reason doesn't touch the
    // counter.
    Tarvik::Ref<NameEntryWindow>(nameWindow)->remove_Hidden(m_NameHiddenHandler);
    // After a confirm the counter is fulfilled already and stays so.
    Tarvik::Ref<LockCounter>(profileLock)->Release();
}

void MainMenuPresenter::OpenSettings()
{
    // The arguments are fetched at each opening, not kept from an earlier one.
    Tarvik::Ref<KeyedObjectMap>(windows)->Show(kSettingsWindowId, SettingsWindow::CurrentArgs());
}

// `kind` is used as a tab index: 0 to 2 open that tab and other values do nothing; no badge is
// changed. It doesn't resolve the windows itself, so the home screen must have been found before.
void MainMenuPresenter::SetMainPanelBadge(int32_t kind)
{
    Tarvik::Ref<HomeScreen>(homeScreen)->OpenTab(kind);
}

// Resolves first, so it also works before Initialize.
void MainMenuPresenter::ShowHome()
{
    ResolveWindows();
    if (homeScreen != nullptr)
        homeScreen->Show();
}

void MainMenuPresenter::RefreshBadges()
{
    // Does nothing until some other call has resolved the home screen.
    if (homeScreen != nullptr)
        homeScreen->RefreshBadges();
}
} // namespace Game

TARVIK_REGISTER(Game::MainMenuPresenter, Game::kGameImage, "Game", "MainMenuPresenter")
{
    using Game::MainMenuPresenter;
    r.Constructor<>();
    r.Implements<Game::IQuestScreenValues>();
    r.Implements<Game::IScreenEntries>();
    r.Method("Construct", &MainMenuPresenter::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Method("SelectEntry", &MainMenuPresenter::SelectEntry);
    r.Field("windows", &MainMenuPresenter::windows);
    r.Field("profile", &MainMenuPresenter::profile);
    r.Field("homeScreen", &MainMenuPresenter::homeScreen);
    r.Field("nameWindow", &MainMenuPresenter::nameWindow);
    r.Field("profileWindow", &MainMenuPresenter::profileWindow);
    r.Field("messageBus", &MainMenuPresenter::messageBus);
    r.Field("profileLock", &MainMenuPresenter::profileLock);
    r.Field("TabChanged", &MainMenuPresenter::TabChanged);
    r.Method("ResolveWindows", &MainMenuPresenter::ResolveWindows);
    r.Method("Initialize", &MainMenuPresenter::Initialize);
    r.Method("Shutdown", &MainMenuPresenter::Shutdown);
    r.Method("SelectFirstTab", &MainMenuPresenter::SelectFirstTab);
    r.Method("SelectMiddleTab", &MainMenuPresenter::SelectMiddleTab);
    r.Method("SelectLastTab", &MainMenuPresenter::SelectLastTab);
    r.Method("SetTab", &MainMenuPresenter::SetTab);
    r.Method("HideTab", &MainMenuPresenter::HideTab);
    r.Method("OnProfileEdited", &MainMenuPresenter::OnProfileEdited);
    r.Method("EnsureProfileName", &MainMenuPresenter::EnsureProfileName);
    r.Method("OnNameWindowHidden", &MainMenuPresenter::OnNameWindowHidden);
    r.Method("OpenSettings", &MainMenuPresenter::OpenSettings);
    r.Method("SetMainPanelBadge", &MainMenuPresenter::SetMainPanelBadge);
    r.Method("add_TabChanged", &MainMenuPresenter::add_TabChanged);
    r.Method("remove_TabChanged", &MainMenuPresenter::remove_TabChanged);
}
