#pragma once
// The component side of a drawable: what the renderer scene asks of a renderer that owns a node in it. It
// keeps the renderer's materials and its scene handle, hears when culling starts or stops seeing it, and
// re-evaluates its scene membership when the scene applies a pending addition.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;

class Renderer : public BaseRenderer
{
public:
    explicit Renderer(uint32_t type);

    // -1 exactly while the renderer has no node in the renderer scene.
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }

    // Some camera started seeing the renderer in this frame, or none saw it in the frame after one did.
    virtual void BecameVisible();
    virtual void BecameInvisible();
    // Adds the renderer to the scene when it should be there and is not, or takes it out in the other case.
    virtual void ApplySceneState() = 0;

    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    InstanceID GetMaterial(int32_t index) const override { return m_Materials[size_t(index)].GetInstanceID(); }
    // The index lies below the material count.
    void SetMaterial(InstanceID material, int32_t index) { m_Materials[size_t(index)].SetInstanceID(material); }

protected:
    dynamic_array<PPtr<Material>> m_Materials{kMemRenderer};
    SceneHandle m_SceneHandle = kInvalidSceneHandle;
};
