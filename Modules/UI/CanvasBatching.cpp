/*
 * Turns a canvas's render instructions into batches, draw ranges and one shared vertex and index
 * stream. ScheduleBatchJobs starts a chain of gather, combine, depth sort, batch generation and
 * geometry writing, run as dependent jobs or inline in the same order. The stages pass their
 * arrays through one CanvasJobData: each frees the array it consumed, and the geometry stage frees
 * the rest. Valid drawing instructions hold a mesh reference from gathering until the geometry is
 * written or the instruction is dropped. Batch generation fixes the vertex and index offsets, and
 * geometry writing must walk the items in the same order to reach the same offsets.
 */
#include "Modules/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
namespace
{
// -1 in mainTex marks the set as not looked up yet; GetCanvasShaderProperties tests that one field
// for all of them.
CanvasShaderProperties s_Properties = {-1, -1, -1, -1, -1, -1};

bool ClipRectsDiffer(const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
    {
        // The negated comparison makes a NaN difference count as different, so rectangles with NaN
        // components, or with equal infinities (inf - inf is NaN), do not merge.
        const float d = std::fabs(a[i] - b[i]);
        if (!(d <= 0.000001f))
            return true;
    }
    return false;
}

// A colour channel of 4 float or 4 byte components whose every alpha is (about) zero; no vertices counts too.
bool IsMeshFullyTransparent(const SharedMeshData& mesh)
{
    const VertexData& data = mesh.m_VertexData;
    if (data.GetVertexCount() == 0)
        return true;
    const ChannelInfo& channel = data.GetChannel(kVertexChannelColor);
    // A mesh without a four-component colour channel is drawn as opaque white by
    // WriteBatchGeometry, so it must not be reported as transparent here.
    if (!channel.IsValid() || channel.GetDimension() != 4)
        return false;
    const VertexChannelPointer colors = data.GetChannelPointer(kVertexChannelColor);
    if (colors.data == nullptr)
        return false;
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
    {
        const uint8_t* p = colors.data + size_t(v) * colors.stride;
        if (channel.format == kVertexFormatFloat32)
        {
            float alpha;
            // Alpha is the fourth float, at byte 12. memcpy avoids an unaligned or type-punned
            // read from the raw vertex stream.
            std::memcpy(&alpha, p + 12, 4);
            if (alpha > 0.001f)
                return false;
        }
        else if (channel.format == kVertexFormatUNorm8)
        {
            if (p[3] != 0)
                return false;
        }
        else
            return false;
    }
    return true;
}

// What decides whether a batch instruction can share a draw with a later one.
struct BatchState
{
    // Only fields that a draw cannot vary are kept. Flatness and nesting are absent because the
    // sort grid records flat, non-nested instructions alone.
    int32_t material;
    int32_t texture;
    uint8_t rectClipping;
    uint8_t alphaOnlyTexture;
    float clipRect[4];
};

BatchState StateOf(const BatchInstruction& bi)
{
    BatchState state = {bi.material, bi.texture, bi.rectClipping, bi.alphaOnlyTexture, {}};
    // The 16 bytes are the four clip floats. Copying them lets a grid entry be compared without
    // going back to the instruction array.
    std::memcpy(state.clipRect, bi.clipRect, 16);
    return state;
}

// Returns the first reason that applies as a single bit, or 0 when b can join a. A pair that
// differs in both material and texture gives 4, not 20. The flat and nested tests look at b alone,
// so the result is not symmetric.
int32_t StateBreakReason(const BatchState& a, const BatchInstruction& b)
{
    if (!b.flat)
        return 1;
    if (b.nestedCanvas)
        return 2;
    if (a.material != b.material)
        return 4;
    if (a.rectClipping != b.rectClipping)
        return 8;
    if (a.texture != b.texture)
        return 16;
    if (a.alphaOnlyTexture != b.alphaOnlyTexture)
        return 32;
    // Once both sides are known to be unclipped, their rectangles carry no meaning and must not
    // keep them apart.
    if (!a.rectClipping)
        return 0;
    return ClipRectsDiffer(a.clipRect, b.clipRect) ? 64 : 0;
}

// Sort grid: cells by (x, y), each with its entries in append order; an entry keeps the rectangles, the key
// and the batching state of its instruction, so the overlap tests stay inside the cell. Cells are never
// walked in order: a hash map serves.
struct SortEntry
{
    // Layout (min x, min y, -max x, -max y). With the maxima negated, one "greater than" per lane
    // tests the overlap, provided rect B holds (max x, max y, -min x, -min y). Edges that touch do
    // not overlap: an entry over x 0..10 stores -10, an instruction over 10..20 brings -10, and
    // -10 > -10 fails.
    float rectA[4];
    InstructionSortKey key;
    BatchState state;
};
struct SortCell
{
    std::vector<SortEntry> entries;
};
typedef std::unordered_map<uint64_t, SortCell> SortGrid;

uint64_t CellKey(int32_t x, int32_t y)
{
    // Both halves pass through uint32_t so that a negative y cannot sign-extend into the x half:
    // (1, -1) becomes 0x00000001FFFFFFFF.
    return (uint64_t(uint32_t(x)) << 32) | uint64_t(uint32_t(y));
}

// Finds the lowest depth at which bi still draws over what it overlaps in this cell. Only the
// overlapped entries at the highest depth matter: if bi can join all of them it shares their
// depth, otherwise it goes one above. Overlapping entries at depths 0 and 2 gives 2 when the state
// matches the one at 2, and 3 when it does not. No overlap gives 0.
int32_t CellDepth(const SortCell& cell, const BatchInstruction& bi)
{
    int32_t highest = -1;
    bool batchable = true;
    for (const SortEntry& e : cell.entries)
    {
        // rect B of bi > rect A of the entry in all four lanes: strictly overlapping.
        if (!(bi.rectB[0] > e.rectA[0] && bi.rectB[1] > e.rectA[1] && bi.rectB[2] > e.rectA[2] &&
              bi.rectB[3] > e.rectA[3]))
            continue;
        const int32_t depth = e.key.depth;
        if (depth < highest)
            continue;
        const bool joins = StateBreakReason(e.state, bi) == 0;
        // A higher entry replaces the verdict of the lower ones, whereas at equal depth a single
        // entry that cannot be joined is enough to push bi up.
        if (depth > highest)
        {
            highest = depth;
            batchable = joins;
        }
        else
            batchable = batchable && joins;
    }
    if (highest < 0)
        return 0;
    return batchable ? highest : highest + 1;
}

void RecordInCell(SortCell& cell, const BatchInstruction& bi, int32_t depth)
{
    SortEntry entry;
    std::memcpy(entry.rectA, bi.rectA, 16);
    // The depth stored here is relative to the current run; ComputeInstructionDepth adds the base
    // to its return value only, because CellDepth compares stored depths with each other.
    entry.key = InstructionSortKey{bi.index, depth, bi.material, uint32_t(bi.texture)};
    entry.state = StateOf(bi);
    cell.entries.push_back(entry);
}

// The cells [c0, c1) an interval covers. Stored geometry is not trusted: an interval that is not a number
// covers no cell, and one wider than kMaxCellSpan cells is recorded in its first kMaxCellSpan.
constexpr int32_t kMaxCellSpan = 64;
void CellRange(float lo, float hi, float bucket, int32_t& c0, int32_t& c1)
{
    // The end is exclusive. With a bucket of 120, the interval -30..250 gives floor(-0.25) = -1
    // and ceil(2.08) = 3, so cells -1, 0, 1 and 2. The bucket must not be zero;
    // SortBatchInstructions raises it to at least 1.
    const double f0 = std::floor(double(lo) / double(bucket));
    const double f1 = std::ceil(double(hi) / double(bucket));
    if (!std::isfinite(f0) || !std::isfinite(f1) || !(f1 > f0))
    {
        c0 = c1 = 0;
        return;
    }
    // Clamping comes before the casts because converting a double outside the int32_t range is
    // undefined. The limit of 2^30 also leaves room for c0 + kMaxCellSpan without overflow.
    const double limit = double(1 << 30);
    c0 = int32_t(std::max(-limit, std::min(f0, limit)));
    c1 = int32_t(std::max(-limit, std::min(f1, limit)));
    c1 = std::min(c1, c0 + kMaxCellSpan);
}

// Takes the highest depth that any covered cell demands, then records the instruction in all of
// those cells with that one depth. An instruction that covers no cell gets the base depth and
// leaves no trace for later ones.
int32_t ComputeInstructionDepth(SortGrid& grid, int32_t base, const BatchInstruction& bi,
                                std::vector<SortCell*>& visited, int32_t bucket)
{
    // rect A holds (min x, min y, -max x, -max y).
    int32_t x0, x1, y0, y1;
    CellRange(bi.rectA[0], -bi.rectA[2], float(bucket), x0, x1);
    CellRange(bi.rectA[1], -bi.rectA[3], float(bucket), y0, y1);
    visited.clear();
    int32_t local = 0;
    for (int32_t x = x0; x < x1; ++x)
        for (int32_t y = y0; y < y1; ++y)
        {
            SortCell& cell = grid[CellKey(x, y)];
            // Pointers to unordered_map elements survive rehashing, so those gathered here stay
            // valid while later cells are inserted.
            visited.push_back(&cell);
            local = std::max(local, CellDepth(cell, bi));
        }
    // Recording waits until all cells have been asked, since the final depth is not known before
    // then and the entries of one instruction must agree in each cell.
    for (SortCell* cell : visited)
        RecordInCell(*cell, bi, local);
    return base + local;
}

// The job records of the chain.
struct GatherJobRecord
{
    // The arrays are indexed by range: each parallel job writes only its own element, so no
    // locking is needed before CombineRanges reads them all.
    JobRange ranges[kMaxJobRanges];
    int32_t kept[kMaxJobRanges];
    int32_t vertexSums[kMaxJobRanges];
    int32_t indexSums[kMaxJobRanges];
    CanvasBounds bounds[kMaxJobRanges];
    int32_t rangeCount;
    bool notWorldSpace;
    CanvasJobData* data;
    const RenderInstruction* instructions;
};

struct SortJobRecord
{
    CanvasJobData* data;
    float normalizedSize;
    int32_t rectBucketSize;
};

struct BatchJobRecord
{
    CanvasJobData* data;
    CanvasBatchData* batchData;
};

struct GeometryJobRecord
{
    // Holds the destination pointers that the job writes through. The record is zeroed at
    // creation, so when the job is called directly they are null and WriteBatchGeometry just
    // releases the meshes.
    GeometryJobData out;
    void* reserved;
    int32_t reservedA;
    int32_t reservedB;
    // A copy of the batch stage's fence. The geometry job waits on it itself, because its own
    // scheduling call is given no dependency.
    JobFence batchFence;
    CanvasJobData* data;
    uint8_t linear;
    int32_t shaderChannels;
    uint64_t stride;
};

void GatherRange(GatherJobRecord& record, unsigned r)
{
    const JobRange& range = record.ranges[r];
    // Eight output slots are set aside per render instruction, so ranges never write into each
    // other's part: a range that starts at instruction 1024 writes from slot 8192.
    BatchInstruction* out = record.data->gathered + 8 * range.startIndex;
    int32_t kept = 0;
    int32_t vertices = 0;
    int32_t indices = 0;
    CanvasBounds bounds = CanvasBounds::Empty();
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
    {
        const RenderInstruction& ri = record.instructions[i];
        // The first pass runs even when drawCount is 0, because a nested canvas must yield an
        // instruction without having draws. For ordinary instructions BuildBatchInstruction
        // rejects that slot.
        for (int slot = 0; slot == 0 || slot < ri.drawCount; ++slot)
        {
            // kept moves on only after a valid result, so a rejected instruction is overwritten by
            // the next one and the kept ones lie without gaps.
            BatchInstruction& bi = out[kept];
            BuildBatchInstruction(bi, ri, slot, record.notWorldSpace);
            bi.index = kept;
            if (!bi.valid)
                continue;
            ++kept;
            vertices += int32_t(bi.subMesh.vertexCount);
            indices += int32_t(bi.subMesh.indexCount);
            bounds.Encapsulate(bi.bounds);
        }
    }
    record.kept[r] = kept;
    record.vertexSums[r] = vertices;
    record.indexSums[r] = indices;
    record.bounds[r] = bounds;
}

// Closes the gaps between the ranges and adds up their totals. If range 0 kept 1500 instructions,
// range 1 slides from slot 8192 down to slot 1500.
void CombineRanges(GatherJobRecord& record)
{
    CanvasJobData& data = *record.data;
    int32_t total = 0;
    data.vertexTotal = 0;
    data.indexTotal = 0;
    data.bounds = CanvasBounds::Empty();
    for (int32_t r = 0; r < record.rangeCount; ++r)
    {
        const BatchInstruction* from = data.gathered + 8 * record.ranges[r].startIndex;
        // Blocks move towards the front in range order, so none is overwritten before it has
        // moved. Source and target may still overlap, which calls for memmove.
        if (from != data.gathered + total)
            std::memmove(static_cast<void*>(data.gathered + total), from, sizeof(BatchInstruction) * record.kept[r]);
        total += record.kept[r];
        data.vertexTotal += record.vertexSums[r];
        data.indexTotal += record.indexSums[r];
        // A range without vertices, for example one that kept nothing but nested canvases, does
        // not widen the bounds that set the sort bucket size.
        if (record.vertexSums[r] != 0)
            data.bounds.Encapsulate(record.bounds[r]);
    }
    data.batchInstructionCount = total;
    // The per-range indices are replaced by positions in the joined array. SortBatchInstructions
    // relies on index == position to fetch each instruction after sorting its keys.
    for (int32_t i = 0; i < total; ++i)
        data.gathered[i].index = i;
}

void GatherInstructionsJob(void* userData, unsigned index)
{
    GatherRange(*static_cast<GatherJobRecord*>(userData), index);
}

void CombineInstructionsJob(void* userData)
{
    GatherJobRecord* record = static_cast<GatherJobRecord*>(userData);
    CombineRanges(*record);
    // Runs after all ranges have finished and is the last user of the record, so the record ends
    // here.
    ZORVA_FREE(kMemTempJobAlloc, record);
}

void SortRenderInstructionsJob(void* userData)
{
    SortJobRecord* record = static_cast<SortJobRecord*>(userData);
    CanvasJobData& data = *record->data;
    // The count is known only once the combine step has run, which is why this stage depends on
    // it. At least one element is allocated, so an empty result still has a block to pass on and
    // free.
    const size_t count = size_t(std::max(data.batchInstructionCount, 1));
    data.sorted = static_cast<BatchInstruction*>(
        ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(BatchInstruction) * count, 16));
    SortBatchInstructions(data.gathered, data.batchInstructionCount, data.sorted,
                          ComputeSortBucket(data, record->normalizedSize, record->rectBucketSize));
    ZORVA_FREE(kMemTempJobAlloc, data.gathered);
    data.gathered = nullptr;
    ZORVA_FREE(kMemTempJobAlloc, record);
}

