#pragma once
// Particle billboards built in geometry jobs. For every camera (and shadow view) that sees a particle renderer
// the scheduler snapshots the renderer's settings and the camera into one job record per system and takes a
// reference on the system's particle data; the job reads the live particles, prepares their drawn colours,
// sheet frames and drawing order, and one writer of the billboard family writes four vertices a particle into
// the camera's buffer (a persistent pool buffer where the device keeps one mapped, else a per-frame one). The
// render node draws them as quads with the device's shared quad indices, 16384 particles a range. Particle
// data changes again only after the particle manager has waited for these jobs (its deferred fences).

#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ComputeBuffer;
class GfxBuffer;
class GfxDevice;
class Mesh;
class SharedMeshData;
class MeshVertexFormat;
class ParticleBuffer;
class ParticleSystemModuleSet;
class RenderNodeQueue;
class TrailModule;
struct RenderNodeBatch;
struct DrawRange;

// The instanced draw of a mesh-particle node: the meshes by instance ID, each one's instance count, and the
// buffer the records are uploaded into when the instancing job completes.
struct ParticleInstancedDraw
{
    int32_t meshes[4];
    uint32_t instanceCounts[4];
    uint32_t meshCount;
    uint32_t fence;
    GfxBuffer* buffer;
    uint32_t bufferID;
    uint8_t useMeshColors;
    float uvShift[4];
};

// Where this frame's quads of a particle renderer lie; copied whole into its render node.
struct ParticleDrawRecord
{
    uint32_t fence;
    DynamicBufferHandle buffer;
    uint32_t byteOffset;
    // 0: nothing to draw this frame.
    uint32_t particleCount;
    // The renderer's vertex layout.
    MeshVertexFormat* format;
    uint32_t stride;
    // The sprites' texture of sprite-mode sheet animation, bound as _MainTex; 0 for none.
    uint32_t mainTextureOverride;
    // Mesh particles: their triangles in the index buffer (byte offset, count, 0 16-bit or 1 32-bit) over
    // vertexCount vertices; a quad renderer has none.
    DynamicBufferHandle indexBuffer;
    uint32_t indexByteOffset;
    uint32_t indexCount;
    uint32_t vertexCount;
    uint8_t indexFormat;
    // Mesh particles drawn by GPU instancing (instanced 1) rather than from copied vertices.
    uint8_t instanced;
    ParticleInstancedDraw instances;
    // The trail strip, drawn with the second material: its own job, fence and buffer; 0 vertices for none.
    uint32_t trailFence;
    DynamicBufferHandle trailBuffer;
    uint32_t trailByteOffset;
    uint32_t trailVertexCount;
    // 52-byte vertices with normals and tangents, else 24 bytes.
    uint8_t trailLit;
};

// The meshes a mesh-mode job draws: counted references on each mesh's shared data, the triangle indices of
// each (a strip mesh's converted list is the job's own copy) and, for the job, the vertex and index counts
// within the device's index budget and the index format of the job's index range.
struct ParticleMeshEntry
{
    SharedMeshData* data;
    const uint8_t* indexData;
    uint32_t indexCount;
    // 0: 16-bit, 1: 32-bit.
    uint8_t indexFormat;
    uint32_t instanceCount;
    // A strip's triangle list copied for the job (job memory), else null.
    uint32_t* ownedIndices;
};

struct ParticleMeshData
{
    ParticleMeshEntry entries[4];
    uint32_t meshCount;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint8_t indexFormat;
    // GPU instancing: one record a particle in the renderer's instance buffer, mesh k's after mesh 0 .. k-1's.
    uint8_t instanced;
    uint8_t useMeshColors;
    uint32_t instanceStride;
    // Sheet animation of the meshes' first UV set: (animated 1 or 0, tiles x, 1 / tiles x, 1 / tiles y).
    float uvShift[4];
};


// What a render node of a particle renderer carries.
struct ParticleNodeData
{
    ParticleDrawRecord record;
    int32_t renderMode;
};

// The default billboard vertex: position, normal, colour and corner texture coordinates.
struct ParticleBillboardVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ParticleBillboardVertex) == 36, "default billboard vertices are 36 bytes");

