// A level's set-up: the failure assist and its count in the preferences, the seeded fill of placeholder
// cells and the views it leaves at the cells.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/model/BoardRandom.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StreakCounter.h"
#include "game/board/model/UnitElement.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/units/MultiCellUnitView.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tools/board-play/BoardDriver.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

class LevelBuilderTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        StreakCounter::Reset();
        UnitView::Journal().clear();
    }
    void TearDown() override
    {
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));
        LevelSeed::Clear();
        UnitView::Journal().clear();
        BoardTest::TearDown();
    }
    static void SetCount(int32_t count)
    {
        ZorvaEngine::PlayerPrefs::SetInt(Tarvik::String::New(StreakCounter::kPrefsKey), count);
    }
    static ColouredElement* Piece(int32_t colour)
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = colour;
        return piece;
    }
    static void Colours(LevelData* level, std::initializer_list<int32_t> colours)
    {
        for (int32_t colour : colours)
        {
            auto* chance = Tarvik::New<LevelChance>();
            chance->UnitId = 1;
            chance->ColorId = colour;
            chance->Chance = 1.0f;
            level->Chances->Add(chance);
        }
    }
    // Rows x columns of placeholders with six colours.
    static LevelData* Placeholders(int32_t rows, int32_t columns)
    {
        LevelData* level = Level(rows, columns, {0, 0}, {columns, rows});
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                level->GetCell(r, c)->SetElement(Piece(0));
        Colours(level, {1, 2, 3, 4, 5, 6});
        return level;
    }
    static std::vector<int32_t> ColoursOf(LevelData* level)
    {
        std::vector<int32_t> colours;
        for (int32_t r = 0; r < level->get_RowCount(); ++r)
            for (int32_t c = 0; c < level->get_ColumnCount(); ++c)
                colours.push_back(level->GetCell(r, c)->Element->ColorId);
        return colours;
    }
};

TEST_F(LevelBuilderTest, TheAssistRisesTenPerStepOfFailuresOnlyOnTheCurrentLevel)
{
    const struct
    {
        int32_t index, failures, levelNumber, assist;
    } cases[] = {
        {0, 1, 7, 10}, {3, 3, 7, 10},  {3, 6, 7, 20},
        {5, 8, 7, 20}, {5, 40, 7, 80}, // the step of the last pair is 4; the assist stops at 8 steps
        {3, 2, 7, 0},                  // not due yet
        {0, 5, 6, 0},                  // an earlier level never gets it
    };
    auto* builder = Tarvik::New<LevelBuilder>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE("index " + std::to_string(c.index) + " failures " + std::to_string(c.failures));
        SetCount(c.failures);
        LevelData* level = Level(1, 1, {0, 0}, {1, 1});
        level->get_Runtime()->LevelIndex = c.index;
        builder->ApplyAssist(level, c.levelNumber, 7);
        EXPECT_EQ(c.assist, level->get_Runtime()->Assist);
    }
}

TEST_F(LevelBuilderTest, TheSettingsAssetReplacesTheBuiltInStepsWhenItHasAList)
{
    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<StreakSettings>();
    AddResource("Settings/FailStreak", settings);
    EXPECT_EQ(4, Tarvik::New<StreakCounter>()->StepFor(100)) << "an asset without a list keeps the built-in pairs";

    settings->Steps = Tarvik::New<Tarvik::List<StreakStep*>>();
    settings->Steps->Add(Tarvik::New<StreakStep>(5, 7));
    auto* streak = Tarvik::New<StreakCounter>();
    ASSERT_EQ(1, streak->Table->Count());
    EXPECT_EQ(7, streak->StepFor(0));
    EXPECT_EQ(1, streak->StepFor(6)) << "beyond the asset's last threshold";
    streak->Table->Clear();
    EXPECT_EQ(1, settings->Steps->Count()) << "the counter works on its own copy";
    ZorvaEngine::Object::DestroyImmediate(settings);
}

TEST_F(LevelBuilderTest, TheCountRisesByOneOrByTheStepAndStopsAtTheLargestInt)
{
    auto* streak = Tarvik::New<StreakCounter>();
    EXPECT_EQ(0, StreakCounter::Count());
    streak->Increment(3, false);
    EXPECT_EQ(1, StreakCounter::Count());
    streak->Increment(3, true);
    EXPECT_EQ(4, StreakCounter::Count());
    EXPECT_EQ(1, streak->StepFor(0));
    EXPECT_EQ(4, streak->StepFor(100));
    for (bool byStep : {false, true})
    {
        SetCount(StreakCounter::kMax);
        streak->Increment(100, byStep);
        EXPECT_EQ(StreakCounter::kMax, StreakCounter::Count()) << (byStep ? "by step" : "by one");
    }
    SetCount(StreakCounter::kMax - 1);
    streak->Increment(100, true);
    EXPECT_EQ(StreakCounter::kMax, StreakCounter::Count());
    streak->Table->Clear();
    EXPECT_FALSE(streak->IsDue(0));
    EXPECT_EQ(1, streak->StepFor(0));
    StreakCounter::Reset();
    EXPECT_EQ(0, StreakCounter::Count());
}

