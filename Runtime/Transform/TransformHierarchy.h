#pragma once
// One block per tree of transforms: flat arrays indexed alike (local TRS, parent index, subtree size,
// change masks, depth-first links) in a single allocation. Element 0 is the root; used elements form a
// doubly linked list in depth-first pre-order starting at 0, free elements a second list through the same
// links. A subtree is the run of deep-child-count elements starting at its root along the list.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform;
struct TransformHierarchy;

// Names one transform: its block and its element there.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    static TransformAccess Null() { return TransformAccess{nullptr, 0}; }
    bool operator==(const TransformAccess& other) const { return hierarchy == other.hierarchy && index == other.index; }
};

// Local values of one element, each padded to four floats so the vector unit loads it at once.
struct alignas(16) TransformTRS
{
    Vector3f t;
    float pad0;
    Quaternionf q;
    Vector3f s;
    float pad1;
};

struct TransformHierarchy
{
    // The job that may still write this block; the main thread completes it before any access.
    JobFence fence;
    uint32_t capacity;
    int32_t firstFree;
    TransformTRS* localTRS;
    int32_t* parentIndices;
    uint32_t* deepChildCount;
    Transform** mainThreadOnlyTransformPointers;
    // Slot in the change dispatch's queue; -1 when not queued, -2 while a visit keeps it.
    int32_t changeDispatchIndex;
    uint64_t combinedSystemChanged;
    // Copies of the change-kind masks (own, translation, rotation, scale).
    uint64_t systemOwnChangeMask;
    uint64_t systemTranslationMask;
    uint64_t systemRotationMask;
    uint64_t systemScaleMask;
    uint64_t* systemChanged;
    uint64_t* systemInterested;
    uint64_t combinedSystemInterest;
    uint32_t* hierarchySystemInterested;
    // Scale classification of each element's local scale: GfxTransformType bits in a byte.
    uint8_t* transformType;
    int32_t* nextIndices;
    int32_t* prevIndices;
    MemLabelId memLabel;

    static TransformHierarchy* Create(uint32_t capacity, MemLabelId label);
    // Null does nothing. Completes the fence, leaves the change queue and frees the block.
    static void Destroy(TransformHierarchy* hierarchy);

    uint32_t GetTransformCount() const { return deepChildCount[0]; }

    static uint8_t ComputeTransformType(const Vector3f& scale);
    static uint8_t CombineScaleFlags(uint8_t parent, uint8_t child);
};

// The element's local-to-world matrix and combined scale classification, read from the block alone (jobs
// that own the block's fence use these instead of the Transform's).
void CalculateLocalToWorldMatrix(const TransformHierarchy& h, uint32_t index, Matrix4x4f& out);
uint8_t CalculateTransformType(const TransformHierarchy& h, uint32_t index);

// Waits for the job that may still write the block, then forgets it.
void CompleteFenceAndClear(TransformHierarchy& hierarchy);

struct JobRange;
// Splits an array of block pointers grouped by block into at most `wanted` ranges for per-block jobs:
// leading nulls are skipped, ranges hold ceil(count / wanted) entries, each extended to the end of the
// run of equal pointers at its last entry so that no block is split. Returns the number of ranges.
int CalculateTransformRangesByBlock(TransformHierarchy* const* blocks, uint32_t count, uint32_t wanted,
                                    JobRange* outRanges);

// Structural primitives on blocks; indices are element indices.
namespace transformhierarchy
{
// World values of an element from the block alone, walking parent indices up; a parent whose scale
// mirrors axes flips the child rotation's matching components.
Vector3f WorldPosition(const TransformHierarchy& h, uint32_t index);
Quaternionf WorldRotation(const TransformHierarchy& h, uint32_t index);
// A world point or rotation in the space of the element (root down to it).
Vector3f InversePoint(const TransformHierarchy& h, uint32_t index, Vector3f p);
Quaternionf InverseRotation(const TransformHierarchy& h, uint32_t index, Quaternionf q);

// Last element of the subtree at index (its last depth-first descendant, or itself).
int32_t GetLastDescendant(const TransformHierarchy& h, int32_t index);

// Takes deepChildCount[src] elements from the target's free list, in free-list order, and copies the
// subtree's values into them (changed = interested & old changed). The taken run is cut from the free
// list; its first and last element are returned. The target needs that much room.
void CopySubtree(const TransformHierarchy& source, int32_t sourceIndex, TransformHierarchy& target, int32_t& outFirst,
                 int32_t& outLast);
// The same into elements 0..n-1 of a fresh block of the given capacity.
TransformHierarchy* CopySubtreeToNewBlock(const TransformHierarchy& source, int32_t sourceIndex, uint32_t capacity,
                                          MemLabelId label);

void UnlinkRun(TransformHierarchy& h, int32_t first, int32_t last);
// The run becomes the successor of `after`.
void LinkRunAfter(TransformHierarchy& h, int32_t first, int32_t last, int32_t after);
// Prepends the run to the free list.
void ReleaseRun(TransformHierarchy& h, int32_t first, int32_t last);
// Adds delta to the deep child count of index and every ancestor.
void AddDeepChildCount(TransformHierarchy& h, int32_t index, int32_t delta);
// Points every transform of the subtree at index to (h, its element) and fixes the parent indices from
// the transforms' fathers; an element at index 0 gets -1.
void Repoint(TransformHierarchy& h, int32_t index);
} // namespace transformhierarchy
