// What an attacking unit can hit and in which order, and the random placement of new barricades, on small
// stages built cell by cell.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/model/BoardRandom.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BarricadePlacer.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/meta/MissionHandlers.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Tarvik/Registration.h"

#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

class TargetTest : public gametest::BoardTest
{
protected:
    static ElementKind2* Enemy(int32_t health, int32_t colour = 0)
    {
        auto* enemy = Tarvik::New<ElementKind2>();
        enemy->m_MaxHealth = enemy->m_Health = health;
        enemy->ColorId = colour;
        return enemy;
    }
    static ColouredElement* Piece(int32_t colour)
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = colour;
        return piece;
    }
    static CellEffectKind5* Cover(int32_t health)
    {
        auto* cover = Tarvik::New<CellEffectKind5>();
        cover->MaxHealth = health;
        cover->set_Health(health);
        return cover;
    }
    static BreakableBarricade* Breakable(Vector2Int from, Vector2Int to, int32_t health)
    {
        auto* barricade = Tarvik::New<BreakableBarricade>();
        barricade->From = from;
        barricade->To = to;
        barricade->HealthTotal = barricade->Health = health;
        return barricade;
    }
    static CellEffectKind11* Zone(int32_t id)
    {
        auto* zone = Tarvik::New<CellEffectKind11>();
        zone->BigZoneId = id;
        return zone;
    }
    // "kind distance" of every target, in order.
    static std::vector<std::string> Describe(Tarvik::List<AttackTarget*>* targets)
    {
        std::vector<std::string> lines;
        for (AttackTarget* t : *targets)
        {
            char text[48];
            std::snprintf(text, sizeof(text), "%d %.2f", t->Kind, static_cast<double>(t->Distance));
            lines.emplace_back(text);
        }
        return lines;
    }
    LevelData* Stage(int32_t side) { return Level(side, side, Vector2Int(0, 0), Vector2Int(side, side)); }
};

TEST_F(TargetTest, NearlyEqualDistancesGoByKind)
{
    auto* unused = Tarvik::New<BoardCell>();
    std::vector<AttackTarget*> targets = {
        Tarvik::New<AttackTarget>(nullptr, unused, 2.0000001f, 3), Tarvik::New<AttackTarget>(nullptr, unused, 2.0f, 2),
        Tarvik::New<AttackTarget>(nullptr, unused, 2.0000001f, 1), Tarvik::New<AttackTarget>(nullptr, unused, 2.0f, 0),
        Tarvik::New<AttackTarget>(nullptr, unused, 1.9f, 3)};
    std::stable_sort(targets.begin(), targets.end(), TargetFinder::DistanceOrder);
    std::vector<int32_t> kinds;
    for (AttackTarget* t : targets)
        kinds.push_back(t->Kind);
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2, 3}), kinds) << "1.9 is nearer whatever its kind";
}

TEST_F(TargetTest, FirstGroupOrdersByDistanceWithTheCellBiases)
{
    LevelData* level = Stage(5);
    // Attacker at (0, 0). An overlay at distance 2, an effect on an empty cell at 2, a plain element at 3
    // (2.98) and an element under a cover at 3 (the cover, 2.99), a breakable barricade next to the attacker.
    auto* shielded = Piece(2);
    shielded->Overlays->Add(Tarvik::New<OverlayKind4>());
    level->GetCell(0, 2)->SetElement(shielded);
    level->GetCell(2, 0)->get_Effects()->Add(Cover(3));
    level->GetCell(0, 3)->SetElement(Enemy(5));
    level->GetCell(3, 0)->SetElement(Enemy(5));
    level->GetCell(3, 0)->get_Effects()->Add(Cover(3));
    level->GetCell(4, 4)->SetElement(Enemy(0)); // dead: never listed
    level->Barricades->Add(Breakable(Vector2Int(0, 0), Vector2Int(1, 0), 2));

    for (int32_t colour : {1, 2, 6})
        EXPECT_EQ((std::vector<std::string>{"3 1.00", "1 2.00", "2 2.00", "0 2.98", "2 2.99"}),
                  Describe(TargetFinder::FindTargets(level, Vector2Int(0, 0), colour, false)))
            << colour;

    // The second group takes the level's mission targets first (here the marked cover), then goes by kind,
    // takes what stands on the element before the element, and knows no biases.
    Tarvik::As<OverlayKind4>((*shielded->Overlays)[0])->Verdict.Set(false);
    Tarvik::As<CellEffectKind5>((*level->GetCell(2, 0)->get_Effects())[0])->Verdict.Set(true);
    Tarvik::As<ElementKind2>(level->GetCell(0, 3)->Element)->Verdict.Set(false);
    Tarvik::As<ElementKind2>(level->GetCell(3, 0)->Element)->Verdict.Set(false);
    (*level->Barricades)[0]->AsDamageable()->get_Verdict().Set(false);
    EXPECT_EQ((std::vector<std::string>{"2 2.00", "0 3.00", "0 3.00", "1 2.00", "3 1.00"}),
              Describe(TargetFinder::FindTargets(level, Vector2Int(0, 0), 4, false)));
}

