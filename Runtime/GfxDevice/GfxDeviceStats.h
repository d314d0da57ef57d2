#pragma once
// Frame statistics of a device: what was drawn and uploaded during the frame and how long rendering took.
// Every device keeps one; the recording client and the render-thread worker keep records of the same type.

#include <cstdint>

struct GfxDrawStats
{
    int32_t drawCalls;
    int32_t dynamicBatches;
    int32_t dynamicBatchedMeshes;
    int32_t primitives;
    int32_t batchedPrimitives;
    int32_t vertices;
    int32_t setPassCalls;
    int32_t renderTargetChanges;
    int32_t vertexUploads;
    int32_t indexUploads;
    int64_t vertexUploadBytes;
    int64_t indexUploadBytes;
    int64_t dynamicBatchingTicks;
    // Draw calls counted once per call, whatever its number of ranges.
    int32_t batches;
    // Copies of the current target into render textures.
    int32_t grabIntoRenderTextures;
};

class GfxDeviceStats
{
public:
    GfxDeviceStats() { ResetFrameStats(); }

    void ResetFrameStats() { m_Draw = GfxDrawStats(); }
    void BeginFrameStats();
    void EndFrameStats();
    // Saved counters and times come back on restore; the frame flag and start time stay.
    void SaveDrawStats();
    void RestoreDrawStats();
    void RecordSetPass() { ++m_Draw.setPassCalls; }
    // The render thread's own frame: its time accumulates without the time it spent waiting for commands.
    void BeginRenderThreadFrame();
    void EndRenderThreadFrame(double idleSeconds);
    // The recording client takes the time its thread waited for ring space out of its render time.
    void SubtractRenderTime(float seconds) { m_RenderTime -= seconds; }

    GfxDrawStats& GetDrawStats() { return m_Draw; }
    const GfxDrawStats& GetDrawStats() const { return m_Draw; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    float GetRenderTime() const { return m_RenderTime; }
    float GetRenderThreadTime() const { return m_RenderThreadTime; }
    // Accumulated only by the render thread's own helpers.
    float& RenderThreadTime() { return m_RenderThreadTime; }
    // Estimated bytes of the render textures whose surfaces exist; kept across frames.
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    // Bytes of the buffers the device holds; kept across frames.
    void ChangeBufferBytes(int64_t delta) { m_BufferBytes += delta; }
    int64_t GetBufferBytes() const { return m_BufferBytes; }

private:
    GfxDrawStats m_Draw;
    GfxDrawStats m_SavedDraw = GfxDrawStats();
    bool m_InsideFrame = false;
    double m_FrameStartTime = 0.0;
    float m_RenderTime = 0.0f;
    float m_RenderThreadTime = 0.0f;
    float m_SavedRenderTime = 0.0f;
    float m_SavedRenderThreadTime = 0.0f;
    int64_t m_RenderTextureBytes = 0;
    int64_t m_BufferBytes = 0;
};
