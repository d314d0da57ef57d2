#pragma once
// A polyline drawn as a camera-facing (or transform-facing) ribbon. Its shape is a shared LineParameters, its
// points a shared counted array; both are copy on write, so the geometry jobs that build the ribbon into a
// per-frame vertex buffer keep reading what they were given while the line is edited. For every camera that
// sees it the per-camera preparation schedules the jobs and fills the draw record its render node draws as a
// triangle strip. The trail renderer shares the records, the job group and the draw operations.

#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector3.h"

#include <atomic>
#include <cstdint>

class LineParameters;
class RenderNodeQueue;
struct RenderNodeQueuePrepareContext;
struct WillRenderCameraInfo;

// A counted array shared between a renderer and its running jobs; copy on write.
template <class T> struct SharedLineArray
{
    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    dynamic_array<T> elements;

    explicit SharedLineArray(MemLabelId memLabel) : label(memLabel), elements(memLabel) {}
    static SharedLineArray* Create(MemLabelId memLabel);
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    static SharedLineArray* MakeUnique(SharedLineArray*& slot);
};

// Where this frame's strip of a line or trail lies; copied whole into its render node.
struct LineDrawRecord
{
    uint32_t fence;
    DynamicBufferHandle buffer;
    uint32_t byteOffset;
    uint8_t lit;
    // 0: nothing to draw this frame.
    uint64_t vertexCount;
};

// A recorded trail point: world position, the time it was recorded, and whether the trail was emitting.
struct TrailPoint
{
    Vector3f position;
    float time;
    uint8_t emitting;
};

namespace LineRendering
{
// Vertex counts of one job above this many bytes are refused.
constexpr uint64_t kMaxVertexBytes = 104857600;

// False, with the warning, for a line whose vertices would take more than kMaxVertexBytes.
bool CheckVertexBytes(uint64_t vertices, bool lit, InstanceID context);

// One line or trail of a job group, read by its geometry job.
struct JobInput
{
    LineParameters* parameters;
    // Lines: the points.
    SharedLineArray<Vector3f>* positions;
    // Trails: the point ring read from the oldest index, the age window and the head.
    SharedLineArray<TrailPoint>* points;
    int32_t oldest;
    float now;
    float lifetime;
    bool emitting;
    Vector3f head;
    Matrix4x4f into;
    Matrix4x4f out;
    int32_t count;
    float depthBias;
    bool loop;
};

// The per-camera job records of one renderer type: renderers add their inputs, Schedule hands them to the
// device as one job group over one standalone per-frame vertex buffer.
class JobGroupBuilder
{
public:
    typedef void (*BuildFunction)(uint8_t* vertices, const JobInput& input);
    JobGroupBuilder(size_t capacity, BuildFunction build);
    ~JobGroupBuilder();
    JobGroupBuilder(const JobGroupBuilder&) = delete;
    JobGroupBuilder& operator=(const JobGroupBuilder&) = delete;

    // Fills the draw record's offset, vertex count and lighting flag; the input's references are the group's.
    void Add(const JobInput& input, uint32_t vertexCount, bool lit, LineDrawRecord& record);
    // Fence and buffer into every added record; with nothing added the records are freed.
    void Schedule();

    // The group's header, right before its job records.
    struct Group;

private:
    Group* m_Group;
    LineDrawRecord** m_Records;
    size_t m_Count = 0;
    size_t m_Capacity;
    uint64_t m_Total = 0;
};

// The frame of a transform-facing ribbon: the transform's X and Y axes and the given Z axis, at `origin`.
Matrix4x4f AxesFrame(const Matrix4x4f& world, const Vector3f& z, const Vector3f& origin);
// The affine inverse with its columns conditioned by their mean length; a near-singular 3x3 part falls back to
// the general inverse, a vanishing one gives zero.
Matrix4x4f InverseAffineConditioned(const Matrix4x4f& matrix);
// World bounds of a box taken back into the renderer's local space.
AABB WorldToLocalBounds(const Matrix4x4f& world, const AABB& worldBounds);
void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
// The node's per-type data (a copy of the draw record) and operations: a strip of the geometry jobs'
// vertices. Batch parameter = lighting flag | batchBase.
bool AttachDrawRecord(RenderNode& node, PageAllocatorBlock& allocator, const LineDrawRecord& record,
                      uint32_t batchBase);
// AddAsRenderNode of lines and trails: nothing without vertices this frame, else the renderer's fill and the
// draw record.
uint32_t AddAsRenderNode(Renderer& renderer, RenderNodeQueue& queue, const RenderNodePrepareInfo& info,
                         const LineDrawRecord& record, uint32_t batchBase);
// The node-preparation fills of a line or trail type, for visible renderers with vertices this frame.
typedef const LineDrawRecord& (*DrawRecordOf)(const Renderer& renderer);
void PrepareNodes(RenderNodeQueuePrepareContext& context, uint32_t type, DrawRecordOf recordOf, uint32_t batchBase,
                  bool inJob);
} // namespace LineRendering

class LineRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(LineRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LineRenderer(MemLabelId label, ObjectCreationMode mode);
    ~LineRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Creation defaults after the renderer's reset: world space, two points along z, default parameters.
    void Reset() override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    // p = n + 1 with a loop; no points or vertices below two positions.
    void GetVertexCounts(int32_t& positions, uint32_t& vertices) const;
    void SetPositions(const Vector3f* positions, size_t count);
    void SetPosition(int32_t index, const Vector3f& position);
    size_t GetPositionCount() const { return m_Positions->elements.size(); }
    const Vector3f* GetPositions() const { return m_Positions->elements.data(); }
    void SetPositionCount(int32_t count);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool world);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    const LineParameters& GetParameters() const { return *m_Parameters; }
    // Copy on write of the shared parameters.
    LineParameters& GetWritableParameters();
    // Shares the other renderer's parameters (as a copied renderer does until one of them changes).
    void ShareParameters(LineRenderer& other);
    void SetStartColor(const ColorRGBAf& color);
    void SetEndColor(const ColorRGBAf& color);
    // The animatable "m_Parameters.widthMultiplier".
    float GetWidthMultiplier() const;
    void SetWidthMultiplier(float value);
    const LineDrawRecord& GetDrawRecord() const { return m_DrawRecord; }

    // The renderer-update body: matrices and both bounds.
    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed = 0,
                             uint64_t systemBit = 0);

    // On the will-render list of type 6: one job group for the camera's visible lines.
    static void PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count, const WillRenderCameraInfo& camera);
    static void PrepareMainThread(RenderNodeQueuePrepareContext& context);
    static void PrepareJob(RenderNodeQueuePrepareContext& context);

private:
    LineParameters* m_Parameters;
    SharedLineArray<Vector3f>* m_Positions;
    LineDrawRecord m_DrawRecord;
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
};

// The animatable width multiplier: getter, and a setter that makes the parameters private first.
float GetLineWidthMultiplier(const LineParameters& parameters);
void SetLineWidthMultiplier(LineParameters*& parameters, float value);
