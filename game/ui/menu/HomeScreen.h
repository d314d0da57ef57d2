#pragma once
// Window 2, the screen between levels. Three tabs at the bottom (the middle one, the map, is chosen on every
// show), each with its own objects and music; a play button on the map tab while a level can be played; the
// energy bar on the map tab; the badge of tab 2's pending count; the gift marker of a claimable daily or
// timed reward; and the featured character card. The main menu presenter listens to its four events.
//
// The level launcher, the pending count, the timed event and the developer switch come through small
// interfaces, each bound by whoever provides it. A screen without a launcher keeps its play button hidden;
// without a count source the count is 0; without an event service the event button and marker stay hidden;
// without a developer switch its toggle changes nothing.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
namespace Events
{
class EventCallback;
template <class... T> class EventCallbackOf;
} // namespace Events
namespace UI
{
class Button;
class Text;
class Toggle;
} // namespace UI
} // namespace ZorvaEngine

namespace Game
{
class ComicsService;
class EnergyBarView;
class EnergyMeter;
class FeaturedCharacterCard;
class PlayerProfile;
class ReminderSetup;
class RewardService;
class TabButton;

// Whether a level can be played from the home screen, and playing it.
class ILevelLauncher
{
    TARVIK_INTERFACE(ILevelLauncher)

public:
    virtual bool get_CanPlay() = 0;
    virtual void add_CanPlayChanged(Tarvik::Action<bool>* handler) = 0;
    virtual void remove_CanPlayChanged(Tarvik::Action<bool>* handler) = 0;
    virtual void Launch() = 0;

protected:
    ~ILevelLauncher() = default;
};

// What tab 2's badge counts.
class IPendingCount
{
    TARVIK_INTERFACE(IPendingCount)

public:
    virtual int32_t get_PendingCount() = 0;

protected:
    ~IPendingCount() = default;
};

// The timed event: whether it runs, whether it has progress to show, and its screen.
class IEventService
{
    TARVIK_INTERFACE(IEventService)

public:
    virtual bool get_Enabled() = 0;
    virtual bool HasProgress() = 0;
    virtual void add_Changed(Tarvik::Action<>* handler) = 0;
    virtual void remove_Changed(Tarvik::Action<>* handler) = 0;
    // `source` 1: from the home screen.
    virtual void Open(int32_t source) = 0;

protected:
    ~IEventService() = default;
};

// The developer switch the home screen's hidden toggle drives.
class IDebugSwitch
{
    TARVIK_INTERFACE(IDebugSwitch)

public:
    virtual void SetEnabled(bool enabled) = 0;

protected:
    ~IDebugSwitch() = default;
};

class HomeScreen final : public WindowBase
{
    TARVIK_CLASS(HomeScreen, WindowBase)

public:
    static constexpr const char* kTabSound = "tab_select";
    static constexpr const char* kFirstTabMusic = "music_shop";
    static constexpr const char* kThirdTabMusic = "music_team";
    static constexpr int32_t kGiftLevel = 3;
    static constexpr int32_t kFeaturedRecordId = 1;
    static constexpr int32_t kEventFromHome = 1;

    HomeScreen() = default;

    int32_t get_Id() override { return WindowIds::kHomeScreen; }
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }

    void add_ActionPressed(Tarvik::Action<>* h) { Tarvik::AddHandler(ActionPressed, h); }
    void remove_ActionPressed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ActionPressed, h); }
    void add_FirstTabChosen(Tarvik::Action<>* h) { Tarvik::AddHandler(FirstTabChosen, h); }
    void remove_FirstTabChosen(Tarvik::Action<>* h) { Tarvik::RemoveHandler(FirstTabChosen, h); }
    void add_SecondTabChosen(Tarvik::Action<>* h) { Tarvik::AddHandler(SecondTabChosen, h); }
    void remove_SecondTabChosen(Tarvik::Action<>* h) { Tarvik::RemoveHandler(SecondTabChosen, h); }
    void add_ThirdTabChosen(Tarvik::Action<>* h) { Tarvik::AddHandler(ThirdTabChosen, h); }
    void remove_ThirdTabChosen(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ThirdTabChosen, h); }

    // As a tap on tab 0, 1 or 2 would (the event even for the selected tab); other indices nothing.
    void OpenTab(int32_t index);
    void SetThirdTabLocked(bool locked);
    void SelectTab(int32_t index);
    void RefreshBadges();
    void RefreshFeaturedCard();
    void SetPlayButtonVisible(bool visible);

    void OnEnable();
    void OnDisable();
    void OnActionButton();
    void OnPlayButton();
    void OnFirstTab(bool chosen);
    void OnSecondTab(bool chosen);
    void OnThirdTab(bool chosen);
    void OnFirstTabShortcut();
    void OnDebugToggle(bool isOn);
    void OnEventButton();
    void RefreshEventMarker();

    Tarvik::Action<>* ActionPressed = nullptr;
    Tarvik::Action<>* FirstTabChosen = nullptr;
    Tarvik::Action<>* SecondTabChosen = nullptr;
    Tarvik::Action<>* ThirdTabChosen = nullptr;
    ZorvaEngine::GameObject* tab0HiddenObject = nullptr;
    ZorvaEngine::UI::Button* actionButtonA = nullptr;
    ZorvaEngine::UI::Button* actionButtonB = nullptr;
    ZorvaEngine::UI::Button* playButton = nullptr;
    EnergyBarView* energyDisplay = nullptr;
    TabButton* tab0 = nullptr;
    TabButton* tab1 = nullptr;
    TabButton* tab2 = nullptr;
    ZorvaEngine::UI::Toggle* debugToggle = nullptr;
    ZorvaEngine::GameObject* badge = nullptr;
    ZorvaEngine::UI::Text* badgeText = nullptr;
    ZorvaEngine::GameObject* giftMarker = nullptr;
    ZorvaEngine::UI::Button* eventButton = nullptr;
    FeaturedCharacterCard* featuredCard = nullptr;
    ZorvaEngine::GameObject* eventMarker = nullptr;
    PlayerProfile* profile = nullptr;
    EnergyMeter* energyService = nullptr;
    RewardService* rewardService = nullptr;
    // A closed comic and a new chapter's pages refresh the badges; without the service nothing is heard.
    ComicsService* comicsService = nullptr;
    ReminderSetup* notificationPlanner = nullptr;
    // An object implementing ILevelLauncher, and one implementing IPendingCount; either may be null.
    Tarvik::Object* levelLauncher = nullptr;
    Tarvik::Object* pendingSource = nullptr;
    // Objects implementing IEventService and IDebugSwitch; either may be null.
    Tarvik::Object* eventService = nullptr;
    Tarvik::Object* debugSwitch = nullptr;
    int32_t currentTab = 0;

protected:
    void OnBeforeShow() override;
    void OnBeforeShow(Tarvik::Object*) override { OnBeforeShow(); }
    void OnHiding() override;

private:
    ILevelLauncher* Launcher();
    IEventService* Events();
    void ResolveServices();
    // Feature switch 1 with the event running: the event button is shown and heard.
    bool ShowsEvent();

    void ListenToLauncher(bool listen);

    ZorvaEngine::Events::EventCallback* m_ActionCall = nullptr;
    // The launcher whose change event holds m_CanPlayHandler, or null.
    Tarvik::Object* m_HeardLauncher = nullptr;
    ZorvaEngine::Events::EventCallback* m_PlayCall = nullptr;
    Tarvik::Action<bool>* m_FirstTabHandler = nullptr;
    Tarvik::Action<bool>* m_SecondTabHandler = nullptr;
    Tarvik::Action<bool>* m_ThirdTabHandler = nullptr;
    Tarvik::Action<bool>* m_CanPlayHandler = nullptr;
    Tarvik::Action<>* m_ComicsHandler = nullptr;
    ZorvaEngine::Events::EventCallback* m_EventCall = nullptr;
    ZorvaEngine::Events::EventCallbackOf<bool>* m_DebugCall = nullptr;
    Tarvik::Action<>* m_EventChangedHandler = nullptr;
    // The event service whose change event holds m_EventChangedHandler, or null.
    Tarvik::Object* m_HeardEvents = nullptr;
};
} // namespace Game
