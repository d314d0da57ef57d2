#include "Modules/AI/NavMeshManager/NavMeshManager.h"

#include "Modules/AI/Crowd/AvoidanceSampler.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Modules/AI/Public/NavMeshProjectSettings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
constexpr int kQueryNodes = 4096;

OffMeshConnectionParams ConnectionParams(const Vector3f& start, const Vector3f& end, uint8_t linkDirection,
                                         uint8_t area, uint16_t linkType, int32_t userId, int32_t agentTypeID)
{
    OffMeshConnectionParams params = {};
    params.start = start;
    params.end = end;
    params.up = Vector3f(0, 1, 0);
    params.width = 0.0f;
    params.costModifier = -1.0f;
    params.linkDirection = linkDirection;
    params.flags = 1u << (area & 31);
    params.area = area;
    params.linkType = linkType;
    params.userId = userId;
    params.agentTypeID = agentTypeID;
    return params;
}

bool BySurfaceId(const NavMeshManager::SurfaceEntry& entry, int32_t id)
{
    return entry.surfaceId < id;
}
} // namespace

NavMeshManager::NavMeshManager() = default;

NavMeshManager::~NavMeshManager()
{
    CleanupNavMesh();
}

bool NavMeshManager::InitializeCrowd()
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = std::make_unique<CrowdManager>();
        if (!m_Crowd->Initialize(4))
            return false;
        static const uint8_t kSampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i)
        {
            AvoidanceParams params = m_Crowd->GetAvoidanceParams(0);
            params.divisions = kSampling[i][0];
            params.rings = kSampling[i][1];
            params.depth = kSampling[i][2];
            m_Crowd->SetAvoidanceParams(i + 1, params);
        }
    }
    m_Crowd->SetTimeHorizon(m_TimeHorizon);
    m_Crowd->SetMaxPathIterationsPerFrame(m_PathIterationsPerFrame);
    return m_Crowd->BindNavMesh(m_NavMesh.get(), m_HeightQuery.get(), kQueryNodes);
}

bool NavMeshManager::InitializeNavMesh()
{
    CleanupNavMesh();
    const char* reason = nullptr;
    m_NavMesh = std::make_unique<NavMesh>();
    m_Query = std::make_unique<NavMeshQuery>(nullptr);
    if (NavStatusFailed(m_Query->Init(m_NavMesh.get(), kQueryNodes)))
        reason = "Query allocation";
    else
    {
        m_HeightQuery = std::make_unique<HeightMeshQuery>();
        if (!InitializeCrowd())
            reason = "Crowd initialization";
    }
    if (reason == nullptr)
        return true;
    ErrorStringMsg("Creating NavMesh failed: '%s'", reason);
    CleanupNavMesh();
    return false;
}

void NavMeshManager::CleanupNavMesh()
{
    if (m_Crowd != nullptr && m_NavMesh != nullptr)
        m_Crowd->BindNavMesh(nullptr, nullptr, kQueryNodes);
    m_Query.reset();
    m_NavMesh.reset();
    m_HeightQuery.reset();
    m_Surfaces.clear();
    m_TimeHorizon = 2.0f;
    m_PathIterationsPerFrame = 100;
}

void NavMeshManager::PurgeIfEmpty()
{
    if (!m_Surfaces.empty() || m_RegisteredLinkCount > 0)
        return;
    if (m_NavMesh != nullptr && m_NavMesh->GetFirstOffMeshConnection() != nullptr)
        return;
    CleanupNavMesh();
}

void NavMeshManager::AddOwnedData(int32_t owner, NavMeshData* data)
{
    if (data == nullptr)
        return;
    for (const OwnerEntry& entry : m_Owners)
        if (entry.data == data)
        {
            if (entry.surfaceId != 0)
            {
                m_Owners.push_back(OwnerEntry{data, owner, entry.surfaceId});
                return;
            }
            break;
        }
    const int32_t surfaceId = AddData(data, data->GetPosition(), data->GetRotation());
    m_Owners.push_back(OwnerEntry{data, owner, surfaceId});
}

