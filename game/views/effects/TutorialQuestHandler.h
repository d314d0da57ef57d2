#pragma once
// The scripted tutorial quest (number 106): when it is asked to start it builds its five steps and waits for
// the tutorial's next-step signal; a step that starts watches the board's checks and locks the screen's
// button (screen 3) while the board is blocked or the element check found nothing, until the step ends or
// the quest completes.

#include "game/board/config/GameSignals.h"
#include "game/meta/quests/QuestHandler.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class KeyedObjectMap;

// The tutorial moves on to its next step.
class TutorialStepSignal final : public SignalBase
{
    TARVIK_CLASS(TutorialStepSignal, SignalBase)
};

// The board asks whether input is blocked.
class BoardBlockCheckSignal final : public SignalBase
{
    TARVIK_CLASS(BoardBlockCheckSignal, SignalBase)

public:
    bool Flag = false;
};

// The board's search for the element the step points at: its answer, -1 when nothing was found.
class ElementCheckSignal final : public SignalBase
{
    TARVIK_CLASS(ElementCheckSignal, SignalBase)

public:
    int32_t Found = -1;
};

class TutorialQuestHandler final : public QuestHandler
{
    TARVIK_CLASS(TutorialQuestHandler, QuestHandler)

public:
    static constexpr int32_t kQuestNumber = 106;
    static constexpr int32_t kHandlerKind = 6;
    static constexpr int32_t kScreenKey = 3;
    static constexpr const char* kTextKeys[4] = {"tutorial.quest.step1", "tutorial.quest.step2",
                                                 "tutorial.quest.step3", "tutorial.quest.step4"};

    TutorialQuestHandler() : TutorialQuestHandler(nullptr, nullptr) {}
    TutorialQuestHandler(Tarvik::Object* owner, KeyedObjectMap* screens);

    int32_t get_QuestNumber() { return kQuestNumber; }
    int32_t get_HandlerKind() { return kHandlerKind; }

    void Subscribe();
    void OnQuestStart(QuestStartSignal* signal);
    void OnBlockCheck(BoardBlockCheckSignal* signal);
    void OnElementCheck(ElementCheckSignal* signal);
    void StartEntry();
    void EndEntry();
    void Complete();

    bool active = false;
    KeyedObjectMap* screens = nullptr;
    Tarvik::Object* screen = nullptr;
    bool blocking = false;

private:
    // The button of the screen: the first active one on the screen's object or below it.
    void SetButtonInteractable(bool interactable);
    void SubscribeEntryHandlers();
    void UnsubscribeEntryHandlers();

    Tarvik::Action<QuestStartSignal*>* m_OnQuestStart = nullptr;
    Tarvik::Action<>* m_OnNext = nullptr;
    Tarvik::Action<BoardBlockCheckSignal*>* m_OnBlockCheck = nullptr;
    Tarvik::Action<ElementCheckSignal*>* m_OnElementCheck = nullptr;
};
} // namespace Game