TEST_F(TargetTest, TheDamageableOverlayOfTheSmallestPriorityIsStruckTheFirstOfEqualOnes)
{
    // Type ids of a piece's overlays in their list order ("-" marks one that takes no damage), and the index
    // of the one struck: priorities go 1, 9, 4, 2, then every other type.
    struct Case
    {
        std::vector<std::pair<int32_t, bool>> overlays;
        size_t struck;
    };
    const std::vector<Case> cases = {
        {{{7, true}, {2, true}, {4, true}}, 2},  {{{2, true}, {9, true}, {9, true}}, 1}, {{{7, true}, {8, true}}, 0},
        {{{1, false}, {2, true}, {1, true}}, 2}, {{{1, false}, {3, true}}, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        LevelData* level = Stage(3);
        auto* piece = Piece(2);
        std::vector<BoardElementBase*> made;
        for (const auto& [type, damageable] : cases[i].overlays)
        {
            BoardElementBase* overlay = nullptr;
            if (damageable)
            {
                auto* layer = Tarvik::New<OverlayKind4>();
                layer->TypeId = type;
                overlay = layer;
            }
            else
            {
                auto* mark = Tarvik::New<OverlayKind6>();
                mark->TypeId = type;
                overlay = mark;
            }
            piece->Overlays->Add(overlay);
            made.push_back(overlay);
        }
        level->GetCell(0, 2)->SetElement(piece);
        Tarvik::List<AttackTarget*>* targets = TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, false);
        ASSERT_EQ(1, targets->Count()) << i;
        EXPECT_EQ(AttackTarget::kOverlay, (*targets)[0]->Kind) << i;
        EXPECT_EQ(made[cases[i].struck], (*targets)[0]->Subject) << i;
    }
}

TEST_F(TargetTest, ATargetOverSeveralCellsIsListedOnceAtItsNearestDistanceWithTheLastCellHoldingIt)
{
    LevelData* level = Stage(5);
    // One enemy standing in three cells, met in the walk at 4.24, then 4.00, then 5.66 from the attacker;
    // another enemy between them in the walk, at 5.00.
    auto* big = Enemy(5);
    auto* other = Enemy(5);
    // The second group asks the level about each target: neither is a mission target.
    big->Verdict.Set(false);
    other->Verdict.Set(false);
    level->GetCell(3, 3)->SetElement(big);
    level->GetCell(3, 4)->SetElement(other);
    level->GetCell(4, 0)->SetElement(big);
    level->GetCell(4, 4)->SetElement(big);
    for (int32_t colour : {1, 4})
    {
        Tarvik::List<AttackTarget*>* targets = TargetFinder::FindTargets(level, Vector2Int(0, 0), colour, false);
        ASSERT_EQ(2, targets->Count()) << colour;
        AttackTarget* first = (*targets)[0];
        EXPECT_EQ(big, first->Subject) << colour;
        EXPECT_EQ(level->GetCell(4, 4), first->Cell) << colour;
        EXPECT_NEAR(colour == 1 ? 3.98 : 4.0, first->Distance, 1e-5) << colour;
    }
}

