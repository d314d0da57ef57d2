/*
 * Runs the lessons that teach a booster: each locks or opens screen controls, leads through stages
 * built from messages and signals, and ends with messages that grant the level reward. The shared
 * base replaces the normal completion with an optional delay, an unlock and the lesson's own
 * closing set. One family goes straight from picking the booster to using it; the other puts a
 * board pause between the two. That pause stage is made with the quest and outlives resets, so its
 * completion handler is attached when the level triggers and removed on reset. The concrete quests
 * supply texts, booster type and the order of unlocking and resuming.
 */
#include "game/meta/quests/kinds/BoosterLessonQuests.h"

#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/quests/QuestStages.h"
#include "game/meta/quests/kinds/QuestTexts.h"
#include "game/ui/shop/GameItem.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// The focus code that highlights nothing: the message only carries its flag.
constexpr int32_t kNoHighlight = 2;
// The focus code that lets the board's waiting step go on.
constexpr int32_t kResumeBoard = 0;
} // namespace

GameItem* BoosterLessonQuest::get_Reward()
{
    // Makes a new item on every call, with an amount of one. The stage builders read its kind to
    // learn which booster to wait for.
    return Tarvik::New<GameItem>(get_RewardType(), 1);
}

QuestMessageSet* BoosterLessonQuest::OpeningMessages()
{
    return BlankMessage();
}

void BoosterLessonQuest::Reset()
{
    ScreenLockQuest::Reset();
    // A lesson dropped halfway must not leave the screen's controls locked.
    UnlockControls();
}

// The set passed in is ignored; the closing messages come from ClosingMessages on both paths.
void BoosterLessonQuest::Complete(QuestMessageSet*)
{
    const int32_t delay = get_CompleteDelayMs();
    if (delay > 0)
    {
        // Nothing awaits this task, so Complete returns while the quest is still unfinished and
        // the controls stay as they are until the delay has passed.
        Tarvik::Task::Forget(CompleteAfterDelay(delay));
        return;
    }
    UnlockControls();
    ScreenLockQuest::Complete(ClosingMessages());
}

Tarvik::Async<> BoosterLessonQuest::CompleteAfterDelay(int32_t milliseconds)
{
    co_await BoardDelay::Wait(milliseconds);
    // The same two steps as the path without delay; a change to one belongs in the other too.
    UnlockControls();
    ScreenLockQuest::Complete(ClosingMessages());
}

void PickAndUseLesson::OnTriggered()
{
    FindLockedScreen();
    LockControls();
    // Has to follow LockControls, which would otherwise lock this control again and leave the
    // player nothing to press.
    UnlockFirstControl();
}

void PickAndUseLesson::BuildStages()
{
    // Both stages take this one type, so the booster picked is also the one whose use is awaited.
    const int32_t type = Tarvik::Ref<GameItem>(get_Reward())->get_Kind();
    AddStage(Tarvik::New<BoosterPickStage>(
        signalBus, BuildMessages({{.key = get_PickKey(), .dim = 1, .keep = 1, .focus = get_SlotFocus()}}), type));
    // Any phase will do: once the booster is used and the arm delay is over, the next phase to
    // start completes the stage.
    AddStage(Tarvik::New<BoosterPhaseStage>(signalBus, BuildMessages({{.focus = kNoHighlight, .flag = true}}), type,
                                            BoosterPhaseStage::kAnyPhase, get_ArmDelayMs()));
}

QuestMessageSet* PickAndUseLesson::ClosingMessages()
{
    // The text comes first and the reward is granted by the second message, which also ends the
    // set.
    return BuildMessages({{.key = get_DoneKey()}, {.action = QuestMessage::kGrantLevelReward, .ends = true}});
}

// The pause stage is built here and not in BuildStages because it arms from its construction on,
// and must hear the booster state that comes before its own Begin.
PickPauseUseLesson::PickPauseUseLesson(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens,
                                       QuestMessageSet* pauseMessages)
    : BoosterLessonQuest(bus, screens), pauseStage(Tarvik::New<BoardPauseStage>(bus, pauseMessages))
{
}

void PickPauseUseLesson::OnTriggered()
{
    FindLockedScreen();
    // Made once and kept in a field, so that the removals below and in Reset are given the very
    // handler that was added.
    if (m_OnPauseStageDone == nullptr)
        m_OnPauseStageDone = Tarvik::Action<QuestStage*>::Create(this, &PickPauseUseLesson::OnPauseStageCompleted);
    // Once, however often the level starts before a reset.
    pauseStage->remove_Completed(m_OnPauseStageDone);
    pauseStage->add_Completed(m_OnPauseStageDone);
}