TEST_F(LevelBuilderTest, EverySeedFillsABoardWithAMoveAndAViewPerElementAtItsCell)
{
    for (int32_t seed = 1; seed <= 100; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LevelSeed::Set(seed);
        LevelData* level = Placeholders(9, 7);
        Tarvik::Ref<LevelBuilder>(Tarvik::New<LevelBuilder>())->Build(level, 1);
        EXPECT_TRUE(MoveFinder::FindMoves(level, Tarvik::New<Tarvik::List<PossibleMove>>()));
        std::set<UnitView*> views;
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t c = 0; c < 7; ++c)
            {
                ElementBase* element = level->GetCell(r, c)->Element;
                ASSERT_NE(0, element->ColorId);
                auto* view = level->GetElementView<UnitView>(element->get_Uid());
                ASSERT_NE(nullptr, view);
                EXPECT_EQ(ZorvaEngine::Vector2(static_cast<float>(c), static_cast<float>(r)), view->Point);
                views.insert(view);
            }
        EXPECT_EQ(63u, views.size());
    }
}

TEST_F(LevelBuilderTest, EveryCellsViewComesUnderTheKeyOfItsOwnIdOrKind)
{
    // Ids of one length that differ in one character, each cell's id a text of its own (as a level read makes
    // them), and cells without an id (their kind names the key); built twice, so that the second build finds
    // the keys the first one made.
    const std::string folder = Tarvik::New<BoardCell>()->get_PrefabFolder()->ToUtf8();
    const char* ids[] = {"Cell", "Celm", "Rock", nullptr, "Cell", "Rock", nullptr, "Ce", "Cell"};
    for (int32_t build = 0; build < 2; ++build)
    {
        SCOPED_TRACE("build " + std::to_string(build));
        LevelData* level = Placeholders(3, 3);
        for (int32_t i = 0; i < 9; ++i)
            level->GetCell(i / 3, i % 3)->PrefabId = ids[i] != nullptr ? Tarvik::String::New(ids[i]) : nullptr;
        Tarvik::Ref<LevelBuilder>(Tarvik::New<LevelBuilder>())->Build(level, 1);
        for (int32_t i = 0; i < 9; ++i)
        {
            BoardCell* cell = level->GetCell(i / 3, i % 3);
            const std::string expected =
                folder + "/" + (ids[i] != nullptr ? std::string(ids[i]) : "Cell" + std::to_string(cell->get_Kind()));
            auto* view = level->GetCellView<UnitView>(cell->get_Id());
            ASSERT_NE(nullptr, view) << i;
            EXPECT_EQ(expected, view->get_Key()->ToUtf8()) << i;
        }
        level->ReleaseViews();
    }
}

TEST_F(LevelBuilderTest, TheSetUpGivesADocumentsCoversLargeEffectsAndBarricadesTheirHealth)
{
    Stats()->DefaultHealth = Ints({10, 20, 30});
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
    for (int32_t i = 0; i < converters->Length(); ++i)
        settings->get_Converters()->Add((*converters)[i]);
    LevelData* level = Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(Tarvik::String::New(R"({"map": [[
        {"type": 1, "effects": [{"type": 5, "tier": 2}], "item": {"element_type": 1, "color_id": 1}},
        {"type": 1, "effects": [{"type": 100, "big_id": 4, "tier": 3}], "item": {"element_type": 1, "color_id": 2}},
        {"type": 1, "item": {"element_type": 1, "color_id": 3}}]],
        "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 3, "y": 1}}],
        "barricades": [{"barricade_kind": 0, "tier": 3, "from": {"x": 1, "y": 0}, "to": {"x": 2, "y": 0}}]})"),
                                                                              settings);
    ASSERT_NE(nullptr, level);
    LevelSeed::Set(1);
    Tarvik::Ref<LevelBuilder>(Tarvik::New<LevelBuilder>())->Build(level, 1);
    auto* cover = Tarvik::As<CellEffectKind5>((*level->GetCell(0, 0)->get_Effects())[0]);
    auto* large = Tarvik::As<BigEffect>((*level->GetCell(0, 1)->get_Effects())[0]);
    auto* barricade = Tarvik::As<BreakableBarricade>((*level->Barricades)[0]);
    ASSERT_NE(nullptr, cover);
    ASSERT_NE(nullptr, large);
    ASSERT_NE(nullptr, barricade);
    EXPECT_EQ(20, cover->get_Health());
    EXPECT_EQ(20, cover->get_MaxHealth());
    EXPECT_EQ(30, large->get_Health());
    EXPECT_EQ(3, barricade->get_Health()) << "three hits to break";
}