TEST_F(TargetTest, AnAdjacentEnemyBehindABarricadeIsOutOfReachOfTheFirstGroupOnly)
{
    LevelData* level = Stage(3);
    auto* enemy = Enemy(5);
    enemy->Verdict.Set(false);
    level->GetCell(2, 1)->SetElement(enemy);
    auto* wall = Tarvik::New<Barricade>(); // not damageable: never a target itself
    wall->From = Vector2Int(1, 2);
    wall->To = Vector2Int(1, 1);
    level->Barricades->Add(wall);
    for (int32_t colour : {1, 2, 6})
        EXPECT_TRUE(Describe(TargetFinder::FindTargets(level, Vector2Int(1, 1), colour, false)).empty()) << colour;
    for (int32_t colour : {3, 4, 5})
        EXPECT_EQ(std::vector<std::string>{"0 1.00"},
                  Describe(TargetFinder::FindTargets(level, Vector2Int(1, 1), colour, false)))
            << colour;
    // Further away the barricade does not matter.
    level->GetCell(2, 1)->SetElement(nullptr);
    level->GetCell(0, 1)->SetElement(enemy);
    wall->From = Vector2Int(1, 0);
    wall->To = Vector2Int(1, 1);
    EXPECT_EQ(std::vector<std::string>{"0 1.98"},
              Describe(TargetFinder::FindTargets(level, Vector2Int(1, 2), 1, false)));
}

TEST_F(TargetTest, ZonesLimitTheSearchUnlessIgnoredOrInFastMode)
{
    LevelData* level = Stage(3);
    level->GetCell(0, 0)->get_Effects()->Add(Zone(1));
    level->GetCell(0, 2)->get_Effects()->Add(Zone(2));
    level->GetCell(0, 2)->SetElement(Enemy(5));
    level->GetCell(2, 0)->get_Effects()->Add(Zone(1));
    level->GetCell(2, 0)->SetElement(Enemy(5));
    level->GetCell(2, 2)->SetElement(Enemy(5)); // no zone
    // A barricade counts when either of its ends is in the attacker's zone.
    level->Barricades->Add(Breakable(Vector2Int(0, 2), Vector2Int(1, 2), 1));

    EXPECT_EQ((std::vector<std::string>{"0 1.98", "3 2.06"}),
              Describe(TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, false)));
    EXPECT_EQ(4u, Describe(TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, true)).size());
    level->get_Runtime()->FastMode = true;
    EXPECT_EQ(4u, Describe(TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, false)).size());
}

// Every target of a search as (subject, cell, distance, kind), in order.
using Found = std::vector<std::tuple<Tarvik::Object*, BoardCell*, float, int32_t>>;
Found Listed(Tarvik::List<AttackTarget*>* targets)
{
    Found found;
    for (AttackTarget* t : *targets)
        found.emplace_back(t->Subject, t->Cell, t->Distance, t->Kind);
    return found;
}

