// Board elements and the grid: element defaults and numbering, the match test, the damage rule, direction
// texts, stage geometry and position queries, the fall test and the barricade tests of the board queries.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageGrid.h"
#include "game/board/model/UnitElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include <functional>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;
using ZorvaEngine::Vector3;

// Adds one typed piece factory to the shared board fixture. Many tests here work on loose elements
// or cells held by no level; where geometry matters, a test builds a level with Level, giving rows
// before columns and then the stage's two corners.
class BoardElementTest : public gametest::BoardTest
{
protected:
    // Sets the colour alone, so tier, overlays and uid stay as the constructor left them. The
    // template lets one case table mix element kinds behind ElementBase pointers.
    template <class E> static E* Piece(int32_t colour)
    {
        E* element = Tarvik::New<E>();
        element->ColorId = colour;
        return element;
    }
};

TEST_F(BoardElementTest, NewElementsStartAtTierOneColourZeroWithoutOverlaysAndNumberedInOrder)
{
    // Numbers are compared with this starting value and not with constants, because elements made
    // by earlier tests in the same process have already moved the counter on.
    const int32_t before = ElementBase::PeekNextUid();
    auto* first = Tarvik::New<ColouredElement>();
    auto* second = Tarvik::New<ElementKind2>();
    EXPECT_EQ(before, first->get_Uid());
    EXPECT_EQ(first->get_Uid() + 1, second->get_Uid());
    EXPECT_EQ(1, second->Tier);
    EXPECT_EQ(0, second->ColorId);
    EXPECT_EQ(0, second->Overlays->Count());
    EXPECT_FALSE(second->IsMarked);

    // The prefab id of a coloured element is its kind name followed by its colour, so colour 3
    // gives ColouredElement3.
    EXPECT_EQ("ColouredElement3", Piece<ColouredElement>(3)->get_Pid()->ToUtf8());
    EXPECT_EQ("ElementKind9", Piece<ElementKind9>(3)->get_Pid()->ToUtf8()) << "kind 9 answers its name alone";
    EXPECT_EQ(2147483647, Piece<ElementKind9>(3)->get_KindValue());
    EXPECT_EQ(nullptr, first->AsDamageable());
    EXPECT_NE(nullptr, second->AsDamageable());
}

TEST_F(BoardElementTest, ElementsMatchOnUnitIdAndColourUnlessAnOverlayBlocksMatching)
{
    // Hands the element back after adding the overlay, so a blocked piece can be written inline in
    // the tables below.
    auto blocked = [](ElementBase* element)
    {
        element->Overlays->Add(Tarvik::New<OverlayKind9>());
        return element;
    };
    // The test is asked of self about other, and the two blocking rows show that it is one-sided:
    // an overlay on self refuses the match, while the same overlay on other is not looked at.
    const struct
    {
        const char* name;
        ElementBase* self;
        ElementBase* other;
        bool matches;
    } cases[] = {
        {"same kind and colour", Piece<ColouredElement>(2), Piece<ColouredElement>(2), true},
        {"other colour", Piece<ColouredElement>(2), Piece<ColouredElement>(3), false},
        {"other unit id", Piece<ColouredElement>(2), Piece<MovingElement>(2), false},
        {"blocking overlay on self", blocked(Piece<ColouredElement>(2)), Piece<ColouredElement>(2), false},
        {"blocking overlay on the other only", Piece<ColouredElement>(2), blocked(Piece<ColouredElement>(2)), true},
        {"kind 9 with a standard piece", Piece<ElementKind9>(4), Piece<ColouredElement>(4), true},
        {"kind 9 with kind 9", Piece<ElementKind9>(4), Piece<ElementKind9>(4), true},
        {"kind 9 with another kind", Piece<ElementKind9>(4), Piece<ElementKind2>(4), false},
        {"kind 9 of another colour", Piece<ElementKind9>(4), Piece<ColouredElement>(5), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, c.self->CanMatchWith(c.other)) << c.name;
    // The flat records the run queries read chain exactly where both pieces join runs and either accepts the
    // other by its own rule.
    ElementBase* const pieces[] = {Piece<ColouredElement>(4),          Piece<ColouredElement>(5),
                                   blocked(Piece<ColouredElement>(4)), Piece<ElementKind9>(4),
                                   Piece<ElementKind9>(5),             blocked(Piece<ElementKind9>(4)),
                                   Piece<ElementKind2>(4),             Piece<MovingElement>(4)};
    // Walks all 64 ordered pairs of the eight pieces, each piece with itself included, so a chain
    // test that depended on the order of its arguments would show up.
    for (ElementBase* a : pieces)
        for (ElementBase* b : pieces)
        {
            // A match class of 0 on either piece keeps the pair from chaining, whatever the match
            // rules answer.
            const bool join = a->get_MatchClass() != 0 && b->get_MatchClass() != 0;
            EXPECT_EQ(join && (a->CanMatchWith(b) || b->CanMatchWith(a)),
                      PiecesChain(StagePiece::Read(a), StagePiece::Read(b)))
                << a->get_Pid()->ToUtf8() << " blocked " << a->get_OverlaysBlockMatching() << " beside "
                << b->get_Pid()->ToUtf8() << " blocked " << b->get_OverlaysBlockMatching();
        }
    // The raised text begins with the exception's name and may go on with a message, so only the
    // 22 characters of the name are compared.
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { Piece<ColouredElement>(1)->CanMatchWith(nullptr); }).substr(0, 22));
}

