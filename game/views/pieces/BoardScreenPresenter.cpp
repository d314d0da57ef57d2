/*
 * Stands between the board and its windows: signals from the bus become windows shown or calls on
 * the HUD, and window events go back as signals on the same bus or as one of three outward
 * actions. Start joins the bus, looks the windows up by id and links their events; a window that
 * is not in the map stays null and is left out of the linking. Dispose takes the same handler
 * objects off again. They are made once and kept, so Start may follow Dispose, and a repeated call
 * of either does nothing.
 */
#include "game/views/pieces/BoardScreenPresenter.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/MetaSignals.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/battle/LevelCompleteWindow.h"
#include "game/ui/battle/OfferWindows.h"
#include "game/ui/battle/PauseWindow.h"
#include "game/ui/battle/RewardWindows.h"
#include "game/ui/menu/MenuViews.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "game/views/pieces/CharacterReactionController.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
namespace
{
// A missing id gives null, which Connect and the HUD handlers test for.
template <class T> T* Find(KeyedObjectMap* screens, int32_t id)
{
    return screens->Contains(id) ? screens->Get<T>(id) : nullptr;
}

// Three pairs are sent: (true, false) when the player continues, (true, true) when the continue
// offer is declined, and (false, true) when the coin offer is accepted.
FlagPairSignal* Flags(bool first, bool second)
{
    auto* signal = Tarvik::New<FlagPairSignal>();
    signal->First = first;
    signal->Second = second;
    return signal;
}

// The out-of-moves step waits for this answer; the turns of a continuation are granted before it.
TurnOfferReplySignal* Reply(bool accepted)
{
    // Handled is set for both answers; Accepted alone tells yes from no.
    auto* reply = Tarvik::New<TurnOfferReplySignal>();
    reply->Handled = true;
    reply->Accepted = accepted;
    return reply;
}
} // namespace

// Only stores its arguments. Nothing is subscribed or looked up before Start.
BoardScreenPresenter::BoardScreenPresenter(KeyedObjectMap* screenMap, Zorva::Kits::SignalBus* bus,
                                           OptionalFeature* feature)
    : screens(screenMap), signalBus(bus), featureTrigger(feature)
{
}

void BoardScreenPresenter::Start(LevelData* level)
{
    if (m_Started)
        return;
    // Set before any other work, so a call of Start that comes back in from a handler returns at
    // once.
    m_Started = true;
    Subscribe(true);
    Tarvik::Ref<KeyedObjectMap> map(screens);
    hud = Find<BattleHud>(map, kHud);
    levelRewards = Find<LevelRewardsWindow>(map, kLevelRewards);
    continueOffer = Find<ContinueOfferWindow>(map, kContinueOffer);
    rewardPopup = Find<RewardPopup>(map, kRewardPopup);
    levelComplete = Find<LevelCompleteWindow>(map, kLevelComplete);
    // The pause window is taken as it is: another window under its id is a fault of the scene.
    pause = map->Contains(kPause) ? Tarvik::Cast<PauseWindow>(map->GetObject(kPause)) : nullptr;
    coinOffer = Find<CoinOfferPopup>(map, kCoinOffer);
    // Must come after the lookups, since Connect passes over each window that is null.
    Connect(true);
    // Stored before the HUD is shown, so that anything the showing sets off already finds the
    // level.
    levelData = level;
    map->Show(kHud, level);
    // The HUD's character reacts to the level while it is played.
    if (hud != nullptr)
    {
        // A new controller for each start; Dispose detaches it and drops it.
        reactions = Tarvik::New<CharacterReactionController>(signalBus);
        reactions->Attach(hud);
    }
}

void BoardScreenPresenter::Dispose()
{
    if (!m_Started)
        return;
    m_Started = false;
    Subscribe(false);
    // The window fields are not cleared: Connect needs them here to take the handlers off, and the
    // next Start looks them up afresh.
    Connect(false);
    if (reactions != nullptr)
        reactions->Detach();
    reactions = nullptr;
}

namespace
{
// Makes the handler for a slot at first use and reuses it from then on, so that unsubscribing
// hands the bus the very object that was subscribed.
template <class S>
void Follow(Zorva::Kits::SignalBus* bus, Tarvik::Object*& slot, BoardScreenPresenter* self,
            void (BoardScreenPresenter::*handler)(S*), bool on)
{
    if (slot == nullptr)
        slot = Tarvik::Action<S*>::Create(self, handler);
    // The cast is unchecked. A slot has to stay with one signal type, or the stored action would
    // be read as another type.
    auto* action = static_cast<Tarvik::Action<S*>*>(slot);
    if (on)
        bus->Subscribe<S>(action);
    else
        bus->Unsubscribe<S>(action);
}
} // namespace