TEST_F(TargetTest, SearchesThroughAnIndexFindWhatAWholeWalkFindsAfterEveryChangeOfTheBoard)
{
    // Two stages side by side, plain pieces everywhere but a few targets; each change below is made to the board
    // between two searches through one index, by the index's holder (carried past with Follow or FollowListing) or
    // by anyone else (which the index must notice from the board's stamp alone).
    LevelData* level = Level(5, 10, Vector2Int(0, 0), Vector2Int(5, 5));
    level->Stages->Add(Tarvik::New<LevelStage>(Vector2Int(5, 0), Vector2Int(10, 5)));
    // Every cell lies in one zone: an effect that takes no damage.
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t column = 0; column < 10; ++column)
        {
            level->get_Map()->Get(row, column)->SetElement(Piece(2));
            level->get_Map()->Get(row, column)->get_Effects()->Add(Zone(1));
        }
    // The second colours ask the level about every target: none is a mission target.
    const auto layer = []
    {
        auto* overlay = Tarvik::New<OverlayKind4>();
        overlay->Verdict.Set(false);
        return overlay;
    };
    const auto cover = []
    {
        CellEffectKind5* made = Cover(3);
        made->Verdict.Set(false);
        return made;
    };
    const auto enemy = []
    {
        ElementKind2* made = Enemy(4);
        made->Verdict.Set(false);
        return made;
    };
    auto* shielded = Piece(2);
    shielded->Overlays->Add(layer());
    level->GetCell(0, 2)->SetElement(shielded);
    level->GetCell(2, 0)->get_Effects()->Add(cover());
    level->GetCell(1, 3)->SetElement(enemy());
    level->get_Map()->Get(3, 6)->SetElement(enemy()); // in the second stage, at a slot bare in the first

    const auto enemyAt = [&](int32_t row, int32_t column) { level->GetCell(row, column)->SetElement(enemy()); };
    struct Change
    {
        const char* what;
        std::function<void(StageTargets&)> make;
    };
    const std::vector<Change> changes = {
        {"nothing", [](StageTargets&) {}},
        {"own removal",
         [&](StageTargets& index)
         {
             const uint64_t before = BoardCell::BoardStamp();
             level->GetCell(1, 3)->SetElement(nullptr);
             index.Follow(before);
         }},
        {"an enemy put in a bare cell", [&](StageTargets&) { enemyAt(3, 3); }},
        {"an overlay on a bare piece",
         [&](StageTargets&)
         {
             level->GetCell(4, 1)->Element->Overlays->Add(layer());
             BoardCell::MarkBoardChanged();
         }},
        {"an effect on a bare cell",
         [&](StageTargets&)
         {
             level->GetCell(3, 4)->get_Effects()->Add(cover());
             BoardCell::MarkBoardChanged();
         }},
        {"an own put",
         [&](StageTargets& index)
         {
             const uint64_t before = BoardCell::BoardStamp();
             enemyAt(4, 4);
             index.FollowListing(before, Vector2Int(4, 4));
         }},
        {"another's put, then an own removal",
         [&](StageTargets& index)
         {
             enemyAt(0, 4);
             const uint64_t before = BoardCell::BoardStamp();
             level->GetCell(3, 3)->SetElement(nullptr);
             index.Follow(before);
         }},
        {"the next stage", [&](StageTargets&) { level->CurrentStage = 1; }},
    };
    for (const int32_t colour : {1, 4})
    {
        StageTargets index;
        level->CurrentStage = 0;
        for (const Change& change : changes)
        {
            change.make(index);
            const Found whole = Listed(TargetFinder::FindTargets(level, Vector2Int(0, 0), colour, false));
            EXPECT_EQ(whole, Listed(TargetFinder::FindTargets(level, Vector2Int(0, 0), colour, false, &index)))
                << colour << " after " << change.what;
            AttackTarget* first = TargetFinder::FindFirstTarget(level, Vector2Int(0, 0), colour, false, &index);
            ASSERT_EQ(whole.empty(), first == nullptr) << colour << " after " << change.what;
            if (first != nullptr)
            {
                EXPECT_EQ(whole.front(), std::make_tuple(first->Subject, first->Cell, first->Distance, first->Kind))
                    << colour << " after " << change.what;
            }
            EXPECT_FALSE(whole.empty()) << change.what;
        }
    }
}

