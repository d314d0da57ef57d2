#pragma once
// A fading ribbon behind a moving transform. While its transform moves the trail records world points
// stamped with the time, drops those older than "m_Time" and draws the rest, newest first from the
// transform's current position, through the line renderers' geometry jobs, node fills and draw operations.
// Points recorded while not emitting are kept at zero width. With "m_Autodestruct" the game object goes once
// every point has expired.

#include "Runtime/Graphics/LineRenderer.h"

class TrailRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(TrailRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    // Only the parameters are repaired.
    void CheckConsistency() override;
    // Creation defaults after the renderer's reset.
    void Reset() override;
    void AddProbeAnchorReference() override;
    void RemoveProbeAnchorReference() override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    void AddPoint(const Vector3f& position, float time);
    // Only farther than the minimum vertex distance from the newest point.
    void AddPointIfFar(const Vector3f& position, float time);
    // Drops expired points; from rendering, a trail left without points may destroy its game object.
    void RemoveOldPoints(bool fromRendering, float now);
    void Clear();
    // p = points + 1 (the head); nothing without points.
    void GetVertexCounts(int32_t& positions, uint32_t& vertices) const;

    int32_t GetPointCount() const { return m_PointCount; }
    // Newest first; index below the point count.
    const TrailPoint& GetPoint(int32_t fromNewest) const;
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool on) { m_Autodestruct = on; }
    bool GetEmitting() const { return m_Emitting; }
    void SetEmitting(bool on) { m_Emitting = on; }
    float GetStartWidth() const;
    void SetStartWidth(float width);
    float GetEndWidth() const;
    void SetEndWidth(float width);
    float GetWidthMultiplier() const;
    void SetWidthMultiplier(float value);
    const LineParameters& GetParameters() const { return *m_Parameters; }
    LineParameters& GetWritableParameters();
    const LineDrawRecord& GetDrawRecord() const { return m_DrawRecord; }

    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed,
                             uint64_t systemBit);

    static void PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count, const WillRenderCameraInfo& camera);
    static void PrepareMainThread(RenderNodeQueuePrepareContext& context);
    static void PrepareJob(RenderNodeQueuePrepareContext& context);
    static int32_t GetAddPointSystem();

private:
    void RecomputePointsBox();
    void ExtendPointsBox(const Vector3f& point);

    bool m_BoundsDirty = true;
    bool m_Armed = false;
    SharedLineArray<TrailPoint>* m_Points;
    int32_t m_Newest = 0;
    int32_t m_Oldest = 0;
    int32_t m_PointCount = 0;
    Vector3f m_BoxMin;
    Vector3f m_BoxMax;
    LineParameters* m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    bool m_Emitting = true;
    LineDrawRecord m_DrawRecord;
};
