#pragma once
// The stage kinds of the tutorial quests. Each shows its messages when it becomes current (through its
// quest) and completes once on the one thing it waits for: closed message sequences, a booster picked or used,
// a match of a size, a board phase, a pause ending, a screen's event or its closing. Begin subscribes, End
// unsubscribes exactly that, clears the stage's own arming and resets its completion. Waits are plain delays
// on the main thread; a stage ended during a wait still completes when it is over, unless it already had.

#include "game/meta/quests/QuestModel.h"
#include "game/meta/quests/QuestScreenEvents.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class AttackGroupSignal;
class BoardStateSignal;
class GuideSignal;
class IWindow;
class ItemSignal;
class ItemUsedSignal;
class MessagesClosedSignal;
class PauseSignal;

// Kind 0: completes when the player has closed the target number of message sequences.
class MessagesClosedStage final : public QuestStage
{
    TARVIK_CLASS(MessagesClosedStage, QuestStage)

public:
    MessagesClosedStage() = default;
    MessagesClosedStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages, int32_t targetCount)
        : QuestStage(stageMessages), signalBus(bus), target(targetCount)
    {
    }

    int32_t get_Kind() override { return 0; }
    void Begin() override;
    void End() override;
    void OnMessagesClosed();

    Zorva::Kits::SignalBus* signalBus = nullptr;
    int32_t target = 1;
    int32_t count = 0;

private:
    Tarvik::Action<>* m_OnClosed = nullptr;
};

// Kind 1: completes when the list screen (17) reports the target value; a passive stage never listens.
class ScreenValueStage final : public QuestStage
{
    TARVIK_CLASS(ScreenValueStage, QuestStage)

public:
    ScreenValueStage() = default;
    ScreenValueStage(Tarvik::Object* screen, int32_t targetValue, QuestMessageSet* stageMessages, bool isPassive)
        : QuestStage(stageMessages), source(screen), passive(isPassive), target(targetValue)
    {
    }

    int32_t get_Kind() override { return 1; }
    void Begin() override;
    void End() override;
    void OnValue(int32_t value);

    Tarvik::Object* source = nullptr;
    bool passive = false;
    int32_t target = 0;

private:
    Tarvik::Action<int32_t>* m_OnValue = nullptr;
};

// Kind 2: completes on the first booster state change of its item type, whatever the state (picking it is
// enough).
class BoosterPickStage final : public QuestStage
{
    TARVIK_CLASS(BoosterPickStage, QuestStage)

public:
    BoosterPickStage() = default;
    BoosterPickStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages, int32_t type)
        : QuestStage(stageMessages), signalBus(bus), itemType(type)
    {
    }

    int32_t get_Kind() override { return 2; }
    void Begin() override;
    void End() override;
    void OnBoosterState(ItemSignal* signal);

    Zorva::Kits::SignalBus* signalBus = nullptr;
    int32_t itemType = 0;

private:
    Tarvik::Action<ItemSignal*>* m_OnState = nullptr;
};

// Kind 3: arms delayMs after a booster of its type was used, then completes on the next board state signal
// (of phaseTarget when it has one).
class BoosterPhaseStage final : public QuestStage
{
    TARVIK_CLASS(BoosterPhaseStage, QuestStage)

public:
    static constexpr int32_t kAnyPhase = -1;

    BoosterPhaseStage() = default;
    BoosterPhaseStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages, int32_t type, int32_t phase,
                      int32_t delay)
        : QuestStage(stageMessages), signalBus(bus), itemType(type), delayMs(delay), phaseTarget(phase)
    {
    }

    int32_t get_Kind() override { return 3; }
    void Begin() override;
    void End() override;
    void OnBoosterUsed(ItemUsedSignal* signal);
    void OnPhase(BoardStateSignal* signal);

    Zorva::Kits::SignalBus* signalBus = nullptr;
    int32_t itemType = 0;
    int32_t delayMs = 0;
    // kAnyPhase: no target.
    int32_t phaseTarget = kAnyPhase;
    bool armed = false;

private:
    Tarvik::Async<> ArmAfterDelay();

    Tarvik::Action<ItemUsedSignal*>* m_OnUsed = nullptr;
    Tarvik::Action<BoardStateSignal*>* m_OnPhase = nullptr;
};

// Kind 4: arms on a matched group of exactly the target number of cells made while it is current, then
// completes on the next guide signal of phase 1. It hears guide signals from its construction on.
class MatchSizeStage final : public QuestStage
{
    TARVIK_CLASS(MatchSizeStage, QuestStage)

public:
    MatchSizeStage() = default;
    MatchSizeStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages, int32_t cellCount);

    int32_t get_Kind() override { return 4; }
    void Begin() override;
    void End() override;
    void OnMatchGroup(AttackGroupSignal* signal);
    void OnGuide(GuideSignal* signal);

    Zorva::Kits::SignalBus* signalBus = nullptr;
    int32_t targetCellCount = 0;
    bool armed = false;

private:
    Tarvik::Action<AttackGroupSignal*>* m_OnMatch = nullptr;
    Tarvik::Action<GuideSignal*>* m_OnGuide = nullptr;
};

// Kind 5: completes delayMs after a booster of its type was used.
class BoosterUseStage final : public QuestStage
{
    TARVIK_CLASS(BoosterUseStage, QuestStage)

public:
    BoosterUseStage() = default;
    BoosterUseStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages, int32_t type, int32_t delay)
        : QuestStage(stageMessages), signalBus(bus), itemType(type), delayMs(delay)
    {
    }

    int32_t get_Kind() override { return 5; }
    void Begin() override;
    void End() override;
    void OnBoosterUsed(ItemUsedSignal* signal);

    Zorva::Kits::SignalBus* signalBus = nullptr;
    int32_t itemType = 0;
    int32_t delayMs = 0;

