/*
 * Builds the quests, registers those the profile does not list as done, and drives the tutorial
 * overlay for the current one. A QuestStateSignal selects the quest; the messages it requests go
 * into one queue and are shown one at a time as the player continues. The end of a sequence is
 * announced on the bus, and after a short wait the overlay is torn down if no quest is active.
 * AttachOverlay has to fetch the overlay before a quest starts.
 */
#include "game/meta/quests/QuestManager.h"

#include "game/board/config/GameSignals.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/meta/quests/QuestFactory.h"
#include "game/meta/quests/QuestModel.h"
#include "game/meta/quests/QuestSignals.h"
#include "game/ui/battle/ITutorialOverlay.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/windows/IWindow.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Camera.h"

#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
Tarvik::Ref<ITutorialOverlay> Overlay(ITutorialOverlay* overlay)
{
    return Tarvik::Ref<ITutorialOverlay>(overlay);
}

// The screen registered under the key; a missing key raises the map's error.
Tarvik::Ref<IWindow> ScreenUnder(KeyedObjectMap* screens, int32_t key)
{
    return Tarvik::Ref<IWindow>(Tarvik::Cast<IWindow>(Tarvik::Ref<KeyedObjectMap>(screens)->GetObject(key)));
}
} // namespace

QuestManager::QuestManager(KeyedObjectMap* screens, PlayerProfile* playerProfile, Tarvik::Object* flow,
                           Tarvik::Object* root, ComicsService* comics, RewardService* granter,
                           MainMenuPresenter* settings, ProgressTracker* tracker, Zorva::Kits::SignalBus* bus)
    : screenObjects(screens), signalBus(bus), profile(playerProfile), screenFlow(flow), uiRoot(root),
      settingsOpener(settings), rewardGranter(granter), comicsEvents(comics), progressTracker(tracker)
{
    Build();
}

// The injected way in, for a manager made without arguments. The services are stored before Build
// runs, because Build subscribes on the bus, reads the profile and lets QuestFactory::CreateAll
// take further services from the manager.
void QuestManager::Construct(PopupService* screens, PlayerProfile* playerProfile, ComicsService* comics,
                             RewardService* granter, MainMenuPresenter* settings, ProgressTracker* tracker,
                             Zorva::Kits::SignalBus* bus)
{
    screenObjects = screens;
    profile = playerProfile;
    comicsEvents = comics;
    rewardGranter = granter;
    settingsOpener = settings;
    // The menu presenter switches the main screens by tab: it is the screen flow, and its home screen's tabs
    // are the entries of the screen on show.
    screenFlow = settings;
    uiRoot = settings;
    progressTracker = tracker;
    signalBus = bus;
    Build();
}

void QuestManager::Build()
{
    // With quests off nothing is subscribed and no list or delegate is created here. ClearMessages
    // and AttachOverlay, which can still be called from outside, therefore make the same test.
    if (get_QuestsOff())
        return;
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    bus->Subscribe<GuideSignal>(Tarvik::Action<GuideSignal*>::Create(this, &QuestManager::OnGuideSignal));
    bus->Subscribe<QuestStateSignal>(Tarvik::Action<QuestStateSignal*>::Create(this, &QuestManager::OnQuestState));
    bus->Subscribe<LevelFinishedSignal>(Tarvik::Action<>::Create(this, &QuestManager::OnLevelFinished));
    registered = Tarvik::New<Tarvik::List<QuestDefinition*>>();
    messageQueue = Tarvik::New<Tarvik::List<QuestMessage*>>();
    // Taken before any quest runs: ResetQuest later writes a quest id into the same counter, which
    // then no longer reads 0.
    firstRun = LastQuestId() == 0;
    // The delegates are kept in members so that the very objects passed to the add calls can be
    // passed to the remove calls later. They must exist before RegisterPending, which attaches the
    // first three.
    m_OnMessages = Tarvik::Action<QuestMessageSet*>::Create(this, &QuestManager::ShowMessages);
    m_OnStage = Tarvik::Action<QuestStage*>::Create(this, &QuestManager::OnStageCompleted);
    m_OnCompleted = Tarvik::Action<>::Create(this, &QuestManager::OnQuestCompleted);
    m_OnContinue = Tarvik::Action<>::Create(this, &QuestManager::OnContinue);
    m_OnTapped = Tarvik::Action<bool>::Create(this, &QuestManager::OnPointerTapped);
    allQuests = QuestFactory::CreateAll(this);
    RegisterPending();
}

