// The steps between moves, on small boards and the virtual task clock: the score keeper and colour tally,
// the intro wait, the view request and camera steps, transfers and the level's end.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/ScoreKeeperStep.h"
#include "game/board/steps/TurnFlowSequences.h"
#include "game/board/steps/TurnLimitSteps.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/LevelEndStep.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/MissionHandlers.h"
#include "game/views/ColouredElement.h"
#include "game/views/LinkSegmentView.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/IntroWaitStep.h"
#include "game/views/steps/TransferStep.h"
#include "game/views/steps/ViewRequestStep.h"

#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Tools/board-play/TurnFlowResponders.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace turnflowtest
{
// A fixed point of the world.
class Spot final : public Tarvik::Object, public Game::IWorldPosition
{
    TARVIK_CLASS(Spot, Tarvik::Object)

public:
    explicit Spot(ZorvaEngine::Vector3 at) : At(at) {}
    ZorvaEngine::Vector3 get_WorldPosition() override { return At; }
    // The target is a plain field so that a test can move it between two runs of the same step.
    ZorvaEngine::Vector3 At;
};

// A headless cell view: one segment per style key, named after the cell.
class CellView final : public Tarvik::Object, public Game::ILinkSegmentSource
{
    TARVIK_CLASS(CellView, Tarvik::Object)

public:
    explicit CellView(std::string name)
        : Name(std::move(name)), Segments(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Game::LinkSegmentView*>>())
    {
    }
    // A segment is made at the first request for its style and the same one is returned
    // afterwards. Tests rely on this: a rider they put on a segment is the one the transfer step
    // finds there.
    Game::LinkSegmentView* GetLinkSegment(Tarvik::String* styleKey) override
    {
        Game::LinkSegmentView* segment = nullptr;
        if (!Segments->TryGetValue(styleKey, segment))
        {
            // The view takes the cell's letter into its name, so the journal reads "segment a" for
            // the cell at (0, 0).
            segment = Tarvik::New<Game::LinkSegmentView>(("segment " + Name).c_str());
            Segments->Set(styleKey, segment);
        }
        return segment;
    }
    std::string Name;
    Tarvik::Dictionary<Tarvik::String*, Game::LinkSegmentView*>* Segments = nullptr;
};
} // namespace turnflowtest

TARVIK_REGISTER(turnflowtest::CellView, kitstest::kTestImage, "GameTests", "CellView")
{
    // The registration names the interface as well, in step with the C++ base class above.
    r.Implements<Game::ILinkSegmentSource>();
    r.Field("Segments", &turnflowtest::CellView::Segments);
}
TARVIK_REGISTER(turnflowtest::Spot, kitstest::kTestImage, "GameTests", "Spot")
{
    r.Implements<Game::IWorldPosition>();
}

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

// The tests build single steps on small boards and drive them by hand: Enter, Execute, then
// signals or Advance for the clock, and Drain for continuations that are queued. Signals are noted
// as text in m_Heard, which the derived fixtures add to, and the Take methods return what came
// since the last call.
class TurnFlowTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        // The client state is one instance for the whole process, so counters from an earlier test
        // would otherwise still be in it.
        ClientState::ResetForTests();
        Bus()->Subscribe<ScoreChanged>(Tarvik::Action<ScoreChanged*>::FromLambda(
            [this](ScoreChanged* s) { m_Heard.push_back("Score " + std::to_string(s->Score)); }));
        Bus()->Subscribe<StarsReached>(Tarvik::Action<StarsReached*>::FromLambda(
            [this](StarsReached* s) { m_Heard.push_back("Stars " + std::to_string(s->Stars)); }));
    }
    // The answered intro starts the level's record: the client state runs, as after the game's start-up, with
    // its events dropped, and the boosters taken in are a fresh profile's.
    static void StartClientState()
    {
        // The profile has to exist before the client state is initialised with it. Tests that
        // count a level's attempts call this before they fire the answer.
        GameServices::s_Profile = Tarvik::New<PlayerProfile>();
        ClientState::get_Instance()->Initialize(GameServices::s_Profile, false);
    }
    // The score keeper's signals among those heard.
    std::vector<std::string> TakeScores()
    {
        std::vector<std::string> scores;
        // TakeHeard empties the record, so lines of other kinds are dropped here and do not turn
        // up in a later call.
        for (const std::string& line : TakeHeard())
            if (line.rfind("Score ", 0) == 0 || line.rfind("Stars ", 0) == 0)
                scores.push_back(line);
        return scores;
    }
    // A part of a line is enough, and the search covers what was logged since the last ClearLog. A
    // test that expects a line to be absent should clear the log first.
    static bool WasLogged(const std::string& part)
    {
        for (const std::string& line : Logged())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The level is returned so that the call can wrap the one that creates it.
    static LevelData* Stars(LevelData* level, int32_t one, int32_t two, int32_t three)
    {
        level->Stars->One = one;
        level->Stars->Two = two;
        level->Stars->Three = three;
        return level;
    }
    template <class S> static void Fire(S* signal) { Bus()->Fire(signal); }
};

// --- score keeper and colour tally ---------------------------------------------------------------------

