/*
 * Draws line ribbons whose vertices geometry jobs write into one buffer per scheduled group.
 * PrepareGeometryJobs counts each line's vertices, packs the lines into a JobGroupBuilder and
 * schedules them, which fills each renderer's draw record with fence, buffer and byte offset. Node
 * preparation then copies that record into render nodes, and DrawNode draws from the copy, so the
 * geometry has to be scheduled before the nodes are prepared. Points and parameters are
 * reference-counted and copied on write, so a setter can run while a job still reads the earlier
 * state. Setters for points, space and width mark the transform dirty, and UpdateTransformData
 * rebuilds the bounds.
 */
#include "Runtime/Graphics/LineRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererNodePreparation.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(LineRenderer, 120, kTypeNoFlags, &LineRenderer::InitializeClass, nullptr,
                                      &LineRenderer::CleanupClass)

template <class T> SharedLineArray<T>* SharedLineArray<T>::Create(MemLabelId memLabel)
{
    return ZORVA_NEW(SharedLineArray<T>, memLabel)(memLabel);
}

template <class T> void SharedLineArray<T>::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId memLabel = label;
        ZORVA_DELETE(this, memLabel);
    }
}

template <class T> SharedLineArray<T>* SharedLineArray<T>::MakeUnique(SharedLineArray*& slot)
{
    // A count of 1 belongs to the slot itself, so the elements can be changed in place. The
    // acquire pairs with the decrement in Release: a job's last reads are over before the new
    // writes begin.
    if (slot->refCount.load(std::memory_order_acquire) == 1)
        return slot;
    SharedLineArray* copy = Create(slot->label);
    copy->elements.assign(slot->elements.begin(), slot->elements.end());
    slot->Release();
    slot = copy;
    return copy;
}

template struct SharedLineArray<Vector3f>;
template struct SharedLineArray<TrailPoint>;

namespace
{
constexpr uint32_t kLineChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
constexpr uint32_t kLitLineChannels = kLineChannels | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
StaticMeshVertexFormat s_LineFormat(kLineChannels);
StaticMeshVertexFormat s_LitLineFormat(kLitLineChannels);
constexpr uint32_t kLineBatchBase = 12;
constexpr uint32_t kTriangleStrip = 1;

void BuildLineJob(uint8_t* vertices, const LineRendering::JobInput& input)
{
    LineBuilder::BuildLine(vertices, *input.parameters, input.into, input.out, input.positions->elements.data(),
                           nullptr, input.count, input.loop, input.depthBias);
}

const LineDrawRecord& LineRecordOf(const Renderer& renderer)
{
    return static_cast<const LineRenderer&>(renderer).GetDrawRecord();
}

float DeterminantOf3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}
} // namespace

// ---- Shared line and trail rendering