TEST_F(BoardElementTest, DamageLowersHealthToZeroAtMostAndIsRefusedAtZero)
{
    auto* unit = Tarvik::New<ElementKind2>();
    // Setting the maximum also fills the health to it, which is why health is 3 after damage of 0.
    unit->SetMaxHealth(3);
    EXPECT_TRUE(HealthRules::ApplyDamage(0, unit));
    EXPECT_EQ(3, unit->get_Health());
    // Negative damage adds health and ignores the maximum: 3 - (-4) = 7, although the maximum is
    // 3.
    EXPECT_TRUE(HealthRules::ApplyDamage(-4, unit)) << "no upper bound";
    EXPECT_EQ(7, unit->get_Health());
    // Brings health back from 7 to 3, so that damage of 5 would give -2 without the floor at zero.
    unit->SetMaxHealth(3);
    EXPECT_TRUE(HealthRules::ApplyDamage(5, unit));
    EXPECT_EQ(0, unit->get_Health());
    EXPECT_FALSE(HealthRules::ApplyDamage(5, unit));
    EXPECT_FALSE(HealthRules::ApplyDamage(-1, unit)) << "a fallen unit is not healed";
    EXPECT_EQ(0, unit->get_Health());
    EXPECT_TRUE(TakeHeard().empty()) << "the rule itself fires nothing";
}

