/*
 * Builds a clip's root transforms from sampled floats and from the clip's deltas, and moves a
 * root-motion bone's chain under a new root. The two readers go through the index map, where -1
 * means no curve, and prefer a quaternion curve to an Euler one. The rebasing works on the typed
 * value array instead: it loads the bone's chain into the caller's work poses, replaces the
 * ancestors, solves the bone again and stores the chain back. Node 0 of the local work pose must
 * be the identity on entry and is the identity again on return.
 */
#include "Modules/Animation/kestrane/clip/ClipRootValues.h"

#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <algorithm>

namespace kestrane
{
namespace
{
const float4 kIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);

// Read deltas, or zeros where the clip has none.
template <int N>
void ReadRootDeltas(const ClipMuscleConstant& constant, int32_t k, float* start, float* stop, float* reference)
{
    // ReadClipDeltas writes nothing when it refuses the range, so the outputs would stay
    // uninitialised without the loop below.
    if (ReadClipDeltas(constant, k, N, start, stop, reference))
        return;
    for (int c = 0; c < N; ++c)
    {
        start[c] = stop[c] = 0.0f;
        if (reference != nullptr)
            reference[c] = 0.0f;
    }
}

bool MaskSet(const ValueArrayMask* mask, const OffsetPtr<bool> ValueArrayMask::*kind, int32_t index)
{
    // The member pointer picks which kind's flags are tested, so one helper serves positions,
    // rotations and scales. Without a mask, an entry counts as set.
    return mask == nullptr || (mask->*kind)[index];
}

// Fills parents first: from the root's child down to node.
template <class Visit> void WalkChain(const Skeleton& skeleton, int32_t node, const Visit& visit)
{
    // Node 0 and a parent of -1 both end the recursion, so the root is neither loaded nor stored.
    // For a chain 0, 1, 2, a call with node 2 visits 1 and then 2.
    if (node <= 0)
        return;
    WalkChain(skeleton, skeleton.m_Node[node].m_ParentId, visit);
    visit(node);
}
} // namespace

void GetClipRootXforms(int32_t positionIndex, int32_t rotationIndex, const ClipMuscleConstant& constant,
                       const ClipOutputBuffer& first, const ClipOutputBuffer& second, const ClipValueIndexMap& map,
                       ClipRootXforms& output)
{
    // The argument is a slot of the value array, and the map turns it into an offset in the float
    // buffer: slot 2 with map entry 7 reads floats 7, 8 and 9. Slots are not tested against the
    // map's counts, so a non-negative one must be in range.
    const int32_t a = positionIndex >= 0 ? map.m_PositionIndex[positionIndex] : -1;
    const int32_t b = rotationIndex >= 0 ? map.m_QuaternionIndex[rotationIndex] : -1;
    const int32_t c = rotationIndex >= 0 && map.m_EulerIndex != nullptr ? map.m_EulerIndex[rotationIndex] : -1;
    output.hasPosition = a != -1;
    output.hasRotation = b != -1 || c != -1;
    xform* all[4] = {&output.previous, &output.current, &output.stop, &output.start};

    if (a == -1)
        for (xform* x : all)
            x->t = float3(0.0f, 0.0f, 0.0f);
    else
    {
        output.previous.t = float3(first.values[a], first.values[a + 1], first.values[a + 2]);
        output.current.t = float3(second.values[a], second.values[a + 1], second.values[a + 2]);
        // Passing the address of x relies on x, y and z lying next to each other as floats.
        ReadRootDeltas<3>(constant, a, &output.start.t.x, &output.stop.t.x, nullptr);
    }

    if (b != -1)
    {
        output.previous.q = NormalizeClipQuaternion(first.values + b);
        output.current.q = NormalizeClipQuaternion(second.values + b);
        ReadRootDeltas<4>(constant, b, &output.start.q.x, &output.stop.q.x, nullptr);
    }
    else if (c == -1)
        for (xform* x : all)
            x->q = kIdentityRotation;
    else
    {
        const int32_t order = map.m_EulerOrder[rotationIndex];
        float3 start, stop;
        // Euler deltas are in degrees like the samples, so they go into temporaries first and are
        // converted with the same rotation order.
        ReadRootDeltas<3>(constant, c, &start.x, &stop.x, nullptr);
        output.previous.q =
            EulerDegreesToQuaternion(float3(first.values[c], first.values[c + 1], first.values[c + 2]), order);
        output.current.q =
            EulerDegreesToQuaternion(float3(second.values[c], second.values[c + 1], second.values[c + 2]), order);
        output.start.q = EulerDegreesToQuaternion(start, order);
        output.stop.q = EulerDegreesToQuaternion(stop, order);
    }

    for (xform* x : all)
        x->s = float3(1.0f, 1.0f, 1.0f, 1.0f);
}

