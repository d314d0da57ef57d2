// The tutorial quest handler on a signal bus of its own: only quest 106 starts it, its five steps and their
// entries, a step that starts once, the screen's button locked while the board blocks or the element check
// finds nothing, and completion ending every step and hearing no more checks.

#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "game/views/effects/TutorialQuestHandler.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/GameObject.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tutorialquesttest
{
using namespace Game;

class TutorialQuestTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        m_Bus = Keep(Tarvik::New<Zorva::Kits::SignalBus>());
        m_Screens = Keep(Tarvik::New<KeyedObjectMap>());
        m_Button = UIObject("Screen", CanvasObject())->AddComponent<ZorvaEngine::UI::Button>();
        m_Screens->Register(3, m_Button);
        m_Handler = Keep(Tarvik::New<TutorialQuestHandler>(nullptr, m_Screens));
        m_Handler->signals = m_Bus;
        m_Handler->Subscribe();
        using Started = Tarvik::Action<QuestStartedSignal*>;
        using Ended = Tarvik::Action<QuestEndedSignal*>;
        m_Bus->Subscribe<QuestStartedSignal>(
            Started::Create<Started>(+[](QuestStartedSignal* s) { s_Started.push_back(s->Definition); }));
        m_Bus->Subscribe<QuestEndedSignal>(
            Ended::Create<Ended>(+[](QuestEndedSignal* s) { s_Ended.push_back(s->Definition); }));
        s_Started.clear();
        s_Ended.clear();
    }
    void Block(bool flag)
    {
        auto* signal = Tarvik::New<BoardBlockCheckSignal>();
        signal->Flag = flag;
        m_Bus->Fire(signal);
    }
    void ElementFound(int32_t found)
    {
        auto* signal = Tarvik::New<ElementCheckSignal>();
        signal->Found = found;
        m_Bus->Fire(signal);
    }

    static inline std::vector<QuestDefinition*> s_Started;
    static inline std::vector<QuestDefinition*> s_Ended;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    KeyedObjectMap* m_Screens = nullptr;
    ZorvaEngine::UI::Button* m_Button = nullptr;
    TutorialQuestHandler* m_Handler = nullptr;
};

TEST_F(TutorialQuestTest, OnlyQuest106BuildsTheFiveSteps)
{
    m_Bus->Fire(Tarvik::New<QuestStartSignal>(105));
    EXPECT_FALSE(m_Handler->active);
    EXPECT_EQ(0, m_Handler->quests->Count());
    m_Bus->Fire(Tarvik::New<QuestStartSignal>(106));
    EXPECT_TRUE(m_Handler->active);
    EXPECT_EQ(static_cast<Tarvik::Object*>(m_Button), m_Handler->screen);
    ASSERT_EQ(5, m_Handler->quests->Count());

    struct Entry
    {
        int32_t textKey; // -1: none
        int32_t first;
        bool hasOptional;
        int32_t optional;
        bool flag;
        int32_t last;
    };
    struct Step
    {
        int32_t entries;
        Entry entry;
        Tarvik::Class* questKind;
    };
    const Step steps[] = {
        {1, {0, 0, false, 0, false, 3}, nullptr},
        {1, {1, 0, false, 0, false, 3}, nullptr},
        {0, {}, nullptr},
        {1, {2, 1, true, 1, true, 3}, GuidedQuest::StaticClass()},
        {1, {3, 0, true, 20, false, 3}, CountedQuest::StaticClass()},
    };
    for (int32_t i = 0; i < 5; ++i)
    {
        QuestDefinition* step = (*m_Handler->quests)[i];
        const Step& s = steps[i];
        ASSERT_EQ(s.entries, step->get_Entries()->Count()) << i;
        EXPECT_EQ(s.questKind, step->quest != nullptr ? step->quest->GetClass() : nullptr) << i;
        if (s.entries == 0)
            continue;
        QuestEntry* entry = (*step->get_Entries())[0];
        EXPECT_EQ(Zorva::Kits::LocalizationTable::Text(TutorialQuestHandler::kTextKeys[s.entry.textKey])->ToUtf8(),
                  entry->text->ToUtf8())
            << i;
        EXPECT_EQ(s.entry.first, entry->first) << i;
        EXPECT_EQ(s.entry.hasOptional, entry->hasOptional) << i;
        EXPECT_EQ(s.entry.optional, entry->optional) << i;
        EXPECT_EQ(s.entry.flag, entry->flag) << i;
        EXPECT_EQ(s.entry.last, entry->last) << i;
    }
    auto* guided = static_cast<GuidedQuest*>((*m_Handler->quests)[3]->quest);
    EXPECT_EQ(-1, guided->target);
    EXPECT_EQ(m_Bus, guided->signals);
    auto* counted = static_cast<CountedQuest*>((*m_Handler->quests)[4]->quest);
    EXPECT_EQ(-1, counted->target);
    EXPECT_EQ(nullptr, counted->object);
    EXPECT_EQ(0, counted->amount);
}

