/*
 * Checks how obstacles cut holes into the live navigation mesh, from the collected jobs to the
 * paths that result. A post-script update collects one job per affected tile and starts the batch;
 * the manager's next update applies the results and empties the job list, so the jobs have to be
 * read between the two. Most tests go through the manager that way, while some drive the carving
 * object's Update, Schedule and Complete themselves. A tile counts as carved when its live data is
 * no longer the floor's own baked blob.
 */
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/QueryFilter.h"
#include "Modules/AI/Obstacles/NavMeshCarving.h"
#include "Modules/AI/Tests/NavComponentTestSupport.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace navmeshcarvingtest
{
using navcomponenttest::NavComponentTest;

// The floor's tiles: 0 is x 0..10 z 0..10, 1 is x 0..10 z 10..20, 2 is x 10..20 z 0..10, 3 the last.
class CarvingTest : public NavComponentTest
{
protected:
    // The base set-up has to run first because it provides the manager. The floor is loaded before
    // any obstacle exists, and its surface id is kept for the helpers below.
    void SetUp() override
    {
        NavComponentTest::SetUp();
        PlaceFloor();
        surface = manager->GetSurfaces()[0].surfaceId;
    }
    // The extents are half sizes around the position, so the default is a box 1 x 2 x 1. Passing
    // false for onlyStationary lets a moved obstacle carve again in the very next update.
    NavMeshObstacle& Carver(const Vector3f& position, const Vector3f& extents = Vector3f(0.5f, 1, 0.5f),
                            bool onlyStationary = true)
    {
        NavMeshObstacle& obstacle = NewObstacle(position);
        obstacle.SetExtents(extents);
        obstacle.SetCarving(true);
        obstacle.SetCarveOnlyStationary(onlyStationary);
        return obstacle;
    }
    // Tile index -> shape count of the jobs collected in the last post-script update.
    std::vector<int> JobShapes() const
    {
        // -1 means the tile got no job. That differs from 0, a job without shapes, which brings
        // the baked tile back.
        std::vector<int> shapes(4, -1);
        for (const CarveTileJob& job : manager->GetCarving()->GetJobs())
        {
            // The result is indexed by tile alone, so it only makes sense while every job belongs
            // to the one surface.
            EXPECT_EQ(surface, job.surfaceId);
            shapes[size_t(job.tileIndex)] = int(job.shapes.size());
        }
        return shapes;
    }
    // Whether the live tile standing for the baked tile is a carved copy.
    bool IsCarved(int tile) const
    {
        const NavMeshPolyRef ref = manager->FindSurface(surface)->tileRefs[size_t(tile)];
        const NavMeshTile* live = manager->GetNavMesh()->GetTileByRef(ref);
        EXPECT_NE(nullptr, live) << "tile " << tile << " is in the mesh";
        // An uncarved live tile points straight into the floor's blob, so comparing addresses is
        // enough. A tile missing from the mesh fails the check above and then reads as not carved.
        return live != nullptr && live->data != m_Floor->GetNavMeshTiles()[size_t(tile)].m_MeshData.data();
    }
    // A post-script update that starts the jobs, then the next frame's update that applies them.
    void Frame(float dt = 0.2f)
    {
        manager->UpdatePostScript(dt);
        // The shapes are saved here because the update below empties the job list.
        lastJobs = JobShapes();
        manager->Update(dt);
    }

    int32_t surface = 0;
    std::vector<int> lastJobs;
};

TEST_F(CarvingTest, ANewObstacleCarvesOnlyTheTilesUnderItsBoundsAndTwoShareOneJob)
{
    // The boxes cover x 4..5, z 1.5..2.5 and x 5.5..6.5, z 6.5..7.5, both well inside tile 0,
    // hence one job with two shapes.
    Carver(Vector3f(4.5f, 0, 2));
    Carver(Vector3f(6, 0, 7));
    manager->UpdatePostScript(0.2f);
    EXPECT_EQ((std::vector<int>{2, -1, -1, -1}), JobShapes());
    // Without a job queue there need not be a batch in flight, so that case is let through; the
    // test with a queue of its own checks this strictly.
    EXPECT_TRUE(manager->GetCarving()->IsBatchInFlight() || !JobQueueExists());
    manager->Update(0.1f);
    EXPECT_FALSE(manager->GetCarving()->IsBatchInFlight());
    EXPECT_TRUE(manager->GetCarving()->GetJobs().empty());
    EXPECT_TRUE(IsCarved(0));
    EXPECT_FALSE(IsCarved(1));
    EXPECT_FALSE(IsCarved(2));
    EXPECT_EQ("", NavigationMessages());

    Frame();
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), lastJobs) << "nothing changed, nothing carves";
    EXPECT_TRUE(IsCarved(0));
}