namespace ParticleGeometry
{
// Particles of one range: the 16-bit shared quad indices reach 65536 vertices.
constexpr uint32_t kParticlesPerRange = 16384;

// On-screen size limits of one camera: a particle's limit in world units is ortho + depth x persp, with the
// view depth of its centre dot(depthRow.xyz, centre) + depthRow.w. A negative maximum means no maximum; a
// negative minimum (behind a perspective camera) leaves the quad empty.
struct SizeLimits
{
    float depthRow[4];
    float perspMin, perspMax;
    float orthoMin, orthoMax;
};

// The limits of a camera for a renderer's minimum and maximum sizes (fractions of the view width) and the
// system's emitter scale.
SizeLimits ComputeSizeLimits(float minSize, float maxSize, float emitterScaleX, const Matrix4x4f& worldToCamera,
                             const Matrix4x4f& simulationToWorld, float farPlaneWidth, float farPlane,
                             bool orthographic);

// The vertex streams a particle vertex is made of: the codes of a renderer's stream list (46 ends a list).
enum ParticleVertexStream : uint8_t
{
    kStreamPosition = 0,
    kStreamNormal = 1,
    kStreamTangent = 2,
    kStreamColor = 3,
    kStreamUV = 4,
    kStreamUV2 = 5,
    kStreamUV3 = 6,
    kStreamUV4 = 7,
    kStreamSheetBlend = 8,
    kStreamSheetFrame = 9,
    kStreamCenter = 10,
    kStreamCornerIndex = 11,
    kStreamSizeX = 12,
    kStreamSizeXY = 13,
    kStreamSizeXYZ = 14,
    kStreamRotation = 15,
    kStreamRotation3D = 16,
    kStreamRotationSpeed = 17,
    kStreamRotationSpeed3D = 18,
    kStreamVelocity = 19,
    kStreamSpeed = 20,
    kStreamNormalizedAge = 21,
    kStreamInverseStartLifetime = 22,
    kStreamSeedRandomX = 23,
    kStreamAgeRandomX = 27,
    kStreamCustom1X = 31,
    kStreamCustom2X = 35,
    kStreamNoiseAccumX = 39,
    kStreamNoiseCurrentX = 42,
    kStreamMeshIndex = 45,
    kStreamEnd = 46,
};
constexpr int kEffectiveStreamBytes = 47;

// The vertex layout a stream list gives: fixed channels, then the per-particle stream record whose values
// travel in texture-coordinate channels (four floats a channel with custom streams, one channel a value
// otherwise).
struct ParticleVertexLayout
{
    // The list in use, ended by 46, the rest zero; its hash names the layout (0: not built).
    uint8_t effective[kEffectiveStreamBytes];
    uint32_t hash;
    uint16_t stride;
    // Bytes of the per-particle record behind the fixed channels.
    uint16_t streamDataSize;
    uint16_t uvSetCount;
    bool custom;
    bool hasNormal, hasTangent, hasColor;
    bool needsAccumulatedNoise, needsCurrentNoise;
    // Byte offsets in the record of what the quad writer fills per corner or particle; -1 when absent.
    int16_t uvSlot, uv2Slot, centerSlot, cornerSlot;
    // And what the mesh writer fills per vertex or particle.
    int16_t uv3Slot, uv4Slot, velocitySlot, speedSlot, meshIndexSlot;
    VertexChannelsInfo channels;
};

// Builds the layout of a stream list (custom) or of the default billboard list. Codes above 46 are reported
// with "Unexpected Particle System vertex stream (%d)" and left out.
void BuildVertexLayout(const uint8_t* streams, int count, bool custom, ParticleVertexLayout& layout);
// Fills the per-particle records of the layout's stream-writer values (sizes, rotations, ages, randoms,
// custom data, noise, world velocity), record p for particle p (sheet frames by particle too, or null);
// per-corner slots stay for the quad writer.
void WriteParticleStreamData(const ParticleVertexLayout& layout, const ParticleBuffer& buffer, size_t count,
                             const float* sheetFrames, float frameCount, const Matrix4x4f& simulationToWorld,
                             uint8_t* records);
// The random number in [0, 1) the seed and age streams hold for a value.
float StreamRandom(uint32_t x);

// Bits of JobFrameData::flags: the sheet's tile counts and UV channels, then switches.
enum JobFrameFlags : uint32_t
{
    kFlagTilesYShift = 10,
    kFlagUVChannelShift = 20,
    kFlagSheetUVs = 1u << 26,
    kFlagFlip = 1u << 27,
    kFlagLinearColors = 1u << 28,
    kFlagShadowPass = 1u << 29,
    // Local simulation space with hierarchy scaling: Local alignment takes the simulation matrix's columns.
    kFlagLocalScaledAxes = 1u << 30,
};
inline int32_t TilesXOf(uint32_t flags)
{
    return int32_t(flags & 0x3FFu);
}
inline int32_t TilesYOf(uint32_t flags)
{
    return int32_t((flags >> kFlagTilesYShift) & 0x3FFu);
}

// The camera and the system as one job sees them, taken on the main thread; the job fills the per-job
// vectors (camera velocity in view coordinates, flat axes, normal base and bend) when it starts.
struct JobFrameData
{
    // World to view, affine; the view looks along -z.
    Matrix4x4f viewMatrix;
    // World directions of view +x, +y and +z (+z points from the scene towards the camera).
    Vector3f viewRight, viewUp, viewForward;
    Vector3f cameraPosition;
    // Identity in world simulation space.
    Matrix4x4f simulationToWorld;
    Quaternionf cameraRotation;
    Quaternionf systemRotation;
    // depthRow and the size limits per unit of view depth and in world units.
    SizeLimits limits;
    Vector3f cameraVelocity;
    // Axes of horizontal and vertical quads, in view coordinates.
    Vector3f flatRight, flatUp;
    // Corner normals are normalBase +- normalBend x the corner's direction from the centre (world).
    Vector3f normalBase;
    float normalBend;
    Vector3f emitterScale;
    float nearClip;
    // Frames of the sheet: sprites in sprite mode, else tiles x tiles.
    float frameCount;
    uint32_t flags;
};

// The view's inverse axes and position, the simulation matrix and the two rotations.
void ComputeCameraTransforms(JobFrameData& frame, const Matrix4x4f& viewMatrix, const Quaternionf& cameraRotation,
                             const Matrix4x4f& simulationToWorld, const Quaternionf& systemRotation);

// A copy of the renderer's settings for one job.
struct RendererSettings
{
    // ParticleSystemRenderer's RenderMode and RenderAlignment.
    uint16_t renderMode;
    uint16_t sortMode;
    float minParticleSize, maxParticleSize;
    float cameraVelocityScale, velocityScale, lengthScale;
    float sortingFudge;
    float normalDirection;
    float shadowBias;
    int32_t renderAlignment;
    Vector3f pivot;
    Vector3f flip;
    bool useCustomVertexStreams;
    bool enableGPUInstancing;
    bool applyActiveColorSpace;
    bool allowRoll;
    ParticleVertexLayout layout;
    // The union of the accepted meshes' bounds (mesh mode).
    Vector3f meshBoundsMin, meshBoundsMax;
};

// What one geometry job reads: the snapshot and the shared particle data, which it holds a reference on.
struct GeometryJobData
{
    // The particle data's label; the job that drops the last reference frees the data under it.
    MemLabelId label;
    JobFrameData frame;
    RendererSettings settings;
    ParticleBuffer* particles;
    ParticleSystemModuleSet* modules;
    // The particles the job's vertex range has room for: it writes no more, whatever the buffer holds by then.
    uint32_t particleCount;
    // Sprite-mode sheets: the frame table the scheduler built (min u, min v, max u, max v, pivot offset x, y,
    // size scale x, y each), owned by the job, since the next camera rebuilds the module's; null in grid mode.
    float* spriteFrames;
    uint32_t spriteFrameCount;
    // Mesh mode: the meshes and counts; the job releases the references.
    ParticleMeshData mesh;
};

// The job's end: the copied sprite frames go, the mesh references, and the reference on the particle data;
// the last holder frees it.
void ReleaseGeometryJobData(GeometryJobData& job);

// Sort modes: none, by distance (far first), oldest in front, youngest in front.
enum SortMode : uint16_t
{
    kSortNone = 0,
    kSortByDistance = 1,
    kSortOldestInFront = 2,
    kSortYoungestInFront = 3,
};

// One drawing position: the particle drawn there and its key.
struct SortEntry
{
    uint32_t particleIndex;
    float sortKey;
};
// In place by key compared as unsigned bits, descending or ascending; budget is the entry count at the first
// call. Ranges of 31 entries or fewer end in insertion sort, which keeps equal keys in order.
void SortParticlesDescending(SortEntry* first, SortEntry* last, int64_t budget);
void SortParticlesAscending(SortEntry* first, SortEntry* last, int64_t budget);

// Per-job working arrays for the particle count rounded up to four, in one block of job memory: the drawn
// colours, the sheet frames (with sheet animation) and the drawing order (when sorted), indexed like the
// particle buffer except the order, which lists drawing positions.
class RenderScratch
{
public:
    RenderScratch(size_t count, bool sheetFrames, bool sortOrder);
    ~RenderScratch();
    RenderScratch(const RenderScratch&) = delete;
    RenderScratch& operator=(const RenderScratch&) = delete;

