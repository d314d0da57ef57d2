// The grid path search: its edge cases, shortest lengths against a breadth-first search on random
// maps, long paths, the overridable costs, and what a search allocates.

#include "game/util/pathfinding/Tests/PathfindingTestSupport.h"

#include "Tarvik/GC.h"

#include <deque>
#include <random>

namespace
{
using namespace pathtest;
using ZorvaEngine::Vector2;

Vector2 At(float x, float y)
{
    return Vector2(x, y);
}

// Fewest unit steps from start to goal over cells the agent may enter (the start's own height aside);
// -1 when unreachable.
int32_t BreadthFirstSteps(Map* map, int32_t sx, int32_t sy, int32_t gx, int32_t gy, int32_t agent)
{
    const int32_t w = map->get_Width();
    const int32_t h = map->get_Height();
    // Doubles as the visited marks: -1 means not reached yet. Cells lie column by column, so (x,
    // y) is at x * h + y; in a map 3 wide and 2 high, (2, 1) is at 2 * 2 + 1 = 5.
    std::vector<int32_t> steps(static_cast<std::size_t>(w * h), -1);
    std::deque<std::pair<int32_t, int32_t>> queue{{sx, sy}};
    // The start is marked without a look at its height, because the finder also lets an agent
    // leave a cell it could not enter.
    steps[static_cast<std::size_t>(sx * h + sy)] = 0;
    while (!queue.empty())
    {
        auto [x, y] = queue.front();
        queue.pop_front();
        // Cells leave the queue in order of rising step count, so the goal's number is final once
        // it comes out.
        if (x == gx && y == gy)
            return steps[static_cast<std::size_t>(x * h + y)];
        const int32_t moves[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& m : moves)
        {
            const int32_t nx = x + m[0];
            const int32_t ny = y + m[1];
            // Contains has to be asked first, since it guards both the index into steps and the
            // Get. Cells are marked when queued, not when taken out, so none is queued twice. The
            // height is read directly, which leaves the cell's asked counter alone.
            if (!map->Contains(nx, ny) || steps[static_cast<std::size_t>(nx * h + ny)] >= 0 ||
                map->Get(nx, ny)->height > agent)
                continue;
            steps[static_cast<std::size_t>(nx * h + ny)] = steps[static_cast<std::size_t>(x * h + y)] + 1;
            queue.emplace_back(nx, ny);
        }
    }
    return -1;
}

// Each step of the path goes to an orthogonal neighbour the agent may enter.
void ExpectWalkable(Tarvik::List<Cell*>* path, int32_t agent)
{
    // Starting at 1 leaves the first cell's height unchecked, as an impassable start is allowed. A
    // path of one cell passes without a check, and the caller must have ruled out null.
    for (int32_t i = 1; i < path->Count(); ++i)
    {
        Cell* from = (*path)[i - 1];
        Cell* to = (*path)[i];
        // The sum of both offsets must be 1: a diagonal step gives 2 and a repeated cell gives 0,
        // so both fail.
        EXPECT_EQ(1, std::abs(from->x - to->x) + std::abs(from->y - to->y)) << "step " << i;
        EXPECT_LE(to->height, agent) << "step " << i;
    }
}

class GridPathFinderTest : public PathTest
{
};

// One search and its result. rows[0] is y = 0 and the position in a row is x; expected is the text
// that Cells makes, with "none" for a null path.
struct PathCase
{
    const char* what;
    std::vector<std::string> rows;
    Vector2 start;
    Vector2 goal;
    int32_t agent;
    const char* expected;
};

TEST_F(GridPathFinderTest, PathsOfTheEdgeCases)
{
    // For the truncation cases, (1.7, 2.2) becomes (1, 2), which is the goal, so one cell is
    // returned; -0.5 becomes 0 where rounding down would give -1. In the wall case only x = 2 is
    // open at y = 1, which forces the detour of seven cells.
    const PathCase cases[] = {
        {"start equal to goal, impassable", {"9"}, At(0, 0), At(0, 0), 0, "(0,0)"},
        {"3 x 1 with an impassable middle", {"090"}, At(0, 0), At(2, 0), 0, "none"},
        {"climbing agent passes the middle", {"090"}, At(0, 0), At(2, 0), 9, "(0,0) (1,0) (2,0)"},
        {"an impassable start is left", {"90"}, At(0, 0), At(1, 0), 0, "(0,0) (1,0)"},
        {"an impassable goal is not reached", {"09"}, At(0, 0), At(1, 0), 0, "none"},
        {"coordinates truncate toward zero", {"000", "000", "000"}, At(1.7f, 2.2f), At(1, 2), 0, "(1,2)"},
        {"negative coordinates above -1 address 0", {"00"}, At(-0.5f, 0), At(0, 0.9f), 0, "(0,0)"},
        {"around a wall", {"000", "990", "000"}, At(0, 0), At(0, 2), 0, "(0,0) (1,0) (2,0) (2,1) (2,2) (1,2) (0,2)"},
    };
    for (const PathCase& c : cases)
    {
        auto* finder = Tarvik::New<Finder>(MapOf(c.rows));
        EXPECT_EQ(c.expected, Cells(finder->FindPath(c.start, c.goal, c.agent))) << c.what;
    }
}

TEST_F(GridPathFinderTest, OpenThreeByThreeGivesFiveCells)
{
    auto* finder = Tarvik::New<Finder>(OpenMap(3, 3));
    Tarvik::List<Cell*>* path = finder->FindPath(At(0, 0), At(2, 2), 0);
    ASSERT_NE(nullptr, path);
    ASSERT_EQ(5, path->Count());
    // This second search runs before the first path is read, so the checks below also show that a
    // later search leaves an earlier result list intact.
    EXPECT_EQ("(0,0)", Cells(finder->FindPath(At(0, 0), At(0, 0), 0)));
    EXPECT_TRUE((*path)[0]->x == 0 && (*path)[0]->y == 0);
    // The goal is 2 + 2 = 4 steps away, so it sits at index 4. Several routes tie at that length,
    // so only the ends and the steps are checked, not the route.
    EXPECT_TRUE((*path)[4]->x == 2 && (*path)[4]->y == 2);
    ExpectWalkable(path, 0);
}

TEST_F(GridPathFinderTest, PositionsOutsideTheMapFailBeforeAnythingChanges)
{
    auto* finder = Tarvik::New<Finder>(OpenMap(4, 3));
    // A completed search comes first, so the counts recorded next are those it left behind; a
    // failing call that cleared or filled a collection before checking its positions would alter
    // them.
    ASSERT_NE(nullptr, finder->FindPath(At(0, 0), At(3, 2), 0));
    const int32_t open = finder->m_open->get_Count();
    const int32_t closed = finder->m_closed->get_Count();
    const int32_t heap = finder->m_openHeap->get_Count();
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { finder->FindPath(At(0, 0), At(4, 0), 0); }));
    // Unlike -0.5, which truncates to 0, -1 stays outside. Below, 3.5 truncates to 3, one past the
    // last row of a map 3 high.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { finder->FindPath(At(-1, 0), At(0, 0), 0); }));
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { finder->FindPath(At(0, 0), At(0, 3.5f), 0); }));
    // NaN needs its own case because a plain cast of it to an integer is undefined in C++, so a
    // range check made after the cast could not be relied on.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { finder->FindPath(At(NAN, 0), At(0, 0), 0); }));
    EXPECT_EQ(open, finder->m_open->get_Count());
    EXPECT_EQ(closed, finder->m_closed->get_Count());
    EXPECT_EQ(heap, finder->m_openHeap->get_Count());

    Map* holed = OpenMap(2, 2);
    // A hole in the map is refused when the finder is built, before any search.
    holed->Set(1, 0, nullptr);
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { Tarvik::New<Finder>(holed); }));
}