TEST_F(BoardElementTest, DirectionTextsReadWordsAndPairsAndRaiseOnAnythingElse)
{
    // Outer brackets, even doubled ones, spaces, tabs and a leading sign are accepted, and
    // whatever follows the second number is ignored, so 1,2,3 reads as (1,2).
    const struct
    {
        const char* text;
        int32_t x, y;
    } pairs[] = {{"(2,-3)", 2, -3}, {"4, 5", 4, 5},  {"((1,1))", 1, 1}, {" +7 ,\t-0 ", 7, 0}, {"up", 0, 1},
                 {"down", 0, -1},   {"left", -1, 0}, {"right", 1, 0},   {"zero", 0, 0},       {"1,2,3", 1, 2}};
    for (const auto& c : pairs)
    {
        const Vector2Int v = DirectionText::Parse(Tarvik::String::New(c.text));
        EXPECT_EQ(c.x, v.m_X) << c.text;
        EXPECT_EQ(c.y, v.m_Y) << c.text;
    }
    // The exception tells how far parsing got. A text that is no known word and has no comma lacks
    // its second part and raises IndexOutOfRangeException; words are case-sensitive, so Up lands
    // there. Once both parts exist, an empty, fractional or too large number raises
    // FormatException.
    const struct
    {
        const char* text;
        const char* raised;
    } bad[] = {{"Up", "IndexOutOfRangeException"}, {"(5)", "IndexOutOfRangeException"},
               {"a,1", "FormatException"},         {"1,", "FormatException"},
               {"1.5,2", "FormatException"},       {"1,99999999999", "FormatException"}};
    for (const auto& c : bad)
    {
        const std::string raised = RaisedBy([&] { DirectionText::Parse(Tarvik::String::New(c.text)); });
        // Cuts the text at the first colon to leave the exception's name; without a colon, find
        // gives npos and the whole text is kept.
        EXPECT_EQ(c.raised, raised.substr(0, raised.find(':'))) << c.text;
    }

    // Only vectors along one axis give a flag: 0.9 is too short, (1,1) gives 0, yet a stray
    // 0.000001 on the other axis is tolerated. The flags are 1 for left, 2 for right, 4 for
    // positive y and 8 for negative y.
    const struct
    {
        float x, y;
        int32_t flags;
    } vectors[] = {{0.9f, 0.0f, 0}, {1.0f, 0.0f, 2},  {0.0f, 0.0f, 0},      {-1.0f, 0.0f, 1},
                   {0.0f, 1.0f, 4}, {0.0f, -1.0f, 8}, {1.0f, 0.000001f, 2}, {1.0f, 1.0f, 0}};
    for (const auto& c : vectors)
        EXPECT_EQ(c.flags, DirectionText::ToFlags(ZorvaEngine::Vector2(c.x, c.y))) << c.x << ", " << c.y;
}

TEST_F(BoardElementTest, StageCentresCentreCellsAndTheStageWalk)
{
    // Twelve rows by nine columns, with a stage whose first corner is included and whose second is
    // not: columns 0 to 6 and rows 0 to 8. The centre is the middle of those cells, (0 + 6) / 2 =
    // 3 and (0 + 8) / 2 = 4.
    LevelData* level = Level(12, 9, {0, 0}, {7, 9});
    const Vector3 centre = LevelData::StageCenter((*level->Stages)[0]);
    EXPECT_EQ(Vector3(3.0f, 4.0f, -10.0f), centre);
    EXPECT_EQ(3, level->GetStageCenterCell()->Position.m_X);
    EXPECT_EQ(4, level->GetStageCenterCell()->Position.m_Y);
    // The camera sits one unit further along y than the stage centre, 5 against 4.
    EXPECT_EQ(Vector3(3.0f, 5.0f, -10.0f), level->get_StageCameraPosition());
    // Even sizes put the centre between cells: columns 0 to 7 give 3.5 and rows 0 to 9 give 4.5.
    EXPECT_EQ(Vector3(3.5f, 4.5f, -10.0f),
              LevelData::StageCenter(Tarvik::New<LevelStage>(Vector2Int(0, 0), Vector2Int(8, 10))));
    EXPECT_EQ(Vector3(3.0f, 6.0f, -10.0f),
              LevelData::StageCenter(Tarvik::New<LevelStage>(Vector2Int(1, 3), Vector2Int(6, 10))));

    EXPECT_FALSE(level->NextStage()) << "one stage: nothing to move to";
    EXPECT_EQ(0, level->CurrentStage);
    // The second stage covers rows 3 to 11 of the same seven columns, so row 10 is revealed only
    // after the move, while column 8 lies outside both stages.
    level->Stages->Add(Tarvik::New<LevelStage>(Vector2Int(0, 3), Vector2Int(7, 12)));
    EXPECT_FALSE(level->IsRevealed(10, 1));
    EXPECT_TRUE(level->NextStage());
    EXPECT_EQ(1, level->CurrentStage);
    EXPECT_FALSE(level->NextStage());
    EXPECT_TRUE(level->IsRevealed(10, 1));
    EXPECT_TRUE(level->IsRevealed(1, 1)) << "earlier stages stay revealed";
    EXPECT_FALSE(level->IsRevealed(1, 8));
    level->ResetStage();
    EXPECT_EQ(0, level->CurrentStage);

    auto* empty = Tarvik::New<LevelData>();
    // With no stages in the list there is no current stage to measure, so asking for its height
    // raises instead of giving 0.
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { empty->get_StageHeight(); }).substr(0, 27));
}

