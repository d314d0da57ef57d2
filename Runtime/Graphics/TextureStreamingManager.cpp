/*
 * Chooses, frame by frame, which mip level of each streamed texture should be resident so that
 * texture memory fits a budget; level 0 is full resolution. Update waits for the previous job,
 * notes finished uploads, requests the changes that job listed, refreshes one slice of renderers
 * and starts the next job. The job measures that slice, merges all slices, fits the levels to the
 * budget and lists new changes. Data and results are reference-counted records shared with the
 * job, and the manager writes to them through WritableData and WritableResults, which copy a
 * record that has another holder.
 */
#include "Runtime/Graphics/TextureStreamingManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace
{
namespace texture_streaming
{
TextureStreamingManager* s_Manager = nullptr;
// Stands for "no measured renderer uses this texture". Distances are merged with std::min, so a
// measured one replaces it.
constexpr float kFar = FLT_MAX;

// Halves the size once per level and stops at 1: a size of 100 gives 12 at level 3, and 1 at level
// 7, where the shift alone would give 0.
int32_t LevelDimension(int32_t size, int32_t level)
{
    const int32_t scaled = size >> level;
    return scaled > 1 ? scaled : 1;
}

// Bytes the texture takes on the device: its images with their chains.
uint64_t TextureMemory(const Texture2D& texture)
{
    const TextureFormat format = GetUncrunchedFormat(texture.GetTextureFormat());
    // The offset just past the last mip equals the size of the whole chain. The size is that of
    // the format after crunch unpacking, and a texture that reports no images counts as one.
    return GetMipChainOffset(texture.GetDataWidth(), texture.GetDataHeight(), format, texture.CountMipmaps()) *
           uint64_t(std::max(texture.GetImageCount(), 1));
}

// Copy-on-write: afterwards the caller holds a record that nobody else shares. A sole holder keeps
// its record; otherwise the record is copied, the caller's reference to the old one is dropped and
// the pointer is redirected. References into the record taken before the call may therefore point
// into the old one.
template <class Record> void MakeUnique(Record*& record)
{
    // The acquire load pairs with the decrement in Release, so whatever another holder did with
    // the record is finished before it is written in place.
    if (record->refCount.load(std::memory_order_acquire) == 1)
        return;
    Record* copy = ZORVA_NEW(Record, record->label)(*record);
    record->Release();
    record = copy;
}

// Squared distance from a point to an axis-aligned box, 0 inside it. With the centre at the origin
// and extents of 1, the point (5, 0, 0) lies 4 outside on x and gives 16. The root is left out
// because StreamingDesiredLevel takes the squared value.
float SquaredDistanceToBox(const Vector3f& point, const Vector3f& center, const Vector3f& extents)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside = std::fabs(point[axis] - center[axis]) - extents[axis];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}

// Entry point handed to the job system. userData is the manager's m_Job, so the manager must leave
// that context alone until the fence has completed.
void StreamingJobMain(void* userData)
{
    TextureStreamingJobContext& context = *static_cast<TextureStreamingJobContext*>(userData);
    RunTextureStreamingJob(context);
}
} // namespace texture_streaming
} // namespace

// Captures a camera by value, so the job does not touch Camera or Transform objects. Without a
// transform the position keeps the record's default, as mipBias does in every case.
StreamingCameraRecord StreamingCameraRecordOf(Camera& camera)
{
    StreamingCameraRecord record;
    if (Transform* transform = camera.GetGameObject().GetTransformPtr())
        record.position = transform->GetPosition();
    record.fieldOfView = camera.GetFieldOfView();
    record.pixelHeight = camera.GetScreenViewportRectInt().height;
    return record;
}

// ---- shared records ----

TextureStreamingData::TextureStreamingData(MemLabelId memLabel)
    : label(memLabel), textures(memLabel), valid(memLabel), renderers(memLabel), pairs(memLabel)
{
    // -1 marks an empty free list; there is one list for each block size below kBlockSizeClasses.
    std::fill(freeBlocks, freeBlocks + kBlockSizeClasses, -1);
}

// refCount is left out on purpose: the copy belongs to whoever made it and must not inherit the
// holders of the original. The copy constructor of TextureStreamingResults does the same.
TextureStreamingData::TextureStreamingData(const TextureStreamingData& other)
    : label(other.label), textures(other.textures), freeHead(other.freeHead), usedRecords(other.usedRecords),
      freeRecords(other.freeRecords), valid(other.valid), renderers(other.renderers), pairs(other.pairs),
      pairsInUse(other.pairsInUse), freePairCount(other.freePairCount)
{
    std::copy(other.freeBlocks, other.freeBlocks + kBlockSizeClasses, freeBlocks);
}

void TextureStreamingData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 identifies the last holder, which
    // deletes the record.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    TextureStreamingData* self = this;
    ZORVA_DELETE(self, label);
}

// Returns a slot for a new texture, taking a freed one before growing the arrays. The slot's valid
// flag is still 0 on return; AddTexture sets it once the record is filled in.
int32_t TextureStreamingData::AddTextureRecord()
{
    int32_t index = freeHead;
    if (index >= 0)
    {
        // The link to the next free slot lives inside the record, so it has to be read before the
        // record is reset below.
        freeHead = textures[size_t(index)].nextFree;
        --freeRecords;
    }
    else
    {
        index = int32_t(textures.size());
        textures.push_back(TextureRecord());
        valid.push_back(0);
    }
    textures[size_t(index)] = TextureRecord();
    ++usedRecords;
    return index;
}

// Chains the slot into the free list instead of erasing it, because texture pairs and Texture2D
// objects refer to records by index. The negative texel count is what RecomputeValid recognises as
// free, and clearing valid makes the job skip pairs that still name this slot.
void TextureStreamingData::FreeTextureRecord(int32_t index)
{
    TextureRecord& record = textures[size_t(index)];
    record.texelCount = -1.0f;
    record.nextFree = freeHead;
    freeHead = index;
    valid[size_t(index)] = 0;
    --usedRecords;
    ++freeRecords;
}

// Returns the index of the first of count consecutive pairs, or -1 for none. A reused block still
// holds old values, so the caller has to write all of its pairs.
int32_t TextureStreamingData::AllocatePairs(uint32_t count)
{
    if (count == 0)
        return -1;
    int32_t first;
    // Blocks are reused only at their exact size. If blocks of 3 pairs are freed at 10 and then at
    // 40, freeBlocks[3] is 40 and the textureIndex of pair 40 holds 10; the next request for 3
    // gets 40 and leaves 10 as the head.
    if (count < uint32_t(kBlockSizeClasses) && freeBlocks[count] >= 0)
    {
        first = freeBlocks[count];
        freeBlocks[count] = pairs[size_t(first)].textureIndex;
        freePairCount -= count;
    }
    else
    {
        first = int32_t(pairs.size());
        // Growing may move the array, so pointers into pairs must not be held across this call.
        // Renderer records store indices for that reason.
        pairs.resize_initialized(pairs.size() + count);
    }
    pairsInUse += count;
    return first;
}

