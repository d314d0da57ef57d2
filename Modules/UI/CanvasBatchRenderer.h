#pragma once
// Screen-space-camera and world-space canvases reach the screen as one intermediate renderer per batch in
// their camera's per-frame renderers: the camera's render loop culls and sorts it with its other
// transparent geometry and draws it through a render node whose draw callback draws the batch's ranges
// from the canvas buffers. The renderers come from the pool "CanvasBatchIntermediateRenderer".

#include <cstdint>

#include "Modules/UI/UIStructs.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Material;

namespace UI
{
class Canvas;

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    struct Draw
    {
        DrawRange range;
        ShaderPropertySheet* sheet;
    };

    CanvasBatchIntermediateRenderer(Canvas* canvas, CanvasBuffers* buffers, int32_t channelMask,
                                    const Matrix4x4f& matrix, uint16_t batchNumber, const AABB& localBounds,
                                    int32_t material, int32_t layer, bool usesClip);
    ~CanvasBatchIntermediateRenderer() override;
    // Blocks go back to the pool.
    static void operator delete(void* block);

    void AddDraw(const DrawRange& range, ShaderPropertySheet* sheet);
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // Drops the canvas link, the buffers and the sheets (the canvas going away calls it too).
    void ReleaseReferences();

    uint16_t GetBatchNumber() const { return m_BatchNumber; }
    bool GetUsesClip() const { return m_UsesClip; }
    const dynamic_array<Draw>& GetDraws() const { return m_Draws; }
    CanvasBuffers* GetBuffers() const { return m_Buffers; }

    static void DrawCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMesh);
    static void CleanupCallback(RenderNodeQueue& queue, uint32_t nodeIndex);

private:
    Canvas* m_Canvas;
    CanvasBuffers* m_Buffers;
    int32_t m_ChannelMask;
    uint16_t m_BatchNumber;
    bool m_UsesClip;
    dynamic_array<Draw> m_Draws;
};

// Takes a block from the pool and builds a renderer; hands it to the camera's intermediate renderers.
CanvasBatchIntermediateRenderer* CreateCanvasBatchRenderer(Canvas* canvas, CanvasBuffers* buffers, int32_t channelMask,
                                                           const Matrix4x4f& matrix, uint16_t batchNumber,
                                                           const AABB& localBounds, int32_t material, int32_t layer,
                                                           Camera* camera, bool usesClip);
void InitializeCanvasBatchRendererPool();
void CleanupCanvasBatchRendererPool();

// The sorting value of a camera canvas's batch renderers.
uint64_t ComputeCanvasSortingData(int32_t sortingLayerValue, int16_t sortingOrder);

// The built-in canvas materials, made on first request.
Material* GetDefaultUIMaterial();
Material* GetETC1SupportedCanvasMaterial();
void ForgetDefaultUIMaterials();

// Switches the material's clip keyword "ZORVA_UI_CLIP_RECT" to what a batch wants for the time of one draw,
// so a shared material keeps its own state.
class ClipKeywordScope
{
public:
    ClipKeywordScope(Material& material, bool wanted);
    ~ClipKeywordScope();
    ClipKeywordScope(const ClipKeywordScope&) = delete;
    ClipKeywordScope& operator=(const ClipKeywordScope&) = delete;

private:
    Material& m_Material;
    bool m_Was;
    bool m_Changed;
};
} // namespace UI
