#include "game/meta/quests/QuestFactory.h"

#include "game/meta/NumberUtil.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/quests/QuestStages.h"
#include "game/util/GameImage.h"
#include "game/views/effects/TutorialQuestHandler.h"

#include "Tarvik/Registration.h"

namespace Game
{
void GuideLevelQuest::BuildStages()
{
    AddStage(Tarvik::New<GuideStage>(signalBus, Tarvik::New<QuestMessageSet>()));
}

Tarvik::List<QuestDefinition*>* QuestFactory::CreateAll(QuestManager* manager)
{
    Zorva::Kits::SignalBus* bus = Tarvik::Ref<QuestManager>(manager)->signalBus;
    auto* quests = Tarvik::New<Tarvik::List<QuestDefinition*>>();
    auto level = [](int32_t chapter, int32_t number) { return NumberUtil::ConcatInts(chapter, number); };
    auto guide = [&](int32_t id, int32_t levelId) { quests->Add(Tarvik::New<GuideLevelQuest>(bus, id, levelId)); };
    // One line per entry, in registration order; the kinds still to come keep their place as a comment.
    // 1: 100, level 0
    // 2: 101, level 1
    // 3: 102, level 2
    // 4: 103, level 3
    // 5: 104, level 4
    // 6: 105, level 5
    quests->Add(Tarvik::New<TutorialQuestHandler>(bus, manager->screenObjects)); // 7: 106, level 6
    guide(107, level(0, 7));                                                    // 8
    // 9: 109, level 9
    // 10: 110, level 10
    // 11: 111, chapter 0's level 11
    // 12: 111, chapter 1's level 1
    // 13: 112, chapter 1's level 2
    guide(114, level(1, 4)); // 14
    // 15: 115, chapter 1's level 5
    // 16: 116, chapter 1's level 6
    // 17: 117, chapter 1's level 7
    // 18: 120, chapter 1's level 10
    // 19: 118, chapter 1's level 8
    // 20: 123, chapter 1's level 13
    guide(136, level(2, 1)); // 21
    // 22: 143, chapter 2's level 8
    // 23: 150, chapter 2's level 15
    // 24: 158, chapter 2's level 23
    // 25: 166, chapter 3's level 1
    // 26: 174, chapter 3's level 9
    guide(182, level(3, 17)); // 27
    // 28: 190, chapter 3's level 25
    guide(1101, level(4, 1)); // 29
    // 30: 1126, chapter 4's level 26
    // 31: 1151, chapter 5's level 1
    guide(1201, level(6, 1)); // 32
    // 33: 1251, chapter 7's level 1
    // 34 to 45, the feature quests: 1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 36
    return quests;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(GuideLevelQuest, kGameImage, "Game", "GuideLevelQuest")
{
    r.Field("id", &GuideLevelQuest::id);
    r.Field("levelId", &GuideLevelQuest::levelId);
}

TARVIK_REGISTER(QuestFactory, kGameImage, "Game", "QuestFactory")
{
    r.Method("CreateAll", &QuestFactory::CreateAll);
}