// Asked of the profile on each call, not cached: when the flag turns on after Build, the
// subscriptions remain, but ClearMessages, AttachOverlay and ConsumeFirstRun stop acting.
bool QuestManager::get_QuestsOff()
{
    // A manager without a profile has nothing to teach.
    return profile == nullptr || Tarvik::Ref<QuestProgress>(profile->get_QuestProgress())->Flag;
}

// Answers true at most once per Build, to the first caller of a first run. While quests are off
// the flag is left untouched.
bool QuestManager::ConsumeFirstRun()
{
    if (get_QuestsOff())
        return false;
    const bool first = firstRun;
    firstRun = false;
    return first;
}

int32_t QuestManager::LastQuestId()
{
    return profile == nullptr ? 0 : Tarvik::Ref<QuestProgress>(profile->get_QuestProgress())->Counter;
}

void QuestManager::RegisterPending()
{
    for (QuestDefinition* quest : *allQuests)
        if (IsPending(quest))
            Register(quest);
}

bool QuestManager::IsPending(QuestDefinition* quest)
{
    return !Tarvik::Ref<PlayerProfile>(profile)->IsQuestIdDone(Tarvik::Ref<QuestDefinition>(quest)->get_Id());
}

void QuestManager::Register(QuestDefinition* quest)
{
    Tarvik::Ref<QuestDefinition> checked(quest);
    checked->Init();
    checked->add_MessagesRequested(m_OnMessages);
    checked->add_StageCompleted(m_OnStage);
    checked->add_Completed(m_OnCompleted);
    registered->Add(quest);
}

// Each state is recorded, since CheckFinishedAsync looks for 0 there, but only the value 1 starts
// a quest: it attaches the overlay's handlers, selects the quest and reports the start.
void QuestManager::OnQuestState(QuestStateSignal* signal)
{
    Tarvik::Ref<QuestStateSignal> state(signal);
    questActive = state->Active;
    if (state->Active != 1)
        return;
    Tarvik::Ref<ITutorialOverlay> view = Overlay(overlay);
    // Removing first keeps the handler attached once when a quest starts with no tear-down in
    // between; attached twice, one press would advance two messages.
    view->remove_ContinueRequested(m_OnContinue);
    view->add_ContinueRequested(m_OnContinue);
    view->add_PointerTapped(m_OnTapped);
    SelectQuest(state->QuestId);
    ClientState::get_Instance()->ReportQuestStarted(Tarvik::Ref<QuestDefinition>(currentQuest)->get_Id());
}

// Searches the registered quests only, so one already done when Build ran is not found. On an
// unknown id currentQuest stays as it was and the queued messages are dropped.
void QuestManager::SelectQuest(int32_t id)
{
    for (QuestDefinition* quest : *registered)
        if (quest->get_Id() == id)
        {
            currentQuest = quest;
            return;
        }
    messageQueue->Clear();
}

// The event names the stage but not its quest, so the quest is taken to be currentQuest. The step
// is reported before NextStage, which keeps the reports in order even if the following stage
// completes at once.
void QuestManager::OnStageCompleted(QuestStage* stage)
{
    Tarvik::Ref<QuestDefinition> quest(currentQuest);
    Tarvik::Object* args[] = {Tarvik::Box(Tarvik::Ref<QuestStage>(stage)->get_Kind())};
    Tarvik::String* label = Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), kStepLabel, args, 1);
    ClientState::get_Instance()->ReportQuestProgress(quest->get_Id(), label);
    quest->NextStage();
}

void QuestManager::OnQuestCompleted()
{
    Tarvik::Ref<QuestDefinition> quest(currentQuest);
    quest->remove_MessagesRequested(m_OnMessages);
    quest->remove_StageCompleted(m_OnStage);
    quest->remove_Completed(m_OnCompleted);
    auto* levelQuest = Tarvik::As<LevelQuest>(currentQuest);
    // -1 stands for no level: it is used for a quest marked level-free and for one that is not a
    // LevelQuest. Quest 107, a GuideLevelQuest, passes on its level id unless it is marked
    // level-free.
    const int32_t level = quest->get_IsLevelFree() || levelQuest == nullptr ? -1 : levelQuest->get_LevelId();
    Tarvik::Ref<PlayerProfile>(profile)->AddQuestProgress(quest->get_Id(), level);
}