// The searches through an index pass over cells where nothing takes damage (a special piece with its mark, a piece
// under a mark that takes none), not over a piece under a layer that does; a unit's answer may change with its state
// and no stamp, so a shielded boss stays in the index and is found once it can be struck. Each state between two
// searches through one index.
TEST_F(TargetTest, ASearchThroughAnIndexPassesOverWhatTakesNoDamageAndKeepsEveryUnit)
{
    LevelData* level = Level(5, 5, Vector2Int(0, 0), Vector2Int(5, 5));
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t column = 0; column < 5; ++column)
            level->GetCell(row, column)->SetElement(Piece(2));
    auto* special = Tarvik::New<ElementKind9>();
    special->ColorId = 3;
    special->Overlays->Add(Tarvik::New<SpecialFeature>());
    level->GetCell(0, 1)->SetElement(special);
    auto* marked = Piece(2);
    marked->Overlays->Add(Tarvik::New<OverlayKind5>());
    level->GetCell(1, 0)->SetElement(marked);
    auto* boss = Tarvik::New<BossKind104>();
    boss->m_MaxHealth = boss->m_Health = 50;
    boss->Vulnerable = false;
    level->GetCell(4, 4)->SetElement(boss);
    auto* far = Enemy(9);
    level->GetCell(4, 3)->SetElement(far);
    // A piece under a layer that does take damage.
    auto* layer = Tarvik::New<OverlayKind4>();
    auto* covered = Piece(2);
    covered->Overlays->Add(layer);
    level->GetCell(2, 2)->SetElement(covered);

    struct State
    {
        const char* what;
        std::function<void()> make;
        // The subjects of the first colours' search from (0, 0), in order.
        std::vector<Tarvik::Object*> expected;
    };
    const std::vector<State> states = {
        {"a shielded boss", [] {}, {layer, far}},
        {"the boss open to strikes", [&] { boss->Vulnerable = true; }, {layer, far, boss}},
        {"the boss shielded again", [&] { boss->Vulnerable = false; }, {layer, far}},
        {"the enemy gone", [&] { level->GetCell(4, 3)->SetElement(nullptr); }, {layer}},
        {"the boss open again", [&] { boss->Vulnerable = true; }, {layer, boss}},
    };
    StageTargets index;
    for (const State& state : states)
    {
        state.make();
        std::vector<Tarvik::Object*> subjects;
        for (AttackTarget* target : *TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, false, &index))
            subjects.push_back(target->Subject);
        EXPECT_EQ(state.expected, subjects) << state.what;
        EXPECT_EQ(Listed(TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, false)),
                  Listed(TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, false, &index)))
            << state.what;
    }
}

TEST_F(TargetTest, TheFirstTargetOfASearchIsTheFirstOfTheWholeOrder)
{
    // Stages of random enemies (some at 0 health), covered cells, shielded pieces, zones and barricades, small and
    // crowded (past the lists an insertion sort orders), searched from several cells by every colour, with some
    // targets marked for the level's missions: the first target alone is the first of the whole order.
    struct Case
    {
        int32_t side;
        int32_t percent; // of the cells holding something to strike
        uint32_t seed;
    };
    const Case cases[] = {{4, 30, 1}, {5, 50, 2}, {6, 70, 3}, {9, 90, 4}, {9, 100, 5}};
    for (const Case& c : cases)
    {
        std::mt19937 random(c.seed);
        const auto roll = [&](int32_t below) { return static_cast<int32_t>(random() % static_cast<uint32_t>(below)); };
        LevelData* level = Stage(c.side);
        level->BuildMissions();
        for (int32_t row = 0; row < c.side; ++row)
            for (int32_t column = 0; column < c.side; ++column)
            {
                BoardCell* cell = level->GetCell(row, column);
                if (roll(3) == 0)
                    cell->get_Effects()->Add(Zone(roll(2)));
                if (roll(100) >= c.percent)
                {
                    cell->SetElement(Piece(1 + roll(5)));
                    continue;
                }
                switch (roll(4))
                {
                case 0:
                {
                    auto* enemy = Enemy(roll(4), roll(6));
                    if (roll(4) == 0)
                        enemy->Verdict.Set(true);
                    cell->SetElement(enemy);
                    break;
                }
                case 1:
                    cell->get_Effects()->Add(Cover(1 + roll(3)));
                    if (roll(2) == 0)
                        cell->SetElement(Enemy(1 + roll(3)));
                    break;
                case 2:
                {
                    auto* shielded = Piece(1 + roll(5));
                    shielded->Overlays->Add(Tarvik::New<OverlayKind4>());
                    cell->SetElement(shielded);
                    break;
                }
                default:
                    if (column + 1 < c.side)
                        level->Barricades->Add(
                            Breakable(Vector2Int(column, row), Vector2Int(column + 1, row), 1 + roll(3)));
                    break;
                }
            }
        for (int32_t colour = 1; colour <= 6; ++colour)
            for (const Vector2Int attacker :
                 {Vector2Int(0, 0), Vector2Int(c.side / 2, c.side / 2), Vector2Int(c.side - 1, c.side / 3)})
                for (const bool ignoreZones : {false, true})
                {
                    Tarvik::List<AttackTarget*>* all = TargetFinder::FindTargets(level, attacker, colour, ignoreZones);
                    FoundTarget first;
                    const bool found = TargetFinder::FindFirst(level, attacker, colour, ignoreZones, nullptr, first);
                    AttackTarget* record = TargetFinder::FindFirstTarget(level, attacker, colour, ignoreZones, nullptr);
                    const std::string where = std::to_string(c.seed) + " colour " + std::to_string(colour) + " at " +
                                              std::to_string(attacker.m_X) + "," + std::to_string(attacker.m_Y);
                    ASSERT_EQ(all->Count() > 0, found) << where;
                    ASSERT_EQ(all->Count() > 0, record != nullptr) << where;
                    if (!found)
                        continue;
                    const AttackTarget* expected = (*all)[0];
                    EXPECT_EQ(std::make_tuple(expected->Subject, expected->Cell, expected->Distance, expected->Kind),
                              std::make_tuple(first.Subject, first.Cell, first.Distance, first.Kind))
                        << where;
                    EXPECT_EQ(std::make_tuple(expected->Subject, expected->Cell, expected->Distance, expected->Kind),
                              std::make_tuple(record->Subject, record->Cell, record->Distance, record->Kind))
                        << where;
                }
    }
}