// count must be the number the block was allocated with, since it selects the free list and
// corrects both totals. A block that was never allocated, with first at -1, is ignored.
void TextureStreamingData::FreePairs(int32_t first, uint32_t count)
{
    if (first < 0 || count == 0)
        return;
    pairsInUse -= count;
    // Larger blocks stay unused until the next compaction.
    freePairCount += count;
    if (count < uint32_t(kBlockSizeClasses))
    {
        pairs[size_t(first)].textureIndex = freeBlocks[count];
        freeBlocks[count] = first;
    }
}

float TextureStreamingData::FreePairShare() const
{
    return pairs.empty() ? 0.0f : float(double(freePairCount) / double(pairs.size()));
}

// Rebuilds the pair array without gaps, in renderer order. Blocks are found through the renderer
// records, so each block in use must be named by exactly one of them. Each firstPair is rewritten,
// which makes pair indices saved elsewhere stale.
void TextureStreamingData::CompactPairs()
{
    dynamic_array<TexturePair> packed(label);
    packed.reserve(size_t(pairsInUse));
    for (RendererRecord& renderer : renderers)
    {
        const uint32_t count = renderer.PairCount();
        if (count == 0 || renderer.firstPair < 0)
        {
            renderer.firstPair = -1;
            continue;
        }
        const int32_t first = int32_t(packed.size());
        for (uint32_t i = 0; i < count; ++i)
            packed.push_back(pairs[size_t(renderer.firstPair) + i]);
        renderer.firstPair = first;
    }
    pairs = packed;
    pairsInUse = pairs.size();
    freePairCount = 0;
    // The free lists point into the old layout and would hand out pairs now in use, so they are
    // emptied together with the free count.
    std::fill(freeBlocks, freeBlocks + kBlockSizeClasses, -1);
}

// Derives the flags afresh from the sign of texelCount: FreeTextureRecord stores -1, while
// AddTexture stores a product of dimensions.
void TextureStreamingData::RecomputeValid()
{
    valid.resize_uninitialized(textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
        valid[i] = textures[i].texelCount >= 0.0f ? 1 : 0;
}

TextureStreamingResults::TextureStreamingResults(MemLabelId memLabel)
    : label(memLabel), sliceEntries(memLabel), order(memLabel), textures(memLabel), changes(memLabel)
{
}

TextureStreamingResults::TextureStreamingResults(const TextureStreamingResults& other)
    : label(other.label), defaultLevel(other.defaultLevel), lowestLevel(other.lowestLevel),
      textureCapacity(other.textureCapacity), sliceEntries(other.sliceEntries), order(other.order),
      textures(other.textures), changes(other.changes), changeCapacity(other.changeCapacity),
      changeCount(other.changeCount), rendererCount(other.rendererCount), renderersPerSlice(other.renderersPerSlice),
      sliceCount(other.sliceCount)
{
}

void TextureStreamingResults::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    TextureStreamingResults* self = this;
    ZORVA_DELETE(self, label);
}

// Fits the tables to the current numbers of textures and renderers and keeps earlier measurements
// where it can. That matters because each job measures a single slice and takes the others from
// previous frames.
void TextureStreamingResults::Resize(int32_t textureCount, int32_t renderers)
{
    rendererCount = renderers;
    // Rounds up, so 250 renderers at 100 per slice make 3 slices. With no renderers there is still
    // one slice.
    const int32_t slices = std::max(1, (renderers + renderersPerSlice - 1) / renderersPerSlice);
    if (slices != sliceCount || textureCount != textureCapacity)
    {
        dynamic_array<SliceEntry> resized(label);
        resized.resize_initialized(size_t(slices) * size_t(textureCount),
                                   SliceEntry{texture_streaming::kFar, defaultLevel});
        const int32_t keptSlices = std::min(slices, sliceCount);
        const int32_t keptTextures = std::min(textureCount, textureCapacity);
        // Copied row by row because the row length is the texture count, which may have changed.
        // The old rows are read before sliceEntries and textureCapacity take their new values.
        for (int32_t s = 0; s < keptSlices; ++s)
            std::copy(Slice(s), Slice(s) + keptTextures, resized.data() + size_t(s) * size_t(textureCount));
        sliceEntries = resized;
        sliceCount = slices;
    }
    textureCapacity = textureCount;
    order.resize_initialized(size_t(textureCount), 0);
    textures.resize_initialized(size_t(textureCount),
                                TextureResult{texture_streaming::kFar, defaultLevel, defaultLevel, 0});
}

void TextureStreamingResults::SetRenderersPerSlice(int32_t count)
{
    // A minimum of 1 keeps the division in Resize defined. Rows carried over were measured under
    // the old grouping and are replaced as their slices come round again.
    renderersPerSlice = std::max(count, 1);
    Resize(textureCapacity, rendererCount);
}

// ---- the job ----

float StreamingCameraFactor(const StreamingCameraRecord& camera)
{
    // Half the viewport height divided by the tangent of half the vertical angle, with the field
    // of view in degrees. For 1080 pixels and 60 degrees that is 540 / 0.577, about 935, and its
    // square, 874800, is returned.
    const double half = double(camera.pixelHeight) * 0.5 / std::tan(double(camera.fieldOfView) * M_PI / 360.0);
    return float(half * half);
}

// Estimates how many texels fall on a pixel and converts that to a mip level. Each level has a
// quarter of the texels, hence half the base-2 logarithm. At a squared distance of 100, with 1024
// x 1024 texels, factor 874800, density 1 and no bias, the ratio is about 120 and the level 3.45,
// so 3; doubling the distance adds one level. The result can be negative, and MeasureSlice limits
// it.
int32_t StreamingDesiredLevel(float distanceSquared, float texelCount, float cameraFactor, float density, float mipBias)
{
    // A camera inside or touching the box gets full resolution whatever the bias, and the
    // logarithm is not taken of zero.
    if (distanceSquared < 1e-6f)
        return 0;
    const float level = 0.5f * std::log2(distanceSquared * texelCount / (cameraFactor * density)) + mipBias;
    // Limiting the value before the cast keeps an extreme ratio within the range of int32_t.
    return int32_t(std::floor(std::clamp(level, -1000.0f, 1000.0f)));
}

