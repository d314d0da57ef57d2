#pragma once
// The fourteen timed quest kinds: each follows one signal of the game and adds to its quest's progress. The
// kinds based on LevelTimedQuest hold their counts back until the level is won; the others book at once.
// The level-result kinds based on TimedQuest count every finished level, won or lost.

#include "game/meta/timedquests/TimedQuest.h"

#include <cstdint>

namespace Game
{
class AmountSignal;
class CountSignalA;
class CountSignalB;
class CountSignalC;
class CountSignalD;
class ElementKindSignal;
class FlagSetSignal;
class ItemRefSignal;
class ValueSignal;

#define GAME_TIMED_QUEST_KIND(Name, Base, Signal, Kind, Secondary)                                                     \
    class Name final : public Base                                                                                     \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Base)                                                                                       \
                                                                                                                       \
    public:                                                                                                            \
        Name(PlayerProfile* playerProfile, TimedQuestState* state, int32_t category)                                   \
            : Base(playerProfile, state, category)                                                                     \
        {                                                                                                              \
        }                                                                                                              \
        int32_t get_KindCode() override { return Kind; }                                                               \
        int32_t get_SecondaryCode() override { return Secondary; }                                                     \
        void Subscribe(Zorva::Kits::SignalBus* signalBus) override;                                                    \
        void Unsubscribe() override;                                                                                   \
        void OnSignal(Signal* signal);                                                                                 \
                                                                                                                       \
    private:                                                                                                           \
        Tarvik::Action<Signal*>* m_Handler = nullptr;                                                                  \
    };

// The stars of every finished level.
GAME_TIMED_QUEST_KIND(StarsQuest, TimedQuest, LevelResultSignal, 3, 0)
// Elements taken, one each.
GAME_TIMED_QUEST_KIND(ElementKindQuest, LevelTimedQuest, ElementKindSignal, 2, 0)
GAME_TIMED_QUEST_KIND(CountSignalAQuest, LevelTimedQuest, CountSignalA, 2, 0)
// Values of 1 only.
GAME_TIMED_QUEST_KIND(ValueSignalQuest, LevelTimedQuest, ValueSignal, 2, 0)
// Units fallen, one each.
GAME_TIMED_QUEST_KIND(UnitQuest, LevelTimedQuest, FlagSetSignal, 2, 0)
// The amounts as they come.
GAME_TIMED_QUEST_KIND(AmountSignalQuest, LevelTimedQuest, AmountSignal, 2, 0)
GAME_TIMED_QUEST_KIND(CountSignalBQuest, LevelTimedQuest, CountSignalB, 2, 0)
GAME_TIMED_QUEST_KIND(CountSignalCQuest, TimedQuest, CountSignalC, 2, 3)
// The player's newest level finished while the client state's counter for it is 1.
GAME_TIMED_QUEST_KIND(LevelCounterQuest, TimedQuest, LevelResultSignal, 2, 0)
// The player's newest level finished with a mission of kind 7 (collecting amounts).
GAME_TIMED_QUEST_KIND(AmountCollectLevelQuest, TimedQuest, LevelResultSignal, 2, 0)
// The player's newest level finished.
GAME_TIMED_QUEST_KIND(NewestLevelQuest, TimedQuest, LevelResultSignal, 2, 0)
// The player's newest level finished with a mission of kind 2 (clearing spawned elements).
GAME_TIMED_QUEST_KIND(SpawnClearLevelQuest, TimedQuest, LevelResultSignal, 2, 0)
GAME_TIMED_QUEST_KIND(CountSignalDQuest, TimedQuest, CountSignalD, 2, 2)
// Items used whose type code is -1.
GAME_TIMED_QUEST_KIND(ItemUseQuest, LevelTimedQuest, ItemRefSignal, 2, 0)

#undef GAME_TIMED_QUEST_KIND
} // namespace Game