void GenerateBatchesJob(void* userData)
{
    BatchJobRecord* record = static_cast<BatchJobRecord*>(userData);
    CanvasJobData& data = *record->data;
    const size_t count = size_t(std::max(data.batchInstructionCount, 1));
    // One item per sorted instruction, at the same position, including those that end up without
    // geometry.
    data.items = static_cast<BatchItem*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(BatchItem) * count, 16));
    GenerateBatches(*record->batchData, data.sorted, data.items, data.batchInstructionCount,
                    GetActiveColorSpace() == 1);
    ZORVA_FREE(kMemTempJobAlloc, data.sorted);
    data.sorted = nullptr;
    ZORVA_FREE(kMemTempJobAlloc, record);
}

void GenerateBatchGeometryJob(void* userData)
{
    GeometryJobRecord* record = static_cast<GeometryJobRecord*>(userData);
    // Batch generation fills the items and the instruction count, so nothing in data may be read
    // before this wait. After an inline run the fence is empty and there is nothing to wait for.
    if (!record->batchFence.IsEmpty())
        CompleteFence(record->batchFence);
    record->batchFence.Clear();
    CanvasJobData* data = record->data;
    WriteBatchGeometry(data->items, data->batchInstructionCount, static_cast<uint8_t*>(record->out.vertexData),
                       static_cast<uint16_t*>(record->out.indexData), record->shaderChannels, record->linear != 0);
    // This is the end of the chain: the items, the shared job data and this record have no later
    // user.
    ZORVA_FREE(kMemTempJobAlloc, data->items);
    ZORVA_FREE(kMemTempJobAlloc, data);
    ZORVA_FREE(kMemTempJobAlloc, record);
}

