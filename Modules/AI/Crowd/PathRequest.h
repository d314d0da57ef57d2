#pragma once
// The crowd's one time-sliced path search: started for the agent at the head of the queue, advanced within
// the update's iteration budget and collected once finished. Uses a query of its own.

#include "Modules/AI/Crowd/PathQueryInfo.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Utilities/dynamic_array.h"

class PathRequest
{
public:
    PathRequest() = default;
    ~PathRequest() { Release(); }
    PathRequest(const PathRequest&) = delete;
    PathRequest& operator=(const PathRequest&) = delete;

    // The query is made by the caller (and owned from here on); false when it is missing or its set-up failed.
    bool Setup(int granularity, NavMeshQuery* query);
    // 0 while a request is active.
    uint32_t Start(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                   const QueryFilter& filter, bool recordInfo);
    void Advance(int maxIterations, int* iterationsUsed);
    // A holder, when given, receives a copy of the search's info (handle 0).
    NavStatus Collect(uint32_t id, NavMeshPolyRef* path, int* count, Vector3f* endPos, uint32_t* meshStamp,
                      PathQueryInfoHolder* holder, int maxPath);
    void Cancel()
    {
        m_RequestId = 0;
        m_Status = 0;
    }
    void Release();

    uint32_t GetRequestId() const { return m_RequestId; }
    NavStatus GetStatus() const { return m_Status; }
    int GetPathCount() const { return m_PathCount; }
    NavMeshPolyRef GetEndRef() const { return m_EndRef; }
    void ClearMeshStamp() { m_MeshStamp = 0; }
    NavMeshQuery* GetQuery() const { return m_Query; }
    const PathQueryInfo* GetInfo() const { return m_Info; }

private:
    uint32_t m_RequestId = 0;
    Vector3f m_StartPos = Vector3f(0, 0, 0);
    Vector3f m_EndPos = Vector3f(0, 0, 0);
    NavMeshPolyRef m_StartRef = 0;
    NavMeshPolyRef m_EndRef = 0;
    dynamic_array<NavMeshPolyRef> m_Path{kMemDynamicArray};
    int32_t m_PathCount = 0;
    NavStatus m_Status = 0;
    int32_t m_Unclaimed = 0;
    uint32_t m_MeshStamp = 0;
    QueryFilter m_Filter;
    bool m_RecordInfo = false;
    PathQueryInfo* m_Info = nullptr;
    uint32_t m_NextId = 1;
    int32_t m_Granularity = 32;
    NavMeshQuery* m_Query = nullptr;
};