TEST_F(BoardElementTest, PositionQueriesWorkInStageCoordinatesAndTheAbsoluteOnesInTheMap)
{
    // The stage starts at column 1, row 2 of a map of twelve rows and nine columns, so stage and
    // map coordinates differ on both axes and a mix-up of the two cannot pass unnoticed.
    LevelData* level = Level(12, 9, {1, 2}, {8, 11});
    EXPECT_EQ(2, level->ToStageLocal(Vector2Int(3, 5)).m_X);
    EXPECT_EQ(3, level->ToStageLocal(Vector2Int(3, 5)).m_Y);
    // The integer overloads take row then column, the vector overload x then y. Stage row 3 and
    // column 2 become map row 3 + 2 = 5 and column 2 + 1 = 3.
    EXPECT_EQ(level->GetCellAt(5, 3), level->GetCell(3, 2));
    EXPECT_EQ(level->GetCellAt(5, 3), level->GetCell(Vector2Int(2, 3)));
    EXPECT_EQ(nullptr, level->GetCell(-1, 0));
    EXPECT_EQ(nullptr, level->GetCell(9, 0)) << "past the stage's height";
    EXPECT_EQ(nullptr, level->GetCell(0, 7)) << "past the stage's width";
    EXPECT_EQ(level->GetCellAt(1, 0), level->GetStageCell(-1, -1)) << "stage cells only need to lie in the map";
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { level->GetCellAt(-1, 0); }).substr(0, 24));
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { level->GetCellAt(0, 9); }).substr(0, 24));
    // Stage row 10 is map row 12, one past the last row, so this raises where GetCell would answer
    // null.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { level->GetStageCell(10, 0); }).substr(0, 24));
    // The checked form takes map coordinates, x first, and gives null where GetCellAt raises.
    EXPECT_EQ(nullptr, level->GetCellChecked(Vector2Int(9, 0)));
    EXPECT_EQ(nullptr, level->GetCellChecked(Vector2Int(0, -1)));
    EXPECT_EQ(level->GetCellAt(11, 8), level->GetCellChecked(Vector2Int(8, 11)));
    EXPECT_TRUE(level->IsCellInCurrentStage(level->GetCellAt(2, 1)));
    EXPECT_FALSE(level->IsCellInCurrentStage(level->GetCellAt(1, 1)));
    EXPECT_FALSE(level->IsCellInCurrentStage(level->GetCellAt(2, 8)));
}

TEST_F(BoardElementTest, RecenteringPutsANineRowWindowAroundTheTarget)
{
    // The window runs from target - 5 to target + 4, the end excluded, so target 10 gives 5 to 14.
    // It is then pushed back inside the twenty rows: target 18 would give 13 to 22 and becomes 11
    // to 20. The result is false when the window ends up where it started, as for target 2, which
    // is held at 0 to 9.
    const struct
    {
        int32_t target, from, to;
        bool moved;
    } cases[] = {{10, 5, 14, true}, {2, 0, 9, false}, {18, 11, 20, true}, {-7, 0, 9, false}, {40, 11, 20, true}};
    for (const auto& c : cases)
    {
        // A new level for each case, since recentering changes the stage in place and the moved
        // flag depends on where the window stood before.
        LevelData* level = Level(20, 7, {0, 0}, {7, 9});
        EXPECT_EQ(c.moved, level->RecenterStage(Vector2Int(3, c.target))) << c.target;
        LevelStage* stage = (*level->Stages)[0];
        EXPECT_EQ(c.from, stage->From.m_Y) << c.target;
        EXPECT_EQ(c.to, stage->To.m_Y) << c.target;
        EXPECT_EQ(7, stage->To.m_X) << c.target;
    }
}

