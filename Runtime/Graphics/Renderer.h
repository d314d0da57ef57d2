#pragma once
// The component base of everything drawable on a game object. A Renderer is a Component and, as its second
// base, a BaseRenderer, through which culling and the render-node queue see it. It owns its materials (one
// per sub-mesh), optional property sheets per material slot, its sorting layer and order, its probe anchor
// and light-probe override, and the serialized values of the renderer data block. It sits in the renderer
// scene exactly while it is enabled, system-enabled and its game object is active in the hierarchy.
//
// Abstract: only the derived renderers are made, each passing its renderer type number.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class LODGroup;
class Material;
class MessageIdentifier;
class Transform;

// Sent to the game object when some camera starts or stops seeing one of its renderers.
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;

class Renderer : public Component, public BaseRenderer
{
    ZORVA_DECLARE_OBJECT(Renderer, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Renderer(uint32_t type, MemLabelId label, ObjectCreationMode mode);
    // Releases the renderer-wide sheet and every per-material sheet.
    ~Renderer() override;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // ---- Object and component operations
    // Leaves the LOD group.
    virtual void MainThreadCleanup();
    void PrepareDestroy() override;
    // Scene registration and sorting, then the probe-anchor reference moved to the loaded anchor.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The game object left the active hierarchy.
    void Deactivate(int operation) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;
    bool GetSystemEnabled() const { return m_SystemEnabled != 0; }
    void SetSystemEnabled(bool enabled);

    // ---- Scene registration (the renderer scene calls these)
    // -1 exactly while the renderer has no node in the renderer scene.
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    // Registration brought up to date, then sorting, then the shadow and occludee bits copied to the node.
    virtual void ApplySceneState();
    // Registered renderers leave the scene; an unregistered one is only taken off the pending additions.
    virtual void RemoveFromScene();
    // Some camera started seeing the renderer in this frame, or none saw it in the frame after one did.
    virtual void BecameVisible();
    virtual void BecameInvisible();
    virtual void AddProbeAnchorReference();
    virtual void RemoveProbeAnchorReference();
    void OnLayersChanged();

    // ---- Render nodes
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // One sheet reference per material slot, falling back to the renderer-wide sheet.
    bool FlattenCustomPropertiesPerMaterial(PageAllocatorBlock& allocator, RenderNode& node) const;
    // The node data a renderer type fills the same way whatever it draws, from the basic data to the shared
    // materials: custom properties (per material or renderer-wide), LOD mask, instance ID, cleared probes. False
    // when one cannot be flattened; the node's references are then released.
    bool FlattenCommonNodeData(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, bool inJob);
    // 0 without a LOD group; else bit i for every level i of the group that lists this renderer. Kept here
    // rather than searched in the group's levels at every fill: the group rewrites it whenever its levels change.
    uint8_t GetLODMask() const { return m_LODMask; }
    void GetLODInfo(int32_t& index, uint8_t& mask) const;
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    // Takes the mask from the group's levels.
    void SetLODGroup(LODGroup* group);
    // The group's own registration, which knows the mask already.
    void SetLODGroup(LODGroup* group, uint8_t mask)
    {
        m_LODGroup = group;
        m_LODMask = group != nullptr ? mask : 0;
    }

    // ---- Materials
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    InstanceID GetMaterial(int32_t index) const override { return m_Materials[size_t(index)].GetInstanceID(); }
    // The index lies below the material count (callers size the list first). Another material in a slot changes
    // the light the renderer bounces in real-time GI.
    virtual void SetMaterial(InstanceID material, int32_t index);
    void SetMaterialCount(int32_t count);
    // A material that belongs to this renderer alone, stored in the slot (the list grows to index + 1).
    Material* GetMaterialInstance(int32_t index, bool quiet);
    // Sheets per material slot; empty when only the renderer-wide sheet is used. Takes a reference on each.
    void SetCustomPropertiesPerMaterial(ShaderPropertySheet* const* sheets, int32_t count);
    ShaderPropertySheet* GetCustomPropertiesOfMaterial(int32_t index) const;
    size_t GetPerMaterialPropertyCount() const { return m_PerMaterialProperties.size(); }

    // ---- Custom properties
    ShaderPropertySheet* GetWritableCustomProperties();
    // A sheet with the same content hash changes nothing; null clears. Renderers that keep values of their own
    // in the sheet put them back.
    virtual void SetCustomProperties(ShaderPropertySheet* sheet);
    void ClearCustomProperties();

    // ---- Sorting
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const;
    core::string GetSortingLayerName() const;
    void SetSortingLayerName(const core::string& name);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int32_t GetSerializedSortingLayerID() const { return m_SortingLayerID; }
    // The packed key from layer and order; a renderer in a sorting group has that group re-sorted.
    virtual void UpdateSortingOrderAndGroup();
    static uint32_t PackSortingKey(int16_t layer, int16_t order);
    // The layer value of a sorting layer's unique ID; false (with the error, on `context`) for an unknown ID.
    static bool SortingLayerValueFromID(int32_t id, InstanceID context, int16_t& value);

    // ---- Other settings
    void SetShadowCastingMode(uint32_t mode);
    bool GetReceiveShadows() const { return (m_RendererData.flags & kRendererReceiveShadows) != 0; }
    void SetReceiveShadows(bool receive);
    uint32_t GetMotionVectorGenerationMode() const
    {
        return (m_RendererData.flags & kRendererMotionVectorMask) >> kRendererMotionVectorShift;
    }
    void SetMotionVectorGenerationMode(uint32_t mode);
    void SetLightProbeUsage(uint32_t usage);
    uint32_t GetReflectionProbeUsage() const
    {
        return (m_RendererData.flags & kRendererReflectionProbeUsageMask) >> kRendererReflectionProbeUsageShift;
    }
    void SetReflectionProbeUsage(uint32_t usage);
    bool GetDynamicOccludee() const { return (m_RendererData.flags & kRendererDynamicOccludee) != 0; }
    InstanceID GetProbeAnchor() const { return m_ProbeAnchor.GetInstanceID(); }
    void SetProbeAnchor(InstanceID anchor);
    InstanceID GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride.GetInstanceID(); }
    void SetLightProbeVolumeOverride(InstanceID gameObject) { m_LightProbeVolumeOverride.SetInstanceID(gameObject); }
    InstanceID GetStaticBatchRoot() const { return m_StaticBatchRoot.GetInstanceID(); }
    void SetStaticBatchRoot(InstanceID root) { m_StaticBatchRoot.SetInstanceID(root); }
    void SetStaticBatchInfo(uint16_t first, uint16_t count);
    void ClearStaticBatchInfo();
    int32_t& GetLightProbeLookupHint() { return m_LightProbeHint; }