void BoardScreenPresenter::Subscribe(bool on)
{
    // Each slot number belongs to one handler, for joining and leaving alike. A new signal needs a
    // slot of its own in m_Handlers.
    Zorva::Kits::SignalBus* bus = Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus).operator->();
    Follow(bus, m_Handlers[0], this, &BoardScreenPresenter::OnShuffleAnnounced, on);
    Follow(bus, m_Handlers[1], this, &BoardScreenPresenter::OnRewardSlots, on);
    Follow(bus, m_Handlers[2], this, &BoardScreenPresenter::OnTurnsShown, on);
    Follow(bus, m_Handlers[3], this, &BoardScreenPresenter::OnTurnsChanged, on);
    Follow(bus, m_Handlers[4], this, &BoardScreenPresenter::OnScore, on);
    Follow(bus, m_Handlers[5], this, &BoardScreenPresenter::OnTurnOffer, on);
    Follow(bus, m_Handlers[6], this, &BoardScreenPresenter::OnCoinOffer, on);
    Follow(bus, m_Handlers[7], this, &BoardScreenPresenter::OnLevelResult, on);
}

void BoardScreenPresenter::Connect(bool on)
{
    // One field answers for all eight handlers, as they are made together. A handler added later
    // belongs in this block, or it would still be null when it is linked.
    if (m_Continued == nullptr)
    {
        m_Continued = Tarvik::Action<int32_t>::Create(this, &BoardScreenPresenter::OnContinued);
        m_ContinueDeclined = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnContinueDeclined);
        m_CoinAccepted = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnCoinOfferAccepted);
        m_CoinDeclined = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnCoinOfferDeclined);
        m_Leave = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnLeave);
        m_Feature = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnFeature);
        m_ResultsShown = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnResultsShown);
        m_LevelRewardsPlay = Tarvik::Action<>::Create(this, &BoardScreenPresenter::OnLevelRewardsPlay);
    }
    // The event is taken by reference because adding or removing a handler has to change the
    // window's own field.
    const auto link = [on](Tarvik::Action<>*& event, Tarvik::Action<>* handler)
    {
        if (on)
            Tarvik::AddHandler(event, handler);
        else
            Tarvik::RemoveHandler(event, handler);
    };
    if (continueOffer != nullptr)
    {
        // Continued carries the number of turns, so its handler type does not fit link and the two
        // branches are written out.
        if (on)
            Tarvik::AddHandler(continueOffer->Continued, m_Continued);
        else
            Tarvik::RemoveHandler(continueOffer->Continued, m_Continued);
        link(continueOffer->Declined, m_ContinueDeclined);
    }
    if (coinOffer != nullptr)
    {
        link(coinOffer->Accepted, m_CoinAccepted);
        link(coinOffer->Declined, m_CoinDeclined);
    }
    if (rewardPopup != nullptr)
    {
        // Handlers are shared between windows: m_Leave also serves the level-complete window's
        // second action and the pause window's exit, and m_Feature also serves the level-complete
        // window's first action. A change to either handler reaches all of these.
        link(rewardPopup->Claimed, m_Leave);
        link(rewardPopup->Closed, m_Feature);
    }
    if (levelComplete != nullptr)
    {
        link(levelComplete->firstAction, m_Feature);
        link(levelComplete->secondAction, m_Leave);
        link(levelComplete->ResultsShown, m_ResultsShown);
    }
    if (pause != nullptr)
        link(pause->ExitRequested, m_Leave);
    if (levelRewards != nullptr)
        link(levelRewards->onPlay, m_LevelRewardsPlay);
}

void BoardScreenPresenter::Fire(Tarvik::Object* signal)
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(signal);
}

void BoardScreenPresenter::Run(Tarvik::Action<>* action)
{
    // An action that nobody has set is null and is passed over.
    if (action != nullptr)
        action->Invoke();
}

// ---- board records ----

void BoardScreenPresenter::OnShuffleAnnounced(ShuffleAnnouncedSignal*)
{
    // Only the arrival counts; the signal itself is not read.
    Tarvik::Ref<KeyedObjectMap>(screens)->ShowFor(kKeyPopup, kKeyPopupSeconds);
}

