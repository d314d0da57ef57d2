#pragma once
// The quest factory: one quest of every kind, in the fixed order the manager registers them, each made with
// the signal bus and the services its kind needs from the manager.

#include "game/meta/quests/QuestModel.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class QuestManager;

// A level quest that only marks its level's guidance: its one stage completes on the next guide signal.
class GuideLevelQuest final : public LevelQuest
{
    TARVIK_CLASS(GuideLevelQuest, LevelQuest)

public:
    GuideLevelQuest() = default;
    GuideLevelQuest(Zorva::Kits::SignalBus* bus, int32_t questId, int32_t level)
        : LevelQuest(bus), id(questId), levelId(level)
    {
    }

    int32_t get_Id() override { return id; }
    int32_t get_LevelId() override { return levelId; }

    int32_t id = 0;
    int32_t levelId = 0;

protected:
    void BuildStages() override;
};

class QuestFactory final : public Tarvik::Object
{
    TARVIK_CLASS(QuestFactory, Tarvik::Object)

public:
    static Tarvik::List<QuestDefinition*>* CreateAll(QuestManager* manager);
};
} // namespace Game
