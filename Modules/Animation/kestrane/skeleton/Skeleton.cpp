/*
 * Builds, copies and frees skeletons, poses and masks, and converts poses between local and global
 * space. The conversions walk m_ParentId links, where -1 ends a chain. Whole-skeleton conversions
 * run in index order and so depend on every parent standing before its children; chain conversions
 * follow the parent links of one node. Creation sets a count only when its array exists, and the
 * loops take their bounds from those counts, so a count must never exceed the array beside it. The
 * conversions size their work by the skeleton alone, so both poses need at least as many entries
 * as it has nodes.
 */
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstring>

namespace kestrane
{
template <class TransferFunction> void Skeleton::Transfer(TransferFunction& transfer)
{
    if constexpr (kIsReadingPass<TransferFunction>)
    {
        // Each array is read with its own stored count; the shared count is one that both arrays hold, so that
        // no reader of the skeleton walks past either.
        uint32_t nodeCount = m_Node.IsNull() ? 0 : m_Count;
        uint32_t idCount = m_ID.IsNull() ? 0 : m_Count;
        TransferArray(transfer, "m_Node", nodeCount, m_Node);
        TransferArray(transfer, "m_ID", idCount, m_ID);
        m_Count = std::min(nodeCount, idCount);
    }
    else
    {
        TransferArray(transfer, "m_Node", m_Count, m_Node);
        TransferArraySharingCount(transfer, "m_ID", m_Count, m_ID);
    }
    // The axes have their own count, independent of the number of nodes.
    TransferArray(transfer, "m_AxesArray", m_AxesCount, m_AxesArray);
}

template <class TransferFunction> void SkeletonPose::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_X", m_Count, m_X);
}

template <class TransferFunction> void SkeletonMask::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_Data", m_Count, m_Data);
}

// The Transfer bodies are defined in this source file, so they are instantiated here for use from
// elsewhere.
KESTRANE_INSTANTIATE_TRANSFER(Skeleton)
KESTRANE_INSTANTIATE_TRANSFER(SkeletonPose)
KESTRANE_INSTANTIATE_TRANSFER(SkeletonMask)

namespace
{
// node must be a valid index; a chain walk has to test for -1 before passing the result back in.
int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[(uint32_t)node].m_ParentId;
}

// Reads the parent's entry in global, which must already be computed; composing a child first
// would use a stale parent.
void ComposeNode(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node)
{
    const int32_t parent = ParentOf(skeleton, node);
    if (parent == -1)
        global.m_X[(uint32_t)node] = local.m_X[(uint32_t)node];
    else
        math::XformMul(global.m_X[(uint32_t)parent], local.m_X[(uint32_t)node], global.m_X[(uint32_t)node]);
}

void ComposeNodeRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node)
{
    const int32_t parent = ParentOf(skeleton, node);
    float4& result = global.m_X[(uint32_t)node].q;
    if (parent == -1)
        result = local.m_X[(uint32_t)node].q;
    else
        math::Store(math::QuatNormalize(math::QuatMul(math::Load(global.m_X[(uint32_t)parent].q),
                                                      math::Load(local.m_X[(uint32_t)node].q))),
                    result);
}

// The recursion of a chain from node up to the stop node or the root, done without recursion: the top of the
// chain first, then each node below it down to node. A path longer than the buffer is taken in pieces, each
// piece the part of the remaining path nearest to what is already computed.
template <class Compute> void ForChainTopDown(const Skeleton& skeleton, int32_t node, int32_t stop, Compute compute)
{
    // The stop test comes first, so the walk ends on the stop node itself. If stop is not an
    // ancestor, or is -1, the walk ends on the root instead.
    int32_t top = node;
    while (top != stop && ParentOf(skeleton, top) != -1)
        top = ParentOf(skeleton, top);
    compute(top);
    int32_t done = top;
    constexpr int kPiece = 64;
    int32_t piece[kPiece];
    while (done != node)
    {
        // The buffer is a ring: each pass walks up from node again and overwrites the oldest
        // entries. With 100 nodes below done, entries 0 to 99 are written and 36 to 99 survive;
        // they are computed from 99 down to 36. The second pass then finds 36 nodes left and
        // finishes at entry 0, which is node.
        int count = 0;
        for (int32_t at = node; at != done; at = ParentOf(skeleton, at))
            piece[count++ % kPiece] = at;
        // The last kPiece entries written are the ones nearest to done, the latest last.
        const int taken = std::min(count, kPiece);
        for (int k = 0; k < taken; ++k)
        {
            const int32_t at = piece[(count - 1 - k) % kPiece];
            compute(at);
            done = at;
        }
    }
}

