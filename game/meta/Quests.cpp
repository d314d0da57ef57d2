#include "game/meta/Quests.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(ChanceEntry, kGameImage, "Game", "ChanceEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("chance", &ChanceEntry::chance);
    r.Field("reward", &ChanceEntry::reward);
}
TARVIK_REGISTER(QuestTemplate, kGameImage, "Game", "QuestTemplate")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("category", &QuestTemplate::category);
    r.Field("weight", &QuestTemplate::weight);
    r.Field("minLevel", &QuestTemplate::minLevel);
    r.Field("maxLevel", &QuestTemplate::maxLevel);
    r.Field("id", &QuestTemplate::id);
    r.Field("chances", &QuestTemplate::chances);
    r.Method("IsEligible", &QuestTemplate::IsEligible);
}
TARVIK_REGISTER(QuestTracker, kGameImage, "Game", "QuestTracker") {}
TARVIK_REGISTER(QuestState, kGameImage, "Game", "QuestState")
{
    r.Field("Count", &QuestState::Count);
}
TARVIK_REGISTER(QuestRecord, kGameImage, "Game", "QuestRecord")
{
    r.Field("Kind", &QuestRecord::Kind);
    r.Field("Target", &QuestRecord::Target);
    r.Field("State", &QuestRecord::State);
}
