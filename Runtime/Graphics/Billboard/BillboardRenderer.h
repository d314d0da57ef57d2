#pragma once
// The component that places a billboard asset in the scene. Its world matrix carries no rotation: the update
// keeps the world position, the scale in x and y (z takes x) and the yaw, which the vertex shader uses to turn
// the billboard to the camera and to pick its image. Without an asset, or with an asset without material, the
// renderer makes no render node.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Graphics/Mesh/AssetUser.h"
#include "Runtime/Graphics/Renderer.h"

class BillboardAsset;

class BillboardRenderer : public Renderer, public AssetUser
{
    ZORVA_DECLARE_OBJECT(BillboardRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BillboardRenderer(MemLabelId label, ObjectCreationMode mode);
    ~BillboardRenderer() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the asset's users first.
    void MainThreadCleanup() override;

    BillboardAsset* GetBillboard() const;
    // Attaches at once, as loading does.
    void SetBillboard(BillboardAsset* asset);
    BillboardAsset* GetAttachedAsset() const { return m_Attached; }

    // One material, the asset's, when the asset has one.
    int32_t GetMaterialCount() const override;
    InstanceID GetMaterial(int32_t index) const override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    void OnAssetDeleted() override;
    void OnAssetBoundsChanged() override;

    // The renderer-update pass: scale and yaw from the world matrix, a world matrix without rotation, bounds.
    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed = 0,
                             uint64_t systemBit = 0);
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    float GetAngle() const { return m_Angle; }

private:
    void AttachAsset();
    void UpdateLocalBounds();

    PPtr<BillboardAsset> m_Billboard;
    BillboardAsset* m_Attached = nullptr;
    IntrusiveListNode<AssetUser> m_UserNode;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Angle = 0.0f;
    float m_Fourth = 0.0f;
};
