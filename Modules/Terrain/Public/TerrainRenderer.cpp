/*
 * Draws a terrain as a quadtree of patches. A frame runs in three steps: SelectLevelOfDetail marks
 * nodes as leaf, split or not drawn; EnforceNeighborConstraint splits leaves that are too coarse
 * beside finer ones; BuildRenderers turns the leaves into renderers or instance lists. The second
 * step reads and changes adjoining terrains and the third reads them, so each step should be
 * finished on all connected terrains before the next begins. Vertex and index buffers are made
 * late, when a patch becomes a render node, and `previousState` tells which buffers an earlier
 * build left behind.
 */
#include "Modules/Terrain/Public/TerrainRenderer.h"

#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// Shared by all patch renderers: Create takes blocks from it and operator delete gives them back.
MemoryPool* s_NodeRendererPool = nullptr;

// The three channels that UpdatePatchBuffers has the heightmap fill for each vertex.
constexpr uint32_t kPatchChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);
// Vertex blocks up to this size are built on the stack.
constexpr size_t kStackVertexBlock = 1968;

// What a render node keeps of a patch.
struct PatchNodeData
{
    // Copied out of the tree node, so DrawCallback does not depend on the node's later state.
    // ReleaseVertexBuffer puts buffers in a pool instead of deleting them, which keeps these
    // pointers usable after the node has let go of its buffer.
    MeshVertexFormat* format;
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t stride;
    uint32_t indexCount;
};

// Adds up, per axis, how far the point lies beyond the box. With a half extent of 8, a point 11
// from the centre along one axis gives 3 * 3 = 9. A point inside the box gives 0.
float SquaredDistanceToBox(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = std::max(std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
        sum += d * d;
    }
    return sum;
}

Matrix4x4f Translation(const Vector3f& position)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(position);
    return matrix;
}
} // namespace

// ---- QuadTreeNodeRenderer ---------------------------------------------------------------------------------

QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create(TerrainRenderer* owner, QuadTreeNode* node, int reflectionProbeUsage,
                                                   InstanceID probeAnchor)
{
    void* block = AllocateRendererBlock(s_NodeRendererPool, sizeof(QuadTreeNodeRenderer), 32 * 1024);
    if (block == nullptr)
        return nullptr;
    // Built in place in a pool block. A plain delete runs the destructor and then the class's own
    // operator delete, which returns the block to the same pool.
    QuadTreeNodeRenderer* renderer = new (block) QuadTreeNodeRenderer(owner, node, probeAnchor);
    uint32_t& flags = renderer->m_RendererData.flags;
    // The usage is shifted and masked into its own bits, so a value that is too large cannot spill
    // into the other renderer flags.
    flags = (flags & ~kRendererReflectionProbeUsageMask) |
            ((uint32_t(reflectionProbeUsage) << kRendererReflectionProbeUsageShift) & kRendererReflectionProbeUsageMask);
    return renderer;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    FreeRendererBlock(s_NodeRendererPool, block);
}

// Renderers live in blocks of this pool, so they have to be deleted before it is destroyed.
void QuadTreeNodeRenderer::CleanupPool()
{
    DestroyRendererPool(s_NodeRendererPool);
}

// Patch buffers are brought up to date here, so a leaf that never becomes a render node costs no
// buffer. This happens before the base class adds its node, so that a patch without buffers leaves
// the queue unchanged.
uint32_t QuadTreeNodeRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_Owner == nullptr || m_Node == nullptr)
        return kRenderNodeNone;
    m_Owner->UpdatePatchBuffers(*m_Node);
    MeshVertexFormat* format = m_Owner->GetVertexFormat();
    if (m_Node->vertexBuffer == nullptr || m_Node->indexBuffer == nullptr || format == nullptr)
        return kRenderNodeNone;
    const uint32_t index = IntermediateRenderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    const uint32_t probeUsage = m_RendererData.flags & kRendererReflectionProbeUsageMask;
    // The usage bits are added to the node's flags and the probe data is worked out from the
    // anchor. With a usage of 0 both are skipped.
    if (probeUsage != 0)
    {
        node.rendererData.flags |= probeUsage;
        int32_t hint = -1;
        FlattenProbeData(m_ProbeAnchor, hint, -1, info.lighting, node);
    }
    // Indices are 16 bits wide, so the index count stored here is half the buffer's size: 1536
    // bytes are 768 indices. If the allocation fails, the base class has already filled the node,
    // so its references are released before the patch is given up.
    auto* data = static_cast<PatchNodeData*>(info.allocator->Allocate(sizeof(PatchNodeData)));
    if (data == nullptr)
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    *data = PatchNodeData{format, m_Node->vertexBuffer, m_Node->indexBuffer, m_Owner->m_VertexStride,
                          m_Node->indexBuffer->GetDesc().size / 2};
    node.perTypeData = data;
    node.draw = &DrawCallback;
    return index;
}

void QuadTreeNodeRenderer::DrawCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t)
{
    const auto* data = static_cast<const PatchNodeData*>(queue.GetNode(nodeIndex).perTypeData);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The declaration is fetched per draw because it depends on the channels asked for, while the
    // vertex data keeps one layout.
    VertexDeclaration* declaration = data->format->GetVertexDeclaration(device, channels);
    GfxBuffer* streams[1] = {data->vertexBuffer};
    const uint32_t strides[1] = {data->stride};
    const DrawRange range = {0, 0, data->indexCount, 0, 0, uint32_t(TerrainRenderer::kPatchVertexCount), 0};
    device.DrawBuffers(data->indexBuffer, 2, streams, strides, 1, &range, 1, declaration);
}

// ---- TerrainRenderer --------------------------------------------------------------------------------------

TerrainRenderer::TerrainRenderer(InstanceID terrainData, const Vector3f& position)
    : m_Nodes(kMemTerrain), m_TerrainData(terrainData), m_VertexBufferPool(kMemTerrain), m_Position(position)
{
    // The layout and stride are fixed here for the renderer's lifetime; buffer sizes and channel
    // offsets are derived from them later.
    m_VertexStride = MakeDefaultPackedChannelLayout(m_VertexLayout, kPatchChannels, 0);
    m_Tile.positionY = position.y;
    BuildTree();
}

