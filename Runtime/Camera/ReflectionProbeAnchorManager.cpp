/*
 * Counts references to anchor transforms by instance ID, caches their world positions, and turns
 * an anchor into the bounds or the probe that a renderer samples. AddReference and RemoveReference
 * maintain the table, Update refreshes the positions, and GetProbeData reads the cached values. An
 * ID is in m_Pending exactly while its entry in m_Anchors has the pending flag set, so code that
 * changes one must change the other. The tables have no lock, so changes must not overlap with
 * jobs that read them.
 */
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <vector>

namespace
{
RuntimeStatic<ReflectionProbeAnchorManager> s_AnchorManager(kMemRenderer, alignof(ReflectionProbeAnchorManager),
                                                            "Rendering", "ReflectionProbeAnchorManager");
} // namespace

ReflectionProbeAnchorManager& GetReflectionProbeAnchorManager()
{
    return *s_AnchorManager.Get();
}

ReflectionProbeAnchorManager::ReflectionProbeAnchorManager(MemLabelId label) : m_Pending(label), m_Anchors(label) {}

bool ReflectionProbeAnchorManager::ReadPosition(InstanceID anchor, Vector3f& position)
{
    // Leaves position untouched on failure, so an anchor whose transform disappears keeps its last
    // known position.
    Transform* transform = object_cast<Transform>(Object::IDToPointer(anchor));
    if (transform == nullptr)
        return false;
    position = transform->GetPosition();
    return true;
}

void ReflectionProbeAnchorManager::AddReference(InstanceID anchor)
{
    if (anchor == kInstanceIDNone)
        return;
    // An existing entry is kept by the insert; a count of 0 therefore marks an entry made just
    // now, the one case in which the position has to be read.
    auto inserted = m_Anchors.insert(anchor, Anchor{true, 0, Vector3f(0.0f, 0.0f, 0.0f)});
    Anchor& entry = inserted.first->second;
    if (entry.references == 0)
    {
        entry.pending = !ReadPosition(anchor, entry.position);
        if (entry.pending)
            m_Pending.insert(anchor);
    }
    entry.references++;
}

void ReflectionProbeAnchorManager::RemoveReference(InstanceID anchor)
{
    auto found = m_Anchors.find(anchor);
    if (anchor == kInstanceIDNone || found == m_Anchors.end())
        return;
    // Entries are erased on reaching 0, so a stored count is at least 1 here. After two adds, the
    // first removal goes from 2 to 1 and returns, and the second reaches 0 and drops the anchor.
    if (--found->second.references > 0)
        return;
    // Without this the ID would linger in m_Pending, because Update takes out only IDs that still
    // have an entry.
    if (found->second.pending)
        m_Pending.erase(anchor);
    m_Anchors.erase(found);
}

void ReflectionProbeAnchorManager::Update()
{
    // Found IDs are gathered first and erased afterwards, so that the set does not change while it
    // is being walked.
    std::vector<InstanceID> found;
    for (InstanceID anchor : m_Pending)
    {
        auto entry = m_Anchors.find(anchor);
        if (entry != m_Anchors.end() && ReadPosition(anchor, entry->second.position))
        {
            entry->second.pending = false;
            found.push_back(anchor);
        }
    }
    for (InstanceID anchor : found)
        m_Pending.erase(anchor);
    // Positions are read again every update; an anchor whose transform went away waits as pending.
    for (auto& entry : m_Anchors)
    {
        if (!entry.second.pending && !ReadPosition(entry.first, entry.second.position))
        {
            entry.second.pending = true;
            m_Pending.insert(entry.first);
        }
    }
}

void ReflectionProbeAnchorManager::GetProbeData(const Object* anchor, const AABB& worldBounds, AABB& probeBounds,
                                                int16_t& probeIndex, int16_t& importance) const
{
    // An index of -1 means that no probe is named; probe sampling then weighs the candidates by
    // overlap instead.
    probeIndex = -1;
    importance = -1;
    if (anchor == nullptr)
    {
        probeBounds = worldBounds;
        return;
    }
    // An anchor carrying a cube probe with a manager slot names that probe, enabled or not.
    const Transform* transform = object_cast<Transform>(anchor);
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (const ReflectionProbe* probe = go != nullptr ? go->QueryComponent<ReflectionProbe>() : nullptr)
        if (probe->GetProbeType() == ReflectionProbe::kTypeCube && probe->GetRuntime().managerSlot >= 0)
        {
            probeBounds = worldBounds;
            probeIndex = int16_t(probe->GetRuntime().managerSlot);
            importance = probe->GetImportance();
            return;
        }
    // A terrain anchor samples over the whole terrain, wherever the anchor stands.
    if (const ITerrainManager* terrains = go != nullptr ? GetITerrainManager() : nullptr)
        for (int i = 0; i < go->GetComponentCount(); ++i)
            if (const Terrain* terrain = terrains->ToTerrain(&go->GetComponentAtIndex(i)))
            {
                // The bounds are moved by the anchor's position but neither turned nor scaled: a
                // local centre of (50, 10, 50) with the anchor at (100, 0, 0) gives (150, 10, 50).
                // The first terrain component found decides.
                const AABB local = terrains->GetTerrainLocalBounds(terrain);
                probeBounds = AABB(local.m_Center + GetAnchorPosition(*anchor), local.m_Extent);
                return;
            }
    probeBounds = AABB(GetAnchorPosition(*anchor), worldBounds.m_Extent);
}

Vector3f ReflectionProbeAnchorManager::GetAnchorPosition(const Object& anchor) const
{
    // An anchor that has never been loaded also yields the origin, as its entry starts out with a
    // zero position.
    auto found = m_Anchors.find(anchor.GetInstanceID());
    return found != m_Anchors.end() ? found->second.position : Vector3f(0.0f, 0.0f, 0.0f);
}

bool ReflectionProbeAnchorManager::IsAnchor(const Object& object) const
{
    return m_Anchors.find(object.GetInstanceID()) != m_Anchors.end();
}

int32_t ReflectionProbeAnchorManager::GetReferenceCount(InstanceID anchor) const
{
    auto found = m_Anchors.find(anchor);
    return found != m_Anchors.end() ? int32_t(found->second.references) : 0;
}