// A level mission that writes down what each notice holds when it is asked, marks one subject, and may run a
// search of its own from inside the level's question.
class NoticeLog final : public TypedHandler
{
    TARVIK_CLASS(NoticeLog, TypedHandler)

public:
    explicit NoticeLog(LevelData* board) : TypedHandler(board, nullptr) {}
    bool get_IsCompleted() override { return false; }
    void Start() override {}
    bool MarkIfTarget(ElementNotice* notice) override
    {
        Log->push_back({notice->Target, notice->Cell, notice->Code});
        if (Inner)
        {
            // Asked once, about the first notice: the search of its own runs through the same index.
            Inner = false;
            InnerFound = TargetFinder::FindTargets(m_Level, Vector2Int(2, 0), 5, false, Index)->Count();
        }
        return notice->Target == Marked;
    }

    // The test's own list: a collected object runs no destructor, so a list inside it would be lost memory.
    std::vector<std::tuple<Tarvik::Object*, BoardCell*, int32_t>>* Log = nullptr;
    Tarvik::Object* Marked = nullptr;
    LevelData* m_Level = nullptr;
    StageTargets* Index = nullptr;
    bool Inner = false;
    int32_t InnerFound = -1;
};

TEST_F(TargetTest, TheLevelHearsOfEveryCandidateOfTheSecondColoursWithItsOwnSubjectCellAndKind)
{
    // A barricade, an element, a cover and an overlay: the level is asked about each, in the walk's order, by
    // every mission; the second mission runs a search of its own inside the first question of each outer search.
    LevelData* level = Stage(3);
    auto* barricade = Breakable(Vector2Int(0, 0), Vector2Int(1, 0), 2);
    level->Barricades->Add(barricade);
    auto* enemy = Enemy(5);
    level->GetCell(0, 2)->SetElement(enemy);
    auto* cover = Cover(3);
    level->GetCell(1, 1)->get_Effects()->Add(cover);
    auto* shielded = Piece(2);
    auto* overlay = Tarvik::New<OverlayKind4>();
    shielded->Overlays->Add(overlay);
    level->GetCell(2, 2)->SetElement(shielded);
    level->BuildMissions();
    auto* outer = Tarvik::New<NoticeLog>(level);
    auto* inner = Tarvik::New<NoticeLog>(level);
    outer->Marked = inner->Marked = cover;
    level->get_ActiveMissions()->Add(inner);
    level->get_ActiveMissions()->Add(outer);
    StageTargets index;
    inner->m_Level = level;
    inner->Index = &index;

    using Seen = std::vector<std::tuple<Tarvik::Object*, BoardCell*, int32_t>>;
    Seen innerLog;
    Seen outerLog;
    inner->Log = &innerLog;
    outer->Log = &outerLog;
    const Seen once = {{barricade, level->GetCell(Vector2Int(0, 0)), AttackTarget::kBarricade},
                       {enemy, level->GetCell(0, 2), AttackTarget::kElement},
                       {cover, level->GetCell(1, 1), AttackTarget::kEffect},
                       {overlay, level->GetCell(2, 2), AttackTarget::kOverlay}};
    for (int32_t round = 0; round < 3; ++round)
    {
        innerLog.clear();
        outerLog.clear();
        inner->Inner = true;
        Tarvik::List<AttackTarget*>* found = TargetFinder::FindTargets(level, Vector2Int(2, 0), 4, false, &index);
        // Inside the first question the inner search asks both missions about the four; then the outer search
        // asks the second mission its first question and both the other three.
        Seen innerSeen = once;
        innerSeen.insert(innerSeen.begin() + 1, once.begin(), once.end());
        Seen outerSeen = once;
        outerSeen.insert(outerSeen.end(), once.begin(), once.end());
        EXPECT_EQ(innerSeen, innerLog) << round;
        EXPECT_EQ(outerSeen, outerLog) << round;
        EXPECT_EQ(4, inner->InnerFound) << round;
        ASSERT_EQ(4, found->Count()) << round;
        EXPECT_EQ(cover, (*found)[0]->Subject) << round;
    }
}