TEST_F(GridPathFinderTest, PathsAreAsShortAsBreadthFirstOnRandomMaps)
{
    // The seed is fixed and the numbers are taken with % instead of a library distribution, so the
    // same maps and searches come up on every run. Adding or moving a draw changes all that
    // follow.
    std::mt19937 random(162);
    for (int round = 0; round < 40; ++round)
    {
        const int32_t w = 2 + static_cast<int32_t>(random() % 14);
        const int32_t h = 2 + static_cast<int32_t>(random() % 14);
        std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '0'));
        // Heights run from 0 to 3 but agents only from 0 to 2, so cells of height 3 are walls to
        // every agent and some goals are unreachable.
        for (std::string& row : rows)
            for (char& c : row)
                c = static_cast<char>('0' + random() % 4);
        Map* map = MapOf(rows);
        // One finder serves all ten searches on a map, so state left over from one search would
        // show up as a wrong result in a later one.
        auto* finder = Tarvik::New<Finder>(map);
        for (int search = 0; search < 10; ++search)
        {
            const auto sx = static_cast<int32_t>(random() % static_cast<uint32_t>(w));
            const auto sy = static_cast<int32_t>(random() % static_cast<uint32_t>(h));
            const auto gx = static_cast<int32_t>(random() % static_cast<uint32_t>(w));
            const auto gy = static_cast<int32_t>(random() % static_cast<uint32_t>(h));
            const int32_t agent = static_cast<int32_t>(random() % 3);
            Tarvik::List<Cell*>* path = finder->FindPath(At(static_cast<float>(sx), static_cast<float>(sy)),
                                                         At(static_cast<float>(gx), static_cast<float>(gy)), agent);
            const int32_t steps = sx == gx && sy == gy ? 0 : BreadthFirstSteps(map, sx, sy, gx, gy, agent);
            if (steps < 0)
            {
                EXPECT_EQ(nullptr, path) << "round " << round << " search " << search;
                continue;
            }
            // ASSERT ends the test here, which keeps the lines below from reading through a null
            // path.
            ASSERT_NE(nullptr, path) << "round " << round << " search " << search;
            // A path lists both of its ends, so n steps make n + 1 cells.
            EXPECT_EQ(steps + 1, path->Count()) << "round " << round << " search " << search;
            EXPECT_TRUE((*path)[0]->x == sx && (*path)[0]->y == sy);
            EXPECT_TRUE((*path)[path->Count() - 1]->x == gx && (*path)[path->Count() - 1]->y == gy);
            ExpectWalkable(path, agent);
        }
    }
}