// Node first, then each ancestor up to and including the stop node, or the root.
template <class Compute> void ForChainBottomUp(const Skeleton& skeleton, int32_t node, int32_t stop, Compute compute)
{
    // The stop test follows compute, so the stop node is handled too. Reading the parent before
    // compute hands the callback both indices; for a root it receives -1.
    for (int32_t at = node;;)
    {
        const int32_t parent = ParentOf(skeleton, at);
        compute(at, parent);
        if (parent == -1 || at == stop)
            return;
        at = parent;
    }
}

// Affine product: columns 0 to 2 are directions, and only column 3 adds the parent's translation.
// The child's fourth components are never read. With identity rotations, a parent at (1, 0, 0) and
// a child at (0, 2, 0) give (1, 2, 0).
void MatrixMul(const float4x4& parent, const float4x4& child, float4x4& result)
{
    const __m128 c0 = math::Load(parent.m_Col[0]), c1 = math::Load(parent.m_Col[1]), c2 = math::Load(parent.m_Col[2]),
                 c3 = math::Load(parent.m_Col[3]);
    __m128 columns[4];
    for (int k = 0; k < 4; ++k)
    {
        const float4& v = child.m_Col[k];
        __m128 column = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(v.x)), _mm_mul_ps(c1, _mm_set1_ps(v.y))),
                                   _mm_mul_ps(c2, _mm_set1_ps(v.z)));
        columns[k] = k == 3 ? _mm_add_ps(column, c3) : column;
    }
    // Stored only after all four columns are computed, so result may be the same matrix as child.
    // LocalToGlobalMatrices needs this to run in place.
    for (int k = 0; k < 4; ++k)
        math::Store(columns[k], result.m_Col[k]);
}

// Zero counts as positive, so a product of signs is always 1 or -1 and never wipes out a
// quaternion component.
float AxisSign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}
} // namespace

// Returns null only if the record itself cannot be allocated. If an array fails, the caller still
// gets a skeleton, with that count at 0, and must still destroy it to release whatever was
// allocated.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = CreateRecord<Skeleton>(allocator, 8);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Node = AllocateArray<Node>(allocator, nodeCount, 4);
    skeleton->m_ID = AllocateArray<uint32_t>(allocator, nodeCount, 4);
    skeleton->m_AxesArray = AllocateArray<Axes>(allocator, axesCount, 16);
    // A count stands only beside the arrays it describes.
    skeleton->m_Count = !skeleton->m_Node.IsNull() && !skeleton->m_ID.IsNull() ? nodeCount : 0;
    skeleton->m_AxesCount = !skeleton->m_AxesArray.IsNull() ? axesCount : 0;
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // The arrays go before the record, since the pointers to them are stored in it.
    Release(allocator, skeleton->m_Node);
    Release(allocator, skeleton->m_ID);
    Release(allocator, skeleton->m_AxesArray);
    Release(allocator, skeleton);
}

void CopySkeleton(const Skeleton* source, Skeleton* destination)
{
    destination->m_Count = source->m_Count;
    // An empty skeleton may have null arrays, which memcpy must not be given even for zero bytes.
    if (source->m_Count > 0)
    {
        std::memcpy(destination->m_Node.Get(), source->m_Node.Get(), sizeof(Node) * source->m_Count);
        std::memcpy(destination->m_ID.Get(), source->m_ID.Get(), sizeof(uint32_t) * source->m_Count);
    }
    destination->m_AxesCount = source->m_AxesCount;
    for (uint32_t i = 0; i < source->m_AxesCount; ++i)
        destination->m_AxesArray[i] = source->m_AxesArray[i];
}