namespace
{
namespace texture_streaming
{
// Fills the context's own row with the sharpest level and nearest distance each texture needs for
// the renderers of that slice, over all cameras. Rows of other slices are left alone.
void MeasureSlice(TextureStreamingJobContext& context)
{
    const TextureStreamingData& data = *context.data;
    TextureStreamingResults& results = *context.results;
    const int32_t count = results.textureCapacity;
    TextureStreamingResults::SliceEntry* entries = results.Slice(context.slice);
    // Starting from the blurriest level lets a texture lose detail once nothing in this slice uses
    // it. With no cameras the whole row stays at that level.
    std::fill(entries, entries + count, TextureStreamingResults::SliceEntry{kFar, uint8_t(context.highestLevel)});
    const size_t begin = size_t(context.slice) * size_t(results.renderersPerSlice);
    const size_t end = std::min(begin + size_t(results.renderersPerSlice), data.renderers.size());
    for (const StreamingCameraRecord& camera : context.cameras)
    {
        const float factor = StreamingCameraFactor(camera);
        for (size_t r = begin; r < end; ++r)
        {
            const TextureStreamingData::RendererRecord& renderer = data.renderers[r];
            // Hidden renderers and those without pairs ask for nothing, so a texture used only by
            // them falls back to highestLevel.
            if ((renderer.countAndFlags & TextureStreamingData::RendererRecord::kVisible) == 0 ||
                renderer.firstPair < 0)
                continue;
            const float distance = SquaredDistanceToBox(camera.position, renderer.center, renderer.extents);
            for (uint32_t p = 0; p < renderer.PairCount(); ++p)
            {
                const TextureStreamingData::TexturePair& pair = data.pairs[size_t(renderer.firstPair) + p];
                // Pairs are not cleaned up when a texture is removed, so an index may name a freed
                // slot, or one beyond the row, and has to be checked here.
                if (pair.textureIndex < 0 || pair.textureIndex >= count || data.valid[size_t(pair.textureIndex)] == 0)
                    continue;
                const float texels = data.textures[size_t(pair.textureIndex)].texelCount;
                int32_t level = StreamingDesiredLevel(distance, texels, factor, pair.density, camera.mipBias);
                level = std::max(std::min(level, context.highestLevel), context.lowestLevel);
                TextureStreamingResults::SliceEntry& entry = entries[pair.textureIndex];
                // The smallest level wins: one close renderer is enough to keep a texture sharp
                // for all distant ones.
                entry.level = uint8_t(std::min<int32_t>(entry.level, level));
                entry.distance = std::min(entry.distance, distance);
            }
        }
    }
}

// A negative index becomes a huge size_t, so the single comparison rejects both ends.
bool IsValid(const TextureStreamingData& data, int32_t index)
{
    return size_t(index) < data.valid.size() && data.valid[size_t(index)] != 0;
}
} // namespace texture_streaming
} // namespace

