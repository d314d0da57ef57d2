/*
 * Produces quests along three routes that all end in TimedQuestFactory::Create: from saved states,
 * from a rolled template, or from a built-in entry. The profile's quest slots are the state the
 * routes share. Rolled and built-in states are added there, and GenerateQuest reads them back to
 * avoid types already held, so one quest has to be stored before the next is rolled. GenerateQuest
 * leaves that storing to its callers, which also report the new quests to the client state; loaded
 * and built-in quests are not reported.
 */
#include "game/meta/timedquests/TimedQuestGenerator.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/RewardRolls.h"
#include "game/meta/rewards/HardCodedQuests.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestFactory.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Game
{
namespace
{
using QuestList = Tarvik::List<TimedQuest*>;

[[noreturn]] void ThrowUnknownMode(int32_t mode)
{
    Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
        "mode", ("The timed quest mode " + std::to_string(mode) + " does not exist").c_str());
}
} // namespace

// startIndex matters to mode 3 alone; mode 0 works out its own start from the number of saved
// quests.
Tarvik::List<TimedQuest*>* TimedQuestGenerator::GetDailyQuests(int32_t startIndex, int32_t mode)
{
    switch (mode)
    {
    case 0:
        return CompleteDaily();
    case 1:
        return LoadDaily();
    case 2:
        return BuiltIn(TimedQuest::kDaily);
    case 3:
        return GenerateDaily(startIndex);
    default:
        ThrowUnknownMode(mode);
    }
}

TimedQuest* TimedQuestGenerator::GetWeeklyQuest(int32_t mode)
{
    PlayerProfile* owner = Tarvik::Ref<PlayerProfile>(profile).operator->();
    Tarvik::List<TimedQuestState*>* saved = owner->get_QuestSlots()->ListFor(TimedQuest::kWeekly);
    switch (mode)
    {
    case 0:
        // Only the first saved weekly state is used, and a new quest is rolled only when the list
        // is empty. Mode 1 differs just in returning null instead of rolling.
        return saved->Count() > 0 ? TimedQuestFactory::Create(owner, (*saved)[0], TimedQuest::kWeekly)
                                  : GenerateWeekly();
    case 1:
        return saved->Count() > 0 ? TimedQuestFactory::Create(owner, (*saved)[0], TimedQuest::kWeekly) : nullptr;
    case 2:
        // Without a built-in weekly entry there is no first quest: the list's index error.
        return (*BuiltIn(TimedQuest::kWeekly))[0];
    case 3:
        return GenerateWeekly();
    default:
        ThrowUnknownMode(mode);
    }
}

Tarvik::List<TimedQuest*>* TimedQuestGenerator::LoadDaily()
{
    PlayerProfile* owner = Tarvik::Ref<PlayerProfile>(profile).operator->();
    Tarvik::List<TimedQuestState*>* saved = owner->get_QuestSlots()->ListFor(TimedQuest::kDaily);
    auto* quests = Tarvik::New<QuestList>();
    // Loading can write to the profile's data: a saved state without an end time receives one in
    // Create.
    for (int32_t i = 0; i < saved->Count(); ++i)
        quests->Add(TimedQuestFactory::Create(owner, (*saved)[i], TimedQuest::kDaily));
    return quests;
}

Tarvik::List<TimedQuest*>* TimedQuestGenerator::CompleteDaily()
{
    QuestList* quests = LoadDaily();
    // A full list is returned untouched; more than three saved quests would not be trimmed.
    if (quests->Count() >= kDailySlots)
        return quests;
    // The count of saved quests becomes the start index: with one saved, slots 2 and 3 are rolled,
    // with tiers 2 and 3. GenerateDaily returns just the new quests, so appending them repeats
    // none of the loaded ones.
    quests->AddRange(GenerateDaily(quests->Count()));
    return quests;
}

Tarvik::List<TimedQuest*>* TimedQuestGenerator::GenerateDaily(int32_t startIndex)
{
    auto* quests = Tarvik::New<QuestList>();
    // With a startIndex of 3 or more the loop does not run and the result is an empty list.
    for (int32_t slot = startIndex + 1; slot <= kDailySlots; ++slot)
        if (TimedQuest* quest = GenerateQuest(TimedQuest::kDaily, slot, false))
        {
            // Storing inside the loop matters: the next slot's GenerateQuest reads this list to
            // exclude the type just taken. Adding all states after the loop would let two new
            // daily quests share a type.
            Tarvik::Ref<PlayerProfile>(profile)->get_QuestSlots()->Add(quest->State, TimedQuest::kDaily);
            quests->Add(quest);
        }
    // The report is made even when no slot was filled, with an empty list.
    ClientState::get_Instance()->ReportQuestsAssigned(quests);
    return quests;
}

TimedQuest* TimedQuestGenerator::GenerateWeekly()
{
    TimedQuest* quest = GenerateQuest(TimedQuest::kWeekly, kWeeklyTier, true);
    if (quest == nullptr)
        return nullptr;
    Tarvik::Ref<PlayerProfile>(profile)->get_QuestSlots()->Add(quest->State, TimedQuest::kWeekly);
    ClientState::get_Instance()->ReportQuestAssigned(quest);
    return quest;
}