int32_t NavMeshManager::AddData(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation)
{
    bool created = false;
    if (m_NavMesh == nullptr)
    {
        if (!InitializeNavMesh())
            return 0;
        created = true;
    }
    const int32_t surfaceId = LoadSurface(data, position, rotation);
    if (surfaceId != 0)
        return surfaceId;
    if (created)
        PurgeIfEmpty();
    return 0;
}

void NavMeshManager::RemoveSurfaceContents(SurfaceEntry& entry)
{
    m_HeightQuery->RemoveSurface(entry.surfaceId);
    for (size_t i = entry.linkRefs.size(); i-- > 0;)
        m_NavMesh->RemoveOffMeshConnection(entry.linkRefs[i]);
    for (const NavMeshPolyRef ref : entry.tileRefs)
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, entry.surfaceId);
}

int32_t NavMeshManager::LoadSurface(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation)
{
    const NavMeshBuildSettings& settings = data->GetNavMeshBuildSettings();
    m_LinkExtents = Vector3f(settings.agentRadius, settings.agentClimb, settings.agentRadius);
    const dynamic_array<NavMeshTileData>& tiles = data->GetNavMeshTiles();
    const int32_t surfaceId = m_NavMesh->CreateSurface(int32_t(tiles.size()), settings, position, rotation);
    SurfaceEntry entry;
    entry.surfaceId = surfaceId;
    entry.data = data;
    entry.tileRefs.reserve(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const NavMeshTileBlob& blob = tiles[i].m_MeshData;
        if (blob.empty())
        {
            entry.tileRefs.push_back(0);
            continue;
        }
        NavMeshPolyRef ref = 0;
        const NavStatus status = m_NavMesh->AddTile(blob.data(), int32_t(blob.size()), 0, surfaceId, &ref);
        if (NavStatusFailed(status))
        {
            if ((status & (kNavStatusBadMagic | kNavStatusBadVersion)) != 0)
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if ((status & kNavStatusNoMemory) != 0)
                ErrorString("Loading NavMesh failed - out of memory.");
            else
                ErrorStringMsg("Loading NavMesh tile #%d failed. Error code: %x", int(i), unsigned(status));
            // The tiles placed so far point into the data's blobs: they go with the surface.
            for (const NavMeshPolyRef placed : entry.tileRefs)
                if (placed != 0)
                    m_NavMesh->RemoveTile(placed, surfaceId);
            m_NavMesh->RemoveSurface(surfaceId);
            return 0;
        }
        entry.tileRefs.push_back(ref);
    }
    m_HeightQuery->AddSurface(surfaceId, data->GetHeightMeshes(), data->GetHeightmaps(), settings.cellSize,
                              settings.agentClimb);
    const dynamic_array<AutoOffMeshLinkData>& links = data->GetOffMeshLinks();
    for (size_t k = 0; k < links.size(); ++k)
    {
        const AutoOffMeshLinkData& link = links[k];
        const OffMeshConnectionParams params = ConnectionParams(
            link.m_Start, link.m_End, link.m_LinkDirection, link.m_Area, link.m_LinkType, 0, data->GetAgentTypeID());
        const NavMeshPolyRef ref = m_NavMesh->AddOffMeshConnection(params, settings.agentRadius, settings.agentClimb);
        if (ref == 0)
        {
            WarningStringMsg("Only %d autogenerated OffMeshLinks have been loaded out of a total of %d.", int(k),
                             int(links.size()));
            break;
        }
        entry.linkRefs.push_back(ref);
    }
    const auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceId, BySurfaceId);
    m_Surfaces.insert(at, std::move(entry));
    return surfaceId;
}

