/*
 * Runs one path search at a time over several calls. Start stores the request, Advance begins the
 * search, continues it within the iteration limit and takes the path once it succeeds, and Collect
 * hands over the result and frees the slot for the next Start. A zero request id means idle, and a
 * zero status with an id means the search has not begun.
 */
#include "Modules/AI/Crowd/PathRequest.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

bool PathRequest::Setup(int granularity, NavMeshQuery* query)
{
    if (m_Query != nullptr)
        ZORVA_DELETE(m_Query, kMemAI);
    m_Query = query;
    m_RequestId = 0;
    m_Status = 0;
    if (m_Query == nullptr)
        return false;
    // Advance divides by the granularity when it grows the path buffer, so it must be at least 1.
    m_Granularity = std::max(1, granularity);
    m_Path.resize_uninitialized(size_t(m_Granularity));
    return true;
}

uint32_t PathRequest::Start(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos,
                            const Vector3f& endPos, const QueryFilter& filter, bool recordInfo)
{
    if (m_RequestId != 0)
        return 0;
    m_RequestId = m_NextId;
    // Ids skip 0 when they wrap, because 0 stands for no request.
    m_NextId = m_NextId == 0xFFFFFFFFu ? 1 : m_NextId + 1;
    m_StartRef = startRef;
    m_EndRef = endRef;
    m_StartPos = startPos;
    m_EndPos = endPos;
    // The filter is copied because the search is given its address and may run on long after this
    // call.
    m_Filter = filter;
    m_RecordInfo = recordInfo;
    m_PathCount = 0;
    m_Status = 0;
    m_Unclaimed = 0;
    FreePathQueryInfo(m_Info);
    m_Info = nullptr;
    return m_RequestId;
}

void PathRequest::Advance(int maxIterations, int* iterationsUsed)
{
    if (m_RequestId == 0 || m_Query == nullptr)
        return;
    // A finished result waits for Collect through two more calls; the third cancels it, so an
    // abandoned request can't block the slot. These early returns leave iterationsUsed unwritten,
    // so the caller should set it beforehand.
    if ((m_Status & (kNavStatusSuccess | kNavStatusFailure)) != 0)
    {
        if (m_Unclaimed++ >= 2)
            Cancel();
        return;
    }
    int left = maxIterations;
    if (m_Status == 0)
    {
        m_Status = m_Query->BeginPathSearch(m_StartRef, m_EndRef, m_StartPos, m_EndPos, &m_Filter);
        m_MeshStamp = uint32_t(m_Query->GetAttachedNavMesh()->GetChangeStamp());
    }
    if ((m_Status & kNavStatusInProgress) != 0)
    {
        int done = 0;
        m_Status = m_Query->ContinuePathSearch(maxIterations, &done);
        left = maxIterations - done;
    }
    if ((m_Status & kNavStatusSuccess) != 0)
    {
        // The detail bits are saved because the next two calls overwrite m_Status; they are merged
        // back afterwards.
        const NavStatus detail = m_Status & kNavStatusDetailMask;
        int count = 0;
        m_Status = m_Query->FinishPathSearch(&count);
        if (NavStatusSucceeded(m_Status))
        {
            // Rounds the size up to a multiple of the granularity: 33 refs at 32 give 64. The
            // buffer doesn't shrink between requests.
            if (m_Path.size() < size_t(count))
                m_Path.resize_uninitialized(size_t((count + m_Granularity - 1) / m_Granularity * m_Granularity));
            m_Status = m_Query->TakePath(m_Path.data(), &m_PathCount, int(m_Path.size()));
        }
        m_Status |= detail;
        if (m_RecordInfo)
        {
            const CrowdHandle agent = m_Info != nullptr ? m_Info->agent : 0;
            FreePathQueryInfo(m_Info);
            m_Info = BuildPathQueryInfo(agent, m_StartRef, m_EndRef, m_StartPos, m_EndPos, m_Query->GetNodePool());
        }
    }
    *iterationsUsed = maxIterations - left;
}

// A wrong or zero id fails and leaves the outputs untouched. The status isn't checked, so a
// request collected before its search finishes is dropped with an empty path.
NavStatus PathRequest::Collect(uint32_t id, NavMeshPolyRef* path, int* count, Vector3f* endPos, uint32_t* meshStamp,
                               PathQueryInfoHolder* holder, int maxPath)
{
    if (id != m_RequestId || id == 0)
        return kNavStatusFailure;
    // Cancel clears the status, which is still needed to report a zero stamp after an exhausted
    // pool. The path, end position and stamp survive Cancel.
    const NavStatus status = m_Status;
    Cancel();
    const int n = std::min(m_PathCount, maxPath);
    std::copy(m_Path.data(), m_Path.data() + std::max(0, n), path);
    *count = std::max(0, n);
    *endPos = m_EndPos;
    *meshStamp = (status & kNavStatusPoolExhausted) != 0 ? 0 : m_MeshStamp;
    if (holder != nullptr && m_Info != nullptr)
    {
        // The holder's copy belongs to the caller, who must free it; without a recorded info the
        // holder is left as it was.
        holder->info = CopyPathQueryInfo(*m_Info);
        holder->info->agent = 0;
    }
    FreePathQueryInfo(m_Info);
    m_Info = nullptr;
    return kNavStatusSuccess;
}

// Pointers are nulled once freed, so the destructor can safely repeat an explicit Release.
void PathRequest::Release()
{
    if (m_Query != nullptr)
        ZORVA_DELETE(m_Query, kMemAI);
    m_Query = nullptr;
    m_RequestId = 0;
    m_Status = 0;
    m_Path.clear_dealloc();
    FreePathQueryInfo(m_Info);
    m_Info = nullptr;
}
