/*
 * Lays weights or chances end to end as ranges from 0 to their total, draws a number in that span
 * and takes what the matching range holds. RollTemplate first gets a stage from PickCategory, then
 * draws among the templates of that stage. RollChanceRewards sets the sure rewards aside, draws
 * one of the uncertain ones and has MergeRewards add them up. The templates come from the economy
 * kept in a static, while reward options are passed in by the caller. The rolls share the engine's
 * random sequence, so adding, dropping or reordering a draw changes the results that follow it for
 * a given seed.
 */
#include "game/boot/profile/RewardRolls.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>
#include <vector>

namespace Game
{
QuestEconomy* RewardRolls::s_Economy = nullptr;

QuestEconomy* RewardRolls::get_Economy()
{
    // A load that finds nothing leaves the static null, so the next call tries again. Setting a
    // null economy likewise brings back the built-in one on the next call.
    if (s_Economy == nullptr)
        s_Economy = Tarvik::As<QuestEconomy>(
            ZorvaEngine::Resources::Load(Tarvik::String::New(kEconomyPath), Tarvik::TypeOf<QuestEconomy>()));
    return s_Economy;
}

namespace
{
// Raises when there is no economy at all, but the list it returns may itself be null, which is why
// the loops of the callers test for that.
Tarvik::List<TimedQuestTemplate*>* TemplateList(bool second)
{
    QuestEconomy* economy = RewardRolls::get_Economy();
    if (economy == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("no quest economy is loaded");
    return second ? economy->SecondTemplates : economy->Templates;
}

// Text for the log only. A missing reward reads as 0, and upgrades is the number of entries in the
// list, not the sum of what they grant.
std::string Describe(RewardBundle* bundle)
{
    if (bundle == nullptr)
        return "none";
    auto amount = [](ProfileReward* reward) { return std::to_string(reward != nullptr ? reward->Amount : 0); };
    return "{coins " + amount(bundle->Coins) + ", energy " + amount(bundle->Energy) + ", unlimited " +
           amount(bundle->UnlimitedEnergy) + ", upgrades " +
           std::to_string(bundle->Upgrades != nullptr ? bundle->Upgrades->Count() : 0) + "}";
}

void RollsLog(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(text));
}
} // namespace

int32_t RewardRolls::IndexOfDraw(const float* starts, const float* ends, int32_t count, float draw)
{
    // The ranges are open at their start, so a draw of exactly 0 would match none of them. This
    // also settles the case where all weights are 0: the first candidate is taken.
    if (count > 0 && draw == 0.0f)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (starts[i] < draw && draw <= ends[i])
            return i;
    return -1;
}

// Keeps the smallest key while drawing, which gives the head of a random ordering without sorting.
// Each eligible template counts once and its weight plays no part, so a stage is likelier the more
// templates it has: with three eligible at stage 1 and one at stage 2, stage 1 comes up three
// times in four on average.
int32_t RewardRolls::PickCategory(int32_t level)
{
    Tarvik::List<TimedQuestTemplate*>* templates = TemplateList(false);
    TimedQuestTemplate* first = nullptr;
    float firstKey = 0.0f;
    for (int32_t i = 0; templates != nullptr && i < templates->Count(); ++i)
    {
        TimedQuestTemplate* quest = (*templates)[i];
        if (quest == nullptr || !quest->IsEligible(level))
            continue;
        // Every eligible template draws its key, so the sequence of draws does not depend on the order.
        const float key = ZorvaEngine::Random::Range(0.0f, 1.0f);
        if (first == nullptr || key < firstKey)
        {
            first = quest;
            firstKey = key;
        }
    }
    if (first == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("Sequence contains no elements");
    return first->Stage;
}

// The stage is drawn from the first list even when the template is then taken from the second, and
// before the excluded types are looked at. The result can therefore be null although another stage
// still has candidates, and the call raises when the first list has nothing eligible, whatever the
// second holds.
TimedQuestTemplate* RewardRolls::RollTemplate(Tarvik::List<int32_t>* excludedTypes, int32_t level, bool useSecondList)
{
    const int32_t category = PickCategory(level);
    Tarvik::List<TimedQuestTemplate*>* templates = TemplateList(useSecondList);
    auto* ranges = Tarvik::New<Tarvik::List<WeightRange*>>();
    std::vector<float> starts, ends;
    float total = 0.0f;
    for (int32_t i = 0; templates != nullptr && i < templates->Count(); ++i)
    {
        TimedQuestTemplate* quest = (*templates)[i];
        if (quest == nullptr || quest->Stage != category || !quest->IsEligible(level) ||
            (excludedTypes != nullptr && excludedTypes->Contains(quest->Type)))
            continue;
        // The two vectors repeat the bounds as plain arrays for IndexOfDraw. All three must grow
        // together, because the index found there is used in ranges.
        auto* range = Tarvik::New<WeightRange>();
        range->start = total;
        range->end = total + quest->Weight;
        range->weight = quest->Weight;
        range->quest = quest;
        ranges->Add(range);
        starts.push_back(range->start);
        ends.push_back(range->end);
        total += quest->Weight;
    }
    // Drawn even when there are no candidates, so a roll uses up a random number either way;
    // IndexOfDraw then answers -1 for the count of 0.
    const float draw = ZorvaEngine::Random::Range(0.0f, total);
    const int32_t picked = IndexOfDraw(starts.data(), ends.data(), ranges->Count(), draw);
    return picked >= 0 ? (*ranges)[picked]->quest : nullptr;
}

// The uncertain chances are shares of their own total, not of 1. Options of 0.2 and 0.6 are drawn
// over 0 to 0.8, so they come up 25 and 75 percent of the time.
RewardBundle* RewardRolls::RollChanceRewards(Tarvik::List<RewardOption*>* entries)
{
    auto* guaranteed = Tarvik::New<Tarvik::List<RewardBundle*>>();
    auto* ranges = Tarvik::New<Tarvik::List<ChanceRange>>();
    std::vector<float> starts, ends;
    float total = 0.0f;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
    {
        RewardOption* entry = (*entries)[i];
        if (entry == nullptr || ZorvaEngine::Mathf::Approximately(entry->Chance, 0.0f))
            continue;
        if (ZorvaEngine::Mathf::Approximately(entry->Chance, 1.0f))
        {
            // The rewards may be null here and in the ranges; MergeRewards skips null bundles.
            guaranteed->Add(entry->Rewards);
            continue;
        }
        ranges->Add(ChanceRange{total, total + entry->Chance, entry->Chance, entry->Rewards});
        starts.push_back(total);
        ends.push_back(total + entry->Chance);
        total += entry->Chance;
    }
    const float draw = ZorvaEngine::Random::Range(0.0f, total);
    const int32_t picked = IndexOfDraw(starts.data(), ends.data(), ranges->Count(), draw);

    std::string text = "chance rewards: guaranteed";
    for (int32_t i = 0; i < guaranteed->Count(); ++i)
        text += " " + Describe((*guaranteed)[i]);
    RollsLog(text);
    text = "chance rewards: ranges";
    for (int32_t i = 0; i < ranges->Count(); ++i)
        text += " (" + std::to_string((*ranges)[i].start) + ", " + std::to_string((*ranges)[i].end) + "] " +
                Describe((*ranges)[i].reward);
    RollsLog(text);
    RollsLog("chance rewards: picked " + (picked >= 0 ? Describe((*ranges)[picked].reward) : std::string("none")));

    if (picked >= 0)
        guaranteed->Add((*ranges)[picked].reward);
    return MergeRewards(guaranteed);
}

// Sums into a fresh bundle, so coins of 50 and 20 give 70 and the sources stay unchanged. It needs
// a new RewardBundle to come with its own rewards and upgrade list, as those are used without a
// test. No bundles, or a null list, give the bundle as it was made.
RewardBundle* RewardRolls::MergeRewards(Tarvik::List<RewardBundle*>* bundles)
{
    auto* merged = Tarvik::New<RewardBundle>();
    for (int32_t i = 0; bundles != nullptr && i < bundles->Count(); ++i)
    {
        RewardBundle* bundle = (*bundles)[i];
        if (bundle == nullptr)
            continue;
        if (bundle->Coins != nullptr)
            merged->Coins->Amount += bundle->Coins->Amount;
        if (bundle->Energy != nullptr)
            merged->Energy->Amount += bundle->Energy->Amount;
        if (bundle->UnlimitedEnergy != nullptr)
            merged->UnlimitedEnergy->Amount += bundle->UnlimitedEnergy->Amount;
        for (int32_t u = 0; bundle->Upgrades != nullptr && u < bundle->Upgrades->Count(); ++u)
            if (UnitUpgradeReward* upgrade = (*bundle->Upgrades)[u])
                merged->Upgrades->Add(upgrade->Clone());
    }
    return merged;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(WeightRange, kGameImage, "Game", "WeightRange")
{
    r.Field("start", &WeightRange::start);
    r.Field("end", &WeightRange::end);
    r.Field("weight", &WeightRange::weight);
    r.Field("quest", &WeightRange::quest);
}
TARVIK_REGISTER(ChanceRange, kGameImage, "Game", "ChanceRange")
{
    r.Field("start", &ChanceRange::start);
    r.Field("end", &ChanceRange::end);
    r.Field("weight", &ChanceRange::weight);
    r.Field("reward", &ChanceRange::reward);
}
TARVIK_REGISTER(RewardRolls, kGameImage, "Game", "RewardRolls")
{
    r.Method("get_Economy", &RewardRolls::get_Economy);
    r.Method("set_Economy", &RewardRolls::set_Economy);
    r.Method("PickCategory", &RewardRolls::PickCategory);
    r.Method("RollTemplate", &RewardRolls::RollTemplate);
    r.Method("RollChanceRewards", &RewardRolls::RollChanceRewards);
    r.Method("MergeRewards", &RewardRolls::MergeRewards);
}
