/*
 * Runs a tutorial quest from its trigger to its completion report. A quest's handlers on its
 * stages forward their messages and completions to the quest's own listeners; the code here never
 * advances by itself after a stage, so a listener of StageCompleted has to call NextStage. A level
 * quest adds two gates before that: the matching level start arms it and builds its stages, then a
 * guide signal calls Begin. The stage list, currentStage and armed carry the state between these
 * calls, and StopStages must run before a stage list is dropped so that its stages let go of their
 * handlers. The registrations at the end list the types and members for the runtime by name.
 */
#include "game/meta/quests/QuestModel.h"

#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/quests/QuestSignals.h"
#include "game/ui/battle/BattleHud.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Keeps the given order, which is the order of display. An empty list gives an empty set, not
// null.
QuestMessageSet* QuestMessageSet::Of(std::initializer_list<QuestMessage*> messages)
{
    auto* set = Tarvik::New<QuestMessageSet>();
    for (QuestMessage* message : messages)
        set->Messages->Add(message);
    return set;
}

void QuestStage::Complete()
{
    if (isCompleted)
        return;
    // Set before the handlers run, so a handler that calls Complete again returns at the check
    // above and the stage is not reported twice.
    isCompleted = true;
    if (Completed != nullptr)
        Completed->Invoke(this);
}

// A stage without messages still raises Started, with null, and the quest passes that null on to
// its own listeners.
void QuestStage::RaiseStarted()
{
    if (Started != nullptr)
        Started->Invoke(messages);
}

Tarvik::Async<> QuestStage::CompleteAfter(int32_t milliseconds)
{
    // Holds the stage while it waits; a stage ended meanwhile still completes unless it already did.
    QuestStage* self = this;
    co_await Tarvik::Task::Delay(milliseconds);
    // If StopStages detached the quest during the wait, this still sets the flag but no longer
    // reaches that quest.
    self->Complete();
}

QuestDefinition::QuestDefinition(Zorva::Kits::SignalBus* bus)
    : stages(Tarvik::New<Tarvik::List<QuestStage*>>()), signalBus(bus)
{
}

void QuestDefinition::Begin(QuestMessageSet* opening)
{
    if (opening != nullptr)
        RaiseMessagesRequested(opening);
    // Reports this quest's id with 1 for active; Complete sends 0 and 0 when it is over.
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<QuestStateSignal>(get_Id(), 1));
    // Created once and reused for later runs, because StopStages needs these same handlers to
    // unhook the stages.
    if (m_OnStarted == nullptr)
    {
        m_OnStarted = Tarvik::Action<QuestMessageSet*>::Create(this, &QuestDefinition::RaiseMessagesRequested);
        m_OnStageCompleted = Tarvik::Action<QuestStage*>::Create(this, &QuestDefinition::RaiseStageCompleted);
    }
    for (QuestStage* stage : *stages)
    {
        Tarvik::Ref<QuestStage>(stage)->add_Started(m_OnStarted);
        stage->add_Completed(m_OnStageCompleted);
    }
    currentStage = stages->Count() > 0 ? (*stages)[0] : nullptr;
    if (currentStage == nullptr)
    {
        // The call is virtual, so a kind that builds its own closing messages still gets to add
        // them here.
        Complete(nullptr);
        return;
    }
    // Messages are requested before the stage subscribes, so a stage that completes inside Begin
    // has already asked for its text. NextStage keeps the same order.
    currentStage->RaiseStarted();
    currentStage->Begin();
}

void QuestDefinition::NextStage()
{
    const int32_t i = stages->IndexOf(currentStage);
    // With three stages, finishing the one at index 2 gives 3 >= 3 and the quest completes;
    // finishing index 0 moves on to index 1.
    if (i + 1 >= stages->Count())
    {
        Complete(nullptr);
        return;
    }
    currentStage = (*stages)[i + 1];
    currentStage->RaiseStarted();
    currentStage->Begin();
}

void QuestDefinition::StopStages()
{
    for (QuestStage* stage : *stages)
    {
        Tarvik::Ref<QuestStage> checked(stage);
        checked->End();
        // Stages that were built but never begun, as in a quest armed without a guide signal, have
        // no handlers to remove. End has run for them all the same.
        if (m_OnStarted == nullptr)
            continue;
        checked->remove_Started(m_OnStarted);
        checked->remove_Completed(m_OnStageCompleted);
    }
    stages->Clear();
}

