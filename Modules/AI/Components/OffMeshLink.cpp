/*
 * Keeps at most one off-mesh connection in step with two transforms and the link's settings.
 * Adding the component marks it dirty, and the next UpdateMovedPositions builds the connection.
 * Each rebuild removes the old connection before adding a new one and records the end points
 * against which later movement is measured. Most setters only store their value, which takes
 * effect at the next rebuild; activation is also passed on at once.
 */
#include "Modules/AI/Components/OffMeshLink.h"

#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(OffMeshLink, 191, kTypeNoFlags)

namespace
{
// A link with this area gets no connection; AddConnection returns before asking the manager.
constexpr uint32_t kNotWalkableArea = 1;

Vector3f Unplaced()
{
    // Any finite position is infinitely far from this, so before the first stored ends
    // HaveEndpointsMoved reports movement whenever both transforms exist.
    const float inf = std::numeric_limits<float>::infinity();
    return Vector3f(inf, inf, inf);
}

// True when the squared distance exceeds the squared tolerance, or is NaN.
bool MovedBeyond(const Vector3f& now, const Vector3f& stored, float tolerance)
{
    return !(SqrMagnitude(now - stored) <= tolerance * tolerance);
}
} // namespace

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Connection(0), m_EndPoint(Unplaced()), m_StartPoint(Unplaced()),
      m_UpdateTolerance(0.5f), m_CostOverride(-1.0f), m_AreaIndex(0), m_AgentTypeID(0), m_RegistryIndex(-1),
      m_AutoUpdatePositions(false), m_Dirty(false), m_BiDirectional(true), m_Activated(true)
{
    m_Enabled = 1;
}

OffMeshLink::~OffMeshLink() = default;

template <class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 2 kept the same value under another name.
        if (transfer.IsVersion(2))
            transfer.Transfer(m_AreaIndex, "m_NavMeshLayer");
        else
            transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    }
    else
        transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID", MetaReferenceMember);
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(OffMeshLink)

void OffMeshLink::SetStart(Transform* start)
{
    // An existing connection keeps its old end until a rebuild. With auto-update on, the new
    // transform's position is compared with the stored point, so a distant one triggers that
    // rebuild.
    m_Start = PPtr<Transform>(start);
}

void OffMeshLink::SetEnd(Transform* end)
{
    m_End = PPtr<Transform>(end);
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded settings may differ from those the connection was built with. An inactive or disabled
    // link is left alone by the call.
    RebuildConnection();
}

void OffMeshLink::AddToManager()
{
    // The index test keeps a link that is already registered from being registered twice.
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_RegistryIndex == -1)
        manager->RegisterOffMeshLink(*this, m_RegistryIndex);
    // Leaves the building of the connection to the next UpdateMovedPositions.
    m_Dirty = true;
}

void OffMeshLink::RemoveFromManager()
{
    // The connection goes first, while the link is still registered with the manager.
    RemoveConnection();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_RegistryIndex != -1)
        manager->UnregisterOffMeshLink(m_RegistryIndex);
}

// Overwrites the handle without removing what it referred to, so an earlier connection must be
// removed first, as RebuildConnection does.
void OffMeshLink::AddConnection()
{
    Transform* end = m_End.Dereference();
    Transform* start = m_Start.Dereference();
    NavMeshManager* manager = GetNavMeshManager();
    if (end == nullptr || start == nullptr || m_AreaIndex == kNotWalkableArea || manager == nullptr)
        return;
    const Vector3f from = start->GetPosition();
    const Vector3f to = end->GetPosition();
    m_Connection = manager->AddOffMeshConnection(from, to, GetInstanceID(), m_BiDirectional ? 1 : 0,
                                                 uint8_t(m_AreaIndex & 0xFF), m_AgentTypeID);
    if (m_Connection == 0)
    {
        // Remembering the positions that failed makes auto-update wait until an end moves beyond
        // the tolerance, instead of trying again every frame.
        m_StartPoint = from;
        m_EndPoint = to;
        return;
    }
    // These calls need the new handle, so cost and activation can only follow the creation.
    manager->SetOffMeshConnectionCostModifier(m_Connection, m_CostOverride);
    manager->SetOffMeshConnectionActive(m_Connection, m_Activated);
    // The ends are read back from the manager and may differ from the transforms' positions; any
    // such gap counts toward the tolerance.
    manager->GetOffMeshConnectionEnds(m_Connection, m_StartPoint, m_EndPoint);
    const Vector3f extents = manager->GetLinkQueryExtents(m_AgentTypeID);
    // The stricter of the two extents wins: x = 0.5 and y = 2 give a tolerance of 0.5.
    m_UpdateTolerance = std::min(extents.x, extents.y);
}

void OffMeshLink::RemoveConnection()
{
    if (m_Connection == 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveOffMeshConnection(m_Connection);
    // Cleared even when there is no manager, so a second call does nothing.
    m_Connection = 0;
}

void OffMeshLink::RebuildConnection()
{
    GameObject* go = GetGameObjectPtr();
    // Returning here keeps the dirty flag, so the rebuild still happens once the link is active
    // again and updated.
    if (go == nullptr || !go->IsActive() || !GetEnabled())
        return;
    RemoveConnection();
    AddConnection();
    // Cleared even if no connection came about; OnNavMeshAdded tries again later because the
    // handle is still zero.
    m_Dirty = false;
}

bool OffMeshLink::HaveEndpointsMoved() const
{
    Transform* start = m_Start.Dereference();
    Transform* end = m_End.Dereference();
    // With an end missing there is nothing to connect, so no movement is reported.
    if (start == nullptr || end == nullptr)
        return false;
    // Either end is enough. At a tolerance of 0.5 a shift of 0.3 (0.09 against 0.25) is ignored,
    // while 0.6 (0.36) counts.
    return MovedBeyond(start->GetPosition(), m_StartPoint, m_UpdateTolerance) ||
           MovedBeyond(end->GetPosition(), m_EndPoint, m_UpdateTolerance);
}

void OffMeshLink::UpdateMovedPositions()
{
    // A dirty link is rebuilt even with auto-update off.
    if (m_Dirty || (m_AutoUpdatePositions && HaveEndpointsMoved()))
        RebuildConnection();
}

void OffMeshLink::OnNavMeshAdded()
{
    // A link that already has a connection keeps it when more navigation data arrives.
    if (m_Connection == 0)
        RebuildConnection();
}

void OffMeshLink::SetActivated(bool activated)
{
    // Stored first, so that without a connection the value still applies when AddConnection makes
    // one.
    m_Activated = activated;
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_Connection != 0)
        manager->SetOffMeshConnectionActive(m_Connection, activated);
}
