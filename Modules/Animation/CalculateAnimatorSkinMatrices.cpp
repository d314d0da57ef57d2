/*
 * Turns an Animator's skeleton pose into skin matrices. WriteSkinningPose fills the local and
 * global poses of the avatar output; CalculateAnimatorSkinMatrices asks GetSkinningPose for a view
 * of that global pose or, when none was written this frame, for a temporary one built from the
 * default pose. It combines each bone's matrix with the inverse of the root bone and the bind
 * pose, then hands the pose to ReleaseSkinningPose, after which the view must not be used.
 */
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
namespace animatorskinning
{
const char* const kSource = "./Modules/Animation/CalculateAnimatorSkinMatrices";

// Null for a missing avatar as well as for one without a skeleton, so callers need a single test.
const kestrane::Skeleton* AvatarSkeleton(const kestrane::AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// The element's world position and rotation, and the product of the local scales up the chain.
kestrane::xform GlobalTRS(const TransformHierarchy& hierarchy, uint32_t index)
{
    const Vector3f t = transformhierarchy::WorldPosition(hierarchy, index);
    const Quaternionf q = transformhierarchy::WorldRotation(hierarchy, index);
    Vector3f s(1.0f, 1.0f, 1.0f);
    // The walk ends at the root, whose parent index is negative. Local scales of 2 and 3 along the
    // chain give 6; the skew that rotated, uneven scales would cause is not represented.
    for (int32_t i = int32_t(index); i >= 0; i = hierarchy.parentIndices[i])
        s = Scale(s, hierarchy.localTRS[i].s);
    kestrane::xform x;
    x.t = kestrane::float3(t.x, t.y, t.z);
    x.q = kestrane::float4(q.x, q.y, q.z, q.w);
    x.s = kestrane::float3(s.x, s.y, s.z);
    return x;
}

// Walked up from local rotations: unit up to rounding, normalised again; one of no length is none.
Quaternionf ToQuaternion(const kestrane::float4& q)
{
    const Quaternionf r(q.x, q.y, q.z, q.w);
    return Dot(r, r) > 1e-30f ? Normalize(r) : Quaternionf::identity();
}

// a x b for column matrices; neither may alias the result.
void Multiply(const __m128 a[4], const __m128 b[4], __m128 result[4])
{
    for (int k = 0; k < 4; ++k)
    {
        // Each result column is the sum of a's columns weighted by the four components of b's
        // column. It is stored while later columns are still to be read, which is why the result
        // may not share storage with a or b.
        const __m128 c = b[k];
        result[k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0], _mm_shuffle_ps(c, c, _MM_SHUFFLE(0, 0, 0, 0))),
                                          _mm_mul_ps(a[1], _mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 1, 1, 1)))),
                               _mm_add_ps(_mm_mul_ps(a[2], _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 2, 2, 2))),
                                          _mm_mul_ps(a[3], _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3)))));
    }
}

// The three axes' fourth components 0, the translation's 1: the pose's matrices leave them unset.
void MakeAffine(__m128 columns[4])
{
    // The highest lane comes first in the argument list, so the 0 clears w and the three -1 keep
    // x, y and z.
    const __m128 axisMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    for (int k = 0; k < 3; ++k)
        columns[k] = _mm_and_ps(columns[k], axisMask);
    // w is zero after the mask, so the OR sets it to exactly 1.
    columns[3] = _mm_or_ps(_mm_and_ps(columns[3], axisMask), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
}

void LoadAffine(const float* columns, __m128 out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = _mm_loadu_ps(columns + 4 * k);
    MakeAffine(out);
}

// Changes the caller's columns too: their fourth components are reset before the copy.
void StoreAffine(__m128 columns[4], Matrix4x4f& out)
{
    MakeAffine(columns);
    for (int k = 0; k < 4; ++k)
        _mm_storeu_ps(out.GetPtr() + 4 * k, columns[k]);
}
} // namespace animatorskinning
} // namespace