TEST_F(GridPathFinderTest, LongPathsNeedNoDeepRecursion)
{
    // A serpentine over 120 x 121 cells: every other row is a wall open at alternating ends.
    const int32_t w = 120;
    // The height is odd so that the last row, 120, is an even one and therefore open for the goal.
    const int32_t h = 121;
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y)
    {
        std::string row(static_cast<std::size_t>(w), y % 2 == 0 ? '0' : '9');
        // Rows 1, 5, 9 and so on open at the right end and rows 3, 7, 11 at the left, so each open
        // row before the last must be walked from end to end.
        if (y % 2 == 1)
            row[y % 4 == 1 ? static_cast<std::size_t>(w - 1) : 0] = '0';
        rows.push_back(row);
    }
    auto* finder = Tarvik::New<Finder>(MapOf(rows));
    Tarvik::List<Cell*>* path = finder->FindPath(At(0, 0), At(0, static_cast<float>(h - 1)), 0);
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(BreadthFirstSteps(finder->get_Map(), 0, 0, 0, h - 1, 0) + 1, path->Count());
    // Sixty rows of 119 steps and 120 steps upward make 7260 steps, or 7261 cells.
    EXPECT_GT(path->Count(), 7000);
    ExpectWalkable(path, 0);
}

} // namespace

namespace pathtest
{
// Dijkstra's order: no estimate; and a step cost that charges climbing.
class ClimbCostFinder final : public Finder
{
    TARVIK_CLASS(ClimbCostFinder, Finder)

public:
    double EstimateDistance(Node*, Node*) override { return 0.0; }
    // The charge follows the height of the cell entered, not the difference: stepping onto height
    // 1 adds 10, stepping from there onto another 1 adds 10 again, and stepping down to 0 adds
    // nothing.
    double StepCost(Node* a, Node* b) override { return Finder::StepCost(a, b) + 10.0 * b->m_Cell->height; }
};
} // namespace pathtest