TEST_F(LevelBuilderTest, TheSetUpJoinsALargeUnitsPartsAndALargeEffectsPartsToTheirWhole)
{
    Stats()->DefaultBossHealth = Ints({100});
    Stats()->DefaultHealth = Ints({30});
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
    for (int32_t i = 0; i < converters->Length(); ++i)
        settings->get_Converters()->Add((*converters)[i]);
    // The unit stands at its lower right cell, its three parts above and to the left; a part of big id 9 has
    // no unit in the file. A large effect of zone 2 with one part elsewhere.
    LevelData* level = Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(Tarvik::String::New(R"({"map": [
        [{"type": 1, "item": {"element_type": 6, "big_id": 4}}, {"type": 1, "item": {"element_type": 6, "big_id": 4}},
         {"type": 1, "effects": [{"type": 100, "big_zone_id": 2}], "item": {"element_type": 1, "color_id": 1}}],
        [{"type": 1, "item": {"element_type": 6, "big_id": 4}}, {"type": 1, "item": {"element_type": 101, "big_id": 4}},
         {"type": 1, "effects": [{"type": 101, "big_zone_id": 2}], "item": {"element_type": 1, "color_id": 2}}],
        [{"type": 1, "item": {"element_type": 6, "big_id": 9}}, {"type": 1, "item": {"element_type": 1, "color_id": 3}},
         {"type": 1, "item": {"element_type": 1, "color_id": 4}}]],
        "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 3, "y": 3}}]})"),
                                                                              settings);
    ASSERT_NE(nullptr, level);
    // A plain board built before: its piece views are known to draw on one cell, the unit's view still gets its
    // cells.
    Tarvik::New<LevelBuilder>()->Build(Placeholders(3, 3), 1);
    // The unit's view is the multi-cell kind, as its prefab makes it in the game.
    auto* unitView = Tarvik::New<MultiCellUnitView>();
    unitView->set_Key(Tarvik::String::New(std::string(LevelBuilder::kElementPrefix) + "BossKind101"));
    ViewRegistry::Register(unitView);
    LevelSeed::Set(1);
    ASSERT_EQ("", RaisedBy([&] { Tarvik::Ref<LevelBuilder>(Tarvik::New<LevelBuilder>())->Build(level, 1); }));

    auto* unit = Tarvik::As<BossKind101>(level->GetCell(1, 1)->Element);
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(100, unit->get_Health()) << "the parts leave the unit's own health alone";
    struct Hit
    {
        int32_t row, column, damage, unitHealth;
    };
    for (const Hit& hit : {Hit{0, 0, 10, 90}, Hit{0, 1, 15, 75}, Hit{1, 0, 5, 70}})
    {
        SCOPED_TRACE(std::to_string(hit.row) + "," + std::to_string(hit.column));
        auto* part = Tarvik::As<ElementKind6>(level->GetCell(hit.row, hit.column)->Element);
        ASSERT_NE(nullptr, part);
        EXPECT_EQ(unit, part->Owner);
        bool applied = false;
        ASSERT_EQ("", RaisedBy([&] { applied = part->TakeDamage(hit.damage, false); }));
        EXPECT_TRUE(applied);
        EXPECT_EQ(hit.unitHealth, unit->get_Health());
        EXPECT_EQ(hit.unitHealth, part->get_Health());
    }
    EXPECT_EQ(nullptr, Tarvik::As<ElementKind6>(level->GetCell(2, 0)->Element)->Owner) << "no unit of big id 9";

    auto* zone = Tarvik::As<BigEffect>((*level->GetCell(0, 2)->get_Effects())[0]);
    auto* zonePart = Tarvik::As<BigEffectPart>((*level->GetCell(1, 2)->get_Effects())[0]);
    ASSERT_NE(nullptr, zone);
    ASSERT_NE(nullptr, zonePart);
    EXPECT_EQ(zone, zonePart->Owner);
    EXPECT_TRUE(zonePart->TakeDamage(5, false));
    EXPECT_EQ(25, zone->get_Health());

    ASSERT_EQ(unitView, level->GetElementView<MultiCellUnitView>(unit->get_Uid()));
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const Vector2Int& at : *unitView->cells)
        cells.emplace(at.m_X, at.m_Y);
    EXPECT_EQ((std::set<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {0, 1}}), cells) << "(column, row) of the parts";
    EXPECT_FLOAT_EQ(0.5f, unitView->GetAnchorPoint().x);
    EXPECT_FLOAT_EQ(0.5f, unitView->GetAnchorPoint().y);
}