SkeletonPose* CreateSkeletonPose(uint32_t count, RuntimeBaseAllocator& allocator)
{
    SkeletonPose* pose = CreateRecord<SkeletonPose>(allocator, 8);
    if (pose == nullptr)
        return nullptr;
    pose->m_X = AllocateArray<xform>(allocator, count, 16);
    // A failed array allocation shows as a pose with count 0, not as a null return.
    pose->m_Count = pose->m_X.IsNull() ? 0 : count;
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    Release(allocator, pose->m_X);
    Release(allocator, pose);
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(uint32_t count, RuntimeBaseAllocator& allocator)
{
    SkeletonMatrixPose* pose = CreateRecord<SkeletonMatrixPose>(allocator, 8);
    if (pose == nullptr)
        return nullptr;
    float4x4* matrices = AllocateArray<float4x4>(allocator, count, 16);
    // Starts each matrix as the identity transform. The last element of column 3 is 0 because
    // MatrixMul adds the parent's translation without looking at it.
    for (uint32_t i = 0; matrices != nullptr && i < count; ++i)
    {
        matrices[i].m_Col[0] = float4(1.0f, 0.0f, 0.0f, 0.0f);
        matrices[i].m_Col[1] = float4(0.0f, 1.0f, 0.0f, 0.0f);
        matrices[i].m_Col[2] = float4(0.0f, 0.0f, 1.0f, 0.0f);
        matrices[i].m_Col[3] = float4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    pose->m_X = matrices;
    pose->m_Count = matrices != nullptr ? count : 0;
    return pose;
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    Release(allocator, pose->m_X);
    Release(allocator, pose);
}

SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator)
{
    SkeletonMask* mask = CreateRecord<SkeletonMask>(allocator, 8);
    if (mask == nullptr)
        return nullptr;
    SkeletonMaskElement* data = AllocateArray<SkeletonMaskElement>(allocator, count, 4);
    // elements is read only once the array exists, and must then hold count entries.
    if (data != nullptr)
        std::memcpy(data, elements, sizeof(SkeletonMaskElement) * count);
    mask->m_Data = data;
    mask->m_Count = data != nullptr ? count : 0;
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator)
{
    if (mask == nullptr)
        return;
    Release(allocator, mask->m_Data);
    Release(allocator, mask);
}

void CopyPose(const SkeletonPose* source, SkeletonPose* destination)
{
    const uint32_t count = std::min(source->m_Count, destination->m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination->m_X[i] = source->m_X[i];
}

void CopyPoseByIndexMap(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* map)
{
    // Targets outside the destination are skipped, and if two entries share a target the later one
    // wins. A map of {2, -1, 0} sends entry 0 to 2 and entry 2 to 0, and drops entry 1.
    for (uint32_t i = 0; i < count && i < source->m_Count; ++i)
        if (map[i] != -1 && map[i] >= 0 && (uint32_t)map[i] < destination->m_Count)
            destination->m_X[(uint32_t)map[i]] = source->m_X[i];
}

void CopyPoseByNodeID(const Skeleton* sourceSkeleton, const SkeletonPose* sourcePose,
                      const Skeleton* destinationSkeleton, SkeletonPose* destination)
{
    const uint32_t count = std::min(sourceSkeleton->m_Count, sourcePose->m_Count);
    // Each node costs a linear search of the destination skeleton. For repeated copies between the
    // same skeletons, a map from BuildSkeletonIndexMap passed to CopyPoseByIndexMap gives the same
    // result without searching again. Destination nodes without a match keep their values.
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t match = FindSkeletonNode(destinationSkeleton, sourceSkeleton->m_ID[i]);
        if (match != -1 && (uint32_t)match < destination->m_Count)
            destination->m_X[(uint32_t)match] = sourcePose->m_X[i];
    }
}

void PoseToMatrices(const SkeletonPose* pose, SkeletonMatrixPose* matrices)
{
    const uint32_t count = std::min(pose->m_Count, matrices->m_Count);
    // _mm_set_ps takes the highest lane first, so these are the x, y and z unit vectors in that
    // order.
    const __m128 axes[3] = {_mm_set_ps(0, 0, 0, 1), _mm_set_ps(0, 0, 1, 0), _mm_set_ps(0, 1, 0, 0)};
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& x = pose->m_X[i];
        const __m128 q = math::Load(x.q);
        const float scale[3] = {x.s.x, x.s.y, x.s.z};
        float4x4& matrix = matrices->m_X[i];
        // Rotating a unit axis gives one column of the rotation matrix. Identity rotation with
        // scale (2, 1, 1) gives a first column of (2, 0, 0).
        for (int k = 0; k < 3; ++k)
            math::Store(_mm_mul_ps(math::QuatRotate(q, axes[k]), _mm_set1_ps(scale[k])), matrix.m_Col[k]);
        matrix.m_Col[3] = float4(x.t.x, x.t.y, x.t.z, x.t.w);
    }
}

int32_t FindSkeletonNode(const Skeleton* skeleton, uint32_t id)
{
    // Identifiers need not be unique: the lowest index wins. In a newly created skeleton each
    // identifier is 0, so a search for 0 finds node 0.
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID[i] == id)
            return (int32_t)i;
    return -1;
}

// output needs room for as many entries as from has nodes.
void BuildSkeletonIndexMap(int32_t* output, const Skeleton* from, const Skeleton* to)
{
    for (uint32_t i = 0; i < from->m_Count; ++i)
        output[i] = FindSkeletonNode(to, from->m_ID[i]);
}

void BuildSkeletonReverseIndexMap(int32_t* output, const int32_t* map, const Skeleton* from, const Skeleton* to)
{
    // Filled first, as nodes of to without a source are never written by the second loop. With
    // three nodes in to, a map of {1, -1, 1} gives {-1, 2, -1}.
    for (uint32_t i = 0; i < to->m_Count; ++i)
        output[i] = -1;
    for (uint32_t i = 0; i < from->m_Count; ++i)
        if (map[i] >= 0 && (uint32_t)map[i] < to->m_Count)
            output[(uint32_t)map[i]] = (int32_t)i;
}