void BoardScreenPresenter::OnRewardSlots(RewardSlotsSignal* signal)
{
    Tarvik::Ref<KeyedObjectMap>(screens)->ShowFor(
        kRewardSlots, Tarvik::Box(Tarvik::Ref<RewardSlotsSignal>(signal)->Count), kRewardSlotsSeconds);
}

void BoardScreenPresenter::OnTurnsShown(TurnsShownSignal* signal)
{
    Tarvik::Ref<TurnsShownSignal> shown(signal);
    if (hud != nullptr)
        hud->SetMoves(shown->Count, shown->Flag);
}

void BoardScreenPresenter::OnTurnsChanged(TurnsChangedSignal* signal)
{
    Tarvik::Ref<TurnsChangedSignal> changed(signal);
    // Ends in the same HUD call as OnTurnsShown, with Granted in the place of Flag.
    if (hud != nullptr)
        hud->SetMoves(changed->TurnsLeft, changed->Granted);
}

void BoardScreenPresenter::OnScore(ScoreSignal* signal)
{
    if (hud == nullptr)
        return;
    // The HUD takes its counter as a signal object, so the score is wrapped in one. It is handed
    // over directly and not fired, so other listeners on the bus do not get it.
    auto* counter = Tarvik::New<CounterChangedSignal>();
    counter->Value = Tarvik::Ref<ScoreSignal>(signal)->Score;
    hud->OnCounterChanged(counter);
}

void BoardScreenPresenter::OnTurnOffer(TurnOfferSignal* signal)
{
    Tarvik::Ref<TurnOfferSignal> offer(signal);
    // An offer taken before withholds the video.
    Tarvik::Ref<KeyedObjectMap>(screens)->Show(
        kContinueOffer, Tarvik::New<ContinueOfferArgs>(offer->LevelId, offer->Price, offer->OffersTaken));
}

void BoardScreenPresenter::OnCoinOffer(OfferRecord* signal)
{
    // The record that came over the bus is itself the window's argument.
    Tarvik::Ref<KeyedObjectMap>(screens)->Show(kCoinOffer, signal);
}

void BoardScreenPresenter::OnLevelResult(LevelResultSignal* signal)
{
    Tarvik::Ref<LevelResultSignal> finished(signal);
    auto* result = Tarvik::New<LevelResult>();
    result->LevelId = finished->LevelId;
    result->Number = LevelIds::LevelOf(finished->LevelId);
    result->Score = finished->Score;
    result->Stars = finished->Stars;
    result->Coins = finished->Coins;
    result->Title = Tarvik::Box(result->Number);
    result->Name = Tarvik::String::New(std::to_string(result->Number));
    // Each step of the chain may be null; EnergyCost then keeps the value a new LevelResult has.
    if (levelData != nullptr && levelData->get_Runtime() != nullptr && levelData->get_Runtime()->Economy != nullptr)
        result->EnergyCost = levelData->get_Runtime()->Economy->EnergyCost;
    // A lost level goes to the reward popup and returns here, so its result carries no unit
    // progress entries.
    if (!finished->Won)
    {
        Tarvik::Ref<KeyedObjectMap>(screens)->Show(kRewardPopup, result);
        return;
    }
    // The result window's bars: every unit colour as the player's upgrades hold it now.
    UnitUpgradeProgress* units =
        Tarvik::Ref<UnitUpgradeProgress>(GameServices::get_Profile()->get_UnitUpgrades()).Get();
    // Both ends are included, and each entry is stored under its colour id. The entries have to be
    // in place before Show hands the result to the window.
    for (int32_t unit = UnitUpgradeProgress::kFirstColour; unit <= UnitUpgradeProgress::kLastColour; ++unit)
        result->UnitProgress->Set(unit, Tarvik::New<UnitProgressEntry>(units->GetLevel(unit), units->GetCards(unit),
                                                                       units->IsMaxLevel(unit)));
    Tarvik::Ref<KeyedObjectMap>(screens)->Show(kLevelComplete, result);
}

// ---- window events ----

void BoardScreenPresenter::OnContinued(int32_t amount)
{
    auto* grant = Tarvik::New<TurnsGrantedSignal>();
    grant->Turns = amount;
    grant->CountsAsOffer = true;
    // With an amount of 5 the bus gets a grant of 5 turns, the flags (true, false) and then the
    // accepting reply. Sending the reply earlier could let the waiting step go on before the turns
    // are there.
    Fire(grant);
    Fire(Flags(true, false));
    Fire(Reply(true));
}