// Without a job queue the chain runs inline, in the same order.
bool RunJobsInline()
{
    return !JobQueueExists();
}
} // namespace

void InitializeCanvasShaderProperties()
{
    s_Properties.mainTex = GetPropertyID("_MainTex");
    s_Properties.alphaTex = GetPropertyID("_AlphaTex");
    s_Properties.mainTexTexelSize = GetPropertyID("_MainTex_TexelSize");
    s_Properties.textureSampleAdd = GetPropertyID("_TextureSampleAdd");
    s_Properties.useClipRect = GetPropertyID("_UseClipRect");
    s_Properties.clipRect = GetPropertyID("_ClipRect");
}

const CanvasShaderProperties& GetCanvasShaderProperties()
{
    if (s_Properties.mainTex == -1)
        InitializeCanvasShaderProperties();
    return s_Properties;
}

// Fills one instruction from one material slot and sets valid to tell whether it will be drawn. A
// nested canvas is always valid but takes no mesh reference, as GenerateBatches turns it into a
// batch without geometry.
void BuildBatchInstruction(BatchInstruction& out, const RenderInstruction& ri, int slot, bool notWorldSpace)
{
    out.nestedCanvas = ri.nestedCanvas ? 1 : 0;
    if (ri.nestedCanvas)
    {
        out.material = 0;
        out.subMesh = SubMesh();
        out.mesh = ri.mesh;
        out.transform = ri.matrix;
        out.bounds = ri.canvasBounds;
        std::memcpy(out.rectA, ri.rectA, 16);
        std::memcpy(out.rectB, ri.rectB, 16);
        out.color = ri.color;
        out.inheritedAlpha = ri.inheritedAlpha;
        out.flat = 0;
        out.valid = 1;
        return;
    }
    // Cleared first, so that each early return below leaves the instruction rejected; the
    // remaining fields are then stale.
    out.valid = 0;
    if (ri.cull || ri.mesh == nullptr || slot >= ri.drawCount)
        return;
    const CanvasBounds& b = ri.canvasBounds;
    // Outside world space, bounds with no width or height cannot cover any pixels. World-space
    // instructions skip this test, as the canvas may be seen from another direction.
    if (notWorldSpace && (b.min.x >= b.max.x || b.min.y >= b.max.y))
        return;
    // Written as negated comparisons so that a NaN alpha is rejected along with zero and negative
    // ones.
    if (!(ri.inheritedAlpha > 0.0f) || !(ri.color.a > 0.0f))
        return;
    const SubMesh& sub = ri.subMeshes[slot];
    if (sub.vertexCount == 0 || sub.indexCount == 0)
        return;
    if (ri.materials[slot] == 0 || Object::IDToPointerLocked(ri.materials[slot]) == nullptr)
        return;
    // Scans the vertex colours, which costs time in proportion to the mesh, so it comes after the
    // cheap rejections.
    if (ri.cullTransparentMesh && IsMeshFullyTransparent(*ri.mesh))
        return;
    out.valid = 1;
    out.material = ri.materials[slot];
    out.texture = ri.texture;
    out.alphaTexture = ri.alphaTexture;
    std::memcpy(out.texelSize, ri.textureSize, 16);
    out.subMesh = sub;
    out.index = ri.index;
    out.transform = ri.matrix;
    std::memcpy(out.rectA, ri.rectA, 16);
    std::memcpy(out.rectB, ri.rectB, 16);
    out.bounds = ri.canvasBounds;
    out.color = ri.color;
    out.inheritedAlpha = ri.inheritedAlpha;
    out.alphaOnlyTexture = ri.alphaOnlyTexture ? 1 : 0;
    out.rectClipping = ri.rectClipping ? 1 : 0;
    std::memcpy(out.clipRect, ri.clipRect, 16);
    out.flat = ri.flat ? 1 : 0;
    out.mesh = ri.mesh;
    // Keeps the mesh alive until the geometry is written. It must stay behind the last rejection,
    // since a rejected instruction is never released. WriteBatchGeometry gives the reference back,
    // or GenerateBatches does when it drops the instruction.
    out.mesh->AddRef();
}

