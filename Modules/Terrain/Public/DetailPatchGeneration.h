#pragma once
// Turns one detail patch into one mesh per render mode: counts the patch's objects of that mode, makes a mesh
// of exactly that size and fills it in a job that scatters the objects with a seeded generator, so that the
// same database always gives the same bytes.

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <cstdint>

class Heightmap;
class Mesh;

// Vertices one generated patch mesh may hold.
constexpr int32_t kDetailPatchVertexLimit = 65536;

// Ordered dither over the cells of a patch: entries 1..64, index (x mod 8) * 8 + (z mod 8).
extern const uint8_t kDetailBayer8[64];
inline float DetailDitherOffset(int32_t x, int32_t z)
{
    return (float(kDetailBayer8[(x & 7) * 8 + (z & 7)]) - 0.5f) / 64.0f;
}

// The generator of object placements: xorshift128 seeded from one 32-bit value.
struct DetailRandom
{
    explicit DetailRandom(uint32_t seed);
    uint32_t Next();
    // [0, 1) from the low 23 bits.
    float NextFloat() { return float(Next() & 0x7FFFFFu) * (1.0f / 8388608.0f); }
    uint32_t a, b, c, d;
};

// Shared by the renderer, which owns it, and the generation job, which fills the mesh and hands the record
// back through the completion queue.
struct DetailPatchRenderData
{
    AtomicQueue* completionQueue = nullptr;
    // The node carries the record's address through the queue.
    AtomicNode* queueNode = nullptr;
    int32_t renderMode = kDetailBillboard;
    JobFence fence;
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Vector3f terrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    Mesh* mesh = nullptr;
    const dynamic_array<DetailPrototype>* prototypes = nullptr;
    const Heightmap* heightmap = nullptr;
    const DetailPatch* patch = nullptr;
    int32_t patchCount = 0;
    int32_t samples = 0;
    int32_t patchX = 0;
    int32_t patchZ = 0;
    float cellSize = 0.0f;
    float density = 0.0f;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t vertexCursor = 0;
    int32_t indexCursor = 0;

    // The renderer's own state.
    bool cullWhenDelivered = false;
    Mesh* rendererMesh = nullptr;
    bool visible = false;
    bool noMesh = false;
    bool created = false;
    int32_t lastUsedFrame = 0;
    int32_t rendererPatchX = 0;
    int32_t rendererPatchZ = 0;
};

struct DetailPatchGeometry
{
    int32_t vertices = 0;
    int32_t indices = 0;
};

// Vertices and indices the patch's layers of the mode give at the density, within the vertex limit (with a
// warning when they would pass it).
DetailPatchGeometry CountPatchGeometry(const DetailDatabase& database, const DetailPatch& patch, int32_t renderMode,
                                       float density);

// Null when the patch has nothing in the mode; else a mesh of the counted size whose filling job is scheduled
// on the record's fence.
Mesh* CreatePatchMesh(DetailDatabase& database, DetailPatchRenderData& record, int32_t patchX, int32_t patchZ,
                      const Vector3f& terrainSize, int32_t renderMode, float density);

// The job body: fills the record's mesh, sets the bounds and pushes the record onto its queue (when it has one).
void GeneratePatchMeshJob(DetailPatchRenderData* record);
