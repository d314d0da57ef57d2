#pragma once
// An automatic player for checking the game's content through its own screens: it clicks the current
// chapter's level buttons one after another, starts each level from the level popup, lets the battle run,
// confirms the result windows, refills the energy when the energy offer comes up, and moves to the next
// chapter after the last button. A debug toggle switches it on and off; every step writes a log line.
//
// States: 0 idle, 1 next button, 2 start, 3 collect the buttons, 4 click, 5 next chapter, 6 stopped. Every
// state change runs its action at once, so an action that sets a state runs the next one before it returns.
// The windows' own operations it needs (start, confirm, continue) are reached by name through the class
// metadata, since they are not part of the windows' public interface.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class Coroutine;
class GameObject;
class MonoBehaviour;
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class EnergyMeter;
class LockCounter;
class PlayerProfile;
class PopupService;

// The chapter map as the bot drives it: the level buttons of the chapter on screen, and moving to another.
class IChapterButtons
{
    TARVIK_INTERFACE(IChapterButtons)

public:
    virtual Tarvik::String* get_CurrentChapterName() = 0;
    virtual Tarvik::List<ZorvaEngine::GameObject*>* GetCurrentLevelButtons() = 0;
    virtual void SelectChapter(int32_t chapter) = 0;

protected:
    ~IChapterButtons() = default;
};

class AutoplayBot final : public Tarvik::Object
{
    TARVIK_CLASS(AutoplayBot, Tarvik::Object)

public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kNextButton = 1;
    static constexpr int32_t kStart = 2;
    static constexpr int32_t kCollect = 3;
    static constexpr int32_t kClick = 4;
    static constexpr int32_t kNextChapter = 5;
    static constexpr int32_t kStopped = 6;
    static constexpr int32_t kNextChapterDelayMs = 2000;
    // The windows and their operations, by name.
    static constexpr int32_t kBattleHud = 3;
    static constexpr int32_t kLevelStart = 4;
    static constexpr int32_t kLevelComplete = 8;
    static constexpr int32_t kMessageBox = 11;
    static constexpr int32_t kPause = 13;
    static constexpr int32_t kLevelProgress = 19;
    static constexpr int32_t kEnergyOffer = 23;
    static constexpr int32_t kRating = 31;
    static constexpr const char* kStartOperation = "OnContinue";
    static constexpr const char* kHudAction = "firstAction";
    static constexpr const char* kPauseConfirm = "RequestClose";
    static constexpr const char* kCompleteConfirm = "OnNextClick";

    // The services from the project container; the routine host is the persistent coroutine runner.
    AutoplayBot();

    void add_EnabledChanged(Tarvik::Action<bool>* h) { Tarvik::AddHandler(EnabledChanged, h); }
    void remove_EnabledChanged(Tarvik::Action<bool>* h) { Tarvik::RemoveHandler(EnabledChanged, h); }
    void add_StateChanged(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(StateChanged, h); }
    void remove_StateChanged(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(StateChanged, h); }

    void SetEnabled(bool value);
    bool IsEnabled() { return enabled; }
    void SetState(int32_t value);
    int32_t State() { return state; }

    void OnEnabledChanged(bool on);
    void OnStateChanged(int32_t value);
    void OnMenuReady();
    void OnGateSignal();

    Tarvik::Action<bool>* EnabledChanged = nullptr;
    Tarvik::Action<int32_t>* StateChanged = nullptr;
    ZorvaEngine::MonoBehaviour* routineHost = nullptr;
    ZorvaEngine::Coroutine* routineHandle = nullptr;
    int32_t state = kStopped;
    bool enabled = false;
    Tarvik::Object* ratingPopup = nullptr;
    Tarvik::Object* energyPopup = nullptr;
    EnergyMeter* energy = nullptr;
    bool subscribed = false;
    bool running = false;
    Tarvik::List<ZorvaEngine::GameObject*>* levelButtons = nullptr;
    LockCounter* gate = nullptr;
    // An object implementing IChapterButtons.
    Tarvik::Object* chapterMap = nullptr;
    PopupService* popups = nullptr;
    PlayerProfile* profile = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    int32_t nextButton = 0;
    int32_t buttonCount = 0;

    Tarvik::Enumerator WatchRoutine();
    Tarvik::Enumerator MenuReadyRoutine();
    Tarvik::Async<> NextChapterAsync();

private:
    void Collect();
    void ClickNext();
    // Runs the parameterless operation of the window's class (or a base) by name.
    static void CallByName(Tarvik::Object* window, const char* name);
    // Runs the action held in the window's field of that name, when set.
    static void RunActionField(Tarvik::Object* window, const char* name);

    Tarvik::Action<>* m_MenuHandler = nullptr;
    Tarvik::Action<>* m_GateHandler = nullptr;
};
} // namespace Game