// Vertex buffers are moved to the pool first, then DeleteBuffers deletes the pool together with
// the index buffers. Nodes merely share the index buffers, so those are not released per node.
TerrainRenderer::~TerrainRenderer()
{
    for (QuadTreeNode& node : m_Nodes)
        if (node.vertexBuffer != nullptr)
            ReleaseVertexBuffer(node);
    DeleteBuffers();
}

// Looks the terrain data up by instance ID at each call instead of keeping a pointer, so callers
// have to handle null when the data is gone.
const Heightmap* TerrainRenderer::GetHeightmap() const
{
    const TerrainData* data = PPtr<TerrainData>::FromInstanceID(m_TerrainData);
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// Levels are stored one after another, finest first. With m_Levels = 2, level 0 takes the indices
// 0 to 15, level 1 takes 16 to 19 and the root is 20; node (1, 0) of level 1 is 16 + 1 = 17. The
// root is therefore the last element, which is why m_Nodes.back() is used for it.
int TerrainRenderer::NodeIndex(int x, int y, int level) const
{
    int offset = 0;
    for (int l = 0; l < level; ++l)
        offset += 1 << (2 * (m_Levels - l));
    return offset + x + y * (1 << (m_Levels - level));
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    // Returning null for anything outside the tree lets GetParent and GetChild skip their own
    // checks: the root's parent and the children of level 0 fail the level test.
    if (level < 0 || level > m_Levels || m_Nodes.empty())
        return nullptr;
    const int grid = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= grid || y >= grid)
        return nullptr;
    return &m_Nodes[NodeIndex(x, y, level)];
}

const QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level) const
{
    return const_cast<TerrainRenderer*>(this)->GetNode(x, y, level);
}

QuadTreeNode* TerrainRenderer::GetParent(QuadTreeNode& node)
{
    return GetNode(node.x / 2, node.y / 2, node.level + 1);
}

// Bit 0 of `child` selects the x half and bit 1 the y half: child 2 of node (1, 0) is (2, 1) one
// level finer.
QuadTreeNode* TerrainRenderer::GetChild(const QuadTreeNode& node, int child)
{
    return GetNode(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1);
}

void TerrainRenderer::BuildTree()
{
    m_Nodes.clear();
    const Heightmap* heightmap = GetHeightmap();
    m_Levels = heightmap != nullptr ? heightmap->GetLevels() : 0;
    // Leaves an empty tree with level 0. Methods that start at the root test m_Nodes for being
    // empty.
    if (heightmap == nullptr || m_Levels < 0 || heightmap->GetPatchCount() <= 0)
    {
        m_Levels = 0;
        return;
    }
    // The root has the highest index, so its index plus one is the node count, for example 21 with
    // m_Levels = 2.
    m_Nodes.resize_initialized(NodeIndex(0, 0, m_Levels) + 1, QuadTreeNode());
    for (int level = 0; level <= m_Levels; ++level)
    {
        // A grid of 1 << 31 does not fit in an int.
        if (m_Levels - level == 31)
            continue;
        const int grid = 1 << (m_Levels - level);
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x)
            {
                QuadTreeNode& node = m_Nodes[NodeIndex(x, y, level)];
                node.x = x;
                node.y = y;
                node.level = level;
                node.maxError = heightmap->GetPatchError(x, y, level);
                node.bounds = heightmap->GetPatchBounds(x, y, level);
                // The heightmap gives bounds relative to the terrain, while the tree keeps them in
                // world space for distance tests and culling. Code that needs local bounds
                // subtracts m_Position again.
                node.bounds.m_Center += m_Position;
            }
    }
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    // The link goes one way: each neighbour needs its own call to point back. Only pointers are
    // kept, here and in m_Tile, so a neighbour that goes away must first be unlinked by another
    // call.
    m_Neighbors[TerrainTile::kTop] = top;
    m_Neighbors[TerrainTile::kRight] = right;
    m_Neighbors[TerrainTile::kBottom] = bottom;
    m_Neighbors[TerrainTile::kLeft] = left;
    for (int side = 0; side < 4; ++side)
        m_Tile.neighbors[side] = m_Neighbors[side] != nullptr ? &m_Neighbors[side]->m_Tile : nullptr;
}

void TerrainRenderer::SetPosition(const Vector3f& position)
{
    if (position == m_Position)
        return;
    m_Position = position;
    m_Tile.positionY = position.y;
    const Heightmap* heightmap = GetHeightmap();
    if (heightmap == nullptr)
        return;
    // Bounds are read again and offset from the terrain's origin, so repeated moves do not pile up
    // rounding errors. Vertex buffers stay as they are, because the position reaches the patches
    // through their transform.
    for (QuadTreeNode& node : m_Nodes)
    {
        node.bounds = heightmap->GetPatchBounds(node.x, node.y, node.level);
        node.bounds.m_Center += m_Position;
    }
}

// BuildTree empties the node array, so the vertex buffers of leaves go to the pool first, where
// later patches can reuse them.
void TerrainRenderer::RebuildTree()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        if (node.state == QuadTreeNode::kLeaf)
            ReleaseVertexBuffer(node);
        node.state = node.previousState = QuadTreeNode::kNotDrawn;
    }
    BuildTree();
}

void TerrainRenderer::ReloadErrors()
{
    const Heightmap* heightmap = GetHeightmap();
    if (heightmap == nullptr)
        return;
    for (QuadTreeNode& node : m_Nodes)
    {
        node.maxError = heightmap->GetPatchError(node.x, node.y, node.level);
        // Marks the vertices of all nodes, drawn or not; a buffer is refilled when its patch next
        // becomes a render node.
        node.flags |= QuadTreeNode::kVerticesDirty;
    }
}