int32_t BatchBreakReason(const BatchInstruction& a, const BatchInstruction& b)
{
    return &a == &b ? 0 : StateBreakReason(StateOf(a), b);
}

// Does the gather and combine steps on the calling thread. The out array needs room for 8 * count
// instructions. The record lives on the stack, so CombineRanges is called directly and not through
// CombineInstructionsJob, which would free it.
int32_t GatherInstructions(const RenderInstruction* instructions, int32_t count, bool notWorldSpace,
                           BatchInstruction* out, CanvasJobData& data)
{
    GatherJobRecord record;
    record.rangeCount = ConfigureJobRanges(record.ranges, size_t(count), 1024);
    record.notWorldSpace = notWorldSpace;
    record.data = &data;
    record.instructions = instructions;
    data.gathered = out;
    for (int32_t r = 0; r < record.rangeCount; ++r)
        GatherRange(record, unsigned(r));
    CombineRanges(record);
    return data.batchInstructionCount;
}

// The cell size is the longer side of the bounds times normalizedSize, but not less than
// rectBucketSize. Bounds of 1920 by 1080 with 0.125 give 240. Without instructions or bounds it
// starts from 120.
int32_t ComputeSortBucket(const CanvasJobData& data, float normalizedSize, int32_t rectBucketSize)
{
    int32_t bucket = 120;
    if (data.batchInstructionCount != 0 && !data.bounds.IsEmpty())
    {
        const float extent = std::max(data.bounds.max.x - data.bounds.min.x, data.bounds.max.y - data.bounds.min.y);
        // 2147483520 is the largest float below 2^31, so the clamped value converts to int32_t
        // without overflow.
        const float size = std::fabs(extent) * normalizedSize;
        // Geometry that is not a number gives no bucket of its own.
        bucket = size >= 0.0f ? int32_t(std::min(size, 2147483520.0f)) : 0;
    }
    return std::max(bucket, rectBucketSize);
}