namespace LineRendering
{
// Header of a single block that holds, in order, 64 bytes for this struct, the job records and the
// job inputs. Jobs reach it from the records pointer alone, and one free covers everything.
struct JobGroupBuilder::Group
{
    BuildFunction build;
    MemLabelId label;
    JobInput* inputs;
    size_t count;
};

namespace
{
// The job system hands the jobs the record array; the group header sits right before it.
constexpr size_t kHeaderSize = 64;
static_assert(sizeof(JobGroupBuilder::Group) <= 64, "the group header fits before the records");

JobGroupBuilder::Group* GroupOf(void* records)
{
    return reinterpret_cast<JobGroupBuilder::Group*>(static_cast<uint8_t*>(records) - kHeaderSize);
}

DynamicVBOGeometryJobRecord* RecordsOf(JobGroupBuilder::Group* group)
{
    return reinterpret_cast<DynamicVBOGeometryJobRecord*>(reinterpret_cast<uint8_t*>(group) + kHeaderSize);
}

void ReleaseInput(JobInput& input)
{
    if (input.parameters != nullptr)
        input.parameters->Release();
    if (input.positions != nullptr)
        input.positions->Release();
    if (input.points != nullptr)
        input.points->Release();
}

// Each index handles one input and drops that input's references, so once a group is scheduled the
// jobs own them, not the builder.
void RunJob(void* records, unsigned index)
{
    JobGroupBuilder::Group* group = GroupOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    JobInput& input = group->inputs[index];
    // No output when the buffer is unavailable: only the references go.
    if (record.vertexData != nullptr)
        group->build(static_cast<uint8_t*>(record.vertexData), input);
    ReleaseInput(input);
}

// Frees memory only, since RunJob drops the references. The label is read first because it sits in
// the block being freed.
void FreeGroup(void* records)
{
    JobGroupBuilder::Group* group = GroupOf(records);
    const MemLabelId label = group->label;
    ZORVA_FREE(label, group);
}
} // namespace

JobGroupBuilder::JobGroupBuilder(size_t capacity, BuildFunction build) : m_Capacity(capacity)
{
    const size_t bytes = kHeaderSize + capacity * (sizeof(DynamicVBOGeometryJobRecord) + sizeof(JobInput));
    m_Group = static_cast<Group*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
    m_Group->build = build;
    m_Group->label = kMemTempJobAlloc;
    // Placed after the full capacity of records, not after the count added so far, so the pointer
    // stays valid while Add fills both arrays.
    m_Group->inputs = reinterpret_cast<JobInput*>(reinterpret_cast<uint8_t*>(RecordsOf(m_Group)) +
                                                  capacity * sizeof(DynamicVBOGeometryJobRecord));
    m_Group->count = 0;
    m_Records = static_cast<LineDrawRecord**>(ZORVA_MALLOC(kMemTempAlloc, sizeof(LineDrawRecord*) * (capacity + 1)));
}

JobGroupBuilder::~JobGroupBuilder()
{
    // Still set only when nothing was scheduled; the inputs added so far then give back their
    // references here. After Schedule the group belongs to the jobs and only m_Records is left to
    // free.
    if (m_Group != nullptr)
    {
        for (size_t i = 0; i < m_Count; ++i)
            ReleaseInput(m_Group->inputs[i]);
        ZORVA_FREE(kMemTempJobAlloc, m_Group);
    }
    ZORVA_FREE(kMemTempAlloc, m_Records);
}

// Takes over the references the caller raised for this input. The address of the record is kept
// until Schedule fills in its fence and buffer, so the record has to stay in place until then.
void JobGroupBuilder::Add(const JobInput& input, uint32_t vertexCount, bool lit, LineDrawRecord& record)
{
    if (m_Count >= m_Capacity)
        return;
    const uint32_t size = uint32_t(LineBuilder::GetVertexSize(lit));
    // Each line starts at a multiple of its own vertex size, because DrawNode turns the offset
    // into a first vertex by division. After 10 plain vertices (240 bytes) a lit line starts at
    // (240 + 51) / 52 * 52 = 260, which is vertex 5.
    const uint64_t offset = (m_Total + size - 1) / size * size;
    m_Total = offset + uint64_t(vertexCount) * size;
    new (&m_Group->inputs[m_Count]) JobInput(input);
    RecordsOf(m_Group)[m_Count] =
        DynamicVBOGeometryJobRecord{nullptr, nullptr, int32_t(vertexCount), 0, int32_t(size), 2};
    record.vertexCount = vertexCount;
    record.byteOffset = uint32_t(offset);
    record.lit = lit ? 1 : 0;
    m_Records[m_Count++] = &record;
}

void JobGroupBuilder::Schedule()
{
    if (m_Count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicBufferHandle buffer = AcquireStandaloneDynamicBuffer(device, kDynamicBufferVertex,
                                                                uint32_t(std::min<uint64_t>(m_Total, 0xFFFFFFFFu)));
    const uint32_t fence = AllocateGeometryJobFenceNumber();
    for (size_t i = 0; i < m_Count; ++i)
    {
        m_Records[i]->fence = fence;
        m_Records[i]->buffer = buffer;
    }
    m_Group->count = m_Count;
    Group* group = m_Group;
    // Cleared before scheduling, so the destructor leaves the inputs and the block to RunJob and
    // FreeGroup. The jobs may finish and free the block before the builder goes out of scope.
    m_Group = nullptr;
    m_Count = 0;
    device.ScheduleDynamicVBOGeometryJobs(fence, &RunJob, &FreeGroup, nullptr, RecordsOf(group), int32_t(group->count),
                                          &buffer, nullptr);
}

// The product is formed in 64 bits: 100 million lit vertices are 5.2 billion bytes, which would
// wrap in 32. The limit applies to one line, not to the whole group.
bool CheckVertexBytes(uint64_t vertices, bool lit, InstanceID context)
{
    if (vertices * LineBuilder::GetVertexSize(lit) <= kMaxVertexBytes)
        return true;
    WarningStringObject("Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner "
                        "vertex count.",
                        context);
    return false;
}

Matrix4x4f AxesFrame(const Matrix4x4f& world, const Vector3f& z, const Vector3f& origin)
{
    Matrix4x4f frame;
    frame.SetPositionAndBasis(origin, world.GetAxisX(), world.GetAxisY(), z);
    return frame;
}

// Inverts after scaling the axes to a mean squared length of 1, so that the determinant test
// judges shape and not size. A uniform scale of 0.001 has a determinant of 1e-9, below the
// threshold; scaled by 1000 it becomes 1, and multiplying the result by 1000 at the end gives the
// inverse of the original axes.
Matrix4x4f InverseAffineConditioned(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    inverse.SetIdentity();
    const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
    const float mean = (Dot(x, x) + Dot(y, y) + Dot(z, z)) / 3.0f;
    // Written so that NaN takes this branch too. Axes this short give a matrix that sends every
    // point to the origin, instead of the infinity that 1 / sqrt(0) would bring in.
    if (!(mean >= 1e-30f))
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                inverse.Get(row, column) = 0.0f;
        return inverse;
    }
    const float scale = 1.0f / std::sqrt(mean);
    Matrix4x4f scaled;
    scaled.SetPositionAndBasis(Vector3f(0, 0, 0), x * scale, y * scale, z * scale);
    const float determinant = DeterminantOf3x3(scaled);
    if (std::fabs(determinant) > 1e-6f)
    {
        const float r = 1.0f / determinant;
        auto c = [&scaled](int row, int column) { return scaled.Get(row, column); };
        inverse.Get(0, 0) = (c(1, 1) * c(2, 2) - c(1, 2) * c(2, 1)) * r;
        inverse.Get(0, 1) = (c(0, 2) * c(2, 1) - c(0, 1) * c(2, 2)) * r;
        inverse.Get(0, 2) = (c(0, 1) * c(1, 2) - c(0, 2) * c(1, 1)) * r;
        inverse.Get(1, 0) = (c(1, 2) * c(2, 0) - c(1, 0) * c(2, 2)) * r;
        inverse.Get(1, 1) = (c(0, 0) * c(2, 2) - c(0, 2) * c(2, 0)) * r;
        inverse.Get(1, 2) = (c(0, 2) * c(1, 0) - c(0, 0) * c(1, 2)) * r;
        inverse.Get(2, 0) = (c(1, 0) * c(2, 1) - c(1, 1) * c(2, 0)) * r;
        inverse.Get(2, 1) = (c(0, 1) * c(2, 0) - c(0, 0) * c(2, 1)) * r;
        inverse.Get(2, 2) = (c(0, 0) * c(1, 1) - c(0, 1) * c(1, 0)) * r;
    }
    else
        scaled.InvertFull(inverse);
    // The inverse of the scaled columns, scaled back.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            inverse.Get(row, column) *= scale;
    const Vector3f origin = m.GetPosition();
    // The translation of an affine inverse is minus the inverted 3x3 part applied to the old
    // origin, so this has to wait until the scale has been put back.
    const Vector3f moved = inverse.MultiplyVector3(origin);
    inverse.Get(0, 3) = -moved.x;
    inverse.Get(1, 3) = -moved.y;
    inverse.Get(2, 3) = -moved.z;
    inverse.Get(3, 0) = inverse.Get(3, 1) = inverse.Get(3, 2) = 0.0f;
    inverse.Get(3, 3) = 1.0f;
    return inverse;
}

AABB WorldToLocalBounds(const Matrix4x4f& world, const AABB& bounds)
{
    return TransformAABB(bounds, InverseAffineConditioned(world));
}

void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const LineDrawRecord* record = static_cast<const LineDrawRecord*>(node.perTypeData);
    if (record == nullptr || record->vertexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshVertexFormat* format = (record->lit != 0 ? s_LitLineFormat : s_LineFormat).GetVertexFormat();
    if (format == nullptr)
        return;
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    // The division below is exact because Add aligned the offset to this same vertex size; the
    // record's lit flag must stay the one it was packed with.
    const uint32_t stride = uint32_t(LineBuilder::GetVertexSize(record->lit != 0));
    const DrawRange range = {kTriangleStrip, 0, 0, 0, record->byteOffset / stride, uint32_t(record->vertexCount), 0};
    const DynamicBufferHandle noIndices = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
    device.DrawDynamicGeometry(record->buffer, stride, noIndices, int32_t(kTriangleStrip), record->fence, &range, 1,
                               format->GetVertexDeclaration(device, channels));
}

void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    for (size_t i = 0; i < batch.count; ++i)
        DrawNode(queue, batch.instances[i].nodeIndex, channels, batch.instances[i].subMeshIndex);
}

