#pragma once
// The render-node fills and draw callbacks of sprite renderers. Jobs fill the nodes of sprites whose data is
// ready and leave the rest to the main thread, which prepares them and fills them the same way.
//
// The draw callbacks: Outside instancing a sprite draws from CPU-written dynamic
// geometry: alone in local space (the loop has set its world matrix), or merged with the sprites after it in
// world space. The renderer colour goes into the vertices and the flips into the positions, so
// "_RendererColor" and "_Flip" are set neutral for these draws.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PageAllocatorBlock;
class RenderNodeQueue;
class SharedMeshData;
class SpriteRenderer;
class VertexData;
struct ProbeSamplingContext;
struct RenderNode;
struct RenderNodeBatch;
struct RenderNodeQueuePrepareContext;

// The fills of renderer type 3: registered at start-up, cleared at shutdown.
void RegisterSpriteRenderNodeCallbacks(bool registered);
void PrepareSpriteRenderNodesJob(RenderNodeQueuePrepareContext& context);
void PrepareSpriteRenderNodesMainThread(RenderNodeQueuePrepareContext& context);
// One node of a prepared renderer: the common renderer data, the sprite node data from the page block, the
// callbacks. With `sortPointBounds` a renderer sorted by its pivot gets bounds around the pivot. False (and
// nothing held) when the renderer gets no node.
bool FillSpriteRenderNode(SpriteRenderer& renderer, RenderNode& node, PageAllocatorBlock& allocator, float lodFade,
                          const ProbeSamplingContext* lighting, bool inJob, bool sortPointBounds);
// The draw-mode box moved to the pivot (1 - pivot on a flipped axis) and grown to hold the whole box.
AABB ComputeSpritePivotBounds(const AABB& box, const Vector2f& pivot, bool flipX, bool flipY);
void ReleaseSpriteRenderNodeData(RenderNodeQueue& queue, uint32_t nodeIndex);

// Where a sprite's vertices go in the dynamic buffer: the source channels (without skinning) plus those the
// pass requires that the geometry lacks.
struct SpriteVertexLayout
{
    // Flags of the vertex transform (colour excluded).
    uint64_t flags = 0;
    uint32_t stride = 0;
    // Channels the written vertices have.
    uint32_t channelMask = 0;
    // Bytes of the source's non-position block copied as they are, and where it starts.
    uint32_t extraOffset = 0;
    uint32_t extraSize = 0;
};

// False when the geometry's layout cannot be written (positions not leading stream 0 as three floats, several
// streams, an odd-sized block).
bool ComputeSpriteVertexLayout(const VertexData& vertices, uint32_t requiredChannels, SpriteVertexLayout& out);

// How a run of batched sprites is split: draws of at most 88 geometry jobs and fewer than 32000 indices,
// jobs of at most 64 nodes that close once their indices reach the budget.
struct SpriteBatchJobPlan
{
    uint32_t firstNode;
    uint32_t nodeCount;
    // In the draw's vertices.
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t indexCount;
};
struct SpriteBatchDrawPlan
{
    uint32_t firstNode;
    uint32_t nodeCount;
    uint32_t firstJob;
    uint32_t jobCount;
    uint32_t vertexTotal;
    uint32_t indexTotal;
};
// 32000 / workers (at least 1), never below 4000.
uint32_t GetSpriteBatchIndexBudget(int32_t workerCount);
void PlanSpriteBatchDraws(const uint32_t* vertexCounts, const uint32_t* indexCounts, size_t count,
                          uint32_t indexBudget, dynamic_array<SpriteBatchDrawPlan>& draws,
                          dynamic_array<SpriteBatchJobPlan>& jobs);

// Whether a sprite's geometry gets a node: one sub-mesh with indices (else a warning, each time it is asked)
// and some vertices (else silently none).
bool CheckSpriteNodeGeometry(const SharedMeshData& geometry, int32_t rendererID);

void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
void DrawSpriteNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