TEST_F(CarvingTest, AnObstacleMovingOffATileRecarvesItWithTheShapesLeftAndTheLastOneGoingRestoresIt)
{
    // Both obstacles carve while moving, so each new position shows up in the next frame without a
    // wait.
    NavMeshObstacle& a = Carver(Vector3f(3, 0, 2), Vector3f(0.5f, 1, 0.5f), false);
    NavMeshObstacle& b = Carver(Vector3f(6, 0, 7), Vector3f(0.5f, 1, 0.5f), false);
    Frame();
    ASSERT_TRUE(IsCarved(0));

    // A move touches the tiles under the old bounds as well as the new ones. Tile 0 is carved
    // again with the one shape left, and tile 3 gets its first.
    TransformOf(a).SetPosition(Vector3f(15, 0, 15));
    Frame();
    EXPECT_EQ((std::vector<int>{1, -1, -1, 1}), lastJobs) << "tile 0 keeps the other obstacle; tile 3 gets the moved one";
    EXPECT_TRUE(IsCarved(0));
    EXPECT_TRUE(IsCarved(3));

    TransformOf(b).SetPosition(Vector3f(15, 0, 5));
    Frame();
    EXPECT_EQ((std::vector<int>{0, -1, 1, -1}), lastJobs);
    EXPECT_FALSE(IsCarved(0)) << "with no shape left the carver answers unchanged and the baked tile is back";
    EXPECT_TRUE(IsCarved(2));

    b.SetEnabled(false);
    Frame();
    // Tile 3 has no job because its obstacle did not change, and it stays carved.
    EXPECT_EQ((std::vector<int>{-1, -1, 0, -1}), lastJobs) << "the removed obstacle's last bounds carve again";
    EXPECT_FALSE(IsCarved(2));
    EXPECT_TRUE(IsCarved(3));
    EXPECT_EQ("", NavigationMessages());
}

TEST_F(CarvingTest, ATileTakesObstaclesWithinTheAgentRadiusBesideItAndTheAgentHeightAboveIt)
{
    // Tile 0 ends at x 10 and y 1; the agent's radius 0.5 and height 2 reach 10.7075 and 3.
    struct Case
    {
        const char* name;
        Vector3f position;
        bool tile0;
    };
    // The near side is the position less the extent: 11.2 - 0.5 = 10.70 is within 10.7075 and
    // 11.22 - 0.5 = 10.72 is not. In height, 3.99 - 1 = 2.99 is below 3 and 4.01 - 1 = 3.01 is
    // above it.
    const Case cases[] = {
        {"beside, 10.70 from the origin", Vector3f(11.2f, 0, 2), true},
        {"beside, 10.72 from the origin", Vector3f(11.22f, 0, 2), false},
        {"above, bottom at 2.99", Vector3f(4.5f, 3.99f, 2), true},
        {"above, bottom at 3.01", Vector3f(4.5f, 4.01f, 2), false},
    };
    for (const Case& c : cases)
    {
        NavMeshObstacle& obstacle = Carver(c.position);
        manager->UpdatePostScript(0.2f);
        // Only tile 0 is checked, since the boxes beside it stand over tile 2 and may give that
        // tile a job as well.
        EXPECT_EQ(c.tile0 ? 1 : -1, JobShapes()[0]) << c.name;
        manager->Update(0.1f);
        // The obstacle lives until the end of the test, so its carving is switched off and a frame
        // run; otherwise its shape would be counted in the next case.
        obstacle.SetCarving(false);
        Frame();
    }
}