bool AttachDrawRecord(RenderNode& node, PageAllocatorBlock& allocator, const LineDrawRecord& record, uint32_t batchBase)
{
    // The node gets its own copy, because the renderer's record is overwritten when geometry is
    // prepared for the next camera.
    void* memory = allocator.Allocate(sizeof(LineDrawRecord));
    if (memory == nullptr)
        return false;
    node.perTypeData = new (memory) LineDrawRecord(record);
    node.draw = &DrawNode;
    node.secondDraw = nullptr;
    node.batchDraw = &DrawBatch;
    node.cleanup = nullptr;
    node.batchFlags = kRenderNodeBatchable;
    // Lines pass a base of 12, whose lowest bit is clear, so plain lines carry 12 and lit ones 13,
    // and the two vertex formats keep different parameters.
    node.batchParameter = uint32_t(record.lit) | batchBase;
    return true;
}

uint32_t AddAsRenderNode(Renderer& renderer, RenderNodeQueue& queue, const RenderNodePrepareInfo& info,
                         const LineDrawRecord& record, uint32_t batchBase)
{
    if (record.vertexCount == 0)
        return kRenderNodeNone;
    // The qualified call skips the override: LineRenderer::AddAsRenderNode leads back here, and a
    // virtual call would recurse without end.
    const uint32_t index = renderer.Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    if (!AttachDrawRecord(node, *info.allocator, record, batchBase))
    {
        // The base call has already filled the node, so its references are given back before the
        // node is reported as absent.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    return index;
}

// Renderers whose record has no vertices are filtered out, so a line that PrepareGeometryJobs
// skipped makes no node.
void PrepareNodes(RenderNodeQueuePrepareContext& context, uint32_t type, DrawRecordOf recordOf, uint32_t batchBase,
                  bool inJob)
{
    PrepareRecordNodes(
        context, type, inJob, [recordOf](const Renderer& renderer) { return recordOf(renderer).vertexCount != 0; },
        [recordOf, batchBase](Renderer& renderer, RenderNode& node, PageAllocatorBlock& allocator)
        { return AttachDrawRecord(node, allocator, recordOf(renderer), batchBase); });
}
} // namespace LineRendering