void TerrainRenderer::ReleaseGraphicsResources()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        if (node.vertexBuffer != nullptr)
            ReleaseVertexBuffer(node);
        // The shared index buffers are deleted below, so no node may keep a pointer to one. The
        // dirty flags are set after ReleaseVertexBuffer, which clears them, and the mask of -1
        // differs from any computed mask.
        node.indexBuffer = nullptr;
        node.edgeMask = -1;
        node.flags |= QuadTreeNode::kVerticesDirty | QuadTreeNode::kIndicesDirty;
    }
    DeleteBuffers();
    m_VertexFormat = nullptr;
}

void TerrainRenderer::DeleteBuffers()
{
    // With nothing to delete the device is not asked for at all, as for a terrain that was never
    // drawn. Nodes must have dropped their buffer pointers before this runs.
    if (m_VertexBufferPool.empty() && std::all_of(std::begin(m_IndexBuffers), std::end(m_IndexBuffers),
                                                   [](GfxBuffer* buffer) { return buffer == nullptr; }))
        return;
    GfxDevice& device = GetGfxDevice();
    for (const PooledBuffer& pooled : m_VertexBufferPool)
        device.DeleteBuffer(pooled.buffer);
    m_VertexBufferPool.clear();
    for (GfxBuffer*& buffer : m_IndexBuffers)
    {
        if (buffer != nullptr)
            device.DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// ---- Level of detail --------------------------------------------------------------------------------------

float TerrainRenderer::ComputeLevelOfDetailFactor(float fieldOfView, float nearClip, float pixelHeight,
                                                  float pixelError)
{
    // Gives the distance per unit of height error at which that error covers `pixelError` pixels.
    // The near clip cancels out but must not be 0. With a 60 degree field of view, 1080 pixels and
    // an error of 5, it is 1.732 * 1080 / 10, about 187, so a patch with an error of 2 may stay
    // whole from about 374 units away.
    const float halfAngle = fieldOfView * 0.5f * float(M_PI) / 180.0f;
    return nearClip / std::fabs(nearClip * std::tan(halfAngle)) / (2.0f * pixelError / pixelHeight);
}

void TerrainRenderer::SelectLevelOfDetail(const Camera& camera, int maxLevel, float pixelError, float basemapDistance)
{
    const float factor = ComputeLevelOfDetailFactor(camera.GetFieldOfView(), camera.GetNear(),
                                                    camera.GetScreenViewportRect().height, pixelError);
    SelectLevelOfDetail(camera.GetCameraToWorldMatrix().GetPosition(), factor, maxLevel, basemapDistance);
}

void TerrainRenderer::SelectLevelOfDetail(const Vector3f& cameraPosition, float factor, int maxLevel,
                                          float basemapDistance)
{
    // Despite its name, `maxLevel` sets the finest level in use, since nodes at or below it are
    // not split. Negative values mean 0, and values above the root's level draw the root alone.
    m_ForcedLevel = maxLevel < 0 ? 0 : std::min(maxLevel, m_Levels);
    // Camera position, factor and basemap distance are kept because SplitDown needs the distances
    // again after selection, possibly on behalf of an adjoining terrain.
    m_CameraPosition = cameraPosition;
    m_LevelOfDetailFactor = factor;
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    if (!m_Nodes.empty())
        SelectNode(m_Nodes.back());
}

float TerrainRenderer::SquaredDistance(const QuadTreeNode& node) const
{
    return SquaredDistanceToBox(m_CameraPosition, node.bounds);
}

// Stops at a child that is not drawn, relying on the rule that nothing below such a node is drawn.
// Only `state` changes here; the buffers are released during BuildRenderers, which finds them
// through `previousState`.
void TerrainRenderer::ClearBelow(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int c = 0; c < 4; ++c)
    {
        QuadTreeNode* child = GetChild(node, c);
        if (child == nullptr || child->state == QuadTreeNode::kNotDrawn)
            continue;
        child->state = QuadTreeNode::kNotDrawn;
        ClearBelow(*child);
    }
}

void TerrainRenderer::SelectNode(QuadTreeNode& node)
{
    const float distance = SquaredDistance(node);
    // Compares squares to avoid a root: a factor of 187 and an error of 2 allow 374, so a squared
    // distance above 139876 makes a leaf. An infinite error splits down to the forced level, which
    // is at least 0, so level 0 always ends as a leaf.
    const float allowed = m_LevelOfDetailFactor * node.maxError;
    if (distance > allowed * allowed || node.level <= m_ForcedLevel)
    {
        node.state = QuadTreeNode::kLeaf;
        // Replaces just the near bit, which later chooses splat or basemap materials. The dirty
        // bits must survive, as they may still be waiting for a buffer update.
        node.flags = uint8_t((node.flags & ~QuadTreeNode::kNear) |
                             (distance < m_SqrBasemapDistance ? QuadTreeNode::kNear : 0));
        // A node that was split last time may still have drawn nodes beneath it.
        ClearBelow(node);
        return;
    }
    node.state = QuadTreeNode::kSplit;
    for (int c = 0; c < 4; ++c)
        if (QuadTreeNode* child = GetChild(node, c))
            SelectNode(*child);
}

// ---- Neighbour constraint and edge masks -----------------------------------------------------------------

const QuadTreeNode* TerrainRenderer::FindNeighbor(int x, int y, int level, int direction,
                                                  TerrainRenderer** owner) const
{
    // Directions are 0 left, 1 right, 2 up in y and 3 down in y, and the bits of the edge mask use
    // the same order.
    static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const int grid = 1 << (m_Levels - level);
    int nx = x + kStep[direction][0], ny = y + kStep[direction][1];
    const TerrainRenderer* terrain = this;
    // Stepping off the grid enters the adjoining terrain at its opposite edge: with a grid of 4,
    // going right from x = 3 lands on x = 0 of the right neighbour. Without a terrain there the
    // result is null, which callers treat as a border.
    if (nx < 0)
        terrain = m_Neighbors[TerrainTile::kLeft], nx = grid - 1;
    else if (nx >= grid)
        terrain = m_Neighbors[TerrainTile::kRight], nx = 0;
    else if (ny < 0)
        terrain = m_Neighbors[TerrainTile::kBottom], ny = grid - 1;
    else if (ny >= grid)
        terrain = m_Neighbors[TerrainTile::kTop], ny = 0;
    // Terrains of another resolution are never set as neighbours; one that changed since is not crossed into.
    if (terrain == nullptr || terrain->m_Levels != m_Levels)
        return nullptr;
    // Callers that change the neighbour need its own renderer, because GetNode and SplitDown work
    // on one terrain's tree.
    if (owner != nullptr)
        *owner = const_cast<TerrainRenderer*>(terrain);
    return terrain->GetNode(nx, ny, level);
}

// Brings adjacent leaves to within one level of each other. An edge mask has one bit per side, so
// it can say that a neighbour is coarser but not by how much.
void TerrainRenderer::EnforceNeighborConstraint()
{
    if (!m_Nodes.empty())
        ConstrainSubtree(m_Nodes.back());
}

// Leaves made by a split during this walk have the constraint applied in SplitDown, so it does not
// matter if the walk has already passed them.
void TerrainRenderer::ConstrainSubtree(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kLeaf)
        ApplyConstraint(node);
    else if (node.state == QuadTreeNode::kSplit)
        for (int c = 0; c < 4; ++c)
            if (QuadTreeNode* child = GetChild(node, c))
                ConstrainSubtree(*child);
}