TimedQuest* TimedQuestGenerator::GenerateQuest(int32_t category, int32_t tier, bool weekly)
{
    PlayerProfile* owner = Tarvik::Ref<PlayerProfile>(profile).operator->();
    Tarvik::List<TimedQuestState*>* saved = owner->get_QuestSlots()->ListFor(category);
    // Only the same category is searched, so a daily and the weekly quest may have the same type.
    auto* excludedTypes = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t i = 0; i < saved->Count(); ++i)
        if (TimedQuestState* state = (*saved)[i]; state != nullptr && state->Template != nullptr)
            excludedTypes->Add(state->Template->Type);
    TimedQuestTemplate* picked = nullptr;
    try
    {
        picked = RewardRolls::RollTemplate(excludedTypes, owner->get_LastLevelUnlocked(), weekly);
    }
    catch (const Tarvik::ThrownException& e)
    {
        // No template of the economy is eligible at the level at all: no quest, as when none fits.
        if (e.As<Tarvik::InvalidOperationException>() == nullptr)
            throw;
    }
    if (picked == nullptr)
        return nullptr;
    // The state gets a copy of the rolled template, whereas BuiltIn hands over the entry's own
    // template object.
    auto* state = Tarvik::New<TimedQuestState>(picked->Clone(), tier);
    state->Rewards = RewardRolls::RollChanceRewards(picked->RewardOptions);
    // The tier scales the rewards, so they have to be in the state before this call.
    state->ApplyTier();
    return TimedQuestFactory::Create(owner, state, category);
}

HardCodedQuests* TimedQuestGenerator::BuiltInList()
{
    // A list assigned beforehand is used as it is. A load that yields nothing leaves the field
    // null, so the next call tries again.
    if (builtIn == nullptr)
        builtIn = Tarvik::As<HardCodedQuests>(ZorvaEngine::Resources::Load(
            Tarvik::String::New(HardCodedQuests::kResourcePath), Tarvik::TypeOf<HardCodedQuests>()));
    return builtIn;
}

Tarvik::List<TimedQuest*>* TimedQuestGenerator::BuiltIn(int32_t category)
{
    // The store is not consulted for quests already present: every call makes new states and adds
    // them, so this suits a profile that has not received its built-in quests yet.
    PlayerProfile* owner = Tarvik::Ref<PlayerProfile>(profile).operator->();
    Tarvik::List<HardCodedQuestEntry*>* entries = Tarvik::Ref<HardCodedQuests>(BuiltInList())->Quests;
    std::vector<HardCodedQuestEntry*> picked;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
        if (HardCodedQuestEntry* entry = (*entries)[i]; entry != nullptr && entry->Category == category)
            picked.push_back(entry);
    // The sort works on a separate vector, leaving the order of the resource's own list alone.
    // Being stable, it keeps entries with equal Order in their list order.
    std::stable_sort(picked.begin(), picked.end(),
                     [](HardCodedQuestEntry* a, HardCodedQuestEntry* b) { return a->Order < b->Order; });
    // Five daily entries give the first three, two give both; the weekly category gives at most
    // one.
    const size_t count = std::min<size_t>(picked.size(), category == TimedQuest::kDaily ? kDailySlots : 1);

    auto* quests = Tarvik::New<QuestList>();
    for (size_t i = 0; i < count; ++i)
    {
        HardCodedQuestEntry* entry = picked[i];
        auto* state = Tarvik::New<TimedQuestState>(entry->Template, entry->get_Tier());
        TimedQuest* quest = TimedQuestFactory::Create(owner, state, entry->Category);
        // The first option pays as it stands; a template without options is the list's index error.
        state->Rewards =
            Tarvik::Ref<RewardOption>((*Tarvik::Ref<Tarvik::List<RewardOption*>>(entry->Template->RewardOptions))[0])
                ->Rewards;
        // The state is stored last. When a template has no options the error comes before this
        // line, so that state stays out of the store, though entries handled earlier in the loop
        // are already in it.
        owner->get_QuestSlots()->Add(state, quest->get_Category());
        quests->Add(quest);
    }
    return quests;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TimedQuestGenerator, kGameImage, "Game", "TimedQuestGenerator")
{
    // The profile comes from injection, and the quest methods have no fallback for it, so
    // injection must have happened before the first call.
    Zorva::Kits::InjectField(r, "profile", &TimedQuestGenerator::profile);
    r.Field("builtIn", &TimedQuestGenerator::builtIn);
    r.Method("GetDailyQuests", &TimedQuestGenerator::GetDailyQuests);
    r.Method("GetWeeklyQuest", &TimedQuestGenerator::GetWeeklyQuest);
    r.Method("LoadDaily", &TimedQuestGenerator::LoadDaily);
    r.Method("CompleteDaily", &TimedQuestGenerator::CompleteDaily);
    r.Method("GenerateDaily", &TimedQuestGenerator::GenerateDaily);
    r.Method("GenerateWeekly", &TimedQuestGenerator::GenerateWeekly);
    r.Method("GenerateQuest", &TimedQuestGenerator::GenerateQuest);
    r.Method("BuiltIn", &TimedQuestGenerator::BuiltIn);
}
