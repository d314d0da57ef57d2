// The level quest of the first guided lesson on a signal bus of its own: only level 6 arms it, its five
// stages and their messages, a quest that begins once, the HUD's button locked while the board blocks or the
// element check finds nothing, and completion and reset hearing no more checks.

#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/quests/QuestSignals.h"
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

// Each test drives the handler through signals on a private bus and reads the outcome from the
// button, the handler's fields and the recorded quest states.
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
        // Key 3 is the handler's kScreenKey. The button itself stands in as the screen, so the
        // handler's search for a button at or below the screen finds this one. It has to be
        // registered before the level starts, because that is when the handler looks it up.
        m_Screens->Register(3, m_Button);
        m_Handler = Keep(Tarvik::New<TutorialQuestHandler>(m_Bus, m_Screens));
        m_Handler->Init();
        m_Bus->Subscribe<QuestStateSignal>(Tarvik::Action<QuestStateSignal*>::FromLambda(
            [](QuestStateSignal* s) { s_States.push_back(s->Active); }));
        // The list is static and outlives a test, so entries of an earlier test are dropped here.
        s_States.clear();
    }
    void LevelStarts(int32_t levelId)
    {
        auto* signal = Tarvik::New<LevelStartedSignal>();
        signal->LevelId = levelId;
        m_Bus->Fire(signal);
    }
    // The guidance signal that makes an armed quest begin.
    void Guide() { m_Bus->Fire(Tarvik::New<GuideSignal>(true, 1)); }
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

    // Static because the subscribed lambda captures nothing and so cannot reach the fixture
    // object.
    static inline std::vector<int32_t> s_States;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    KeyedObjectMap* m_Screens = nullptr;
    ZorvaEngine::UI::Button* m_Button = nullptr;
    TutorialQuestHandler* m_Handler = nullptr;
};

TEST_F(TutorialQuestTest, OnlyLevel6ArmsTheQuestAndBuildsItsFiveStages)
{
    EXPECT_EQ(106, m_Handler->get_Id());
    LevelStarts(5);
    // Level 5 is the near miss: the handler must stay unarmed and must not build any stage.
    EXPECT_FALSE(m_Handler->armed);
    EXPECT_EQ(0, m_Handler->stages->Count());
    LevelStarts(6);
    EXPECT_TRUE(m_Handler->armed);
    // The screen is already looked up when the quest arms, not when it begins.
    EXPECT_EQ(static_cast<Tarvik::Object*>(m_Button), m_Handler->screen);
    ASSERT_EQ(5, m_Handler->stages->Count());

    // One row per stage, in the order in which BuildStages adds them. The message settings repeat
    // the arguments given to StepMessage there.
    struct Step
    {
        int32_t kind;
        int32_t textKey; // -1: the stage shows no message
        int32_t dimMode;
        int32_t focus; // -1: none
        bool flag;
    };
    // Stages that wait for closed messages report kind 0 and guide stages kind 8. The third stage
    // has an empty message set, so its remaining columns are not compared.
    const Step steps[] = {
        {0, 0, 0, -1, false}, {0, 1, 0, -1, false}, {8, -1, 0, -1, false}, {8, 2, 1, 1, true}, {8, 3, 0, 20, false},
    };
    for (int32_t i = 0; i < 5; ++i)
    {
        QuestStage* stage = (*m_Handler->stages)[i];
        const Step& s = steps[i];
        EXPECT_EQ(s.kind, stage->get_Kind()) << i;
        Tarvik::List<QuestMessage*>* messages = stage->messages->Messages;
        ASSERT_EQ(s.textKey < 0 ? 0 : 1, messages->Count()) << i;
        if (s.textKey < 0)
            continue;
        QuestMessage* message = (*messages)[0];
        // The expected text takes the same table lookup as the handler's, so this checks which key
        // a stage uses and not the wording.
        EXPECT_EQ(Zorva::Kits::LocalizationTable::Text(TutorialQuestHandler::kTextKeys[s.textKey])->ToUtf8(),
                  message->Text->ToUtf8())
            << i;
        EXPECT_EQ(s.dimMode, message->DimMode) << i;
        EXPECT_EQ(s.focus >= 0, message->HasFocusTarget) << i;
        if (s.focus >= 0)
        {
            // The target number is compared only when the message has a focus, as it has no
            // meaning otherwise.
            EXPECT_EQ(s.focus, message->FocusTarget) << i;
        }
        EXPECT_EQ(s.flag, message->FocusFlag) << i;
        EXPECT_EQ(3, message->PanelAnchor) << i;
    }
}

TEST_F(TutorialQuestTest, ABegunQuestLocksTheButtonWhileTheBoardBlocksUntilItCompletes)
{
    // Checks before the quest began are not heard.
    LevelStarts(6);
    // The flag would lock the button if it were heard, but the handler subscribes to the checks
    // only in OnBegun.
    Block(true);
    EXPECT_TRUE(m_Button->IsInteractable());
    Guide();
    EXPECT_EQ((std::vector<int32_t>{1}), s_States);
    Guide();
    EXPECT_EQ((std::vector<int32_t>{1}), s_States) << "the quest begins once";

    struct Check
    {
        int32_t found; // -2: no element check
        bool flag;
        bool interactable;
    };
    // The first row shows that nothing blocks at the start of the quest, the second that a found
    // element leaves the button alone. In the third, Found = -1 sets blocking, so the button locks
    // although the flag is false.
    for (const Check& c : {Check{-2, false, true}, Check{3, false, true}, Check{-1, false, false}})
    {
        // The handler does not unlock the button between checks, so the test does it by hand to
        // keep one row from deciding the next.
        m_Button->set_interactable(true);
        if (c.found != -2)
            ElementFound(c.found);
        Block(c.flag);
        EXPECT_EQ(c.interactable, m_Button->IsInteractable()) << c.found << " " << c.flag;
    }
    m_Button->set_interactable(true);
    // Found = 4 clears the blocking left by the last row, so the flag alone causes the lock that
    // follows.
    ElementFound(4);
    Block(true);
    EXPECT_FALSE(m_Button->IsInteractable()) << "a set flag locks whatever the element check said";

    // Sets blocking again, so that completion has something to clear.
    ElementFound(-1);
    m_Handler->Complete(nullptr);
    EXPECT_TRUE(m_Button->IsInteractable());
    // The 0 comes from the base quest's completion, which the handler's own Complete calls last.
    EXPECT_EQ((std::vector<int32_t>{1, 0}), s_States);
    EXPECT_FALSE(m_Handler->blocking);
    Block(true);
    EXPECT_TRUE(m_Button->IsInteractable()) << "no checks are heard after completion";
}

TEST_F(TutorialQuestTest, ResetStopsTheChecksUnlocksTheButtonAndDropsTheStages)
{
    LevelStarts(6);
    Guide();
    ElementFound(-1);
    // A false flag locks here because the element check before it found nothing.
    Block(false);
    EXPECT_FALSE(m_Button->IsInteractable());
    m_Handler->Reset();
    EXPECT_TRUE(m_Button->IsInteractable());
    EXPECT_FALSE(m_Handler->blocking);
    EXPECT_EQ(0, m_Handler->stages->Count());
    // This signal would lock the button if the block check were still subscribed after the reset.
    Block(true);
    EXPECT_TRUE(m_Button->IsInteractable());
}
} // namespace tutorialquesttest
