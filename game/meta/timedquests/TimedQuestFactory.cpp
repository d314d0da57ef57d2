/*
 * Turns a quest state, saved or newly made, into a live quest object. Create first has SetExpiry
 * fill in a missing end time, then uses the type of the state's template to pick a maker function
 * from a table, and the maker constructs the matching class around that same state. The code keeps
 * nothing between calls, but the end time it writes stays in the state.
 */
#include "game/meta/timedquests/TimedQuestFactory.h"

#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/meta/timedquests/TimedQuestKinds.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <iterator>
#include <string>

namespace Game
{
namespace
{
using Tarvik::DateTime;

template <class Kind> TimedQuest* MakeQuestKind(PlayerProfile* profile, TimedQuestState* state, int32_t category)
{
    return Tarvik::New<Kind>(profile, state, category);
}

using QuestKindMaker = TimedQuest* (*)(PlayerProfile*, TimedQuestState*, int32_t);

// Template type n makes the kind at index n - 1; the quest templates of the content are written for it.
constexpr QuestKindMaker kQuestKinds[] = {
    &MakeQuestKind<StarsQuest>,        &MakeQuestKind<ElementKindQuest>,
    &MakeQuestKind<CountSignalAQuest>, &MakeQuestKind<ValueSignalQuest>,
    &MakeQuestKind<UnitQuest>,         &MakeQuestKind<AmountSignalQuest>,
    &MakeQuestKind<CountSignalBQuest>, &MakeQuestKind<CountSignalCQuest>,
    &MakeQuestKind<LevelCounterQuest>, &MakeQuestKind<AmountCollectLevelQuest>,
    &MakeQuestKind<NewestLevelQuest>,  &MakeQuestKind<SpawnClearLevelQuest>,
    &MakeQuestKind<CountSignalDQuest>, &MakeQuestKind<ItemUseQuest>,
};
// The assertion compares counts only. Swapping two entries still compiles and would give existing
// templates another quest class.
static_assert(std::size(kQuestKinds) == TimedQuestFactory::kLastType, "one kind per template type");
} // namespace

void TimedQuestFactory::SetExpiry(TimedQuestState* state, int32_t category)
{
    TimedQuestState* target = Tarvik::Ref<TimedQuestState>(state).operator->();
    // Create also runs when a saved state is loaded. Without this exit, loading a daily quest on a
    // later day would give it a fresh end time.
    if (target->HasExpiresAt)
        return;
    const DateTime now = GameTime::Now();
    switch (category)
    {
    case TimedQuest::kHourly:
        // 3600 - 61 = 3539 seconds: an hourly quest made at 12:00:00 ends at 12:58:59.
        target->SetExpiresAt(now.AddTicks(DateTime::kTicksPerHour - 61 * DateTime::kTicksPerSecond));
        break;
    case TimedQuest::kDaily:
        target->SetExpiresAt(GameClock::EndOfGameDay(now));
        break;
    case TimedQuest::kWeekly:
        target->SetExpiresAt(GameClock::EndOfGameWeek(now));
        break;
    default:
        break;
    }
}

TimedQuest* TimedQuestFactory::Create(PlayerProfile* profile, TimedQuestState* state, int32_t category)
{
    SetExpiry(state, category);
    const int32_t type = Tarvik::Ref<TimedQuestTemplate>(state->Template)->Type;
    // The check keeps the table index within 0 to 13; type 0 or 15 would read outside the array.
    if (type < kFirstType || type > kLastType)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            "type", ("No timed quest kind for template type " + std::to_string(type)).c_str());
    return kQuestKinds[type - kFirstType](profile, state, category);
}
} // namespace Game

TARVIK_REGISTER(Game::TimedQuestFactory, Game::kGameImage, "Game", "TimedQuestFactory")
{
    r.Method("Create", &Game::TimedQuestFactory::Create);
    r.Method("SetExpiry", &Game::TimedQuestFactory::SetExpiry);
}