TEST_F(BoardElementTest, CellsBlockByKindAndElementAndGapDirectionsPair)
{
    // The three cells draw from one counter whatever their kind: the wall takes this number, the
    // gap the next and the plain cell the one after.
    const int32_t before = BoardCell::PeekNextId();
    auto* wall = Tarvik::New<WallCell>();
    auto* gap = Tarvik::New<GapCell>();
    auto* plain = Tarvik::New<BoardCell>();
    EXPECT_EQ(before, wall->get_Id());
    EXPECT_EQ(before + 2, plain->get_Id());
    EXPECT_TRUE(wall->get_IsEmpty());
    EXPECT_TRUE(wall->get_IsBlocked()) << "a wall is blocked even when empty";
    EXPECT_FALSE(gap->get_IsBlocked());
    EXPECT_FALSE(plain->get_IsBlocked());
    plain->SetElement(Tarvik::New<ColouredElement>());
    EXPECT_FALSE(plain->get_IsBlocked());
    plain->SetElement(Tarvik::New<ElementKind2>());
    EXPECT_TRUE(plain->get_IsBlocked()) << "units hold their cell";
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}),
              (std::vector<int32_t>{plain->get_Kind(), wall->get_Kind(), gap->get_Kind()}));

    // Directions pair as 1 with 2 and 4 with 8. Combined flags such as 3 or 5, and values outside
    // the four, have no opposite and give 0.
    const int32_t opposite[][2] = {{1, 2}, {2, 1}, {4, 8}, {8, 4}, {3, 0}, {0, 0}, {5, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : opposite)
        EXPECT_EQ(c[1], GapCell::Opposite(c[0])) << c[0];
    for (int32_t flag : {1, 2, 4, 8})
        EXPECT_EQ(flag, GapCell::FromVector(GapCell::ToVector(flag)));
    EXPECT_EQ(0, GapCell::FromVector(Vector2Int(1, 1)));
    EXPECT_EQ(0, GapCell::ToVector(3).m_X);
}

