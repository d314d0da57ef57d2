#include "Modules/Tilemap/TilemapRenderer.h"

#include "Modules/Grid/CellLayout.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TilemapRenderer, 483693784, kTypeNoFlags, &TilemapRenderer::InitializeClass,
                                      nullptr, &TilemapRenderer::CleanupClass)

namespace
{
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

int32_t FloorDiv(int32_t value, int32_t divisor)
{
    int32_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

// The first m of a chunk's rows and its step per following row, by sort order (hexagon rows only).
void HexagonRowShift(int32_t sortOrder, int32_t chunkHeight, int32_t& first, int32_t& step)
{
    switch (sortOrder)
    {
    case 1:
        first = 0;
        step = 1;
        break;
    case 2:
        first = -chunkHeight;
        step = -1;
        break;
    case 3:
        first = -chunkHeight;
        step = 1;
        break;
    default:
        first = -1;
        step = -1;
        break;
    }
}

void CleanupChunkNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (TilemapChunkList* list = static_cast<TilemapChunkList*>(node.perTypeData))
        TilemapRenderer::ReleaseChunkList(*list);
    node.perTypeData = nullptr;
}

void OnTileChangedMessage(Object* receiver, int, MessageData& data)
{
    if (const TilemapTileChange* change = data.GetData<const TilemapTileChange*>())
        static_cast<TilemapRenderer*>(receiver)->OnTileChanged(*change);
}
} // namespace

// ---- Chunk geometry

TilemapChunkGeometry* TilemapChunkGeometry::Create()
{
    return ZORVA_NEW(TilemapChunkGeometry, kMemTilemap)();
}

void TilemapChunkGeometry::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(this, kMemTilemap);
}

void TilemapChunkGeometry::CompleteBuild()
{
    if (!buildFence.IsEmpty())
    {
        CompleteFence(buildFence);
        buildFence.Clear();
    }
}

// ---- Lifecycle

TilemapRenderer::TilemapRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererTilemap, label, mode)
{
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

TilemapRenderer::~TilemapRenderer()
{
    ClearChunks();
}

void TilemapRenderer::InitializeClass()
{
    ComponentRendererUpdate<TilemapRenderer>::Register(kRendererTilemap, 0);
    RegisterMessageCallback<&TilemapRenderer::OnTilemapChanged>(kOnTilemapChanged);
    RegisterMessageCallback<&TilemapRenderer::OnDidAddComponent>(kDidAddComponent);
    RegisterMessageCallback<&TilemapRenderer::OnDidRemoveComponent>(kDidRemoveComponent);
    MessageHandler::Get().SetClassMessageCallback(TypeOf<TilemapRenderer>(), kOnTilemapTileChanged,
                                                  &OnTileChangedMessage, nullptr);
}

void TilemapRenderer::CleanupClass() {}

template <class TransferFunction> void TilemapRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags kField = TransferMetaFlags(0x800000);
    const TransferMetaFlags kInline = TransferMetaFlags(0x800000 | MetaInlineStyle);
    transfer.Transfer(m_ChunkSize, "m_ChunkSize", kInline);
    transfer.Transfer(m_ChunkCullingBounds, "m_ChunkCullingBounds", kInline);
    transfer.Transfer(m_MaxChunkCount, "m_MaxChunkCount", kField);
    transfer.Transfer(m_MaxFrameAge, "m_MaxFrameAge", kField);
    transfer.Transfer(m_SortOrder, "m_SortOrder", kField);
    transfer.Transfer(m_Mode, "m_Mode", kField);
    transfer.Transfer(m_DetectChunkCullingBounds, "m_DetectChunkCullingBounds", kField);
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction", kField);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TilemapRenderer)

void TilemapRenderer::MainThreadCleanup()
{
    Renderer::MainThreadCleanup();
    ClearChunks();
}

void TilemapRenderer::ClearChunks()
{
    for (auto& entry : m_Chunks)
        if (TilemapChunkGeometry* geometry = entry.second.geometry)
        {
            geometry->CompleteBuild();
            geometry->Release();
        }
    m_Chunks.clear();
}

void TilemapRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    if (m_GameObject != nullptr && m_GameObject->IsActive())
        m_Tilemap = m_GameObject->QueryComponent<Tilemap>();
    if ((mode & 0xD) != 0)
        UpdateLocalAABB();
    ApplyMaskInteractionProperty();
}

void TilemapRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_ChunkSize.x = std::max(m_ChunkSize.x, 1);
    m_ChunkSize.y = std::max(m_ChunkSize.y, 1);
    m_ChunkSize.z = std::max(m_ChunkSize.z, 1);
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
    // NaN stays out as well: the comparison fails and 0 is taken.
    for (int axis = 0; axis < 3; ++axis)
        if (!(m_ChunkCullingBounds[axis] >= 0.0f))
            m_ChunkCullingBounds[axis] = 0.0f;
}