// Gives each instruction a depth and sorts by it, so that overlapping instructions keep their
// order while others may move next to ones that share their material. Instructions that are not
// flat, and nested canvases, split the list: each gets a depth of its own and nothing moves across
// it. Flat, non-flat, flat becomes depths 0, 1, 2. The out array must not overlap the input.
void SortBatchInstructions(const BatchInstruction* instructions, int32_t count, BatchInstruction* out, int32_t bucket)
{
    bucket = std::max(bucket, 1);
    SortGrid grid;
    grid.reserve(size_t(std::max(count, 0)) / 4 + 16);
    std::vector<SortCell*> visited;
    int32_t base = 0;
    int32_t running = 0;
    bool inRun = false;
    std::vector<InstructionSortKey> keys(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        const BatchInstruction& bi = instructions[i];
        const bool sortable = bi.flat && !bi.nestedCanvas;
        if (sortable)
        {
            if (inRun)
            {
                // The new base lies above all depths given so far, so overlaps with earlier
                // instructions are already settled and the old cells can go.
                grid.clear();
                base = running + 1;
                inRun = false;
            }
            const int32_t d = ComputeInstructionDepth(grid, base, bi, visited, bucket);
            running = std::max(running, d);
            keys[size_t(i)] = InstructionSortKey{bi.index, d, bi.material, uint32_t(bi.texture)};
        }
        else
        {
            inRun = true;
            // Raising the running maximum for each such instruction makes its depth unique, so the
            // material and texture comparisons below cannot reorder it.
            running += 1;
            keys[size_t(i)] = InstructionSortKey{bi.index, running, bi.material, uint32_t(bi.texture)};
        }
    }
    // Depth comes first to preserve overlap order; material and then texture bring together what
    // can share a batch or draw. The index settles ties, because std::sort does not keep equal
    // elements in order.
    std::sort(keys.begin(), keys.end(),
              [](const InstructionSortKey& a, const InstructionSortKey& b)
              {
                  if (a.depth != b.depth)
                      return a.depth < b.depth;
                  if (a.material != b.material)
                      return a.material < b.material;
                  if (a.texture != b.texture)
                      return a.texture < b.texture;
                  return a.index < b.index;
              });
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(static_cast<void*>(&out[i]), &instructions[keys[size_t(i)].index], sizeof(BatchInstruction));
}