TEST_F(TurnFlowTest, TheScoreGivesStarsAndAnnouncesTheTopStarsOnce)
{
    LevelData* level = Stars(Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3)), 100, 200, 300);
    level->get_Runtime()->Score = 55; // left from an earlier start
    auto* keeper = Tarvik::New<ScoreKeeperStep>(level);
    // Building the keeper sets the score back to 0 and announces it, which replaces the 55 from
    // before.
    EXPECT_EQ(std::vector<std::string>{"Score 0"}, TakeScores());
    EXPECT_EQ(0, level->get_Runtime()->Stars);

    struct Case
    {
        int32_t delta;
        int32_t stars;
        std::vector<std::string> heard;
    };
    // The deltas add up: 99, 100, 299, 300, 310. A threshold counts as reached at its exact value,
    // so 100 gives the first star and 299 is still two. At 310 the three stars are not announced
    // again.
    const Case cases[] = {
        {99, 0, {"Score 99"}},  {1, 1, {"Score 100"}}, {199, 2, {"Score 299"}}, {1, 3, {"Score 300", "Stars 3"}},
        {10, 3, {"Score 310"}},
    };
    for (const Case& c : cases)
    {
        keeper->AddScore(c.delta);
        EXPECT_EQ(c.stars, level->get_Runtime()->Stars) << level->get_Runtime()->Score;
        // The client state's counter follows the level's score after each change.
        EXPECT_EQ(level->get_Runtime()->Score, ClientState::get_Instance()->get_Counters()->get_score());
        EXPECT_EQ(c.heard, TakeScores());
    }
}

TEST_F(TurnFlowTest, TheScoringSignalsAddTheirPointsUntilCleanUp)
{
    LevelData* level = Stars(Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3)), 100, 200, 300);
    auto* keeper = Tarvik::New<ScoreKeeperStep>(level);
    // This drops the "Score 0" that the constructor announced.
    TakeScores();

    auto* group = Tarvik::New<AttackGroupSignal>();
    // The points follow the signals: 4 for the group's count, 3 from the last argument of the flag
    // signal, then 30 for the ability, giving 4, 7 and 37.
    group->Count = 4;
    Fire(group);
    Fire(Tarvik::New<FlagSetSignal>(7, true, 3));
    auto* ability = Tarvik::New<AbilityActivated>();
    Fire(ability); // no ability: nothing
    ability->AbilityId = 2;
    Fire(ability);
    EXPECT_EQ((std::vector<std::string>{"Score 4", "Score 7", "Score 37"}), TakeScores());
    EXPECT_TRUE(keeper->Execute()->get_IsCompletedSuccessfully()) << "the state runs it as a plain step";

    // After CleanUp the keeper no longer listens, so the same group leaves the score at 37 and
    // does not make it 41.
    keeper->CleanUp();
    Fire(group);
    EXPECT_TRUE(TakeScores().empty());
    EXPECT_EQ(37, level->get_Runtime()->Score);
}

TEST_F(TurnFlowTest, AZeroTopThresholdIsReachedAtConstruction)
{
    LevelData* level = Stars(Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3)), 0, 0, 0);
    // The step is built just for what its constructor does: a score of 0 already meets thresholds
    // of 0.
    Tarvik::New<ScoreKeeperStep>(level);
    EXPECT_EQ((std::vector<std::string>{"Score 0", "Stars 3"}), TakeScores());
    EXPECT_EQ(3, level->get_Runtime()->Stars);
}

TEST_F(TurnFlowTest, TheColourTallyWeighsGroupsByTheirMultiplierUntilTheLevelIsDecided)
{
    LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
    BattleProgress* progress = level->get_Runtime();
    // The entry for colour 9 is there to show that building the step empties the tally.
    progress->ColorTally->Set(9, 40); // from an earlier level
    // Colour 1 gets no entry and so weighs 1, which is the multiplier that is not logged.
    progress->Modifiers->ColorMultipliers->Set(2, 1.5f);
    auto* tally = Tarvik::New<ColorTallyStep>(level);
    EXPECT_EQ(0, progress->ColorTally->Count());

    auto group = [&](int32_t colour, int32_t cells)
    {
        auto* g = Tarvik::New<MatchGroup>();
        g->Colour = colour;
        // The column wraps at 3, so a group of four holds the cell (0, 0) twice. The tally goes by
        // the number of entries.
        for (int32_t i = 0; i < cells; ++i)
            g->Cells->Add(level->GetCell(0, i % 3));
        progress->AttackGroups->Add(g);
    };
    group(2, 3);
    group(1, 3);
    group(2, 4);
    ClearLog();
    EXPECT_TRUE(tally->Execute()->get_IsCompletedSuccessfully());
    // The fraction is dropped for each group: 3 cells x 1.5 = 4.5 counts as 4, and 4 x 1.5 = 6, so
    // the colour has 10.
    EXPECT_EQ(4 + 6, (*progress->ColorTally)[2]) << "1.5 x 3 is 4, 1.5 x 4 is 6";
    EXPECT_EQ(3, (*progress->ColorTally)[1]);
    EXPECT_FALSE(WasLogged("multiplier 1.0")) << "a multiplier of 1 is not logged";
    EXPECT_TRUE(WasLogged("multiplier 1.5"));

    // FastMode is what marks the level as decided for this step.
    progress->FastMode = true;
    tally->Execute();
    EXPECT_EQ(10, (*progress->ColorTally)[2]) << "a decided level tallies nothing";
    // With 1 as its second argument Get throws, and does not fall back to a multiplier of 1.
    EXPECT_THROW(progress->Modifiers->Get(2, 1), Tarvik::ThrownException);
}

// --- level intro ---------------------------------------------------------------------------------------

TEST_F(TurnFlowTest, AnAnswerBeforeRunLetsTheIntroEndRightAfterTheBoardIsAnnounced)
{
    gametest::RecordingAudio audio;
    gametest::TurnFlowResponders screens;
    screens.AnswerIntro = false;
    StartClientState();
    LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
    auto* step = Tarvik::New<IntroWaitStep>(level, nullptr);
    // The step listens from Enter on, so an answer that arrives before Execute is remembered and
    // the run does not wait for another.
    step->Enter();
    auto* answer = Tarvik::New<IntroAnswerSignal>();
    answer->Level = 4;
    Fire(answer);
    Tarvik::Task* run = step->Execute();
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    // Execute announces the board even when the answer is already in.
    EXPECT_EQ(std::vector<std::string>{"Ready"}, screens.Log);
    EXPECT_EQ(std::vector<std::string>{std::string(IntroWaitStep::kAnswerSound) + " 0 1"}, audio.Played);
    ClientState* state = ClientState::get_Instance();
    EXPECT_EQ(4, state->get_Counters()->get_levelId()) << "the level's record starts";
    EXPECT_EQ(1, state->get_Data()->AttemptsOf(4));
    // The step keeps listening after its run has ended, until CleanUp, so the second answer counts
    // another attempt.
    Fire(answer);
    EXPECT_EQ(2, state->get_Data()->AttemptsOf(4)) << "a second answer starts it again";
}