void TerrainRenderer::ApplyConstraint(QuadTreeNode& leaf)
{
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* terrain = nullptr;
        const QuadTreeNode* neighbor = FindNeighbor(leaf.x, leaf.y, leaf.level, direction, &terrain);
        // A neighbour that is drawn or split is at least as fine as the leaf, so that side is
        // fine. The root has no parent to look at.
        if (neighbor == nullptr || neighbor->state != QuadTreeNode::kNotDrawn || neighbor->level >= terrain->m_Levels)
            continue;
        // The leaf covering the neighbour is at least two levels coarser when the neighbour's parent is
        // not drawn either.
        QuadTreeNode* parent = terrain->GetNode(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
        // For a leaf at level 0 whose neighbour is covered by a leaf at level 2, the neighbour's
        // parent at level 1 is not drawn. Splitting until that parent is a leaf leaves a
        // difference of one level.
        if (parent != nullptr && parent->state == QuadTreeNode::kNotDrawn)
            terrain->SplitDown(*parent);
    }
}

// Makes `node` a leaf by splitting the leaf above it. If a level 1 node lies under a leaf of level
// 3, the call first recurses to level 2, which splits the level 3 leaf, and then splits the new
// level 2 leaf.
void TerrainRenderer::SplitDown(QuadTreeNode& node)
{
    QuadTreeNode* parent = GetParent(node);
    if (parent == nullptr || node.level >= m_Levels)
        return;
    if (parent->state == QuadTreeNode::kNotDrawn)
        SplitDown(*parent);
    // After the recursion the parent may already have been split by one of the constraint walks,
    // and then nothing is left to do.
    if (parent->state != QuadTreeNode::kLeaf)
        return;
    // Split before the children's constraint runs, so that no walk from them splits this node again.
    parent->state = QuadTreeNode::kSplit;
    QuadTreeNode* children[4];
    for (int c = 0; c < 4; ++c)
    {
        // The parent is at level 1 or higher, so all four children exist.
        children[c] = GetChild(*parent, c);
        QuadTreeNode& child = *children[c];
        child.state = QuadTreeNode::kLeaf;
        // The near bit is worked out per child, as some children can lie beyond the basemap
        // distance when the parent did not.
        child.flags = uint8_t((child.flags & ~QuadTreeNode::kNear) |
                              (SquaredDistance(child) < m_SqrBasemapDistance ? QuadTreeNode::kNear : 0));
        ClearBelow(child);
    }
    // The constraint waits until all four children are leaves. A walk from one sibling can split
    // another, hence the second look at the state.
    for (QuadTreeNode* child : children)
        if (child->state == QuadTreeNode::kLeaf)
            ApplyConstraint(*child);
}

// A set bit means that the side needs no stitching: the neighbour is drawn at the same level,
// split finer, or absent. A clear bit marks a coarser neighbour. With just the right side (bit 1)
// coarser, the mask is 1 + 4 + 8 = 13.
int TerrainRenderer::ComputeEdgeMask(const QuadTreeNode& node) const
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        const QuadTreeNode* neighbor = FindNeighbor(node.x, node.y, node.level, direction, nullptr);
        if (neighbor == nullptr || neighbor->state != QuadTreeNode::kNotDrawn)
            mask |= 1 << direction;
    }
    return mask;
}

// ---- Renderers -----------------------------------------------------------------------------------------

