#pragma once
// The built-in timed quests a new player starts with: entries of a category (1 hourly, 2 daily, 3 weekly) in
// an order of their own, each with its tier and its template. A settings asset of the built-in resources.

#include "game/meta/timedquests/TimedQuestTemplate.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class QuestTier final : public Tarvik::Object
{
    TARVIK_CLASS(QuestTier, Tarvik::Object)

public:
    int32_t Tier = 1;
};

class HardCodedQuestEntry final : public Tarvik::Object
{
    TARVIK_CLASS(HardCodedQuestEntry, Tarvik::Object)

public:
    HardCodedQuestEntry() : TierSource(Tarvik::New<QuestTier>()), Template(Tarvik::New<TimedQuestTemplate>()) {}

    // NullReferenceException without a tier source.
    int32_t get_Tier() { return Tarvik::Ref<QuestTier>(TierSource)->Tier; }

    int32_t Order = 0;
    int32_t Category = 0;
    QuestTier* TierSource = nullptr;
    TimedQuestTemplate* Template = nullptr;
};

class HardCodedQuests final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(HardCodedQuests, ZorvaEngine::ScriptableObject)

public:
    static constexpr const char* kResourcePath = "Settings/HardCodedQuests";

    HardCodedQuests() : Quests(Tarvik::New<Tarvik::List<HardCodedQuestEntry*>>()) {}

    Tarvik::List<HardCodedQuestEntry*>* Quests = nullptr;
};
} // namespace Game