    // ---- Transform and bounds
    // When registered, the renderer-update systems recompute matrices and bounds before their next use.
    void SetTransformDirty();
    void UpdateTransformInfo();
    const TransformInfo& GetUpdatedTransformInfo();
    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    // A static-batched renderer draws in its batch root's space (or the identity transform's).
    Transform& GetRenderingTransform() const;
    Matrix4x4f GetRenderingMatrix() const;
    int32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }
    void SetLastUpdateFrame(int32_t frame) { m_LastUpdateFrame = frame; }

    // ---- Class data
    static Transform* GetIdentityTransform();
    // How many of the game object's renderers are in the renderer scene.
    static int32_t GetSceneRendererCount(InstanceID gameObject);
    static int32_t GetParentHierarchySystem();

protected:
    friend class TextureStreamingManager;
    // Adds to or leaves the scene as enabled, system-enabled and active say.
    void UpdateSceneRegistration();
    void AddToScene();
    void RemoveFromRendererScene();
    // Node flag bit 28: the game object handles "OnWillRenderObject".
    bool WantsWillRenderObject() const;
    // The renderer's colours changed (a material or its own properties): a renderer lit by real-time GI has its
    // GI system's albedo drawn again.
    void RequestRealtimeGIAlbedoUpdate();

    dynamic_array<PPtr<Material>> m_Materials;
    SceneHandle m_SceneHandle = kInvalidSceneHandle;
    dynamic_array<ShaderPropertySheet*> m_PerMaterialProperties;
    PPtr<Transform> m_StaticBatchRoot;
    int32_t m_LightProbeHint = -1;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<Transform> m_PreviousProbeAnchor;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    LODGroup* m_LODGroup = nullptr;
    int32_t m_TextureStreamingIndex = -1;
    uint8_t m_Enabled = 1;
    uint8_t m_SystemEnabled = 1;
    uint8_t m_LODMask = 0;
    int32_t m_LastUpdateFrame = -1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};