// ---- LineRenderer

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererLine, label, mode), m_Parameters(LineParameters::Create(label)),
      m_Positions(SharedLineArray<Vector3f>::Create(label))
{
    // A vertex count of 0 keeps the line out of the render nodes until PrepareGeometryJobs has
    // filled the record.
    std::memset(&m_DrawRecord, 0, sizeof(m_DrawRecord));
    SetMotionVectorGenerationMode(0);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

LineRenderer::~LineRenderer()
{
    m_Parameters->Release();
    m_Positions->Release();
}

void LineRenderer::InitializeClass()
{
    RegisterAllowNameConversion(GetClassStringStatic(), "m_WorldSpace", "m_UseWorldSpace");
    RegisterRenderNodePrepareCallbacks(kRendererLine, &LineRenderer::PrepareMainThread, &LineRenderer::PrepareJob,
                                       nullptr, nullptr, nullptr);
    ComponentRendererUpdate<LineRenderer>::Register(kRendererLine, 0);
    GetModuleCallbackRecord().willRender[kRendererLine].Register(&LineRenderer::PrepareGeometryJobs);
    RegisterLineWidthAnimationBinding();
}

void LineRenderer::CleanupClass()
{
    RegisterRenderNodePrepareCallbacks(kRendererLine, nullptr, nullptr, nullptr, nullptr, nullptr);
    GetModuleCallbackRecord().willRender[kRendererLine].Unregister(&LineRenderer::PrepareGeometryJobs);
    UnregisterLineWidthAnimationBinding();
}

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsReading())
    {
        // Loading overwrites both objects in place, so each is made private first; saving leaves
        // shared ones shared.
        SharedLineArray<Vector3f>::MakeUnique(m_Positions);
        LineParameters::MakeUnique(m_Parameters);
    }
    transfer.Transfer(m_Positions->elements, "m_Positions");
    transfer.Align();
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LineRenderer)

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    SetTransformDirty();
}

void LineRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    LineParameters::MakeUnique(m_Parameters)->CheckConsistency();
}

void LineRenderer::Reset()
{
    Renderer::Reset();
    m_UseWorldSpace = true;
    dynamic_array<Vector3f>& positions = SharedLineArray<Vector3f>::MakeUnique(m_Positions)->elements;
    positions.clear();
    positions.push_back(Vector3f(0, 0, 0));
    positions.push_back(Vector3f(0, 0, 1));
    LineParameters::MakeUnique(m_Parameters)->ResetToDefaults();
}

void LineRenderer::GetVertexCounts(int32_t& positions, uint32_t& vertices) const
{
    // Capped one below the largest int32, so that a loop's closing entry still fits. A loop of 4
    // points counts as 5 positions.
    const int32_t n = int32_t(std::min<size_t>(m_Positions->elements.size(), 0x7FFFFFFE));
    if (n < 2)
    {
        positions = 0;
        vertices = 0;
        return;
    }
    positions = m_Loop ? n + 1 : n;
    vertices =
        LineBuilder::CountVertices(positions, m_Parameters->numCornerVertices, m_Parameters->numCapVertices, m_Loop);
}

void LineRenderer::SetPositions(const Vector3f* positions, size_t count)
{
    SharedLineArray<Vector3f>::MakeUnique(m_Positions)->elements.assign(positions, positions + count);
    SetTransformDirty();
}

void LineRenderer::SetPosition(int32_t index, const Vector3f& position)
{
    // Checked before MakeUnique, so an index out of range costs no copy and leaves the bounds
    // alone.
    if (index < 0 || size_t(index) >= m_Positions->elements.size())
        return;
    SharedLineArray<Vector3f>::MakeUnique(m_Positions)->elements[size_t(index)] = position;
    SetTransformDirty();
}

void LineRenderer::SetPositionCount(int32_t count)
{
    SharedLineArray<Vector3f>::MakeUnique(m_Positions)
        ->elements.resize_initialized(size_t(std::max(count, 0)), Vector3f(0, 0, 0));
    SetTransformDirty();
}

void LineRenderer::SetUseWorldSpace(bool world)
{
    m_UseWorldSpace = world;
    SetTransformDirty();
}

// The reference is for changes made now, not for keeping: once a job shares the record, writing
// through an old reference would change what that job reads.
LineParameters& LineRenderer::GetWritableParameters()
{
    return *LineParameters::MakeUnique(m_Parameters);
}

void LineRenderer::ShareParameters(LineRenderer& other)
{
    // Raised before the release so that sharing with itself works: a count of 1 goes to 2 and back
    // to 1, instead of reaching 0 and freeing the record.
    other.m_Parameters->AddRef();
    m_Parameters->Release();
    m_Parameters = other.m_Parameters;
}

void LineRenderer::SetStartColor(const ColorRGBAf& color)
{
    GetWritableParameters().SetStartColor(color);
}

void LineRenderer::SetEndColor(const ColorRGBAf& color)
{
    GetWritableParameters().SetEndColor(color);
}

float LineRenderer::GetWidthMultiplier() const
{
    return GetLineWidthMultiplier(*m_Parameters);
}

void LineRenderer::SetWidthMultiplier(float value)
{
    SetLineWidthMultiplier(m_Parameters, value);
    SetTransformDirty();
}

void LineRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t,
                                       uint64_t)
{
    TransformInfo& info = m_TransformInfo;
    StoreRendererMatrices(info, m_LastUpdateFrame, world, transformType, frame);
    const dynamic_array<Vector3f>& positions = m_Positions->elements;
    // The first point seeds the box below, so a line without points leaves early with a zero-sized
    // box at its transform.
    if (positions.empty())
    {
        info.worldAABB = AABB(world.GetPosition(), Vector3f(0, 0, 0));
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    Vector3f low = positions[0], high = positions[0];
    for (const Vector3f& p : positions)
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    // Half the width multiplier is added on each side. Points (0, 0, 0) and (0, 0, 1) with
    // multiplier 1 give the centre (0, 0, 0.5) and the extents (0.5, 0.5, 1).
    const float grow = m_Parameters->widthMultiplier * 0.5f;
    const AABB box((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(grow, grow, grow));
    if (m_UseWorldSpace)
    {
        info.worldAABB = box;
        info.localAABB = LineRendering::WorldToLocalBounds(world, box);
        return;
    }
    info.localAABB = box;
    info.worldAABB = TransformAABB(box, world);
}

// Vertices come out in world space for both alignments: into leads from the stored points to line
// space, and out from line space to the world. The builder's capacity is the renderer count and
// each renderer adds at most one input, so the builder cannot run full.
void LineRenderer::PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count, const WillRenderCameraInfo& camera)
{
    LineRendering::JobGroupBuilder group(count, &BuildLineJob);
    Matrix4x4f cameraToWorld;
    camera.worldToCameraMatrix.InvertAffine(cameraToWorld);
    for (size_t i = 0; i < count; ++i)
    {
        LineRenderer& line = *static_cast<LineRenderer*>(static_cast<Renderer*>(renderers[i]));
        // Zeroed first, so a line skipped below does not keep the count of an earlier camera and
        // draw its old vertices.
        line.m_DrawRecord.vertexCount = 0;
        int32_t positions = 0;
        uint32_t vertices = 0;
        line.GetVertexCounts(positions, vertices);
        if (positions < 2)
            continue;
        const LineParameters& parameters = *line.m_Parameters;
        const bool lit = parameters.generateLightingData;
        if (!LineRendering::CheckVertexBytes(vertices, lit, line.GetInstanceID()))
            continue;
        LineRendering::JobInput input;
        // Leaves points null, which makes ReleaseInput pass over it for lines.
        std::memset(static_cast<void*>(&input), 0, sizeof(input));
        input.parameters = line.m_Parameters;
        input.positions = line.m_Positions;
        input.count = positions;
        input.loop = line.m_Loop;
        input.depthBias = camera.shadowView != 0 ? parameters.shadowBias : 0.0f;
        if (parameters.alignment == 0)
        {
            input.into = camera.worldToCameraMatrix;
            input.out = cameraToWorld;
        }
        else
        {
            const Matrix4x4f& world = line.m_TransformInfo.worldMatrix;
            const Vector3f& extents = line.m_TransformInfo.worldAABB.m_Extent;
            const float largest = std::max(extents.x, std::max(extents.y, extents.z));
            const Vector3f z = world.GetAxisZ();
            // The frame sits behind the transform and its third axis points backwards. With unit
            // axes and a largest extent of 4, the origin lies 5 units back along z, so the
            // transform's own position gets a line-space z of -5.
            input.out = LineRendering::AxesFrame(world, -z, world.GetPosition() - z * (1.0f + largest));
            input.into = LineRendering::InverseAffineConditioned(input.out);
        }
        // Multiplied on the right, so local points go to world space first and to line space after
        // that; out needs no change.
        if (!line.m_UseWorldSpace)
            input.into *= line.m_TransformInfo.worldMatrix;
        // These references belong to the job, and Add takes them over. From here on a setter finds
        // a count above 1 and writes to a copy, leaving the job's data as it was.
        line.m_Positions->AddRef();
        line.m_Parameters->AddRef();
        group.Add(input, vertices, lit, line.m_DrawRecord);
    }
    group.Schedule();
}

uint32_t LineRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    return LineRendering::AddAsRenderNode(*this, queue, info, m_DrawRecord, kLineBatchBase);
}

void LineRenderer::PrepareMainThread(RenderNodeQueuePrepareContext& context)
{
    LineRendering::PrepareNodes(context, kRendererLine, &LineRecordOf, kLineBatchBase, false);
}

void LineRenderer::PrepareJob(RenderNodeQueuePrepareContext& context)
{
    LineRendering::PrepareNodes(context, kRendererLine, &LineRecordOf, kLineBatchBase, true);
}

float GetLineWidthMultiplier(const LineParameters& parameters)
{
    return parameters.widthMultiplier;
}

// Takes the slot by reference, because MakeUnique may put another record in it. The bounds are
// left to the caller, as SetWidthMultiplier shows.
void SetLineWidthMultiplier(LineParameters*& parameters, float value)
{
    LineParameters::MakeUnique(parameters)->widthMultiplier = value;
}