void Animator::WriteSkinningPose()
{
    using namespace animatorskinning;
    const AvatarDataSet& set = m_AvatarDataSet;
    const kestrane::Skeleton* skeleton = AvatarSkeleton(set.constant);
    if (skeleton == nullptr || set.output == nullptr || set.workspace == nullptr)
        return;
    kestrane::SkeletonPose* local = set.output->m_SkeletonPose;
    kestrane::SkeletonMatrixPose* global = set.output->m_MatrixPose;
    if (local == nullptr || global == nullptr || local->m_Count < skeleton->m_Count ||
        global->m_Count < skeleton->m_Count)
        return;
    // A human's steps leave its pose in the output; a generic skeleton takes its bound values over the defaults.
    if (set.constant->m_Human.IsNull())
    {
        const kestrane::SkeletonPose* defaults = set.constant->m_DefaultPose.Get();
        const BoundValueArray* bound = m_ControllerDataSet.bindings != nullptr ? m_ControllerDataSet.bindings->values
                                                                              : nullptr;
        const kestrane::ValueArray* values = m_Result != nullptr ? m_Result->values : nullptr;
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        {
            const kestrane::xform fallback =
                defaults != nullptr && i < defaults->m_Count ? defaults->m_X[i] : kestrane::xform();
            // Bound values are used only when the bindings, their node indices and a result are
            // all there; otherwise the whole skeleton takes its defaults.
            if (bound != nullptr && bound->nodeIndices != nullptr && values != nullptr)
                kestrane::LoadBoundXform(bound->nodeIndices[i], *values, fallback, local->m_X[i]);
            else
                local->m_X[i] = fallback;
        }
        // Comes after the loop because it replaces whatever the loop gave node 0: the root is
        // placed by the workspace's avatar transform.
        local->m_X[0] = set.workspace->m_AvatarX;
    }
    kestrane::PoseToMatrices(local, global);
    kestrane::LocalToGlobalMatrices(skeleton, global, global);
}

bool Animator::GetSkinningPose(const AnimatorSkinningJobData& data, AnimatorSkinningPose& pose) const
{
    using namespace animatorskinning;
    // Cleared first so that a false return leaves an empty pose, which the job still passes to
    // ReleaseSkinningPose.
    pose = AnimatorSkinningPose();
    const AvatarDataSet& set = m_AvatarDataSet;
    const kestrane::Skeleton* skeleton = AvatarSkeleton(set.constant);
    if (skeleton == nullptr || set.output == nullptr || set.output->m_MatrixPose == nullptr ||
        set.output->m_MatrixPose->m_Count < skeleton->m_Count || skeleton->m_Count == 0)
        return false;
    // An index that is negative or past the skeleton means node 0. The job applies the same rule
    // with pose.count, which equals the skeleton's count, so rotation and translation come from
    // one node.
    const int32_t root = data.rootIndex >= 0 && uint32_t(data.rootIndex) < skeleton->m_Count ? data.rootIndex : 0;
    if (set.workspace != nullptr && set.workspace->writtenThisFrame && set.output->m_SkeletonPose != nullptr &&
        set.output->m_SkeletonPose->m_Count >= skeleton->m_Count)
    {
        // Borrowed from the avatar output; temporary stays null, so this pose owns nothing.
        pose.global = set.output->m_MatrixPose->m_X.Get();
        pose.count = skeleton->m_Count;
        pose.rootRotation = ToQuaternion(kestrane::GlobalRotationOfNode(skeleton, set.output->m_SkeletonPose, root));
        return true;
    }
    // Not written this frame (culled, or not evaluated yet): the default pose where the Animator stands.
    const kestrane::SkeletonPose* defaults = set.constant->m_DefaultPose.Get();
    if (defaults == nullptr || defaults->m_Count < skeleton->m_Count)
        return false;
    // Both poses are made in job-temporary memory. The local one is destroyed below once the root
    // rotation has been read from it; the matrix pose lives until ReleaseSkinningPose, which uses
    // an allocator with the same label.
    kestrane::memory::HeapAllocator allocator(kMemTempJobAlloc);
    kestrane::SkeletonPose* local = kestrane::CreateSkeletonPose(skeleton, allocator);
    pose.temporary = kestrane::CreateSkeletonMatrixPose(skeleton, allocator);
    kestrane::CopyPose(defaults, local);
    // The root's default is replaced by the Animator's world transform, which puts the globals
    // below in world space; without a hierarchy it keeps the default.
    if (data.animatorHierarchy != nullptr)
        local->m_X[0] = GlobalTRS(*data.animatorHierarchy, data.animatorIndex);
    kestrane::PoseToMatrices(local, pose.temporary);
    kestrane::LocalToGlobalMatrices(skeleton, pose.temporary, pose.temporary);
    pose.rootRotation = ToQuaternion(kestrane::GlobalRotationOfNode(skeleton, local, root));
    kestrane::DestroySkeletonPose(local, allocator);
    pose.global = pose.temporary->m_X.Get();
    pose.count = skeleton->m_Count;
    return true;
}