// Parts are joined to the first whole of their id in map order, and never to a whole of a board joined before.
TEST_F(LevelBuilderTest, PartsJoinTheFirstWholeOfTheirIdOnTheirOwnBoardOnly)
{
    Stats()->DefaultBossHealth = Ints({100});
    Stats()->DefaultHealth = Ints({30});
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
    for (int32_t i = 0; i < converters->Length(); ++i)
        settings->get_Converters()->Add((*converters)[i]);
    const auto read = [settings](const std::string& row)
    {
        return Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(
            Tarvik::String::New(R"({"map": [)" + row +
                                R"(], "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 3, "y": 1}}]})"),
            settings);
    };
    // A unit of big id 9 and two large effects of zone 2, then a part of each.
    LevelData* first = read(R"([{"type": 1, "item": {"element_type": 101, "big_id": 9}},
        {"type": 1, "effects": [{"type": 100, "big_zone_id": 2}], "item": {"element_type": 1, "color_id": 1}},
        {"type": 1, "effects": [{"type": 100, "big_zone_id": 2}, {"type": 101, "big_zone_id": 2}],
         "item": {"element_type": 1, "color_id": 2}}])");
    // A part of big id 9 and one of zone 2, without their wholes.
    LevelData* second = read(R"([{"type": 1, "item": {"element_type": 6, "big_id": 9}},
        {"type": 1, "effects": [{"type": 101, "big_zone_id": 2}], "item": {"element_type": 1, "color_id": 1}},
        {"type": 1, "item": {"element_type": 1, "color_id": 2}}])");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    first->LinkLargeParts();
    auto* zonePart = Tarvik::As<BigEffectPart>((*first->GetCell(0, 2)->get_Effects())[1]);
    ASSERT_NE(nullptr, zonePart);
    EXPECT_EQ((*first->GetCell(0, 1)->get_Effects())[0], zonePart->Owner) << "the first whole of zone 2";
    second->LinkLargeParts();
    EXPECT_EQ(nullptr, Tarvik::Cast<ElementKind6>(second->GetCell(0, 0)->Element)->Owner);
    EXPECT_EQ(nullptr, Tarvik::Cast<BigEffectPart>((*second->GetCell(0, 1)->get_Effects())[0])->Owner);
}

TEST_F(LevelBuilderTest, OneSeedGivesOneBoard)
{
    LevelSeed::Set(42);
    LevelData* first = Placeholders(9, 7);
    Tarvik::New<LevelBuilder>()->Build(first, 1);
    LevelData* second = Placeholders(9, 7);
    Tarvik::New<LevelBuilder>()->Build(second, 1);
    EXPECT_EQ(ColoursOf(first), ColoursOf(second));
    LevelSeed::Set(43);
    LevelData* third = Placeholders(9, 7);
    Tarvik::New<LevelBuilder>()->Build(third, 1);
    EXPECT_NE(ColoursOf(first), ColoursOf(third));
}

TEST_F(LevelBuilderTest, ACellKeepsALineOnlyWhenEveryOneOfItsDrawsMadeOne)
{
    // Two pieces of colour 1 to the left of the cell: colour 1 always makes a line, colour 2 never. A line
    // stays only when all n + 1 = 3 draws were colour 1.
    int32_t lines = 0;
    for (int32_t seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardRandom::InitState(seed);
        LevelData* level = Level(1, 3, {0, 0}, {3, 1});
        level->GetCell(0, 0)->SetElement(Piece(1));
        level->GetCell(0, 1)->SetElement(Piece(1));
        BoardCell* cell = level->GetCell(0, 2);
        Colours(level, {1, 2});
        const int32_t draws = LevelBuilder::FillCell(cell, level);
        const bool line = LevelBuilder::MakesMatch(cell, level);
        lines += line;
        EXPECT_EQ(line ? 1 : 2, cell->Element->ColorId);
        EXPECT_GE(draws, 1);
        EXPECT_LE(draws, 3);
        EXPECT_TRUE(!line || draws == 3) << draws << " draws";
    }
    EXPECT_LT(lines, 10);
    // One candidate that always makes a line: kept after two draws, with the cell's overlays.
    LevelData* level = Level(1, 3, {0, 0}, {3, 1});
    level->GetCell(0, 0)->SetElement(Piece(1));
    level->GetCell(0, 1)->SetElement(Piece(1));
    BoardCell* cell = level->GetCell(0, 2);
    ColouredElement* placeholder = Piece(0);
    cell->SetElement(placeholder);
    Colours(level, {1});
    EXPECT_EQ(2, LevelBuilder::FillCell(cell, level));
    EXPECT_NE(placeholder, cell->Element);
    EXPECT_EQ(1, cell->Element->ColorId);
    EXPECT_EQ(placeholder->Overlays, cell->Element->Overlays);
    EXPECT_TRUE(LevelBuilder::MakesMatch(cell, level));
}