void LocalToGlobalPose(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    if (skeleton->m_Count == 0)
        return;
    global->m_X[0] = local->m_X[0];
    // Index order makes in-place use work: at node i the parent's slot already holds its global
    // value, while slot i still holds the local one.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
        ComposeNode(*skeleton, *local, *global, (int32_t)i);
}

void LocalToGlobalMatrices(const Skeleton* skeleton, const SkeletonMatrixPose* local, SkeletonMatrixPose* global)
{
    if (skeleton->m_Count == 0)
        return;
    // Node 0 is copied without consulting its parent entry, just as in LocalToGlobalPose.
    global->m_X[0] = local->m_X[0];
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const int32_t parent = skeleton->m_Node[i].m_ParentId;
        if (parent == -1)
            global->m_X[i] = local->m_X[i];
        else
            MatrixMul(global->m_X[(uint32_t)parent], local->m_X[i], global->m_X[i]);
    }
}

void GlobalToLocalPose(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    if (skeleton->m_Count == 0)
        return;
    // Every step reads the parent's global value. With one array for both poses, a parent would
    // already be local by the time its children, which come later, needed it.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const int32_t parent = skeleton->m_Node[i].m_ParentId;
        if (parent == -1)
            local->m_X[i] = global->m_X[i];
        else
            math::XformInvMul(global->m_X[(uint32_t)parent], global->m_X[i], local->m_X[i]);
    }
    local->m_X[0] = global->m_X[0];
}

void LocalToGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node,
                        int32_t stop)
{
    // Only the nodes on the chain are written. Siblings, and the children of node itself, keep
    // their old global values until they are recomputed.
    ForChainTopDown(*skeleton, node, stop, [&](int32_t at) { ComposeNode(*skeleton, *local, *global, at); });
}

void GlobalToLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node,
                        int32_t stop)
{
    // Going upwards, a node is converted while its parent's global value is still unconverted. For
    // the stop node the parent's global value is read as well, unless it is a root.
    ForChainBottomUp(*skeleton, node, stop,
                     [&](int32_t at, int32_t parent)
                     {
                         if (parent == -1)
                             local->m_X[(uint32_t)at] = global->m_X[(uint32_t)at];
                         else
                             math::XformInvMul(global->m_X[(uint32_t)parent], global->m_X[(uint32_t)at],
                                               local->m_X[(uint32_t)at]);
                     });
}

void LocalToGlobalRotationChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node,
                                int32_t stop)
{
    // Works on rotations alone and ignores scale, so under a negative ancestor scale the result
    // can differ from GlobalRotationOfNode.
    ForChainTopDown(*skeleton, node, stop, [&](int32_t at) { ComposeNodeRotation(*skeleton, *local, *global, at); });
}

void GlobalToLocalRotationChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node,
                                int32_t stop)
{
    ForChainBottomUp(*skeleton, node, stop,
                     [&](int32_t at, int32_t parent)
                     {
                         float4& result = local->m_X[(uint32_t)at].q;
                         if (parent == -1)
                             result = global->m_X[(uint32_t)at].q;
                         else
                             math::Store(math::QuatNormalize(
                                             math::QuatMul(math::QuatConj(math::Load(global->m_X[(uint32_t)parent].q)),
                                                           math::Load(global->m_X[(uint32_t)at].q))),
                                         result);
                     });
}

float4 GlobalRotationOfNode(const Skeleton* skeleton, const SkeletonPose* local, int32_t node)
{
    __m128 rotation = math::Load(local->m_X[(uint32_t)node].q);
    // Walks from the node to the root, putting each parent's rotation in front of what has been
    // gathered. The node's own scale plays no part; only its ancestors' scales do.
    for (int32_t parent = ParentOf(*skeleton, node); parent != -1; parent = ParentOf(*skeleton, parent))
    {
        const float3& s = local->m_X[(uint32_t)parent].s;
        const float sx = AxisSign(s.x), sy = AxisSign(s.y), sz = AxisSign(s.z);
        // Mirroring an axis flips the quaternion components of the other two. A parent scale of
        // (-1, 1, 1) turns (x, y, z, w) into (x, -y, -z, w); two negative axes flip the two
        // matching components, and three flip none.
        rotation = _mm_mul_ps(rotation, _mm_set_ps(1.0f, sx * sy, sx * sz, sy * sz));
        rotation = math::QuatMul(math::Load(local->m_X[(uint32_t)parent].q), rotation);
    }
    float4 result;
    math::Store(rotation, result);
    return result;
}
} // namespace kestrane