    uint32_t* colors = nullptr;
    float* sheetFrames = nullptr;
    SortEntry* sortOrder = nullptr;

private:
    void* m_Block = nullptr;
};

// The job's first step: camera velocity in view coordinates, the drawing order, the drawn colours (converted
// to linear when the frame says so) and sheet frames, the flat axes and the normal base and bend.
void PrepareParticleRenderData(const ParticleSystemModuleSet& modules, RenderScratch& scratch,
                               const ParticleBuffer& particles, JobFrameData& frame, const RendererSettings& settings);

// How far a camera's up axis is turned about its forward axis from the roll-free orientation; 0 for a camera
// looking exactly along -z, where the roll-free orientation is undefined.
float ComputeCameraRoll(const Quaternionf& cameraRotation);
// Which corner UVs quad corners 0 to 3 show for a particle's seed under the flip chances.
void ComputeFlipCornerOrder(float flipX, float flipY, uint32_t seed, int order[4]);

// The billboard writers: one algorithm specialised by where the quad axes come from (one set for all
// particles, the camera position, each particle's velocity), the rotation (three angles or the one about the
// normal) and the pivot (with sprite frames, or neither), so that the loop over groups of four particles holds
// no test of these. Each writes four vertices a particle for the count rounded up to four.
typedef void (*BillboardWriter)(void* vertexOut, const GeometryJobData& job, const RenderScratch& scratch);
BillboardWriter SelectBillboardWriter(const GeometryJobData& job);

// What the trail job of one renderer reads: the shared particle data it holds a reference on, and the camera.
struct TrailJobData
{
    MemLabelId label;
    ParticleBuffer* particles;
    ParticleSystemModuleSet* modules;
    // Trail points to view space: the view times the simulation matrix, or the view alone for world trails.
    Matrix4x4f intoView;
    // World directions of view +x, +y, +z and the camera position: view space back to the world.
    Vector3f viewRight, viewUp, viewForward, cameraPosition;
    Matrix4x4f simulationToWorld;
    Vector3f emitterScale;
    // Where ribbons attached to the transform end, in simulation space.
    Vector3f attachPoint;
    // The trail module's shadow bias in shadow views, else 0.
    float shadowBias;
    bool meshMode;
    // Particle-mode trails recorded in the world by a system that does not simulate there.
    bool worldTrails;
};

// The vertices the trails of a system take this frame: in ribbon mode from the ribbon and particle counts, in
// particle mode what the last update counted; 0 without an enabled trail module.
uint32_t CountTrailVertices(const TrailModule& trail, const ParticleBuffer& buffer);
// Writes the system's trails as one triangle strip of exactly vertexCount vertices (24 or 52 bytes each by the
// module's lighting data); what the trails leave of the range is zeroed.
void WriteParticleTrails(const TrailJobData& job, void* vertexOut, uint32_t vertexCount);

// The job body: scratch, render data, then the writer of the job's render mode, alignment and family. Mesh
// jobs write their triangles' indices at indexOut.
void GenerateParticleGeometry(GeometryJobData& job, void* vertexOut, void* indexOut = nullptr);

// The mesh slot (0 .. meshCount - 1) particle p draws: its stored mesh index when it has one, else one picked
// by its seed.
int32_t GetParticleMeshIndex(uint32_t meshCount, const ParticleBuffer& particles, size_t p);

// A mesh particle's placement: mesh space to world (rotation, size, mirror flip, emitter scale, alignment,
// pivot) and the rotation alone for normals, tangents and velocities.
struct MeshParticleMatrices
{
    Vector3f axisX, axisY, axisZ, translation;
    Vector3f normalX, normalY, normalZ;
};

// What the matrix routines read besides the particle.
struct MeshMatrixInputs
{
    // Pivot in mesh space: the renderer's pivot times the mesh bounds' size, z negated.
    Vector3f pivotOffset;
    Vector3f flip;
    // Columns right, up, forward of the alignment shared by all particles (World, Local, View).
    Vector3f basis[3];
    Matrix4x4f simulationToWorld;
    Vector3f scale;
    Vector3f viewUp, cameraPosition;
    float roll;
    bool negateAngles;
};
// The shared basis, turned towards the camera position (Facing), or along the particle's velocity (Velocity).
void BuildMeshParticleMatrices(MeshParticleMatrices& out, const MeshMatrixInputs& in, const ParticleBuffer& particles,
                               size_t i);
void BuildMeshParticleMatricesFacing(MeshParticleMatrices& out, const MeshMatrixInputs& in,
                                     const ParticleBuffer& particles, size_t i);
void BuildMeshParticleMatricesVelocity(MeshParticleMatrices& out, const MeshMatrixInputs& in,
                                       const ParticleBuffer& particles, size_t i);

// Copies one particle's mesh into the vertex range (layout without custom streams: position, then normal,
// tangent and colour as the layout has them, then uvSets texture coordinates, the second of four floats),
// placed by its matrices and tinted by its colour; advances out. With sheet animation (frameSheet) the
// channels of the frame's UV mask show the particle's sheet frame (channel 0) or the next one.
struct MeshVertexTarget
{
    bool normal, tangent, color;
    uint32_t uvSets;
    // Custom streams: the layout and this particle's stream record, copied behind the fixed channels with its
    // texture-coordinate and vertex-index slots filled per vertex (the UV sets are then in the record).
    const ParticleVertexLayout* custom;
    const uint8_t* record;
    // Sheet animation: the frame data and flags, the particle's sheet frame value (0 .. 1) and the sprite frames.
    bool sheet;
    uint32_t flags;
    float frameCount;
    const float* spriteFrames;
    uint32_t spriteFrameCount;
};
uint32_t MeshVertexStride(const MeshVertexTarget& target);
// The target a renderer's layout gives, without sheet animation.
MeshVertexTarget MeshVertexTargetOf(const ParticleVertexLayout& layout);
void EmitMeshVertices(const SharedMeshData& mesh, const MeshVertexTarget& target, const MeshParticleMatrices& m,
                      uint32_t color, float sheetFrame, uint8_t*& out);

// Main thread: which of the renderer's accepted meshes the job uses (the leading ones with vertex data), their
// indices (a strip's converted list copied into job memory), and how many particles fit the device's index
// budget, warning when some do not. False when the job needs 32-bit indices the device lacks.
// The instanced set-up stops after the mesh references (PrepareInstancedMeshData follows).
bool PrepareMeshParticleData(Mesh* const accepted[4], const dynamic_array<uint32_t>* strips,
                             const ParticleBuffer& particles, bool has32BitIndices, ParticleMeshData& out,
                             bool instanced = false);
// The layout of GPU-instanced mesh particles: the stream list without what the mesh supplies (normal,
// tangent, UV sets), or position, colour and sheet frame without custom streams.
void BuildInstanceLayout(const uint8_t* streams, int count, bool custom, ParticleVertexLayout& layout);
// The instance record of a stream list: 48 bytes of matrix for the position, 4 for the colour, nothing for
// the normal, tangent and UV sets (the mesh has them), each other stream's bytes, which are also returned in
// streamBytes. Codes above 46 are reported and add nothing.
uint32_t InstanceRecordSize(const uint8_t* streams, uint32_t& streamBytes);
// The instancing half of the set-up, once the job's frame flags are known: instances per mesh, record size,
// the renderer's instance buffer (replaced when it holds fewer than the particles or another record size),
// mesh colours and the sheet's UV shift.
void PrepareInstancedMeshData(ParticleMeshData& mesh, const ParticleBuffer& particles,
                              const ParticleVertexLayout& layout, bool sheetEnabled, uint32_t frameFlags,
                              ComputeBuffer*& instanceBuffer);
// Drops the references and copies PrepareMeshParticleData took.
void ReleaseMeshParticleData(ParticleMeshData& mesh);
// The mesh writers, by alignment and mesh count: the vertex copies and their indices; false without meshes.
bool WriteMeshGeometry(const GeometryJobData& job, const RenderScratch& scratch, void* vertexOut, void* indexOut);

// The ranges a record draws: at most kParticlesPerRange particles each, consecutive base vertices.
size_t FillDrawRanges(uint32_t particleCount, uint32_t firstVertex, DrawRange* ranges, size_t capacity);
// The node operations of a sprite-mask interaction (0 none, 1 inside, 2 outside; others draw as 0). A batch
// draws the quads of all its nodes that share the first one's buffer with one device call.
typedef void (*NodeDraw)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
typedef void (*BatchDraw)(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
NodeDraw GetNodeDraw(int32_t maskInteraction);
BatchDraw GetBatchDraw(int32_t maskInteraction);
// Whether the billboard format is resolved (outside a graphics session it is not).
bool HasBillboardFormat();
} // namespace ParticleGeometry

// Device buffers that stay mapped for writing across frames, handed out whole to the particle geometry of
// one camera render instead of a per-frame buffer. Each buffer remembers in which of two frame slots it was
// taken; the device's callback between frames re-maps what was taken, replaces buffers that proved too
// small and adds buffers when every one was taken. Sizes and counts only grow.
class ParticleGeometryBufferPools
{
public:
    enum : uint32_t
    {
        kVertexPool = 0,
        kIndexPool = 1,
        kInitialVertexBytes = 32768,
        kInitialIndexBytes = 8192,
    };
    struct Entry
    {
        GfxBuffer* buffer;
        // Null while the buffer is not mapped for writing.
        void* write;
        uint8_t taken[2];
    };
    struct Pool
    {
        dynamic_array<Entry> entries{kMemParticles};
        uint64_t wantedSize = 0;
        uint64_t wantedCount = 0;
    };

