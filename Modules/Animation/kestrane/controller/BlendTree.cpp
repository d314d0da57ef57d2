/*
 * Turns the current float parameters into a weight for each node of a blend tree, then into a list
 * of playing leaves and one blended duration. EvaluateBlendTree walks the node array once: the
 * root starts at 1, and an inner node has WeighChildren pick the weight function for its blend
 * kind, which fills the workspace's childWeights. Those are multiplied by the node's own weight
 * and stored in nodeWeights for the children, so a child must come after its parent in the array.
 * Leaves reached with a positive weight go to the output. The counting functions at the end belong
 * before evaluation, since they give the sizes for the output and workspace.
 */
#include "Modules/Animation/kestrane/controller/BlendTree.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace kestrane
{
namespace blendweights
{
constexpr float kPi = 3.14159265358979323846f;

// A parameter the value description lacks reads as 0, as the direct kind reads a missing one.
float ReadFloatParameter(const BlendTreeInput& input, uint32_t id)
{
    // The lookup takes two steps: the id finds an entry in the description, and that entry holds
    // the type and the slot among the values of that type. The entry's own position is therefore
    // not an index into the float array.
    const int32_t entry = FindValueIndex(input.values, id);
    if (entry < 0 || input.current == nullptr)
        return 0.0f;
    const ValueConstant& value = input.values->m_ValueArray.Get()[entry];
    // An id that names a value of another type reads as 0, because its m_Index counts slots in a
    // different array. The bound check covers a description that lists more floats than the
    // current values hold.
    if (value.m_Type != kFloatType || value.m_Index >= input.current->m_FloatCount)
        return 0.0f;
    return input.current->m_FloatValues.Get()[value.m_Index];
}

// The comparison is exact. It guards the divisions by a vector's length below, and marks the child
// that stands for no direction at all.
bool IsOrigin(Vector2f v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

float Dot(Vector2f a, Vector2f b)
{
    return a.x * b.x + a.y * b.y;
}

// Positive when b lies counterclockwise of a, negative when clockwise, 0 when they are parallel:
// (1, 0) and (0, 1) give 1. The directional kinds use the sign to tell on which side of a child
// the parameter point lies.
float Cross(Vector2f a, Vector2f b)
{
    return a.x * b.y - a.y * b.x;
}

float Length(Vector2f v)
{
    return std::sqrt(Dot(v, v));
}

// The 2D arrays the weight functions read, or null when they do not cover count children.
const Vector2f* Positions(const Blend2dDataConstant& data, uint32_t count)
{
    return data.m_ChildPositionCount >= count ? data.m_ChildPositionArray.Get() : nullptr;
}

bool HasPairs(const Blend2dDataConstant& data, uint32_t count)
{
    // Widened before multiplying, since 65536 children would make a 32-bit product wrap to 0 and
    // let any array pass the check.
    const uint64_t pairs = (uint64_t)count * count;
    return data.m_ChildPairVectorCount >= pairs && data.m_ChildPairAvgMagInvCount >= pairs &&
           data.m_ChildNeighborListCount >= count;
}
// Weights summing to 1; when every child fell outside its neighbours' reach the blend is shared equally
// rather than divided by 0.
void NormaliseOrShare(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / (float)count;
}
} // namespace blendweights

BlendTreeInput* CreateBlendTreeInput(RuntimeBaseAllocator& allocator)
{
    return CreateRecord<BlendTreeInput>(allocator);
}

// Releases the record alone; the description and values it points to are left untouched.
void DestroyBlendTreeInput(BlendTreeInput* input, RuntimeBaseAllocator& allocator)
{
    Release(allocator, input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, RuntimeBaseAllocator& allocator)
{
    BlendTreeOutput* output = CreateRecord<BlendTreeOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->leaves = AllocateArray<BlendTreeLeaf>(allocator, leafCapacity, 4);
    // A failed array leaves a capacity of 0, so evaluation writes no leaf through the null pointer
    // but still works out a duration.
    output->capacity = output->leaves != nullptr ? leafCapacity : 0;
    return output;
}

// The leaves go first because their pointer is read from the record.
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    Release(allocator, output->leaves);
    Release(allocator, output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t size, RuntimeBaseAllocator& allocator)
{
    BlendTreeWorkspace* workspace = CreateRecord<BlendTreeWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->nodeWeights = AllocateArray<float>(allocator, size);
    workspace->childWeights = AllocateArray<float>(allocator, size);
    workspace->intScratch = AllocateArray<int32_t>(allocator, size);
    workspace->pairScratch = AllocateArray<Vector2Pair>(allocator, size);
    // One size speaks for all four arrays. If any allocation failed it becomes 0, which makes
    // EvaluateBlendTree return before it touches an array, while the arrays that did succeed stay
    // in the record for DestroyBlendTreeWorkspace.
    const bool complete = workspace->nodeWeights != nullptr && workspace->childWeights != nullptr &&
                          workspace->intScratch != nullptr && workspace->pairScratch != nullptr;
    workspace->size = complete ? size : 0;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    Release(allocator, workspace->nodeWeights);
    Release(allocator, workspace->childWeights);
    Release(allocator, workspace->intScratch);
    Release(allocator, workspace->pairScratch);
    Release(allocator, workspace);
}

// Linear blend between the two thresholds around x, which must be in ascending order. With
// thresholds 0, 1, 3 and x = 1.5, child 1 gets (1.5 - 3) / (1 - 3) = 0.75, child 2 gets (1.5 - 1)
// / (3 - 1) = 0.25 and child 0 gets 0.
void GetWeightsSimple1D(const Blend1dDataConstant& data, float x, float* weights, uint32_t count)
{
    const float* t = data.m_ChildCount >= count ? data.m_ChildThresholdArray.Get() : nullptr;
    if (t == nullptr || count == 0)
    {
        std::fill(weights, weights + count, 0.0f);
        return;
    }
    // Beyond either end the outermost child takes the full weight. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow.
    x = std::clamp(x, t[0], std::max(t[0], t[count - 1]));
    // Two equal thresholds leave no interval to divide by; the ratio is then 1.
    auto ratio = [](float numerator, float denominator)
    { return denominator == 0.0f ? 1.0f : numerator / denominator; };
    for (uint32_t i = 0; i < count; ++i)
    {
        if (x >= t[i])
        {
            if (i + 1 == count)
                weights[i] = 1.0f;
            else if (t[i + 1] < x)
                weights[i] = 0.0f;
            else
                weights[i] = ratio(x - t[i + 1], t[i] - t[i + 1]);
        }
        else if (i == 0)
            weights[i] = 1.0f;
        else if (x < t[i - 1])
            weights[i] = 0.0f;
        else
            weights[i] = ratio(x - t[i - 1], t[i] - t[i - 1]);
    }
}

// Finds the nearest child direction on each side of p, writes p as a weighted sum of those two
// positions and gives what is left of 1 to the child at the origin, or to all children equally if
// there is none.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, Vector2f p, float* weights, uint32_t count)
{
    std::fill(weights, weights + count, 0.0f);
    const Vector2f* c = blendweights::Positions(data, count);
    if (c == nullptr || count == 0)
        return;
    if (count == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    // A point without direction has no nearest neighbours, so the first child at the origin plays
    // alone, or all share equally.
    if (blendweights::IsOrigin(p))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (blendweights::IsOrigin(c[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        std::fill(weights, weights + count, 1.0f / (float)count);
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (blendweights::IsOrigin(c[i]))
        {
            // Only one child may sit at the origin; a second one makes every weight 0.
            if (centre != -1)
            {
                std::fill(weights, weights + count, 0.0f);
                return;
            }
            centre = (int32_t)i;
            continue;
        }
        const float length = blendweights::Length(c[i]);
        // The child's direction is scaled to length 1 so that the dot product ranks children by
        // angle to p alone, however far out they lie.
        const Vector2f u(c[i].x / length, c[i].y / length);
        const float dot = blendweights::Dot(u, p);
        // a collects the closest child that p lies counterclockwise of, b the closest on the other
        // side or exactly in line with p.
        if (blendweights::Cross(u, p) > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = (int32_t)i;
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = (int32_t)i;
        }
    }
    // Stays 1 when one side has no child, so the whole weight goes to the centre child or is
    // shared equally.
    float h = 1.0f;
    if (a != -1 && b != -1)
    {
        const Vector2f A = c[a], B = c[b];
        const float det = blendweights::Cross(A, B);
        // Solves p = wA * A + wB * B by Cramer's rule. With A = (1, 0), B = (0, 1) and p = (0.5,
        // 0.25), det is 1, wA is 0.5, wB is 0.25 and h keeps 0.25.
        float wA = (B.y * p.x - B.x * p.y) / det;
        float wB = (A.x * p.y - A.y * p.x) / det;
        h = 1.0f - wA - wB;
        // p lies beyond the line through A and B, so the two weights are scaled to sum to 1: p =
        // (1, 1) in the same example gives 1 and 1, hence 0.5 each.
        if (h < 0.0f)
        {
            h = 0.0f;
            const float sum = wA + wB;
            wA /= sum;
            wB /= sum;
        }
        else if (h > 1.0f)
        {
            h = 1.0f;
            wA = wB = 0.0f;
        }
        weights[a] = wA;
        weights[b] = wB;
    }
    if (centre != -1)
        weights[centre] = h;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += h / (float)count;
}

// Compares p with each child by angle and by magnitude. A child starts from its angular closeness,
// is cut down by the neighbour that limits it most, and the results are then normalised. The
// scratch must hold count entries.
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, Vector2f p, float* weights,
                                   Vector2Pair* angleScratch, uint32_t count)
{
    const Vector2f* c = blendweights::Positions(data, count);
    if (c == nullptr || count == 0 || data.m_ChildMagnitudeCount < count || !blendweights::HasPairs(data, count))
    {
        std::fill(weights, weights + count, 0.0f);
        return;
    }
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const Vector2f* pairs = data.m_ChildPairVectorArray.Get();
    const float* inverses = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data.m_ChildNeighborListArray.Get();
    // The scratch is filled for all children before any weight is computed, because the second
    // loop also reads the angle of neighbour j.
    const float g = blendweights::Length(p);
    // a: the angle of child i from p; b: how far p's magnitude lies beyond the child's.
    for (uint32_t i = 0; i < count; ++i)
    {
        angleScratch[i].b = g - magnitudes[i];
        float angle = 0.0f;
        if (!blendweights::IsOrigin(p) && !blendweights::IsOrigin(c[i]))
        {
            // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN. acos also
            // drops the sign, so the cross product restores it: positive when p is
            // counterclockwise of the child.
            angle = std::acos(std::clamp(blendweights::Dot(c[i], p) / (g * blendweights::Length(c[i])), -1.0f, 1.0f));
            if (blendweights::Cross(c[i], p) < 0.0f)
                angle = -angle;
        }
        angleScratch[i].a = angle;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Falls from 1 when p points the same way as the child to 0 when it points the opposite
        // way; a right angle gives 0.5.
        float w = 1.0f - std::fabs(angleScratch[i].a) / blendweights::kPi;
        const MotionNeighborList& list = neighbours[i];
        const uint32_t* js = list.m_NeighborArray.Get();
        for (uint32_t n = 0; js != nullptr && n < list.m_Count; ++n)
        {
            const uint32_t j = js[n];
            if (j >= count)
                continue;
            // Pair data is laid out with i running fastest, so a pair (i, j) and its reverse are
            // separate entries.
            const Vector2f P = pairs[i + j * count];
            const float A = inverses[i + j * count];
            float a = P.x, alpha = angleScratch[i].a;
            // A child at the origin has no angle of its own, so the stored pair angle is replaced
            // by the angle between p and the other child of the pair. If p has no direction, or
            // the pair no angular part, alpha takes the pair's angle instead of the measured one.
            if (blendweights::IsOrigin(c[i]))
                a = angleScratch[j].a;
            else if (blendweights::IsOrigin(c[j]))
                a = angleScratch[i].a;
            else if (P.x == 0.0f || blendweights::IsOrigin(p))
                alpha = P.x;
            // Projects p's offset from child i onto the pair vector: 1 at the child, 0 once the
            // offset covers the whole vector. With P = (0.5, 1), alpha = 0.25, b = 0.5 and A = 1,
            // h is 1 - (0.125 + 0.5) / (0.25 + 1) = 0.5.
            const float h = 1.0f - (a * alpha + P.y * angleScratch[i].b * A) / (a * a + P.y * P.y);
            if (h <= 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
    }
    blendweights::NormaliseOrShare(weights, count);
}

// The same limiting by neighbours as in the freeform directional kind, but on plain x and y
// differences, so direction and distance are not treated apart.
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, Vector2f p, float* weights,
                                 Vector2Pair* differenceScratch, uint32_t count)
{
    const Vector2f* c = blendweights::Positions(data, count);
    if (c == nullptr || count == 0 || !blendweights::HasPairs(data, count))
    {
        std::fill(weights, weights + count, 0.0f);
        return;
    }
    const Vector2f* pairs = data.m_ChildPairVectorArray.Get();
    const float* inverses = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data.m_ChildNeighborListArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        differenceScratch[i] = Vector2Pair{p.x - c[i].x, p.y - c[i].y};
    for (uint32_t i = 0; i < count; ++i)
    {
        float w = 1.0f;
        const Vector2f d(differenceScratch[i].a, differenceScratch[i].b);
        const MotionNeighborList& list = neighbours[i];
        const uint32_t* js = list.m_NeighborArray.Get();
        for (uint32_t n = 0; js != nullptr && n < list.m_Count; ++n)
        {
            const uint32_t j = js[n];
            if (j == i || j >= count)
                continue;
            // Falls from 1 at child i towards neighbour j. A pair vector (2, 0) with inverse 0.25
            // and an offset of (1, 0) gives 1 - 2 * 0.25 = 0.5; an offset of (2, 0) gives 0.
            const float h = 1.0f - blendweights::Dot(d, pairs[i + j * count]) * inverses[i + j * count];
            if (h < 0.0f)
            {
                // The weight is the minimum over the neighbours, so once one of them rules the
                // child out the rest cannot raise it again.
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
    }
    blendweights::NormaliseOrShare(weights, count);
}

void GetWeightsDirect(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights, uint32_t count)
{
    const uint32_t* ids = data.m_ChildCount >= count ? data.m_ChildBlendEventIDArray.Get() : nullptr;
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float f =
            ids != nullptr && ids[k] != kNoBlendEvent ? blendweights::ReadFloatParameter(input, ids[k]) : 0.0f;
        weights[k] = std::max(f, 0.0f);
        total += f;
    }
    // Sums up to 1 are left alone even with the flag set, so low parameters keep a low total
    // weight. Parameters 0.5 and 1.5 sum to 2 and become 0.25 and 0.75.
    if (total > 1.0f && data.m_NormalizedBlendValues)
        for (uint32_t k = 0; k < count; ++k)
            weights[k] /= total;
}

namespace blendweights
{
// Writes m_ChildCount floats into childWeights, and the freeform kinds as many pairs into
// pairScratch, so the caller must have checked that count against the workspace size.
void WeighChildren(const BlendTreeNodeConstant& node, const BlendTreeInput& input, BlendTreeWorkspace& workspace)
{
    const uint32_t count = node.m_ChildCount;
    float* weights = workspace.childWeights;
    switch (node.m_BlendType)
    {
    case kBlendSimple1D:
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
            return GetWeightsSimple1D(*data, ReadFloatParameter(input, node.m_BlendEventID), weights, count);
        break;
    case kBlendSimpleDirectional2D:
    case kBlendFreeformDirectional2D:
    case kBlendFreeformCartesian2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
        {
            const Vector2f p(ReadFloatParameter(input, node.m_BlendEventID),
                             ReadFloatParameter(input, node.m_BlendEventYID));
            if (node.m_BlendType == kBlendSimpleDirectional2D)
                return GetWeightsSimpleDirectional(*data, p, weights, count);
            if (node.m_BlendType == kBlendFreeformDirectional2D)
                return GetWeightsFreeformDirectional(*data, p, weights, workspace.pairScratch, count);
            return GetWeightsFreeformCartesian(*data, p, weights, workspace.pairScratch, count);
        }
        break;
    case kBlendDirect:
        if (const BlendDirectDataConstant* data = node.m_BlendDirectData.Get())
            return GetWeightsDirect(*data, input, weights, count);
        break;
    default:
        break;
    }
    // Reached when the blend kind is unknown or its data is missing. Without the fill the children
    // would inherit weights left by the node weighed before.
    std::fill(weights, weights + count, 0.0f);
}

// A clip that cannot be found has length 0, yet its leaf is still recorded and its weight still
// counts in the average duration.
float ClipLength(const ControllerClipList& clips, uint32_t clipID)
{
    const ClipMuscleConstant* clip = clipID < clips.count && clips.clips != nullptr ? clips.clips[clipID] : nullptr;
    return clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
}
} // namespace blendweights

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ControllerClipList& clips)
{
    // Clears the records of the previous evaluation. When the leaves fill the whole capacity no -1
    // remains, so a reader has to stop at the capacity too.
    for (uint32_t i = 0; i < output.capacity; ++i)
        output.leaves[i].clipID = -1;
    output.duration = 0.0f;
    // Nodes beyond the workspace size are ignored, since nodeWeights has no slot for them.
    const uint32_t nodeCount = std::min(tree.m_NodeCount, workspace.size);
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.Get();
    if (nodeCount == 0 || nodes == nullptr)
    {
        output.duration = 1.0f;
        return;
    }
    // A node that no parent reaches keeps weight 0 and so yields no leaf.
    std::fill(workspace.nodeWeights, workspace.nodeWeights + nodeCount, 0.0f);
    workspace.nodeWeights[0] = 1.0f;
    float duration = 0.0f, weightSum = 0.0f;
    uint32_t filled = 0;
    int32_t leafIndex = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = nodes[i].Get();
        if (node == nullptr)
            continue;
        const float w = workspace.nodeWeights[i];
        if (node->m_ClipID != kNoClip)
        {
            if (w > 0.0f && filled < output.capacity)
            {
                BlendTreeLeaf& leaf = output.leaves[filled++];
                leaf.weight = w;
                leaf.clipID = (int32_t)node->m_ClipID;
                // m_Duration scales the clip's length, so a scale of 0 falls back to 1 here
                // instead of being divided by. A negative scale keeps its sign in the inverse but
                // adds a positive length to the duration below.
                leaf.inverseDuration = node->m_Duration != 0.0f ? 1.0f / node->m_Duration : 1.0f;
                leaf.mirror = node->m_Mirror;
                leaf.cycleOffset = node->m_CycleOffset;
                leaf.leafIndex = leafIndex;
                // A clip of 2 seconds with scale 0.5 and weight 0.5 adds 0.5.
                duration += std::fabs(blendweights::ClipLength(clips, node->m_ClipID) * node->m_Duration) * w;
                weightSum += w;
            }
            // Advances for leaves that were not recorded as well, so a leaf node has the same
            // index in every evaluation of the tree, whatever the parameters.
            leafIndex++;
            continue;
        }
        const uint32_t* children = node->m_ChildIndices.Get();
        if (node->m_ChildCount == 0 || children == nullptr || node->m_ChildCount > workspace.size)
            continue;
        // childWeights is reused by each inner node, so the products must be stored before the
        // next node is weighed.
        blendweights::WeighChildren(*node, input, workspace);
        for (uint32_t k = 0; k < node->m_ChildCount; ++k)
            if (children[k] < nodeCount)
                workspace.nodeWeights[children[k]] = workspace.childWeights[k] * w;
    }
    // Below 1 the sum is divided out, so one leaf of length 2 at weight 0.5 gives 1 / 0.5 = 2 and
    // not 1. Totals above 1, which a direct node can produce, are not averaged.
    if (weightSum == 0.0f)
        output.duration = 1.0f;
    else if (weightSum < 1.0f)
        output.duration = duration / weightSum;
    else
        output.duration = duration;
}

uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.Get();
    if (tree.m_NodeCount == 0 || nodes == nullptr)
        return 0;
    // Children follow their parents, so one pass in array order adds up the paths into every node.
    std::vector<uint64_t> paths(tree.m_NodeCount, 0);
    // If the root lists nodes 1 and 2, and both list clip node 3, then paths[3] becomes 2 and the
    // node counts as two leaves.
    paths[0] = 1;
    uint64_t leaves = 0;
    constexpr uint64_t kMost = std::numeric_limits<uint32_t>::max();
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = nodes[i].Get();
        if (node == nullptr || paths[i] == 0)
            continue;
        if (node->m_ClipID != kNoClip)
            leaves = std::min(kMost, leaves + paths[i]);
        const uint32_t* children = node->m_ChildIndices.Get();
        // Only links to later nodes are followed. A link back or to the node itself would add to a
        // count that the single pass has already used.
        for (uint32_t k = 0; children != nullptr && k < node->m_ChildCount; ++k)
            if (children[k] > i && children[k] < tree.m_NodeCount)
                paths[children[k]] = std::min(kMost, paths[children[k]] + paths[i]);
    }
    return (uint32_t)leaves;
}

// One size has to serve arrays indexed by node and arrays indexed by child. A node may list more
// children than the tree has nodes, since the same child can appear repeatedly.
uint32_t BlendTreeWorkspaceSize(const BlendTreeConstant& tree)
{
    uint32_t size = tree.m_NodeCount;
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.Get();
    for (uint32_t i = 0; nodes != nullptr && i < tree.m_NodeCount; ++i)
        if (const BlendTreeNodeConstant* node = nodes[i].Get())
            size = std::max(size, node->m_ChildCount);
    return size;
}
} // namespace kestrane