TEST_F(TurnFlowTest, AnUnansweredIntroHoldsTheLevelUntilTheAnswerComes)
{
    gametest::TurnFlowResponders screens;
    screens.AnswerIntro = false;
    StartClientState();
    LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
    auto* step = Tarvik::New<IntroWaitStep>(level, nullptr);
    step->Enter();
    Tarvik::Task* run = step->Execute();
    Advance(5000);
    EXPECT_FALSE(run->get_IsCompleted()) << "no time-out";
    // The answer releases the waiting task, and its continuation runs from the queue, which Drain
    // empties.
    Fire(Tarvik::New<IntroAnswerSignal>());
    Drain();
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());

    // The first step has to stop listening, or it would hear the answer meant for the next one.
    step->CleanUp();
    // With this on, the responder replies from inside the announcement, so the answer is there
    // before Execute returns.
    screens.AnswerIntro = true;
    auto* next = Tarvik::New<IntroWaitStep>(level, nullptr);
    next->Enter();
    EXPECT_TRUE(next->Execute()->get_IsCompletedSuccessfully()) << "the responder answers the board at once";
}

// --- view request and camera -------------------------------------------------------------------------

class ViewRequestTest : public TurnFlowTest
{
protected:
    TurnLimit* Limit(int32_t turns, bool flag)
    {
        auto* limit = Tarvik::New<TurnLimit>();
        limit->Turns = turns;
        limit->Flag = flag;
        // Two different prices show which offer was made: 900 at index 0 for the first, 1500 at
        // index 1 for the second.
        limit->OfferValues = Tarvik::Array<int32_t>::New(2);
        (*limit->OfferValues)[0] = 900;
        (*limit->OfferValues)[1] = 1500;
        return limit;
    }
};

TEST_F(ViewRequestTest, ADoneOfferAsksNothing)
{
    gametest::TurnFlowResponders screens;
    auto* step = Tarvik::New<ViewRequestStep>(Limit(0, true), 7);
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(screens.Log.empty());
    // Pending is cleared by a reply. With the flag already set no question goes out, so it stays
    // true.
    EXPECT_TRUE(step->Pending);
}

TEST_F(ViewRequestTest, TheOfferIsDoneOnlyWhenNoTurnIsLeftAfterTheReply)
{
    gametest::TurnFlowResponders screens;
    struct Case
    {
        int32_t turns;
        bool done;
    };
    // The responder declines in both cases. With 2 turns left the limit stays open; with 0 the
    // step sets the flag, which marks the offer as done.
    for (const Case& c : {Case{2, false}, Case{0, true}})
    {
        TurnLimit* limit = Limit(c.turns, false);
        auto* step = Tarvik::New<ViewRequestStep>(limit, 7);
        EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
        EXPECT_EQ(c.done, limit->Flag) << c.turns;
        EXPECT_FALSE(step->Pending);
        // Each pass makes a new step, so the old one must stop listening before the next reply is
        // fired.
        step->CleanUp();
    }
    EXPECT_EQ((std::vector<std::string>{"Offer 7 900 0", "Offer 7 900 0"}), screens.Log);
}

TEST_F(ViewRequestTest, TheRunWaitsForTheReplyAndAGrantKeepsTheLevelGoing)
{
    LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
    TurnLimit* limit = Limit(0, false);
    // The level and the offer share one limit. The turns step adds the grant through the level,
    // and the offer then reads the new count from the same object.
    level->Turns = limit;
    auto* turns = Tarvik::New<OutOfTurnsStep>(level); // counts the grant
    auto* step = Tarvik::New<ViewRequestStep>(limit, 7);
    // A reply without a run has nothing to release, and it must not count as the answer to the
    // offer made later.
    Fire(Tarvik::New<TurnOfferReplySignal>()); // before any run: harmless

    Tarvik::Task* run = step->Execute();
    Advance(1000);
    EXPECT_FALSE(run->get_IsCompleted()) << "no screen replied";
    auto* grant = Tarvik::New<TurnsGrantedSignal>();
    grant->Turns = 5;
    grant->CountsAsOffer = true;
    // The grant comes before the reply because the reply makes the step look at the turns left.
    // The other way round it would find 0 and set the flag.
    Fire(grant);
    Fire(Tarvik::New<TurnOfferReplySignal>());
    Drain();
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    EXPECT_EQ(5, limit->Turns);
    // CountsAsOffer raises the count, and with it the index of the next price.
    EXPECT_EQ(1, limit->OffersTaken);
    EXPECT_FALSE(limit->Flag);

    // The responders are created only now, since they would have answered the first offer at once.
    gametest::TurnFlowResponders screens;
    limit->Turns = 0;
    step->Execute();
    // One offer has been taken, so the price is the one at index 1.
    EXPECT_EQ(std::vector<std::string>{"Offer 7 1500 1"}, screens.Log) << "the second offer's price";
    EXPECT_TRUE(limit->Flag) << "declined";
    turns->CleanUp();
}

