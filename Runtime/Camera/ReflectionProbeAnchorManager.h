#pragma once
// The world positions of the transforms that renderers name as their probe anchor, reference counted, so
// that render-node preparation samples probes at the anchor without touching transforms. Main thread, except
// GetProbeData and GetAnchorPosition, which preparation jobs call after Update has run.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class Object;

class ReflectionProbeAnchorManager
{
public:
    explicit ReflectionProbeAnchorManager(MemLabelId label);

    // ID 0 does nothing. An anchor whose transform is not loaded waits as pending until Update finds it.
    void AddReference(InstanceID anchor);
    void RemoveReference(InstanceID anchor);
    // Finds pending anchors that were loaded meanwhile and refreshes every anchor's world position.
    void Update();

    // Without an anchor the probe bounds are the world bounds; an anchor with a cube probe that holds a manager
    // slot gives that slot and the probe's importance with the world bounds; any other anchor centres the
    // bounds at its position, index and importance -1.
    void GetProbeData(const Object* anchor, const AABB& worldBounds, AABB& probeBounds, int16_t& probeIndex,
                      int16_t& importance) const;
    // The stored position; the origin for an object that is not an anchor.
    Vector3f GetAnchorPosition(const Object& anchor) const;
    bool IsAnchor(const Object& object) const;
    int32_t GetReferenceCount(InstanceID anchor) const;

private:
    struct Anchor
    {
        bool pending;
        uint32_t references;
        Vector3f position;
    };
    // Reads the transform's position; false while it is not loaded.
    static bool ReadPosition(InstanceID anchor, Vector3f& position);

    core::hash_set<InstanceID> m_Pending;
    core::hash_map<InstanceID, Anchor> m_Anchors;
};

ReflectionProbeAnchorManager& GetReflectionProbeAnchorManager();
