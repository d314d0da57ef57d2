// The board's tutorial step on levels read from level documents: the markers the document places decide
// which cells each tutorial step shows plain, lifts and frames, and where the hand pulses or swipes; the step
// runs out after the highest step any marker lists, and a finished tutorial withdraws every hint.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/model/Overlays.h"
#include "game/board/steps/BoardController.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/ui/BoardSignals.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/LevelStartSteps.h"
#include "game/views/steps/TutorialStep.h"
#include "game/views/units/BoardFocusOverlay.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include <string>
#include <vector>

namespace
{
using namespace Game;

// The tests share a fixture that builds a four-cell level with Row, makes a TutorialStep on it and
// checks what the step did. Evidence comes from three places: the overlays and effects left on the
// level, the static view journal, and the guide signals gathered in m_States. Row clears the
// journal last, so what a test reads there begins with the step's construction. The journal and
// the level seed outlive a single test, which is why TearDown resets both.
class TutorialStepTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        UnitView::Journal().clear();
        // Records each guide signal as its phase and Satisfied flag, so phase 1 with Satisfied
        // true becomes "1 more". Signals that a test fires itself land here too, not just those
        // the step sends.
        Bus()->Subscribe<GuideSignal>(Tarvik::Action<GuideSignal*>::FromLambda(
            [this](GuideSignal* s)
            { m_States.push_back(std::to_string(s->Phase) + (s->Satisfied ? " more" : " last")); }));
    }
    void TearDown() override
    {
        LevelSeed::Clear();
        UnitView::Journal().clear();
        BoardTest::TearDown();
    }
    // Resolves the bus from the project container on each call, so it needs a container to be in
    // place; SetUp therefore runs the base setup first.
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    // One row of four pieces in colours 1 to 4, each with the overlays given (JSON, may be empty), read and set
    // up as a level; cell c's view is named "cell<c>" and its piece's view "piece<c>".
    static LevelData* Row(const std::vector<std::string>& overlays, bool tutorialDone = false)
    {
        // A cell beyond the end of the overlays argument gets an empty list, and entries past the
        // fourth are ignored. Row({kStepZero}) thus marks column 0 and leaves columns 1 to 3 bare.
        std::string cells;
        for (std::size_t c = 0; c < 4; ++c)
            cells += std::string(c == 0 ? "" : ",") + R"({"type": 1, "item": {"element_type": 1, "color_id": )" +
                     std::to_string(c + 1) + R"(, "overlays": [)" + (c < overlays.size() ? overlays[c] : "") + "]}}";
        // The document's cells and overlays are read with the level's own converters, so they must
        // all be in the settings before deserializing.
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
        for (int32_t i = 0; i < converters->Length(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        LevelData* level = Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(
            Tarvik::String::New(R"({"map": [[)" + cells +
                                R"(]], "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 4, "y": 1}}]})"),
            settings);
        // The seed is fixed before the build, so that anything the build draws from it repeats
        // from run to run.
        LevelSeed::Set(1);
        Tarvik::New<LevelBuilder>()->Build(level, 1);
        // Must be set before the caller makes a TutorialStep, because the constructor already acts
        // on it: with true, the step comes out disabled and its hints are gone.
        level->get_Runtime()->LevelQuestDone = tutorialDone;
        for (int32_t c = 0; c < 4; ++c)
        {
            // GetCell takes the row first and the column second. The views exist only after the
            // build, and they are named here so that journal lines can be traced to a column.
            BoardCell* cell = level->GetCell(0, c);
            level->FindCellView<UnitView>(cell->get_Id())->Name = Tarvik::String::New("cell" + std::to_string(c));
            level->GetElementView<UnitView>(cell->Element->get_Uid())->Name =
                Tarvik::String::New("piece" + std::to_string(c));
        }
        // Drops whatever building and naming wrote, leaving the journal to the step alone.
        UnitView::Journal().clear();
        return level;
    }
    // The journal's lines from views whose name starts with the prefix, "<name> <call>", oldest first.
    static std::vector<std::string> Calls(const std::string& call)
    {
        std::vector<std::string> lines;
        for (const std::string& line : UnitView::Journal())
            if (line.find(call) != std::string::npos)
                lines.push_back(line);
        UnitView::Journal().clear();
        return lines;
    }
    // Cells whose shade is on after the calls so far: shown and not hidden again.
    static std::vector<int32_t> Shaded(const std::vector<std::string>& journal)
    {
        std::vector<int32_t> on(4, 0);
        for (const std::string& line : journal)
            for (int32_t c = 0; c < 4; ++c)
                if (line.rfind("cell" + std::to_string(c) + " ", 0) == 0)
                {
                    // The leading space keeps the two cases apart: in " unchild Tutorial/Shade"
                    // the word "child" follows an "n", so a hide does not match the show test.
                    if (line.find(" child Tutorial/Shade") != std::string::npos)
                        on[c] = 1;
                    else if (line.find(" unchild Tutorial/Shade") != std::string::npos)
                        on[c] = 0;
                }
        std::vector<int32_t> shaded;
        for (int32_t c = 0; c < 4; ++c)
            if (on[c])
                shaded.push_back(c);
        return shaded;
    }
    // The frame is looked for as an effect on the cell itself, whereas OverlayOf searches the
    // piece that stands on it.
    static bool Framed(LevelData* level, int32_t column)
    {
        for (CellEffectBase* effect : *level->GetCell(0, column)->get_Effects())
            if (Tarvik::As<FocusMarkerEffect>(effect) != nullptr)
                return true;
        return false;
    }
    // Returns the first overlay of the type on the column's piece, or null when there is none. The
    // cell must hold a piece.
    template <class T> static T* OverlayOf(LevelData* level, int32_t column)
    {
        for (BoardElementBase* overlay : *level->GetCell(0, column)->Element->Overlays)
            if (auto* found = Tarvik::As<T>(overlay))
                return found;
        return nullptr;
    }
    // Swapping with an empty list hands over the signals and resets the record, so each call
    // reports only what arrived since the one before.
    std::vector<std::string> TakeStates()
    {
        std::vector<std::string> states;
        states.swap(m_States);
        return states;
    }

    std::vector<std::string> m_States;
};

