// The navigation data build manager: finished rebuilds reach the data and every surface it feeds, empty ones
// only complete, cancelled ones complete without touching anything, and unscheduled ones wait.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMeshManager/NavMeshBuildManager.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
int s_Completions = 0;

void CountCompletion(Object*, void*)
{
    ++s_Completions;
}

class NavMeshBuildManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Completions = 0;
        data = CreateObjectFromCode<NavMeshData>();
        navmeshtest::FillTestFloorData(*data, true);
        witness = CreateObjectFromCode<NavMeshData>();
    }
    void TearDown() override
    {
        manager.reset();
        if (data != nullptr)
            DeleteObjectAndUnregister(data);
        DeleteObjectAndUnregister(witness);
        EngineTest::TearDown();
    }
    // An operation on the data, handed to the build manager, which holds the only reference afterwards.
    NavMeshBuildOperation& Hand(bool scheduled, std::vector<int32_t> removed, std::vector<NavMeshTileBlob> added)
    {
        auto* operation = ZORVA_NEW(NavMeshBuildOperation, kMemAI)(kMemAI);
        operation->target = data;
        operation->scheduled = scheduled;
        operation->sourceBounds = AABB(Vector3f(10, 0, 10), Vector3f(10, 1, 10));
        operation->state = ZORVA_NEW(NavMeshBuildState, kMemAI)();
        operation->state->settings = data->GetNavMeshBuildSettings();
        operation->state->settings.agentRadius = 0.25f;
        for (int32_t i : removed)
            operation->state->removedTiles.push_back(i);
        for (NavMeshTileBlob& blob : added)
        {
            NavMeshTileData tile;
            tile.m_MeshData = std::move(blob);
            operation->state->newTiles.push_back(std::move(tile));
        }
        operation->SetFinalCallback(&CountCompletion, witness, nullptr, nullptr);
        manager->GetBuildManager().AddOperation(*operation);
        operation->Release();
        return *operation;
    }
    std::vector<NavMeshPolyRef> RefsOf(int32_t surface) const
    {
        const NavMeshManager::SurfaceEntry* entry = manager->FindSurface(surface);
        return entry != nullptr ? std::vector<NavMeshPolyRef>(entry->tileRefs.begin(), entry->tileRefs.end())
                                : std::vector<NavMeshPolyRef>();
    }

    std::unique_ptr<NavMeshManager> manager = std::make_unique<NavMeshManager>();
    NavMeshData* data = nullptr;
    NavMeshData* witness = nullptr;
};

// Tile 1 of the floor's four is rebuilt: both surfaces of the data drop its live tile and take the new one;
// the other tiles keep their live tiles.
TEST_F(NavMeshBuildManagerTest, ARebuiltTileReachesEverySurfaceOfTheData)
{
    const int32_t a = manager->AddData(data, Vector3f(0, 0, 0), Quaternionf::identity());
    const int32_t b = manager->AddData(data, Vector3f(0, 5, 0), Quaternionf::identity());
    ASSERT_NE(0, a);
    ASSERT_NE(0, b);
    const std::vector<NavMeshPolyRef> beforeA = RefsOf(a), beforeB = RefsOf(b);
    NavMeshTileBlob rebuilt = data->GetNavMeshTiles()[1].m_MeshData;
    Hand(true, {1}, {rebuilt});
    manager->Update(0.0f);
    EXPECT_EQ(0u, manager->GetBuildManager().GetOperationCount());
    EXPECT_EQ(1, s_Completions);
    ASSERT_EQ(4u, data->GetNavMeshTiles().size());
    EXPECT_FLOAT_EQ(0.25f, data->GetNavMeshBuildSettings().agentRadius);
    EXPECT_FLOAT_EQ(10.0f, data->GetSourceBounds().m_Center.x);
    for (const auto& [surface, before] : {std::make_pair(a, beforeA), std::make_pair(b, beforeB)})
    {
        const std::vector<NavMeshPolyRef> after = RefsOf(surface);
        ASSERT_EQ(4u, after.size());
        // The kept tiles moved down one place with their live tiles; the new one is last.
        EXPECT_EQ(before[0], after[0]);
        EXPECT_EQ(before[2], after[1]);
        EXPECT_EQ(before[3], after[2]);
        EXPECT_NE(0u, after[3]);
        EXPECT_EQ(nullptr, manager->GetNavMesh()->GetTileByRef(before[1])) << "the old tile 1 left the mesh";
        const NavMeshTile* added = manager->GetNavMesh()->GetTileByRef(after[3]);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(data->GetNavMeshTiles()[3].m_MeshData.data(), added->data);
    }
}

TEST_F(NavMeshBuildManagerTest, AnEmptyResultOnlyCompletes)
{
    ASSERT_NE(0, manager->AddData(data, Vector3f(0, 0, 0), Quaternionf::identity()));
    const float radius = data->GetNavMeshBuildSettings().agentRadius;
    Hand(true, {}, {});
    manager->Update(0.0f);
    EXPECT_EQ(1, s_Completions);
    EXPECT_EQ(radius, data->GetNavMeshBuildSettings().agentRadius);
    EXPECT_FLOAT_EQ(0.0f, data->GetSourceBounds().m_Center.x);
}

TEST_F(NavMeshBuildManagerTest, UnscheduledOperationsWaitAndCancelledOnesCompleteUntouched)
{
    ASSERT_NE(0, manager->AddData(data, Vector3f(0, 0, 0), Quaternionf::identity()));
    NavMeshBuildOperation& waiting = Hand(false, {0}, {});
    for (int frame = 0; frame < 3; ++frame)
        manager->Update(0.1f);
    EXPECT_EQ(1u, manager->GetBuildManager().GetOperationCount());
    EXPECT_EQ(0, s_Completions);
    EXPECT_FALSE(waiting.IsDone());

    // The data goes while its rebuild is pending (its destruction unloads it from the manager): the operation
    // lets go of it and completes without touching it.
    NavMeshBuildOperation& running = Hand(true, {0}, {});
    const NavMeshBuildState* state = running.state;
    manager->UnloadData(data);
    EXPECT_EQ(nullptr, running.target);
    EXPECT_TRUE(state->cancelled.load());
    EXPECT_EQ(0, manager->GetLoadedSurfaceCount());
    manager->Update(0.1f);
    EXPECT_EQ(1, s_Completions);
    EXPECT_EQ(4u, data->GetNavMeshTiles().size()) << "tile 0 stays";
    EXPECT_EQ(1u, manager->GetBuildManager().GetOperationCount()) << "the unscheduled one still waits";
}
} // namespace
