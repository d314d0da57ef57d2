#pragma once
// The explored tree of a finished path search, kept per agent for inspection when the crowd records them.

#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"

struct PathQueryInfo
{
    CrowdHandle agent;
    NavMeshPolyRef startRef;
    NavMeshPolyRef endRef;
    Vector3f startPos;
    Vector3f endPos;
    int32_t* parents; // slot of each node's parent, -1 for a root
    Vector3f* positions;
    int32_t count;
};

struct PathQueryInfoHolder
{
    PathQueryInfo* info;
};

// A new record of the pool's open and closed nodes.
PathQueryInfo* BuildPathQueryInfo(CrowdHandle agent, NavMeshPolyRef startRef, NavMeshPolyRef endRef,
                                  const Vector3f& startPos, const Vector3f& endPos, const SearchNodePool& pool);
PathQueryInfo* CopyPathQueryInfo(const PathQueryInfo& info);
void FreePathQueryInfo(PathQueryInfo* info);
