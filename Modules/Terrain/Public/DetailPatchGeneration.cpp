/*
 * Builds the mesh of one terrain detail patch for one render mode in two passes that must agree.
 * CountPatchGeometry first adds up the vertices and indices; CreatePatchMesh sizes a mesh from
 * that, fills the shared record and schedules the job. GeneratePatchMeshJob then walks the same
 * layers and cells in the same order, scatters the objects, and moves the record's two cursors
 * through the buffers. Both passes use the same layer tests, dither and density, so a change to
 * one needs the same change in the other. The job reads the database's patch, prototypes and
 * heightmap through plain pointers, so these must stay unchanged until the record's fence
 * completes.
 */
#include "Modules/Terrain/Public/DetailPatchGeneration.h"

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

const uint8_t kDetailBayer8[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

// Each word of the state is derived from the one before it. The added 1 matters for seed 0: a is 0
// but b becomes 1, so the state is not all zero, a state that xorshift could never leave.
DetailRandom::DetailRandom(uint32_t seed)
{
    a = seed;
    b = a * 1812433253u + 1u;
    c = b * 1812433253u + 1u;
    d = c * 1812433253u + 1u;
}

// Mixes the oldest word into the newest and shifts the other three down by one, so the result
// depends on the number of earlier calls. Adding, removing or reordering a draw in the job
// therefore moves every later object of the same cell.
uint32_t DetailRandom::Next()
{
    const uint32_t t = a ^ (a << 11);
    a = b;
    b = c;
    c = d;
    d = d ^ (d >> 19) ^ t ^ (t >> 8);
    return d;
}

namespace
{
constexpr uint32_t kDetailMeshHideFlags = 61;
constexpr uint32_t kBillboardChannels = 63;
constexpr uint32_t kMeshChannels = 59;

// The test for vertices also protects the divisions by the vertex count, both in
// CountPatchGeometry and in the job's budget.
bool LayerDraws(const DetailPrototype& prototype, int32_t renderMode)
{
    return prototype.renderMode == renderMode && !prototype.vertices.empty();
}

// A layer refers to its prototype by index, and an index past the end of the list gives null.
// Callers skip such a layer, but its counts still take up their place in numberOfObjects, so later
// layers keep their offsets.
const DetailPrototype* LayerPrototype(const dynamic_array<DetailPrototype>& prototypes, const DetailPatch& patch,
                                      size_t layer)
{
    const size_t index = patch.layerIndices[layer];
    return index < prototypes.size() ? &prototypes[index] : nullptr;
}

// Whether the patch holds all counts of the layer; a division, since layer x cells can pass the size_t range
// for the patch sizes a file may name.
bool LayerFits(const DetailPatch& patch, size_t layer, size_t cells)
{
    // With 8 samples a layer has 64 cells. An array of 150 counts gives 150 / 64 = 2, so layers 0
    // and 1 fit and layer 2, whose counts are cut short, does not. Zero cells are refused before
    // the division.
    return cells != 0 && patch.numberOfObjects.size() / cells > layer;
}

// Turns a stored count into the number of objects to place. The dither offset lies between 0.5/64
// and 63.5/64, so fractions are rounded up in some cells and down in others: 3 objects at density
// 0.5 give 1.5, which becomes 2 where the offset is at least 0.5 and 1 elsewhere, half the cells
// each. Since the offset stays below 1, the result cannot exceed the budget as long as the density
// is at most 1; RenderDetails clamps it to that.
int32_t CellObjects(float density, int32_t n, int32_t budget, int32_t x, int32_t z)
{
    const int32_t count = int32_t(density * float(std::min(n, budget)) + DetailDitherOffset(x, z));
    return count < 1 ? 0 : count;
}

// Only used for messages. The prototype is named after its game object or its texture, depending
// on which of the two it draws, and a missing reference still gives a printable string.
const char* PrototypeName(const DetailPrototype& prototype)
{
    if (prototype.usePrototypeMesh != 0)
    {
        GameObject* go = prototype.prototype;
        return go ? go->GetName() : "<none>";
    }
    Texture2D* texture = prototype.prototypeTexture;
    return texture ? texture->GetName() : "<none>";
}

// The stride is in bytes and covers the whole vertex when channels are interleaved, so the address
// has to be computed on the byte pointer before the cast.
template <class T> T& At(const VertexChannelPointer& channel, int32_t vertex)
{
    return *reinterpret_cast<T*>(channel.data + size_t(vertex) * channel.stride);
}

void WriteVector3(const VertexChannelPointer& channel, int32_t vertex, const Vector3f& value)
{
    std::memcpy(channel.data + size_t(vertex) * channel.stride, &value, sizeof(Vector3f));
}

void WriteVector2(const VertexChannelPointer& channel, int32_t vertex, const Vector2f& value)
{
    std::memcpy(channel.data + size_t(vertex) * channel.stride, &value, sizeof(Vector2f));
}

// The job system calls through its own function type; a cast function pointer would be called as another type.
void RunPatchMeshJob(void* record)
{
    GeneratePatchMeshJob(static_cast<DetailPatchRenderData*>(record));
}
} // namespace

// Sizes the mesh before anything is placed. The rounding is done per cell and must match
// CellObjects: rounding the layer's total instead would give a different number of objects than
// the job places.
DetailPatchGeometry CountPatchGeometry(const DetailDatabase& database, const DetailPatch& patch, int32_t renderMode,
                                       float density)
{
    DetailPatchGeometry total;
    const int32_t samples = database.GetPatchSamples();
    const size_t cells = size_t(std::max(samples, 0)) * size_t(std::max(samples, 0));
    const dynamic_array<DetailPrototype>& prototypes = database.GetDetailPrototypes();
    for (size_t layer = 0; layer < patch.layerIndices.size(); ++layer)
    {
        const DetailPrototype* prototype = LayerPrototype(prototypes, patch, layer);
        if (prototype == nullptr || !LayerDraws(*prototype, renderMode) || !LayerFits(patch, layer, cells))
            continue;
        const uint8_t* counts = patch.numberOfObjects.data() + layer * cells;
        // Wide: a large patch of full cells passes the 32-bit range before the limit cuts it.
        int64_t sum = 0;
        for (int32_t z = 0; z < samples; ++z)
            for (int32_t x = 0; x < samples; ++x)
                if (const int32_t n = counts[size_t(z) * size_t(samples) + size_t(x)])
                    sum += int64_t(float(n) * density + DetailDitherOffset(x, z));
        const int32_t vertices = int32_t(prototype->vertices.size());
        // Whole objects that still fit. With 4 vertices per object an empty mesh has room for
        // 65536 / 4 = 16384. A layer that finds less room than one object needs gets 0, yet the
        // loop goes on, since a later prototype with fewer vertices may still fit.
        const int32_t allowed = (kDetailPatchVertexLimit - total.vertices) / vertices;
        if (allowed < sum)
        {
            WarningString("The combined number of detail object vertices in one single patch is exceeding the limit "
                          "(65536). Try decreasing detail density or detail resolution per patch.");
            sum = allowed;
        }
        total.vertices += vertices * int32_t(sum);
        // Indices have no limit of their own: they follow from the number of objects left after
        // the cut, so both totals describe the same objects.
        total.indices += int32_t(prototype->triangles.size()) * int32_t(sum);
    }
    return total;
}

// Everything that needs the mesh object, the names or the log is done here, before the job starts;
// the job itself only fills buffers that already exist. The caller keeps the returned mesh, while
// the record holds the same pointer for the job. The record must not move in memory until the job
// has finished.
Mesh* CreatePatchMesh(DetailDatabase& database, DetailPatchRenderData& record, int32_t patchX, int32_t patchZ,
                      const Vector3f& terrainSize, int32_t renderMode, float density)
{
    const int32_t patchCount = database.GetPatchCount();
    // Patches are stored row by row along x: with 16 patches per side, patch (3, 2) is at 3 + 2 *
    // 16 = 35. RenderDetails uses the same formula for its keys.
    const size_t index = size_t(patchX) + size_t(patchZ) * size_t(patchCount);
    if (index >= database.GetPatches().size())
        return nullptr;
    const DetailPatch& patch = database.GetPatches()[index];
    const DetailPatchGeometry geometry = CountPatchGeometry(database, patch, renderMode, density);
    // Returning before the mesh is created and the job scheduled means that no node will reach the
    // queue for this record, so the caller must not count it as pending.
    if (geometry.vertices == 0 || geometry.indices == 0)
        return nullptr;

    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetHideFlags(kDetailMeshHideFlags);
    mesh->Clear(false);
    const uint32_t channels = renderMode == kDetailBillboard ? kBillboardChannels : kMeshChannels;
    mesh->ResizeVertices(uint32_t(geometry.vertices), channels, 0, mesh->GetStreamsLayout(channels),
                         DefaultChannelFormats);
    // 16 bits are enough because the vertex limit is 65536, which makes 65535 the highest index.
    // Raising the limit would require wider indices here and in the job.
    mesh->SetIndexFormat(kMeshIndexFormat16);
    mesh->SetIndexCount(uint32_t(geometry.indices));
    SubMesh& subMesh = mesh->GetSharedMeshData().m_SubMeshes[0];
    subMesh.firstByte = 0;
    subMesh.indexCount = uint32_t(geometry.indices);
    subMesh.topology = kPrimitiveTriangles;
    subMesh.vertexCount = uint32_t(geometry.vertices);

    TerrainData* owner = database.GetOwner();
    record.renderMode = renderMode;
    record.terrainSize = terrainSize;
    record.mesh = mesh;
    record.prototypes = &database.GetDetailPrototypes();
    record.heightmap = owner ? &owner->GetHeightmap() : nullptr;
    record.patch = &patch;
    record.patchCount = patchCount;
    record.samples = database.GetPatchSamples();
    record.patchX = patchX;
    record.patchZ = patchZ;
    // Side of one cell as a fraction of the whole terrain: 16 patches of 8 samples give 1 / 128.
    // The job multiplies it by a random value in [0, 1) to place an object inside its cell.
    record.cellSize = 1.0f / (float(patchCount) * float(record.samples));
    record.density = density;
    record.vertexCount = geometry.vertices;
    record.indexCount = geometry.indices;
    record.vertexCursor = 0;
    record.indexCursor = 0;

    const InstanceID ownerID = owner ? owner->GetInstanceID() : kInstanceIDNone;
    // These messages do not stop the patch from being built. For the missing arrays the job writes
    // zero normals, zero UVs and plain white.
    for (size_t layer = 0; layer < patch.layerIndices.size(); ++layer)
    {
        const DetailPrototype* prototype = LayerPrototype(database.GetDetailPrototypes(), patch, layer);
        if (prototype == nullptr || !LayerDraws(*prototype, renderMode))
            continue;
        const char* name = PrototypeName(*prototype);
        if (renderMode == kDetailMeshLit && prototype->normals.empty())
            ErrorStringObject(
                Format("Terrain detail prototype '%s' has the mode of Mesh Vertex Lit but has no mesh normal.", name)
                    .c_str(),
                ownerID);
        if (prototype->uvs.empty())
            ErrorStringObject(Format("Terrain detail prototype '%s' has no mesh UV.", name).c_str(), ownerID);
        if (prototype->colors.empty())
            ErrorStringObject(Format("Terrain detail prototype '%s' has no mesh color.", name).c_str(), ownerID);
    }

    // Must stay last, since the job may start at once and reads the fields set above.
    ScheduleJob(record.fence, &RunPatchMeshJob, &record);
    return mesh;
}

// Fills the buffers in the order layer, z, x, object. Each cell has its own generator, so changing
// the count of one cell leaves the positions in the others alone, and a lower count in a cell
// keeps its first objects where they were.
void GeneratePatchMeshJob(DetailPatchRenderData* record)
{
    Mesh& mesh = *record->mesh;
    const VertexData& data = mesh.GetVertexData();
    const VertexChannelPointer positions = data.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer normals = data.GetChannelPointer(kVertexChannelNormal);
    const VertexChannelPointer tangents = data.GetChannelPointer(kVertexChannelTangent);
    const VertexChannelPointer colors = data.GetChannelPointer(kVertexChannelColor);
    const VertexChannelPointer uv0 = data.GetChannelPointer(kVertexChannelTexCoord0);
    const VertexChannelPointer uv1 = data.GetChannelPointer(kVertexChannelTexCoord1);
    uint16_t* indices = reinterpret_cast<uint16_t*>(mesh.GetSharedMeshData().m_IndexBuffer.data());

    record->vertexCursor = 0;
    record->indexCursor = 0;
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inverted, so that the first point passed to grow replaces both corners.
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    float largestHalfWidth = 0.0f, largestHeight = 0.0f;
    auto grow = [&](const Vector3f& p) {
        minimum = Vector3f(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum = Vector3f(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    };

    const int32_t mode = record->renderMode;
    const DetailPatch& patch = *record->patch;
    const int32_t samples = record->samples;
    const size_t cells = size_t(std::max(samples, 0)) * size_t(std::max(samples, 0));
    const Heightmap& heightmap = *record->heightmap;
    const float patchCount = float(record->patchCount);
    for (size_t layer = 0; layer < patch.layerIndices.size() && samples >= 1; ++layer)
    {
        const DetailPrototype* prototype = LayerPrototype(*record->prototypes, patch, layer);
        if (prototype == nullptr || !LayerDraws(*prototype, mode) || !LayerFits(patch, layer, cells))
            continue;
        const int32_t V = int32_t(prototype->vertices.size());
        const int32_t T = int32_t(prototype->triangles.size());
        for (int32_t z = 0; z < samples; ++z)
        {
            for (int32_t x = 0; x < samples; ++x)
            {
                const size_t at = layer * cells + size_t(z) * size_t(samples) + size_t(x);
                // The seed takes the cell's index in 32 bits.
                const uint32_t cell = uint32_t(at);
                const int32_t n = patch.numberOfObjects[at];
                // The room left in the mesh as counted: equal to the vertex limit's budget whenever the count
                // and this pass agree, and never past the buffers when a truncated layer came out smaller.
                int32_t budget = (record->vertexCount - record->vertexCursor) / V;
                if (T > 0)
                    budget = std::min(budget, (record->indexCount - record->indexCursor) / T);
                const int32_t count = n == 0 ? 0 : CellObjects(record->density, n, budget, x, z);
                if (count < 1)
                    continue;
                const float originU = float(record->patchX) / patchCount + float(x) / (float(samples) * patchCount);
                const float originV = float(record->patchZ) / patchCount + float(z) / (float(samples) * patchCount);
                // The cell index includes the layer, so two layers of one patch draw different
                // positions in the same cell. The patch term multiplies patchX, not patchZ, by the
                // patch count, unlike the patch index in CreatePatchMesh: patch (2, 3) of 16 gives
                // 35 * 1013 here, while its index is 50. Changing the formula would move the
                // existing details.
                const uint32_t seed =
                    cell + (uint32_t(record->patchX) * uint32_t(record->patchCount) + uint32_t(record->patchZ)) * 1013u;
                DetailRandom random(seed);
                for (int32_t object = 0; object < count; ++object)
                {
                    // The draws are stored in named variables to fix their order; as arguments of
                    // a single call they could be evaluated in either order.
                    const float r1 = random.NextFloat();
                    const float r2 = random.NextFloat();
                    const float u = originU + r1 * record->cellSize;
                    const float v = originV + r2 * record->cellSize;
                    const float h = heightmap.GetInterpolatedHeight(u, v);
                    const float wx = record->terrainSize.x * u;
                    const float wz = record->terrainSize.z * v;
                    // One noise value drives both colour and size: towards 1 an object gets
                    // healthyColor and the maximum size, towards 0 dryColor and the minimum. It is
                    // sampled at the position on the terrain, so neighbours look alike, also
                    // across patch borders.
                    const float R = PerlinNoise::NoiseNormalized(prototype->noiseSpread * wx,
                                                                 prototype->noiseSpread * wz);
                    const float S = 1.0f - R;
                    const ColorRGBA32 tint = ColorRGBAf(prototype->healthyColor.r * R + prototype->dryColor.r * S,
                                                        prototype->healthyColor.g * R + prototype->dryColor.g * S,
                                                        prototype->healthyColor.b * R + prototype->dryColor.b * S,
                                                        prototype->healthyColor.a * R + prototype->dryColor.a * S)
                                                 .ToRGBA32();
                    const int32_t first = record->vertexCursor;
                    // All vertices of an object share its root position on the terrain, as
                    // fractions of the terrain's size, not a coordinate of their own.
                    for (int32_t k = 0; k < V; ++k)
                        WriteVector2(uv1, first + k, Vector2f(u, v));

                    if (mode == kDetailBillboard)
                    {
                        // This is half the width: a range of 1 to 2 with R = 0.5 gives 0.5 + 0.25
                        // = 0.75, for a billboard 1.5 wide.
                        const float w = prototype->minWidth * 0.5f + (prototype->maxWidth - prototype->minWidth) * 0.5f * R;
                        const float hb = prototype->minHeight + (prototype->maxHeight - prototype->minHeight) * R;
                        largestHalfWidth = std::max(largestHalfWidth, w);
                        largestHeight = std::max(largestHeight, hb);
                        const Vector3f point(wx, h, wz);
                        grow(point);
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                        // All vertices of a billboard lie on its root point, and the quad's shape
                        // exists only as these offsets in the tangent channel. The root is at the
                        // middle of the bottom edge.
                        const Vector2f corners[4] = {Vector2f(-w, 0.0f), Vector2f(-w, hb), Vector2f(w, hb),
                                                     Vector2f(w, 0.0f)};
                        for (int32_t k = 0; k < V; ++k)
                        {
                            WriteVector3(positions, first + k, point);
                            WriteVector3(normals, first + k, normal);
                            // Vertices past the quad's four have no corner: they stay at the point.
                            WriteVector2(tangents, first + k, k < 4 ? corners[k] : Vector2f(0.0f, 0.0f));
                        }
                    }
                    else
                    {
                        // This is half the turning angle, as a quaternion needs it: a draw of 0.25
                        // gives pi / 4, which turns the object by 90 degrees. Draws in [0, 1) thus
                        // cover one full turn about the vertical axis.
                        const float theta = random.NextFloat() * 2.0f * 3.14159265358979323846f * 0.5f;
                        const Quaternionf rotation(0.0f, std::sin(theta), 0.0f, std::cos(theta));
                        const float width = S * prototype->minWidth + R * prototype->maxWidth;
                        const float height = S * prototype->minHeight + R * prototype->maxHeight;
                        Matrix4x4f matrix;
                        matrix.SetTRS(Vector3f(wx, h, wz), rotation, Vector3f(width, height, width));
                        const Vector3f terrainNormal =
                            mode == kDetailMeshGrass ? heightmap.GetInterpolatedNormal(u, v) : Vector3f(0, 0, 0);
                        for (int32_t k = 0; k < V; ++k)
                        {
                            // Positions are relative to the terrain's origin; RenderDetails adds
                            // the terrain's position through the matrix it draws with.
                            const Vector3f p = matrix.MultiplyPoint3(prototype->vertices[k]);
                            WriteVector3(positions, first + k, p);
                            grow(p);
                            // Grass takes the terrain's normal at its root for all its vertices,
                            // so it is lit like the ground below it. Lit meshes use their own
                            // normals, turned with the object.
                            Vector3f normal = terrainNormal;
                            if (mode == kDetailMeshLit)
                                normal = size_t(k) < prototype->normals.size()
                                             ? RotateVectorByQuat(rotation, prototype->normals[k])
                                             : Vector3f(0.0f, 0.0f, 0.0f);
                            WriteVector3(normals, first + k, normal);
                        }
                    }

                    for (int32_t k = 0; k < V; ++k)
                    {
                        WriteVector2(uv0, first + k,
                                     size_t(k) < prototype->uvs.size() ? prototype->uvs[k] : Vector2f(0.0f, 0.0f));
                        ColorRGBA32 out(255, 255, 255, 255);
                        if (size_t(k) < prototype->colors.size())
                        {
                            const ColorRGBA32 p = prototype->colors[k];
                            // Adding 1 to the tint makes 255 neutral: (256 * p) >> 8 is p again. A
                            // tint of 127 on 200 gives (128 * 200) >> 8 = 100.
                            out = ColorRGBA32(uint8_t(((tint.r + 1) * p.r) >> 8), uint8_t(((tint.g + 1) * p.g) >> 8),
                                              uint8_t(((tint.b + 1) * p.b) >> 8), uint8_t(((tint.a + 1) * p.a) >> 8));
                        }
                        At<ColorRGBA32>(colors, first + k) = out;
                    }
                    for (int32_t k = 0; k < T; ++k)
                        indices[record->indexCursor + k] = uint16_t(first + prototype->triangles[k]);
                    record->vertexCursor += V;
                    record->indexCursor += T;
                }
            }
        }
    }

    Vector3f centre((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f);
    Vector3f extent((maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, (maximum.z - minimum.z) * 0.5f);
    if (mode == kDetailBillboard)
    {
        // The collected points are only the roots, so the box has to grow by the size of the
        // billboards. Sideways it grows by the larger of half width and height, in both
        // directions. Upwards it grows by the height alone: roots from 10 to 12 with height 2
        // change centre 11 and extent 1 into 12 and 2, a box from 10 to 14.
        const float m = std::max(largestHalfWidth, largestHeight);
        extent.x += m;
        extent.z += m;
        extent.y += largestHeight * 0.5f;
        centre.y += largestHeight * 0.5f;
    }
    record->bounds = AABB(centre, extent);
    if (record->completionQueue != nullptr && record->queueNode != nullptr)
    {
        // Enqueueing must be the last step. From then on the renderer may take the record, read
        // its bounds and give it another node, so the job must not touch it again.
        record->queueNode->SetData(0, record);
        record->completionQueue->Enqueue(record->queueNode);
    }
}
