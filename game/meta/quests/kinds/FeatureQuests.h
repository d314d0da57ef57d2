#pragma once
// The quests that introduce the screens and features outside a level. Each listens to one notification of a
// game service (the progress tracker's Changed, after its gain popup closed, or the comics service's
// ComicsClosed) and begins at once when, at that moment, the player's highest level id equals its own; there
// is no arming and no wait for guidance. The subscription lasts until Reset, so a later notification at the
// same level builds the stages again.

#include "game/meta/NumberUtil.h"
#include "game/meta/quests/QuestModel.h"
#include "game/meta/quests/QuestScreenEvents.h"
#include "game/meta/quests/kinds/QuestTexts.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class ComicsService;
class PlayerProfile;
class ProgressTracker;

class FeatureQuestBase : public LevelFreeQuest
{
    TARVIK_CLASS(FeatureQuestBase, LevelFreeQuest)

public:
    FeatureQuestBase() = default;
    // One of the two sources is given; the other stays null.
    FeatureQuestBase(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ProgressTracker* tracker,
                     ComicsService* comics)
        : LevelFreeQuest(bus), profile(playerProfile), progressTracker(tracker), comicsEvents(comics)
    {
    }

    // The highest level id at which the quest begins.
    virtual int32_t get_TriggerLevelId() = 0;

    void Init() override;
    void Reset() override;
    // The argument is ignored: the kind's own closing messages are requested.
    void Complete(QuestMessageSet* closing) override;
    void OnTrigger();

    PlayerProfile* profile = nullptr;
    ProgressTracker* progressTracker = nullptr;
    ComicsService* comicsEvents = nullptr;
    Tarvik::Action<>* m_OnTrigger = nullptr;

protected:
    // More than the level id, for the kinds that need it.
    virtual bool CanBegin() { return true; }
    virtual void BuildStages() = 0;
    virtual QuestMessageSet* OpeningMessages();
    virtual QuestMessageSet* ClosingMessages();
};

// A feature quest that also looks screens up in the screen-object map while it builds its stages.
class ScreenFeatureQuestBase : public FeatureQuestBase
{
    TARVIK_CLASS(ScreenFeatureQuestBase, FeatureQuestBase)

public:
    ScreenFeatureQuestBase() = default;
    ScreenFeatureQuestBase(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ProgressTracker* tracker,
                           ComicsService* comics, KeyedObjectMap* screens)
        : FeatureQuestBase(bus, playerProfile, tracker, comics), screenObjects(screens)
    {
    }

    // The object under the key; the map's key-not-found error when none is registered.
    Tarvik::Object* ScreenAt(int32_t key);

    KeyedObjectMap* screenObjects = nullptr;
};

// The progress bar, when the player reaches level 2.
class FeatureQuest1 final : public FeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest1, FeatureQuestBase)

public:
    FeatureQuest1() = default;
    FeatureQuest1(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ProgressTracker* tracker)
        : FeatureQuestBase(bus, playerProfile, tracker, nullptr)
    {
    }
    int32_t get_Id() override { return 1; }
    int32_t get_TriggerLevelId() override { return 2; }

protected:
    void BuildStages() override;
    QuestMessageSet* OpeningMessages() override;
};

// The rewards popup of the screen flow and the reveal of screen 20, at level 4.
class FeatureQuest3 final : public ScreenFeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest3, ScreenFeatureQuestBase)

public:
    static constexpr int32_t kRevealKey = 20;

    FeatureQuest3() = default;
    FeatureQuest3(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, Tarvik::Object* flow,
                  ProgressTracker* tracker, KeyedObjectMap* screens)
        : ScreenFeatureQuestBase(bus, playerProfile, tracker, nullptr, screens), screenFlow(flow)
    {
    }
    int32_t get_Id() override { return 3; }
    int32_t get_TriggerLevelId() override { return 4; }

    Tarvik::Object* screenFlow = nullptr;

protected:
    void BuildStages() override;
    QuestMessageSet* ClosingMessages() override { return BlankMessage(); }
};

// The next chapter on the map, at level 5.
class FeatureQuest4 final : public FeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest4, FeatureQuestBase)

public:
    FeatureQuest4() = default;
    FeatureQuest4(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ProgressTracker* tracker)
        : FeatureQuestBase(bus, playerProfile, tracker, nullptr)
    {
    }
    int32_t get_Id() override { return 4; }
    int32_t get_TriggerLevelId() override { return 5; }

protected:
    void BuildStages() override;
};

// Collecting a reward on screen 20 after the chapter comics, at level 6.
class FeatureQuest5 final : public ScreenFeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest5, ScreenFeatureQuestBase)