TEST_F(BoardElementTest, AnElementFallsIntoAnEmptyUnobstructedCellInsideTheStage)
{
    // The map has four rows but the stage ends after row 2, which leaves one map row below the
    // stage for the edge case further down.
    LevelData* level = Level(4, 2, {0, 0}, {2, 3});
    BoardCell* top = level->GetCellAt(0, 0);
    top->SetElement(Tarvik::New<ColouredElement>());
    EXPECT_TRUE(level->CanFall(top));
    EXPECT_FALSE(level->CanFall(level->GetCellAt(1, 0))) << "an empty cell has nothing to fall";

    level->GetCellAt(1, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
    EXPECT_FALSE(level->CanFall(top)) << "a cover holds the cell below";
    level->GetCellAt(1, 0)->get_Effects()->Clear();
    level->GetCellAt(1, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind2>());
    EXPECT_TRUE(level->CanFall(top)) << "an exit marker does not";
    // Replaces the cell object, and its effects go with it, so row 1 is fetched again after each
    // exchange; top belongs to row 0 and stays valid.
    PutCell(level, 1, 0, Tarvik::New<WallCell>());
    EXPECT_FALSE(level->CanFall(top));
    PutCell(level, 1, 0, Tarvik::New<BoardCell>());
    level->GetCellAt(1, 0)->SetElement(Tarvik::New<ColouredElement>());
    EXPECT_FALSE(level->CanFall(top)) << "the cell below is taken";

    BoardCell* last = level->GetCellAt(2, 1);
    last->SetElement(Tarvik::New<ColouredElement>());
    EXPECT_FALSE(level->CanFall(last)) << "the stage ends here, though the map goes on";
    // Gravity is read from the cell the element stands in. Pointing it at row 1 finds an empty
    // cell of the stage, so the same element can now fall.
    last->Gravity = Vector2Int(0, -1);
    EXPECT_TRUE(level->CanFall(last)) << "the cell's own gravity";
    last->SetElement(Tarvik::New<ElementKind2>());
    EXPECT_FALSE(level->CanFall(last)) << "a unit holds its cell";
    EXPECT_EQ("NullReferenceException", RaisedBy([] { BoardQuery::IsBlocked(nullptr); }).substr(0, 22));
}

TEST_F(BoardElementTest, BarricadesStandBetweenTwoCellsInEitherOrder)
{
    LevelData* level = Level(3, 3, {0, 0}, {3, 3});
    const int32_t before = Barricade::PeekNextId();
    auto* barricade = Tarvik::New<Barricade>();
    barricade->From = Vector2Int(1, 1);
    barricade->To = Vector2Int(1, 2);
    level->Barricades->Add(barricade);
    EXPECT_EQ(before, barricade->get_Id());
    // Plain and breakable barricades are numbered by one shared counter.
    EXPECT_EQ(before + 1, Tarvik::New<BreakableBarricade>()->get_Id());

    BoardCell* centre = level->GetCellAt(1, 1);
    BoardCell* below = level->GetCellAt(2, 1);
    // The barricade is stored from centre to below, and each side must find it by looking towards
    // the other; directions along the closed edge's axis but away from it, or across it, find
    // nothing.
    EXPECT_TRUE(BoardQuery::HasBarrierInDirection(centre, Vector2Int(0, 1), level));
    EXPECT_TRUE(BoardQuery::HasBarrierInDirection(below, Vector2Int(0, -1), level));
    EXPECT_FALSE(BoardQuery::HasBarrierInDirection(centre, Vector2Int(0, -1), level));
    EXPECT_FALSE(BoardQuery::HasBarrierInDirection(centre, Vector2Int(1, 0), level));
    EXPECT_TRUE(BoardQuery::HasBarrierBetween(centre, below, level));
    EXPECT_TRUE(BoardQuery::HasBarrierBetween(below, centre, level));
    EXPECT_FALSE(BoardQuery::HasBarrierBetween(centre, level->GetCellAt(1, 2), level));
}

TEST_F(BoardElementTest, LevelFileKeysFillOnlyTheirMembersAndTheBreakablePrefabTakesThePid)
{
    using Zorva::Kits::JsonConvert;
    // The pid key fills the breakable prefab id and leaves the inherited member null. Health
    // appears in the text under its member name, which is no key, so it keeps its default.
    auto* barricade = JsonConvert::DeserializeObject<BreakableBarricade>(
        Tarvik::String::New(R"({"pid": "BarricadeHor", "tier": 3, "color_id": 5, "Health": 9})"));
    EXPECT_EQ("BarricadeHor", barricade->BreakablePrefabId->ToUtf8());
    EXPECT_EQ(nullptr, barricade->PrefabId) << "the derived member hides the inherited one";
    EXPECT_EQ(3, barricade->Tier);
    EXPECT_EQ(5, barricade->ColorId);
    EXPECT_EQ(0, barricade->Health) << "a member without a key is not read";

    auto* piece = JsonConvert::DeserializeObject<ColouredElement>(
        Tarvik::String::New(R"({"pid": "Other", "color_id": 3, "tier": 2, "Value": 7})"));
    // The pid in the text has no effect on a coloured element, whose id is still built from its
    // kind and the colour just read.
    EXPECT_EQ("ColouredElement3", piece->get_Pid()->ToUtf8()) << "the kind decides its prefab id";
    EXPECT_EQ(2, piece->Tier);
    EXPECT_EQ(0, piece->Value);
}
} // namespace
