/*
 * Turns a ChapterRewardSignal from the signal bus into a running quest, one for a reward just
 * presented and one for a reward already claimed. Init subscribes the handler, the handler filters
 * on chapter and claimed state, the stages are added and only then Begin is called; Reset stops
 * the stages and ends the subscription. Quest 12 builds in a coroutine because the reward popup
 * has to be hidden first, while quest 36 builds directly in its handler.
 */
#include "game/meta/quests/kinds/ChapterRewardQuests.h"

#include "game/board/config/GameSignals.h"
#include "game/meta/quests/QuestStages.h"
#include "game/meta/quests/kinds/QuestTexts.h"
#include "game/ui/windows/IWindow.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
constexpr int32_t kOnClosed = 14;
constexpr int32_t kAfterAction = 6;
} // namespace

const int32_t ChapterRewardQuest12::kChapter = 1;

void ChapterRewardQuest12::Init()
{
    // The delegate is made once and kept, so Reset hands Unsubscribe the same object that was
    // subscribed here.
    if (m_OnChapterReward == nullptr)
        m_OnChapterReward = Tarvik::Action<ChapterRewardSignal*>::Create(this, &ChapterRewardQuest12::OnChapterReward);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Subscribe<ChapterRewardSignal>(m_OnChapterReward);
}

void ChapterRewardQuest12::Reset()
{
    StopStages();
    if (m_OnChapterReward != nullptr)
        Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Unsubscribe<ChapterRewardSignal>(m_OnChapterReward);
}

void ChapterRewardQuest12::Complete(QuestMessageSet*)
{
    LevelFreeQuest::Complete(BlankMessage());
}

void ChapterRewardQuest12::OnChapterReward(ChapterRewardSignal* signal)
{
    Tarvik::Ref<ChapterRewardSignal> reward(signal);
    // Chapter 1 with Claimed false passes; chapter 1 already claimed, or chapter 2 in either
    // state, is ignored.
    if (reward->Chapter != kChapter || reward->Claimed)
        return;
    Tarvik::Task::Forget(BeginAfterPopup());
}

Tarvik::Async<> ChapterRewardQuest12::BeginAfterPopup()
{
    co_await Tarvik::Task::Delay(kCloseDelayMs);
    // Looked up after the first wait, so the popup has to be registered by then, not when the
    // signal arrives. Lookup, cast and Hide all precede the first AddStage, so a failure in them
    // leaves no stages behind.
    rewardPopup = Tarvik::Ref<KeyedObjectMap>(screenObjects)->GetObject(kRewardPopupKey);
    Tarvik::Ref<IWindow>(Tarvik::Cast<IWindow>(rewardPopup))->Hide();
    co_await Tarvik::Task::Delay(kBeginDelayMs);
    AddStage(Tarvik::New<MessagesClosedStage>(
        signalBus, BuildMessages({{.key = "tutorial.12.1", .anchor = 3, .dim = 1, .keep = 1}}), 1));
    // This stage watches the same popup that was hidden above. Its message has no text key, only a
    // focus and the action.
    AddStage(Tarvik::New<ScreenClosedStage>(
        kOnClosed, rewardPopup,
        BuildMessages({{.dim = 2, .keep = 1, .focus = 35, .flag = true, .action = QuestMessage::kOpenChapterReward}})));
    Begin(NoMessages());
}

void ChapterRewardQuest36::Init()
{
    if (m_OnChapterReward == nullptr)
        m_OnChapterReward = Tarvik::Action<ChapterRewardSignal*>::Create(this, &ChapterRewardQuest36::OnChapterReward);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Subscribe<ChapterRewardSignal>(m_OnChapterReward);
}

void ChapterRewardQuest36::Reset()
{
    StopStages();
    if (m_OnChapterReward != nullptr)
        Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Unsubscribe<ChapterRewardSignal>(m_OnChapterReward);
}

void ChapterRewardQuest36::Complete(QuestMessageSet*)
{
    QuestDefinition::Complete(BuildMessages({{.key = "tutorial.36.3", .anchor = 0, .dim = 1, .focus = 28}}));
}

void ChapterRewardQuest36::OnChapterReward(ChapterRewardSignal* signal)
{
    Tarvik::Ref<ChapterRewardSignal> reward(signal);
    if (reward->Chapter != kChapter || !reward->Claimed)
        return;
    // There is no wait here, so screen 17 must already be registered when the signal arrives.
    Tarvik::Object* panel = Tarvik::Ref<KeyedObjectMap>(screenObjects)->GetObject(kPanelKey);
    AddStage(Tarvik::New<ScreenActionStage>(
        kAfterAction, panel,
        BuildMessages({{.key = "tutorial.36.1", .anchor = 2, .dim = 1, .focus = 27},
                       {.key = "tutorial.36.2", .anchor = 2, .dim = 1, .keep = 1, .focus = 4, .flag = true}})));
    Begin(NoMessages());
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ChapterRewardQuest12, kGameImage, "Game", "ChapterRewardQuest12")
{
    r.Field("screenObjects", &ChapterRewardQuest12::screenObjects);
    r.Field("rewardPopup", &ChapterRewardQuest12::rewardPopup);
    r.Field("m_OnChapterReward", &ChapterRewardQuest12::m_OnChapterReward);
    r.Method("OnChapterReward", &ChapterRewardQuest12::OnChapterReward);
}
TARVIK_REGISTER(ChapterRewardQuest36, kGameImage, "Game", "ChapterRewardQuest36")
{
    r.Field("screenObjects", &ChapterRewardQuest36::screenObjects);
    r.Field("m_OnChapterReward", &ChapterRewardQuest36::m_OnChapterReward);
    r.Method("OnChapterReward", &ChapterRewardQuest36::OnChapterReward);
}