public:
    FeatureQuest5() = default;
    FeatureQuest5(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ComicsService* comics,
                  KeyedObjectMap* screens)
        : ScreenFeatureQuestBase(bus, playerProfile, nullptr, comics, screens)
    {
    }
    int32_t get_Id() override { return 5; }
    int32_t get_TriggerLevelId() override { return 6; }

protected:
    void BuildStages() override;
    QuestMessageSet* ClosingMessages() override;
};

// The mentor, at level 7.
class FeatureQuest6 final : public FeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest6, FeatureQuestBase)

public:
    FeatureQuest6() = default;
    FeatureQuest6(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ProgressTracker* tracker)
        : FeatureQuestBase(bus, playerProfile, tracker, nullptr)
    {
    }
    int32_t get_Id() override { return 6; }
    int32_t get_TriggerLevelId() override { return 7; }

protected:
    void BuildStages() override;
};

// The booster panel (screen 17) and a booster's information (screen 18), at level 8.
class FeatureQuest7 final : public ScreenFeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest7, ScreenFeatureQuestBase)

public:
    static constexpr int32_t kPanelKey = 17;
    static constexpr int32_t kInfoKey = 18;

    FeatureQuest7() = default;
    FeatureQuest7(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens, PlayerProfile* playerProfile,
                  ProgressTracker* tracker)
        : ScreenFeatureQuestBase(bus, playerProfile, tracker, nullptr, screens)
    {
    }
    int32_t get_Id() override { return 7; }
    int32_t get_TriggerLevelId() override { return 8; }

    Tarvik::Object* panel = nullptr;

protected:
    void BuildStages() override;
    QuestMessageSet* OpeningMessages() override;
    QuestMessageSet* ClosingMessages() override;
};

// The next main screen, at level 9: completing selects the second entry of the screen on show.
class FeatureQuest8 final : public FeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest8, FeatureQuestBase)

public:
    static constexpr int32_t kSelectedEntry = 1;

    FeatureQuest8() = default;
    FeatureQuest8(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ProgressTracker* tracker,
                  Tarvik::Object* root)
        : FeatureQuestBase(bus, playerProfile, tracker, nullptr), uiRoot(root)
    {
    }
    int32_t get_Id() override { return 8; }
    int32_t get_TriggerLevelId() override { return 9; }
    // InvalidCastException when the root offers no entries; the list's index error with fewer than two.
    void Complete(QuestMessageSet* closing) override;

    Tarvik::Object* uiRoot = nullptr;

protected:
    void BuildStages() override;
};

// The story after the chapter comics, at level 11.
class FeatureQuest10 final : public FeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest10, FeatureQuestBase)

public:
    FeatureQuest10() = default;
    FeatureQuest10(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ComicsService* comics)
        : FeatureQuestBase(bus, playerProfile, nullptr, comics)
    {
    }
    int32_t get_Id() override { return 10; }
    int32_t get_TriggerLevelId() override { return 11; }

protected:
    void BuildStages() override;
};

// The map after the chapter comics, at chapter 1's first level.
class FeatureQuest11 final : public FeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest11, FeatureQuestBase)

public:
    static const int32_t kTriggerLevelId;

    FeatureQuest11() = default;
    FeatureQuest11(Zorva::Kits::SignalBus* bus, PlayerProfile* playerProfile, ComicsService* comics)
        : FeatureQuestBase(bus, playerProfile, nullptr, comics)
    {
    }
    int32_t get_Id() override { return 11; }
    int32_t get_TriggerLevelId() override { return kTriggerLevelId; }

protected:
    void BuildStages() override;
};

// The daily quests' panel (screen 37), at level 1005 and only while the content enables it.
class FeatureQuest13 final : public ScreenFeatureQuestBase
{
    TARVIK_CLASS(FeatureQuest13, ScreenFeatureQuestBase)

public:
    static constexpr int32_t kTriggerLevelId = 1005;
    static constexpr int32_t kPanelKey = 37;

    FeatureQuest13() = default;
    FeatureQuest13(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens, PlayerProfile* playerProfile,
                   ProgressTracker* tracker)
        : ScreenFeatureQuestBase(bus, playerProfile, tracker, nullptr, screens)
    {
    }
    int32_t get_Id() override { return 13; }
    int32_t get_TriggerLevelId() override { return kTriggerLevelId; }

    Tarvik::Object* panel = nullptr;

protected:
    bool CanBegin() override;
    void BuildStages() override;
};
} // namespace Game