TEST_F(TargetTest, ResolveFindsTheRegisteredViewOfEachKind)
{
    LevelData* level = Stage(2);
    auto* enemy = Enemy(5);
    level->GetCell(0, 1)->SetElement(enemy);
    auto* cover = Cover(2);
    level->GetCell(1, 1)->get_Effects()->Add(cover);
    auto* barricade = Breakable(Vector2Int(0, 0), Vector2Int(0, 1), 1);
    level->Barricades->Add(barricade);
    auto* enemyView = Tarvik::New<UnitView>("enemy");
    auto* cellView = Tarvik::New<UnitView>("cell");
    auto* barricadeView = Tarvik::New<UnitView>("barricade");
    level->SetElementView(enemy->get_Uid(), enemyView);
    level->SetCellView(level->GetCell(1, 1)->get_Id(), cellView);
    level->SetBarricadeView(barricade->get_Id(), barricadeView);

    Tarvik::List<AttackTarget*>* targets = TargetFinder::FindTargets(level, Vector2Int(0, 0), 1, true);
    std::set<Tarvik::Object*> views;
    for (AttackTarget* t : *targets)
        views.insert(TargetFinder::Resolve(t, level));
    EXPECT_EQ((std::set<Tarvik::Object*>{enemyView, cellView, barricadeView}), views);
    EXPECT_EQ(nullptr, TargetFinder::Resolve(Tarvik::New<AttackTarget>(enemy, level->GetCell(0, 1), 1.0f, 7), level));
}

class BarricadePlacerTest : public TargetTest
{
};

TEST_F(BarricadePlacerTest, OnlyACellWithAStandardPieceIsChosen)
{
    for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        LevelData* level = Stage(3);
        level->GetCell(0, 0)->SetElement(Enemy(3)); // another group
        level->GetCell(2, 2)->SetElement(Tarvik::New<MovingElement>());
        level->GetCell(1, 1)->SetElement(Piece(1));
        BoardRandom::InitState(seed);
        Barricade* placed = BarricadePlacer::PlaceRandom(2, level, nullptr);
        ASSERT_NE(nullptr, placed) << seed;
        EXPECT_TRUE(placed->From.Equals(Vector2Int(1, 1))) << seed;
        const Vector2Int step = placed->To - placed->From;
        EXPECT_EQ(1, std::abs(step.m_X) + std::abs(step.m_Y)) << seed;
        EXPECT_EQ(2, placed->Tier);
        EXPECT_TRUE(level->Barricades->Count() == 0) << "placing does not register";
    }
}