// Reads the shared data and writes only to the results and the context's statistics. The passes
// build on each other: merged levels give the memory wanted, the sort decides who loses or keeps
// detail, and the budgeted levels decide which changes are listed.
void RunTextureStreamingJob(TextureStreamingJobContext& context)
{
    using namespace texture_streaming;
    const TextureStreamingData& data = *context.data;
    TextureStreamingResults& results = *context.results;
    const int32_t count = std::min<int32_t>(results.textureCapacity, int32_t(data.textures.size()));
    const uint8_t highest = uint8_t(context.highestLevel);
    // The manager picks the slice before it calls Resize, which may leave fewer slices. The
    // measurement is then skipped, while the merge still uses the stored rows.
    if (context.slice < results.sliceCount)
        MeasureSlice(context);

    // Merge every slice: the nearest distance and the sharpest level win.
    for (int32_t t = 0; t < count; ++t)
    {
        TextureStreamingResults::TextureResult& result = results.textures[size_t(t)];
        result = TextureStreamingResults::TextureResult{kFar, highest, highest, 0};
        for (int32_t s = 0; s < results.sliceCount; ++s)
        {
            const TextureStreamingResults::SliceEntry& entry = results.Slice(s)[t];
            result.distance = std::min(result.distance, entry.distance);
            result.desiredLevel = std::min(result.desiredLevel, entry.level);
        }
        // The budget steps below change only budgetedLevel, so desiredLevel keeps what the cameras
        // asked for.
        result.budgetedLevel = result.desiredLevel;
    }

    // Memory at full resolution, at the wanted levels and as loaded.
    uint64_t totalMemory = context.nonStreamedMemory, desired = context.nonStreamedMemory,
             current = context.nonStreamedMemory;
    int32_t lowestPriority = 127;
    for (int32_t t = 0; t < count; ++t)
    {
        if (!IsValid(data, t))
            continue;
        const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
        totalMemory += uint64_t(record.levelSizes[0]);
        desired += uint64_t(record.SizeAt(results.textures[size_t(t)].desiredLevel));
        current += uint64_t(record.SizeAt(record.residentLevel));
        lowestPriority = std::min<int32_t>(lowestPriority, record.priority);
    }
    for (int32_t t = 0; t < count; ++t)
    {
        // Slots without a texture get the lowest possible priority, which sorts them behind or
        // among the least important textures.
        const int32_t priority = IsValid(data, t) ? data.textures[size_t(t)].priority : -128;
        const float distance = std::min(results.textures[size_t(t)].distance, 16777215.0f);
        // Packs the importance into one integer: inverted priority in the top 8 bits, whole
        // squared distance in the lower 24. Priority 127 gives 0 on top and priority 0 gives 127,
        // so smaller keys matter more. The limit of 16777215 is the largest 24-bit value and keeps
        // kFar from spilling into the priority.
        results.textures[size_t(t)].sortKey = (uint32_t(127 - priority) << 24) | uint32_t(distance);
        results.order[size_t(t)] = t;
    }
    // Equal keys are ordered by index, so the comparison is a strict order and the result does not
    // depend on how std::sort treats ties.
    std::sort(results.order.begin(), results.order.begin() + count,
              [&](int32_t a, int32_t b)
              {
                  const uint32_t ka = results.textures[size_t(a)].sortKey, kb = results.textures[size_t(b)].sortKey;
                  return ka != kb ? ka < kb : a < b;
              });

    uint64_t total = desired;
    if (total > context.budget)
    {
        // Drop one level per texture and walk, the far and unimportant first; higher priorities join as the
        // threshold rises.
        int32_t threshold = lowestPriority;
        while (total > context.budget)
        {
            bool changed = false, passedOver = false;
            // Walks from the least important end. With a budget of 100, no other memory and two
            // textures of equal priority that take 64 at level 0 and 16 at level 1, the total
            // starts at 128; the farther one drops to level 1, the total becomes 80 and the nearer
            // one stays at level 0.
            for (int32_t i = count - 1; i >= 0 && total > context.budget; --i)
            {
                const int32_t t = results.order[size_t(i)];
                TextureStreamingResults::TextureResult& result = results.textures[size_t(t)];
                if (!IsValid(data, t) || result.budgetedLevel > 7)
                    continue;
                const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
                if (record.priority > threshold)
                {
                    // Remembers that a texture was spared because of its priority, so the outer
                    // loop knows that raising the threshold can still free memory.
                    passedOver = true;
                    continue;
                }
                if (result.budgetedLevel < highest)
                {
                    // SizeAt covers a level and the smaller ones after it, so the difference
                    // between neighbours is what dropping the sharper level saves.
                    total -= uint64_t(record.SizeAt(result.budgetedLevel) - record.SizeAt(result.budgetedLevel + 1));
                    ++result.budgetedLevel;
                    changed = true;
                }
            }
            // Gives up when a whole walk changed nothing and spared nobody. Non-streamed memory is
            // part of the total but cannot be reduced here, so the total may still exceed the
            // budget at this point.
            if (total <= context.budget || (!changed && !passedOver))
                break;
            // Rises by one per walk, so priorities act as a head start: with priorities 0 and 3,
            // the second texture is first touched in the fourth walk, after the first has had
            // three chances to lose a level.
            ++threshold;
        }
    }
    else
    {
        // Keep sharper levels already asked for while they fit.
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t t = results.order[size_t(i)];
            if (!IsValid(data, t))
                continue;
            const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
            TextureStreamingResults::TextureResult& result = results.textures[size_t(t)];
            // Applies only where the request is sharper than the level now wanted. Without this
            // step, a texture whose wanted level has risen would be listed for unloading even with
            // memory to spare.
            if (record.requestedLevel == 127 || result.budgetedLevel <= record.requestedLevel)
                continue;
            const uint64_t with =
                total + uint64_t(record.SizeAt(record.requestedLevel)) - uint64_t(record.SizeAt(result.budgetedLevel));
            // Stops at the first texture that does not fit. Less important ones behind it are not
            // tried, even if they are smaller.
            if (with > context.budget)
                break;
            total = with;
            result.budgetedLevel = record.requestedLevel;
        }
    }

    // The next changes: loads from the front while memory allows, unloads from the back to make room.
    int64_t free = int64_t(context.budget) - int64_t(current);
    // Changes under way are counted as if complete. With a budget of 100, 80 resident and one
    // texture loading from 16 to 64, free is 20 - 48 = -28, so that memory is not given out twice.
    // The value is signed because it can fall below zero.
    for (int32_t t = 0; t < count; ++t)
    {
        const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
        if (IsValid(data, t) && record.requestedLevel != record.residentLevel)
            free -= int64_t(record.SizeAt(record.requestedLevel)) - int64_t(record.SizeAt(record.residentLevel));
    }
    // A texture qualifies only when no change is under way for it. A lower budgeted level than the
    // resident one means a load, a higher one an unload.
    auto candidate = [&](int32_t t, bool load)
    {
        if (!IsValid(data, t))
            return false;
        const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
        const uint8_t budgeted = results.textures[size_t(t)].budgetedLevel;
        return record.requestedLevel == record.residentLevel &&
               (load ? budgeted < record.residentLevel : budgeted > record.residentLevel);
    };
    int32_t front = 0, back = count - 1, listed = 0, considered = 0;
    const int32_t capacity = std::min<int32_t>(results.changeCapacity, int32_t(results.changes.size()));
    // Two cursors move through the order: front looks for loads from the most important end, back
    // for unloads from the least important. Each round lists at most one change, so the list
    // alternates as memory requires.
    while (listed < capacity && considered < count)
    {
        while (front < count && !candidate(results.order[size_t(front)], true))
            ++front;
        while (back >= 0 && !candidate(results.order[size_t(back)], false))
            --back;
        const bool hasLoad = front < count, hasUnload = back >= 0;
        if (!hasLoad && !hasUnload)
            break;
        if (hasLoad)
        {
            const int32_t t = results.order[size_t(front)];
            const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
            const int64_t cost = int64_t(record.SizeAt(results.textures[size_t(t)].budgetedLevel)) -
                                 int64_t(record.SizeAt(record.residentLevel));
            // A load that does not fit stays at the front while an unload is listed instead, and
            // is tried again in the next round. Once no unload is left, it is listed regardless of
            // free memory.
            if (free >= cost || !hasUnload)
            {
                results.changes[size_t(listed++)] = t;
                free -= cost;
                ++front;
                ++considered;
                continue;
            }
        }
        const int32_t t = results.order[size_t(back)];
        const TextureStreamingData::TextureRecord& record = data.textures[size_t(t)];
        results.changes[size_t(listed++)] = t;
        // Credits the memory the unload will release, which may let the waiting load through in
        // the next round.
        free += int64_t(record.SizeAt(record.residentLevel)) -
                int64_t(record.SizeAt(results.textures[size_t(t)].budgetedLevel));
        --back;
        ++considered;
    }
    // Only the first changeCount entries belong to this run; whatever follows them in changes is
    // left from earlier ones.
    results.changeCount = listed;

    context.statistics.nonStreamedMemory = context.nonStreamedMemory;
    context.statistics.budget = context.budget;
    context.statistics.currentMemory = current;
    context.statistics.targetMemory = total;
    context.statistics.desiredMemory = desired;
    context.statistics.totalMemory = totalMemory;
}

// ---- the manager ----

TextureStreamingManager::TextureStreamingManager()
    : m_Data(ZORVA_NEW(TextureStreamingData, kMemTextureStreaming)(kMemTextureStreaming)),
      m_Results(ZORVA_NEW(TextureStreamingResults, kMemTextureStreaming)(kMemTextureStreaming)),
      m_Cameras(kMemTextureStreaming), m_Streamed(kMemTextureStreaming), m_NonStreamed(kMemTextureStreaming),
      m_Renderers(kMemTextureStreaming)
{
}

// Waits for the job first, since it works on m_Job and the shared records. Textures and renderers
// that outlive the manager then get their index set back to -1, so they do not appear registered.
// m_Streamed can contain empty slots, whereas m_NonStreamed is kept dense by RemoveTexture.
TextureStreamingManager::~TextureStreamingManager()
{
    SyncJob();
    for (Texture2D* texture : m_Streamed)
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    for (Texture2D* texture : m_NonStreamed)
        texture->SetStreamingIndex(-1);
    for (Renderer* renderer : m_Renderers)
        renderer->m_TextureStreamingIndex = -1;
    m_Data->Release();
    m_Results->Release();
}

// The record may be replaced by a copy while a job holds it, so fetch the reference again after
// steps that can replace it or grow its arrays instead of keeping an old one.
TextureStreamingData& TextureStreamingManager::WritableData()
{
    texture_streaming::MakeUnique(m_Data);
    return *m_Data;
}

// Callers run SyncJob first. While the job still holds the record, this would make a copy, and the
// job's output would end up in the record the manager has let go.
TextureStreamingResults& TextureStreamingManager::WritableResults()
{
    texture_streaming::MakeUnique(m_Results);
    return *m_Results;
}

// Waits for a running job and gives back the two references taken for it in Update. Afterwards the
// manager can write the records in place again. Calling it with no job started is fine, because
// the flag guards the releases.
void TextureStreamingManager::SyncJob()
{
    if (!m_JobFence.IsEmpty())
        CompleteFenceBlocking(m_JobFence);
    m_JobFence.Clear();
    if (m_JobHoldsReferences)
    {
        // The job sees the data as const, but dropping a reference changes the count, hence the
        // cast.
        const_cast<TextureStreamingData*>(m_Job.data)->Release();
        m_Job.results->Release();
        m_JobHoldsReferences = false;
    }
}