void BoardScreenPresenter::OnContinueDeclined()
{
    // Nothing is granted, but the reply must still go out, since the out-of-moves step waits for a
    // refusal just as it does for a yes.
    Fire(Flags(true, true));
    Fire(Reply(false));
}

void BoardScreenPresenter::OnCoinOfferAccepted()
{
    // Unlike declining, accepting runs no outward action.
    Fire(Flags(false, true));
}

void BoardScreenPresenter::OnCoinOfferDeclined()
{
    Fire(Tarvik::New<PlainBoardSignalA>());
    Run(OnScreenActionA);
}

void BoardScreenPresenter::OnLeave()
{
    // The signal goes first, then the HUD is hidden, and the outward action comes last, so nothing
    // here runs after it, even if its receiver disposes this presenter.
    Fire(Tarvik::New<PlainBoardSignalB>());
    if (Tarvik::Ref<KeyedObjectMap>(screens)->Contains(kHud))
        screens->Hide(kHud);
    Run(OnScreenActionB);
}

void BoardScreenPresenter::OnFeature()
{
    // With the flag off the event has no effect, and featureTrigger is not touched, so it is
    // needed only while the flag is on.
    if (FeatureFlags::FirstFeatureEnabled())
        Tarvik::Ref<OptionalFeature>(featureTrigger)->Show();
}

void BoardScreenPresenter::OnResultsShown()
{
    auto* signal = Tarvik::New<LevelIdBoardSignal>();
    // Needs the level given to Start. A level without a runtime is reported with id 0.
    BattleProgress* runtime = Tarvik::Ref<LevelData>(levelData)->get_Runtime();
    signal->LevelId = runtime != nullptr ? runtime->LevelId : 0;
    Fire(signal);
}

void BoardScreenPresenter::OnLevelRewardsPlay()
{
    // Nothing is fired on the bus; without a receiver for OnScreenActionC the event ends here.
    Run(OnScreenActionC);
}
} // namespace Game

using namespace Game;

// This signal and the next carry no data; listeners tell them apart by class alone.
TARVIK_REGISTER(PlainBoardSignalA, kGameImage, "Game", "PlainBoardSignalA")
{
    r.Constructor<>();
}

TARVIK_REGISTER(PlainBoardSignalB, kGameImage, "Game", "PlainBoardSignalB")
{
    r.Constructor<>();
}

TARVIK_REGISTER(LevelIdBoardSignal, kGameImage, "Game", "LevelIdBoardSignal")
{
    r.Constructor<>();
    r.Field("LevelId", &LevelIdBoardSignal::LevelId);
}

TARVIK_REGISTER(RewardSlotsSignal, kGameImage, "Game", "RewardSlotsSignal")
{
    r.Constructor<>();
    r.Field("Count", &RewardSlotsSignal::Count);
}

TARVIK_REGISTER(BoardScreenPresenter, kGameImage, "Game", "BoardScreenPresenter")
{
    // The types must follow the constructor's parameters in order; a change to one has to be made
    // in the other.
    r.Constructor<KeyedObjectMap*, Zorva::Kits::SignalBus*, OptionalFeature*>();
    // The outward actions, the constructor's three objects, the level, the reactions and the
    // windows are entered by name; the handler objects and m_Started are not.
    r.Field("OnScreenActionA", &BoardScreenPresenter::OnScreenActionA);
    r.Field("OnScreenActionB", &BoardScreenPresenter::OnScreenActionB);
    r.Field("OnScreenActionC", &BoardScreenPresenter::OnScreenActionC);
    r.Field("screens", &BoardScreenPresenter::screens);
    r.Field("signalBus", &BoardScreenPresenter::signalBus);
    r.Field("featureTrigger", &BoardScreenPresenter::featureTrigger);
    r.Field("levelData", &BoardScreenPresenter::levelData);
    r.Field("hud", &BoardScreenPresenter::hud);
    r.Field("reactions", &BoardScreenPresenter::reactions);
    r.Field("levelRewards", &BoardScreenPresenter::levelRewards);
    r.Field("continueOffer", &BoardScreenPresenter::continueOffer);
    r.Field("rewardPopup", &BoardScreenPresenter::rewardPopup);
    r.Field("levelComplete", &BoardScreenPresenter::levelComplete);
    r.Field("pause", &BoardScreenPresenter::pause);
    r.Field("coinOffer", &BoardScreenPresenter::coinOffer);
    r.Method("Start", &BoardScreenPresenter::Start);
    r.Method("Dispose", &BoardScreenPresenter::Dispose);
}