void TerrainRenderer::BuildRenderers(int32_t layer, uint32_t shadowCastingMode, int reflectionProbeUsage,
                                     InstanceID probeAnchor, const InstanceID* splatMaterials, int splatMaterialCount,
                                     InstanceID basemapMaterial, TerrainBatchedPatches* batched)
{
    // The frame number dates buffers put in the pool, so it has to be current before any node
    // releases one below. Without a time manager the last number stays.
    if (TimeManager* time = GetTimeManagerPtr())
        m_CurrentFrame = time->GetFrameCount();
    RefreshTile();
    // Also deletes the previous build's batched renderers, so a set skipped below is left with a
    // null renderer.
    if (batched != nullptr)
        batched->Clear();
    // Walks the tree even when batching, as this also fills the instance lists and releases
    // buffers that are no longer needed.
    if (!m_Nodes.empty())
        BuildNodeRenderers(m_Nodes.back(), layer, shadowCastingMode, reflectionProbeUsage, probeAnchor, splatMaterials,
                           splatMaterialCount, basemapMaterial, batched);
    const Heightmap* heightmap = GetHeightmap();
    if (batched == nullptr || heightmap == nullptr || m_Nodes.empty())
        return;
    const float w = float(heightmap->GetWidth()), h = float(heightmap->GetHeight());
    const Vector3f scale = heightmap->GetScale();
    // Holds both the size in texels and the number of intervals between them: a width of 513 gives
    // 1 / 513 and 1 / 512.
    const Vector4f reciprocalSize(1.0f / w, 1.0f / h, 1.0f / (w - 1.0f), 1.0f / (h - 1.0f));
    // The y factor turns a 16-bit unsigned-normalised texel back into the stored height range.
    const Vector4f heightScale(scale.x, scale.y * 65535.0f / 32766.0f, scale.z, 16.0f);
    // One renderer covers all patches of a set, so it gets the root's bounds, made local because
    // the transform adds the position.
    const AABB root(m_Nodes.back().bounds.m_Center - m_Position, m_Nodes.back().bounds.m_Extent);
    for (int set = 0; set < TerrainBatchedPatches::kSetCount; ++set)
    {
        // Set 0 holds the patches drawn with splat materials and set 1 those drawn with the
        // basemap, the same numbering BuildNodeRenderers uses for the lists. An empty set is
        // skipped before materials[0] is read.
        const InstanceID* materials = set == 0 ? splatMaterials : &basemapMaterial;
        const int count = set == 0 ? splatMaterialCount : (basemapMaterial != kInstanceIDNone ? 1 : 0);
        if (count == 0)
            continue;
        QuadTreeBatchedNodeRenderer* renderer =
            QuadTreeBatchedNodeRenderer::Create(batched->geometry, reciprocalSize, heightScale, materials, count);
        if (renderer == nullptr)
            continue;
        renderer->Initialize(Translation(m_Position), root, materials[0], layer, shadowCastingMode, true);
        renderer->SetLightmapIndex(lightmapIndex < 0 ? BaseRenderer::kNoLightmap : lightmapIndex, 0);
        renderer->SetLightmapST(lightmapST, 0);
        renderer->SetProbeAnchor(reflectionProbeUsage, probeAnchor);
        // The batched patches own the renderer from here on; ReleaseRenderers deletes it.
        batched->renderers[set] = renderer;
    }
}

void TerrainRenderer::BuildNodeRenderers(QuadTreeNode& node, int32_t layer, uint32_t shadowCastingMode,
                                         int reflectionProbeUsage, InstanceID probeAnchor,
                                         const InstanceID* splatMaterials, int splatMaterialCount,
                                         InstanceID basemapMaterial, TerrainBatchedPatches* batched)
{
    if (node.state == QuadTreeNode::kLeaf)
    {
        const int mask = ComputeEdgeMask(node);
        // A patch that was not a leaf in the last build needs its vertices filled. One with an
        // infinite error is filled again at every build.
        if (node.previousState != QuadTreeNode::kLeaf || std::isinf(node.maxError))
            node.flags |= QuadTreeNode::kVerticesDirty;
        // Selection may leave this node alone while a neighbour changes level, so the mask is
        // compared at every build.
        if (mask != node.edgeMask)
        {
            node.edgeMask = mask;
            node.flags |= QuadTreeNode::kIndicesDirty;
        }
        if (batched != nullptr)
        {
            // Far patches use the basemap if there is one; otherwise all patches go to the splat
            // set. Sorting by mask lets patches with the same index pattern be drawn together.
            const int set = (node.flags & QuadTreeNode::kNear) == 0 && basemapMaterial != kInstanceIDNone ? 1 : 0;
            batched->lists[set][mask].push_back(&node);
        }
        else if ((node.flags & QuadTreeNode::kNear) != 0 || basemapMaterial == kInstanceIDNone)
        {
            // The first pass alone casts shadows, as the add passes draw the same geometry again.
            for (int pass = 0; pass < splatMaterialCount; ++pass)
                AddPatchRenderer(node, splatMaterials[pass], layer, pass == 0 ? shadowCastingMode : 0,
                                 reflectionProbeUsage, probeAnchor);
        }
        else
            AddPatchRenderer(node, basemapMaterial, layer, shadowCastingMode, reflectionProbeUsage, probeAnchor);
        // The node took over from finer patches, whose buffers still hang on the nodes below it.
        if (node.previousState == QuadTreeNode::kSplit)
            ReleaseSubtreeBuffers(node);
    }
    else if (node.state == QuadTreeNode::kSplit)
    {
        // Finer patches now cover this area, so the node's own buffer can be reused elsewhere.
        if (node.previousState == QuadTreeNode::kLeaf)
            ReleaseVertexBuffer(node);
        for (int c = 0; c < 4; ++c)
            if (QuadTreeNode* child = GetChild(node, c))
                BuildNodeRenderers(*child, layer, shadowCastingMode, reflectionProbeUsage, probeAnchor,
                                   splatMaterials, splatMaterialCount, basemapMaterial, batched);
    }
    else
    {
        if (node.previousState == QuadTreeNode::kLeaf)
            ReleaseVertexBuffer(node);
        else if (node.previousState == QuadTreeNode::kSplit)
            ReleaseSubtreeBuffers(node);
    }
    // Updated last, since the branches above compare it with the new state to decide what to
    // release.
    node.previousState = node.state;
}

// Follows `previousState`, because ClearBelow has already reset `state` on these nodes. Setting it
// to not drawn keeps a buffer from being released twice and has the vertices refilled when the
// node is a leaf again.
void TerrainRenderer::ReleaseSubtreeBuffers(QuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int c = 0; c < 4; ++c)
    {
        QuadTreeNode* child = GetChild(node, c);
        if (child == nullptr)
            continue;
        if (child->previousState == QuadTreeNode::kLeaf)
            ReleaseVertexBuffer(*child);
        else if (child->previousState == QuadTreeNode::kSplit)
            ReleaseSubtreeBuffers(*child);
        child->previousState = QuadTreeNode::kNotDrawn;
    }
}

