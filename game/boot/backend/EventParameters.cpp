/*
 * Turns rewards and quests into key-to-number dictionaries for the reported events, and supplies
 * the name of the game flow's current state. A reward bundle is first flattened to its parts, and
 * each part's type selects the key its amount is stored under. A quest list becomes a dictionary
 * of dictionaries, built from the single-quest form. The builders keep nothing between calls; the
 * shared instance holds only the game flow, which must be set before the state name is asked for.
 */
#include "game/boot/backend/EventParameters.h"

#include "game/meta/timedquests/TimedQuest.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
Tarvik::String* Key(const char* text)
{
    return Tarvik::String::New(text);
}

// Fills the placeholder with the number in invariant format, so the key reads the same under every
// device language: "item_{0}" with 7 gives "item_7".
Tarvik::String* NumberedKey(const char* format, int32_t number)
{
    Tarvik::Object* argument = Tarvik::Box(number);
    return Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), format, &argument, 1);
}

void AddCount(EventDictionary* entries, Tarvik::String* key, int32_t value)
{
    entries->Set(key, Tarvik::Box(value));
}
} // namespace

EventParameters* EventParameters::s_Instance = nullptr;

EventParameters* EventParameters::get_Instance()
{
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<EventParameters>();
    return s_Instance;
}

// There is no fallback text: a missing game flow and a flow without a current state both throw, so
// a caller never gets a name for a state that does not exist.
Tarvik::Object* EventParameters::CurrentStateName()
{
    if (gameFlow == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    GameState* state = gameFlow->get_CurrentState();
    if (state == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return state->Name();
}

EventDictionary* EventParameters::FromReward(RewardBundle* reward)
{
    return FromRewards(reward->All());
}

EventDictionary* EventParameters::FromRewards(Tarvik::List<ProfileReward*>* parts)
{
    auto* entries = Tarvik::New<EventDictionary>();
    for (int32_t i = 0; i < parts->Count(); ++i)
    {
        ProfileReward* part = (*parts)[i];
        // The type number decides the key. A part of any other type adds no entry, so a list
        // holding only such parts gives an empty dictionary, not null.
        switch (part->Type())
        {
        case 0:
            AddCount(entries, Key(kCoinsKey), part->Amount);
            break;
        case 1:
            AddCount(entries, Key(kEnergyKey), part->Amount);
            break;
        case 2:
            AddCount(entries, Key(kUnlimitedEnergyKey), part->Amount);
            break;
        case 3:
            // The cast is unchecked and relies on type 3 being used only by unit upgrade rewards.
            // Each unit gets its own key, so units 4 and 9 appear as "item_4" and "item_9".
            AddCount(entries, NumberedKey(kItemKeyFormat, static_cast<UnitUpgradeReward*>(part)->UnitId), part->Amount);
            break;
        default:
            break;
        }
    }
    return entries;
}

EventDictionary* EventParameters::FromQuest(TimedQuest* quest)
{
    auto* entries = Tarvik::New<EventDictionary>();
    TimedQuest* q = Tarvik::Ref<TimedQuest>(quest).operator->();
    AddCount(entries, Key(kQuestKindKey), q->get_QuestType());
    AddCount(entries, Key(kQuestTargetKey), q->get_Target());
    AddCount(entries, Key(kQuestCountKey), q->get_Progress());
    return entries;
}

// Keys count from 1 in list order, so two quests give "quest_1" and "quest_2", each holding its
// own nested dictionary. An empty list gives an empty dictionary.
EventDictionary* EventParameters::FromQuestList(Tarvik::List<TimedQuest*>* quests)
{
    auto* entries = Tarvik::New<EventDictionary>();
    for (int32_t i = 0; i < quests->Count(); ++i)
        entries->Set(NumberedKey(kQuestNumberKeyFormat, i + 1), FromQuest((*quests)[i]));
    return entries;
}
} // namespace Game

TARVIK_REGISTER(Game::EventParameters, Game::kGameImage, "Game", "EventParameters")
{
    using Game::EventParameters;
    r.Field("gameFlow", &EventParameters::gameFlow);
    r.Method("get_Instance", &EventParameters::get_Instance);
    r.Method("SetGameFlow", &EventParameters::SetGameFlow);
    r.Method("CurrentStateName", &EventParameters::CurrentStateName);
    r.Method("FromReward", &EventParameters::FromReward);
    r.Method("FromRewards", &EventParameters::FromRewards);
    r.Method("FromQuest", &EventParameters::FromQuest);
    r.Method("FromQuestList", &EventParameters::FromQuestList);
}