namespace
{
// Tests the same state as StateBreakReason but leaves out flatness: the order is final by now, so
// neighbours that are not flat can share a draw too.
bool DrawStateDiffers(const BatchInstruction& q, const BatchInstruction& s)
{
    if (s.nestedCanvas || s.material != q.material || s.rectClipping != q.rectClipping || s.texture != q.texture ||
        s.alphaOnlyTexture != q.alphaOnlyTexture)
        return true;
    return q.rectClipping && ClipRectsDiffer(q.clipRect, s.clipRect);
}

// Reuses the draw's sheet from an earlier rebuild when nobody else holds it. With two or more
// references another holder may still draw with the old values, so this one is let go and a new
// sheet is made.
ShaderPropertySheet& TakeDrawSheet(CanvasDraw& draw)
{
    if (draw.sheet != nullptr && draw.sheet->GetRefCount() >= 2)
    {
        draw.sheet->Release();
        draw.sheet = nullptr;
    }
    if (draw.sheet == nullptr)
        draw.sheet = ShaderPropertySheet::Create(kMemDefault);
    draw.sheet->Clear(true);
    // Matches the six properties that FillDrawSheet sets.
    draw.sheet->ReserveProperties(6);
    return *draw.sheet;
}

void FillDrawSheet(ShaderPropertySheet& sheet, const BatchInstruction& q)
{
    const CanvasShaderProperties& names = GetCanvasShaderProperties();
    sheet.SetTextureWithID(names.mainTex, TextureID(q.texture), 2, 0);
    sheet.SetVector(names.mainTexTexelSize, q.texelSize);
    sheet.SetTextureWithID(names.alphaTex, TextureID(q.alphaTexture), 2, 0);
    const float f = q.alphaOnlyTexture ? 1.0f : 0.0f;
    const float sampleAdd[4] = {f, f, f, 0.0f};
    sheet.SetVector(names.textureSampleAdd, sampleAdd);
    sheet.SetFloat(names.useClipRect, q.rectClipping ? 1.0f : 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // An unclipped draw gets a rectangle without limits, so its values exclude no point.
    float clip[4] = {-inf, -inf, inf, inf};
    if (q.rectClipping)
    {
        clip[0] = q.clipRect[0];
        clip[1] = q.clipRect[1];
        // Converts position and size into minimum and maximum corners: (10, 20, 100, 50) becomes
        // (10, 20, 110, 70).
        clip[2] = q.clipRect[0] + q.clipRect[2];
        clip[3] = q.clipRect[1] + q.clipRect[3];
    }
    sheet.SetVector(names.clipRect, clip);
}
} // namespace

// Three nested walks share the sorted list: p steps over batches (same material), q over draws
// (same state and vertex limit) and s over instructions. The totals run across the whole canvas,
// because all draws share one vertex and one index buffer. Item i belongs to sorted instruction i
// throughout.
void GenerateBatches(CanvasBatchData& batchData, const BatchInstruction* sorted, BatchItem* items, int32_t count,
                     bool linear)
{
    CanvasBounds bounds = CanvasBounds::Empty();
    int32_t i = 0;
    uint32_t indexTotal = 0;
    uint32_t vertexTotal = 0;
    int32_t p = 0;
    while (p < count)
    {
        CanvasBatch batch = {0, 0, 0, 0};
        if (sorted[p].nestedCanvas)
        {
            // A nested canvas becomes a batch with no draws, which marks its place in the order
            // and separates the batches around it.
            batch.nestedCanvas = 1;
            items[i].valid = 0;
            items[i].mesh = nullptr;
            ++i;
            ++p;
            batchData.batches.push_back(batch);
            continue;
        }
        batch.material = sorted[p].material;
        batch.firstDraw = batchData.drawsUsed;
        int32_t q = p;
        while (q < count && (q == p || (!sorted[q].nestedCanvas && sorted[q].material == batch.material)))
        {
            // The draws array is extended only when its earlier entries are used up, so their
            // property sheets can be reused. The reference below is taken after the push_back,
            // which may move the storage.
            if (size_t(batchData.drawsUsed) == batchData.draws.size())
                batchData.draws.push_back(CanvasDraw());
            CanvasDraw& draw = batchData.draws[size_t(batchData.drawsUsed)];
            ++batchData.drawsUsed;
            const BatchInstruction& first = sorted[q];
            FillDrawSheet(TakeDrawSheet(draw), first);
            // Indices take two bytes, so after 300 earlier indices the range starts at byte 600.
            // The vertex start is kept apart, which lets the 16-bit indices of each draw count
            // from its own first vertex.
            draw.range = DrawRange{0, 2 * indexTotal, 0, vertexTotal, 0, 0, 0};
            const uint32_t baseVertex = vertexTotal;
            uint32_t drawVertices = 0;
            int32_t s = q;
            for (; s < count; ++s)
            {
                const BatchInstruction& bi = sorted[s];
                if (s != q && DrawStateDiffers(first, bi))
                    break;
                BatchItem& item = items[i + (s - q)];
                if (!bi.valid)
                {
                    item.valid = 0;
                    item.mesh = nullptr;
                    continue;
                }
                // Reaching the limit ends the draw but not the batch: the instruction opens
                // another draw with the same material.
                if (drawVertices + bi.subMesh.vertexCount > kMaxDrawVertices)
                {
                    // An instruction that no 16-bit draw can index is dropped; the walk advances past it.
                    if (s == q)
                    {
                        item.valid = 0;
                        item.mesh = nullptr;
                        // The geometry stage skips invalid items, so the mesh reference has to be
                        // given back here. The totals stay untouched, and the draw just opened
                        // remains with zero counts.
                        if (bi.mesh != nullptr)
                            bi.mesh->Release();
                        ++s;
                    }
                    break;
                }
                item.mesh = bi.mesh;
                item.firstVertex = bi.subMesh.firstVertex;
                item.vertexCount = bi.subMesh.vertexCount;
                item.firstIndexByte = bi.subMesh.firstByte;
                item.indexCount = bi.subMesh.indexCount;
                item.transform = bi.transform;
                ColorRGBAf c = bi.color;
                // The tint is converted once per item; WriteBatchGeometry converts the vertex
                // colours, so both factors are linear when multiplied. Alpha is not converted.
                if (linear)
                {
                    c.r = GammaToLinearSpace(c.r);
                    c.g = GammaToLinearSpace(c.g);
                    c.b = GammaToLinearSpace(c.b);
                }
                // Opacity of the parents multiplies in: a colour alpha of 0.5 under an inherited
                // 0.5 gives 0.25.
                c.a = bi.color.a * bi.inheritedAlpha;
                item.color = c;
                item.drawBaseVertex = baseVertex;
                item.valid = 1;
                drawVertices += bi.subMesh.vertexCount;
                vertexTotal += bi.subMesh.vertexCount;
                indexTotal += bi.subMesh.indexCount;
                bounds.Encapsulate(bi.bounds);
            }
            draw.range.vertexCount = vertexTotal - baseVertex;
            draw.range.indexCount = indexTotal - draw.range.firstIndexByte / 2;
            // Covers invalid and dropped instructions as well, which keeps the item position in
            // step with the sorted position.
            i += s - q;
            q = s;
            ++batch.drawCount;
        }
        batchData.batches.push_back(batch);
        p = q;
    }
    batchData.bounds = bounds;
}

namespace
{
inline void WriteFloats(uint8_t*& out, const float* values, int count)
{
    std::memcpy(out, values, sizeof(float) * size_t(count));
    out += sizeof(float) * size_t(count);
}

inline uint8_t ToByte(float c)
{
    // Catches NaN as well as zero and below, since converting NaN to an integer is undefined.
    // Rounding is to nearest: 0.5 gives 128.
    if (!(c > 0.0f))
        return 0;
    if (c > 1.0f)
        c = 1.0f;
    return uint8_t(c * 255.0f + 0.5f);
}
} // namespace

// Writes each valid item's transformed vertices and rebased indices, then gives back the mesh
// references. With either pointer null it only gives them back. The order in a vertex is position,
// normal, tangent, colour, uv0, uv1 to uv3, and it must agree with GetCanvasVertexStride. Without
// optional channels that is 12 + 4 + 8 = 24 bytes; shaderChannels 9 adds a normal and uv1 for 44.
void WriteBatchGeometry(const BatchItem* items, int32_t count, uint8_t* vertices, uint16_t* indices,
                        int32_t shaderChannels, bool linear)
{
    const uint32_t stride = GetCanvasVertexStride(shaderChannels);
    if (vertices != nullptr && indices != nullptr)
    {
        // w and x count the vertices and indices written so far over all draws. They must grow
        // exactly as the totals in GenerateBatches did, or the draw ranges would point at the
        // wrong data.
        uint32_t w = 0;
        uint32_t x = 0;
        for (int32_t n = 0; n < count; ++n)
        {
            const BatchItem& item = items[n];
            if (!item.valid || item.mesh == nullptr)
                continue;
            const SharedMeshData& mesh = *item.mesh;
            const VertexData& data = mesh.m_VertexData;
            const auto channel = [&](int c) -> VertexChannelPointer
            {
                if (!data.GetChannel(c).IsValid() || data.GetData() == nullptr ||
                    item.firstVertex >= data.GetVertexCount())
                    return VertexChannelPointer{nullptr, 0};
                // The pointer already starts at the sub-mesh's first vertex, so the loop below
                // counts from 0.
                return data.GetChannelPointer(c, item.firstVertex);
            };
            const VertexChannelPointer position = channel(kVertexChannelPosition);
            const VertexChannelPointer normal = channel(kVertexChannelNormal);
            const VertexChannelPointer tangent = channel(kVertexChannelTangent);
            const VertexChannelPointer color = channel(kVertexChannelColor);
            const ChannelInfo& colorInfo = data.GetChannel(kVertexChannelColor);
            VertexChannelPointer uvs[4];
            for (int u = 0; u < 4; ++u)
                uvs[u] = channel(kVertexChannelTexCoord0 + u);
            const Matrix4x4f& m = item.transform;
            // Sub-mesh records from files may reach past the vertices: those read as absent channels.
            const uint32_t stored = data.GetVertexCount();
            // With 100 stored vertices, a sub-mesh of 20 starting at 90 has 10 readable ones; the
            // other 10 are written with default values. Testing the start first keeps the unsigned
            // subtraction from wrapping.
            const uint32_t readable =
                item.firstVertex < stored ? std::min(item.vertexCount, stored - item.firstVertex) : 0u;
            for (uint32_t v = 0; v < item.vertexCount; ++v)
            {
                const bool inside = v < readable;
                uint8_t* out = vertices + size_t(w + v) * stride;
                Vector3f p(0, 0, 0);
                if (inside && position.data != nullptr)
                    std::memcpy(&p, position.data + size_t(v) * position.stride, 12);
                const Vector3f wp = m.MultiplyPoint3(p);
                WriteFloats(out, &wp.x, 3);
                if (shaderChannels & 8)
                {
                    Vector3f n3(0, 0, -1);
                    if (inside && normal.data != nullptr)
                        std::memcpy(&n3, normal.data + size_t(v) * normal.stride, 12);
                    const Vector3f wn = m.MultiplyVector3(n3);
                    WriteFloats(out, &wn.x, 3);
                }
                if (shaderChannels & 16)
                {
                    float t[4] = {1, 0, 0, -1};
                    if (inside && tangent.data != nullptr)
                        std::memcpy(t, tangent.data + size_t(v) * tangent.stride, 16);
                    const Vector3f wt = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                    // The fourth tangent component is a handedness sign, not a direction, so it
                    // passes through without the transform.
                    const float tw[4] = {wt.x, wt.y, wt.z, t[3]};
                    WriteFloats(out, tw, 4);
                }
                // White is neutral in the multiplication below, so a mesh without usable colours
                // shows the item's colour alone.
                uint8_t rgba[4] = {255, 255, 255, 255};
                if (inside && color.data != nullptr && colorInfo.GetDimension() == 4)
                {
                    const uint8_t* src = color.data + size_t(v) * color.stride;
                    if (colorInfo.format == kVertexFormatUNorm8)
                        std::memcpy(rgba, src, 4);
                    else if (colorInfo.format == kVertexFormatFloat32)
                    {
                        float f[4];
                        std::memcpy(f, src, 16);
                        for (int k = 0; k < 4; ++k)
                            rgba[k] = ToByte(f[k]);
                    }
                }
                float c[4] = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f};
                if (linear)
                    for (int k = 0; k < 3; ++k)
                        c[k] = GammaToLinearSpace(c[k]);
                const uint8_t written[4] = {ToByte(c[0] * item.color.r), ToByte(c[1] * item.color.g),
                                            ToByte(c[2] * item.color.b), ToByte(c[3] * item.color.a)};
                std::memcpy(out, written, 4);
                out += 4;
                for (int u = 0; u < 4; ++u)
                {
                    // uv0 is always written; uv1, uv2 and uv3 are controlled by bits 1, 2 and 4.
                    if (u > 0 && (shaderChannels & (1 << (u - 1))) == 0)
                        continue;
                    float uv[2] = {0, 0};
                    if (inside && uvs[u].data != nullptr)
                        std::memcpy(uv, uvs[u].data + size_t(v) * uvs[u].stride, 8);
                    WriteFloats(out, uv, 2);
                }
            }
            const uint8_t* source = mesh.m_IndexBuffer.data() + item.firstIndexByte;
            const size_t available = mesh.m_IndexBuffer.size() > item.firstIndexByte
                                         ? (mesh.m_IndexBuffer.size() - item.firstIndexByte) / 2
                                         : 0;
            for (uint32_t k = 0; k < item.indexCount; ++k)
            {
                uint16_t index = 0;
                if (k < available)
                    std::memcpy(&index, source + 2 * size_t(k), 2);
                // Moves an index from the mesh's numbering to that of the draw. Index 12 in a
                // sub-mesh starting at vertex 10, written at 500 into a draw based at 400, becomes
                // 12 + 500 - 10 - 400 = 102. Going through uint32_t lets intermediate results wrap
                // without harm.
                indices[x + k] = uint16_t(uint32_t(index) + w - item.firstVertex - item.drawBaseVertex);
            }
            w += item.vertexCount;
            x += item.indexCount;
        }
    }
    // Kept apart from the writing so that it also happens without buffers. Each valid item owns
    // one reference, even when several items share a mesh; the item pointers must not be used
    // afterwards.
    for (int32_t n = 0; n < count; ++n)
        if (items[n].valid && items[n].mesh != nullptr)
            items[n].mesh->Release();
}