void GetClipRootDeltaXforms(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                            const ClipMuscleConstant& constant, const ClipValueIndexMap& map,
                            const ValueArrayMask* sourceMask, xform& start, xform& stop, xform& reference)
{
    // The mask is tested before the map is read, so a masked-out position takes the same path as
    // one without a curve.
    const int32_t k = positionIndex >= 0 && MaskSet(sourceMask, &ValueArrayMask::m_PositionValues, positionIndex)
                          ? map.m_PositionIndex[positionIndex]
                          : -1;
    if (k != -1)
        ReadRootDeltas<3>(constant, k, &start.t.x, &stop.t.x, &reference.t.x);
    else
        start.t = stop.t = reference.t = float3(0.0f, 0.0f, 0.0f);

    const bool rotation = rotationIndex >= 0 && MaskSet(sourceMask, &ValueArrayMask::m_QuaternionValues, rotationIndex);
    const int32_t q = rotation ? map.m_QuaternionIndex[rotationIndex] : -1;
    const int32_t e = rotation && map.m_EulerIndex != nullptr ? map.m_EulerIndex[rotationIndex] : -1;
    if (q != -1)
        ReadRootDeltas<4>(constant, q, &start.q.x, &stop.q.x, &reference.q.x);
    else if (e != -1)
    {
        float3 a, b, r;
        ReadRootDeltas<3>(constant, e, &a.x, &b.x, &r.x);
        const int32_t order = map.m_EulerOrder[rotationIndex];
        start.q = EulerDegreesToQuaternion(a, order);
        stop.q = EulerDegreesToQuaternion(b, order);
        reference.q = EulerDegreesToQuaternion(r, order);
    }
    else
        start.q = stop.q = reference.q = kIdentityRotation;

    const int32_t s = scaleIndex >= 0 && MaskSet(sourceMask, &ValueArrayMask::m_ScaleValues, scaleIndex)
                          ? map.m_ScaleIndex[scaleIndex]
                          : -1;
    if (s != -1)
        ReadRootDeltas<3>(constant, s, &start.s.x, &stop.s.x, &reference.s.x);
    else
        start.s = stop.s = reference.s = float3(1.0f, 1.0f, 1.0f, 1.0f);
}

void RebaseRootMotionBone(const AvatarConstant& avatar, const SkeletonNodeBinding* bindings, const xform& X,
                          ValueArray& values, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = avatar.m_RootMotionSkeleton.Get();
    const SkeletonPose* avatarPose = avatar.m_AvatarSkeletonPose.Get();
    const SkeletonPose* defaultPose = avatar.m_DefaultPose.Get();
    // Returns with the values untouched unless the index array and both work poses cover the
    // root-motion skeleton's nodes; the loops below do not test these bounds again.
    if (skeleton == nullptr || skeleton->m_Count == 0 || avatarPose == nullptr || defaultPose == nullptr ||
        avatar.m_RootMotionSkeletonIndexCount < skeleton->m_Count || local.m_Count < skeleton->m_Count ||
        global.m_Count < skeleton->m_Count)
        return;
    const int32_t n = (int32_t)skeleton->m_Count, bone = n - 1;
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();

    // The index array translates a root-motion node into an avatar node, which is what the
    // bindings and the avatar pose are indexed by.
    WalkChain(*skeleton, bone,
              [&](int32_t node)
              {
                  const int32_t c = map[node];
                  LoadBoundXform(bindings[c], values, avatarPose->m_X[c], local.m_X[node]);
              });
    // This must run before the ancestors are replaced: it records the bone's animated placement,
    // which the solve below has to reproduce.
    LocalToGlobalPose(skeleton, &local, &global);

    local.m_X[0] = X;
    for (int32_t k = 1; k < bone; ++k)
        local.m_X[k] = defaultPose->m_X[map[k]];
    const Human* human = avatar.m_Human.Get();
    const bool humanoid = human != nullptr && !human->m_Skeleton.IsNull() && human->m_Skeleton->m_Count > 0;
    // Ends at n - 2, the node before the bone, so that the bone's entry in the global pose keeps
    // its animated placement while its ancestors move under X.
    if (!humanoid && avatar.m_RootMotionBoneIndex > 0 && n >= 2)
        LocalToGlobalChain(skeleton, &local, &global, n - 2, 0);
    // Only the bone's local transform is solved again, from the global pose as it now stands.
    GlobalToLocalChain(skeleton, &global, &local, bone, bone);
    // Node 0 is never loaded from the values, so X left here would offset the global pass of the
    // next call that uses this work pose.
    local.m_X[0] = xform();

    WalkChain(*skeleton, bone, [&](int32_t node) { StoreBoundXform(bindings[map[node]], local.m_X[node], values); });
}

void StorePoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonNodeBinding* bindings,
                       ValueArray& values)
{
    // The smaller count bounds the loop; the bindings carry no count and must have an entry for
    // each of these nodes.
    const uint32_t nodes = std::min(skeleton.m_Count, pose.m_Count);
    for (uint32_t i = 0; i < nodes; ++i)
        StoreBoundXform(bindings[i], pose.m_X[i], values);
}
} // namespace kestrane