// Besides resetting the quest, this stores its id as the profile's counter, the value LastQuestId
// returns and the next Build compares with 0 for a first run.
void QuestManager::ResetQuest(QuestDefinition* quest)
{
    Tarvik::Ref<QuestDefinition> checked(quest);
    checked->Reset();
    // Saved with the profile's next save.
    Tarvik::Ref<QuestProgress>(Tarvik::Ref<PlayerProfile>(profile)->get_QuestProgress())->Counter = checked->get_Id();
}

void QuestManager::OnGuideSignal(GuideSignal* signal)
{
    Tarvik::Ref<GuideSignal> guide(signal);
    // The board guides levels played without the overlay too (a scene without window 26).
    if (overlay == nullptr)
        return;
    // Shown but not satisfied leaves the button as it is, as do other phases. The stop signal
    // TearDownOverlay fires arrives here too and hides the button.
    if (guide->Phase == GuideSignal::kShown && guide->Satisfied)
        overlay->SetContinueVisible(true);
    else if (guide->Phase == GuideSignal::kWithdrawn || guide->Phase == GuideSignal::kStop)
        overlay->SetContinueVisible(false);
}

void QuestManager::OnLevelFinished()
{
    ClearMessages();
}

void QuestManager::ClearMessages()
{
    if (get_QuestsOff())
        return;
    messageQueue->Clear();
    CloseOverlay();
    TearDownOverlay();
}

void QuestManager::CloseQuests()
{
    ClearMessages();
    // Fired even when quests are off, because the early return in ClearMessages ends that method
    // alone.
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<QuestsClosedSignal>());
}

// Has to run before a quest starts, as the display methods work on the overlay fetched here from
// the screen map.
void QuestManager::AttachOverlay()
{
    if (get_QuestsOff())
        return;
    overlay = Tarvik::As<ITutorialOverlay>(Tarvik::Ref<KeyedObjectMap>(screenObjects)->GetObject(kOverlayKey));
    Tarvik::Ref<ITutorialOverlay> view = Overlay(overlay);
    view->Prepare();
    // The screen flow (the menu presenter) has no camera of its own: the main camera places the pointer.
    view->SetPointerCamera(ZorvaEngine::Camera::get_main());
    // Begins from a known state: hidden, with the manager's handlers detached. If a quest is
    // already selected when the overlay is attached again, that quest is reset as well.
    TearDownOverlay();
}

void QuestManager::OpenOverlay()
{
    Tarvik::Ref<IWindow>(Tarvik::Cast<IWindow>(Overlay(overlay).Get()))->Show();
}

void QuestManager::CloseOverlay()
{
    if (overlay == nullptr)
        return;
    Tarvik::Ref<IWindow>(Tarvik::Cast<IWindow>(overlay))->Hide();
}

void QuestManager::ShowMessages(QuestMessageSet* set)
{
    Tarvik::Task::Forget(ShowMessagesAsync(set));
}

Tarvik::Async<> QuestManager::ShowMessagesAsync(QuestMessageSet* set)
{
    QuestManager* self = this;
    for (QuestMessage* message : *Tarvik::Ref<Tarvik::List<QuestMessage*>>(Tarvik::Ref<QuestMessageSet>(set)->Messages))
        self->messageQueue->Add(message);
    // Text on show holds new messages back until the player continues, unless the last message
    // asked to keep the overlay. With three messages on an idle overlay, the first appears now,
    // two Continue presses bring the others and a third ends the sequence, provided none of them
    // has EndsSequence set.
    if ((!Overlay(self->overlay)->get_IsShowingText() || self->keepOverlay != 0) && self->messageQueue->Count() > 0)
    {
        self->OpenOverlay();
        co_await self->DisplayNext();
    }
}

Tarvik::Task* QuestManager::DisplayNext()
{
    return DisplayNextAsync();
}