// Type 10 is read as a TutorialHighlightOverlay and type 11 as a TutorialTipOverlay. "number"
// lists the tutorial steps an overlay belongs to, counted from zero.
constexpr const char* kStepZero = R"({"type": 10, "number": [0]})";

TEST_F(TutorialStepTest, ALevelWithoutMarkersMakesNoOverlayAndHearsNoGuide)
{
    LevelData* level = Row({R"({"type": 11, "number": [0], "tip_direction": 2})"});
    auto* step = Tarvik::New<TutorialStep>(level);
    EXPECT_EQ(nullptr, step->Overlay);
    EXPECT_FALSE(level->get_Runtime()->TutorialActive);
    EXPECT_FALSE(step->AcceptsCell(level->GetCell(0, 0))) << "the level's start drops the step";
    // Another part of the game may start a tutorial; a guide signal still reaches no step.
    level->get_Runtime()->TutorialActive = true;
    // Phase 3 ends a tutorial that is listening and takes its hints, so the flag staying true and
    // the hint staying in place show that this step did not subscribe.
    Bus()->Fire(Tarvik::New<GuideSignal>(false, 3));
    EXPECT_TRUE(level->get_Runtime()->TutorialActive);
    EXPECT_TRUE(UnitView::Journal().empty());
    EXPECT_NE(nullptr, OverlayOf<TutorialTipOverlay>(level, 0)) << "the hint stays";
}