TEST_F(CarvingTest, WorkersCarveEveryTileWhileTheFrameGoesOnAndTheNextUpdateAppliesThem)
{
    // The queue must exist before the update that schedules the batch and outlive the one that
    // completes it.
    GlobalJobQueueScope queue(3);
    for (const Vector3f& at : {Vector3f(3, 0, 2), Vector3f(4, 0, 15), Vector3f(15, 0, 5), Vector3f(15, 0, 15)})
        Carver(at);
    manager->UpdatePostScript(0.2f);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), JobShapes());
    EXPECT_TRUE(manager->GetCarving()->IsBatchInFlight());
    for (int tile = 0; tile < 4; ++tile)
        EXPECT_FALSE(IsCarved(tile)) << "nothing changes the mesh before the batch completes";
    manager->Update(0.1f);
    EXPECT_FALSE(manager->GetCarving()->IsBatchInFlight());
    for (int tile = 0; tile < 4; ++tile)
        EXPECT_TRUE(IsCarved(tile)) << tile;
    EXPECT_EQ("", NavigationMessages());
}

TEST_F(CarvingTest, AMarkedSurfaceWithoutObstaclesGivesNoJobs)
{
    NavMeshCarving& carving = *manager->GetCarving();
    carving.MarkSurface(surface);
    // Marking twice must do no more than marking once, and an empty batch must still pass through
    // Schedule and Complete.
    carving.MarkSurface(surface);
    carving.Update();
    EXPECT_TRUE(carving.GetJobs().empty());
    carving.Schedule();
    carving.Complete();
    for (int tile = 0; tile < 4; ++tile)
        EXPECT_FALSE(IsCarved(tile));

    // With an obstacle on tile 1 a marked surface carves just that tile, though nothing changed.
    Carver(Vector3f(4, 0, 15));
    Frame();
    ASSERT_TRUE(IsCarved(1));
    // The obstacle has not moved since the last frame, so the mark alone causes this job.
    carving.MarkSurface(surface);
    carving.Update();
    ASSERT_EQ(1u, carving.GetJobs().size());
    EXPECT_EQ(1, carving.GetJobs()[0].tileIndex);
    carving.Schedule();
    carving.Complete();
    EXPECT_TRUE(IsCarved(1));
}

TEST_F(CarvingTest, CarvedTilesAreRealHolesThatPathsGoAround)
{
    // A 2 x 2 box on the border of tiles 0 and 1; grown by the agent radius it cuts x 3.5..6.5, z 8.5..11.5.
    Carver(Vector3f(5, 0, 10), Vector3f(1, 1, 1));
    Frame();
    EXPECT_EQ((std::vector<int>{1, 1, -1, -1}), lastJobs);
    ASSERT_TRUE(IsCarved(0) && IsCarved(1));
    const NavMesh& mesh = *manager->GetNavMesh();

    Vector3f nearest;
    const NavMeshPolyRef inside = mesh.FindNearestPoly(-1, Vector3f(5, 0, 10), Vector3f(0.1f, 1, 0.1f));
    EXPECT_EQ(0u, inside) << "nothing stands in the hole";
    // From (5, 10.2) the hole's far edge at z 11.5 is 1.3 away, nearer than the sides at 1.5 and
    // the edge at z 8.5 at 1.7, so the nearest point has one clear answer.
    const NavMeshPolyRef outside = mesh.FindNearestPoly(-1, Vector3f(5, 0, 10.2f), Vector3f(3, 1, 3), &nearest);
    ASSERT_NE(0u, outside);
    EXPECT_NEAR(11.5f, nearest.z, 0.01f) << nearest.x << " " << nearest.z;

    NavMeshQuery& query = *manager->GetQuery();
    QueryFilter filter;
    // The straight line between these points runs along x = 5, through the middle of the hole.
    const Vector3f start(5, 0, 7), end(5, 0, 13);
    const NavMeshPolyRef from = mesh.FindNearestPoly(-1, start, Vector3f(0.1f, 1, 0.1f));
    const NavMeshPolyRef to = mesh.FindNearestPoly(-1, end, Vector3f(0.1f, 1, 0.1f));
    ASSERT_TRUE(from != 0 && to != 0);
    query.BeginPathSearch(from, to, start, end, &filter);
    query.ContinuePathSearch(10000);
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess, query.FinishPathSearch(&count));
    // The extra place keeps the buffer from being empty even if the count is 0.
    std::vector<NavMeshPolyRef> path(static_cast<size_t>(count) + 1);
    ASSERT_EQ(kNavStatusSuccess, query.TakePath(path.data(), &count, count + 1));
    Vector3f points[16];
    uint8_t flags[16];
    NavMeshPolyRef refs[16];
    int pointCount = 0;
    ASSERT_FALSE(NavStatusFailed(
        query.StraightenPath(start, end, path.data(), count, points, flags, refs, &pointCount, 16)));
    // Start and end are among the points, so three means at least one corner between them.
    ASSERT_GE(pointCount, 3) << "the straight line is blocked";
    // The two end points are skipped because they lie at x 5; the corners must be on or outside
    // the hole's sides at 3.5 and 6.5, give or take 0.01.
    for (int i = 1; i + 1 < pointCount; ++i)
        EXPECT_TRUE(points[i].x <= 3.51f || points[i].x >= 6.49f) << "corner " << i << " at x " << points[i].x;
    EXPECT_EQ("", NavigationMessages());
}

