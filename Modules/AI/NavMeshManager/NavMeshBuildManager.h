#pragma once
// Finishes rebuilds of navigation data: an operation's jobs compute new tiles for an existing data asset;
// once they are done the build manager puts the result into the data and into every surface the data feeds,
// then raises the operation's completion event. Nothing in the engine computes rebuilds yet: operations are
// handed over by whoever builds them.

#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class NavMeshManager;

// The work area and result of one rebuild.
struct NavMeshBuildState
{
    NavMeshBuildSettings settings;
    // The build jobs; they stop early once cancelled is set.
    JobFence fence;
    dynamic_array<int32_t> removedTiles{kMemAI};
    dynamic_array<NavMeshTileData> newTiles{kMemAI};
    std::atomic<bool> cancelled{false};
};

class NavMeshBuildOperation : public AsyncOperation
{
public:
    explicit NavMeshBuildOperation(MemLabelId label) : AsyncOperation(label) {}
    ~NavMeshBuildOperation() override;
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }

    // Null once cancelled.
    NavMeshData* target = nullptr;
    // Owned (label "AI"); null once the result has been applied.
    NavMeshBuildState* state = nullptr;
    AABB sourceBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    JobFence buildFence;
    bool scheduled = false;
    bool done = false;
};

class NavMeshBuildManager
{
public:
    NavMeshBuildManager() = default;
    virtual ~NavMeshBuildManager();
    NavMeshBuildManager(const NavMeshBuildManager&) = delete;
    NavMeshBuildManager& operator=(const NavMeshBuildManager&) = delete;

    // Takes one reference on the operation.
    void AddOperation(NavMeshBuildOperation& operation);
    // Applies the finished operations' results to their data and its surfaces, then completes them.
    void Update(NavMeshManager& manager);
    // The data is going: its operations stop their jobs and later complete without touching it.
    void CancelOperationsForData(const NavMeshData* data);
    size_t GetOperationCount() const { return m_Operations.size(); }

private:
    dynamic_array<NavMeshBuildOperation*> m_Operations{kMemAI};
};