private:
    Tarvik::Action<ItemUsedSignal*>* m_OnUsed = nullptr;
};

// Kind 5, the screen variant: completes on screen 20's opening (mode 0) or its second event (mode 1); any
// other mode never completes by itself.
class ScreenEventStage final : public QuestStage
{
    TARVIK_CLASS(ScreenEventStage, QuestStage)

public:
    ScreenEventStage() = default;
    ScreenEventStage(Tarvik::Object* target, QuestMessageSet* stageMessages, int32_t eventMode)
        : QuestStage(stageMessages), screen(target), mode(eventMode)
    {
    }

    int32_t get_Kind() override { return 5; }
    void Begin() override;
    void End() override;
    void OnOpened() { Complete(); }
    void OnSecond(int32_t) { Complete(); }

    Tarvik::Object* screen = nullptr;
    int32_t mode = 0;

private:
    Tarvik::Action<>* m_OnOpened = nullptr;
    Tarvik::Action<int32_t>* m_OnSecond = nullptr;
};

// Kinds 6, 9 and 12: complete on the screen's action (17, 18 and 13), kind 6 only 300 ms after it.
class ScreenActionStage final : public QuestStage
{
    TARVIK_CLASS(ScreenActionStage, QuestStage)

public:
    ScreenActionStage() = default;
    ScreenActionStage(int32_t stageKind, Tarvik::Object* screen, QuestMessageSet* stageMessages)
        : QuestStage(stageMessages), kind(stageKind), source(screen)
    {
    }

    int32_t get_Kind() override { return kind; }
    void Begin() override;
    void End() override;
    void OnAction();

    int32_t kind = 9;
    Tarvik::Object* source = nullptr;

private:
    Tarvik::Action<>* m_OnAction = nullptr;
};

// Kind 7: completes 300 ms after the screen flow switched to its mode.
class ScreenModeStage final : public QuestStage
{
    TARVIK_CLASS(ScreenModeStage, QuestStage)

public:
    ScreenModeStage() = default;
    ScreenModeStage(Tarvik::Object* flow, int32_t targetMode, QuestMessageSet* stageMessages)
        : QuestStage(stageMessages), screenFlow(flow), mode(targetMode)
    {
    }

    int32_t get_Kind() override { return 7; }
    void Begin() override;
    void End() override;
    void OnModeChanged(int32_t value);

    Tarvik::Object* screenFlow = nullptr;
    int32_t mode = 0;

private:
    Tarvik::Action<int32_t>* m_OnMode = nullptr;
};

// Kind 8: completes on the next guide signal of any phase; it teaches nothing of its own, for the level
// quests that only show their messages.
class GuideStage final : public QuestStage
{
    TARVIK_CLASS(GuideStage, QuestStage)

public:
    GuideStage() = default;
    GuideStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages) : QuestStage(stageMessages), signalBus(bus)
    {
    }

    int32_t get_Kind() override { return 8; }
    void Begin() override;
    void End() override;
    void OnGuide() { Complete(); }

    Zorva::Kits::SignalBus* signalBus = nullptr;

private:
    Tarvik::Action<>* m_OnGuide = nullptr;
};

// Kind 10: any booster state change arms it (from its construction on, also before Begin and after End);
// the board going on again after a pause then completes it.
class BoardPauseStage final : public QuestStage
{
    TARVIK_CLASS(BoardPauseStage, QuestStage)

public:
    BoardPauseStage() = default;
    BoardPauseStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages);

    int32_t get_Kind() override { return 10; }
    void Begin() override;
    void End() override;
    void OnBoosterState() { armed = true; }
    void OnPause(PauseSignal* signal);

    Zorva::Kits::SignalBus* signalBus = nullptr;
    bool armed = false;

private:
    Tarvik::Action<>* m_OnState = nullptr;
    Tarvik::Action<PauseSignal*>* m_OnPause = nullptr;
};

// Kind 11: completes 700 ms after screen 37 reports it was shown.
class ScreenNotifyStage final : public QuestStage
{
    TARVIK_CLASS(ScreenNotifyStage, QuestStage)

public:
    static constexpr int32_t kDelayMs = 700;

    ScreenNotifyStage() = default;
    ScreenNotifyStage(Tarvik::Object* target, QuestMessageSet* stageMessages)
        : QuestStage(stageMessages), screen(target)
    {
    }

    int32_t get_Kind() override { return 11; }
    void Begin() override;
    void End() override;
    void OnOpened();

    Tarvik::Object* screen = nullptr;

private:
    Tarvik::Action<>* m_OnOpened = nullptr;
};

// Kinds 13, 14 and 15: complete when their screen closes after Begin, kind 13 only 500 ms later.
class ScreenClosedStage final : public QuestStage
{
    TARVIK_CLASS(ScreenClosedStage, QuestStage)

public:
    ScreenClosedStage() = default;
    ScreenClosedStage(int32_t stageKind, Tarvik::Object* target, QuestMessageSet* stageMessages)
        : QuestStage(stageMessages), kind(stageKind), screen(target)
    {
    }

    int32_t get_Kind() override { return kind; }
    void Begin() override;
    void End() override;
    void OnClosed();

    int32_t kind = 14;
    Tarvik::Object* screen = nullptr;

private:
    Tarvik::Action<>* m_OnClosed = nullptr;
};
} // namespace Game