TEST_F(TutorialStepTest, OneMarkedCellShowsStepZeroThenTheTutorialRunsOut)
{
    LevelData* level = Row({kStepZero});
    auto* step = Tarvik::New<TutorialStep>(level);
    ASSERT_NE(nullptr, step->Overlay);
    EXPECT_EQ(0, step->LastStep);
    EXPECT_TRUE(level->get_Runtime()->TutorialActive);
    EXPECT_TRUE(step->AcceptsCell(level->GetCell(0, 0)));
    EXPECT_FALSE(step->AcceptsCell(level->GetCell(0, 1)));

    step->ShowStep();
    EXPECT_EQ((std::vector<std::string>{"1 more"}), TakeStates());
    // CurrentStep is the step to be shown next, so it reads 1 once step 0 is on screen. As that is
    // past LastStep, the following ShowStep ends the tutorial instead of showing anything.
    EXPECT_EQ(1, step->CurrentStep);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Shaded(UnitView::Journal())) << "every cell but the step's";
    EXPECT_TRUE(Framed(level, 0));
    EXPECT_EQ(nullptr, OverlayOf<TutorialHighlightOverlay>(level, 0)) << "the step's cell loses its marker";
    // The document gave these three cells no marker; showing the step added one to each, with Flag
    // set.
    for (int32_t c = 1; c < 4; ++c)
    {
        TutorialHighlightOverlay* marker = OverlayOf<TutorialHighlightOverlay>(level, c);
        ASSERT_NE(nullptr, marker) << c;
        EXPECT_TRUE(marker->Flag);
    }
    // Without this clear, the shades from ShowStep would still be in the journal when the
    // withdrawal is checked below.
    UnitView::Journal().clear();

    step->WithdrawStep();
    EXPECT_EQ((std::vector<std::string>{"2 last"}), TakeStates());
    EXPECT_FALSE(Framed(level, 0));
    EXPECT_EQ(nullptr, OverlayOf<TutorialHighlightOverlay>(level, 2)) << "withdrawn from every cell";
    EXPECT_TRUE(Shaded(UnitView::Journal()).empty());

    step->ShowStep();
    EXPECT_EQ((std::vector<std::string>{"1 last"}), TakeStates());
    EXPECT_FALSE(level->get_Runtime()->TutorialActive);
    // CurrentStep is already past the end and the tutorial inactive, so neither call may send a
    // signal.
    step->ShowStep();
    step->WithdrawStep();
    EXPECT_TRUE(TakeStates().empty()) << "an ended tutorial does nothing";
}

TEST_F(TutorialStepTest, HandsGoToTheStepsCellsWhoseSwipeHintsListTheStep)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> overlays;
        std::vector<std::string> hands;
    };
    const Case cases[] = {
        {"two swiping",
         {std::string(kStepZero) + R"(, {"type": 11, "number": [0], "tip_direction": 2})",
          std::string(kStepZero) + R"(, {"type": 11, "number": [0], "tip_direction": 1})"},
         {"piece0 hand nudge 2", "piece1 hand nudge 1"}},
        {"pulse",
         {std::string(kStepZero) + R"(, {"type": 11, "number": [0], "tip_static": true})"},
         {"piece0 hand pulse"}},
        // The hand is attached for the step's cell but stays still when its own hint lists another step.
        {"other step", {std::string(kStepZero) + R"(, {"type": 11, "number": [1], "tip_direction": 4})"}, {}},
        // A hint on a cell the step does not name shows no hand.
        {"not the step's", {R"({"type": 10, "number": [1]}, {"type": 11, "number": [0], "tip_direction": 8})"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelData* level = Row(c.overlays);
        auto* step = Tarvik::New<TutorialStep>(level);
        step->ShowStep();
        // The spaces and the small letter select only the hand's movements. Attaching the hand is
        // logged under "Tutorial/Hand", which does not match, so a hand that is attached but still
        // yields an empty list.
        EXPECT_EQ(c.hands, Calls(" hand "));
    }
}

TEST_F(TutorialStepTest, ACellThatTheStepLeavesUnhighlightedRisesWithoutAFrame)
{
    // The second cell lists step 0 in both "number" and "non_highlighted": it belongs to the step,
    // so it is lifted and left unshaded, but gets no frame.
    LevelData* level = Row({kStepZero, R"({"type": 10, "number": [0], "non_highlighted": [0]})"});
    auto* step = Tarvik::New<TutorialStep>(level);
    step->ShowStep();
    EXPECT_TRUE(Framed(level, 0));
    EXPECT_FALSE(Framed(level, 1));
    EXPECT_EQ((std::vector<int32_t>{2, 3}), Shaded(UnitView::Journal()));
    ASSERT_EQ(2, step->Overlay->liftedElements->Count()) << "both rise";
}

TEST_F(TutorialStepTest, GuidePhasesShowTheNextStepOrEndTheTutorial)
{
    // The hints list step 5 while the markers go no higher than 1. LastStep is still 1, so hints
    // do not lengthen the tutorial.
    const std::string hint = R"(, {"type": 11, "number": [5], "tip_direction": 2})";
    LevelData* level = Row({R"({"type": 10, "number": [0, 1]})" + hint, R"({"type": 10, "number": [1]})" + hint});
    auto* step = Tarvik::New<TutorialStep>(level);
    EXPECT_EQ(1, step->LastStep);
    step->ShowStep();
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Shaded(UnitView::Journal()));
    UnitView::Journal().clear();

    // Phase 0 puts the earlier lift back and shows step 1: both marked cells.
    Bus()->Fire(Tarvik::New<GuideSignal>(false, 0));
    EXPECT_EQ(2, step->CurrentStep);
    EXPECT_EQ((std::vector<int32_t>{2, 3}), Shaded(UnitView::Journal()));
    // Two is step 1's own count; the piece lifted for step 0 was put back first and is not added
    // on top.
    EXPECT_EQ(2, step->Overlay->liftedElements->Count());
    // CurrentStep is 2 and LastStep 1, so showing once more would end the tutorial. The flag
    // staying true proves that phase 2 does not advance it.
    Bus()->Fire(Tarvik::New<GuideSignal>(false, 2));
    EXPECT_TRUE(level->get_Runtime()->TutorialActive) << "other phases change nothing";

    // Phase 3 ends it and takes every swipe hint, whatever steps they list.
    Bus()->Fire(Tarvik::New<GuideSignal>(false, 3));
    EXPECT_FALSE(level->get_Runtime()->TutorialActive);
    EXPECT_EQ(nullptr, OverlayOf<TutorialTipOverlay>(level, 0));
    EXPECT_EQ(nullptr, OverlayOf<TutorialTipOverlay>(level, 1));
    EXPECT_EQ(0, step->Overlay->liftedElements->Count());
}

