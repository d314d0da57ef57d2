/*
 * Links each quest kind to its signal on the bus and turns arriving signals into progress. A macro
 * writes the same Subscribe and Unsubscribe pair for all kinds; once subscribed, a signal reaches
 * the kind's OnSignal, which checks its conditions, if it has any, and calls AddProgress. The
 * kinds hold no counts themselves, just the handler they registered. Several of them listen to the
 * same level result and differ only in what they ask of it: the level, its missions or its number
 * of starts.
 */
#include "game/meta/timedquests/TimedQuestKinds.h"

#include "game/board/config/Boosters.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/MissionDefinitions.h"
#include "game/meta/MissionHandlers.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// The level of the result is the player's newest one at the moment the handler runs.
bool IsNewestLevel(PlayerProfile* profile, LevelResultSignal* signal)
{
    // The outcome depends on when the handler runs. With 1040 as the last unlocked level, a result
    // for 1040 matches and one for 1039 does not; had the profile already moved on to 1041, the
    // result for 1040 would no longer match.
    return Tarvik::Ref<LevelResultSignal>(signal)->LevelId ==
           Tarvik::Ref<PlayerProfile>(profile)->get_LastLevelUnlocked();
}

bool HasMissionOfKind(LevelResultSignal* signal, int32_t kind)
{
    // A missing list, or an object of another type, means no missions and gives false. One match
    // is enough, so a level with two missions of the same kind still counts once.
    auto* handlers = Tarvik::As<Tarvik::List<TypedHandler*>>(Tarvik::Ref<LevelResultSignal>(signal)->Missions);
    for (int32_t i = 0; handlers != nullptr && i < handlers->Count(); ++i)
        if (TypedHandler* handler = (*handlers)[i])
            if (handler->Definition != nullptr && handler->Definition->get_Kind() == kind)
                return true;
    return false;
}
} // namespace

// Base::Subscribe has to come first, because the kind's own part reads the member bus and not the
// parameter. The handler is created once and kept, so Unsubscribe hands back the very object that
// was subscribed. Unsubscribe also needs bus to be still set after the base call, or the kind's
// handler would stay on the bus. Without an earlier Subscribe there is no handler and the kind's
// own part does nothing.
#define GAME_TIMED_QUEST_KIND_SUBSCRIPTION(Name, Base, Signal)                                                         \
    void Name::Subscribe(Zorva::Kits::SignalBus* signalBus)                                                            \
    {                                                                                                                  \
        Base::Subscribe(signalBus);                                                                                    \
        if (m_Handler == nullptr)                                                                                      \
            m_Handler = Tarvik::Action<Signal*>::Create(this, &Name::OnSignal);                                        \
        Tarvik::Ref<Zorva::Kits::SignalBus>(bus)->Subscribe<Signal>(m_Handler);                                        \
    }                                                                                                                  \
    void Name::Unsubscribe()                                                                                           \
    {                                                                                                                  \
        Base::Unsubscribe();                                                                                           \
        if (bus != nullptr && m_Handler != nullptr)                                                                    \
            bus->Unsubscribe<Signal>(m_Handler);                                                                       \
    }