TEST_F(TurnFlowTest, TheMainCameraMovesAtItsSpeedAndASkipTriplesTheRest)
{
    // Frames of 1/16 s (exact in binary) on both tween clocks, then the queued continuations.
    const auto frames = [](int count)
    {
        for (int i = 0; i < count; ++i)
            Zorva::Kits::TweenKit::Update(0.0625f, 0.0625f);
        Drain();
    };
    int32_t moves = 0;
    Bus()->Subscribe<CameraMoveSignal>(Tarvik::Action<>::FromLambda([&moves] { ++moves; }));
    // The distance from the origin is 10, as 6 x 6 + 8 x 8 = 100. The whole move takes 1.5 s,
    // which is 24 frames.
    auto* target = Tarvik::New<turnflowtest::Spot>(ZorvaEngine::Vector3(6.0f, 8.0f, 0.0f)); // 10 units
    auto* step = Tarvik::New<CameraMoveStep>(target);

    // No main camera: a warning, and the step does not wait.
    step->Enter();
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(WasLogged("CameraMoveStep: no main camera"));
    // Without a camera the step does not announce a move either.
    EXPECT_EQ(0, moves);
    step->Exit();

    ::GameObject& cameraObject = NewGameObject("Main Camera");
    AddComponent<::Camera>(cameraObject).SetOrthographic(true);
    // Camera::get_main finds the camera by this tag, so it has to be set before the next line asks
    // for it.
    cameraObject.SetTag(5); // the main camera's tag
    ZorvaEngine::Transform* camera = ZorvaEngine::Camera::get_main()->get_transform();
    step->Enter();
    Tarvik::Task* run = step->Execute();
    EXPECT_EQ(1, moves);
    // After 23 frames 1.4375 s have passed, one frame short of the end.
    frames(23);
    EXPECT_FALSE(run->get_IsCompleted());
    EXPECT_LT(camera->get_position().y, 8.0f);
    frames(1);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully()) << "1.5 s";
    EXPECT_EQ(ZorvaEngine::Vector3(6.0f, 8.0f, 0.0f), camera->get_position());
    step->Exit();

    // Back to the start: 0.5 s at full speed, then the other 1.0 s of the move in a third of it.
    target->At = ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f);
    step->Enter();
    run = step->Execute();
    // Eight frames make 0.5 s. The remaining 1.0 s then takes a third of a second, or 5.33 frames:
    // five are too few and the sixth ends the move. If the second skip tripled the speed again,
    // two frames would be enough.
    frames(8);
    Fire(Tarvik::New<BoardSkipSignal>());
    Fire(Tarvik::New<BoardSkipSignal>()); // a second skip changes nothing
    EXPECT_TRUE(step->Skipped);
    frames(5);
    EXPECT_FALSE(run->get_IsCompleted());
    frames(1);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully()) << "0.5 s + 1.0 s / 3";
    EXPECT_EQ(ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f), camera->get_position());
    step->Exit();

    // Standing at the target: a zero-length move that ends on the next frame. A skip after Exit is not heard.
    step->Enter();
    EXPECT_FALSE(step->Skipped) << "reset on every Enter";
    run = step->Execute();
    frames(1);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    step->Exit();
    Fire(Tarvik::New<BoardSkipSignal>());
    EXPECT_FALSE(step->Skipped);
    // Tweens still held by the kit are dropped before the camera they could refer to is destroyed.
    Zorva::Kits::TweenKit::Clear();
    DestroyGameObject(cameraObject);
}

// --- transfers ---------------------------------------------------------------------------------------

class TransferTest : public TurnFlowTest
{
protected:
    void SetUp() override
    {
        TurnFlowTest::SetUp();
        // The journal is static, so it still holds the lines of earlier tests.
        UnitView::Journal().clear();
    }
    // A 3 x 3 stage; every cell has a headless cell view and an element with a view named by its letter
    // (row-major from "a").
    LevelData* Board()
    {
        LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
            {
                BoardCell* cell = level->GetCell(row, column);
                // The letter follows the row and then the column: (1, 1) is 'a' + 4, "e", and (2,
                // 0) is "g".
                const std::string name(1, static_cast<char>('a' + row * 3 + column));
                level->SetCellView(cell->get_Id(), Tarvik::New<turnflowtest::CellView>(name));
                auto* piece = Tarvik::New<ColouredElement>();
                cell->SetElement(piece);
                auto* view = Tarvik::New<ElementView>(name.c_str());
                // Views use (x, y), so the column comes first, just as in the target of a link.
                view->Point = ZorvaEngine::Vector2(static_cast<float>(column), static_cast<float>(row));
                level->SetElementView(piece->get_Uid(), view);
            }
        // Phase 1 marks the transfers as due. The step moves it to 2 once they are done and does
        // nothing at 0.
        level->get_Runtime()->Phase = 1;
        return level;
    }
    static void Link(LevelData* level, int32_t row, int32_t column, Vector2Int to)
    {
        auto* link = Tarvik::New<CellEffectKind8>();
        link->To = to;
        level->GetCell(row, column)->get_Effects()->Add(link);
    }
    static ElementBase* At(LevelData* level, int32_t row, int32_t column)
    {
        return level->GetCell(row, column)->Element;
    }
    // The whole journal is cleared, so lines that are not moves are lost to the caller as well.
    static std::vector<std::string> Moves()
    {
        std::vector<std::string> moves;
        for (const std::string& line : UnitView::Journal())
            if (line.find(" move ") != std::string::npos)
                moves.push_back(line);
        UnitView::Journal().clear();
        return moves;
    }
};

