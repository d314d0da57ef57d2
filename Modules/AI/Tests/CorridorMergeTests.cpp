// Splicing walked polygons into the front of a corridor path.

#include "Modules/AI/Crowd/CorridorMerge.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Splices the polygons an agent walked into a corridor path in both visiting orders and compares
// the result and the merged flag with worked examples. A table of cases runs through a helper that
// copies the path afresh for each call, so the two directions never see each other's output. A
// second test starts from a path with no spare capacity, where the splice has to grow the storage.
enum : NavMeshPolyRef
{
    A = 1,
    B,
    C,
    D,
    E,
    F,
    X
};

struct MergeCase
{
    const char* name;
    std::vector<NavMeshPolyRef> path;
    std::vector<NavMeshPolyRef> visited;
    bool prefixMerged;
    std::vector<NavMeshPolyRef> prefixResult;
    bool reversedMerged;
    std::vector<NavMeshPolyRef> reversedResult;
};

// Builds a new dynamic_array from the case, so the const case can be merged twice; merged reports
// whether a common polygon was found.
std::vector<NavMeshPolyRef> Merge(bool reversed, const MergeCase& c, bool* merged)
{
    dynamic_array<NavMeshPolyRef> path(kMemAI);
    for (NavMeshPolyRef ref : c.path)
        path.push_back(ref);
    *merged = reversed ? MergeVisitedReversed(path, c.visited.data(), int(c.visited.size()))
                       : MergeVisitedPrefix(path, c.visited.data(), int(c.visited.size()));
    return std::vector<NavMeshPolyRef>(path.begin(), path.end());
}

TEST(CorridorMergeTest, TheFurthestCommonPolygonSplicesTheWalkedPolygonsInFront)
{
    // In "slid past B onto X" the furthest common polygon is B: the prefix form keeps A, B and
    // drops X, the reversed form puts X in front of B, C, D.
    const MergeCase cases[] = {
        {"walked over E between A and C", {A, B, C, D}, {A, E, C}, true, {A, E, C, D}, true, {C, D}},
        {"walked the path itself", {A, B, C, D}, {A, B}, true, {A, B, C, D}, true, {B, C, D}},
        {"walked only C", {A, B, C, D}, {C}, true, {C, D}, true, {C, D}},
        {"slid past B onto X", {A, B, C, D}, {A, B, X}, true, {A, B, C, D}, true, {X, B, C, D}},
        {"slid to C", {A, B, C, D}, {A, B, C}, true, {A, B, C, D}, true, {C, D}},
        {"nothing in common", {A, B}, {E, F}, false, {A, B}, false, {A, B}},
        {"empty path", {}, {A, B}, false, {}, false, {}},
        {"nothing walked", {A, B}, {}, false, {A, B}, false, {A, B}},
        {"a polygon walked twice counts at its later place", {A, B, C}, {B, X, B}, true, {B, X, B, C}, true, {B, C}},
        {"the path grows past its size", {C, D}, {A, B, E, F, X, C}, true, {A, B, E, F, X, C, D}, true, {C, D}},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool merged = false;
        EXPECT_EQ(c.prefixResult, Merge(false, c, &merged));
        EXPECT_EQ(c.prefixMerged, merged);
        EXPECT_EQ(c.reversedResult, Merge(true, c, &merged));
        EXPECT_EQ(c.reversedMerged, merged);
    }
}

TEST(CorridorMergeTest, AReversedSlideGrowsThePathPastItsCapacity)
{
    dynamic_array<NavMeshPolyRef> path(kMemAI);
    path.push_back(A);
    path.push_back(B);
    path.shrink_to_fit();
    // A is the common polygon, so the five after it go in front in reverse order and the path
    // grows from 2 to 7 entries.
    const NavMeshPolyRef visited[] = {A, C, D, E, F, X};
    ASSERT_TRUE(MergeVisitedReversed(path, visited, 6));
    EXPECT_EQ((std::vector<NavMeshPolyRef>{X, F, E, D, C, A, B}),
              std::vector<NavMeshPolyRef>(path.begin(), path.end()));
}
} // namespace
