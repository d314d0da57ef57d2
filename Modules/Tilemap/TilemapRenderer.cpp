/*
 * Draws a tilemap as a cache of rectangular blocks of cells, the chunks. A camera pass finds the
 * chunks in view, keeps them as a rectangle of cells, reports that rectangle to the tilemap for
 * animation and schedules builds where a chunk is missing or stale. Filling a render node reads
 * the same rectangle, so it relies on a camera pass before it. Edits free no chunk: they lower its
 * build stamp or raise the invalidation frame, and the next pass compares the two. Geometry is
 * reference-counted, as a node may still hold a chunk the cache has dropped.
 */
#include "Modules/Tilemap/TilemapRenderer.h"

#include "Modules/Grid/CellLayout.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TilemapRenderer, 483693784, kTypeNoFlags, &TilemapRenderer::InitializeClass,
                                      nullptr, &TilemapRenderer::CleanupClass)

namespace
{
// The clock for invalidation and last use. Without a time manager it stands at 0, which is still
// above the -1 that OnTileChanged stamps on a stale chunk.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Positive divisors; wide, for cells at the ends of the 32-bit range.
int64_t FloorDiv(int64_t value, int64_t divisor)
{
    // Rounds toward minus infinity, where plain division would put cells -1 and 1 in the same
    // chunk. With divisor 32, -1 gives -((1 + 31) / 32) = -1, -32 gives -(63 / 32) = -1 and -33
    // gives -(64 / 32) = -2.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The first m of a chunk's rows and its step per following row, by sort order (hexagon rows only).
void HexagonRowShift(int32_t sortOrder, int32_t chunkHeight, int32_t& first, int32_t& step)
{
    // RowStart halves first + k * step, so a row moves by one cell for every second k. For sort
    // order 1 the rows k = 0, 1, 2, 3 start at 0, 0, 1, 1; for sort order 0 they start at 0, -1,
    // -1, -2.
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

// Gives back the references MakeChunkList took for this node. The pointer is null when that method
// made no list, hence the test; clearing it afterwards keeps the node from pointing at a released
// list.
void CleanupChunkNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (TilemapChunkList* list = static_cast<TilemapChunkList*>(node.perTypeData))
        TilemapRenderer::ReleaseChunkList(*list);
    node.perTypeData = nullptr;
}

ProfilerMarker gCameraBoundsJobMarker(kProfilerCategoryRender, "TilemapRenderer.CameraBoundsJob");

// One camera's visible-cell search over the tilemap's chunk range, split into at most 16 jobs.
struct CameraBoundsJobData
{
    Tilemap* tilemap;
    bool hexagon;
    int32_t sortOrder;
    // Index n of the range stands for chunk (firstX + n % width, firstY + n / width): with width
    // 3, index 4 is one column and one row from the first chunk. Not used when keys is set.
    int32_t firstX, firstY, width;
    // When set, the chunks to test instead of the whole range.
    const TilemapChunkKey* keys;
    Vector3Int chunkSize;
    Vector3f cullingBounds;
    Matrix4x4f localToWorld;
    Plane planes[6];
    JobRange ranges[kMaxJobRanges];
    // Each job writes just its own row, so the jobs need no lock; ComputeVisibleRect merges the
    // rows once the fence is complete.
    int32_t minimum[kMaxJobRanges][2];
    int32_t maximum[kMaxJobRanges][2];
};

// Tests one job's share of chunks against the frustum and leaves the smallest rectangle of cells
// that covers the hits. The box has the same size for each chunk, so its extent is worked out once
// and the loop moves only the centre.
void CameraBoundsJob(void* userData, unsigned job)
{
    ProfilerMarkerScope scope(gCameraBoundsJobMarker);
    CameraBoundsJobData& data = *static_cast<CameraBoundsJobData*>(userData);
    const Vector3Int& c = data.chunkSize;
    float hz = float(data.tilemap->GetSize().z) * 0.5f;
    // A tilemap of depth 0 would give a flat box; it gets a small thickness instead. A depth of 1
    // already gives 0.5 and is left alone.
    if (std::fabs(hz) < 0.1f)
        hz = 0.1f;
    const Vector3f half((data.hexagon ? 0.75f : 0.5f) * float(c.x), float(c.y) * 0.5f, hz);
    const AABB block = data.tilemap->GetBoundsLocal(Vector3f(0, 0, 0), half);
    // GetBoundsLocal is given half a chunk as its size, and an extent is half a size again, so
    // doubling it yields the extent of a whole chunk. With unit square cells and 32 columns: size
    // 16, extent 8, doubled 16 either side of the centre. The culling bounds then widen it for
    // sprites that reach beyond their cells.
    const Vector3f extent = block.m_Extent * 2.0f + data.cullingBounds;
    int32_t a = 0, b = 0;
    if (data.hexagon && (data.sortOrder == 1 || data.sortOrder == 3))
        a = -(c.y / 2);
    else if (data.hexagon)
        b = c.y / 2;
    const Vector3f axisX = data.localToWorld.GetAxisX();
    const Vector3f axisY = data.localToWorld.GetAxisY();
    const Vector3f axisZ = data.localToWorld.GetAxisZ();
    // Absolute axis components give the world-aligned box around the rotated one. A quarter turn
    // about z swaps the sides: extents of 2 by 1 become 1 by 2. Without the absolute values,
    // opposite signs would cancel and shrink the box.
    const Vector3f worldExtent(
        std::fabs(axisX.x) * extent.x + std::fabs(axisY.x) * extent.y + std::fabs(axisZ.x) * extent.z,
        std::fabs(axisX.y) * extent.x + std::fabs(axisY.y) * extent.y + std::fabs(axisZ.y) * extent.z,
        std::fabs(axisX.z) * extent.x + std::fabs(axisY.z) * extent.y + std::fabs(axisZ.z) * extent.z);
    // Cells of chunks at the ends of the 32-bit range are worked out wide and kept within it.
    int64_t minimum[2] = {INT32_MAX, INT32_MAX};
    // Minimum starts above maximum, and a job without a hit leaves them so. Such a pair changes
    // nothing when the jobs are merged, and marks an empty result if no job had a hit.
    int64_t maximum[2] = {INT32_MIN, INT32_MIN};
    const JobRange& range = data.ranges[job];
    for (size_t index = range.startIndex; index < range.startIndex + range.count; ++index)
    {
        const int64_t i = data.keys != nullptr ? int64_t(data.keys[index].x)
                                               : int64_t(data.firstX) + int64_t(index % size_t(data.width));
        const int64_t j = data.keys != nullptr ? int64_t(data.keys[index].y)
                                               : int64_t(data.firstY) + int64_t(index / size_t(data.width));
        const Vector3f centreCell(float(i * c.x + a) + half.x, float(j * c.y) + half.y, hz);
        const Vector3f local = data.tilemap->CellToLocalInterpolated(centreCell);
        const AABB box(data.localToWorld.MultiplyPoint3(local), worldExtent);
        if (!IntersectAABBFrustum(box, data.planes))
            continue;
        // Both ends are inclusive cells. On a rectangular grid with 32 by 32 chunks, chunk (-1, 0)
        // adds x from -32 to -1 and y from 0 to 31.
        minimum[0] = std::min(minimum[0], i * c.x + a);
        minimum[1] = std::min(minimum[1], j * c.y);
        maximum[0] = std::max(maximum[0], (i + 1) * c.x + b - 1);
        maximum[1] = std::max(maximum[1], (j + 1) * c.y - 1);
    }
    for (int axis = 0; axis < 2; ++axis)
    {
        data.minimum[job][axis] = int32_t(std::clamp<int64_t>(minimum[axis], INT32_MIN, INT32_MAX));
        data.maximum[job][axis] = int32_t(std::clamp<int64_t>(maximum[axis], INT32_MIN, INT32_MAX));
    }
}

// The message carries a pointer to the change, so it has its own callback in place of the typed
// registration the other messages use. A message without data is dropped.
void OnRendererTileChangedMessage(Object* receiver, int, MessageData& data)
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

// fetch_sub returns the count before the decrement, so 1 means this was the last holder.
// Acquire-release order makes what other threads wrote before their own release visible here
// before the object is deleted.
void TilemapChunkGeometry::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(this, kMemTilemap);
}

// Waits for the job that may still be filling this geometry. The cache calls it before giving up
// its reference; otherwise the job could write to deleted memory. The fence is cleared, so a
// second call returns at once.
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
    // An empty box until a tilemap is known and UpdateLocalAABB can measure it.
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

// Finds an empty cache if MainThreadCleanup has run already; otherwise the chunks are released
// here.
TilemapRenderer::~TilemapRenderer()
{
    ClearChunks();
}

// Connects the class to the engine: transform updates, messages from the game object, the
// per-camera callback and the two steps of preparing render nodes. CleanupClass takes the camera
// and node callbacks out again.
void TilemapRenderer::InitializeClass()
{
    ComponentRendererUpdate<TilemapRenderer>::Register(kRendererTilemap, 0);
    RegisterMessageCallback<&TilemapRenderer::OnTilemapChanged>(kOnTilemapChanged);
    RegisterMessageCallback<&TilemapRenderer::OnDidAddComponent>(kDidAddComponent);
    RegisterMessageCallback<&TilemapRenderer::OnDidRemoveComponent>(kDidRemoveComponent);
    MessageHandler::Get().SetClassMessageCallback(TypeOf<TilemapRenderer>(), kOnTilemapTileChanged,
                                                  &OnRendererTileChangedMessage, nullptr);
    GetModuleCallbackRecord().willRender[kRendererTilemap].Register(&TilemapRenderer::OnWillRender);
    RegisterRenderNodePrepareCallbacks(kRendererTilemap, &TilemapRenderer::PrepareNodesMainThread,
                                       &TilemapRenderer::PrepareNodesJob, nullptr, nullptr, nullptr);
}

void TilemapRenderer::CleanupClass()
{
    GetModuleCallbackRecord().willRender[kRendererTilemap].Unregister(&TilemapRenderer::OnWillRender);
    RegisterRenderNodePrepareCallbacks(kRendererTilemap, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The quoted names identify the stored values, so renaming one loses the value in data already
// saved. The tilemap pointer, the chunk cache and the visible rectangle are not stored; they are
// found or built again at run time.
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

// Empties the cache. Geometry that a render node still holds outlives this call, and is deleted
// when the node's list is released.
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

// The tilemap is looked up before the box is updated, because UpdateLocalAABB returns without
// doing anything when there is none. An inactive game object leaves the pointer as it was.
void TilemapRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    if (m_GameObject != nullptr && m_GameObject->IsActive())
        m_Tilemap = m_GameObject->QueryComponent<Tilemap>();
    if ((mode & 0xD) != 0)
        UpdateLocalAABB();
    ApplyMaskInteractionProperty();
}

// Brings stored or edited values into the range the other methods count on. Chunk sizes are
// divisors, so 0 or a negative value becomes 1, and the material list is held at one entry.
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

// Restores the defaults. The hash is read after the default material is set, so the next camera
// pass does not take the reset itself for a material change; detection is left pending so that
// pass measures the sprites again.
void TilemapRenderer::ContextualReset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const InstanceID material = settings != nullptr ? settings->GetDefault2DMaterial() : kInstanceIDNone;
    SetMaterial(material, 0);
    m_ChunkSize = Vector3Int{32, 32, 32};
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

// Condenses the material's state to one number that CameraPass compares from pass to pass. 0
// stands for no material or no shared data, so losing the material also shows as a change when the
// old hash was not 0. The acquired data must be released on the way out.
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

// Hands the mask setting to the shader through the renderer's own property sheet, leaving the
// material untouched. The sheet's hash is computed last because it has to cover the value just
// written.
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

// Measures the tilemap's box in local space and widens it by the culling bounds, so the renderer
// isn't culled while an oversized sprite at the edge is still in view. Marking the transform dirty
// is what gets the world box recomputed from it.
void TilemapRenderer::UpdateLocalAABB()
{
    if (m_Tilemap == nullptr)
        return;
    const Vector3Int& origin = m_Tilemap->GetOrigin();
    const Vector3Int& size = m_Tilemap->GetSize();
    AABB box = m_Tilemap->GetBoundsLocal(Vector3f(float(origin.x), float(origin.y), float(origin.z)),
                                         Vector3f(float(size.x), float(size.y), float(size.z)));
    // Taken as magnitudes, since SetChunkCullingBounds accepts negative numbers and these would
    // otherwise shrink the box.
    for (int axis = 0; axis < 3; ++axis)
        box.m_Extent[axis] += std::fabs(m_ChunkCullingBounds[axis]);
    m_TransformInfo.localAABB = box;
    SetTransformDirty();
}

// One infinite or NaN component rejects the whole vector, leaving the old bounds. Equal bounds
// return early, which spares a rebuild of the cached chunks.
void TilemapRenderer::SetChunkCullingBounds(const Vector3f& bounds)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(bounds[axis]))
            return;
    if (bounds == m_ChunkCullingBounds)
        return;
    m_ChunkCullingBounds = bounds;
    // With m_DetectChunkCullingBounds at 0, the next camera pass measures the sprites and replaces
    // bounds set from outside. CameraPass clears the flag again when the call came from its own
    // detection.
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
    // Frees nothing; it moves the mark that build stamps are compared with. After an invalidation
    // in frame 120, a chunk stamped 119 counts as stale and one stamped 120 as current.
    m_InvalidationFrame = CurrentFrame();
}