TEST_F(LevelBuilderTest, ADrawThatMakesALineThroughAnyOfItsNeighboursIsDrawnAgain)
{
    // Colour 1 makes a line with the pieces set beside the cell, colour 2 never: a line stays only when all
    // n + 1 = 3 draws were colour 1, whichever side the line runs to, past a neighbour of another colour or a
    // missing cell, through a piece that takes standard pieces, on a stage away from the map's corner.
    enum Put
    {
        kOne,   // a standard piece of colour 1
        kOther, // a standard piece of colour 3
        kTaker, // a piece that takes standard pieces of its colour 1
        kEmpty, // a cell without an element
        kNone,  // no cell in the map
    };
    struct Placed
    {
        int32_t row, column;
        Put put;
    };
    const struct
    {
        const char* name;
        int32_t rows, columns;
        Vector2Int from, to;
        int32_t row, column;
        std::initializer_list<Placed> pieces;
        bool line; // colour 1 makes a line
    } cases[] = {
        {"two to the left", 1, 3, {0, 0}, {3, 1}, 0, 2, {{0, 0, kOne}, {0, 1, kOne}}, true},
        {"two to the right", 1, 3, {0, 0}, {3, 1}, 0, 0, {{0, 1, kOne}, {0, 2, kOne}}, true},
        {"one on either side", 1, 3, {0, 0}, {3, 1}, 0, 1, {{0, 0, kOne}, {0, 2, kOne}}, true},
        {"two rows below", 3, 1, {0, 0}, {1, 3}, 2, 0, {{0, 0, kOne}, {1, 0, kOne}}, true},
        {"two rows above", 3, 1, {0, 0}, {1, 3}, 0, 0, {{1, 0, kOne}, {2, 0, kOne}}, true},
        {"one above, one below", 3, 1, {0, 0}, {1, 3}, 1, 0, {{0, 0, kOne}, {2, 0, kOne}}, true},
        {"above, past others on both sides",
         3,
         3,
         {0, 0},
         {3, 3},
         0,
         1,
         {{0, 0, kOther}, {0, 2, kOther}, {1, 1, kOne}, {2, 1, kOne}},
         true},
        {"below, past an empty cell and a missing one",
         3,
         3,
         {0, 0},
         {3, 3},
         2,
         1,
         {{2, 0, kEmpty}, {2, 2, kNone}, {1, 1, kOne}, {0, 1, kOne}},
         true},
        {"through a piece that takes standard pieces", 1, 3, {0, 0}, {3, 1}, 0, 2, {{0, 0, kOne}, {0, 1, kTaker}},
         true},
        {"on a stage away from the corner",
         4,
         6,
         {2, 1},
         {5, 4},
         3,
         4,
         {{3, 2, kOne}, {3, 3, kOne}, {3, 5, kOther}, {2, 4, kOther}},
         true},
        {"beside the stage only", 2, 4, {2, 0}, {4, 2}, 0, 2, {{0, 0, kOne}, {0, 1, kOne}}, false},
        {"one beside, another colour past it",
         3,
         3,
         {0, 0},
         {3, 3},
         2,
         2,
         {{2, 1, kOne}, {2, 0, kOther}, {1, 2, kOne}, {0, 2, kOther}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t lines = 0;
        for (int32_t seed = 1; seed <= 20; ++seed)
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            BoardRandom::InitState(seed);
            LevelData* level = Level(c.rows, c.columns, c.from, c.to);
            for (const Placed& piece : c.pieces)
                switch (piece.put)
                {
                case kOne:
                    level->GetCellAt(piece.row, piece.column)->SetElement(Piece(1));
                    break;
                case kOther:
                    level->GetCellAt(piece.row, piece.column)->SetElement(Piece(3));
                    break;
                case kTaker:
                {
                    auto* taker = Tarvik::New<ElementKind9>();
                    taker->ColorId = 1;
                    level->GetCellAt(piece.row, piece.column)->SetElement(taker);
                    break;
                }
                case kEmpty:
                    level->GetCellAt(piece.row, piece.column)->SetElement(nullptr);
                    break;
                case kNone:
                    level->get_Map()->Set(piece.row, piece.column, nullptr);
                    break;
                }
            BoardCell* cell = level->GetCellAt(c.row, c.column);
            cell->SetElement(Piece(0));
            Colours(level, {1, 2});
            const int32_t draws = LevelBuilder::FillCell(cell, level);
            const bool line = LevelBuilder::MakesMatch(cell, level);
            lines += line;
            EXPECT_EQ(line, c.line && cell->Element->ColorId == 1);
            EXPECT_GE(draws, 1);
            EXPECT_LE(draws, 3);
            EXPECT_TRUE(!line || draws == 3) << draws << " draws";
            if (!c.line)
            {
                EXPECT_EQ(1, draws);
            }
        }
        EXPECT_LT(lines, 10);
    }
}

TEST_F(LevelBuilderTest, EveryFilledCellGetsAPieceOfItsOwnWithTheOverlaysItsPlaceholderHad)
{
    // Nine placeholders, every other one under an overlay; filled in rounds until the board offers a move.
    LevelData* level = Level(3, 3, {0, 0}, {3, 3});
    auto* positions = Tarvik::New<Tarvik::List<Vector2Int>>();
    std::vector<Tarvik::List<BoardElementBase*>*> overlays;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
        {
            ColouredElement* placeholder = Piece(0);
            if ((row + column) % 2 == 0)
                placeholder->Overlays->Add(Tarvik::New<OverlayKind4>());
            level->GetCell(row, column)->SetElement(placeholder);
            overlays.push_back(placeholder->Overlays);
            positions->Add(Vector2Int(row, column));
        }
    Colours(level, {1, 2, 3});
    for (int32_t seed = 1; seed <= 5; ++seed)
    {
        BoardRandom::InitState(seed);
        LevelBuilder::FillCells(level, positions);
        std::set<ElementBase*> pieces;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
            {
                ElementBase* piece = level->GetCell(row, column)->Element;
                EXPECT_TRUE(pieces.insert(piece).second)
                    << seed << ": (" << row << ", " << column << ") shares its piece";
                EXPECT_EQ(overlays[static_cast<size_t>(row * 3 + column)], piece->Overlays) << seed;
                EXPECT_GE(piece->ColorId, 1) << seed;
            }
    }
}

TEST_F(LevelBuilderTest, AFillDrawsWhatFillingItsCellsOneByOneThroughTheBoardsStreamDraws)
{
    // The fill of a whole board against its cells filled one at a time (each draw through BoardRandom), round
    // after round until the board offers a move: the same colours, the board's stream left where the draws
    // left it, the views' stream untouched. Chance lists that the fill reads once and one it leaves to the
    // weighted pick (an entry of another unit among them is skipped by both), on a board that needs rounds.
    const auto chances = [](LevelData* level, std::initializer_list<std::pair<int32_t, float>> entries)
    {
        for (const auto& [colour, weight] : entries)
        {
            auto* chance = Tarvik::New<LevelChance>();
            chance->UnitId = colour < 0 ? 2 : 1;
            chance->ColorId = colour < 0 ? 1 : colour;
            chance->Chance = weight;
            level->Chances->Add(chance);
        }
    };
    const struct
    {
        const char* name;
        int32_t rows, columns;
        std::initializer_list<std::pair<int32_t, float>> entries;
    } cases[] = {
        {"six even colours", 9, 7, {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {6, 1.0f}}},
        {"weighted, another unit among them", 8, 8, {{1, 5.0f}, {-1, 3.0f}, {2, 0.5f}, {3, 2.5f}, {4, 0.0f}}},
        {"two colours, rounds", 2, 3, {{1, 1.0f}, {2, 1.0f}}},
        {"over the read's room", 5, 5, {}},
    };
    for (const auto& c : cases)
        for (int32_t seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            LevelData* whole = Level(c.rows, c.columns, {0, 0}, {c.columns, c.rows});
            LevelData* single = Level(c.rows, c.columns, {0, 0}, {c.columns, c.rows});
            auto* positions = Tarvik::New<Tarvik::List<Vector2Int>>();
            for (int32_t r = 0; r < c.rows; ++r)
                for (int32_t col = 0; col < c.columns; ++col)
                {
                    whole->GetCell(r, col)->SetElement(Piece(0));
                    single->GetCell(r, col)->SetElement(Piece(0));
                    positions->Add(Vector2Int(r, col));
                }
            chances(whole, c.entries);
            chances(single, c.entries);
            if (c.entries.size() == 0)
                for (int32_t i = 0; i <= StandardChances::kMax; ++i)
                {
                    chances(whole, {{1 + i % 5, 1.0f}});
                    chances(single, {{1 + i % 5, 1.0f}});
                }

            ZorvaEngine::Random::InitState(1000 + seed);
            BoardRandom::InitState(seed);
            int32_t rounds = 0;
            do
            {
                ++rounds;
                for (Vector2Int at : *positions)
                    LevelBuilder::FillCell(single->GetCellAt(at.m_X, at.m_Y), single);
            } while (!MoveFinder::HasAnyMove(single) && rounds < LevelBuilder::kMaxFillRounds);
            const ZorvaEngine::Random::State boardAfter = BoardRandom::get_state();
            const ZorvaEngine::Random::State viewsAfter = ZorvaEngine::Random::get_state();

            ZorvaEngine::Random::InitState(1000 + seed);
            BoardRandom::InitState(seed);
            EXPECT_EQ(rounds, LevelBuilder::FillCells(whole, positions));
            EXPECT_EQ(ColoursOf(single), ColoursOf(whole));
            const ZorvaEngine::Random::State board = BoardRandom::get_state();
            const ZorvaEngine::Random::State views = ZorvaEngine::Random::get_state();
            EXPECT_TRUE(board.s0 == boardAfter.s0 && board.s1 == boardAfter.s1 && board.s2 == boardAfter.s2 &&
                        board.s3 == boardAfter.s3)
                << "the board's stream";
            EXPECT_TRUE(views.s0 == viewsAfter.s0 && views.s1 == viewsAfter.s1 && views.s2 == viewsAfter.s2 &&
                        views.s3 == viewsAfter.s3)
                << "the views' stream";
        }
}

TEST_F(LevelBuilderTest, LinkedElementsChangePlacesWithinTheirGroupAndOverlaysStayOnTheirCells)
{
    // Row 0 is linked under number 1, (1, 0) and (1, 2) under 2, (1, 1) alone under 3; row 2 is not linked.
    // Every cell's piece has its own colour; the cells of row 0 carry an overlay each.
    const auto build = []
    {
        LevelData* level = Level(3, 3, {0, 0}, {3, 3});
        const int32_t links[3][3] = {{1, 1, 1}, {2, 3, 2}, {0, 0, 0}};
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
            {
                BoardCell* cell = level->GetCell(row, column);
                ColouredElement* piece = Piece(1 + row * 3 + column);
                if (row == 0)
                    piece->Overlays->Add(Tarvik::New<OverlayKind4>());
                cell->SetElement(piece);
                if (links[row][column] != 0)
                {
                    auto* link = Tarvik::New<CellEffectKind12>();
                    link->TargetId = links[row][column];
                    cell->get_Effects()->Add(link);
                }
            }
        return level;
    };
    std::set<std::vector<int32_t>> orders;
    for (int32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LevelData* level = build();
        std::vector<Tarvik::List<BoardElementBase*>*> overlays;
        for (int32_t column = 0; column < 3; ++column)
            overlays.push_back(level->GetCell(0, column)->Element->Overlays);
        LevelBuilder::Shuffle(level, seed);
        std::vector<int32_t> colours;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
                colours.push_back(level->GetCell(row, column)->Element->ColorId);
        std::vector<int32_t> first(colours.begin(), colours.begin() + 3);
        std::sort(first.begin(), first.end());
        EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), first);
        EXPECT_EQ((std::set<int32_t>{4, 6}), (std::set<int32_t>{colours[3], colours[5]}));
        EXPECT_EQ(5, colours[4]) << "a group of one";
        EXPECT_EQ((std::vector<int32_t>{7, 8, 9}), std::vector<int32_t>(colours.begin() + 6, colours.end()));
        for (int32_t column = 0; column < 3; ++column)
            EXPECT_EQ(overlays[static_cast<size_t>(column)], level->GetCell(0, column)->Element->Overlays);
        orders.insert(colours);
    }
    EXPECT_GT(orders.size(), 3u) << "the seeds never reorder the groups";

    // Without links nothing moves.
    LevelData* plain = Level(1, 3, {0, 0}, {3, 1});
    std::vector<ElementBase*> pieces;
    for (int32_t column = 0; column < 3; ++column)
    {
        pieces.push_back(Piece(column + 1));
        plain->GetCell(0, column)->SetElement(pieces.back());
    }
    LevelBuilder::Shuffle(plain, 5);
    for (int32_t column = 0; column < 3; ++column)
        EXPECT_EQ(pieces[static_cast<size_t>(column)], plain->GetCell(0, column)->Element);
}