// Registers a texture once; one that already has an index is left alone. Streamed textures get a
// record the job can work with, others only add their size to the fixed part of the memory.
void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    using namespace texture_streaming;
    if (!m_Initialized || texture.GetStreamingIndex() >= 0)
        return;
    if (!texture.GetStreamingMipmaps())
    {
        // Both lists store their position in the same streaming index. An index alone therefore
        // does not tell which list it belongs to, and other methods compare the pointer in the
        // slot before they use it.
        texture.SetStreamingIndex(int32_t(m_NonStreamed.size()));
        m_NonStreamed.push_back(&texture);
        m_NonStreamedMemory += TextureMemory(texture);
        m_StatisticsStale = true;
        return;
    }
    TextureStreamingData& data = WritableData();
    const int32_t index = data.AddTextureRecord();
    if (size_t(index) >= m_Streamed.size())
        m_Streamed.resize_initialized(size_t(index) + 1, nullptr);
    TextureRecord& record = data.textures[size_t(index)];
    record.texelCount = float(texture.GetDataWidth()) * float(texture.GetDataHeight());
    record.priority = int8_t(std::clamp(texture.GetStreamingMipmapsPriority(), -128, 127));
    const uint8_t initial = uint8_t(IsStreamingInForce() ? std::clamp(GetInitialMipLevel(), 0, 127) : 0);
    // Equal requested and resident levels mean that no change is under way. When streaming is in
    // force the texture starts at the blurriest level, otherwise at full resolution.
    record.requestedLevel = record.residentLevel = initial;
    const TextureFormat format = GetUncrunchedFormat(texture.GetTextureFormat());
    uint64_t sum = 0;
    // Runs from the smallest level up, so each entry holds its own level plus all smaller tracked
    // ones. Levels of 64, 16 and 4 bytes would give 84, 20 and 4. Sums beyond INT32_MAX are stored
    // as INT32_MAX.
    for (int level = kTrackedLevels - 1; level >= 0; --level)
    {
        sum += GetTextureLevelSize(LevelDimension(texture.GetDataWidth(), level),
                                   LevelDimension(texture.GetDataHeight(), level), format);
        record.levelSizes[level] = int32_t(std::min<uint64_t>(sum, INT32_MAX));
    }
    data.valid[size_t(index)] = 1;
    m_Streamed[size_t(index)] = &texture;
    texture.SetStreamingIndex(index);
    m_StatisticsStale = true;
}

// Undoes AddTexture for either list, deciding by which one holds this texture at its index. A
// texture that is not registered is ignored.
void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    using namespace texture_streaming;
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0)
        return;
    if (size_t(index) < m_Streamed.size() && m_Streamed[size_t(index)] == &texture)
    {
        WritableData().FreeTextureRecord(index);
        // The slot is emptied, not filled from the end, because pairs and the job's results refer
        // to streamed textures by position.
        m_Streamed[size_t(index)] = nullptr;
    }
    else if (size_t(index) < m_NonStreamed.size() && m_NonStreamed[size_t(index)] == &texture)
    {
        // The size is worked out again from the texture, and the limit keeps the unsigned total
        // from wrapping below zero if it differs from what was added.
        m_NonStreamedMemory -= std::min(m_NonStreamedMemory, TextureMemory(texture));
        Texture2D* last = m_NonStreamed.back();
        m_NonStreamed[size_t(index)] = last;
        // Has to come before the index is set to -1 below: when the removed texture is itself the
        // last entry, this line writes to that same texture.
        last->SetStreamingIndex(index);
        m_NonStreamed.pop_back();
    }
    texture.SetStreamingIndex(-1);
    m_StatisticsStale = true;
}

int32_t TextureStreamingManager::GetInitialMipLevel() const
{
    return HighestLevel();
}

// The blurriest level streaming may use. With a reduction of 2 and a global texture limit of 3 the
// result is 3, so the range from the limit up to this level is not empty; without quality settings
// the reduction counts as 2.
int32_t TextureStreamingManager::HighestLevel() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t reduction = quality != nullptr ? quality->GetCurrent().streamingMipmapsMaxLevelReduction : 2;
    return std::clamp(std::max(reduction, Texture::GetMasterTextureLimit()), 0, 127);
}

int32_t TextureStreamingManager::MaxFileIORequests()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().streamingMipmapsMaxFileIORequests : 1024;
}

bool TextureStreamingManager::AddsAllCameras()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().streamingMipmapsAddAllCameras : true;
}

// Answers 0, full resolution, for textures that are not streamed. The pointer check is needed
// because a non-streamed texture's index may also fall inside m_Streamed.
int32_t TextureStreamingManager::GetResidentMipLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0 || size_t(index) >= m_Streamed.size() || m_Streamed[size_t(index)] != &texture)
        return 0;
    return m_Data->textures[size_t(index)].residentLevel;
}

bool TextureStreamingManager::IsStreamingInForce() const
{
    // A budget of 0 turns streaming off; it does not mean that everything should be unloaded.
    return GetGraphicsCaps().hasMipStreaming && m_Active && m_BudgetBytes != 0;
}

// ---- renderers ----

void TextureStreamingManager::AddRenderer(Renderer& renderer)
{
    if (!m_Initialized)
        return;
    // Done before a record is added or updated, so that no pair index is in use while compaction
    // renumbers the blocks.
    if (m_Data->FreePairShare() > 0.2f)
        WritableData().CompactPairs();
    if (renderer.m_TextureStreamingIndex < 0)
    {
        TextureStreamingData& data = WritableData();
        renderer.m_TextureStreamingIndex = int32_t(data.renderers.size());
        data.renderers.push_back(TextureStreamingData::RendererRecord());
        m_Renderers.push_back(&renderer);
    }
    // Only updates the flags. The pairs are built when Update reaches this renderer's slice, and
    // adding a known renderer again just refreshes its state.
    UpdateRenderer(renderer.m_TextureStreamingIndex, false);
}

// Moves the last renderer into the gap, so data.renderers and m_Renderers stay dense and parallel,
// and tells the moved renderer its new index.
void TextureStreamingManager::RemoveRenderer(Renderer& renderer)
{
    const int32_t index = renderer.m_TextureStreamingIndex;
    if (index < 0 || size_t(index) >= m_Renderers.size() || m_Renderers[size_t(index)] != &renderer)
        return;
    TextureStreamingData& data = WritableData();
    TextureStreamingData::RendererRecord& record = data.renderers[size_t(index)];
    // Must come before the record is overwritten by the last one, or the block could no longer be
    // found and returned.
    data.FreePairs(record.firstPair, record.PairCount());
    const size_t last = data.renderers.size() - 1;
    if (size_t(index) != last)
    {
        data.renderers[size_t(index)] = data.renderers[last];
        m_Renderers[size_t(index)] = m_Renderers[last];
        m_Renderers[size_t(index)]->m_TextureStreamingIndex = index;
    }
    data.renderers.pop_back();
    m_Renderers.pop_back();
    renderer.m_TextureStreamingIndex = -1;
}