void TerrainRenderer::AddPatchRenderer(QuadTreeNode& node, InstanceID material, int32_t layer,
                                       uint32_t shadowCastingMode, int reflectionProbeUsage, InstanceID probeAnchor)
{
    QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create(this, &node, reflectionProbeUsage, probeAnchor);
    if (renderer == nullptr)
        return;
    // The tree's bounds are in world space, but the renderer is given a transform that adds the
    // position, so it needs local ones.
    const AABB local(node.bounds.m_Center - m_Position, node.bounds.m_Extent);
    renderer->Initialize(Translation(m_Position), local, material, layer, shadowCastingMode, true);
    renderer->SetLightmapIndex(lightmapIndex < 0 ? BaseRenderer::kNoLightmap : lightmapIndex, 0);
    renderer->SetLightmapIndex(dynamicLightmapIndex < 0 ? BaseRenderer::kNoLightmap : dynamicLightmapIndex, 1);
    renderer->SetLightmapST(lightmapST, 0);
    renderer->SetLightmapST(dynamicLightmapST, 1);
    IntermediateRendererManager* cameras = GetIntermediateRendererManagerPtr();
    // With a camera set, the patch goes to that camera's own list; otherwise it goes to the list
    // of the whole scene. A list that accepts the renderer takes over its ownership.
    IntermediateRenderers& list = m_Camera != kInstanceIDNone && cameras != nullptr
                                      ? cameras->GetOrCreateList(m_Camera)
                                      : GetRendererScene().GetIntermediateRenderers();
    // Refused after culling: the list keeps nothing and the renderer goes back to the pool.
    if (!list.Add(renderer))
        delete renderer;
}

// ---- Instanced patches -----------------------------------------------------------------------------------

void TerrainBatchedPatches::Clear()
{
    // The lists point into the renderer's node array, so they must not be used after the tree has
    // been rebuilt.
    for (auto& set : lists)
        for (auto& list : set)
            list.clear();
    ReleaseRenderers();
}

void TerrainBatchedPatches::ReleaseRenderers()
{
    for (QuadTreeBatchedNodeRenderer*& renderer : renderers)
    {
        delete renderer;
        renderer = nullptr;
    }
}

// Without a renderer, as when its material set was empty, no node is added.
uint32_t SharedQuadTreeNodeInstanceData::AddRenderNodes(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    return renderer != nullptr ? renderer->AddInstanceNode(queue, info, *this) : kRenderNodeNone;
}

SharedQuadTreeNodeInstanceData* SharedQuadTreeNodeInstanceData::Create()
{
    return ZORVA_NEW(SharedQuadTreeNodeInstanceData, kMemTempJobAlloc)();
}

void SharedQuadTreeNodeInstanceData::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference. The acquire-release order makes writes by other threads visible before the object
    // is deleted.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SharedQuadTreeNodeInstanceData* self = this;
        ZORVA_DELETE(self, kMemTempJobAlloc);
    }
}

// Gives the number of entries the caller must provide for FillPatchBounds and FillCullingItems.
int TerrainRenderer::CountPatches(const TerrainBatchedPatches& batched)
{
    size_t count = 0;
    for (const auto& set : batched.lists)
        for (const auto& list : set)
            count += list.size();
    return int(count);
}

// The order here, by set, then mask, then list position, defines a patch's index. FillCullingItems
// and BuildInstanceData walk the lists in the same order, so it has to be changed in all three
// together.
void TerrainRenderer::FillPatchBounds(const TerrainBatchedPatches& batched, AABB* bounds)
{
    for (const auto& set : batched.lists)
        for (const auto& list : set)
            for (const QuadTreeNode* node : list)
                *bounds++ = node->bounds;
}

void TerrainRenderer::FillCullingItems(const TerrainBatchedPatches& batched, int32_t layer,
                                       uint32_t shadowCastingMode, SceneNode* nodes, AABB* bounds)
{
    FillPatchBounds(batched, bounds);
    for (int set = 0; set < TerrainBatchedPatches::kSetCount; ++set)
        for (const auto& list : batched.lists[set])
            for (size_t i = 0; i < list.size(); ++i)
            {
                // Scene node i and bounds entry i describe the same patch. All patches of a set
                // share one renderer, so the index is what tells them apart after culling.
                SceneNode& node = *nodes++;
                node = SceneNode();
                node.renderer = batched.renderers[set];
                node.layer = uint32_t(layer);
                node.flags = (shadowCastingMode << kSceneNodeShadowCastingShift) & kSceneNodeShadowCastingMask;
            }
}

void TerrainRenderer::BuildInstanceData(const TerrainBatchedPatches& batched, const uint32_t* visible,
                                        int visibleCount, PatchBoundsTest receives, void* userData,
                                        SharedQuadTreeNodeInstanceData* out[TerrainBatchedPatches::kSetCount]) const
{
    const int total = CountPatches(batched);
    // Turns the list of visible indices into one flag per patch. Indices past the end are ignored
    // and duplicates count once.
    dynamic_array<uint8_t> shown(size_t(total), uint8_t(0), kMemTempAlloc);
    for (int i = 0; i < visibleCount; ++i)
        if (visible[i] < uint32_t(total))
            shown[visible[i]] = 1;
    int index = 0;
    for (int set = 0; set < TerrainBatchedPatches::kSetCount; ++set)
    {
        SharedQuadTreeNodeInstanceData* data = SharedQuadTreeNodeInstanceData::Create();
        MinMaxAABB world, receiver;
        bool anyReceiver = false;
        // Grows a box by a patch's, the first patch setting it.
        auto grow = [](MinMaxAABB& box, const AABB& patch, bool first) {
            if (first)
                box = MinMaxAABB(patch);
            box.Encapsulate(patch.GetMin());
            box.Encapsulate(patch.GetMax());
        };
        // Going mask by mask keeps instances with the same index pattern together. A mask's first
        // instance is found by adding up the counts of the masks before it.
        for (int mask = 0; mask < TerrainBatchedPatches::kMaskCount; ++mask)
            for (const QuadTreeNode* node : batched.lists[set][mask])
            {
                // The index moves on for hidden patches too; otherwise the flags would no longer
                // line up with the lists.
                if (!shown[index++])
                    continue;
                // Position and size of the patch on the height grid, then its level: node (3, 1)
                // at level 2 gives (48, 16, 4, 2).
                data->instances.push_back(
                    Vector4f(16.0f * node->x, 16.0f * node->y, float(1 << node->level), float(node->level)));
                // The size test sees the count after the push, so it is true for the first visible
                // patch, which starts the box instead of growing an unset one.
                ++data->instanceCounts[mask];
                grow(world, node->bounds, data->instances.size() == 1);
                if (receives != nullptr && receives(userData, node->bounds))
                {
                    grow(receiver, node->bounds, !anyReceiver);
                    anyReceiver = true;
                }
            }
        data->renderer = batched.renderers[set];
        // A set without visible patches gives its data back and reports null, so callers have to
        // test each entry.
        if (data->instances.empty())
        {
            data->Release();
            out[set] = nullptr;
            continue;
        }
        data->worldBounds = AABB(world.GetCenter(), world.GetExtent());
        data->localBounds = AABB(data->worldBounds.m_Center - m_Position, data->worldBounds.m_Extent);
        if (anyReceiver)
            data->receiverBounds = AABB(receiver.GetCenter(), receiver.GetExtent());
        // The caller receives the reference that Create made and has to release it.
        out[set] = data;
    }
}