void TilemapRenderer::ContextualReset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const InstanceID material = settings != nullptr ? settings->GetDefault2DMaterial() : kInstanceIDNone;
    SetMaterial(material, 0);
    m_ChunkSize = Vector3Int(32, 32, 32);
    m_ChunkCullingBounds = Vector3f(0, 0, 0);
    m_MaxChunkCount = 16;
    m_MaxFrameAge = 16;
    m_SortOrder = 0;
    m_Mode = 0;
    m_DetectChunkCullingBounds = 0;
    m_MaskInteraction = 0;
    m_InvalidationFrame = 0;
    m_MaterialStateHash = GetMaterialStateHash();
    m_DetectionPending = true;
}

uint32_t TilemapRenderer::GetMaterialStateHash() const
{
    Material* material = m_Materials.empty() ? nullptr : m_Materials[0].Dereference();
    if (material == nullptr)
        return 0;
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    if (data == nullptr)
        return 0;
    const uint32_t hash = data->GetStateHash();
    data->Release();
    return hash;
}

void TilemapRenderer::ApplyMaskInteractionProperty()
{
    static const int32_t kMaskInteraction = GetPropertyID("_MaskInteraction");
    ShaderPropertySheet* sheet = GetWritableCustomProperties();
    sheet->ReserveProperties(1);
    sheet->SetFloat(kMaskInteraction, float(m_MaskInteraction));
    sheet->ComputeHash();
}

// ---- Bounds

bool TilemapRenderer::IsHexagon() const
{
    return m_Tilemap != nullptr && m_Tilemap->GetCellLayout() == kCellLayoutHexagon;
}

void TilemapRenderer::UpdateLocalAABB()
{
    if (m_Tilemap == nullptr)
        return;
    const Vector3Int& origin = m_Tilemap->GetOrigin();
    const Vector3Int& size = m_Tilemap->GetSize();
    AABB box = m_Tilemap->GetBoundsLocal(Vector3f(float(origin.x), float(origin.y), float(origin.z)),
                                         Vector3f(float(size.x), float(size.y), float(size.z)));
    for (int axis = 0; axis < 3; ++axis)
        box.m_Extent[axis] += std::fabs(m_ChunkCullingBounds[axis]);
    m_TransformInfo.localAABB = box;
    SetTransformDirty();
}

void TilemapRenderer::SetChunkCullingBounds(const Vector3f& bounds)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(bounds[axis]))
            return;
    if (bounds == m_ChunkCullingBounds)
        return;
    m_ChunkCullingBounds = bounds;
    m_DetectionPending = true;
    UpdateLocalAABB();
    Invalidate();
}

void TilemapRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t,
                                          uint64_t)
{
    TransformInfo& info = m_TransformInfo;
    StoreRendererMatrices(info, m_LastUpdateFrame, world, transformType, frame);
    info.worldAABB = TransformAABB(info.localAABB, world);
}

// ---- Messages

void TilemapRenderer::Invalidate()
{
    m_InvalidationFrame = CurrentFrame();
}

void TilemapRenderer::OnTilemapChanged(int bits)
{
    if ((bits & 5) != 0)
    {
        UpdateLocalAABB();
        SetTransformDirty();
        Invalidate();
    }
    else if ((bits & 2) != 0)
        Invalidate();
}