void PrepareCanvasBuffers(CanvasBatchData& batchData, uint32_t vertexCount, uint32_t indexCount,
                          int32_t shaderChannels)
{
    // Set before any early return, because the channels can change while the buffers are kept.
    batchData.channelMask = GetCanvasVertexChannelMask(shaderChannels);
    const uint32_t vertexBytes = GetCanvasVertexStride(shaderChannels) * vertexCount;
    const uint32_t indexBytes = 2 * indexCount;
    CanvasBuffers* buffers = batchData.buffers;
    // Buffers are reused when batchData is the sole holder and both are large enough; they are not
    // shrunk. Another reference means that someone may still draw from them, so new ones are made
    // instead of overwriting the old.
    if (buffers != nullptr && buffers->refCount == 1 && buffers->vertexBuffer->GetDesc().size >= vertexBytes &&
        buffers->indexBuffer->GetDesc().size >= indexBytes)
        return;
    if (buffers != nullptr)
        buffers->Release();
    batchData.buffers = nullptr;
    if ((vertexBytes == 0 && indexBytes == 0) || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc vertexDesc;
    // If just one of the two sizes is zero, its buffer still gets one byte, because a buffer of
    // size zero is not a valid request in common graphics APIs.
    vertexDesc.size = std::max(vertexBytes, 1u);
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.usage = kGfxBufferUsageDynamic;
    vertexDesc.stride = GetCanvasVertexStride(shaderChannels);
    GfxBufferDesc indexDesc;
    indexDesc.size = std::max(indexBytes, 1u);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.usage = kGfxBufferUsageDynamic;
    indexDesc.stride = 2;
    CanvasBuffers* made = static_cast<CanvasBuffers*>(ZORVA_MALLOC_ALIGNED(kMemDefault, sizeof(CanvasBuffers), 16));
    made->label = kMemDefault.identifier;
    made->refCount = 1;
    made->vertexBuffer = device.CreateBuffer(vertexDesc);
    device.InitializeBuffer(made->vertexBuffer, nullptr, 0);
    made->indexBuffer = device.CreateBuffer(indexDesc);
    device.InitializeBuffer(made->indexBuffer, nullptr, 0);
    batchData.buffers = made;
}

// Rebuilds the batches and starts the geometry write. Both batchData and the instructions array
// are used by the jobs after this returns, so they must stay in place and unchanged until those
// have finished.
void ScheduleBatchJobs(CanvasBatchData& batchData, int32_t instructionCount, const RenderInstruction* instructions,
                       uint32_t vertexCount, uint32_t indexCount, const CanvasJobSettings& settings)
{
    // Comes before any reset, since an earlier chain may still be filling the batches, draws and
    // buffers.
    batchData.CompleteGeometryJob();
    batchData.batches.resize_uninitialized(0);
    batchData.drawsUsed = 0;
    batchData.bounds = CanvasBounds::Empty();
    // The buffers are sized before anything is gathered, so the counts passed in must be upper
    // limits for what the jobs write. Culling can only lower the real totals.
    PrepareCanvasBuffers(batchData, vertexCount, indexCount, settings.shaderChannels);
    // The batch list has been emptied by now, so such a canvas ends up with no batches and no
    // jobs.
    if (instructionCount == 0 || vertexCount == 0 || indexCount == 0)
        return;

    BatchInstruction* gathered = static_cast<BatchInstruction*>(ZORVA_MALLOC_ALIGNED(
        kMemTempJobAlloc, sizeof(BatchInstruction) * 8 * size_t(instructionCount), 16));
    // Shared by all stages and freed by GenerateBatchGeometryJob, so that job has to run on every
    // path from here on.
    CanvasJobData* data = static_cast<CanvasJobData*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CanvasJobData), 16));
    *data = CanvasJobData{0, 0, 0, gathered, nullptr, nullptr, CanvasBounds::Empty()};

    GatherJobRecord* gather =
        static_cast<GatherJobRecord*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(GatherJobRecord), 16));
    gather->rangeCount = ConfigureJobRanges(gather->ranges, size_t(instructionCount), 1024);
    gather->notWorldSpace = settings.notWorldSpace;
    gather->data = data;
    gather->instructions = instructions;
    SortJobRecord* sort = static_cast<SortJobRecord*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SortJobRecord), 16));
    *sort = SortJobRecord{data, settings.bucketNormalizedSize, settings.rectBucketSize};
    BatchJobRecord* batch =
        static_cast<BatchJobRecord*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(BatchJobRecord), 16));
    *batch = BatchJobRecord{data, &batchData};

    if (RunJobsInline())
    {
        for (int32_t r = 0; r < gather->rangeCount; ++r)
            GatherInstructionsJob(gather, unsigned(r));
        CombineInstructionsJob(gather);
        SortRenderInstructionsJob(sort);
        GenerateBatchesJob(batch);
        // Leaves no older fence behind for the geometry job to wait on.
        batchData.batchFence.Clear();
    }
    else
    {
        JobFence gatherFence;
        JobFence sortFence;
        // The combine job runs once after all ranges. Sorting depends on it and batch generation
        // on sorting, as each reads counts and arrays that the one before produced.
        ScheduleJobForEach(gatherFence, &GatherInstructionsJob, gather, unsigned(gather->rangeCount),
                           &CombineInstructionsJob);
        ScheduleJobDepends(sortFence, &SortRenderInstructionsJob, sort, gatherFence);
        ScheduleJobDepends(batchData.batchFence, &GenerateBatchesJob, batch, sortFence);
        // Drops the local handles without waiting; batchFence stands for the whole chain.
        gatherFence.Clear();
        sortFence.Clear();
    }

    GeometryJobRecord* geometry =
        static_cast<GeometryJobRecord*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(GeometryJobRecord), 16));
    *geometry = GeometryJobRecord{};
    geometry->reservedB = 2;
    geometry->batchFence = batchData.batchFence;
    geometry->data = data;
    geometry->linear = GetActiveColorSpace() == 1 ? 1 : 0;
    geometry->shaderChannels = settings.shaderChannels;
    geometry->stride = GetCanvasVertexStride(settings.shaderChannels);
    if (!HasGfxDevice() || batchData.buffers == nullptr)
    {
        // Nothing to write into: the job still releases the references and the memory.
        GenerateBatchGeometryJob(geometry);
        return;
    }
    const uint32_t fence = AllocateGeometryJobFenceNumber();
    batchData.geometryFence = fence;
    // Sizes are in bytes and use the counts passed in, not the gathered totals: 100 vertices of 24
    // bytes and 150 indices ask for 2400 and 300 bytes.
    const GeometryJobInstruction request = {int32_t(fence),
                                            geometry,
                                            batchData.buffers->vertexBuffer,
                                            0,
                                            uint32_t(geometry->stride) * vertexCount,
                                            batchData.buffers->indexBuffer,
                                            0,
                                            2 * indexCount};
    GetGfxDevice().ScheduleGeometryJobs(&GenerateBatchGeometryJob, &request, 1);
}
} // namespace UI