// ---- Patch buffers ----------------------------------------------------------------------------------------

void TerrainRenderer::ReleaseVertexBuffer(QuadTreeNode& node)
{
    // The buffer is dated instead of deleted, because render nodes of this frame may still point
    // to it. A node without a buffer just has its fields reset.
    if (node.vertexBuffer != nullptr)
        m_VertexBufferPool.push_back(PooledBuffer{m_CurrentFrame, node.vertexBuffer});
    node.vertexBuffer = nullptr;
    node.indexBuffer = nullptr;
    // No computed mask equals -1, so the next BuildRenderers marks the indices as changed. The
    // dirty bits can go because a missing buffer leads to a fill by itself.
    node.edgeMask = -1;
    node.flags &= uint8_t(~(QuadTreeNode::kVerticesDirty | QuadTreeNode::kIndicesDirty));
}

GfxBuffer* TerrainRenderer::TakePooledVertexBuffer(uint32_t size)
{
    // Buffers are appended as they are released, so the first one is the oldest and the only one
    // to look at. One released in frame 10 can be taken from frame 11 on.
    if (m_VertexBufferPool.empty() || m_VertexBufferPool[0].frame >= m_CurrentFrame)
        return nullptr;
    GfxBuffer* buffer = m_VertexBufferPool[0].buffer;
    m_VertexBufferPool.erase(m_VertexBufferPool.begin());
    const GfxBufferDesc& desc = buffer->GetDesc();
    if (desc.size == size && (desc.target & kGfxBufferTargetVertex) != 0 && desc.usage == kGfxBufferUsageDynamic)
        return buffer;
    // A buffer of another size or kind is deleted, not put back, so it cannot block the head of
    // the pool.
    GetGfxDevice().DeleteBuffer(buffer);
    return nullptr;
}

// Fetched at first use and kept. ReleaseGraphicsResources clears it, after which the next call
// fetches it again.
MeshVertexFormat* TerrainRenderer::GetVertexFormat()
{
    if (m_VertexFormat == nullptr)
        m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(m_VertexLayout);
    return m_VertexFormat;
}

GfxBuffer* TerrainRenderer::GetIndexBuffer(int edgeMask)
{
    // One buffer per mask, made at first use and shared by all patches with that mask, so 16 at
    // most. The reference stores it in the table, and a failed creation is tried again at the next
    // call.
    GfxBuffer*& buffer = m_IndexBuffers[edgeMask & 15];
    if (buffer == nullptr)
        buffer = CreatePatchIndexBuffer(edgeMask);
    return buffer;
}

// A tile holds a plain heightmap pointer that can go stale when the terrain data is replaced. The
// neighbours' tiles are refreshed too, as this terrain's vertices are filled with access to them
// through m_Tile.
void TerrainRenderer::RefreshTile()
{
    m_Tile.heightmap = GetHeightmap();
    for (TerrainRenderer* neighbor : m_Neighbors)
        if (neighbor != nullptr)
            neighbor->m_Tile.heightmap = neighbor->GetHeightmap();
}

void TerrainRenderer::UpdatePatchBuffers(QuadTreeNode& node)
{
    const Heightmap* heightmap = GetHeightmap();
    if (heightmap == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // A buffer with outdated vertices is exchanged, not overwritten, as earlier render nodes may
    // still draw from it. ReleaseVertexBuffer resets the whole node, so index buffer and mask are
    // carried across.
    if (node.vertexBuffer != nullptr && (node.flags & QuadTreeNode::kVerticesDirty) != 0)
    {
        GfxBuffer* indexBuffer = node.indexBuffer;
        const int mask = node.edgeMask;
        ReleaseVertexBuffer(node);
        node.indexBuffer = indexBuffer;
        node.edgeMask = mask;
        node.flags |= QuadTreeNode::kVerticesDirty;
    }
    if (node.vertexBuffer == nullptr)
    {
        const uint32_t size = m_VertexStride * kPatchVertexCount;
        GfxBuffer* buffer = TakePooledVertexBuffer(size);
        if (buffer == nullptr)
        {
            GfxBufferDesc desc;
            desc.size = size;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = kGfxBufferUsageDynamic;
            desc.stride = m_VertexStride;
            buffer = device.CreateBuffer(desc);
            // The node is left without a vertex buffer, and AddAsRenderNode then adds nothing for
            // this patch.
            if (buffer == nullptr)
                return;
        }
        alignas(32) uint8_t stackBlock[kStackVertexBlock];
        // Small blocks avoid the allocator. Both variants are aligned to 32 bytes, and just the
        // allocated one is freed below.
        uint8_t* block = size <= kStackVertexBlock ? stackBlock
                                                    : static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemTempAlloc, size, 32));
        const ChannelInfo& position = m_VertexLayout.channels[kVertexChannelPosition];
        const ChannelInfo& normal = m_VertexLayout.channels[kVertexChannelNormal];
        const ChannelInfo& uv = m_VertexLayout.channels[kVertexChannelTexCoord0];
        m_Tile.heightmap = heightmap;
        // The three channels are interleaved in one block: each starts at its own offset and steps
        // by the full vertex stride.
        heightmap->FillPatchVertices(node.x, node.y, node.level, reinterpret_cast<Vector3f*>(block + position.offset),
                                     m_VertexStride, reinterpret_cast<Vector3f*>(block + normal.offset),
                                     m_VertexStride, reinterpret_cast<Vector2f*>(block + uv.offset), m_VertexStride,
                                     &m_Tile);
        device.UpdateBuffer(buffer, block, 0);
        if (block != stackBlock)
            ZORVA_FREE(kMemTempAlloc, block);
        node.vertexBuffer = buffer;
        node.flags &= uint8_t(~QuadTreeNode::kVerticesDirty);
    }
    if ((node.flags & QuadTreeNode::kIndicesDirty) != 0 || node.indexBuffer == nullptr)
    {
        // A node whose mask has not been computed gets pattern 15, in which no side is stitched to
        // a coarser neighbour.
        node.indexBuffer = GetIndexBuffer(node.edgeMask < 0 ? 15 : node.edgeMask);
        node.flags &= uint8_t(~QuadTreeNode::kIndicesDirty);
    }
}