void NavMeshManager::RemoveOwner(int32_t owner)
{
    int32_t surfaceId = 0;
    for (size_t i = 0; i < m_Owners.size(); ++i)
        if (m_Owners[i].owner == owner)
        {
            surfaceId = m_Owners[i].surfaceId;
            m_Owners[i] = m_Owners.back();
            m_Owners.pop_back();
            break;
        }
    for (const OwnerEntry& entry : m_Owners)
        if (entry.surfaceId == surfaceId)
            return;
    UnloadSurface(surfaceId);
}

void NavMeshManager::UnloadSurface(int32_t surfaceId)
{
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    if (entry == nullptr)
        return;
    RemoveSurfaceContents(*entry);
    m_Surfaces.erase(m_Surfaces.begin() + (entry - m_Surfaces.data()));
    m_NavMesh->RemoveSurface(surfaceId);
}

void NavMeshManager::UnloadData(const NavMeshData* data)
{
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    GetSurfacesOfData(data, surfaces);
    for (const int32_t id : surfaces)
        UnloadSurface(id);
    for (size_t i = 0; i < m_Owners.size();)
        if (m_Owners[i].data == data)
        {
            m_Owners[i] = m_Owners.back();
            m_Owners.pop_back();
        }
        else
            ++i;
}

void NavMeshManager::MoveOwners(int32_t source, int32_t destination)
{
    for (OwnerEntry& entry : m_Owners)
        if (entry.owner == source)
            entry.owner = destination;
}

void NavMeshManager::GetSurfacesOfData(const NavMeshData* data, dynamic_array<int32_t>& out) const
{
    for (const SurfaceEntry& entry : m_Surfaces)
        if (entry.data == data)
            out.push_back(entry.surfaceId);
}

const NavMeshManager::SurfaceEntry* NavMeshManager::FindSurface(int32_t surfaceId) const
{
    const auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceId, BySurfaceId);
    return at != m_Surfaces.end() && at->surfaceId == surfaceId ? &*at : nullptr;
}

NavMeshManager::SurfaceEntry* NavMeshManager::FindSurfaceMutable(int32_t surfaceId)
{
    return const_cast<SurfaceEntry*>(FindSurface(surfaceId));
}

NavMeshPolyRef NavMeshManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId,
                                                    uint8_t linkDirection, uint8_t area, int32_t agentTypeID)
{
    if (m_NavMesh == nullptr)
        return 0;
    const Vector3f extents = GetLinkQueryExtents(agentTypeID);
    return m_NavMesh->AddOffMeshConnection(ConnectionParams(start, end, linkDirection, area, 0, userId, agentTypeID),
                                           extents.x, extents.y);
}

void NavMeshManager::RemoveOffMeshConnection(NavMeshPolyRef ref)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->RemoveOffMeshConnection(ref);
}

void NavMeshManager::SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->SetOffMeshConnectionCostModifier(ref, cost);
}

void NavMeshManager::SetOffMeshConnectionActive(NavMeshPolyRef ref, bool active)
{
    if (m_NavMesh == nullptr)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    m_NavMesh->GetPolyFlagsAndArea(ref, &flags, &area);
    if ((flags != 0) == active)
        return;
    m_NavMesh->SetOffMeshConnectionFlags(ref, active ? 1u << (area & 31) : 0u);
}

bool NavMeshManager::GetOffMeshConnectionEnds(NavMeshPolyRef ref, Vector3f& start, Vector3f& end) const
{
    if (m_NavMesh == nullptr)
        return false;
    const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(ref);
    if (connection == nullptr)
        return false;
    start = connection->ends[0].point;
    end = connection->ends[1].point;
    return true;
}

Vector3f NavMeshManager::GetLinkQueryExtents(int32_t agentTypeID) const
{
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    if (const NavMeshBuildSettings* settings =
            project != nullptr ? project->GetSettingsByAgentTypeID(agentTypeID) : nullptr)
        return Vector3f(settings->agentRadius, settings->agentClimb, settings->agentRadius);
    if (agentTypeID != -1)
        ErrorStringMsg("NavMeshBuildSettings for agent type ID: %d wasn't found", int(agentTypeID));
    return m_LinkExtents;
}