Tarvik::Async<> QuestManager::DisplayNextAsync()
{
    QuestManager* self = this;
    // The queue must not be empty here; both callers check its count. The message leaves the queue
    // before any await, so an overlapping call cannot show it again.
    QuestMessage* message = (*self->messageQueue)[0];
    self->messageQueue->RemoveAt(0);
    Tarvik::Ref<ITutorialOverlay> view = Overlay(self->overlay);
    view->SetPanelAnchor(message->PanelAnchor, 0);
    view->SetPortrait(message->Portrait);
    view->ShowText(message->Text);
    view->SetDimMode(message->DimMode);
    self->keepOverlay = message->KeepOverlay;
    switch (message->Action)
    {
    case QuestMessage::kGrantLevelReward:
        Tarvik::Ref<RewardService>(self->rewardGranter)
            ->ShowLevelReward(Tarvik::Cast<ScreenLockQuest>(Tarvik::Ref<QuestDefinition>(self->currentQuest).Get())
                                  ->get_LevelId());
        break;
    case QuestMessage::kOpenBoosterPopup:
    {
        const int32_t booster =
            Tarvik::Cast<BoosterIntroQuest>(Tarvik::Ref<QuestDefinition>(self->currentQuest).Get())->get_BoosterType();
        ScreenUnder(self->screenObjects, kBoosterPopupKey)->Show(Tarvik::Box(booster));
        break;
    }
    case QuestMessage::kOpenSettings:
        Tarvik::Ref<MainMenuPresenter>(self->settingsOpener)->OpenSettings();
        break;
    case QuestMessage::kOpenChapterReward:
        ScreenUnder(self->screenObjects, kChapterRewardKey)->Show();
        // The popup gets 800 ms on screen before the steps below point at a target or end the
        // sequence.
        co_await Tarvik::Task::Delay(800);
        break;
    default:
        break;
    }
    if (message->HasFocusTarget)
        self->Highlight(message->FocusTarget, message->FocusFlag);
    if (message->EndsSequence)
        self->EndSequence();
}

// The bus signal precedes the check, because its handlers may finish the quest and so change
// questActive, which the check reads.
void QuestManager::EndSequence()
{
    Overlay(overlay)->Hide(keepOverlay);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<MessagesClosedSignal>());
    CheckFinished();
}

void QuestManager::Highlight(int32_t code, bool flag)
{
    Tarvik::Task::Forget(HighlightAsync(code, flag));
}

Tarvik::Async<> QuestManager::HighlightAsync(int32_t code, bool flag)
{
    QuestManager* self = this;
    // Stored ahead of the switch because OnPointerTapped compares it; a code the switch does not
    // know still replaces the earlier focus.
    self->currentFocus = code;
    Tarvik::Ref<ITutorialOverlay> view = Overlay(self->overlay);
    auto resume = [self] { Tarvik::Ref<Zorva::Kits::SignalBus>(self->signalBus)->Fire(Tarvik::New<GuideSignal>(false, 0)); };
    switch (code)
    {
    case 0:
        resume();
        break;
    case 1: case 3: case 5: case 7: case 10: case 12: case 13: case 14: case 22: case 25: case 27: case 28:
    case 33: case 34: case 35:
        view->LiftTargets(code, flag, true);
        break;
    case 4: case 6: case 24:
        view->LiftTargets(code, flag, false);
        break;
    case 8: case 9: case 15: case 26: case 32:
        view->FocusGameObjects(code, flag);
        break;
    case 11:
        view->ShowSecondPanel();
        break;
    case 16: case 18: case 19: case 21:
        view->FocusBoosterSlot(code);
        break;
    case 17:
        view->LiftTargets(17, flag, true);
        resume();
        break;
    case 20:
        view->FocusSwipeGroup();
        break;
    case 23:
        view->CopyTargets(23, flag, false);
        break;
    case 29:
        view->FocusPresetGroup(0);
        break;
    case 30:
        view->FocusPresetGroup(1);
        break;
    case kPressFocus:
        // Two steps: the objects of code 9 are focused first, and 4750 ms later those of
        // kPressFocus together with the pointer. currentFocus is kPressFocus throughout the wait
        // unless another highlight begins.
        view->FocusGameObjects(9, flag);
        co_await Tarvik::Task::Delay(4750);
        // Whatever the overlay shows by now.
        Overlay(self->overlay)->FocusGameObjects(kPressFocus, flag);
        Overlay(self->overlay)->SetPointerVisible(true);
        break;
    default:
        break;
    }
}

void QuestManager::OnContinue()
{
    Tarvik::Task::Forget(OnContinueAsync());
}

Tarvik::Async<> QuestManager::OnContinueAsync()
{
    QuestManager* self = this;
    // A press counts only while the overlay's tap area is active. With the queue empty no message
    // is left to show, so the press closes the sequence.
    if (!Overlay(self->overlay)->get_IsTapAreaActive())
        co_return;
    if (self->messageQueue->Count() > 0)
        co_await self->DisplayNext();
    else
        self->EndSequence();
}

void QuestManager::CheckFinished()
{
    Tarvik::Task::Forget(CheckFinishedAsync());
}