// ---- Patch meshes -------------------------------------------------------------------------------------------

Mesh* TerrainRenderer::CreatePatchMesh(int x, int y, int level)
{
    const Heightmap* heightmap = GetHeightmap();
    const QuadTreeNode* node = GetNode(x, y, level);
    // Patches whose level would need a grid of 1 << 31 or more are refused, since that does not
    // fit in an int.
    if (heightmap == nullptr || node == nullptr || m_Levels - level >= 31)
        return nullptr;
    Vector3f positions[kPatchVertexCount];
    Vector3f normals[kPatchVertexCount];
    Vector2f uvs[kPatchVertexCount];
    // The mesh can be asked for without a preceding BuildRenderers, so the tile pointers are
    // refreshed here.
    RefreshTile();
    heightmap->FillPatchVertices(x, y, level, positions, sizeof(Vector3f), normals, sizeof(Vector3f), uvs,
                                 sizeof(Vector2f), &m_Tile);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetVertices(positions, kPatchVertexCount);
    mesh->SetNormals(normals, kPatchVertexCount);
    mesh->SetUVs(0, &uvs[0].x, 2, kPatchVertexCount);
    uint32_t count = 0;
    // Pattern 15 keeps all four sides at full detail, whatever level the neighbours are drawn at.
    const uint16_t* indices = TerrainIndexGenerator::GetPatchIndices(15, count);
    mesh->SetIndices(indices, count, 0, kPrimitiveTriangles, 0,
                     Mesh::kIndicesSource16Bit | Mesh::kIndicesMarkCollisionDirty | Mesh::kIndicesDontRecalculateBounds);
    // Set from the tree, since the index flags above turn off the recalculation of bounds. The
    // mesh is in terrain space, so the position is taken out again.
    mesh->SetBounds(AABB(node->bounds.m_Center - m_Position, node->bounds.m_Extent));
    mesh->SetIsReadable(true);
    return mesh;
}

// Makes meshes of the finest level, regardless of what is currently drawn. `within` is in world
// space like the node bounds, and null takes all patches. The new meshes are appended, and those
// already in the array stay.
void TerrainRenderer::CreatePatchMeshes(dynamic_array<Mesh*>& meshes, const AABB* within)
{
    const TerrainData* data = PPtr<TerrainData>::FromInstanceID(m_TerrainData);
    if (data == nullptr || m_Levels >= 31)
        return;
    const int grid = 1 << m_Levels;
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x)
        {
            const QuadTreeNode* node = GetNode(x, y, 0);
            if (within != nullptr && (node == nullptr || !IntersectAABBAABB(node->bounds, *within)))
                continue;
            if (Mesh* mesh = CreatePatchMesh(x, y, 0))
            {
                // The patch at x = 3, y = 1 gets the terrain data's name followed by "[3][1]".
                mesh->SetName(Format("%s[%i][%i]", data->GetName(), x, y).c_str());
                meshes.push_back(mesh);
            }
        }
}

// Appends plain geometry of the finest level, positions and indices only, for the patches that the
// planes do not rule out. The planes are compared with world-space bounds, while the positions
// come out relative to the terrain.
void TerrainRenderer::CollectPatchVertexData(dynamic_array<SharedMeshData*>& blocks, const Plane* planes,
                                             int planeCount)
{
    const Heightmap* heightmap = GetHeightmap();
    if (heightmap == nullptr || m_Levels >= 31)
        return;
    uint32_t indexCount = 0;
    const uint16_t* indices = TerrainIndexGenerator::GetPatchIndices(15, indexCount);
    const int side = 1 << m_Levels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const QuadTreeNode* node = GetNode(x, y, 0);
            if (node == nullptr || !IntersectAABBPlanes(node->bounds, planes, planeCount))
                continue;
            SharedMeshData* block = SharedMeshData::Create(kMemVertexData);
            VertexData& vertices = block->m_VertexData;
            vertices.InitSingleChannel(kPatchVertexCount, kVertexChannelPosition,
                                       FormatAndDimension{kVertexFormatFloat32, 3});
            vertices.AllocateData(size_t(kPatchVertexCount) * sizeof(Vector3f));
            heightmap->FillPatchPositions(reinterpret_cast<Vector3f*>(vertices.GetData()), sizeof(Vector3f), x, y, 0);
            // The index buffer is sized in bytes, hence the factor. Each block gets its own copy
            // of the shared pattern, so it does not depend on the generator's array.
            block->m_IndexBuffer.resize_uninitialized(indexCount * sizeof(uint16_t));
            std::memcpy(block->m_IndexBuffer.data(), indices, indexCount * sizeof(uint16_t));
            block->m_IndexFormat = kMeshIndexFormat16;
            SubMesh subMesh;
            subMesh.localAABB = AABB(node->bounds.m_Center - m_Position, node->bounds.m_Extent);
            subMesh.indexCount = indexCount;
            subMesh.vertexCount = kPatchVertexCount;
            block->m_SubMeshes.push_back(subMesh);
            // The reference from Create goes to the caller with the block.
            blocks.push_back(block);
        }
}