// Drops the pairs of the renderer that owns the material, since they may name the previous
// texture. Materials without a registered owner renderer are ignored.
void TextureStreamingManager::OnMaterialTextureChanged(Material& material)
{
    if (!m_TrackMaterialChanges)
        return;
    Renderer* renderer = dynamic_cast<Renderer*>(Object::IDToPointer(material.GetOwnerRenderer()));
    if (renderer == nullptr || renderer->m_TextureStreamingIndex < 0)
        return;
    TextureStreamingData& data = WritableData();
    TextureStreamingData::RendererRecord& record = data.renderers[size_t(renderer->m_TextureStreamingIndex)];
    data.FreePairs(record.firstPair, record.PairCount());
    // Together with clearing the count below, this keeps RebuildPairs from returning the same
    // block a second time. Until the rebuild, the job skips the renderer because firstPair is
    // negative.
    record.firstPair = -1;
    record.countAndFlags = (record.countAndFlags & TextureStreamingData::RendererRecord::kVisible) |
                           TextureStreamingData::RendererRecord::kRebuild;
}

// Refreshes the visible flag from the object's current state. A renderer that becomes visible is
// also marked for a rebuild, as its textures may have changed while it was hidden.
void TextureStreamingManager::UpdateRenderer(int32_t index, bool forceRebuild)
{
    using Record = TextureStreamingData::RendererRecord;
    Renderer& renderer = *m_Renderers[size_t(index)];
    const bool accepted = renderer.GetGameObjectPtr() != nullptr && renderer.GetGameObject().IsActive() &&
                          renderer.GetEnabled() && renderer.IsInScene();
    TextureStreamingData& data = WritableData();
    Record& record = data.renderers[size_t(index)];
    if (accepted)
    {
        if ((record.countAndFlags & Record::kVisible) == 0 || forceRebuild)
            record.countAndFlags |= Record::kRebuild;
        record.countAndFlags |= Record::kVisible;
    }
    else
        record.countAndFlags &= ~Record::kVisible;
}

