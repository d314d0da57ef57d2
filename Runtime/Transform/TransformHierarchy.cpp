/*
 * Creates, frees and edits the blocks that hold transform trees. A new block has all its elements
 * on the free list; CopySubtree takes a run from the head of that list, LinkRunAfter places a run
 * in the used list, and UnlinkRun followed by ReleaseRun gives it back. Placing or unlinking a run
 * leaves ancestor counts and parent indices alone, so the caller corrects them with
 * AddDeepChildCount and Repoint. The run primitives do not complete the block's fence; that has to
 * happen before they are called.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Rounds up to a multiple of the alignment, which must be a power of two for the mask to work: 20
// with alignment 16 gives (20 + 15) & ~15 = 32.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

void CompleteFenceAndClear(TransformHierarchy& hierarchy)
{
    // A clear fence is left unwritten: blocks are read from many threads, and a store to the header on each
    // access would move its cache line between them.
    if (hierarchy.fence == JobFence())
        return;
    // A fence may differ from a default one and still be empty; then there is nothing to wait for,
    // and clearing it lets the next call take the early return.
    if (!hierarchy.fence.IsEmpty())
        CompleteFence(hierarchy.fence);
    hierarchy.fence.Clear();
}

TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelId label)
{
    // One allocation: header, then the arrays, widest alignment first.
    const size_t header = AlignUp(sizeof(TransformHierarchy), 16);
    // No padding is added between the arrays, so their order keeps them aligned: a byte array
    // moved ahead of a wider one would misalign it for most capacities. An array added here needs
    // its offset, its size and its pointer below.
    size_t offset = header;
    const size_t trsOffset = offset;
    offset += sizeof(TransformTRS) * capacity;
    const size_t transformOffset = offset;
    offset += sizeof(Transform*) * capacity;
    const size_t changedOffset = offset;
    offset += sizeof(uint64_t) * capacity;
    const size_t interestedOffset = offset;
    offset += sizeof(uint64_t) * capacity;
    const size_t parentOffset = offset;
    offset += sizeof(int32_t) * capacity;
    const size_t deepOffset = offset;
    offset += sizeof(uint32_t) * capacity;
    const size_t hierarchyInterestOffset = offset;
    offset += sizeof(uint32_t) * capacity;
    const size_t nextOffset = offset;
    offset += sizeof(int32_t) * capacity;
    const size_t prevOffset = offset;
    offset += sizeof(int32_t) * capacity;
    const size_t typeOffset = offset;
    offset += sizeof(uint8_t) * capacity;

    uint8_t* memory = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(label, offset, 16));
    TransformHierarchy* h = new (memory) TransformHierarchy();
    h->fence.Clear();
    h->capacity = capacity;
    h->firstFree = capacity > 0 ? 0 : -1;
    // The local values are not initialised here; an element's TRS is meaningless until something
    // such as CopyElement writes it.
    h->localTRS = reinterpret_cast<TransformTRS*>(memory + trsOffset);
    h->parentIndices = reinterpret_cast<int32_t*>(memory + parentOffset);
    h->deepChildCount = reinterpret_cast<uint32_t*>(memory + deepOffset);
    h->mainThreadOnlyTransformPointers = reinterpret_cast<Transform**>(memory + transformOffset);
    h->changeDispatchIndex = -1;
    h->combinedSystemChanged = 0;
    h->systemOwnChangeMask = h->systemTranslationMask = h->systemRotationMask = h->systemScaleMask = 0;
    h->systemChanged = reinterpret_cast<uint64_t*>(memory + changedOffset);
    h->systemInterested = reinterpret_cast<uint64_t*>(memory + interestedOffset);
    h->combinedSystemInterest = 0;
    h->hierarchySystemInterested = reinterpret_cast<uint32_t*>(memory + hierarchyInterestOffset);
    h->transformType = reinterpret_cast<uint8_t*>(memory + typeOffset);
    h->nextIndices = reinterpret_cast<int32_t*>(memory + nextOffset);
    h->prevIndices = reinterpret_cast<int32_t*>(memory + prevOffset);
    h->memLabel = label;

    std::memset(h->mainThreadOnlyTransformPointers, 0, sizeof(Transform*) * capacity);
    std::memset(h->systemChanged, 0, sizeof(uint64_t) * capacity);
    std::memset(h->systemInterested, 0, sizeof(uint64_t) * capacity);
    std::memset(h->hierarchySystemInterested, 0, sizeof(uint32_t) * capacity);
    std::memset(h->deepChildCount, 0, sizeof(uint32_t) * capacity);
    // Chains all elements into the free list in index order. With capacity 3 the next links become
    // 1, 2, -1 and the previous links -1, 0, 1, so the first element taken is 0, the root's place.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        h->parentIndices[i] = -1;
        h->nextIndices[i] = static_cast<int32_t>(i) + 1;
        h->prevIndices[i] = static_cast<int32_t>(i) - 1;
        h->transformType[i] = kNoScaleTransform;
    }
    // With capacity 0 the unsigned capacity - 1 would wrap around, and there is no last link to
    // end.
    if (capacity > 0)
        h->nextIndices[capacity - 1] = -1;

    // Without a dispatch, as before start-up, the block keeps the zero kind masks set above.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->CopyKindMasks(*h);
    return h;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // The order matters: the job must be done before the block goes away, and the queue must drop
    // its pointer before the memory is freed.
    Transform::NoteStructureChange();
    CompleteFenceAndClear(*hierarchy);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->Dequeue(*hierarchy);
    // The label lives inside the block, so it is read before the destructor runs.
    const MemLabelId label = hierarchy->memLabel;
    hierarchy->~TransformHierarchy();
    ZORVA_FREE(label, hierarchy);
}

uint8_t TransformHierarchy::ComputeTransformType(const Vector3f& s)
{
    const float kEpsilon = 1e-4f;
    // The sign bits are combined by exclusive or, so an odd number of negative axes mirrors: (-1,
    // 1, 1) does, (-1, -1, 1) does not. A negative zero counts as negative.
    const bool negative = (std::signbit(s.x) ^ std::signbit(s.y) ^ std::signbit(s.z)) != 0;
    if (negative)
        return kOddNegativeScaleTransform | kNonUniformScaleTransform;
    const bool nonUniform =
        std::fabs(s.x - s.y) > kEpsilon || std::fabs(s.y - s.z) > kEpsilon || std::fabs(s.z - s.x) > kEpsilon;
    if (nonUniform)
        return kNonUniformScaleTransform;
    const bool unit =
        std::fabs(s.x - 1.0f) <= kEpsilon || std::fabs(s.y - 1.0f) <= kEpsilon || std::fabs(s.z - 1.0f) <= kEpsilon;
    return unit ? kNoScaleTransform : kUniformScaleTransform;
}

// Two mirrorings cancel, hence exclusive or for the odd-negative bit, while the other bits
// accumulate. Parent and child both odd-negative and non-uniform give non-uniform alone;
// non-uniform also displaces uniform, so the two never appear together in the result.
uint8_t TransformHierarchy::CombineScaleFlags(uint8_t parent, uint8_t child)
{
    uint8_t result = static_cast<uint8_t>(((parent ^ child) & kOddNegativeScaleTransform) |
                                          ((parent | child) & (kUniformScaleTransform | kNonUniformScaleTransform)));
    if (result & kNonUniformScaleTransform)
        result &= static_cast<uint8_t>(~kUniformScaleTransform);
    return result;
}

int CalculateTransformRangesByBlock(TransformHierarchy* const* blocks, uint32_t count, uint32_t wanted,
                                    JobRange* outRanges)
{
    uint32_t start = 0;
    while (start < count && blocks[start] == nullptr)
        ++start;
    if (start == count || wanted == 0)
        return 0;
    // For {null, A, A, B, B, B, C} and wanted 2, start is 1, six entries remain and per is 3. The
    // first range would end inside the B run and is extended to {1, 5}; the second is {6, 1}.
    const uint32_t remaining = count - start;
    const uint32_t per = (remaining + wanted - 1) / wanted;
    int ranges = 0;
    while (start < count)
    {
        uint32_t end = std::min(count, start + per);
        while (end < count && blocks[end] == blocks[end - 1])
            ++end;
        outRanges[ranges++] = JobRange{start, end - start, 0};
        start = end;
    }
    // Extended ranges can leave fewer than wanted, so the total is known only now.
    for (int i = 0; i < ranges; ++i)
        outRanges[i].totalJobCount = static_cast<size_t>(ranges);
    return ranges;
}

namespace transformhierarchy
{
// The count includes the element itself, so a leaf with count 1 takes no step and returns its own
// index.
int32_t GetLastDescendant(const TransformHierarchy& h, int32_t index)
{
    int32_t last = index;
    for (uint32_t i = 1; i < h.deepChildCount[index]; ++i)
        last = h.nextIndices[last];
    return last;
}

namespace
{
// Parent index and links are not copied, because index numbers of the source mean nothing in the
// target. The target's combined masks are widened to cover the new element.
void CopyElement(const TransformHierarchy& source, int32_t from, TransformHierarchy& target, int32_t to)
{
    target.localTRS[to] = source.localTRS[from];
    target.transformType[to] = source.transformType[from];
    target.deepChildCount[to] = source.deepChildCount[from];
    target.mainThreadOnlyTransformPointers[to] = source.mainThreadOnlyTransformPointers[from];
    const uint64_t interested = source.systemInterested[from];
    const uint64_t changed = interested & source.systemChanged[from];
    target.systemInterested[to] = interested;
    target.systemChanged[to] = changed;
    target.hierarchySystemInterested[to] = source.hierarchySystemInterested[from];
    target.combinedSystemInterest |= interested;
    target.combinedSystemChanged |= changed;
}
} // namespace

void CopySubtree(const TransformHierarchy& source, int32_t sourceIndex, TransformHierarchy& target, int32_t& outFirst,
                 int32_t& outLast)
{
    // The count must be at least 1, since outLast is written only inside the loop and is used as
    // an index after it.
    const uint32_t n = source.deepChildCount[sourceIndex];
    int32_t from = sourceIndex;
    int32_t to = target.firstFree;
    outFirst = to;
    for (uint32_t i = 0; i < n; ++i)
    {
        DebugAssert(to >= 0);
        CopyElement(source, from, target, to);
        outLast = to;
        from = source.nextIndices[from];
        to = target.nextIndices[to];
    }
    // Cut the taken run off the free list; its links already chain the run in order.
    target.firstFree = to;
    if (to >= 0)
        target.prevIndices[to] = -1;
    target.nextIndices[outLast] = -1;
    target.prevIndices[outFirst] = -1;
}

TransformHierarchy* CopySubtreeToNewBlock(const TransformHierarchy& source, int32_t sourceIndex, uint32_t capacity,
                                          MemLabelId label)
{
    TransformHierarchy* target = TransformHierarchy::Create(capacity, label);
    int32_t first = 0, last = 0;
    CopySubtree(source, sourceIndex, *target, first, last);
    DebugAssert(first == 0);
    return target;
}

// Works on the used list only, as firstFree is not adjusted. Taking 1..2 out of 0, 1, 2, 3 links 0
// to 3; the links inside the run stay.
void UnlinkRun(TransformHierarchy& h, int32_t first, int32_t last)
{
    const int32_t before = h.prevIndices[first];
    const int32_t after = h.nextIndices[last];
    if (before >= 0)
        h.nextIndices[before] = after;
    if (after >= 0)
        h.prevIndices[after] = before;
    h.prevIndices[first] = -1;
    h.nextIndices[last] = -1;
}

void LinkRunAfter(TransformHierarchy& h, int32_t first, int32_t last, int32_t after)
{
    // Read before the link is overwritten, or the rest of the list would be lost. The run must
    // already be unlinked and must not contain `after`.
    const int32_t following = h.nextIndices[after];
    h.nextIndices[after] = first;
    h.prevIndices[first] = after;
    h.nextIndices[last] = following;
    if (following >= 0)
        h.prevIndices[following] = last;
}

// The run must be unlinked first, because its old neighbours are not repaired here. The block's
// combined masks are not narrowed, so they may hold bits that no element has any more.
void ReleaseRun(TransformHierarchy& h, int32_t first, int32_t last)
{
    // Released elements keep nothing a later copy could read by mistake.
    for (int32_t i = first;; i = h.nextIndices[i])
    {
        h.mainThreadOnlyTransformPointers[i] = nullptr;
        h.systemChanged[i] = 0;
        h.systemInterested[i] = 0;
        h.hierarchySystemInterested[i] = 0;
        h.deepChildCount[i] = 0;
        h.parentIndices[i] = -1;
        if (i == last)
            break;
    }
    // Joined to the free list only after the loop, which needs the run's own links to reach
    // `last`.
    h.prevIndices[first] = -1;
    h.nextIndices[last] = h.firstFree;
    if (h.firstFree >= 0)
        h.prevIndices[h.firstFree] = last;
    h.firstFree = first;
}

// Climbs by parent indices, so these must still be valid when it is called. Removing a subtree of
// 2 passes -2, which turns an ancestor's count of 5 into 3.
void AddDeepChildCount(TransformHierarchy& h, int32_t index, int32_t delta)
{
    for (int32_t i = index; i >= 0; i = h.parentIndices[i])
        h.deepChildCount[i] = static_cast<uint32_t>(static_cast<int32_t>(h.deepChildCount[i]) + delta);
}
} // namespace transformhierarchy