// The cells to fill are kept from build to build: a fill that raised leaves none of its cells to the next.
TEST_F(LevelBuilderTest, ABuildAfterAFillThatRaisedFillsOnlyItsOwnCells)
{
    LevelSeed::Set(5);
    LevelData* fresh = Placeholders(4, 4);
    Tarvik::New<LevelBuilder>()->Build(fresh, 1);
    LevelData* broken = Placeholders(9, 7);
    broken->Chances->Add(nullptr); // read by every draw of this fill, which raises
    EXPECT_EQ(0u, RaisedBy([&] { Tarvik::New<LevelBuilder>()->Build(broken, 1); }).find("NullReferenceException"));
    LevelSeed::Set(5);
    LevelData* again = Placeholders(4, 4);
    ASSERT_EQ("", RaisedBy([&] { Tarvik::New<LevelBuilder>()->Build(again, 1); }));
    EXPECT_EQ(ColoursOf(fresh), ColoursOf(again));
}

TEST_F(LevelBuilderTest, ABoardThatCanNeverOfferAMoveStopsAfterAHundredRounds)
{
    LevelData* level = Level(1, 2, {0, 0}, {2, 1});
    level->GetCell(0, 0)->SetElement(Piece(0));
    level->GetCell(0, 1)->SetElement(Piece(0));
    Colours(level, {1});
    auto* positions = Tarvik::New<Tarvik::List<Vector2Int>>();
    positions->Add(Vector2Int(0, 0));
    positions->Add(Vector2Int(0, 1));
    EXPECT_EQ(LevelBuilder::kMaxFillRounds, LevelBuilder::FillCells(level, positions));
}
} // namespace