Tarvik::Async<> QuestManager::CheckFinishedAsync()
{
    QuestManager* self = this;
    // Lets the handlers of the closed sequence finish first: the quest they complete reports Active 0 before.
    co_await Tarvik::Task::Delay(100);
    // A nonzero state means a quest is still running, so the overlay is not torn down and no
    // finish is reported.
    if (self->questActive != 0)
        co_return;
    self->TearDownOverlay();
    ClientState::get_Instance()->ReportQuestFinished(Tarvik::Ref<QuestDefinition>(self->currentQuest)->get_Id());
}

void QuestManager::OnPointerTapped(bool hit)
{
    // A tap matters only on the target and only for kPressFocus. The press goes first, while the
    // view still holds its focus.
    if (!hit || currentFocus != kPressFocus)
        return;
    Tarvik::Ref<ITutorialOverlay> view = Overlay(overlay);
    view->PressFocusedTarget();
    view->ClearView();
}

// Called on attach, on clearing and after a finished quest. currentQuest is reset but not cleared,
// so CheckFinishedAsync can still report its id, and a further call resets it and stores its id
// again.
void QuestManager::TearDownOverlay()
{
    Tarvik::Ref<ITutorialOverlay> view = Overlay(overlay);
    view->remove_ContinueRequested(m_OnContinue);
    view->remove_PointerTapped(m_OnTapped);
    view->ClearView();
    CloseOverlay();
    if (currentQuest != nullptr)
        ResetQuest(currentQuest);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<GuideSignal>(false, GuideSignal::kStop));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestManager, kGameImage, "Game", "QuestManager")
{
    r.Constructor<>();
    // The attribute marks Construct for the injection container, which supplies the services to a
    // manager created by the constructor without arguments.
    r.Method("Construct", &QuestManager::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("currentQuest", &QuestManager::currentQuest);
    r.Field("screenObjects", &QuestManager::screenObjects);
    r.Field("signalBus", &QuestManager::signalBus);
    r.Field("profile", &QuestManager::profile);
    r.Field("screenFlow", &QuestManager::screenFlow);
    r.Field("uiRoot", &QuestManager::uiRoot);
    r.Field("settingsOpener", &QuestManager::settingsOpener);
    r.Field("rewardGranter", &QuestManager::rewardGranter);
    r.Field("registered", &QuestManager::registered);
    r.Field("messageQueue", &QuestManager::messageQueue);
    r.Field("questActive", &QuestManager::questActive);
    r.Field("keepOverlay", &QuestManager::keepOverlay);
    r.Field("allQuests", &QuestManager::allQuests);
    r.Field("firstRun", &QuestManager::firstRun);
    r.Field("currentFocus", &QuestManager::currentFocus);
    r.Field("comicsEvents", &QuestManager::comicsEvents);
    r.Field("progressTracker", &QuestManager::progressTracker);
    r.Method("ConsumeFirstRun", &QuestManager::ConsumeFirstRun);
    r.Method("LastQuestId", &QuestManager::LastQuestId);
    r.Method("AttachOverlay", &QuestManager::AttachOverlay);
    r.Method("CloseQuests", &QuestManager::CloseQuests);
    r.Method("ClearMessages", &QuestManager::ClearMessages);
    r.Method("Register", &QuestManager::Register);
    r.Method("RegisterPending", &QuestManager::RegisterPending);
    r.Method("SelectQuest", &QuestManager::SelectQuest);
    r.Method("ResetQuest", &QuestManager::ResetQuest);
    r.Method("OnQuestCompleted", &QuestManager::OnQuestCompleted);
    r.Method("OnStageCompleted", &QuestManager::OnStageCompleted);
    r.Method("OnQuestState", &QuestManager::OnQuestState);
    r.Method("OnGuideSignal", &QuestManager::OnGuideSignal);
    r.Method("OnLevelFinished", &QuestManager::OnLevelFinished);
    r.Method("IsPending", &QuestManager::IsPending);
    r.Method("ShowMessages", &QuestManager::ShowMessages);
    r.Method("DisplayNext", &QuestManager::DisplayNext);
    r.Method("Highlight", &QuestManager::Highlight);
    r.Method("OnContinue", &QuestManager::OnContinue);
    r.Method("CheckFinished", &QuestManager::CheckFinished);
    r.Method("OnPointerTapped", &QuestManager::OnPointerTapped);
    r.Method("TearDownOverlay", &QuestManager::TearDownOverlay);
}
