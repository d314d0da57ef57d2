#pragma once
// Particle billboards built in geometry jobs. For every camera that sees a particle renderer the scheduler
// copies what the writers read of the live particles (positions, sizes, rotations, drawn colours, sheet
// frames) in drawing order into one job input, so a system edited or destroyed while its job runs does not
// reach this frame's vertices. The job writes four vertices a particle into the camera's per-frame buffer;
// the render node draws them as quads with the device's shared quad indices, 16384 particles a range.

#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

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
    // 0 fixed axes, 1 facing the camera position, 2 vertical (up fixed, right turned towards the camera).
    int32_t kind;
};

// The particles one job writes, in drawing order.
struct BillboardInput
{
    MemLabelId label;
    BillboardFrame frame;
    Vector3f pivot;
    uint32_t count;
    int32_t tilesX;
    int32_t tilesY;
    // Arrays of `count` (positions interleaved x, y, z); frames null without sheet animation.
    float* positions;
    float* sizes;
    float* rotations;
    uint32_t* colors;
    float* frames;
};

// Texture rectangle of a sheet frame value in [0, 1) on a tilesX x tilesY grid, rows from the top.
void ComputeSheetUVs(float frame, int32_t tilesX, int32_t tilesY, float& u0, float& v0, float& u1, float& v1);
// Four vertices a particle; a zero-sized particle has no extent at its position.
void WriteBillboards(ParticleBillboardVertex* out, const BillboardInput& input);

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
void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
// Whether the billboard format is resolved (outside a graphics session it is not).
bool HasBillboardFormat();
} // namespace ParticleGeometry