void TilemapRenderer::OnTilemapChanged(int bits)
{
    // Bits 1 and 4 have the box measured again as well as the chunks invalidated; bit 2 alone only
    // invalidates.
    if ((bits & 5) != 0)
    {
        UpdateLocalAABB();
        SetTransformDirty();
        Invalidate();
    }
    else if ((bits & 2) != 0)
        Invalidate();
}

// Marks just the chunk that holds the edited cell, so one edit does not rebuild the others. An
// uncached chunk needs no mark: CameraPass asks for it once it is in view and holds tiles.
void TilemapRenderer::OnTileChanged(const TilemapTileChange& change)
{
    // ChunkOfCell divides by these sizes.
    if (m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return;
    const TilemapChunkKey key = ChunkOfCell(change.position, m_ChunkSize, m_SortOrder, IsHexagon());
    auto found = m_Chunks.find(key);
    // Below any value CurrentFrame gives for m_InvalidationFrame, even the 0 set by a reset.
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
    // Compared by address, so removing some other component leaves the tilemap in place. The
    // pointer must be dropped here, as the methods of this class test it only for null.
    if (component == nullptr || component != m_Tilemap)
        return;
    m_Tilemap = nullptr;
    Invalidate();
}

// ---- The camera pass

void TilemapRenderer::OnWillRender(BaseRenderer* const* renderers, size_t count, const WillRenderCameraInfo& camera)
{
    // The planes depend on the camera alone, so they are extracted once for the whole batch. The
    // casts hold because the callback is registered for kRendererTilemap.
    Plane planes[6];
    ExtractProjectionPlanes(camera.cullingMatrix, planes);
    for (size_t i = 0; i < count; ++i)
        static_cast<TilemapRenderer*>(static_cast<Renderer*>(renderers[i]))->CameraPass(planes);
}

// The inclusive range of chunks touched by the tilemap's box; needs a tilemap. Origin -5 and size
// 40 with 32-cell chunks give floor(-5 / 32) = -1 to floor(35 / 32) = 1. The upper end is taken
// from the cell after the last, so a box that ends on a chunk border gains one extra chunk.
void TilemapRenderer::GetTilemapChunkRange(int32_t& firstX, int32_t& firstY, int32_t& lastX, int32_t& lastY) const
{
    const Vector3Int& o = m_Tilemap->GetOrigin();
    const Vector3Int& n = m_Tilemap->GetSize();
    const double cx = double(std::max(m_ChunkSize.x, 1));
    const double cy = double(std::max(m_ChunkSize.y, 1));
    // A stored box may reach past the 32-bit range: the ends are worked out wide and kept within it.
    const auto chunk = [](double cell, double size)
    { return int32_t(std::clamp(std::floor(cell / size), double(INT32_MIN), double(INT32_MAX - 1))); };
    firstX = chunk(double(o.x), cx);
    firstY = chunk(double(o.y), cy);
    lastX = chunk(double(o.x) + double(n.x), cx);
    lastY = chunk(double(o.y) + double(n.y), cy);
    // Shifted rows can push a cell into the next column. The clamp above stops at INT32_MAX - 1 so
    // that this step cannot overflow.
    if (IsHexagon())
        ++lastX;
}

// Returns the cells of the chunks that meet the frustum, as one inclusive rectangle, or an
// untouched TilemapVisibleRect when there is no tilemap, no chunk to test or no hit. It waits for
// its jobs, so the local keys and the shared data stay alive as long as the jobs read them.
TilemapVisibleRect TilemapRenderer::ComputeVisibleRect(const Plane planes[6])
{
    TilemapVisibleRect rect;
    if (m_Tilemap == nullptr || m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return rect;
    CameraBoundsJobData* data = ZORVA_NEW(CameraBoundsJobData, kMemTempJobAlloc)();
    int32_t lastX, lastY;
    GetTilemapChunkRange(data->firstX, data->firstY, lastX, lastY);
    const int64_t width = int64_t(lastX) - data->firstX + 1;
    const int64_t height = int64_t(lastY) - data->firstY + 1;
    // Clamped to fit the job's 32-bit field; the count below uses the unclamped width.
    data->width = int32_t(std::clamp<int64_t>(width, 0, INT32_MAX));
    if (width <= 0 || height <= 0)
    {
        ZORVA_DELETE(data, kMemTempJobAlloc);
        return rect;
    }
    const uint64_t count = uint64_t(width) * uint64_t(height);
    // A box of more chunks than the tiles and the cache hold (a stored box of millions of empty chunks) is
    // searched through the chunks that hold tiles or are cached: the others have nothing to draw or animate.
    std::vector<TilemapChunkKey> keys;
    size_t tests = size_t(count);
    data->keys = nullptr;
    if (count > uint64_t(m_Tilemap->GetTiles().size()) + m_Chunks.size())
    {
        GatherChunks(data->firstX, data->firstY, lastX, lastY, true, keys);
        if (keys.empty())
        {
            ZORVA_DELETE(data, kMemTempJobAlloc);
            return rect;
        }
        data->keys = keys.data();
        tests = keys.size();
    }
    data->tilemap = m_Tilemap;
    data->hexagon = IsHexagon();
    data->sortOrder = m_SortOrder;
    data->chunkSize = m_ChunkSize;
    data->cullingBounds = m_ChunkCullingBounds;
    Transform* transform = m_GameObject != nullptr ? m_GameObject->QueryComponent<Transform>() : nullptr;
    data->localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    for (int p = 0; p < 6; ++p)
        data->planes[p] = planes[p];
    const int jobs = ConfigureJobRanges(data->ranges, tests, 1);
    JobFence fence;
    ScheduleJobForEach(fence, &CameraBoundsJob, data, unsigned(jobs));
    CompleteFence(fence);
    int32_t minimum[2] = {INT32_MAX, INT32_MAX};
    int32_t maximum[2] = {INT32_MIN, INT32_MIN};
    // A job without a hit holds INT32_MAX and INT32_MIN, which min and max ignore. If all jobs are
    // like that, minimum stays above maximum and the test below returns the empty result.
    for (int job = 0; job < jobs; ++job)
        for (int axis = 0; axis < 2; ++axis)
        {
            minimum[axis] = std::min(minimum[axis], data->minimum[job][axis]);
            maximum[axis] = std::max(maximum[axis], data->maximum[job][axis]);
        }
    ZORVA_DELETE(data, kMemTempJobAlloc);
    if (minimum[0] > maximum[0] || minimum[1] > maximum[1])
        return rect;
    rect.minX = float(minimum[0]);
    rect.minY = float(minimum[1]);
    rect.maxX = float(maximum[0]);
    rect.maxY = float(maximum[1]);
    return rect;
}

// Finds how far the largest sprite in use reaches beyond its cell and makes that the culling
// bounds. With no sprites at all the old bounds stay.
void TilemapRenderer::DetectChunkCullingBounds()
{
    if (m_Tilemap == nullptr || m_Tilemap->GetTileSpriteArray().empty())
        return;
    float reachX = 0.0f, reachY = 0.0f;
    for (const auto& slot : m_Tilemap->GetTileSpriteArray())
    {
        // A slot without references belongs to no tile, and its sprite must not widen the bounds.
        if (slot.m_RefCount == 0)
            continue;
        const Sprite* sprite = slot.m_Data.Dereference();
        if (sprite == nullptr)
            continue;
        Vector3f centre, extent;
        sprite->CalculateBounds(false, false, false, centre, extent);
        const Vector2f& pivot = sprite->GetPivot();
        // The distance from the pivot to the farther edge. A sprite 3 units wide has extent 1.5:
        // pivot 0.5 gives 1.5 * 1 = 1.5, pivot 0 gives 1.5 * 2 = 3, the full width.
        reachX = std::max(reachX, extent.x * (2.0f * std::fabs(pivot.x - 0.5f) + 1.0f));
        reachY = std::max(reachY, extent.y * (2.0f * std::fabs(pivot.y - 0.5f) + 1.0f));
    }
    // Half a unit is taken off as the part inside the tile's own cell: a reach of 1.5 leaves
    // bounds of 1, and one of 0.5 or less leaves 0.
    SetChunkCullingBounds(Vector3f(std::max(0.0f, reachX - 0.5f), std::max(0.0f, reachY - 0.5f), 0.0f));
}

// One camera's work for this renderer. The order matters: detection can change the bounds the
// search uses, the search sets the rectangle, and the rectangle decides which chunks are checked
// and built.
void TilemapRenderer::CameraPass(const Plane planes[6])
{
    if (m_Tilemap == nullptr)
        return;
    if (m_DetectChunkCullingBounds == 0 && m_DetectionPending)
    {
        DetectChunkCullingBounds();
        // Cleared after the call, because SetChunkCullingBounds raises the flag when the bounds
        // change; cleared before, it would cause a second detection in the next pass.
        m_DetectionPending = false;
    }
    // Kept as a member for the node methods, which get the chunk range from it. A later camera's
    // pass overwrites it.
    m_VisibleRect = ComputeVisibleRect(planes);
    // Truncated toward zero, each axis minimum first.
    const auto cell = [](float v) { return int32_t(std::clamp(double(v), double(INT32_MIN), double(INT32_MAX))); };
    const int32_t x0 = cell(m_VisibleRect.minX), x1 = cell(m_VisibleRect.maxX);
    const int32_t y0 = cell(m_VisibleRect.minY), y1 = cell(m_VisibleRect.maxY);
    m_Tilemap->AddAnimationRegion(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));

    // Compared before the test for visible chunks, so a material change invalidates the cache even
    // while nothing is in view.
    const uint32_t hash = GetMaterialStateHash();
    const bool materialChanged = hash != m_MaterialStateHash;
    if (materialChanged)
    {
        m_MaterialStateHash = hash;
        Invalidate();
    }
    int32_t firstX, firstY, lastX, lastY;
    if (GetVisibleChunkRange(firstX, firstY, lastX, lastY) == 0)
        return;
    // Anything to build: a cached chunk gone stale, or a chunk with tiles not cached yet. A range no larger than
    // the tiles and the cache is walked, a look-up per chunk; a wider one is gathered.
    bool needed = materialChanged;
    const uint64_t area = uint64_t(int64_t(lastX) - firstX + 1) * uint64_t(int64_t(lastY) - firstY + 1);
    if (area <= uint64_t(m_Tilemap->GetTiles().size()) + m_Chunks.size())
        for (int32_t y = firstY; y <= lastY && !needed; ++y)
            for (int32_t x = firstX; x <= lastX && !needed; ++x)
            {
                auto found = m_Chunks.find(TilemapChunkKey{x, y});
                // An uncached chunk counts only if it holds tiles. Otherwise a view past the edge
                // of the tilemap would ask for builds in each pass.
                needed = found != m_Chunks.end() ? found->second.buildStamp < m_InvalidationFrame
                                                 : ChunkHoldsTiles(TilemapChunkKey{x, y});
            }
    else
    {
        std::vector<TilemapChunkKey> keys;
        GatherChunks(firstX, firstY, lastX, lastY, true, keys);
        for (size_t i = 0; i < keys.size() && !needed; ++i)
        {
            auto found = m_Chunks.find(keys[i]);
            needed = found == m_Chunks.end() || found->second.buildStamp < m_InvalidationFrame;
        }
    }
    if (needed)
        ScheduleChunkBuilds(firstX, firstY, lastX, lastY);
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

// The inverse of RowStart: takes the row's shift off x, then divides. Needs chunk sizes of at
// least 1. With 32 by 32 chunks, rectangular cell (-1, 40) lies in chunk (-1, 1); hexagon cell
// (31, 1) with sort order 0 has shift -1, so x becomes 32 and the chunk is (1, 0).
TilemapChunkKey TilemapRenderer::ChunkOfCell(const Vector3Int& cell, const Vector3Int& chunkSize, int32_t sortOrder,
                                             bool hexagon)
{
    const int32_t j = int32_t(FloorDiv(cell.y, chunkSize.y));
    if (!hexagon)
        return TilemapChunkKey{int32_t(FloorDiv(cell.x, chunkSize.x)), j};
    // Wide, for cells at the ends of the 32-bit range.
    const int64_t base = int64_t(j) * chunkSize.y;
    // Rows count from the chunk's bottom for sort orders 0 and 1 and from its top for 2 and 3, the
    // direction HexagonRowShift expects.
    const int64_t k = sortOrder >= 2 ? base + chunkSize.y - 1 - cell.y : cell.y - base;
    const int64_t x = int64_t(cell.x) - RowStart(0, int32_t(k), chunkSize, sortOrder, true);
    return TilemapChunkKey{int32_t(std::clamp<int64_t>(FloorDiv(x, chunkSize.x), INT32_MIN, INT32_MAX)), j};
}

// Turns the last visible rectangle into an inclusive chunk range and returns the number of chunks,
// 0 for an empty range. Cells 0 to 63 with 32-cell chunks give chunks 0 to 1, so 2 along that
// axis.
int32_t TilemapRenderer::GetVisibleChunkRange(int32_t& firstX, int32_t& firstY, int32_t& lastX, int32_t& lastY) const
{
    // A rectangle's float ends may round past the 32-bit range.
    const auto chunk = [](float cell, int32_t size)
    {
        return int32_t(
            std::clamp(std::floor(double(cell) / double(std::max(size, 1))), double(INT32_MIN), double(INT32_MAX)));
    };
    firstX = chunk(m_VisibleRect.minX, m_ChunkSize.x);
    firstY = chunk(m_VisibleRect.minY, m_ChunkSize.y);
    lastX = chunk(m_VisibleRect.maxX, m_ChunkSize.x);
    lastY = chunk(m_VisibleRect.maxY, m_ChunkSize.y);
    const int64_t width = int64_t(lastX) - firstX + 1, height = int64_t(lastY) - firstY + 1;
    if (width <= 0 || height <= 0)
        return 0;
    // Saturated: a wide view of a sparse tilemap still draws its cached chunks.
    return width > INT32_MAX / height ? INT32_MAX : int32_t(width * height);
}

// Calls visit for chunks in the range that hold a tile, until visit returns false. A chunk with
// tiles in several rows is visited once per row, so callers must cope with repeats. It relies on
// the tile map being ordered by y first and then x.
template <class Visit>
void TilemapRenderer::ForEachFilledChunk(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY,
                                         Visit visit) const
{
    // A first row beyond the 32-bit range can hold no tile, and its number could not be cast for
    // the look-up below.
    if (m_Tilemap == nullptr || m_ChunkSize.x < 1 || m_ChunkSize.y < 1 || int64_t(firstY) * m_ChunkSize.y > INT32_MAX)
        return;
    // Row by row of tiles, one look-up per filled chunk of a row: from a tile in a chunk on to the next chunk's
    // first cell of that row. Worked out wide, as stored cells reach the ends of the 32-bit range.
    const TileMap& tiles = m_Tilemap->GetTiles();
    const bool rowsUp = m_SortOrder < 2;
    const int64_t cx = m_ChunkSize.x, cy = m_ChunkSize.y;
    const bool hexagon = IsHexagon();
    const int64_t bottom = std::max<int64_t>(int64_t(firstY) * cy, INT32_MIN);
    const int64_t top = int64_t(lastY) * cy + cy - 1;
    auto it = tiles.lower_bound(Vector3Int{INT_MIN, int32_t(bottom), INT_MIN});
    while (it != tiles.end() && it->first.y <= top)
    {
        const int32_t y = it->first.y;
        const int64_t j = FloorDiv(y, cy);
        const int64_t k = rowsUp || !hexagon ? y - j * cy : j * cy + cy - 1 - y;
        // The shift has to match the one in ChunkOfCell, or a tile would be reported under a chunk
        // it isn't built in.
        const int64_t shift = hexagon ? RowStart(0, int32_t(k), m_ChunkSize, m_SortOrder, true) : 0;
        const int64_t rowFirst = int64_t(firstX) * cx + shift;
        const int64_t rowLast = int64_t(lastX) * cx + cx - 1 + shift;
        // Stays at this value when the tile lies right of the range, which sends the walk on to
        // the next row.
        int64_t next = INT64_MAX;
        if (it->first.x < rowFirst)
            next = rowFirst;
        else if (it->first.x <= rowLast)
        {
            // With width 32 and no shift, a tile at x = 5 reports column 0 and the walk resumes at
            // x = 32, skipping the chunk's other tiles in that row.
            const int64_t i = FloorDiv(int64_t(it->first.x) - shift, cx);
            if (!visit(TilemapChunkKey{int32_t(i), int32_t(j)}))
                return;
            next = (i + 1) * cx + shift;
        }
        // Going on within the row needs a cell that is in range and fits 32 bits. The last
        // possible row ends the walk, since y + 1 would overflow.
        if (next <= rowLast && next <= INT32_MAX)
            it = tiles.lower_bound(Vector3Int{int32_t(next), y, INT_MIN});
        else if (y == INT32_MAX)
            break;
        else
            it = tiles.lower_bound(Vector3Int{INT_MIN, y + 1, INT_MIN});
    }
}

// Stops at the first tile found; the false returned by the visitor means stop, not that the chunk
// is empty.
bool TilemapRenderer::ChunkHoldsTiles(const TilemapChunkKey& key) const
{
    bool holds = false;
    ForEachFilledChunk(key.x, key.y, key.x, key.y,
                       [&](const TilemapChunkKey&)
                       {
                           holds = true;
                           return false;
                       });
    return holds;
}

// Lists the cached chunks of a range, and on request those that hold tiles, without repeats and in
// drawing order. For chunks 0 to 1 on both axes, sort order 3 gives (1, 1), (0, 1), (1, 0), (0,
// 0). Both ways below must yield the same list.
void TilemapRenderer::GatherChunks(int32_t firstX, int32_t firstY, int32_t lastX, int32_t lastY, bool withTiles,
                                   std::vector<TilemapChunkKey>& out) const
{
    out.clear();
    if (firstX > lastX || firstY > lastY)
        return;
    const bool rowsUp = m_SortOrder < 2;
    const bool cellsRight = m_SortOrder == 0 || m_SortOrder == 2;
    const uint64_t width = uint64_t(int64_t(lastX) - firstX + 1), height = uint64_t(int64_t(lastY) - firstY + 1);
    // A range no larger than what the cache (and the tiles) hold is walked in order, a look-up per chunk.
    const uint64_t known =
        uint64_t(m_Chunks.size()) + (withTiles && m_Tilemap != nullptr ? m_Tilemap->GetTiles().size() : 0);
    // Compares width * height with known by division, so a huge range can't overflow the product
    // and pass for a small one.
    if (width <= known && height <= known / width)
    {
        for (int32_t row = 0; row <= lastY - firstY; ++row)
            for (int32_t column = 0; column <= lastX - firstX; ++column)
            {
                const TilemapChunkKey key{cellsRight ? firstX + column : lastX - column,
                                          rowsUp ? firstY + row : lastY - row};
                if (m_Chunks.count(key) != 0 || (withTiles && ChunkHoldsTiles(key)))
                    out.push_back(key);
            }
        return;
    }
    const auto inRange = [&](const TilemapChunkKey& key)
    { return key.x >= firstX && key.x <= lastX && key.y >= firstY && key.y <= lastY; };
    for (const auto& entry : m_Chunks)
        if (inRange(entry.first))
            out.push_back(entry.first);
    if (withTiles)
        ForEachFilledChunk(firstX, firstY, lastX, lastY,
                           [&](const TilemapChunkKey& key)
                           {
                               out.push_back(key);
                               return true;
                           });
    // The cache and the tile rows deliver chunks in their own order and with repeats. Sorting sets
    // the drawing order and also brings equal keys together, which unique needs.
    std::sort(out.begin(), out.end(),
              [&](const TilemapChunkKey& a, const TilemapChunkKey& b)
              {
                  if (a.y != b.y)
                      return rowsUp ? a.y < b.y : a.y > b.y;
                  return cellsRight ? a.x < b.x : a.x > b.x;
              });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// After this call the entry has geometry, though it may not be built yet. The cache's hold on it
// ends with one Release, in ClearChunks or EvictChunks.
TilemapChunk& TilemapRenderer::FindOrAddChunk(const TilemapChunkKey& key)
{
    TilemapChunk& chunk = m_Chunks[key];
    if (chunk.geometry == nullptr)
        chunk.geometry = TilemapChunkGeometry::Create();
    return chunk;
}

// Drops the longest unused chunks while the cache holds more than the larger of the visible count
// and m_MaxChunkCount. Chunks used recently stay even above that limit, so the cache may remain
// larger for a while.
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
        // Most recent use comes first, so if the last entry is young enough the rest are too. With
        // an age limit of 16 in frame 100, a chunk last used in frame 83 goes (99 < 100) and one
        // used in frame 84 stays.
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

// Collects the built or building geometry of the visible chunks for one node. Returns null if
// nothing is visible, if the count no longer matches the rectangle, or if the allocator fails. The
// list itself lives in the node's page memory, but the array is a separate allocation that
// ReleaseChunkList frees.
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
    std::vector<TilemapChunkKey> keys;
    // Cached chunks only: one that merely holds tiles has no geometry to draw yet. This also
    // guarantees that the look-up in the loop finds its key.
    GatherChunks(firstX, firstY, lastX, lastY, false, keys);
    list->chunks = static_cast<TilemapChunkGeometry**>(
        ZORVA_MALLOC_ALIGNED(kMemTilemap, sizeof(TilemapChunkGeometry*) * std::max<size_t>(keys.size(), 1), 16));
    const int32_t frame = CurrentFrame();
    for (const TilemapChunkKey& key : keys)
    {
        TilemapChunk& chunk = m_Chunks.find(key)->second;
        if (chunk.geometry == nullptr)
            continue;
        // The node's own reference keeps the geometry alive if the cache evicts the chunk before
        // it is drawn. The use stamp on the next line is what EvictChunks sorts by.
        chunk.geometry->Retain();
        chunk.lastUse = frame;
        list->chunks[list->count++] = chunk.geometry;
    }
    return list;
}

// Needs no wait for a build, as the cache completes a chunk's build before dropping its own
// reference.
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

// Sets up a node that draws the visible chunks. False means nothing is in view or the common data
// could not be filled in. The chunk list may be null even on success, so whatever uses the node
// has to allow for that.
bool TilemapRenderer::FillChunkNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, bool inJob)
{
    int32_t firstX, firstY, lastX, lastY;
    const int32_t visible = GetVisibleChunkRange(firstX, firstY, lastX, lastY);
    if (visible <= 0 || !FlattenCommonNodeData(node, allocator, lodFade, inJob))
        return false;
    node.perTypeData = MakeChunkList(allocator, visible);
    node.draw = &RenderChunkNode;
    node.secondDraw = nullptr;
    node.batchDraw = &RenderChunkNodes;
    node.batchFlags = kRenderNodeBatchable;
    node.cleanup = &CleanupChunkNode;
    return true;
}

// True when the node can't be filled in a job: individual mode, more than one material, materials
// not ready, or a cache above the limit that EvictChunks uses. The material check is silent here;
// AddAsRenderNode logs the message.
bool TilemapRenderer::NeedsMainThreadNode() const
{
    int32_t firstX, firstY, lastX, lastY;
    const int32_t visible = GetVisibleChunkRange(firstX, firstY, lastX, lastY);
    const size_t kept = std::max<size_t>(size_t(std::max(visible, 0)), m_MaxChunkCount);
    return m_Mode != 0 || !CheckSingleMaterial(false) || !AreMaterialsReady(*this) || m_Chunks.size() > kept;
}

// Fills the node, then trims the cache. In that order the chunks just listed carry this frame as
// their last use and are held by the node, so trimming can't take geometry away from it.
uint32_t TilemapRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    // Individual mode's nodes come from the main-thread fill (ScheduleIndividual).
    if (!CheckSingleMaterial(true) || m_Mode != 0)
        return kRenderNodeNone;
    if (!FillChunkNode(queue.GetNode(info.nodeIndex), *info.allocator, info.lodFade, false))
        return kRenderNodeNone;
    int32_t firstX, firstY, lastX, lastY;
    EvictChunks(GetVisibleChunkRange(firstX, firstY, lastX, lastY));
    return info.nodeIndex;
}
