/*
 * Builds the stages of a guided lesson and, while the quest runs, turns two board signals into a
 * locked or unlocked button. OnTriggered finds the screen, and OnBegun subscribes the two checks.
 * The element check just stores its result in blocking; the next block check acts on it together
 * with its own flag. Complete and Reset both end the subscriptions and unlock the button.
 */
#include "game/views/effects/TutorialQuestHandler.h"

#include "game/meta/quests/QuestStages.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "packages/ui/Button.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// A message of the lesson at the panel's lower anchor.
QuestMessage* StepMessage(int32_t step, int32_t dimMode = 0, int32_t focus = -1, bool focusFlag = false)
{
    // The step counts from 0, so step 0 reads "tutorial.quest.step1"; values outside 0 to 3 would
    // run past kTextKeys. A negative focus means none, which leaves 0 usable as a target.
    auto* message = Tarvik::New<QuestMessage>();
    message->Text = Zorva::Kits::LocalizationTable::Text(TutorialQuestHandler::kTextKeys[step]);
    message->DimMode = dimMode;
    if (focus >= 0)
        message->SetFocus(focus);
    message->FocusFlag = focusFlag;
    message->PanelAnchor = 3;
    return message;
}
} // namespace

TutorialQuestHandler::TutorialQuestHandler(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screenMap)
    : LevelQuest(bus), screens(screenMap)
{
    // The delegates are made once and kept, so that StopChecks can unsubscribe the same objects
    // that OnBegun subscribed.
    m_OnBlockCheck = Tarvik::Action<BoardBlockCheckSignal*>::Create(this, &TutorialQuestHandler::OnBlockCheck);
    m_OnElementCheck = Tarvik::Action<ElementCheckSignal*>::Create(this, &TutorialQuestHandler::OnElementCheck);
}

void TutorialQuestHandler::OnTriggered()
{
    screen = Tarvik::Ref<KeyedObjectMap>(screens)->GetObject(kScreenKey);
}

void TutorialQuestHandler::BuildStages()
{
    AddStage(Tarvik::New<MessagesClosedStage>(signalBus, QuestMessageSet::Of({StepMessage(0)}), 1));
    AddStage(Tarvik::New<MessagesClosedStage>(signalBus, QuestMessageSet::Of({StepMessage(1)}), 1));
    // This stage has no message, so from here on the stage number and the text index differ by
    // one: the fourth stage uses step 2.
    AddStage(Tarvik::New<GuideStage>(signalBus, Tarvik::New<QuestMessageSet>()));
    AddStage(Tarvik::New<GuideStage>(signalBus, QuestMessageSet::Of({StepMessage(2, 1, 1, true)})));
    AddStage(Tarvik::New<GuideStage>(signalBus, QuestMessageSet::Of({StepMessage(3, 0, 20)})));
}

void TutorialQuestHandler::OnBegun()
{
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    bus->Subscribe<BoardBlockCheckSignal>(m_OnBlockCheck);
    bus->Subscribe<ElementCheckSignal>(m_OnElementCheck);
}

void TutorialQuestHandler::OnBlockCheck(BoardBlockCheckSignal* signal)
{
    // Either reason is enough to lock. With neither, the button is left as it is and not unlocked,
    // so a lock lasts until Complete or Reset.
    if (!blocking && !Tarvik::Ref<BoardBlockCheckSignal>(signal)->Flag)
        return;
    SetButtonInteractable(false);
}

void TutorialQuestHandler::OnElementCheck(ElementCheckSignal* signal)
{
    blocking = Tarvik::Ref<ElementCheckSignal>(signal)->Found == -1;
}

void TutorialQuestHandler::Complete(QuestMessageSet*)
{
    // The checks stop before the button is unlocked and before the base completes, so a board
    // signal fired during completion cannot lock it again.
    StopChecks();
    SetButtonInteractable(true);
    LevelQuest::Complete(nullptr);
}

void TutorialQuestHandler::Reset()
{
    LevelQuest::Reset();
    StopChecks();
    SetButtonInteractable(true);
}

void TutorialQuestHandler::StopChecks()
{
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    bus->Unsubscribe<BoardBlockCheckSignal>(m_OnBlockCheck);
    bus->Unsubscribe<ElementCheckSignal>(m_OnElementCheck);
    // Without this, a search that found nothing in one run would lock the button at the first
    // block check of the next.
    blocking = false;
}

void TutorialQuestHandler::SetButtonInteractable(bool interactable)
{
    auto* component = Tarvik::As<ZorvaEngine::Component>(screen);
    // The conversion is false for null and also for a component that the engine has destroyed, so
    // a screen that is gone, or that is not a component, is passed over quietly.
    if (!ZorvaEngine::Object::op_Implicit(component))
        return;
    if (auto* button = component->GetComponentInChildren<ZorvaEngine::UI::Button>())
        button->set_interactable(interactable);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BoardBlockCheckSignal, kGameImage, "Game", "BoardBlockCheckSignal")
{
    r.Field("Flag", &BoardBlockCheckSignal::Flag);
}

TARVIK_REGISTER(ElementCheckSignal, kGameImage, "Game", "ElementCheckSignal")
{
    r.Field("Found", &ElementCheckSignal::Found);
}

TARVIK_REGISTER(TutorialQuestHandler, kGameImage, "Game", "TutorialQuestHandler")
{
    r.Field("screens", &TutorialQuestHandler::screens);
    r.Field("screen", &TutorialQuestHandler::screen);
    r.Field("blocking", &TutorialQuestHandler::blocking);
    r.Method("OnBlockCheck", &TutorialQuestHandler::OnBlockCheck);
    r.Method("OnElementCheck", &TutorialQuestHandler::OnElementCheck);
}
