#pragma once
// Level quests written as tables: a lesson is its opening messages, its stages (each a stage kind, its
// parameter and its own messages) and its closing messages. Most level quest kinds are nothing but an id, a
// level id and such a table; LevelLessonQuest runs them through the shared level-quest life.

#include "game/meta/quests/QuestModel.h"
#include "game/meta/quests/kinds/QuestTexts.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>
#include <vector>

namespace Game
{

struct LessonStage
{
    // The stage kinds a lesson table uses.
    enum Kind : int32_t
    {
        kMessagesClosed = 0, // parameter: how many message sequences the player closes
        kMatchSize = 4,      // parameter: the cells of one matched group
    };

    Kind kind = kMessagesClosed;
    int32_t parameter = 1;
    std::vector<MessageLine> messages;
};

struct LessonTable
{
    std::vector<MessageLine> opening;
    std::vector<LessonStage> stages;
    std::vector<MessageLine> closing;
};

// Adds a new stage of each line's kind to the quest, in order.
void AddLessonStages(QuestDefinition* quest, const std::vector<LessonStage>& stages);

class LevelLessonQuest : public LevelQuest
{
    TARVIK_CLASS(LevelLessonQuest, LevelQuest)

public:
    LevelLessonQuest() = default;
    explicit LevelLessonQuest(Zorva::Kits::SignalBus* bus) : LevelQuest(bus) {}

    virtual const LessonTable& get_Lesson() = 0;
    // The argument is ignored: the lesson's own closing messages are requested.
    void Complete(QuestMessageSet* closing) override;

protected:
    void BuildStages() override { AddLessonStages(this, get_Lesson().stages); }
    QuestMessageSet* OpeningMessages() override { return BuildMessages(get_Lesson().opening); }
};

// The same life for the level quests that end by opening the booster popup on their booster.
class BoosterIntroLessonQuest : public BoosterIntroQuest
{
    TARVIK_CLASS(BoosterIntroLessonQuest, BoosterIntroQuest)

public:
    BoosterIntroLessonQuest() = default;
    explicit BoosterIntroLessonQuest(Zorva::Kits::SignalBus* bus) : BoosterIntroQuest(bus) {}

    virtual const LessonTable& get_Lesson() = 0;
    void Complete(QuestMessageSet* closing) override;

protected:
    void BuildStages() override { AddLessonStages(this, get_Lesson().stages); }
    QuestMessageSet* OpeningMessages() override { return BuildMessages(get_Lesson().opening); }
};
} // namespace Game