// Collects the streamed textures a renderer uses, each with a density for its UV set, then
// replaces the renderer's old block of pairs. Without a mesh the renderer ends up with no pairs.
void TextureStreamingManager::RebuildPairs(int32_t index)
{
    using Record = TextureStreamingData::RendererRecord;
    Renderer& renderer = *m_Renderers[size_t(index)];
    Mesh* mesh = nullptr;
    if (SkinnedMeshRenderer* skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer))
        mesh = skinned->GetMesh();
    else if (MeshRenderer* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer))
        mesh = dynamic_cast<Mesh*>(Object::IDToPointer(meshRenderer->GetMeshID()));
    if (mesh == nullptr)
        if (MeshFilter* filter = renderer.GetGameObject().QueryComponent<MeshFilter>())
            mesh = filter->GetSharedMesh();

    // Gathered separately because the final count must be known before a block is requested. A
    // texture found twice yields two pairs, of which the measurement takes the sharper result.
    dynamic_array<TextureStreamingData::TexturePair> found(kMemTempAlloc);
    if (mesh != nullptr)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        if (Transform* transform = renderer.GetGameObject().GetTransformPtr())
            transform->GetLocalToWorldMatrix(matrix);
        const float axes = Magnitude(matrix.GetAxisX()) * Magnitude(matrix.GetAxisY()) * Magnitude(matrix.GetAxisZ());
        auto addPair = [&](Texture* texture, int uvSet, const Vector2f& scale)
        {
            Texture2D* streamed = dynamic_cast<Texture2D*>(texture);
            // Accepts only textures held in m_Streamed at their own index; the index of a
            // non-streamed texture refers to the other list.
            if (streamed == nullptr || streamed->GetStreamingIndex() < 0 ||
                size_t(streamed->GetStreamingIndex()) >= m_Streamed.size() ||
                m_Streamed[size_t(streamed->GetStreamingIndex())] != streamed)
                return;
            // Tiling lowers the density: a scale of 2 by 2 gives an area of 4 and a quarter of the
            // density, which moves the wanted level up by one. An area that is zero, tiny or
            // negative gives density 1, and so does a density that comes out near zero, as the
            // level formula divides by it.
            const float area = scale.x * scale.y;
            float density = 1.0f;
            if (area > 1e-6f)
            {
                density = mesh->GetMeshMetric(uvSet) * axes / area;
                if (density < 1e-6f)
                    density = 1.0f;
            }
            found.push_back(TextureStreamingData::TexturePair{streamed->GetStreamingIndex(), density});
        };
        const bool set0 = mesh->GetMeshMetric(0) > 0.0f, set1 = mesh->GetMeshMetric(1) > 0.0f;
        if (set0)
            for (int32_t m = 0; m < renderer.GetMaterialCount(); ++m)
                if (Material* material = dynamic_cast<Material*>(Object::IDToPointer(renderer.GetMaterial(m))))
                    for (const auto& entry : material->GetSavedProperties().m_TexEnvs)
                        addPair(entry.second.m_Texture.Dereference(), 0, entry.second.m_Scale);
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        const uint16_t lightmapIndex = renderer.GetRendererData().lightmapIndex;
        // Also passes when only the first UV set has a positive metric; addPair then falls back to
        // density 1 for the lightmaps. An index past the list means that no lightmap is assigned.
        if ((set0 || set1) && lightmaps != nullptr && lightmapIndex < lightmaps->GetLightmaps().size())
        {
            const Vector4f st = renderer.GetRendererData().lightmapST;
            const Vector2f scale(st.x, st.y);
            const LightmapData& lightmap = lightmaps->GetLightmaps()[lightmapIndex];
            addPair(lightmap.m_Lightmap.Dereference(), 1, scale);
            addPair(lightmap.m_DirLightmap.Dereference(), 1, scale);
        }
    }
    TextureStreamingData& data = WritableData();
    Record& record = data.renderers[size_t(index)];
    // Freeing before allocating lets a renderer whose number of textures is unchanged get its old
    // block back.
    data.FreePairs(record.firstPair, record.PairCount());
    record.firstPair = data.AllocatePairs(uint32_t(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        data.pairs[size_t(record.firstPair) + i] = found[i];
    // Keeps only the visible flag from the old value, which clears the rebuild flag and the old
    // count in one go.
    record.countAndFlags = (record.countAndFlags & Record::kVisible) | uint32_t(found.size());
}

// ---- per frame ----

void TextureStreamingManager::ResetStatistics()
{
    // These two counters describe requests that span frames, so they survive the reset while
    // everything else starts again.
    const uint64_t requested = m_Statistics.levelChangesRequested;
    const int32_t pending = m_Statistics.pendingLoads;
    m_Statistics = TextureStreamingStatistics();
    m_Statistics.nonStreamedMemory = m_NonStreamedMemory;
    m_Statistics.targetMemory = m_Statistics.desiredMemory = m_Statistics.totalMemory = m_NonStreamedMemory;
    m_Statistics.budget = m_BudgetBytes;
    m_Statistics.levelChangesRequested = requested;
    m_Statistics.pendingLoads = pending;
}

int32_t TextureStreamingManager::FreeRequestSlots() const
{
    return std::max(MaxFileIORequests() - m_Statistics.pendingLoads, 0);
}

// Starts loading a level and marks the texture as changing. Requested and resident levels then
// differ until Update sees the upload finish, which keeps other passes from requesting the texture
// again.
bool TextureStreamingManager::RequestLevel(int32_t textureIndex, int32_t level)
{
    Texture2D* texture = m_Streamed[size_t(textureIndex)];
    if (texture == nullptr)
        return false;
    // The level is limited to the mip count only for this call; the record keeps the level as
    // asked for, so it compares equal to the budgeted level later. If the upload cannot start,
    // nothing is recorded and the texture may be tried again.
    if (!texture->BeginAsyncUploadFromStreamData(std::min(level, texture->CountMipmaps()), true))
        return false;
    WritableData().textures[size_t(textureIndex)].requestedLevel = uint8_t(level);
    ++m_Statistics.pendingLoads;
    ++m_Statistics.levelChangesRequested;
    return true;
}

// Acts on the last job's list, within the free request slots. SyncJob must have run before,
// because the job writes both the results and the statistics read here.
void TextureStreamingManager::ApplyResults()
{
    const TextureStreamingResults& results = *m_Results;
    if (!m_JobRan)
        return;
    // The job's statistics replace the whole struct, so the manager's own two counters are saved
    // and put back.
    const uint64_t requested = m_Statistics.levelChangesRequested;
    const int32_t pending = m_Statistics.pendingLoads;
    m_Statistics = m_Job.statistics;
    m_Statistics.levelChangesRequested = requested;
    m_Statistics.pendingLoads = pending;
    const int32_t slots = std::min(FreeRequestSlots(), results.changeCount);
    const int32_t mipLimit = std::max(Texture::GetMasterTextureLimit(), 0);
    for (int32_t i = 0; i < slots; ++i)
    {
        const int32_t t = m_Results->changes[size_t(i)];
        // The list was made from the data as it was when the job started; textures may have been
        // removed since.
        if (size_t(t) >= m_Data->textures.size() || m_Data->valid[size_t(t)] == 0 ||
            size_t(t) >= m_Results->textures.size())
            continue;
        const TextureRecord& record = m_Data->textures[size_t(t)];
        const uint8_t budgeted = m_Results->textures[size_t(t)].budgetedLevel;
        // Skips textures with a change under way and those already at their budgeted level.
        if (record.requestedLevel != record.residentLevel || budgeted == record.residentLevel)
            continue;
        // The global texture limit may have been raised since the job ran, so it is applied again.
        // RequestLevel may replace m_Data, and record is not used after it.
        RequestLevel(t, std::max<int32_t>(budgeted, mipLimit));
    }
}

void TextureStreamingManager::RequestFullQuality()
{
    // Handles at most the free request slots, so a restore keeps the per-frame bound on level changes.
    const int32_t free = FreeRequestSlots();
    const int32_t mipLimit = std::max(Texture::GetMasterTextureLimit(), 0);
    const int32_t count = int32_t(m_Data->textures.size());
    // The order of the last job is used only while it covers exactly the current slots; otherwise
    // the textures are taken by index.
    const bool ordered = m_Results->textureCapacity == count && count > 0;
    int32_t handled = 0;
    for (int32_t i = 0; i < count && handled < free; ++i)
    {
        const int32_t t = ordered ? m_Results->order[size_t(i)] : i;
        if (m_Data->valid[size_t(t)] == 0)
            continue;
        const TextureRecord& record = m_Data->textures[size_t(t)];
        if (record.residentLevel == 0 || record.requestedLevel == 0 || record.requestedLevel != record.residentLevel ||
            record.residentLevel == mipLimit)
            continue;
        RequestLevel(t, mipLimit);
        // Counts attempts, not successes, so uploads that fail to start also use up this frame's
        // share.
        ++handled;
    }
}

// Runs one frame of streaming, or of the return to full quality when streaming is not in force.
// The order matters: uploads are noted before new requests, last frame's results are used before
// the tables are resized, and renderers are refreshed before the job reads them.
void TextureStreamingManager::Update()
{
    using namespace texture_streaming;
    if (!m_Initialized)
    {
        // The cameras of "the last Update" only: none piles up before the first activation.
        m_Cameras.clear();
        return;
    }
    // Everything below reads or writes the shared records, so the previous job has to be finished.
    SyncJob();

    if (m_Statistics.pendingLoads > 0)
    {
        int32_t waiting = 0;
        for (size_t t = 0; t < m_Data->textures.size(); ++t)
        {
            const TextureRecord& record = m_Data->textures[t];
            if (m_Data->valid[t] == 0 || record.requestedLevel == record.residentLevel || m_Streamed[t] == nullptr)
                continue;
            if (m_Streamed[t]->GetUploadHandle().IsFinished())
                WritableData().textures[t].residentLevel = record.requestedLevel;
            else
                ++waiting;
        }
        // The recount replaces the counter, so loads whose texture has been removed stop taking up
        // request slots.
        m_Statistics.pendingLoads = waiting;
    }

    if (IsStreamingInForce())
    {
        // Provides figures for the case that no job has run yet; ApplyResults replaces them with
        // the job's when there are any.
        ResetStatistics();
        ApplyResults();
        if (m_Data->FreePairShare() > 0.1f)
            WritableData().CompactPairs();

        TextureStreamingResults& results = WritableResults();
        if (m_NextSlice >= results.sliceCount)
            m_NextSlice = 0;
        const size_t begin = size_t(m_NextSlice) * size_t(results.renderersPerSlice);
        const size_t end = std::min(begin + size_t(results.renderersPerSlice), m_Renderers.size());
        for (size_t r = begin; r < end; ++r)
        {
            // Must precede the test below, since it may set the rebuild flag for a renderer that
            // has just become visible.
            UpdateRenderer(int32_t(r), false);
            TextureStreamingData::RendererRecord& record = WritableData().renderers[r];
            if ((record.countAndFlags & TextureStreamingData::RendererRecord::kRebuild) != 0)
                RebuildPairs(int32_t(r));
            AABB bounds;
            m_Renderers[r]->GetWorldAABB(bounds);
            TextureStreamingData::RendererRecord& updated = WritableData().renderers[r];
            updated.center = bounds.m_Center;
            updated.extents = bounds.m_Extent;
        }

        const int32_t highest = HighestLevel();
        const int32_t lowest = std::max(Texture::GetMasterTextureLimit(), 0);
        if (m_Data->usedRecords > 0 && !m_Renderers.empty())
        {
            results.lowestLevel = uint8_t(lowest);
            // Set before Resize, which gives new entries this level.
            results.defaultLevel = uint8_t(highest);
            results.Resize(int32_t(m_Data->textures.size()), int32_t(m_Renderers.size()));
            results.changeCapacity = std::max(MaxFileIORequests(), 0);
            results.changes.resize_initialized(size_t(results.changeCapacity), -1);
            m_Job.cameras = m_Cameras;
            if (m_AddsCamerasItself && AddsAllCameras())
            {
                RenderManager& renders = GetRenderManager();
                dynamic_array<Camera*> cameras(renders.GetCameraCount(), kMemTempAlloc);
                cameras.resize_uninitialized(renders.GetAllCameras(cameras.data(), cameras.size()));
                for (Camera* camera : cameras)
                    m_Job.cameras.push_back(StreamingCameraRecordOf(*camera));
            }
            // Has to come before m_Data is stored in the job, because WritableData may put a
            // different record in its place.
            WritableData().RecomputeValid();
            m_Job.budget = m_BudgetBytes;
            m_Job.nonStreamedMemory = m_NonStreamedMemory;
            m_Job.highestLevel = highest;
            m_Job.lowestLevel = lowest;
            m_Job.slice = m_NextSlice;
            m_Job.statistics = TextureStreamingStatistics();
            m_Job.data = m_Data;
            m_Job.results = m_Results;
            // The job gets its own references. As long as they exist, a write through WritableData
            // goes to a copy, so a texture added in the meantime does not disturb the job.
            m_Data->AddRef();
            m_Results->AddRef();
            m_JobHoldsReferences = true;
            m_JobRan = true;
            // Without workers (tools, tests) the job runs here.
            if (JobQueueExists())
                ScheduleJob(m_JobFence, &StreamingJobMain, &m_Job);
            else
                StreamingJobMain(&m_Job);
            // Not the job's own slice: a worker may not have read it yet.
            ++m_NextSlice;
        }
    }
    else
    {
        // The return to full quality is spread over several frames by the request limit. The flag
        // stays set until each valid texture is resident at the global limit.
        if (m_RestorePending)
        {
            RequestFullQuality();
            const int32_t mipLimit = std::max(Texture::GetMasterTextureLimit(), 0);
            bool waiting = false;
            for (size_t t = 0; t < m_Data->textures.size(); ++t)
                waiting |= m_Data->valid[t] != 0 && m_Data->textures[t].residentLevel != mipLimit;
            m_RestorePending = waiting;
        }
        if (m_StatisticsStale)
        {
            ResetStatistics();
            for (size_t t = 0; t < m_Data->textures.size(); ++t)
                if (m_Data->valid[t] != 0)
                {
                    m_Statistics.targetMemory += uint64_t(m_Data->textures[t].levelSizes[0]);
                    m_Statistics.desiredMemory += uint64_t(m_Data->textures[t].levelSizes[0]);
                    m_Statistics.totalMemory += uint64_t(m_Data->textures[t].levelSizes[0]);
                }
            m_StatisticsStale = false;
        }
    }
    // Cameras count for one frame only; those added by callers must be added again before the next
    // Update.
    m_Cameras.clear();
}

// ---- settings ----

void TextureStreamingManager::SetActive(bool active)
{
    // The quality settings apply before the device exists: an activation the device could not take then is taken
    // up by the next one once it can.
    const bool deferred = active && !m_Initialized && GetGraphicsCaps().hasMipStreaming;
    if (m_Active == active && !deferred)
        return;
    // The job must not write its results while they are being emptied below.
    SyncJob();
    m_Active = active;
    m_StatisticsStale = true;
    if (active && GetGraphicsCaps().hasMipStreaming)
    {
        if (!m_Initialized)
        {
            // Set before the loop because AddTexture returns at once while this is false. m_Active
            // is already set too, so the textures get the right initial level.
            m_Initialized = true;
            dynamic_array<Object*> textures(kMemTempAlloc);
            FindObjectsOfType(TypeOf<Texture2D>(), textures, false);
            for (Object* texture : textures)
                AddTexture(*static_cast<Texture2D*>(texture));
        }
        // Runs on every activation; renderers already registered keep their index and only have
        // their flags refreshed.
        dynamic_array<Object*> renderers(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Renderer>(), renderers, false);
        for (Object* renderer : renderers)
            if (static_cast<Renderer*>(renderer)->IsInScene())
                AddRenderer(*static_cast<Renderer*>(renderer));
        return;
    }
    if (!m_Initialized)
        return;
    const int32_t mipLimit = std::max(Texture::GetMasterTextureLimit(), 0);
    TextureStreamingResults& results = WritableResults();
    results.defaultLevel = uint8_t(mipLimit);
    // Emptied so that no measurement from before the pause is used after the next activation.
    // Clearing m_JobRan likewise keeps ApplyResults from acting on the last job.
    results.Resize(0, 0);
    results.changeCount = 0;
    m_JobRan = false;
    m_RestorePending = true;
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    // 512 megabytes become 536870912 bytes. Zero and negative values give 0, which turns streaming
    // off.
    const uint64_t bytes = megabytes > 0.0f ? uint64_t(double(megabytes) * 1024.0 * 1024.0) : 0;
    if (bytes == m_BudgetBytes)
        return;
    SyncJob();
    m_StatisticsStale = true;
    m_BudgetBytes = bytes;
    if (bytes == 0 && m_Initialized)
    {
        // Starts the return to full quality at once; Update carries on with whatever did not fit
        // into the free request slots.
        m_RestorePending = true;
        RequestFullQuality();
    }
}

void TextureStreamingManager::SetRenderersPerFrame(int32_t count)
{
    if (!GetGraphicsCaps().hasMipStreaming || !m_Active)
        return;
    SyncJob();
    WritableResults().SetRenderersPerSlice(count);
}

// The pointer leads into the shared record, so it is good only until textures are added or the
// record is replaced by a copy.
const TextureStreamingManager::TextureRecord* TextureStreamingManager::GetRecord(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_Streamed.size() || m_Streamed[size_t(index)] == nullptr)
        return nullptr;
    return &m_Data->textures[size_t(index)];
}

TextureStreamingManager* GetTextureStreamingManagerPtr()
{
    return texture_streaming::s_Manager;
}

void CreateTextureStreamingManager()
{
    // A second call keeps the existing manager and what is registered with it.
    if (texture_streaming::s_Manager == nullptr)
        texture_streaming::s_Manager = ZORVA_NEW(TextureStreamingManager, kMemTextureStreaming)();
}

void DestroyTextureStreamingManager()
{
    ZORVA_DELETE(texture_streaming::s_Manager, kMemTextureStreaming);
    texture_streaming::s_Manager = nullptr;
}
