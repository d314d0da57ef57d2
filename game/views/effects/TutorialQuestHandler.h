#pragma once
// The level quest of the board's first guided lesson (quest 106, level 6). When its level starts it arms and
// builds its five stages (two messages closed by the player, then three board guide steps) and waits for the
// board's guidance; while it runs it watches the board's checks and locks the button of the HUD (screen 3)
// while the board is blocked or the element check found nothing, until the quest completes or is reset.

#include "game/board/config/GameSignals.h"
#include "game/meta/quests/QuestModel.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class KeyedObjectMap;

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

class TutorialQuestHandler final : public LevelQuest
{
    TARVIK_CLASS(TutorialQuestHandler, LevelQuest)

public:
    static constexpr int32_t kQuestNumber = 106;
    static constexpr int32_t kLevelId = 6;
    static constexpr int32_t kScreenKey = 3;
    static constexpr const char* kTextKeys[4] = {"tutorial.quest.step1", "tutorial.quest.step2",
                                                 "tutorial.quest.step3", "tutorial.quest.step4"};

    TutorialQuestHandler() : TutorialQuestHandler(nullptr, nullptr) {}
    TutorialQuestHandler(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens);

    int32_t get_Id() override { return kQuestNumber; }
    int32_t get_LevelId() override { return kLevelId; }
    void Reset() override;
    void Complete(QuestMessageSet* closing) override;

    void OnBlockCheck(BoardBlockCheckSignal* signal);
    void OnElementCheck(ElementCheckSignal* signal);

    KeyedObjectMap* screens = nullptr;
    Tarvik::Object* screen = nullptr;
    bool blocking = false;

protected:
    void OnTriggered() override;
    void BuildStages() override;
    QuestMessageSet* OpeningMessages() override { return QuestMessageSet::Blank(); }
    void OnBegun() override;

private:
    // The button of the screen: the first active one on the screen's object or below it.
    void SetButtonInteractable(bool interactable);
    void StopChecks();

    Tarvik::Action<BoardBlockCheckSignal*>* m_OnBlockCheck = nullptr;
    Tarvik::Action<ElementCheckSignal*>* m_OnElementCheck = nullptr;
};
} // namespace Game