// Closing messages go out before Completed is raised, so they are already requested when the
// listeners learn that the quest is over.
void QuestDefinition::Complete(QuestMessageSet* closing)
{
    if (closing != nullptr)
        RaiseMessagesRequested(closing);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<QuestStateSignal>(0, 0));
    if (Completed != nullptr)
        Completed->Invoke();
}

void QuestDefinition::RaiseStageCompleted(QuestStage* stage)
{
    if (StageCompleted != nullptr)
        StageCompleted->Invoke(stage);
}

void QuestDefinition::RaiseMessagesRequested(QuestMessageSet* set)
{
    if (MessagesRequested != nullptr)
        MessagesRequested->Invoke(set);
}

// Reset leaves this subscription in place, which lets a later start of the level arm the quest
// again.
void LevelQuest::Init()
{
    if (m_OnLevelStarted == nullptr)
        m_OnLevelStarted = Tarvik::Action<LevelStartedSignal*>::Create(this, &LevelQuest::OnLevelStarted);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Subscribe<LevelStartedSignal>(m_OnLevelStarted);
}

void LevelQuest::OnLevelStarted(LevelStartedSignal* signal)
{
    if (Tarvik::Ref<LevelStartedSignal>(signal)->LevelId != get_LevelId())
        return;
    // Runs before the stages are built, so a lookup made here is ready for BuildStages.
    OnTriggered();
    // A level started again before its guidance came: the stages of the first start go, not twice over.
    if (armed)
        StopStages();
    armed = true;
    BuildStages();
    SubscribeGuide();
}

void LevelQuest::OnGuide()
{
    // The guide subscription outlives the begin, so later guide signals still arrive here and are
    // dropped until the level start arms the quest again.
    if (!armed)
        return;
    Begin(OpeningMessages());
    armed = false;
    // For a quest without stages, Begin has already raised Completed by the time this hook runs.
    OnBegun();
}

// Drops an armed or running quest without raising Completed or sending a state signal.
void LevelQuest::Reset()
{
    armed = false;
    StopStages();
    UnsubscribeGuide();
}

void LevelQuest::SubscribeGuide()
{
    if (m_OnGuide == nullptr)
        m_OnGuide = Tarvik::Action<>::Create(this, &LevelQuest::OnGuide);
    // Once: a level started twice before the guide came must not begin the quest twice over.
    Zorva::Kits::SignalBus* bus = Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus).operator->();
    bus->Unsubscribe<GuideSignal>(m_OnGuide);
    bus->Subscribe<GuideSignal>(m_OnGuide);
}

void LevelQuest::UnsubscribeGuide()
{
    if (m_OnGuide != nullptr)
        Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Unsubscribe<GuideSignal>(m_OnGuide);
}

void ScreenLockQuest::FindLockedScreen()
{
    lockedScreen = Tarvik::Ref<KeyedObjectMap>(screenObjects)->Get<BattleHud>(kLockedScreenKey);
}

// Uses the screen stored by FindLockedScreen, which has to run first; the same holds for both
// unlock methods.
void ScreenLockQuest::LockControls()
{
    Tarvik::Ref<BattleHud> hud(lockedScreen);
    hud->SetFirstButtonInteractable(false);
    hud->SetSecondButtonInteractable(false);
}

void ScreenLockQuest::UnlockControls()
{
    Tarvik::Ref<BattleHud> hud(lockedScreen);
    hud->SetFirstButtonInteractable(true);
    hud->SetSecondButtonInteractable(true);
}