TEST_F(BarricadePlacerTest, NoEdgeIsDoubledInEitherOrder)
{
    LevelData* level = Stage(3);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            level->GetCell(row, column)->SetElement(Piece(1));
    BoardRandom::InitState(11);
    std::set<std::pair<int32_t, int32_t>> edges;
    for (int i = 0; i < 60; ++i)
    {
        Barricade* placed = BarricadePlacer::PlaceRandom(1, level, nullptr);
        if (placed == nullptr)
            continue;
        const int32_t a = placed->From.m_Y * 3 + placed->From.m_X;
        const int32_t b = placed->To.m_Y * 3 + placed->To.m_X;
        EXPECT_TRUE(edges.insert({std::min(a, b), std::max(a, b)}).second) << a << "-" << b;
        BarricadePlacer::Register(level, placed);
        EXPECT_EQ(1, Tarvik::As<BreakableBarricade>(placed)->Health) << "initialised to its tier";
    }
    // A 3 x 3 stage has 12 edges; the reflection at the border reaches every one of them.
    EXPECT_EQ(12u, edges.size());
    EXPECT_EQ(12, level->Barricades->Count());

    // The view is registered under the barricade's id, at the middle of its edge.
    Barricade* last = (*level->Barricades)[11];
    auto* view = Tarvik::As<UnitView>(level->GetBarricadeView(last->get_Id()));
    ASSERT_NE(nullptr, view);
    EXPECT_FLOAT_EQ((last->From.m_X + last->To.m_X) * 0.5f, view->get_Point().x);
    EXPECT_FLOAT_EQ((last->From.m_Y + last->To.m_Y) * 0.5f, view->get_Point().y);
}

TEST_F(BarricadePlacerTest, WithEveryCandidateRefusedNothingIsCreated)
{
    LevelData* level = Stage(3);
    level->GetCell(1, 1)->SetElement(Piece(1));
    level->GetCell(1, 1)->get_Effects()->Add(Zone(1));
    auto* reference = level->GetCell(0, 0);
    reference->get_Effects()->Add(Zone(2));
    const int32_t nextId = Barricade::PeekNextId();
    BoardRandom::InitState(5);
    EXPECT_EQ(nullptr, BarricadePlacer::PlaceRandom(1, level, reference)) << "the only piece is in another zone";
    EXPECT_EQ(nextId, Barricade::PeekNextId()) << "no barricade was made";
    EXPECT_EQ(0, level->Barricades->Count());
    // In the same zone it is found.
    EXPECT_NE(nullptr, BarricadePlacer::PlaceRandom(1, level, level->GetCell(1, 1)));
}

TEST_F(BarricadePlacerTest, PartnersReflectAtTheStageBorder)
{
    LevelData* level = Stage(3);
    const struct
    {
        bool horizontal;
        int32_t step, row, column, x, y;
    } cases[] = {{true, 1, 0, 2, 1, 0},  {true, -1, 0, 0, 1, 0},  {true, 1, 1, 0, 1, 1},
                 {false, 1, 2, 1, 1, 1}, {false, -1, 0, 1, 1, 1}, {false, -1, 2, 2, 2, 1}};
    for (const auto& c : cases)
    {
        const Vector2Int p = BarricadePlacer::Partner(c.horizontal, c.step, level->GetCell(c.row, c.column), level);
        EXPECT_EQ(c.x, p.m_X);
        EXPECT_EQ(c.y, p.m_Y);
    }
}
} // namespace

TARVIK_REGISTER(NoticeLog, kitstest::kTestImage, "GameTests", "NoticeLog") {}