TEST_F(TutorialQuestTest, AStartedStepLocksTheButtonWhileTheBoardBlocksUntilTheQuestCompletes)
{
    // Checks before any step are not heard; a step before the quest starts does nothing.
    m_Bus->Fire(Tarvik::New<TutorialStepSignal>());
    Block(true);
    EXPECT_TRUE(m_Button->IsInteractable());
    EXPECT_TRUE(s_Started.empty());

    m_Bus->Fire(Tarvik::New<QuestStartSignal>(106));
    m_Bus->Fire(Tarvik::New<TutorialStepSignal>());
    ASSERT_EQ(1u, s_Started.size());
    EXPECT_EQ(1, s_Started[0]->get_Entries()->Count()) << "a step of one empty entry";
    EXPECT_TRUE(s_Started[0]->active);
    EXPECT_FALSE(m_Handler->active);
    m_Bus->Fire(Tarvik::New<TutorialStepSignal>());
    EXPECT_EQ(1u, s_Started.size()) << "the step starts once";

    struct Check
    {
        int32_t found; // -2: no element check
        bool flag;
        bool interactable;
    };
    for (const Check& c : {Check{-2, false, true}, Check{3, false, true}, Check{-1, false, false}})
    {
        m_Button->set_interactable(true);
        if (c.found != -2)
            ElementFound(c.found);
        Block(c.flag);
        EXPECT_EQ(c.interactable, m_Button->IsInteractable()) << c.found << " " << c.flag;
    }
    m_Button->set_interactable(true);
    ElementFound(4);
    Block(true);
    EXPECT_FALSE(m_Button->IsInteractable()) << "a set flag locks whatever the element check said";

    m_Handler->Complete();
    EXPECT_TRUE(m_Button->IsInteractable());
    EXPECT_EQ(5u, s_Ended.size()) << "every step ends";
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FALSE((*m_Handler->quests)[i]->active) << i;
    EXPECT_FALSE(m_Handler->blocking);
    ElementFound(-1);
    Block(true);
    EXPECT_TRUE(m_Button->IsInteractable()) << "no checks are heard after completion";
    EXPECT_FALSE(m_Handler->blocking);
}

TEST_F(TutorialQuestTest, EndingAStepStopsItsChecksAndClearsTheBlock)
{
    m_Bus->Fire(Tarvik::New<QuestStartSignal>(106));
    m_Bus->Fire(Tarvik::New<TutorialStepSignal>());
    ElementFound(-1);
    EXPECT_TRUE(m_Handler->blocking);
    m_Handler->EndEntry();
    ASSERT_EQ(1u, s_Ended.size());
    EXPECT_EQ(0, s_Ended[0]->get_Entries()->Count());
    EXPECT_FALSE(m_Handler->blocking);
    Block(true);
    EXPECT_TRUE(m_Button->IsInteractable());
}
} // namespace tutorialquesttest