// Leaves the second button as it is, so a quest can hand the controls back one at a time.
void ScreenLockQuest::UnlockFirstControl()
{
    Tarvik::Ref<BattleHud>(lockedScreen)->SetFirstButtonInteractable(true);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestMessage, kGameImage, "Game", "QuestMessage")
{
    r.Constructor<>();
    r.Field("Text", &QuestMessage::Text);
    r.Field("DimMode", &QuestMessage::DimMode);
    r.Field("HasFocusTarget", &QuestMessage::HasFocusTarget);
    r.Field("FocusTarget", &QuestMessage::FocusTarget);
    r.Field("KeepOverlay", &QuestMessage::KeepOverlay);
    r.Field("Action", &QuestMessage::Action);
    r.Field("PanelAnchor", &QuestMessage::PanelAnchor);
    r.Field("Portrait", &QuestMessage::Portrait);
    r.Field("FocusFlag", &QuestMessage::FocusFlag);
    r.Field("EndsSequence", &QuestMessage::EndsSequence);
}

// The constructor creates the Messages list, so a set made through it can be filled straight away.
TARVIK_REGISTER(QuestMessageSet, kGameImage, "Game", "QuestMessageSet")
{
    r.Constructor<>();
    r.Field("Messages", &QuestMessageSet::Messages);
}

TARVIK_REGISTER(QuestStage, kGameImage, "Game", "QuestStage")
{
    // Abstract and without a constructor entry, since kind, Begin and End are left to the concrete
    // stages.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("messages", &QuestStage::messages);
    r.Field("Started", &QuestStage::Started);
    r.Field("Completed", &QuestStage::Completed);
    r.Field("isCompleted", &QuestStage::isCompleted);
    r.Method("get_Kind", &QuestStage::get_Kind);
    r.Method("add_Completed", &QuestStage::add_Completed);
    r.Method("remove_Completed", &QuestStage::remove_Completed);
    r.Method("Begin", &QuestStage::Begin);
    r.Method("End", &QuestStage::End);
    r.Method("Complete", &QuestStage::Complete);
    r.Method("RaiseStarted", &QuestStage::RaiseStarted);
    r.Method("ResetCompleted", &QuestStage::ResetCompleted);
}

TARVIK_REGISTER(QuestDefinition, kGameImage, "Game", "QuestDefinition")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("stages", &QuestDefinition::stages);
    r.Field("currentStage", &QuestDefinition::currentStage);
    r.Field("StageCompleted", &QuestDefinition::StageCompleted);
    r.Field("Completed", &QuestDefinition::Completed);
    r.Field("MessagesRequested", &QuestDefinition::MessagesRequested);
    r.Field("signalBus", &QuestDefinition::signalBus);
    r.Method("get_Id", &QuestDefinition::get_Id);
    r.Method("get_IsLevelFree", &QuestDefinition::get_IsLevelFree);
    r.Method("Init", &QuestDefinition::Init);
    r.Method("Reset", &QuestDefinition::Reset);
    r.Method("Complete", &QuestDefinition::Complete);
    r.Method("AddStage", &QuestDefinition::AddStage);
    r.Method("Begin", &QuestDefinition::Begin);
    r.Method("NextStage", &QuestDefinition::NextStage);
    r.Method("StopStages", &QuestDefinition::StopStages);
}

TARVIK_REGISTER(LevelQuest, kGameImage, "Game", "LevelQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("armed", &LevelQuest::armed);
    r.Method("get_LevelId", &LevelQuest::get_LevelId);
    r.Method("OnLevelStarted", &LevelQuest::OnLevelStarted);
    r.Method("OnGuide", &LevelQuest::OnGuide);
}

TARVIK_REGISTER(ScreenLockQuest, kGameImage, "Game", "ScreenLockQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("screenObjects", &ScreenLockQuest::screenObjects);
    r.Field("lockedScreen", &ScreenLockQuest::lockedScreen);
    r.Method("FindLockedScreen", &ScreenLockQuest::FindLockedScreen);
    r.Method("LockControls", &ScreenLockQuest::LockControls);
    r.Method("UnlockControls", &ScreenLockQuest::UnlockControls);
    r.Method("UnlockFirstControl", &ScreenLockQuest::UnlockFirstControl);
}

TARVIK_REGISTER(BoosterIntroQuest, kGameImage, "Game", "BoosterIntroQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Method("get_BoosterType", &BoosterIntroQuest::get_BoosterType);
}

// Adds no members of its own; id, Init and Reset stay open for the concrete quests.
TARVIK_REGISTER(LevelFreeQuest, kGameImage, "Game", "LevelFreeQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
}
