/*
 * Converts a pose of muscle values into local bone transforms, then seats the body on the pose's
 * root. HumanPoseToSkeletonPose drives the work: it starts from the bind pose, applies muscles and
 * translation offsets, builds global transforms, and measures the mass centre and body frame from
 * them to place the hips. When a separate muscle pose is given, a second muscle pass replaces the
 * bone rotations and leaves the hips where they were placed. Folding edits the working pose in
 * place, and global holds only partial chains until LocalToGlobalPose fills it.
 */
#include "Modules/Animation/kestrane/human/HumanRetarget.h"

#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/Hand.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

namespace kestrane
{
namespace
{
int32_t BoneNode(const Human* human, uint32_t bone)
{
    return human->m_HumanBoneIndex[bone];
}

// muscles[to + i] += factor * muscles[from + i], then muscles[from + i] = 0, for i below count.
void FoldMuscles(float* dof, uint32_t to, uint32_t from, uint32_t count, float factor)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        dof[to + i] += factor * dof[from + i];
        // Clearing the source makes a repeated fold add nothing.
        dof[from + i] = 0.0f;
    }
}

// The identity stands in for missing axes, so callers multiply without a test. Otherwise the
// reference points into the skeleton's axes array and lasts only as long as that array.
const float4& PostRotation(const Human* human, int32_t node)
{
    static const float4 kNone(0.0f, 0.0f, 0.0f, 1.0f);
    const Axes* axes = HumanNodeAxes(human, node);
    return axes != nullptr ? axes->m_PostQ : kNone;
}

// A composed with (scale * x.t, x.q, x.s).
template <class Path> void ToAvatarSpace(const xform& avatarX, const xform& x, float scale, xform& result)
{
    xform scaled = x;
    Path::Store(Path::Scale(Path::Load(x.t), scale), scaled.t);
    math::XformMulOn<Path>(avatarX, scaled, result);
}

template <class Path> void MusclePass(const Human* human, HumanPose& pose, SkeletonPose* local, SkeletonPose* global)
{
    // Folding comes first because the conversion skips absent bones and their muscles would be
    // lost. Translations come last because they need the rotations just written to local.
    HumanPoseFoldMissingBones(human, pose);
    HumanPoseMusclesToSkeleton(human, pose, local);
    if (human->m_HasTDoF)
        HumanPoseTDoFToSkeleton<Path>(human, pose, human->m_SkeletonPose.Get(), local, global);
}
} // namespace

const Axes* HumanNodeAxes(const Human* human, int32_t node)
{
    if (node < 0)
        return nullptr;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t axesId = skeleton->m_Node[(uint32_t)node].m_AxesId;
    return axesId >= 0 && (uint32_t)axesId < skeleton->m_AxesCount ? &skeleton->m_AxesArray[(uint32_t)axesId] : nullptr;
}

void HumanPoseFoldMissingBones(const Human* human, HumanPose& pose)
{
    float* dof = pose.m_DoFArray;
    if (BoneNode(human, kNeck) < 0)
        FoldMuscles(dof, 12, 9, 3, 1.0f);
    // The 0.5 matches the default limits: 20 degrees for the upper chest against 40 for the chest.
    if (BoneNode(human, kUpperChest) < 0)
        FoldMuscles(dof, 3, 6, 3, 0.5f);
    if (BoneNode(human, kChest) < 0)
        FoldMuscles(dof, 0, 3, 3, 1.0f);
    if (BoneNode(human, kLeftShoulder) < 0)
    {
        FoldMuscles(dof, 39, 37, 1, 0.15f);
        FoldMuscles(dof, 40, 38, 1, 0.28125f);
    }
    if (BoneNode(human, kRightShoulder) < 0)
    {
        FoldMuscles(dof, 48, 46, 1, 0.15f);
        FoldMuscles(dof, 49, 47, 1, 0.28125f);
    }
}

void HumanBoneMusclesToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* local, uint32_t bone)
{
    const int32_t node = BoneNode(human, bone);
    if (node < 0)
        return;
    const float4 muscles = HumanBoneMuscleVector(bone, pose.m_DoFArray);
    MusclesToRotation(human->m_Skeleton.Get(), local, &muscles, node);
}

void HumanPoseMusclesToSkeleton(const Human* human, const HumanPose& pose, SkeletonPose* local)
{
    // Starting at 1 skips the hips: they have no muscles, and writing them here would undo their
    // placement during the second pass.
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
        HumanBoneMusclesToSkeleton(human, pose, local, bone);
    if (human->m_HasLeftHand && !human->m_LeftHand.IsNull())
        HandPoseToSkeleton(human->m_LeftHand.Get(), human->m_Skeleton.Get(), pose.m_LeftHandPose, local);
    if (human->m_HasRightHand && !human->m_RightHand.IsNull())
        HandPoseToSkeleton(human->m_RightHand.Get(), human->m_Skeleton.Get(), pose.m_RightHandPose, local);
}

template <class Path> float4 HumanNodeAxesRotation(const Human* human, int32_t node, const float4& q)
{
    return Path::Stored(Path::NormalizeSafe(Path::QuatMul(Path::Load(q), Path::Load(PostRotation(human, node)))));
}

template <class Path> float4 HumanNodeAxesRotationInverse(const Human* human, int32_t node, const float4& q)
{
    return Path::Stored(
        Path::NormalizeSafe(Path::QuatMul(Path::Load(q), Path::QuatConj(Path::Load(PostRotation(human, node))))));
}

