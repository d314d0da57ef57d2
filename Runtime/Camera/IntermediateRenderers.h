#pragma once
// A list of intermediate renderers: draw requests without a component that live for one frame or one
// camera, each with a scene node and its world bounds so that culling treats them like scene renderers.
// The list owns its renderers and destroys them when it is cleared.

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(MemLabelId label) : m_Nodes(label), m_Bounds(label) {}
    ~IntermediateRenderers() { ClearFrom(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Refused with an error while the list is locked (after culling); the caller keeps a refused renderer.
    bool Add(BaseRenderer* renderer);
    // Destroys the renderers from index first on and shrinks the list to first entries.
    void ClearFrom(size_t first);

    void AddLock(int32_t delta) { m_LockCount += delta; }
    bool IsLocked() const { return m_LockCount > 0; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    size_t GetCount() const { return m_Nodes.size(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    int32_t m_LockCount = 0;
};