namespace
{
TEST_F(LevelBuilderTest, ADrivenLevelSettlesAndWaitsForTheFirstMove)
{
    LevelData* level = Placeholders(9, 7);
    level->Turns->Turns = 20;                // with none the player's state goes on to the out-of-turns state
    gametest::ScriptedMission::AddTo(level); // a level without an open mission is decided at once
    const BoardRun run = BoardDriver::Run(level, 1, 7);
    EXPECT_EQ("", run.error);
    EXPECT_TRUE(run.waitsForMove);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 5}), run.states);
    const std::string board = BoardDriver::PrintBoard(level);
    EXPECT_EQ(9, std::count(board.begin(), board.end(), '\n'));
    EXPECT_EQ(std::string::npos, board.find('0')) << "every placeholder was drawn";

    LevelData* again = Placeholders(9, 7);
    again->Turns->Turns = 20;
    gametest::ScriptedMission::AddTo(again);
    BoardDriver::Run(again, 1, 7);
    EXPECT_EQ(board, BoardDriver::PrintBoard(again));
}

TEST_F(LevelBuilderTest, TheDriverReadsLevelFilesThroughTheGamesReader)
{
    std::string error;
    LevelData* level = BoardDriver::ReadLevel(
        std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000002_1.json", error);
    ASSERT_NE(nullptr, level) << error;
    EXPECT_GT(level->get_RowCount(), 0);
    EXPECT_EQ(nullptr, BoardDriver::ReadLevel("/nonexistent/level.json", error));
    EXPECT_FALSE(error.empty());
}
// The element views are looked up by id through a flat table beside the dictionary: after every change the
// level answers for every id as the dictionary alone would, below the table's first id, past its reach, for
// ids set to none, removed, and after the views are released.
TEST_F(LevelBuilderTest, AnElementsViewIsFoundByItsIdAfterEveryChangeOfTheViews)
{
    auto* level = Tarvik::New<LevelData>();
    std::map<int32_t, Tarvik::Object*> expected;
    auto* a = Tarvik::New<Tarvik::Object>();
    auto* b = Tarvik::New<Tarvik::Object>();
    constexpr int32_t kFar = 100 + (1 << 16); // beyond the table's reach from its first id, 100
    struct Change
    {
        int32_t id;
        Tarvik::Object* view; // set; null with remove false sets none
        bool remove;
    };
    // Ids below the first ones come before and after an id beyond the reach.
    const std::vector<Change> changes = {
        {100, a, false},      {103, b, false},       {99, b, false},         {90, a, false},
        {kFar, a, false},     {80, b, false},        {70, a, false},         {101, nullptr, false},
        {103, a, false},      {70, nullptr, true},
        {100, nullptr, true}, {99, nullptr, true},   {90, nullptr, true},    {kFar + 1, b, false},
        {150, b, false},      {kFar, nullptr, true}, {102, nullptr, true},   {80, nullptr, true},
    };
    const auto check = [&](const std::string& after)
    {
        for (int32_t id : {0, 69, 70, 71, 79, 80, 81, 89, 90, 91, 98, 99, 100, 101, 102, 103, 104, 149, 150, 151, kFar - 1, kFar,
                           kFar + 1, kFar + 2})
        {
            const auto found = expected.find(id);
            EXPECT_EQ(found == expected.end() ? nullptr : found->second, level->GetElementView<Tarvik::Object>(id))
                << "id " << id << " after " << after;
        }
    };
    for (const Change& change : changes)
    {
        if (change.remove)
        {
            level->RemoveElementView(change.id);
            expected.erase(change.id);
        }
        else
        {
            level->SetElementView(change.id, change.view);
            expected[change.id] = change.view;
        }
        check(std::to_string(change.id));
    }
    level->ReleaseViews();
    expected.clear();
    check("the release");
    level->SetElementView(7, a);
    expected[7] = a;
    check("a set after the release");
}

TEST_F(LevelBuilderTest, ALevelsViewsAreVisitedInTheOrderAHashedMapOfThemKeeps)
{
    // The pool hands views out in the order they came back, and a level hands them back in its table's order:
    // that order is a hashed map's (added order, a removed entry's place taken by the next addition, the last
    // freed first). A seeded mix of sets, replacements, removals and clears over keys near the first one set,
    // below it and out of the flat index's reach, against the engine's map, with null views among them.
    auto* keep = Tarvik::New<Tarvik::List<Tarvik::Object*>>(); // the views, reachable for the collector
    for (int32_t i = 0; i < 24; ++i)
        keep->Add(i % 6 == 5 ? nullptr : Tarvik::New<Tarvik::Object>());
    constexpr int32_t kFar = 1 << 16;
    for (uint32_t seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ViewTable table;
        table.Reserve(static_cast<int32_t>(seed) * 3);
        auto* model = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>();
        uint32_t draw = seed * 7919u;
        const auto next = [&draw](uint32_t bound)
        {
            draw = draw * 1103515245u + 12345u;
            return (draw >> 8) % bound;
        };
        for (int32_t step = 0; step < 1500; ++step)
        {
            // Keys from 1000 on (the first set lies there), a few below it and a few far beyond.
            const uint32_t pick = next(40);
            const int32_t key = pick < 30   ? 1000 + static_cast<int32_t>(pick)
                                : pick < 35 ? 990 + static_cast<int32_t>(pick - 30)
                                            : 1000 + kFar + static_cast<int32_t>(pick - 35);
            const uint32_t what = next(100);
            if (what < 55)
            {
                Tarvik::Object* view = (*keep)[static_cast<int32_t>(next(24))];
                table.Set(key, view);
                model->Set(key, view);
            }
            else if (what < 98)
                ASSERT_EQ(model->Remove(key), table.Remove(key)) << "remove " << key << " at step " << step;
            else
            {
                table.Clear();
                model->Clear();
            }
            Tarvik::Object* held = nullptr;
            Tarvik::Object* expected = nullptr;
            ASSERT_EQ(model->TryGetValue(key, expected), table.TryGet(key, held)) << key << " at step " << step;
            ASSERT_EQ(expected, held) << key << " at step " << step;
            ASSERT_EQ(expected, table.Find(key)) << key << " at step " << step;
            if (step % 25 == 0)
            {
                std::vector<Tarvik::Object*> order;
                std::vector<Tarvik::Object*> modelOrder;
                table.ForEach([&order](Tarvik::Object* view) { order.push_back(view); });
                for (auto& entry : *model)
                    modelOrder.push_back(entry.value);
                ASSERT_EQ(modelOrder, order) << "at step " << step;
            }
        }
    }
}
} // namespace