TEST_F(CarvingTest, ACarvingDestroyedWithABatchCollectedFreesItsBlobs)
{
    NavMeshObstacle& obstacle = Carver(Vector3f(4.5f, 0, 2));
    // No post-script update runs in this test, so the obstacle's state is brought up to date by
    // hand before it is collected.
    obstacle.UpdateState(0.2f);
    {
        // This is a second carving object beside the manager's own, so the block's end destroys it
        // with its batch scheduled and not completed.
        NavMeshCarving carving(*manager);
        int32_t handle = -1;
        carving.AddObstacle(obstacle, handle);
        EXPECT_EQ(0, handle);
        carving.Update();
        ASSERT_EQ(1u, carving.GetJobs().size());
        carving.Schedule();
        // Leaving without Complete: the sanitizer's leak check fails if the carved blob is kept.
    }
    EXPECT_FALSE(IsCarved(0)) << "results never applied";
}
// Built on the plain fixture because the obstacle has to be recorded before the floor is loaded.
TEST_F(NavComponentTest, PlacedDataIsCarvedAtOnceByTheObstaclesStandingOnItAndUnloadsWithABatchInFlight)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(15, 0, 5));
    obstacle.SetCarving(true);
    manager->UpdatePostScript(0.2f);
    ASSERT_EQ(1, manager->GetCarving()->GetRecordCount());
    PlaceFloor();
    const int32_t surface = manager->GetSurfaces()[0].surfaceId;
    // Tile 2 covers x 10..20, z 0..10, where the obstacle stands. No update has run since the
    // floor was placed, so the carved copy must come from the placing itself.
    const NavMeshTile* live = manager->GetNavMesh()->GetTileByRef(manager->FindSurface(surface)->tileRefs[2]);
    ASSERT_NE(nullptr, live);
    EXPECT_NE(m_Floor->GetNavMeshTiles()[2].m_MeshData.data(), live->data) << "carved while the data was placed";
    EXPECT_TRUE(manager->GetCarving()->GetJobs().empty());

    // Moved while playing, the next batch is in flight when the scene's data goes.
    obstacle.SetCarveOnlyStationary(false);
    TransformOf(obstacle).SetPosition(Vector3f(5, 0, 5));
    manager->UpdatePostScript(0.2f);
    EXPECT_FALSE(manager->GetCarving()->GetJobs().empty());
    // The batch holds work for this surface, so it has to be completed before the surface is
    // unloaded; the empty job list below shows that it was.
    manager->RemoveOwner(navcomponenttest::kFloorOwner);
    EXPECT_EQ(0, manager->GetLoadedSurfaceCount());
    EXPECT_TRUE(manager->GetCarving()->GetJobs().empty()) << "completed before the surface went";
    EXPECT_EQ("", NavigationMessages());
}
} // namespace navmeshcarvingtest
