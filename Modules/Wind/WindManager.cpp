/*
 * Keeps the active wind zones in a ring of list nodes that live inside the zones, and answers wind
 * queries by walking it. Zones enter and leave through AddZone and RemoveZone; the compute methods
 * then add up what the linked zones give for a box. One manager at a time is held behind
 * CreateWindManager and DestroyWindManager: its constructor publishes it as IWind, and
 * DestroyWindManager withdraws it.
 */
#include "Modules/Wind/WindManager.h"

#include "Modules/Wind/WindZone.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
WindManager* s_WindManager = nullptr;

// The time the zones' pulse runs on, the seconds since the last scene load, as one float.
float WindTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime() + time->GetSceneLoadOffset()) : 0.0f;
}
} // namespace

WindManager::WindManager()
{
    // The root linked to itself is the empty ring, so linking and unlinking need no null checks on
    // neighbours.
    m_Root.prev = &m_Root;
    m_Root.next = &m_Root;
    SetIWind(this);
}

WindManager::~WindManager()
{
    // Zones outlive the manager only at shutdown; they must not point into freed memory.
    WindZoneListNode* node = m_Root.next;
    while (node != &m_Root)
    {
        WindZoneListNode* next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Root.prev = &m_Root;
    m_Root.next = &m_Root;
}

void WindManager::AddZone(WindZone& zone)
{
    // A node can stand in the ring only once; a zone already listed moves to the end.
    RemoveZone(zone);
    WindZoneListNode& node = zone.GetListNode();
    node.prev = m_Root.prev;
    node.next = &m_Root;
    m_Root.prev->next = &node;
    m_Root.prev = &node;
}

void WindManager::RemoveZone(WindZone& zone)
{
    WindZoneListNode& node = zone.GetListNode();
    if (!node.IsInList())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    // Null links mark the node as unlinked, which makes a second removal do nothing.
    node.prev = nullptr;
    node.next = nullptr;
}

Vector4f WindManager::ComputeWindForce(const AABB& box)
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    // Read once, so that all zones pulse at the same moment.
    const float time = WindTime();
    for (WindZoneListNode* node = m_Root.next; node != &m_Root; node = node->next)
    {
        const Vector4f force = static_cast<WindZone*>(node->zone)->ComputeWindForce(box, time);
        for (int i = 0; i < 4; ++i)
            sum[i] += force[i];
    }
    return sum;
}

Vector3f WindManager::ComputeWindVector(const AABB& box, int mode)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (WindZoneListNode* node = m_Root.next; node != &m_Root; node = node->next)
    {
        WindZone& zone = *static_cast<WindZone*>(node->zone);
        Vector3f direction;
        float strength = 0.0f;
        if (zone.GetMode() == mode && zone.ComputeWindDirection(box, direction, strength))
            sum += direction * strength;
    }
    return sum;
}

IWindZone* WindManager::GetWindZone(const GameObject& gameObject)
{
    // Asks the object itself rather than the ring, so a zone need not be listed to be found.
    return gameObject.QueryComponent<WindZone>();
}

WindManager* GetWindManagerPtr()
{
    return s_WindManager;
}

void CreateWindManager()
{
    if (s_WindManager == nullptr)
        s_WindManager = ZORVA_NEW(WindManager, kMemWind)();
}

void DestroyWindManager()
{
    if (s_WindManager == nullptr)
        return;
    // Withdrawn before freeing, so no consumer reaches a freed manager.
    SetIWind(nullptr);
    ZORVA_DELETE(s_WindManager, kMemWind);
    s_WindManager = nullptr;
}