void PickPauseUseLesson::Reset()
{
    BoosterLessonQuest::Reset();
    // The handler is still null if the level never triggered the lesson, and then there is nothing
    // to remove.
    if (m_OnPauseStageDone != nullptr)
        pauseStage->remove_Completed(m_OnPauseStageDone);
}

QuestMessageSet* PickPauseUseLesson::ClosingMessages()
{
    return BuildMessages({{.action = QuestMessage::kGrantLevelReward}});
}

void PickPauseUseLesson::FireResume()
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<GuideSignal>(false, GuideSignal::kResume));
}

Quest112::Quest112(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens)
    : PickPauseUseLesson(bus, screens,
                         BuildMessages({{.focus = kResumeBoard, .ends = true},
                                        {.key = "tutorial.112.2", .anchor = 3, .focus = kResumeBoard}}))
{
}

void Quest112::BuildStages()
{
    // The lesson's type is the constant 1 here, whatever the reward reads.
    constexpr int32_t kType = 1;
    AddStage(Tarvik::New<BoosterPickStage>(
        signalBus, BuildMessages({{.key = "tutorial.112.1", .dim = 1, .keep = 1, .focus = 16}}), kType));
    // Adds the same stage object each time the stages are built, while its neighbours are made
    // anew.
    AddStage(pauseStage);
    // Waits for one fixed phase, not any, and with a delay of 0 it is armed as soon as the booster
    // is used.
    AddStage(Tarvik::New<BoosterPhaseStage>(
        signalBus, BuildMessages({{.keep = 1, .focus = kNoHighlight, .flag = true, .ends = true}}), kType, kUsePhase,
        0));
}

void Quest112::OnPauseStageDone()
{
    // Unlocks before the resume is fired, so whatever reacts to the signal already finds the
    // control open.
    UnlockFirstControl();
    FireResume();
}

Quest120::Quest120(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens)
    : PickPauseUseLesson(bus, screens, BuildMessages({{.key = "tutorial.120.2", .portrait = 2, .focus = kResumeBoard}}))
{
}

void Quest120::BuildStages()
{
    // Unlike Quest112, the type follows the reward, so a changed reward changes the booster both
    // stages wait for.
    const int32_t type = Tarvik::Ref<GameItem>(get_Reward())->get_Kind();
    AddStage(Tarvik::New<BoosterPickStage>(
        signalBus, BuildMessages({{.key = "tutorial.120.1", .anchor = 3, .dim = 1, .keep = 1, .focus = 21}}), type));
    AddStage(pauseStage);
    AddStage(Tarvik::New<BoosterPhaseStage>(
        signalBus,
        BuildMessages({{.key = "tutorial.120.3", .keep = 1, .focus = kNoHighlight, .flag = true, .ends = true}}), type,
        kUsePhase, 0));
}

void Quest120::OnPauseStageDone()
{
    // The reverse of Quest112: the signal's listeners run while the first control has not yet been
    // unlocked here.
    FireResume();
    UnlockFirstControl();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BoosterLessonQuest, kGameImage, "Game", "BoosterLessonQuest")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Method("get_Reward", &BoosterLessonQuest::get_Reward);
}
TARVIK_REGISTER(PickAndUseLesson, kGameImage, "Game", "PickAndUseLesson")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
}
TARVIK_REGISTER(PickPauseUseLesson, kGameImage, "Game", "PickPauseUseLesson")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("pauseStage", &PickPauseUseLesson::pauseStage);
    r.Field("m_OnPauseStageDone", &PickPauseUseLesson::m_OnPauseStageDone);
    r.Method("OnPauseStageCompleted", &PickPauseUseLesson::OnPauseStageCompleted);
}
// The four concrete quests register no members of their own and, unlike their bases, carry no
// abstract flag.
TARVIK_REGISTER(Quest112, kGameImage, "Game", "Quest112") {}
TARVIK_REGISTER(Quest115, kGameImage, "Game", "Quest115") {}
TARVIK_REGISTER(Quest117, kGameImage, "Game", "Quest117") {}
TARVIK_REGISTER(Quest120, kGameImage, "Game", "Quest120") {}