void Animator::ReleaseSkinningPose(AnimatorSkinningPose& pose) const
{
    kestrane::memory::HeapAllocator allocator(kMemTempJobAlloc);
    kestrane::DestroySkeletonMatrixPose(pose.temporary, allocator);
    pose = AnimatorSkinningPose();
}

void CalculateAnimatorSkinMatrices(AnimatorSkinningJobData* data)
{
    using namespace animatorskinning;
    if (data == nullptr)
        return;
    const Animator* animator = static_cast<const Animator*>(data->animator);
    const int32_t count = data->count;
    Matrix4x4f* out = data->output;
    AnimatorSkinningPose pose;
    if (animator != nullptr && animator->GetSkinningPose(*data, pose))
    {
        if ((reinterpret_cast<uintptr_t>(out) & 15) != 0)
            DebugStringToFile("Skin matrices must be 16-byte aligned", kSource, 40, kLogModeError);
        // The inverse of the root bone's rigid transform: R = conj(q), t = -R x (the root's translation).
        __m128 inverseRoot[4];
        // Left unset in world space, where the loop does not read it.
        if (!data->worldSpace)
        {
            const int32_t root = data->rootIndex >= 0 && uint32_t(data->rootIndex) < pose.count ? data->rootIndex : 0;
            Matrix4x4f rotation;
            QuaternionToMatrix(Conjugate(pose.rootRotation), rotation);
            LoadAffine(rotation.GetPtr(), inverseRoot);
            const kestrane::float4& translation = pose.global[root].m_Col[3];
            const __m128 rootT = _mm_set_ps(0.0f, translation.z, translation.y, translation.x);
            // Rotates the translation by R. The columns' w components are 0, so the sum's is too
            // and the subtraction leaves w at 1. With no rotation and a root at (1, 2, 3), the
            // last column becomes (-1, -2, -3, 1).
            __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(inverseRoot[0], _mm_shuffle_ps(rootT, rootT, 0x00)),
                                             _mm_mul_ps(inverseRoot[1], _mm_shuffle_ps(rootT, rootT, 0x55))),
                                  _mm_mul_ps(inverseRoot[2], _mm_shuffle_ps(rootT, rootT, 0xAA)));
            inverseRoot[3] = _mm_sub_ps(_mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f), t);
        }
        const SharedMeshData* mesh = data->worldSpace ? nullptr : data->sharedMeshData;
        const size_t bindPoses = mesh != nullptr ? mesh->m_BindPose.size() : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // Each bone names its skeleton node. One outside the pose counts as an identity global
            // matrix, which in root-relative mode is still taken through the inverse root.
            const uint32_t node = data->skeletonIndices[i];
            __m128 g[4];
            if (node < pose.count)
                LoadAffine(&pose.global[node].m_Col[0].x, g);
            else
                LoadAffine(Matrix4x4f::identity.GetPtr(), g);
            if (data->worldSpace)
            {
                StoreAffine(g, out[i]);
                continue;
            }
            __m128 rooted[4];
            Multiply(inverseRoot, g, rooted);
            // A bone without a bind pose of its own gets its root-relative matrix alone: with 20
            // bind poses, index 20 is the first such.
            if (mesh != nullptr && size_t(i) < bindPoses)
            {
                // Read from right to left, the product takes a vertex from mesh space to the bone
                // by the bind pose, to the world by the global matrix and into the root's frame by
                // the inverse. The root's scale is not undone.
                __m128 bind[4], skinned[4];
                LoadAffine(mesh->m_BindPose[size_t(i)].GetPtr(), bind);
                Multiply(rooted, bind, skinned);
                StoreAffine(skinned, out[i]);
            }
            else
                StoreAffine(rooted, out[i]);
        }
    }
    else
    {
        DebugStringToFile("no animated pose. thread failure.", kSource, 77, kLogModeError);
        for (int32_t i = 0; i < count; ++i)
            out[i].SetIdentity();
    }
    // Not before this point: pose.global may lie in the temporary block this call destroys.
    if (animator != nullptr)
        animator->ReleaseSkinningPose(pose);
    // The renderer frees a record it made for its own thread; the scheduled ones are the job's to free, and
    // with them goes the job's reference on the mesh data.
    if (data->freeWhenDone)
        AnimatorSkinningJobData::Free(data);
}