void TilemapRenderer::OnTileChanged(const TilemapTileChange& change)
{
    if (m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return;
    const TilemapChunkKey key = ChunkOfCell(change.position, m_ChunkSize, m_SortOrder, IsHexagon());
    auto found = m_Chunks.find(key);
    if (found != m_Chunks.end())
        found->second.buildStamp = -1;
    if (m_DetectChunkCullingBounds == 0 && (change.flags & 0x30000) != 0)
        m_DetectionPending = true;
}

void TilemapRenderer::OnDidAddComponent(Component* component)
{
    if (m_GameObject == nullptr || !m_GameObject->IsActive() || component == nullptr)
        return;
    if (Tilemap* tilemap = object_cast<Tilemap>(component))
        m_Tilemap = tilemap;
}

void TilemapRenderer::OnDidRemoveComponent(Component* component)
{
    if (component == nullptr || component != m_Tilemap)
        return;
    m_Tilemap = nullptr;
    Invalidate();
}

// ---- Chunks

int32_t TilemapRenderer::RowStart(int32_t i, int32_t k, const Vector3Int& chunkSize, int32_t sortOrder, bool hexagon)
{
    int32_t start = i * chunkSize.x;
    if (hexagon)
    {
        int32_t first, step;
        HexagonRowShift(sortOrder, chunkSize.y, first, step);
        // Division truncates toward zero, as the rows are laid out.
        start += (first + k * step) / 2;
    }
    return start;
}

TilemapChunkKey TilemapRenderer::ChunkOfCell(const Vector3Int& cell, const Vector3Int& chunkSize, int32_t sortOrder,
                                             bool hexagon)
{
    const int32_t j = FloorDiv(cell.y, chunkSize.y);
    if (!hexagon)
        return TilemapChunkKey{FloorDiv(cell.x, chunkSize.x), j};
    const int32_t k = sortOrder >= 2 ? j * chunkSize.y + chunkSize.y - 1 - cell.y : cell.y - j * chunkSize.y;
    const int32_t shift = RowStart(0, k, chunkSize, sortOrder, true);
    return TilemapChunkKey{FloorDiv(cell.x - shift, chunkSize.x), j};
}

int32_t TilemapRenderer::GetVisibleChunkRange(int32_t& firstX, int32_t& firstY, int32_t& lastX, int32_t& lastY) const
{
    const float cx = float(std::max(m_ChunkSize.x, 1));
    const float cy = float(std::max(m_ChunkSize.y, 1));
    firstX = int32_t(std::floor(m_VisibleRect.minX / cx));
    firstY = int32_t(std::floor(m_VisibleRect.minY / cy));
    lastX = int32_t(std::floor(m_VisibleRect.maxX / cx));
    lastY = int32_t(std::floor(m_VisibleRect.maxY / cy));
    const int64_t count = int64_t(lastX - firstX + 1) * int64_t(lastY - firstY + 1);
    return count > 0 && count <= INT32_MAX ? int32_t(count) : 0;
}

TilemapChunk& TilemapRenderer::FindOrAddChunk(const TilemapChunkKey& key)
{
    TilemapChunk& chunk = m_Chunks[key];
    if (chunk.geometry == nullptr)
        chunk.geometry = TilemapChunkGeometry::Create();
    return chunk;
}

void TilemapRenderer::EvictChunks(int32_t visibleChunks)
{
    const size_t keep = std::max<size_t>(size_t(std::max(visibleChunks, 0)), m_MaxChunkCount);
    if (m_Chunks.size() <= keep)
        return;
    std::vector<std::pair<TilemapChunkKey, int32_t>> byUse;
    byUse.reserve(m_Chunks.size());
    for (const auto& entry : m_Chunks)
        byUse.emplace_back(entry.first, entry.second.lastUse);
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const int64_t frame = CurrentFrame();
    while (byUse.size() > keep)
    {
        if (!(int64_t(byUse.back().second) + int64_t(m_MaxFrameAge) < frame))
            break;
        auto found = m_Chunks.find(byUse.back().first);
        if (TilemapChunkGeometry* geometry = found->second.geometry)
        {
            geometry->CompleteBuild();
            geometry->Release();
        }
        m_Chunks.erase(found);
        byUse.pop_back();
    }
}

TilemapChunkList* TilemapRenderer::MakeChunkList(PageAllocatorBlock& allocator, int32_t visibleChunks)
{
    int32_t firstX, firstY, lastX, lastY;
    if (visibleChunks <= 0 || GetVisibleChunkRange(firstX, firstY, lastX, lastY) != visibleChunks)
        return nullptr;
    TilemapChunkList* list = static_cast<TilemapChunkList*>(allocator.Allocate(sizeof(TilemapChunkList)));
    if (list == nullptr)
        return nullptr;
    list->count = 0;
    list->maskInteraction = m_MaskInteraction;
    list->chunks = static_cast<TilemapChunkGeometry**>(
        ZORVA_MALLOC_ALIGNED(kMemTilemap, sizeof(TilemapChunkGeometry*) * size_t(visibleChunks), 16));
    const bool rowsUp = m_SortOrder < 2;
    const bool cellsRight = m_SortOrder == 0 || m_SortOrder == 2;
    const int32_t frame = CurrentFrame();
    for (int32_t row = 0; row <= lastY - firstY; ++row)
    {
        const int32_t y = rowsUp ? firstY + row : lastY - row;
        for (int32_t column = 0; column <= lastX - firstX; ++column)
        {
            const int32_t x = cellsRight ? firstX + column : lastX - column;
            auto found = m_Chunks.find(TilemapChunkKey{x, y});
            if (found == m_Chunks.end() || found->second.geometry == nullptr)
                continue;
            found->second.geometry->Retain();
            found->second.lastUse = frame;
            list->chunks[list->count++] = found->second.geometry;
        }
    }
    return list;
}

void TilemapRenderer::ReleaseChunkList(TilemapChunkList& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        list.chunks[i]->Release();
    ZORVA_FREE(kMemTilemap, list.chunks);
    list.chunks = nullptr;
    list.count = 0;
}

bool TilemapRenderer::CheckSingleMaterial(bool log) const
{
    if (GetMaterialCount() <= 1)
        return true;
    if (log)
        ErrorStringMsg("%s has more than 1 material attached to its TilemapRenderer. Use Debug Inspector to reset the "
                       "TilemapRenderer's material list.",
                       m_GameObject != nullptr ? m_GameObject->GetName() : "");
    return false;
}

uint32_t TilemapRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (!CheckSingleMaterial(true))
        return kRenderNodeNone;
    int32_t firstX, firstY, lastX, lastY;
    const int32_t visible = GetVisibleChunkRange(firstX, firstY, lastX, lastY);
    if (visible <= 0)
        return kRenderNodeNone;
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return kRenderNodeNone;
    RenderNode& node = queue.GetNode(index);
    node.perTypeData = MakeChunkList(*info.allocator, visible);
    node.cleanup = &CleanupChunkNode;
    return index;
}
