/*
 * Turns the manager's bus and services into the full list of 45 quests, done or not; the manager
 * decides afterwards which of them to register. Quests with behaviour of their own have their own
 * class, while levels that need just a guided stage share GuideLevelQuest and differ by quest id
 * and level id. The manager's fields must be filled before CreateAll runs, since the quests
 * receive them as they stand at that moment.
 */
#include "game/meta/quests/QuestFactory.h"

#include "game/meta/NumberUtil.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/quests/QuestStages.h"
#include "game/meta/quests/kinds/BoosterLessonQuests.h"
#include "game/meta/quests/kinds/ChapterRewardQuests.h"
#include "game/meta/quests/kinds/FeatureQuests.h"
#include "game/meta/quests/kinds/LevelQuestKinds.h"
#include "game/util/GameImage.h"
#include "game/views/effects/TutorialQuestHandler.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The stage gets a fresh message set of its own and nothing is added to it here: this kind of
// quest brings no text, only a stage that waits for guidance.
void GuideLevelQuest::BuildStages()
{
    AddStage(Tarvik::New<GuideStage>(signalBus, Tarvik::New<QuestMessageSet>()));
}

// The list order matters beyond registration: QuestManager::RegisterPending keeps it, and
// SelectQuest stops at the first quest with the wanted id, so of two entries sharing an id the
// earlier one is picked.
Tarvik::List<QuestDefinition*>* QuestFactory::CreateAll(QuestManager* manager)
{
    Zorva::Kits::SignalBus* bus = Tarvik::Ref<QuestManager>(manager)->signalBus;
    KeyedObjectMap* screens = manager->screenObjects;
    PlayerProfile* profile = manager->profile;
    ProgressTracker* tracker = manager->progressTracker;
    ComicsService* comics = manager->comicsEvents;
    auto* quests = Tarvik::New<Tarvik::List<QuestDefinition*>>();
    // Level ids are composed from a chapter and a number by ConcatInts, so the entries below can
    // name a level as level(3, 17) instead of a ready-made id.
    auto level = [](int32_t chapter, int32_t number) { return NumberUtil::ConcatInts(chapter, number); };
    // Captures quests and bus by reference and is used only within this call, so it does not
    // outlive them.
    auto guide = [&](int32_t id, int32_t levelId) { quests->Add(Tarvik::New<GuideLevelQuest>(bus, id, levelId)); };
    // One line per entry, in registration order.
    quests->Add(Tarvik::New<Quest100>(bus));                                     // 1
    quests->Add(Tarvik::New<Quest101>(bus));                                     // 2
    quests->Add(Tarvik::New<Quest102>(bus));                                     // 3
    quests->Add(Tarvik::New<Quest103>(bus));                                     // 4
    quests->Add(Tarvik::New<Quest104>(bus));                                     // 5
    quests->Add(Tarvik::New<Quest105>(bus));                                     // 6
    quests->Add(Tarvik::New<TutorialQuestHandler>(bus, manager->screenObjects)); // 7: 106, level 6
    guide(107, level(0, 7));                                                     // 8
    quests->Add(Tarvik::New<Quest109>(bus));                                     // 9
    quests->Add(Tarvik::New<Quest110>(bus));                                     // 10
    quests->Add(Tarvik::New<Quest111Chapter0>(bus));                             // 11
    quests->Add(Tarvik::New<Quest111Chapter1>(bus));                             // 12
    quests->Add(Tarvik::New<Quest112>(bus, screens));                            // 13
    guide(114, level(1, 4));                                                     // 14
    quests->Add(Tarvik::New<Quest115>(bus, screens));                            // 15
    quests->Add(Tarvik::New<Quest116>(bus, screens));                            // 16
    quests->Add(Tarvik::New<Quest117>(bus, screens));                            // 17
    // Position, not the number in the class name, sets the order: Quest120 is entry 18 and
    // Quest118 entry 19.
    quests->Add(Tarvik::New<Quest120>(bus, screens));                            // 18
    quests->Add(Tarvik::New<Quest118>(bus));                                     // 19
    quests->Add(Tarvik::New<Quest123>(bus));                                     // 20
    guide(136, level(2, 1));                                                     // 21
    quests->Add(Tarvik::New<Quest143>(bus));                                     // 22
    quests->Add(Tarvik::New<Quest150>(bus));                                     // 23
    quests->Add(Tarvik::New<Quest158>(bus));                                     // 24
    quests->Add(Tarvik::New<Quest166>(bus));                                     // 25
    quests->Add(Tarvik::New<Quest174>(bus));                                     // 26
    guide(182, level(3, 17));                                                    // 27
    quests->Add(Tarvik::New<Quest190>(bus));                                     // 28
    guide(1101, level(4, 1));                                                    // 29
    quests->Add(Tarvik::New<Quest1126>(bus));                                    // 30
    quests->Add(Tarvik::New<Quest1151>(bus));                                    // 31
    guide(1201, level(6, 1));                                                    // 32
    quests->Add(Tarvik::New<Quest1251>(bus));                                    // 33
    // 34 to 45: the feature quests.
    quests->Add(Tarvik::New<FeatureQuest1>(bus, profile, tracker));
    // When the manager was set up by Construct, screenFlow is the menu presenter, and so is the
    // uiRoot that FeatureQuest8 receives.
    quests->Add(Tarvik::New<FeatureQuest3>(bus, profile, manager->screenFlow, tracker, screens));
    quests->Add(Tarvik::New<FeatureQuest4>(bus, profile, tracker));
    quests->Add(Tarvik::New<FeatureQuest5>(bus, profile, comics, screens));
    quests->Add(Tarvik::New<FeatureQuest6>(bus, profile, tracker));
    quests->Add(Tarvik::New<FeatureQuest7>(bus, screens, profile, tracker));
    quests->Add(Tarvik::New<FeatureQuest8>(bus, profile, tracker, manager->uiRoot));
    quests->Add(Tarvik::New<FeatureQuest10>(bus, profile, comics));
    quests->Add(Tarvik::New<FeatureQuest11>(bus, profile, comics));
    // The two chapter reward quests need just the bus and the screen map and sit among the feature
    // quests, as entries 43 and 45.
    quests->Add(Tarvik::New<ChapterRewardQuest12>(bus, screens));
    quests->Add(Tarvik::New<FeatureQuest13>(bus, screens, profile, tracker));
    quests->Add(Tarvik::New<ChapterRewardQuest36>(bus, screens));
    return quests;
}
} // namespace Game

using namespace Game;

// The bus is handed to the LevelQuest constructor, so only the two ids this class adds are
// registered here.
TARVIK_REGISTER(GuideLevelQuest, kGameImage, "Game", "GuideLevelQuest")
{
    r.Field("id", &GuideLevelQuest::id);
    r.Field("levelId", &GuideLevelQuest::levelId);
}

TARVIK_REGISTER(QuestFactory, kGameImage, "Game", "QuestFactory")
{
    r.Method("CreateAll", &QuestFactory::CreateAll);
}
