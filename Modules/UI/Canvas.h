#pragma once
// The behaviour at the top of every UI hierarchy. A root canvas decides how its subtree reaches the screen
// (overlay on a display, in front of a camera, or in the world), drives its rect transform to match, and
// owns the instruction list its renderers write into. A nested canvas either shares its parent's sorting
// (one placeholder instruction in the parent's list, drawn at that point) or overrides sorting and is
// ordered by the canvas manager like a root.

#include <cstdint>
#include <vector>

#include "Modules/UI/UIStructs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
class Transform;

namespace UI
{
class RectTransform;
class CanvasBatchIntermediateRenderer;

enum CanvasRenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};

class Canvas : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Canvas, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Canvas(MemLabelId label, ObjectCreationMode mode);
    ~Canvas() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void PrepareDestroy() override;
    void Deactivate(int operation) override;

    // Hierarchy.
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas& GetRootCanvas();
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    // The root's mode, except that mode 1 without a resolving camera counts as overlay.
    int32_t GetRenderMode();
    int32_t GetOwnRenderMode() const { return m_RenderMode; }
    Camera* GetCamera() const;
    Canvas& GetSortingRoot();
    bool IsAddedToManager() const { return IsActiveAndEnabled(); }
    bool IsBeingDeactivated() const { return m_BeingDeactivated; }

    // The natives of the script-side canvas.
    void SetRenderMode(int32_t mode);
    void SetCamera(Camera* camera);
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float factor);
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect();
    void SetPixelPerfect(bool pixelPerfect);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int32_t GetSortingOrder() { return GetSortingRoot().m_SortingOrder; }
    int16_t GetOwnSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int32_t order);
    int32_t GetSortingLayerID() { return GetSortingRoot().m_SortingLayerID; }
    void SetSortingLayerID(int32_t id);
    int32_t GetTargetDisplay() { return GetRootCanvas().m_TargetDisplay; }
    int32_t GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
    void SetAdditionalShaderChannels(int32_t flags);
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    int32_t GetRenderOrder();

    // Per frame.
    static void UpdateBatches(Canvas& canvas, bool updateRectTransform);
    static void UpdateCanvasRectTransform(Canvas& canvas, bool place);
    void PlaceInFrontOfCamera();
    Matrix4x4f GetOverlayMatrix();
    void SetupOverlayMatrices();
    void WaitForBatchJobs();
    void RenderOverlay();
    void EmitGeometryForCamera(Camera* camera, uint16_t& counter, bool forced);
    const CanvasBounds& GetCanvasBounds();
    float GetGroupAlpha();
    int32_t GetBucketCellSize();
    Matrix4x4f GetWorldMatrix();

    CanvasRenderData& GetRenderData() { return m_RenderData; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetPlaceholderOrder() const { return m_PlaceholderOrder; }
    bool BatchUsesClipRect(const CanvasBatch& batch) const;
    // Drops every batch renderer made from this canvas.
    void ReleaseBatchRenderers();
    void LinkBatchRenderer(CanvasBatchIntermediateRenderer& renderer);
    void UnlinkBatchRenderer(CanvasBatchIntermediateRenderer& renderer);
    // Releases the batch data and asks for a full rebuild.
    virtual void ReleaseBatches();

    void UpdateParentCanvas();
    void OnCanvasHierarchyChanged();
    // Collection of the render instructions (when the hierarchy changed).
    void CollectRenderInstructions();
    void MarkBoundsDirtyUpward();

    static bool NestedCanvasLess(Canvas* a, Canvas* b);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void CollectRenderers(Transform& transform, int32_t& counter);
    void AssignAbsoluteDepths(int32_t& counter);
    void AddNestedCanvas(Canvas& child);
    void RemoveNestedCanvas(Canvas& child);
    void ResetListMatrix();
    void RefreshMovedCanvases();
    void OnOverrideSortingChanged();
    void BroadcastHierarchyChanged();
    void DrawBatchOverlay(const CanvasBatch& batch);
    void CreateBatchRenderer(const CanvasBatch& batch, const Matrix4x4f& matrix, int32_t layer, Camera* camera,
                             uint16_t batchNumber);
    void RecomputeSortingLayerValue();
    void RegisterTransformInterest(bool on);

    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    CanvasRenderData m_RenderData;
    CanvasBatchData m_BatchData;
    Canvas* m_ParentCanvas;
    float m_PlaceholderOrder;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;
    bool m_OverrideSorting;
    CanvasBounds m_Bounds;
    bool m_BoundsDirty;
    float m_SortingBucketNormalizedSize;
    bool m_BeingDeactivated;
    int32_t m_AdditionalShaderChannelsFlag;
    float m_PreviousPlaneDistance;
    bool m_PreviousPixelPerfect;
    bool m_PreviousOverrideSorting;
    float m_PreviousBucketSize;
    int16_t m_SortingLayerValue;
    std::vector<Canvas*> m_NestedCanvases;
    std::vector<CanvasBatchIntermediateRenderer*> m_BatchRenderers;
};

// The world-space camera render mode check used by several places.
inline bool IsScreenSpace(int32_t mode)
{
    return mode != kRenderModeWorldSpace;
}
} // namespace UI