// The base named here must be the one in the class declaration. Writing TimedQuest for a kind
// derived from LevelTimedQuest would still compile, but would skip the subscription code of
// LevelTimedQuest. A wrong signal, in contrast, fails to compile because the handler types differ.
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(StarsQuest, TimedQuest, LevelResultSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(ElementKindQuest, LevelTimedQuest, ElementKindSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(CountSignalAQuest, LevelTimedQuest, CountSignalA)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(ValueSignalQuest, LevelTimedQuest, ValueSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(UnitQuest, LevelTimedQuest, FlagSetSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(AmountSignalQuest, LevelTimedQuest, AmountSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(CountSignalBQuest, LevelTimedQuest, CountSignalB)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(CountSignalCQuest, TimedQuest, CountSignalC)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(LevelCounterQuest, TimedQuest, LevelResultSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(AmountCollectLevelQuest, TimedQuest, LevelResultSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(NewestLevelQuest, TimedQuest, LevelResultSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(SpawnClearLevelQuest, TimedQuest, LevelResultSignal)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(CountSignalDQuest, TimedQuest, CountSignalD)
GAME_TIMED_QUEST_KIND_SUBSCRIPTION(ItemUseQuest, LevelTimedQuest, ItemRefSignal)
#undef GAME_TIMED_QUEST_KIND_SUBSCRIPTION

void StarsQuest::OnSignal(LevelResultSignal* signal)
{
    // A level finished with two stars adds 2, so one result can move this quest by several steps.
    AddProgress(Tarvik::Ref<LevelResultSignal>(signal)->Stars);
}

// What the signal carries is ignored, hence the unnamed parameter: one signal is one step.
void ElementKindQuest::OnSignal(ElementKindSignal*)
{
    AddProgress(1);
}

void CountSignalAQuest::OnSignal(CountSignalA*)
{
    AddProgress(1);
}

void ValueSignalQuest::OnSignal(ValueSignal* signal)
{
    if (Tarvik::Ref<ValueSignal>(signal)->Value == 1)
        AddProgress(1);
}

void UnitQuest::OnSignal(FlagSetSignal*)
{
    AddProgress(1);
}

void AmountSignalQuest::OnSignal(AmountSignal* signal)
{
    AddProgress(Tarvik::Ref<AmountSignal>(signal)->Amount);
}

void CountSignalBQuest::OnSignal(CountSignalB*)
{
    AddProgress(1);
}

// Unlike the kinds for signals A and B, this one derives from TimedQuest directly, so its step
// does not wait for a level to be won.
void CountSignalCQuest::OnSignal(CountSignalC*)
{
    AddProgress(1);
}

void LevelCounterQuest::OnSignal(LevelResultSignal* signal)
{
    const int32_t level = Tarvik::Ref<LevelResultSignal>(signal)->LevelId;
    // The client state's starts of the level; none before it has started.
    ClientStateData* record = ClientState::get_Instance()->get_Data();
    // Without client data nothing is counted. A level started once has the counter at 1 and its
    // result adds a step; after a second start the counter is 2 and the result adds nothing, even
    // if the level is still the newest.
    if (record != nullptr && record->AttemptsOf(level) == 1 && IsNewestLevel(profile, signal))
        AddProgress(1);
}

void AmountCollectLevelQuest::OnSignal(LevelResultSignal* signal)
{
    if (HasMissionOfKind(signal, 7) && IsNewestLevel(profile, signal))
        AddProgress(1);
}

void NewestLevelQuest::OnSignal(LevelResultSignal* signal)
{
    // Neither a win nor a first attempt is asked for, so finishing the newest level repeatedly
    // adds a step each time while it stays the newest.
    if (IsNewestLevel(profile, signal))
        AddProgress(1);
}

void SpawnClearLevelQuest::OnSignal(LevelResultSignal* signal)
{
    // Both conditions must hold: an older level played again adds nothing, even with a matching
    // mission.
    if (HasMissionOfKind(signal, 2) && IsNewestLevel(profile, signal))
        AddProgress(1);
}

void CountSignalDQuest::OnSignal(CountSignalD*)
{
    AddProgress(1);
}

// An item that is not a booster fails the cast and is passed over without an error.
void ItemUseQuest::OnSignal(ItemRefSignal* signal)
{
    // The used item is a booster; its kind is its type code.
    if (auto* item = Tarvik::As<Booster>(Tarvik::Ref<ItemRefSignal>(signal)->Item))
        if (item->get_Kind() == -1)
            AddProgress(1);
}
} // namespace Game

using namespace Game;

// The registered constructor takes the same three arguments that the factory passes when it makes
// a kind.
#define GAME_REGISTER_TIMED_QUEST_KIND(Name)                                                                           \
    TARVIK_REGISTER(Name, kGameImage, "Game", #Name)                                                                   \
    {                                                                                                                  \
        r.Constructor<PlayerProfile*, TimedQuestState*, int32_t>();                                                    \
        r.Method("OnSignal", &Name::OnSignal);                                                                         \
    }
// A new kind needs an entry here, in the subscription list above and in the header, plus a place
// at the end of the factory's table with kLastType raised to match.
GAME_REGISTER_TIMED_QUEST_KIND(StarsQuest)
GAME_REGISTER_TIMED_QUEST_KIND(ElementKindQuest)
GAME_REGISTER_TIMED_QUEST_KIND(CountSignalAQuest)
GAME_REGISTER_TIMED_QUEST_KIND(ValueSignalQuest)
GAME_REGISTER_TIMED_QUEST_KIND(UnitQuest)
GAME_REGISTER_TIMED_QUEST_KIND(AmountSignalQuest)
GAME_REGISTER_TIMED_QUEST_KIND(CountSignalBQuest)
GAME_REGISTER_TIMED_QUEST_KIND(CountSignalCQuest)
GAME_REGISTER_TIMED_QUEST_KIND(LevelCounterQuest)
GAME_REGISTER_TIMED_QUEST_KIND(AmountCollectLevelQuest)
GAME_REGISTER_TIMED_QUEST_KIND(NewestLevelQuest)
GAME_REGISTER_TIMED_QUEST_KIND(SpawnClearLevelQuest)
GAME_REGISTER_TIMED_QUEST_KIND(CountSignalDQuest)
GAME_REGISTER_TIMED_QUEST_KIND(ItemUseQuest)
#undef GAME_REGISTER_TIMED_QUEST_KIND
