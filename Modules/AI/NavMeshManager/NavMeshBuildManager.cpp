/*
 * Holds rebuild operations until their jobs are done, then moves the results into the navigation
 * data and the live surfaces. Update separates finished operations from waiting ones, and for each
 * finished one applies the state, frees it, raises the completion event and drops the reference
 * AddOperation took. Cancelling clears an operation's target but leaves it listed, so it still
 * completes through Update without being applied.
 */
#include "Modules/AI/NavMeshManager/NavMeshBuildManager.h"

#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

namespace
{
void WaitFor(JobFence& fence)
{
    if (!fence.IsEmpty())
        CompleteFence(fence);
    fence.Clear();
}

void FreeState(NavMeshBuildOperation& operation)
{
    if (operation.state == nullptr)
        return;
    // The jobs write into the state, so it must outlive them.
    WaitFor(operation.state->fence);
    ZORVA_DELETE(operation.state, kMemAI);
    operation.state = nullptr;
}

void ApplyResult(NavMeshManager& manager, NavMeshData& data, NavMeshBuildState& state, const AABB& sourceBounds)
{
    WaitFor(state.fence);
    // An empty result leaves the data's bounds and settings as they were.
    if (state.removedTiles.empty() && state.newTiles.empty())
        return;
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    manager.GetSurfacesOfData(&data, surfaces);
    // Live tiles read the data's blobs in place, so they leave the mesh before UpdateTiles may
    // replace those blobs.
    for (const int32_t s : surfaces)
        manager.RemoveSurfaceTiles(s, state.removedTiles);
    dynamic_array<int32_t> changed(kMemTempAlloc);
    data.UpdateTiles(state.removedTiles, state.newTiles, changed);
    data.SetSourceBounds(sourceBounds);
    data.SetNavMeshBuildSettings(state.settings);
    for (const int32_t s : surfaces)
        manager.ReloadSurface(s, state.settings, changed);
}
} // namespace

NavMeshBuildOperation::~NavMeshBuildOperation()
{
    FreeState(*this);
}

NavMeshBuildManager::~NavMeshBuildManager()
{
    // Pending operations are neither applied nor completed.
    for (NavMeshBuildOperation* operation : m_Operations)
        operation->Release();
    m_Operations.clear_dealloc();
}

void NavMeshBuildManager::AddOperation(NavMeshBuildOperation& operation)
{
    operation.AddRef();
    m_Operations.push_back(&operation);
}

void NavMeshBuildManager::Update(NavMeshManager& manager)
{
    dynamic_array<NavMeshBuildOperation*> finished(kMemTempAlloc);
    size_t kept = 0;
    for (NavMeshBuildOperation* operation : m_Operations)
    {
        // An operation without a state is ready as soon as it is scheduled.
        const bool ready = operation->scheduled &&
                           (operation->state == nullptr || operation->state->fence.IsEmpty() ||
                            IsFenceDone(operation->state->fence));
        if (ready)
            finished.push_back(operation);
        else
            m_Operations[kept++] = operation;
    }
    // The list is compacted before any completion event runs, so a handler can add operations
    // without disturbing this walk.
    m_Operations.resize_uninitialized(kept);
    for (NavMeshBuildOperation* operation : finished)
    {
        if (operation->target != nullptr && operation->state != nullptr)
            ApplyResult(manager, *operation->target, *operation->state, operation->sourceBounds);
        FreeState(*operation);
        operation->done = true;
        operation->InvokeCompletionEvent();
        operation->Release();
    }
}

void NavMeshBuildManager::CancelOperationsForData(const NavMeshData* data)
{
    for (NavMeshBuildOperation* operation : m_Operations)
    {
        if (operation->target != data)
            continue;
        WaitFor(operation->buildFence);
        if (operation->state != nullptr)
        {
            // Set before waiting, so that running jobs see it and stop early.
            operation->state->cancelled.store(true, std::memory_order_release);
            WaitFor(operation->state->fence);
        }
        // Update skips operations without a target when applying results.
        operation->target = nullptr;
    }
}
