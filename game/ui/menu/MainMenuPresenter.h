#pragma once
// Connects the main screen's windows to the game: the home screen (2) with its settings button and three
// tabs, the two tab windows over the map (9 for tab 0, 17 for tab 2), the profile editor asked on the first
// start (15) and the name editor (16), and the settings window (22). It keeps the selected tab and raises
// TabChanged when it changes, stores the name and avatar a profile window confirms and fires the request on
// the bus for the chapter map. The menu state initializes it when the menu is entered and shuts it down
// when it is left.
//
// A window that no scene has registered (a headless run) is left out: its tab shows nothing and hides nothing.
//
// It is also the tutorial quests' screen flow: the mode is the tab, and the entries of the screen on show are
// the home screen's three tabs.

#include "game/meta/quests/QuestScreenEvents.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <optional>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class HomeScreen;
class IWindow;
class KeyedObjectMap;
class LockCounter;
class NameEntryWindow;
class PlayerProfile;
class PopupService;
class ProfileEditRequest;

class MainMenuPresenter final : public Tarvik::Object, public IQuestScreenValues, public IScreenEntries
{
    TARVIK_CLASS(MainMenuPresenter, Tarvik::Object)

public:
    static constexpr int32_t kTab0WindowId = 9;
    static constexpr int32_t kTab2WindowId = 17;
    static constexpr int32_t kNameWindowId = 15;
    static constexpr int32_t kProfileWindowId = 16;
    static constexpr int32_t kSettingsWindowId = 22;
    // The third tab opens from this unlocked level id on.
    static constexpr int32_t kThirdTabLevel = 8;

    MainMenuPresenter() = default;
    void Construct(PopupService* windows, PlayerProfile* profile, Zorva::Kits::SignalBus* messageBus);

    void ResolveWindows();
    void Initialize();
    void Shutdown();
    void SelectFirstTab() { SetTab(0); }
    void SelectMiddleTab() { SetTab(1); }
    void SelectLastTab() { SetTab(2); }
    void SetTab(int32_t tab);
    void HideTab(int32_t tab);
    void OnProfileEdited(ProfileEditRequest* request);
    // Released at once when the profile has a name (an empty one too) or no name window is registered; else
    // when the name window confirms or is closed. The menu's entry waits for it before the map's presentations.
    LockCounter* EnsureProfileName();
    void OnNameWindowHidden();
    void OpenSettings();
    void SetMainPanelBadge(int32_t kind);
    // The home screen shown (it selects the map tab on every show) and its badges, for the menu's entry.
    void ShowHome();
    void RefreshBadges();
    int32_t get_CurrentTab() { return currentTab.value_or(-1); }

    void add_TabChanged(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(TabChanged, h); }
    void remove_TabChanged(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(TabChanged, h); }
    void add_QuestValue(Tarvik::Action<int32_t>* h) override { add_TabChanged(h); }
    void remove_QuestValue(Tarvik::Action<int32_t>* h) override { remove_TabChanged(h); }
    // One entry per tab, named after its object; selecting one opens its tab as a tap would. Empty without a
    // home screen.
    Tarvik::List<ScreenEntry*>* get_CurrentEntries() override;
    // Nothing for a name no tab has.
    void SelectEntry(Tarvik::String* name);

    KeyedObjectMap* windows = nullptr;
    PlayerProfile* profile = nullptr;
    HomeScreen* homeScreen = nullptr;
    IWindow* tab0Window = nullptr;
    IWindow* tab2Window = nullptr;
    NameEntryWindow* nameWindow = nullptr;
    NameEntryWindow* profileWindow = nullptr;
    Zorva::Kits::SignalBus* messageBus = nullptr;
    std::optional<int32_t> currentTab;
    LockCounter* profileLock = nullptr;
    Tarvik::Action<int32_t>* TabChanged = nullptr;

private:
    void Wire(bool on);

    Tarvik::Action<>* m_SettingsHandler = nullptr;
    Tarvik::Action<>* m_FirstHandler = nullptr;
    Tarvik::Action<>* m_MiddleHandler = nullptr;
    Tarvik::Action<>* m_LastHandler = nullptr;
    Tarvik::Action<ProfileEditRequest*>* m_EditedHandler = nullptr;
    Tarvik::Action<>* m_NameHiddenHandler = nullptr;
};
} // namespace Game
