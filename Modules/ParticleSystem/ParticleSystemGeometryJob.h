#pragma once
// Particle billboards built in geometry jobs. For every camera that sees a particle renderer the scheduler
// copies what the writers read of the live particles (positions, sizes, rotations, drawn colours, sheet
// frames) in drawing order into one job input, so a system edited or destroyed while its job runs does not
// reach this frame's vertices. The job writes four vertices a particle into the camera's buffer (a persistent
// pool buffer where the device keeps one mapped, else a per-frame one);
// the render node draws them as quads with the device's shared quad indices, 16384 particles a range.

#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
class MeshVertexFormat;
class ParticleBuffer;
class RenderNodeQueue;
struct RenderNodeBatch;
struct DrawRange;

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

// How the quads face, in simulation space.
struct BillboardFrame
{
    // Alignment with fixed axes (View, World, Local, horizontal); Facing and vertical billboards build their
    // axes per particle from the camera position.
    Vector3f right;
    Vector3f up;
    Vector3f normal;
    Vector3f cameraPosition;
    Vector3f cameraUp;
    // The view's +z (from the scene towards the camera): the direction of the shadow offset.
    Vector3f viewForward;
    // 0 fixed axes, 1 facing the camera position, 2 vertical (up fixed, right turned towards the camera).
    int32_t kind;
};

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
    VertexChannelsInfo channels;
};

// Builds the layout of a stream list (custom) or of the default billboard list. Codes above 46 are reported
// with "Unexpected Particle System vertex stream (%d)" and left out.
void BuildVertexLayout(const uint8_t* streams, int count, bool custom, ParticleVertexLayout& layout);
// Fills the per-particle records of the layout's stream-writer values (sizes, rotations, ages, randoms,
// custom data, noise, world velocity) for the particles in drawing order; per-corner slots stay for the
// quad writer.
void WriteParticleStreamData(const ParticleVertexLayout& layout, const ParticleBuffer& buffer, const uint32_t* order,
                             size_t count, const float* sheetFrames, float frameCount,
                             const Matrix4x4f& simulationToWorld, uint8_t* records);
// The random number in [0, 1) the seed and age streams hold for a value.
float StreamRandom(uint32_t x);

// The particles one job writes, in drawing order.
struct BillboardInput
{
    MemLabelId label;
    BillboardFrame frame;
    // The quads are built in simulation space and written in world space, so that one draw serves the
    // particles of every system of the camera.
    Matrix4x4f simulationToWorld;
    SizeLimits limits;
    Vector3f pivot;
    // Added to every angle about the quad normal (camera roll held off); radians.
    float roll;
    // Shadow-caster passes move the quads by viewForward x shadowBias x size.
    float shadowBias;
    // Chances of mirroring horizontally and vertically; used only with `seeds`.
    float flipX, flipY;
    uint32_t count;
    int32_t tilesX;
    int32_t tilesY;
    // Arrays of `count` (positions and 3D rotations interleaved x, y, z); frames null without sheet animation,
    // sizesY null without separate axis sizes, rotations3D null without 3D rotation, seeds null without flip;
    // ages (percent of the lifetime, 100 or more once dead) null when every particle is alive.
    float* positions;
    float* sizes;
    float* sizesY;
    float* rotations;
    float* rotations3D;
    uint32_t* colors;
    float* frames;
    uint32_t* seeds;
    float* ages;
    // With custom streams: the layout the vertices take and the per-particle records (null without record
    // bytes); without, the fixed 36-byte vertices.
    bool custom;
    ParticleVertexLayout layout;
    uint8_t* records;
    // Sprite-mode sheet animation: the sprite frames (min u, min v, max u, max v, pivot offset x, y, size
    // scale x, y each), at least one; null in grid mode.
    const float* spriteFrames;
    uint32_t spriteFrameCount;
};

// How far a camera's up axis is turned about its forward axis from the roll-free orientation; 0 for a camera
// looking exactly along -z, where the roll-free orientation is undefined.
float ComputeCameraRoll(const Quaternionf& cameraRotation);
// Which corner UVs quad corners 0 to 3 show for a particle's seed under the flip chances.
void ComputeFlipCornerOrder(float flipX, float flipY, uint32_t seed, int order[4]);

// Texture rectangle of a sheet frame value in [0, 1) on a tilesX x tilesY grid, rows from the top.
void ComputeSheetUVs(float frame, int32_t tilesX, int32_t tilesY, float& u0, float& v0, float& u1, float& v1);
// Four vertices a particle; a zero-sized or dead particle has no extent at its pivot offset.
void WriteBillboards(void* out, const BillboardInput& input);

// Sort modes: none, by distance (far first), oldest in front, youngest in front.
enum SortMode : uint16_t
{
    kSortNone = 0,
    kSortByDistance = 1,
    kSortOldestInFront = 2,
    kSortYoungestInFront = 3,
};
// The drawing order of a buffer's particles: indices into `order`, the last drawn in front.
void SortParticles(const ParticleBuffer& buffer, uint16_t mode, const Vector3f& cameraPosition,
                   const Vector3f& cameraForward, uint32_t* order);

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