namespace
{
TEST_F(GridPathFinderTest, OverriddenCostsChangeTheRoute)
{
    // Straight through the 1 costs 22 with the climb; around it costs 4 steps.
    const std::vector<std::string> rows{"010", "000"};
    auto* plain = Tarvik::New<Finder>(MapOf(rows));
    EXPECT_EQ("(0,0) (1,0) (2,0)", Cells(plain->FindPath(At(0, 0), At(2, 0), 1)));
    auto* climbing = Tarvik::New<ClimbCostFinder>(MapOf(rows));
    EXPECT_EQ("(0,0) (0,1) (1,1) (2,1) (2,0)", Cells(climbing->FindPath(At(0, 0), At(2, 0), 1)));

    Finder::Node* a = plain->m_nodes->Get(0, 0);
    EXPECT_EQ(0.0, plain->StepCost(a, a));
    EXPECT_EQ(Finder::DiagonalStep, plain->StepCost(a, plain->m_nodes->Get(1, 1)));
    // (2, 0) is not diagonal to (0, 0), yet costs the same as (1, 1): the offsets add up to 2 in
    // both. At (2, 1) they add up to 3, and the call raises.
    EXPECT_EQ(Finder::DiagonalStep, plain->StepCost(a, plain->m_nodes->Get(2, 0)));
    EXPECT_EQ("ApplicationException", RaisedBy([&] { plain->StepCost(a, plain->m_nodes->Get(2, 1)); }));
    EXPECT_DOUBLE_EQ(std::sqrt(5.0), plain->EstimateDistance(a, plain->m_nodes->Get(2, 1)));

    // The neighbours in their order, absent outside the map.
    auto* buffer = Tarvik::Array<Finder::Node*>::New(4);
    // The order is x - 1, x + 1, y - 1, y + 1. From (2, 0) on this 3 x 2 map, (3, 0) and (2, -1)
    // fall outside, which gives the two nulls in the middle.
    plain->CollectNeighbours(plain->m_nodes->Get(2, 0), buffer);
    EXPECT_EQ(plain->m_nodes->Get(1, 0), (*buffer)[0]);
    EXPECT_EQ(nullptr, (*buffer)[1]);
    EXPECT_EQ(nullptr, (*buffer)[2]);
    EXPECT_EQ(plain->m_nodes->Get(2, 1), (*buffer)[3]);
}

TEST_F(GridPathFinderTest, ASearchAllocatesOnlyItsResultList)
{
    // The collector counts small blocks as its per-thread free lists are refilled, a few kilobytes at a time: the
    // same search run 1000 times must cost what 1000 lists of its path's length cost, within a few refills (one
    // more block per search would be 48 KB more).
    constexpr int kRuns = 1000;
    auto* finder = Tarvik::New<Finder>(OpenMap(16, 16));
    // This search runs before the counter is first read, so anything allocated once on first use
    // stays out of the measurement. Its path has 13 + 10 = 23 steps, hence 24 cells.
    Tarvik::List<Cell*>* path = finder->FindPath(At(1, 2), At(14, 12), 0);
    ASSERT_NE(nullptr, path);
    const std::size_t beforeSearches = Tarvik::GC::TotalAllocatedBytes();
    for (int i = 0; i < kRuns; ++i)
        finder->FindPath(At(1, 2), At(14, 12), 0);
    const std::size_t searches = Tarvik::GC::TotalAllocatedBytes() - beforeSearches;
    const std::size_t beforeLists = Tarvik::GC::TotalAllocatedBytes();
    for (int i = 0; i < kRuns; ++i)
        Tarvik::New<Tarvik::List<Cell*>>(path->Count());
    const std::size_t lists = Tarvik::GC::TotalAllocatedBytes() - beforeLists;
    // With 24 cells this is 192000 bytes, the bare pointers at 8 bytes each. It shows that the
    // counter really moves; otherwise two readings of zero would pass the comparison below.
    EXPECT_GT(lists, static_cast<std::size_t>(kRuns * 8 * path->Count()));
    // Spread over 1000 runs, the tolerance is about 16 bytes a search.
    EXPECT_NEAR(static_cast<double>(lists), static_cast<double>(searches), 16384.0);
    EXPECT_EQ(path->Count(), path->Capacity()) << "the list is made to the path's length";
}
} // namespace

TARVIK_REGISTER(pathtest::ClimbCostFinder, "PathTests.dll", "PathTest", "ClimbCostFinder") {}