template <class Path>
void HumanPoseTDoFToSkeleton(const Human* human, const HumanPose& pose, const SkeletonPose* bind, SkeletonPose* local,
                             SkeletonPose* global)
{
    typedef typename Path::V V;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    for (int32_t i = 0; i < (int32_t)kHumanTDoFCount; ++i)
    {
        const int32_t bone = HumanTDoFBone(i);
        const int32_t parentBone = HumanBoneParent((uint32_t)bone);
        if (parentBone < 0)
            continue;
        const int32_t c = BoneNode(human, (uint32_t)bone), d = BoneNode(human, (uint32_t)parentBone);
        // A bone whose human parent is absent gets no offset: without an upper chest, the
        // translations of the neck and shoulders are ignored.
        if (c < 0 || d < 0)
            continue;
        // The chain below is computed relative to the parent bone's own parent.
        const int32_t above = skeleton->m_Node[(uint32_t)d].m_ParentId;
        // Only the child's transform relative to the parent is wanted, so the base cancels out;
        // identity here saves walking up to the root.
        if (above >= 0)
            global->m_X[(uint32_t)above] = xform();
        // Restarting from bind keeps a second pass from adding its offset on top of the first.
        local->m_X[(uint32_t)c].t = bind->m_X[(uint32_t)c].t;
        LocalToGlobalChain(skeleton, local, global, c, d);
        const xform& parentX = global->m_X[(uint32_t)d];
        const V g = Path::Load(HumanNodeAxesRotation<Path>(human, d, parentX.q));
        // An offset of 0.1 with a parent scale of 1 and a human scale of 0.95 moves the bone by
        // 0.095.
        const V f = Path::Scale(Path::Mul(Path::Load(parentX.s), Path::Load(pose.m_TDoFArray[i])), human->m_Scale);
        xform& childX = global->m_X[(uint32_t)c];
        Path::Store(Path::Add(Path::Load(childX.t), Path::Rotate(g, Path::Xyz(f))), childX.t);
        GlobalToLocalChain(skeleton, global, local, c, c);
    }
}

template <class Path>
void HumanPoseToSkeletonPose(const Human* human, const HumanPose& body, const HumanPose* muscles,
                             const xform& avatarX, HumanPose& working, SkeletonPose* local, SkeletonPose* global)
{
    typedef typename Path::V V;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const float scale = human->m_Scale;

    HumanPoseCopy(working, body);
    const xform root = working.m_RootX;
    ToAvatarSpace<Path>(avatarX, root, scale, working.m_RootX);

    const HumanPose& goalSource = muscles != nullptr ? *muscles : body;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        xform& goalX = working.m_GoalArray[g].m_X;
        ToAvatarSpace<Path>(avatarX, goalSource.m_GoalArray[g].m_X, scale, goalX);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            // The goal names the sole's point: the foot bone lies one foot length behind it.
            const Axes* axes = HumanNodeAxes(human, BoneNode(human, g == kLeftFootGoal ? kLeftFoot : kRightFoot));
            const float length = axes != nullptr ? axes->m_Length : 0.0f;
            const V back = Path::Mul(Path::Load(goalX.s), Path::Set(-length, 0.0f, 0.0f, 0.0f));
            Path::Store(Path::Add(Path::Load(goalX.t), Path::Rotate(Path::Load(goalX.q), back)), goalX.t);
        }
    }

    CopyPose(human->m_SkeletonPose.Get(), local);
    MusclePass<Path>(human, working, local, global);
    // Global is rebuilt in full because the translation step leaves identity in some of its
    // entries.
    LocalToGlobalPose(skeleton, local, global);

    const int32_t hips = BoneNode(human, kHips);
    if (hips >= 0)
    {
        const V centre = Path::Load(HumanComputeMassCenter(human, global));
        const V frame = Path::QuatConj(Path::Load(HumanComputeBodyFrame(human, global)));
        const xform hipsX = global->m_X[(uint32_t)hips];
        xform& placed = local->m_X[(uint32_t)hips];
        // The body is shifted so that its mass centre is the origin and its frame is undone: hips
        // at height 1.0 with a centre at 0.95 and an identity frame land at 0.05. Node 0 then adds
        // the root.
        Path::Store(Path::Rotate(frame, Path::Xyz(Path::Sub(Path::Load(hipsX.t), centre))), placed.t);
        Path::Store(Path::QuatMul(frame, Path::Load(hipsX.q)), placed.q);
        placed.s = hipsX.s;
    }

    if (muscles != nullptr)
    {
        HumanPoseCopy(working, *muscles, 1u);
        MusclePass<Path>(human, working, local, global);
    }
    // Written last, so the measurements above were taken before node 0 moved to the root.
    local->m_X[0] = working.m_RootX;
}

// The template bodies live in this source file, so each path type must be instantiated here for
// other sources to link.
#define KESTRANE_INSTANTIATE_RETARGET(Path)                                                                           \
    template float4 HumanNodeAxesRotation<Path>(const Human*, int32_t, const float4&);                               \
    template float4 HumanNodeAxesRotationInverse<Path>(const Human*, int32_t, const float4&);                        \
    template void HumanPoseTDoFToSkeleton<Path>(const Human*, const HumanPose&, const SkeletonPose*, SkeletonPose*,  \
                                                SkeletonPose*);                                                      \
    template void HumanPoseToSkeletonPose<Path>(const Human*, const HumanPose&, const HumanPose*, const xform&,      \
                                                HumanPose&, SkeletonPose*, SkeletonPose*);
KESTRANE_INSTANTIATE_RETARGET(math::SimdPath)
KESTRANE_INSTANTIATE_RETARGET(math::ScalarPath)
} // namespace kestrane
