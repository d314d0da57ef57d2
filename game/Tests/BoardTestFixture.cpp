/*
 * Sets up the engine objects and small boards that board tests run on, and takes them down again.
 * Listeners subscribed during setup turn each signal they hear into a line of text, and steps can
 * be made to report into a list of state numbers. Tests read both by taking them, which leaves the
 * store empty for the next check. The clocked variant puts a virtual clock under the tasks, so
 * timed waits end only as a test moves time on.
 */
#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/BoardStep.h"
#include "game/board/steps/BoardStepSequence.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/SmallHelpers.h"
#include "game/views/BoardViewRecords.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/LevelStartSteps.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

namespace gametest
{
namespace
{
// The lambda keeps heard by reference, so the vector must outlive the subscription; describe is
// copied into it.
template <class S, class F> void Hear(std::vector<std::string>& heard, F describe)
{
    auto* bus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    bus->Subscribe<S>(Tarvik::Action<S*>::FromLambda([&heard, describe](S* s) { heard.push_back(describe(s)); }));
}

// Puts one space before each value: "Boss" with 7, 2 and 0 gives "Boss 7 2 0", and no values give
// the bare name.
std::string Describe(const char* name, std::initializer_list<int32_t> values)
{
    std::string line = name;
    for (int32_t v : values)
        line += " " + std::to_string(v);
    return line;
}
} // namespace

ScriptedMission* ScriptedMission::AddTo(Game::LevelData* level)
{
    level->BuildMissions();
    auto* mission = Tarvik::New<ScriptedMission>(level);
    level->get_ActiveMissions()->Add(mission);
    return mission;
}

void BoardTest::SetUp()
{
    GameFilesTest::SetUp();
    Game::UnitView::Journalling() = true;
    using namespace Game;
    m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
    m_Stats = m_Economy->FightingData;
    // Read once, so a fixture that wants no game data must clear the flag before this runs. The
    // economy has to exist by now because InstallGameData hands it over.
    if (m_InstallGameData)
        InstallGameData();

    Hear<FlagSetSignal>(m_Heard, [](FlagSetSignal* s) { return Describe("FlagSet", {s->UnitId, s->Flag, s->Flags}); });
    Hear<BossSignal>(m_Heard, [](BossSignal* s) { return Describe("Boss", {s->UnitId, s->Value, s->BigId}); });
    Hear<UnitRewardSignal>(m_Heard, [](UnitRewardSignal* s) { return Describe("Reward", {s->Value}); });
    Hear<ElementStruckSignal>(m_Heard, [](ElementStruckSignal* s) { return Describe("Struck", {s->Value}); });
    Hear<OverlayBrokenSignal>(m_Heard, [](OverlayBrokenSignal* s) { return Describe("OverlayBroken", {s->TypeId}); });
    Hear<EffectDestroyedSignal>(m_Heard,
                                [](EffectDestroyedSignal* s) { return Describe("EffectDestroyed", {s->Value}); });
    Hear<BarricadeDestroyedSignal>(m_Heard,
                                   [](BarricadeDestroyedSignal*) { return std::string("BarricadeDestroyed"); });
    Hear<BoardValueSignal>(m_Heard,
                           [](BoardValueSignal* s) {
                               return Describe("BoardValue", {s->Number, s->Flag, s->Value});
                           });
}

void BoardTest::InstallGameData()
{
    WriteData(std::string(Game::ContentNames::kGameDataAsset) + Game::ContentNames::kBundleExtension, "game data");
    AddResource(Game::ContentNames::kGameDataAsset, m_Economy);
}

void BoardTest::TearDown()
{
    Game::UnitStatsTable::ResetInstance();
    Game::BoardFactory::Reset();
    ZorvaEngine::Object::DestroyImmediate(m_Economy);
    Game::UnitView::Journalling() = false;
    // The journal is static and SetUp does not empty it, so lines left here would show up in the
    // next test.
    Game::UnitView::Journal().clear();
    GameFilesTest::TearDown();
}

Tarvik::List<int32_t>* BoardTest::Ints(std::initializer_list<int32_t> values)
{
    auto* list = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

// Sizes come as rows then columns, but from and to are column first: a whole board of 9 rows and 7
// columns runs from {0, 0} to {7, 9}.
Game::LevelData* BoardTest::Level(int32_t rows, int32_t columns, ZorvaEngine::Vector2Int from,
                                  ZorvaEngine::Vector2Int to)
{
    auto* level = Tarvik::New<Game::LevelData>();
    level->set_Map(Tarvik::New<Game::BoardMap>(rows, columns));
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            PutCell(level, row, column, Tarvik::New<Game::BoardCell>());
    level->Stages->Add(Tarvik::New<Game::LevelStage>(from, to));
    return level;
}

Game::LevelData* BoardTest::PlaceholderLevel(int32_t turns)
{
    Game::LevelData* level = Level(9, 7, {0, 0}, {7, 9});
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 7; ++c)
            level->GetCell(r, c)->SetElement(Tarvik::New<Game::ColouredElement>());
    for (int32_t colour = 1; colour <= 6; ++colour)
    {
        auto* chance = Tarvik::New<Game::LevelChance>();
        chance->UnitId = 1;
        chance->ColorId = colour;
        chance->Chance = 1.0f;
        level->Chances->Add(chance);
    }
    level->Turns->Turns = turns;
    return level;
}

// A missing factory ends only this function: the remaining slots go unchecked, while the calling
// test carries on with the failure recorded.
void BoardTest::ExpectSlots(Game::LevelData* level, std::initializer_list<SlotStep> slots)
{
    for (const SlotStep& s : slots)
    {
        Game::BoardStateTable::StepFactory factory = Game::BoardStateTable::StepAt(s.state, s.slot);
        ASSERT_NE(nullptr, factory) << s.state << " #" << s.slot;
        Game::BoardStep* step = factory(level);
        // Compares the exact class, so a step of a derived class does not match.
        EXPECT_EQ(s.kind, step->GetClass()) << s.state << " #" << s.slot;
        // The step was built outside any state, so no state's Clear will clean it up.
        step->CleanUp();
    }
}

// Replaces whatever cell the map held there. The map takes row then column while Position is
// column then row, so row 2, column 5 is stored as Position (5, 2); both must name the same place.
Game::BoardCell* BoardTest::PutCell(Game::LevelData* level, int32_t row, int32_t column, Game::BoardCell* cell)
{
    cell->Position = ZorvaEngine::Vector2Int(column, row);
    level->get_Map()->Set(row, column, cell);
    return cell;
}

std::vector<std::string> BoardTest::TakeHeard()
{
    std::vector<std::string> heard;
    // Swapping empties m_Heard but keeps the vector itself, which the listeners still refer to.
    heard.swap(m_Heard);
    return heard;
}

// Sets the step's handler rather than adding one, so a step already wired to a state stops
// reporting to it. Call this after the state is built, or the state takes the reports instead.
void BoardTest::Listen(Game::BoardStep* step)
{
    step->set_OnCompleted(Tarvik::Action<int32_t>::FromLambda([this](int32_t s) { m_Reports.push_back(s); }));
}

std::vector<int32_t> BoardTest::TakeReports()
{
    std::vector<int32_t> reports;
    reports.swap(m_Reports);
    return reports;
}

void ClockedBoardTest::SetUp()
{
    BoardTest::SetUp();
    Tarvik::SetTaskClock(&m_Clock);
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
}

void ClockedBoardTest::TearDown()
{
    // The clock is a member of the fixture, so it must be unset before the fixture is destroyed.
    Tarvik::SetTaskClock(nullptr);
    BoardTest::TearDown();
}

Zorva::Kits::SignalBus* ClockedBoardTest::Bus()
{
    return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
}

// Leaves the state entered and executed but not exited, so its steps are still active for the test
// to look at. Nothing here moves the clock, so a phase held by a timed wait fails its completion
// check.
Game::RepeatingStepSequence* ClockedBoardTest::Settle(Game::LevelData* level)
{
    auto* state = Tarvik::Cast<Game::RepeatingStepSequence>(Game::BoardStateTable::BuildState(1, level));
    for (Game::BoardStep* step : *state->get_Steps())
        step->Enable();
    Tarvik::Task* enter = state->EnterAsync();
    Drain();
    EXPECT_TRUE(enter->get_IsCompleted());
    Tarvik::Task* execute = state->ExecuteAsync();
    Drain();
    EXPECT_TRUE(execute->get_IsCompleted());
    return state;
}

// Goes one millisecond at a time so that a wait begun by resumed work starts at the right moment.
// Two 30 ms waits in a row end within 60; a single jump of 60 would only begin the second one at
// 60. Zero milliseconds drains nothing.
void ClockedBoardTest::Advance(int64_t milliseconds)
{
    for (int64_t i = 0; i < milliseconds; ++i)
    {
        m_Clock.Advance(1);
        Drain();
    }
}
} // namespace gametest

TARVIK_REGISTER(gametest::ScriptedMission, kitstest::kTestImage, "GameTests", "ScriptedMission") {}