// Through the controller's level start, with no marker on the first cell: the step stays where a later cell
// holds a marker and its tutorial is not done, whether or not the map's census is asked for the rest.
TEST_F(TutorialStepTest, ALevelsStartKeepsTheStepWhereALaterCellHoldsAMarkerOfAnOpenTutorial)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> overlays;
        bool done;
        bool kept;
    };
    const Case cases[] = {{"no marker", {}, false, false},
                          {"a marker on the third cell", {"", "", kStepZero}, false, true},
                          {"the tutorial done", {"", "", kStepZero}, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelData* level = Row(c.overlays, c.done);
        auto* step = Tarvik::New<TutorialStep>(level);
        auto* steps = Tarvik::Array<BoardStep*>::New(1);
        (*steps)[0] = step;
        auto* controller = Tarvik::New<BoardController>();
        controller->Board = level;
        // The step is the sequence's only entry, so the count checked below is 1 when it is kept
        // and 0 when the level's start removes it.
        controller->StateTable->Add(0, Tarvik::New<LevelStartSequence>(steps));
        controller->AttachCellSteps();
        controller->EnableSteps();
        EXPECT_EQ(c.kept ? 1 : 0, (*controller->StateTable)[0]->get_Steps()->Count());
        // A dropped step is both taken out of the sequence and switched off, so the two
        // expectations move together.
        EXPECT_EQ(c.kept, step->Enabled);
        controller->Teardown();
    }
}

TEST_F(TutorialStepTest, ADoneTutorialWithdrawsEveryHintAndTurnsTheStepOff)
{
    LevelData* level = Row({std::string(kStepZero) + R"(, {"type": 11, "number": [0], "tip_direction": 2})"}, true);
    // Construction alone does all the withdrawing; ShowStep is not called in this test.
    auto* step = Tarvik::New<TutorialStep>(level);
    EXPECT_FALSE(step->Enabled);
    EXPECT_FALSE(step->AcceptsCell(level->GetCell(0, 0))) << "the level's start leaves it off";
    EXPECT_EQ(nullptr, step->Overlay);
    EXPECT_FALSE(level->get_Runtime()->TutorialActive);
    EXPECT_EQ(nullptr, OverlayOf<TutorialHighlightOverlay>(level, 0));
    EXPECT_EQ(nullptr, OverlayOf<TutorialTipOverlay>(level, 0));
    // The text matches attaching as well as removing, so the single line also shows that no hand
    // was attached. Only piece0 carries a swipe hint, hence no lines for the others.
    EXPECT_EQ((std::vector<std::string>{"piece0 unchild Tutorial/Hand"}), Calls("Tutorial/Hand"));
}

TEST_F(TutorialStepTest, TheTurnOpeningStateStartsWithTheTutorialStep)
{
    // The expected step is named by its class object, so this test makes no step and needs no
    // level from Row.
    ExpectSlots(PlaceholderLevel(5), {{5, 1, TutorialStep::StaticClass()}});
}
} // namespace
