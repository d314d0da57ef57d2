#pragma once
// The job chain of one canvas: gather (render instructions to batch instructions, one per drawable slot),
// depth sort on a spatial grid, batch generation (runs of one material into batches, runs of one texture
// and clip state into draws) and the geometry job writing canvas-space vertices and rebased 16-bit indices
// into the canvas's device buffers. The pure steps are callable inline for tests and baselines.

#include <cstdint>

#include "Modules/UI/UIStructs.h"

namespace UI
{
void BuildBatchInstruction(BatchInstruction& out, const RenderInstruction& ri, int slot, bool notWorldSpace);
// Reasons two batch instructions cannot share a draw (0 when they can).
int32_t BatchBreakReason(const BatchInstruction& a, const BatchInstruction& b);
// Gathers every instruction inline into `out` (room for 8 per instruction); returns the count kept.
int32_t GatherInstructions(const RenderInstruction* instructions, int32_t count, bool notWorldSpace,
                           BatchInstruction* out, CanvasJobData& data);
// The sort bucket for the gathered bounds.
int32_t ComputeSortBucket(const CanvasJobData& data, float normalizedSize, int32_t rectBucketSize);
void SortBatchInstructions(const BatchInstruction* instructions, int32_t count, BatchInstruction* out,
                           int32_t bucket);
// Fills batches, draws, draws used and bounds of the batch data and one item per sorted instruction.
void GenerateBatches(CanvasBatchData& batchData, const BatchInstruction* sorted, BatchItem* items, int32_t count,
                     bool linear);
// Writes every valid item; releases every valid item's mesh reference.
void WriteBatchGeometry(const BatchItem* items, int32_t count, uint8_t* vertices, uint16_t* indices,
                        int32_t shaderChannels, bool linear);

// Makes the canvas buffers exist and large enough.
void PrepareCanvasBuffers(CanvasBatchData& batchData, uint32_t vertexCount, uint32_t indexCount,
                          int32_t shaderChannels);
// Resets the batch data and starts the chain; without instructions, vertices or indices no job runs.
void ScheduleBatchJobs(CanvasBatchData& batchData, int32_t instructionCount, const RenderInstruction* instructions,
                       uint32_t vertexCount, uint32_t indexCount, const CanvasJobSettings& settings);

// Shader property names of the canvas draws, set up at module start.
struct CanvasShaderProperties
{
    int32_t mainTex;
    int32_t alphaTex;
    int32_t mainTexTexelSize;
    int32_t textureSampleAdd;
    int32_t useClipRect;
    int32_t clipRect;
};
void InitializeCanvasShaderProperties();
const CanvasShaderProperties& GetCanvasShaderProperties();
} // namespace UI