TEST_F(TransferTest, ABeltLoopCarriesEveryElementOneCellOnAndWaits)
{
    LevelData* level = Board();
    // a (0, 0) -> b (0, 1) -> e (1, 1) -> d (1, 0) -> a, as (row, column); links name (x, y).
    Link(level, 0, 0, Vector2Int(1, 0));
    Link(level, 0, 1, Vector2Int(1, 1));
    Link(level, 1, 1, Vector2Int(0, 1));
    Link(level, 1, 0, Vector2Int(0, 0));
    ElementBase* a = At(level, 0, 0);
    ElementBase* b = At(level, 0, 1);
    ElementBase* d = At(level, 1, 0);
    ElementBase* e = At(level, 1, 1);
    ElementBase* untouched = At(level, 2, 2);
    auto* step = Tarvik::New<TransferStep>(level);
    Listen(step);
    // Building the step already draws the links and writes to the journal, so it is cleared before
    // the run.
    UnitView::Journal().clear();

    Tarvik::Task* run = step->Execute();
    // The elements are in their new cells as soon as Execute returns. What the task waits for is
    // the 0.3 s slide of the views.
    EXPECT_EQ(d, At(level, 0, 0));
    EXPECT_EQ(a, At(level, 0, 1));
    EXPECT_EQ(b, At(level, 1, 1));
    EXPECT_EQ(e, At(level, 1, 0));
    EXPECT_EQ(untouched, At(level, 2, 2));
    const std::vector<std::string> moves = Moves();
    ASSERT_EQ(4u, moves.size()) << "each element slid once";
    // A line reads as the view's name, the target as x and y, and the seconds. The order of the
    // four moves is left open.
    for (const char* expected : {"a move 1 0 0.3", "b move 1 1 0.3", "d move 0 0 0.3", "e move 0 1 0.3"})
        EXPECT_NE(moves.end(), std::find_if(moves.begin(), moves.end(),
                                            [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
            << expected;
    // The step reports state 1, so that the board is settled again after the carry.
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    EXPECT_EQ(2, level->get_Runtime()->Phase);
    Advance(299);
    EXPECT_FALSE(run->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully()) << "300 ms";

    // Done for this turn: a second visit changes nothing.
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_EQ(a, At(level, 0, 1));
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(TransferTest, ACycleOfTwoSwapsElementsAndRiders)
{
    LevelData* level = Board();
    Link(level, 0, 0, Vector2Int(1, 0));
    Link(level, 0, 1, Vector2Int(0, 0));
    ElementBase* a = At(level, 0, 0);
    ElementBase* b = At(level, 0, 1);
    auto* step = Tarvik::New<TransferStep>(level);
    Listen(step);
    EXPECT_EQ((std::vector<std::string>{"segment b shape 2 2", "segment a shape 1 1"}), UnitView::Journal())
        << "a link that turns back is drawn straight on";

    Tarvik::String* style = Tarvik::String::New(TransferStep::kRunStyle);
    // The segment is looked up with the step's own style key, so the riders are placed on the
    // segments that the step handles.
    auto segment = [&](int32_t row, int32_t column) {
        return level->GetCellView<turnflowtest::CellView>(level->GetCell(row, column)->get_Id())->GetLinkSegment(style);
    };
    auto* riderA = Tarvik::New<UnitView>("rider a");
    auto* riderB = Tarvik::New<UnitView>("rider b");
    segment(0, 0)->Rider = riderA;
    segment(0, 1)->Rider = riderB;
    // Each cell is both source and target here. Both elements and both riders have to be picked up
    // before either is set down, or one would overwrite the other.
    step->Execute();
    EXPECT_EQ(b, At(level, 0, 0));
    EXPECT_EQ(a, At(level, 0, 1));
    EXPECT_EQ(riderB, segment(0, 0)->Rider);
    EXPECT_EQ(riderA, segment(0, 1)->Rider);
    // The rider's view moves along with it: (1, 0) is x = 1, y = 0, the cell at row 0, column 1.
    EXPECT_EQ(ZorvaEngine::Vector2(1.0f, 0.0f), riderA->Point);
}

TEST_F(TransferTest, WithoutDueTransfersNothingMovesAndWithoutLinksTheyAreAlwaysDone)
{
    LevelData* level = Board();
    Link(level, 0, 0, Vector2Int(1, 0));
    ElementBase* a = At(level, 0, 0);
    // With phase 0 the link is left alone and the phase is not advanced.
    level->get_Runtime()->Phase = 0;
    auto* step = Tarvik::New<TransferStep>(level);
    Listen(step);
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_EQ(a, At(level, 0, 0));
    EXPECT_EQ(0, level->get_Runtime()->Phase);
    EXPECT_TRUE(TakeReports().empty());

    LevelData* plain = Board();
    auto* none = Tarvik::New<TransferStep>(plain);
    Listen(none);
    EXPECT_TRUE(none->Execute()->get_IsCompletedSuccessfully());
    // With no links there is nothing to carry, so the step sets the phase to done at once and
    // reports no state.
    EXPECT_EQ(2, plain->get_Runtime()->Phase) << "a level without links never holds the turn in state 3";
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(TransferTest, LinksThatWouldBreakTheRunAreLeftOutWithALogLine)
{
    LevelData* level = Board();
    Link(level, 0, 0, Vector2Int(2, 0)); // a portal to (0, 2)
    // As (x, y), both links name the cell at row 0, column 2. The first one is kept and this one
    // is left out, so "g" stays where it is.
    Link(level, 2, 0, Vector2Int(2, 0)); // the same target again
    Link(level, 2, 2, Vector2Int(7, 7)); // no cell there
    ElementBase* a = At(level, 0, 0);
    ElementBase* g = At(level, 2, 0);
    ClearLog();
    auto* step = Tarvik::New<TransferStep>(level);
    Listen(step);
    // Of the three links, just the one from (0, 0) remains.
    EXPECT_EQ(1, step->Sources->Count());
    EXPECT_TRUE(WasLogged("already the target of another link"));
    EXPECT_TRUE(WasLogged("which has no cell"));

    UnitView::Journal().clear();
    step->Execute();
    EXPECT_EQ(a, At(level, 0, 2));
    EXPECT_EQ(g, At(level, 2, 0));
    EXPECT_EQ(a, At(level, 0, 0)) << "a source that is no target keeps its element";
    // The target is two columns away, so the view does not slide: a copy shrinks at the source
    // while the view itself is placed at the target and grows there.
    EXPECT_EQ((std::vector<std::string>{"a grid 2 0", "a copy shrinks 0.3", "a place 2 0", "a grows 0.3"}),
              UnitView::Journal());
}

// --- level end ---------------------------------------------------------------------------------------

class LevelEndTest : public TurnFlowTest
{
protected:
    void SetUp() override
    {
        TurnFlowTest::SetUp();
        // These handlers write to the same record as the score handlers of the base fixture, so
        // one list shows the order across all of them.
        Bus()->Subscribe<CollectedAmountSignal>(Tarvik::Action<CollectedAmountSignal*>::FromLambda(
            [this](CollectedAmountSignal* s) { m_Heard.push_back("Collected " + std::to_string(s->Amount)); }));
        Bus()->Subscribe<LevelResultSignal>(Tarvik::Action<LevelResultSignal*>::FromLambda(
            [this](LevelResultSignal* s)
            {
                m_Heard.push_back("Result " + std::to_string(s->LevelId) + " score " + std::to_string(s->Score) +
                                  " stars " + std::to_string(s->Stars) + " coins " + std::to_string(s->Coins) +
                                  (s->Won ? " won" : " lost"));
            }));
        Bus()->Subscribe<LevelCoinsSignal>(Tarvik::Action<LevelCoinsSignal*>::FromLambda(
            [this](LevelCoinsSignal* s) { m_Heard.push_back("Coins " + std::to_string(s->Amount)); }));
        // A new profile can load what an earlier one saved, which is why the tests compare coins
        // with the amount held before and not with fixed totals.
        m_Profile = Tarvik::New<PlayerProfile>();
    }
    // A 3 x 3 stage of pieces that cannot fall, a collector at (1, 1) and one scripted mission.
    LevelData* Board(int32_t amount, bool goalReached)
    {
        LevelData* level = Level(3, 3, Vector2Int(0, 0), Vector2Int(3, 3));
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
            {
                auto* piece = Tarvik::New<ColouredElement>();
                // Neighbouring pieces get different colours: row 0 has 1, 3, 1 and column 0 has 1,
                // 2, 3.
                piece->ColorId = (row + 2 * column) % 4 + 1;
                level->GetCell(row, column)->SetElement(piece);
            }
        auto* collector = Tarvik::New<ElementKind15>();
        collector->Amount = amount;
        level->GetCell(1, 1)->SetElement(collector);
        gametest::ScriptedMission::AddTo(level)->Done = goalReached;
        BattleProgress* session = level->get_Runtime();
        session->LevelId = 1004;
        // The collector pays its amount x 100 / 10, so each unit is worth 10 coins.
        session->Goal->Target = 10;
        session->Goal->Reward = 100;
        session->Economy = Tarvik::New<LevelEconomy>();
        session->Economy->CoinReward = 30;
        Stars(level, 100, 200, 300);
        return level;
    }
    LevelEndStep* Step(LevelData* level, std::initializer_list<EndBonusRow*> rows = {})
    {
        // Without rows the step gets an empty table and not a missing one, so it does not turn to
        // the economy's chance table.
        auto* table = Tarvik::New<Tarvik::List<EndBonusRow*>>();
        for (EndBonusRow* row : rows)
            table->Add(row);
        auto* step = Tarvik::New<LevelEndStep>(level, m_Profile, table);
        Listen(step);
        return step;
    }
    // The collector is read from the board at each call, and Cast expects (1, 1) to still hold
    // one.
    ElementKind15* Collector(LevelData* level) { return Tarvik::Cast<ElementKind15>(level->GetCell(1, 1)->Element); }

    PlayerProfile* m_Profile = nullptr;
};

TEST_F(LevelEndTest, AWonLevelAnnouncesItsResultAndEndsOnceTheScreensFinish)
{
    gametest::TurnFlowResponders screens;
    screens.FinishDelayMs = 5;
    LevelData* level = Board(5, true);
    level->get_Runtime()->Score = 120;
    level->get_Runtime()->Stars = 1;
    const int32_t coinsBefore = m_Profile->get_Coins();
    LevelEndStep* step = Step(level);
    Tarvik::Task* run = step->Execute();
    // Half the target, 5 of 10, pays 50 of the 100 coins. With the level's own reward of 30, the
    // result shows 80.
    EXPECT_EQ((std::vector<std::string>{"Collected 5", "Result 1004 score 120 stars 1 coins 80 won", "Coins 80"}),
              TakeHeard());
    EXPECT_EQ(coinsBefore + 50, m_Profile->get_Coins()) << "the collector's half reward";
    // The coins are paid at once, but the next state is not reported until the screens have
    // finished.
    EXPECT_TRUE(TakeReports().empty());
    Advance(5);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully()) << "the held lock is released by the level finished";
    EXPECT_EQ(std::vector<int32_t>{9}, TakeReports());
    EXPECT_EQ((std::vector<std::string>{"Result won", "Finished"}), screens.Log);
}

TEST_F(LevelEndTest, AnUnreachedGoalWithACellThatCanStillMoveGoesBackToPlay)
{
    LevelData* level = Board(5, false);
    level->GetCell(2, 0)->SetElement(nullptr); // (1, 0) can fall
    const int32_t coinsBefore = m_Profile->get_Coins();
    // The task ends without waiting for the screens, as the level is not over. State 1 is reported
    // before anything is paid or announced.
    EXPECT_TRUE(Step(level)->Execute()->get_IsCompletedSuccessfully());
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(coinsBefore, m_Profile->get_Coins());
}

TEST_F(LevelEndTest, TheCollectorPaysInProportionUpToOneAndAHalfRewards)
{
    struct Case
    {
        int32_t amount;
        bool goalReached;
        int32_t coins;
    };
    // Without moves left and with an empty bonus table the end bonus adds nothing; an unreached goal with
    // no movable cell pays the collector alone.
    for (const Case& c : {Case{5, true, 50}, Case{20, true, 150}, Case{50, false, 150}, Case{0, true, 0}})
    {
        LevelData* level = Board(c.amount, c.goalReached);
        level->Turns->Turns = 0;
        // The same profile is used for all cases, so the starting amount is read anew each time.
        const int32_t before = m_Profile->get_Coins();
        LevelEndStep* step = Step(level);
        step->Execute();
        EXPECT_EQ(before + c.coins, m_Profile->get_Coins()) << c.amount;
        EXPECT_EQ(c.coins, ClientState::get_Instance()->get_Counters()->get_bonus()) << c.amount;
        // The fixed 30 is added in each case, including the one with the unreached goal.
        EXPECT_EQ("Coins " + std::to_string(c.coins + 30), TakeHeard().back()) << c.amount;
        step->CleanUp();
    }

    LevelData* level = Board(7, true);
    // With a target of 0 there is no proportion to work out, so the collector's 7 pays nothing.
    // The three turns stay unused as well, because the end bonus is left out.
    level->get_Runtime()->Goal->Target = 0;
    level->Turns->Turns = 3;
    ClearLog();
    Step(level)->Execute();
    EXPECT_EQ("Coins 30", TakeHeard().back()) << "no collection goal: no coins, no end bonus";
    EXPECT_EQ(3, level->Turns->Turns);
    EXPECT_FALSE(WasLogged("Collect"));
}

TEST_F(LevelEndTest, TheEndBonusPaysTheMovesLeftIntoScoreAndCollector)
{
    // No row can match (a chance of 0 never reaches a roll of 1 to 100).
    LevelData* level = Board(4, true);
    level->Turns->Turns = 3;
    BattleProgress* session = level->get_Runtime();
    session->Score = 100;
    LevelEndStep* step = Step(level, {Tarvik::New<EndBonusRow>(0, 50, 0.0f)});
    step->EndBonus(Collector(level));
    // Each of the three moves left is worth 13 points, so 100 becomes 139.
    EXPECT_EQ(139, session->Score);
    // The amount is doubled and the moves are added: 4 becomes 8, then 11.
    EXPECT_EQ(2 * 4 + 3, Collector(level)->Amount);
    EXPECT_EQ(0, level->Turns->Turns);
    EXPECT_EQ(7, session->ChanceCounter);
    EXPECT_EQ(3, ClientState::get_Instance()->get_Counters()->get_turnLimit()) << "the moves left at the end bonus";
    step->CleanUp();

    // A row that always matches: the first roll pays its bonus and the moves twice, the second roll its
    // bonus again into the collector, 13 points each, and the stars follow the score.
    level = Board(4, true);
    level->Turns->Turns = 3;
    session = level->get_Runtime();
    session->Score = 100;
    session->Stars = 1;
    // The counter starts at another value here and still ends at 7, so the end bonus does not
    // carry the old one over.
    session->ChanceCounter = 25;
    step = Step(level, {Tarvik::New<EndBonusRow>(100, 5, 0.0f)});
    step->EndBonus(Collector(level));
    // The first roll adds its bonus of 5, the moves pay 39 twice, and the second roll's 5 pays 65
    // at 13 points each, so the score is 248.
    EXPECT_EQ(100 + 5 + 39 + 39 + 65, session->Score);
    EXPECT_EQ(2 * 4 + 3 + 5, Collector(level)->Amount);
    // 248 is past the second threshold of 200 but short of 300.
    EXPECT_EQ(2, session->Stars);
    EXPECT_EQ(7, session->ChanceCounter);

    // Accelerated: no first roll.
    level = Board(4, true);
    level->Turns->Turns = 3;
    session = level->get_Runtime();
    session->FastMode = true;
    Step(level, {Tarvik::New<EndBonusRow>(100, 5, 0.0f)})->EndBonus(Collector(level));
    // Starting from 0, the moves pay 39 once and the second roll 65, together 104. The 5 and the
    // second 39 belong to the first roll and are missing.
    EXPECT_EQ(39 + 65, session->Score);
}

TEST_F(LevelEndTest, TheLevelOverStateEndsAWonLevelOnceTheScreensFinish)
{
    // A sequence without steps still knows its successor: state 4 leads back to 3 and state 6 to
    // 1.
    EXPECT_EQ(3, Tarvik::New<StateFourSequence>(Tarvik::Array<BoardStep*>::New(0))->get_NextState());
    EXPECT_EQ(3, Tarvik::New<StateFourSequence>(Tarvik::Array<BoardStep*>::New(0))->get_Setting());
    EXPECT_EQ(1, Tarvik::New<BoardState6Sequence>(Tarvik::Array<BoardStep*>::New(0))->get_NextState());

    gametest::TurnFlowResponders screens;
    screens.FinishDelayMs = 20;
    LevelData* level = Board(10, true);
    level->Turns->Turns = 0;
    auto* steps = Tarvik::Array<BoardStep*>::New(2);
    (*steps)[0] = Tarvik::New<ScoreKeeperStep>(level);
    (*steps)[1] = Tarvik::New<LevelEndStep>(level, m_Profile, Tarvik::New<Tarvik::List<EndBonusRow*>>());
    auto* state = Tarvik::New<BoardState7Sequence>(steps);
    // Until the level has ended, state 7 names itself as the next state. The 9 reported by the end
    // step replaces that.
    EXPECT_EQ(7, state->get_NextState());
    // Building the score keeper announced "Score 0", which is dropped here.
    TakeHeard();

    state->EnterAsync();
    Drain();
    Tarvik::Task* run = state->ExecuteAsync();
    Drain();
    // A full collector pays 100, and 30 are added. The score is 0 because the keeper has reset it.
    EXPECT_EQ((std::vector<std::string>{"Collected 10", "Result 1004 score 0 stars 0 coins 130 won", "Coins 130"}),
              TakeHeard());
    EXPECT_FALSE(run->get_IsCompleted());
    Advance(20);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully());
    state->ExitAsync();
    Drain();
    EXPECT_EQ(9, state->get_NextState());
}

TEST_F(LevelEndTest, TheLevelsTalliesJoinTheSavedTotalsAndTheResult)
{
    auto* earlier = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    earlier->Set(2, 10);
    // This total is one below the largest value, so adding 7 would overflow if the sum were not
    // limited.
    earlier->Set(5, std::numeric_limits<int32_t>::max() - 1);
    m_Profile->AddTallies(earlier);

    LevelData* level = Board(5, true);
    level->Turns->Turns = 0;
    BattleProgress* session = level->get_Runtime();
    session->ColorTally->Set(2, 4);
    session->ColorTally->Set(3, 1);
    session->ColorTally->Set(5, 7);
    LevelResultSignal* result = nullptr;
    Bus()->Subscribe<LevelResultSignal>(
        Tarvik::Action<LevelResultSignal*>::FromLambda([&result](LevelResultSignal* s) { result = s; }));
    Step(level)->Execute();

    const auto total = [](PlayerProfile* profile, int32_t id)
    {
        // Starting at -1 tells a missing total apart from one of 0.
        int32_t value = -1;
        profile->get_Totals()->TryGetValue(id, value);
        return value;
    };
    // 10 from before and 4 from this level make 14. Colour 3 had no total and starts with this
    // level's 1.
    EXPECT_EQ(14, total(m_Profile, 2));
    EXPECT_EQ(1, total(m_Profile, 3));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), total(m_Profile, 5)) << "a total stops at the largest count";
    // The new profile gets nothing from m_Profile directly, so the 14 must come from what was
    // saved.
    const auto reloaded = Tarvik::New<PlayerProfile>();
    EXPECT_EQ(14, total(reloaded, 2)) << "saved with the profile";
    ASSERT_NE(nullptr, result);
    // Pointers are compared: the signal hands out the level's and the profile's own dictionaries.
    EXPECT_EQ(session->ColorTally, result->Tallies);
    EXPECT_EQ(m_Profile->get_Totals(), result->Totals);
}

TEST_F(LevelEndTest, ALevelsEndSavesTalliesAndCoinsInOneWriteToTheProfilesStore)
{
    auto* store = Tarvik::New<MemoryProfileStore>();
    auto* profile = Tarvik::New<PlayerProfile>(store);
    const int32_t coinsBefore = profile->get_Coins();
    // The writes are compared with this count, so any made while the profile was being built do
    // not matter.
    const int32_t writesBefore = store->Writes;
    LevelData* level = Board(10, true);
    level->Turns->Turns = 0;
    level->get_Runtime()->ColorTally->Set(4, 6);
    auto* step = Tarvik::New<LevelEndStep>(level, profile, Tarvik::New<Tarvik::List<EndBonusRow*>>());
    // This test does not use Step and Listen, so it sets a completion handler of its own that
    // ignores the state.
    step->set_OnCompleted(Tarvik::Action<int32_t>::FromLambda([](int32_t) {}));
    step->Execute();
    Drain();

    EXPECT_EQ(writesBefore + 1, store->Writes) << "one save for the tallies and the coins";
    const int32_t paid = profile->get_Coins() - coinsBefore;
    // Coins must really have been paid, or the single write could have been for the tallies alone.
    EXPECT_GT(paid, 0);
    // Both changes are in the stored document.
    auto* reloaded = Tarvik::New<PlayerProfile>(store);
    EXPECT_EQ(coinsBefore + paid, reloaded->get_Coins());
    int32_t total = -1;
    reloaded->get_Totals()->TryGetValue(4, total);
    EXPECT_EQ(6, total);
}

TEST_F(LevelEndTest, WithoutATableTheEndBonusRollsOnTheEconomysChanceTable)
{
    // A first row that always matches: the same payout as the table given directly.
    ChanceTable* chances = Economy()->Chances;
    // The columns have two entries, but just the first row is filled in. Its chance of 100 always
    // matches, so the second row is not reached.
    chances->BaseChance = Tarvik::Array<int32_t>::New(2);
    chances->Bonus = Tarvik::Array<int32_t>::New(2);
    chances->Factor = Tarvik::Array<float>::New(2);
    (*chances->BaseChance)[0] = 100;
    (*chances->Bonus)[0] = 5;
    LevelData* level = Board(4, true);
    level->Turns->Turns = 3;
    BattleProgress* session = level->get_Runtime();
    session->Score = 100;
    session->ChanceCounter = 25;
    // The constructor without a table takes its rows from the economy, so the chances have to be
    // set before this.
    auto* step = Tarvik::New<LevelEndStep>(level, m_Profile);
    step->EndBonus(Collector(level));
    EXPECT_EQ(100 + 5 + 39 + 39 + 65, session->Score);
    // Both entries of the columns became rows.
    EXPECT_EQ(2u, static_cast<std::size_t>(step->BonusTable->Count()));
    step->CleanUp();

    // Columns of unequal length give the rows all three hold.
    chances->Bonus = Tarvik::Array<int32_t>::New(1);
    ClearLog();
    // The columns now hold 2, 1 and 2 entries, so just the first row is complete. The difference
    // is logged.
    Tarvik::List<EndBonusRow*>* rows = LevelEndStep::RowsOf(chances);
    ASSERT_EQ(1, rows->Count());
    EXPECT_EQ(100, (*rows)[0]->BaseChance);
    EXPECT_TRUE(WasLogged("differ in length"));
    chances->Factor = nullptr;
    EXPECT_EQ(0, LevelEndStep::RowsOf(chances)->Count()) << "a missing column: no row can pay";
    // A missing table gives an empty list and not null, so the caller can count the rows without a
    // check.
    EXPECT_EQ(0, LevelEndStep::RowsOf(nullptr)->Count());
}
} // namespace