    ParticleGeometryBufferPools() = default;
    ParticleGeometryBufferPools(const ParticleGeometryBufferPools&) = delete;
    ParticleGeometryBufferPools& operator=(const ParticleGeometryBufferPools&) = delete;

    // Devices whose buffers may stay mapped while drawn, that append to dynamic buffers and have a device.
    static bool CanServe(const GfxDevice& device);
    // A whole mapped buffer of at least `bytes` for kind 1 (vertices) or 2 (indices), taken for this frame
    // slot; an empty handle (null buffer) when the pools cannot serve, after noting what was missing.
    DynamicBufferHandle Acquire(GfxDevice& device, uint32_t kind, uint64_t bytes);
    // One entry a pool; the next maintenance gives it its buffer and maps it.
    void Create();
    // The device callback: event 0 flips the acquisition slot; any other event deletes replaced buffers,
    // grows the pools to what was wanted and maps what the maintenance slot took.
    void Maintain(GfxDevice& device, int32_t event);
    // The next maintenance unmaps every buffer.
    void MarkShuttingDown();
    // Deletes every buffer; the caller has made sure the GPU no longer reads them.
    void Release(GfxDevice& device);

    bool IsCreated() const { return !m_Pools[kVertexPool].entries.empty(); }
    const Pool& GetPool(uint32_t index) const { return m_Pools[index]; }
    uint32_t GetAcquisitionSlot() const { return m_AcquisitionSlot; }
    uint32_t GetMaintenanceSlot() const { return m_MaintenanceSlot; }
    size_t GetDeletionQueueSize() const { return m_DeletionQueue.size(); }

    // The smallest power of 1.5 not below `bytes`, in whole bytes.
    static uint64_t GrownSize(uint64_t bytes);

private:
    static GfxBuffer* CreatePoolBuffer(GfxDevice& device, uint32_t pool, uint64_t size);

    Pool m_Pools[2];
    dynamic_array<GfxBuffer*> m_DeletionQueue{kMemParticles};
    uint32_t m_AcquisitionSlot = 0;
    uint32_t m_MaintenanceSlot = 0;
    bool m_ShuttingDown = false;
    ReadWriteLock m_Lock;
};

// The player's pools. The first call registers their maintenance with the device; an empty handle sends the
// caller to a per-frame buffer.
DynamicBufferHandle AcquirePooledGeometryBuffer(GfxDevice& device, uint32_t kind, uint64_t bytes);
void CreateParticleGeometryBufferPools();
void MaintainParticleGeometryBufferPools(GfxDevice* device, int32_t event);
// Player shut-down: unmaps at the device's next maintenance, waits for the device and deletes the buffers.
void ShutdownParticleGeometryBufferPools();
