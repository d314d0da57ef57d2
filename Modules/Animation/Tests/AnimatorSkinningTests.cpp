// Skin matrices from an optimised Animator's skeleton: this frame's written pose or the avatar's default pose
// placed at the Animator, in world space or relative to the root bone with bind poses; the messages for a
// misaligned output and for a missing pose; and the job's reference on the mesh data dropped once.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/Tests/ChainAvatarTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/math/xform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
namespace animatorskinningtest
{
const char* const kMisaligned = "Skin matrices must be 16-byte aligned";
const char* const kNoPose = "no animated pose. thread failure.";

uint32_t Hash(const char* name)
{
    return Crc32Compute(name, std::strlen(name));
}

// Half the angle in radians is degrees times pi over 360. For 90 degrees that is 45 degrees,
// giving (0, 0, 0.7071, 0.7071).
Quaternionf AboutZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0, 0, std::sin(half), std::cos(half));
}

Quaternionf AboutY(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0, std::sin(half), 0, std::cos(half));
}

Matrix4x4f TRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s = Vector3f(1, 1, 1))
{
    Matrix4x4f m;
    return m.SetTRS(t, q, s);
}

// The left factor is taken by value, so the in-place product changes a copy. The result applies b
// first and then a, the order for parent times child.
Matrix4x4f Times(Matrix4x4f a, const Matrix4x4f& b)
{
    MultiplyMatrices4x4InPlace(a, b);
    return a;
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-4f) << "element " << i;
}

kestrane::xform Xform(const Vector3f& t, const Quaternionf& q, const Vector3f& s = Vector3f(1, 1, 1))
{
    kestrane::xform x;
    x.t = kestrane::float3(t.x, t.y, t.z);
    x.q = kestrane::float4(q.x, q.y, q.z, q.w);
    x.s = kestrane::float3(s.x, s.y, s.z);
    return x;
}

// Mesh data whose destruction is counted.
std::atomic<int> s_MeshDataDestroyed{0};
// Stands in for the plain mesh data so that a test can tell one destruction from none or two. The
// counter is atomic because the last reference may be dropped on a worker thread.
class CountedMeshData : public SharedMeshData
{
public:
    explicit CountedMeshData(MemLabelId label) : SharedMeshData(label) {}
    ~CountedMeshData() override { s_MeshDataDestroyed.fetch_add(1); }
};

class AnimatorSkinningTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        for (Object* object : m_Assets)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }

    // Root, "Hip" one along x turned a quarter about z, "Knee" two along the hip's y: the default pose.
    Avatar* NewLegAvatar()
    {
        // The root's own pose, (7, 7, 7) turned 30 degrees about y, is a marker: no expected
        // matrix contains it, so a job that failed to replace the root would show at once.
        Avatar* avatar = chainavatartest::NewChainAvatar(
            {0, Hash("Hip"), Hash("Knee")},
            {Xform(Vector3f(7, 7, 7), AboutY(30)), Xform(m_Hip, m_HipRotation), Xform(m_Knee, Quaternionf::identity())});
        m_Assets.push_back(avatar);
        return avatar;
    }
    Animator& NewOptimisedAnimator(const char* name = "Leg")
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        Animator& animator = AddComponent<Animator>(go);
        animator.SetHasTransformHierarchy(false);
        animator.SetAvatar(NewLegAvatar());
        // An EXPECT, as the method returns a reference and an ASSERT could not leave it.
        EXPECT_NE(nullptr, animator.GetAvatarConstant());
        return animator;
    }
    // The nodes' global matrices under a root at (t, q, s).
    void ExpectedGlobals(const Matrix4x4f& root, Matrix4x4f out[3]) const
    {
        // The nodes form a chain, so each global matrix is the previous one times the local pose.
        // Under an identity root the hip is at (1, 0, 0), and the knee's (0, 2, 0), turned a
        // quarter, lands at (-1, 0, 0).
        out[0] = root;
        out[1] = Times(out[0], TRS(m_Hip, m_HipRotation));
        out[2] = Times(out[1], TRS(m_Knee, Quaternionf::identity()));
    }
    // The job over nodes 1 and 2 (and 0), on this thread.
    void Run(Animator& animator, int32_t root, bool worldSpace, SharedMeshData* mesh, Matrix4x4f* out,
             int32_t count = 3)
    {
        AnimatorSkinningJobData* data = AnimatorSkinningJobData::Create();
        ASSERT_NE(nullptr, data);
        data->animator = &animator;
        // The record holds just a pointer to the indices. The fixture's array outlives the job,
        // which a temporary would not.
        data->skeletonIndices = m_Nodes;
        data->rootIndex = root;
        data->count = count;
        // May be null, which means no bind poses. If it is set, the job gives up one reference, so
        // the caller must have added one if it wants to go on using the mesh data.
        data->sharedMeshData = mesh;
        data->worldSpace = worldSpace ? 1 : 0;
        // Looked up for each run, after the test has placed the Animator.
        const TransformAccess access = animator.GetGameObject().GetTransformPtr()->GetTransformAccess();
        data->animatorHierarchy = access.hierarchy;
        data->animatorIndex = access.index;
        data->output = out;
        // The job disposes of the record itself, so data must not be touched after the call.
        data->freeWhenDone = 1;
        CalculateAnimatorSkinMatrices(data);
    }

    const Vector3f m_Hip = Vector3f(1, 0, 0);
    const Quaternionf m_HipRotation = AboutZ(90);
    const Vector3f m_Knee = Vector3f(0, 2, 0);
    // Output i belongs to node m_Nodes[i]. The order is deliberately not ascending, so mixing up
    // output and node positions gives wrong matrices.
    const uint16_t m_Nodes[3] = {1, 2, 0};
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
};

TEST_F(AnimatorSkinningTest, InWorldSpaceTheOutputsAreTheWrittenOrTheDefaultPosesGlobalMatrices)
{
    Animator& animator = NewOptimisedAnimator();
    Transform& own = *animator.GetGameObject().GetTransformPtr();
    // This place differs from m_AvatarX below in position, rotation and scale, so each case can
    // pass with its own root and not with the other's.
    own.SetPosition(Vector3f(0, 3, 0));
    own.SetRotation(AboutZ(-45));
    own.SetLocalScale(Vector3f(2, 2, 2));
    kestrane::HumanWorkPoses& workspace = *animator.GetAvatarDataSetForUpdate().workspace;
    workspace.m_AvatarX = Xform(Vector3f(5, 0, 0), AboutY(90));

    struct Case
    {
        const char* name;
        bool written;
        Matrix4x4f root;
    };
    const Case cases[] = {
        // The pass-two write puts the avatar's place at the root.
        {"written", true, TRS(Vector3f(5, 0, 0), AboutY(90))},
        // Not evaluated this frame (culled): the default pose, its root replaced by the Animator's transform.
        {"not written", false, TRS(Vector3f(0, 3, 0), AboutZ(-45), Vector3f(2, 2, 2))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second case leaves the pose written by the first in the buffer. The flag set below
        // is all that tells the job to pass it over for the default pose.
        if (c.written)
            animator.WriteSkinningPose();
        workspace.writtenThisFrame = c.written;
        alignas(16) Matrix4x4f out[3];
        LogCapture log;
        // A root bone index of 1 is passed, yet the expected matrices hold no inverse of the hip:
        // in world space the root bone plays no part.
        Run(animator, 1, true, nullptr, out);
        EXPECT_TRUE(log.Entries().empty());
        Matrix4x4f expected[3];
        ExpectedGlobals(c.root, expected);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            ExpectMatrixNear(expected[m_Nodes[i]], out[i]);
            // The bottom row is compared exactly, without tolerance: the outputs are affine and
            // the job has to fill in all four values.
            EXPECT_EQ(0.0f, out[i].Get(3, 0));
            EXPECT_EQ(0.0f, out[i].Get(3, 1));
            EXPECT_EQ(0.0f, out[i].Get(3, 2));
            EXPECT_EQ(1.0f, out[i].Get(3, 3));
        }
    }
}

TEST_F(AnimatorSkinningTest, RelativeToTheRootBoneTheOutputsTakeItsInverseRigidTransformAndTheBindPoses)
{
    Animator& animator = NewOptimisedAnimator();
    kestrane::HumanWorkPoses& workspace = *animator.GetAvatarDataSetForUpdate().workspace;
    // The scale of 3 tells a rigid inverse from a full one: it stays in the outputs, where a full
    // inverse of the hip would cancel it. It also moves the hip to (0, 0, 1), that is 4 - 3 along
    // z.
    workspace.m_AvatarX = Xform(Vector3f(0, 0, 4), AboutY(90), Vector3f(3, 3, 3));
    animator.WriteSkinningPose();
    workspace.writtenThisFrame = true;
    Matrix4x4f globals[3];
    ExpectedGlobals(TRS(Vector3f(0, 0, 4), AboutY(90), Vector3f(3, 3, 3)), globals);

    SharedMeshData* mesh = SharedMeshData::Create(kMemAnimation);
    // One bind pose per output and not per node: the first goes with node 1, the second with node
    // 2, the third with the root.
    mesh->m_BindPose.push_back(TRS(Vector3f(-1, 0, 0), Quaternionf::identity()));
    mesh->m_BindPose.push_back(TRS(Vector3f(0, -0.5f, 0), AboutZ(30)));
    mesh->m_BindPose.push_back(Matrix4x4f::identity);
    // The root bone's rigid transform: the hip's global place and rotation, its scale left out.
    Matrix4x4f hipInverse;
    // The position is the fourth column of the hip's global matrix. The rotation is built from the
    // quaternions, because the matrix's own axes are three times too long.
    hipInverse.SetTRInverse(Vector3f(globals[1].Get(0, 3), globals[1].Get(1, 3), globals[1].Get(2, 3)),
                            AboutY(90) * m_HipRotation);
    struct Case
    {
        const char* name;
        bool withMesh;
    };
    for (const Case& c : {Case{"bind poses", true}, Case{"no mesh data", false}})
    {
        SCOPED_TRACE(c.name);
        // The job drops one reference, so it is given its own: the count goes from 1 to 2 and
        // back, and the mesh data is still there for the comparison below.
        if (c.withMesh)
            mesh->AddRef();
        alignas(16) Matrix4x4f out[3];
        Run(animator, 1, false, c.withMesh ? mesh : nullptr, out);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            // Read from right to left: bind pose first, then the node's global matrix, then the
            // root bone's inverse.
            const Matrix4x4f rooted = Times(hipInverse, globals[m_Nodes[i]]);
            ExpectMatrixNear(c.withMesh ? Times(rooted, mesh->m_BindPose[size_t(i)]) : rooted, out[i]);
        }
    }
    EXPECT_EQ(1, mesh->GetRefCount()) << "the job dropped the reference it was given";
    mesh->Release();

    // A root bone at the identity and no mesh data: each output is its node's global matrix.
    workspace.m_AvatarX = kestrane::xform();
    // The avatar's place goes into the skeleton when the pose is written, so changing m_AvatarX
    // has no effect until this second write. The flag is still set from above.
    animator.WriteSkinningPose();
    ExpectedGlobals(Matrix4x4f::identity, globals);
    alignas(16) Matrix4x4f out[3];
    Run(animator, 0, false, nullptr, out);
    for (int i = 0; i < 3; ++i)
        ExpectMatrixNear(globals[m_Nodes[i]], out[i]);
}

TEST_F(AnimatorSkinningTest, AMisalignedOutputIsReportedOnceAndStillWrittenAndNoPoseGivesIdentities)
{
    Animator& animator = NewOptimisedAnimator();
    // With nothing written, the default pose sits under the Animator's untouched transform, hence
    // the identity root in the expected matrices.
    animator.GetAvatarDataSetForUpdate().workspace->writtenThisFrame = false;
    Matrix4x4f globals[3];
    ExpectedGlobals(Matrix4x4f::identity, globals);
    // Three matrices take 48 floats and the other 4 leave room for the shift. Starting one float
    // in puts the output 4 bytes past a 16-byte boundary.
    alignas(16) float storage[3 * 16 + 4];
    Matrix4x4f* misaligned = reinterpret_cast<Matrix4x4f*>(storage + 1);
    {
        LogCapture log;
        Run(animator, 0, true, nullptr, misaligned);
        // One message for the job, not one for each of the three matrices.
        ASSERT_EQ(1u, log.Entries().size());
        const LogCapture::Entry entry = log.Entries()[0];
        EXPECT_EQ(kMisaligned, entry.message);
        EXPECT_EQ("./Modules/Animation/CalculateAnimatorSkinMatrices", entry.file);
        // The reported line is part of the check, so moving the message within its source means
        // changing this number too, as with 77 further down.
        EXPECT_EQ(40, entry.line);
        for (int i = 0; i < 3; ++i)
        {
            Matrix4x4f written;
            // Copied bytewise into an aligned local, since reading through the misaligned pointer
            // could itself use aligned loads.
            std::memcpy(&written, misaligned + i, sizeof(written));
            ExpectMatrixNear(globals[m_Nodes[i]], written);
        }
    }

    // An Animator without an avatar has no pose.
    GameObject& bare = NewGameObject("Bare");
    m_GameObjects.push_back(&bare);
    Animator& without = AddComponent<Animator>(bare);
    without.SetHasTransformHierarchy(false);
    alignas(16) Matrix4x4f out[3];
    // Filled with a shift to (9, 9, 9) beforehand, so identities afterwards prove that the job
    // wrote them and did not just leave the outputs alone.
    for (Matrix4x4f& m : out)
        m = TRS(Vector3f(9, 9, 9), Quaternionf::identity());
    LogCapture log;
    Run(without, 0, false, nullptr, out);
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(kNoPose, log.Entries()[0].message);
    EXPECT_EQ(77, log.Entries()[0].line);
    for (const Matrix4x4f& m : out)
        ExpectMatrixNear(Matrix4x4f::identity, m);
}

TEST_F(AnimatorSkinningTest, TheRenderersScheduledJobLogsAMisalignedOutputOnceAndSkinsFromTheDefaultPose)
{
    // The first local, so it is torn down after everything declared below it, the fence included.
    GlobalJobQueueScope queue(2);
    Animator& animator = NewOptimisedAnimator();
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Assets.push_back(mesh);
    skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 255, 255, 255));
    mesh->GetBoneNameHashes().push_back(Hash("Hip"));
    mesh->GetBoneNameHashes().push_back(Hash("Knee"));
    mesh->SetRootBoneNameHash(Hash("Hip"));
    GameObject& body = NewGameObject("Body");
    // At the front, so that TearDown destroys this child before the Animator's object above it.
    m_GameObjects.insert(m_GameObjects.begin(), &body);
    SetParent(body, &animator.GetGameObject());
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(body);
    renderer.SetMesh(mesh);

    alignas(16) float storage[2 * 16 + 4];
    // Two floats in, 8 bytes past a 16-byte boundary.
    Matrix4x4f* misaligned = reinterpret_cast<Matrix4x4f*>(storage + 2);
    LogCapture log;
    JobFence fence;
    ASSERT_TRUE(renderer.CalculateSkinMatrices(fence, misaligned, 2));
    ASSERT_FALSE(fence.IsEmpty()) << "scheduled after the Animator's jobs";
    // The outputs and the log may be read only from here on, because the job can run on another
    // thread until its fence completes.
    CompleteFence(fence);
    EXPECT_EQ(1, log.Count(kMisaligned));
    // Relative to the hip: the hip at the identity, the knee two along the hip's y.
    Matrix4x4f hip, knee;
    std::memcpy(&hip, misaligned, sizeof(hip));
    std::memcpy(&knee, misaligned + 1, sizeof(knee));
    ExpectMatrixNear(Matrix4x4f::identity, hip);
    // No pose was written in this test, so this is the default one. Dividing out the hip leaves
    // the knee's local place, (0, 2, 0).
    ExpectMatrixNear(TRS(m_Knee, Quaternionf::identity()), knee);
}

TEST_F(AnimatorSkinningTest, JobsOnWorkersDropTheirMeshDataReferencesAndTheLastOneFreesItOnce)
{
    GlobalJobQueueScope queue(2);
    Animator& animator = NewOptimisedAnimator();
    constexpr int kJobs = 16;
    s_MeshDataDestroyed = 0;
    SharedMeshData* mesh = SharedObjectFactory<SharedMeshData>::Create<CountedMeshData>(kMemAnimation);
    ASSERT_NE(nullptr, mesh);
    mesh->m_BindPose.resize_initialized(3, Matrix4x4f::identity);
    // One reference per job; the creator's goes with the first job.
    mesh->AddRefs(kJobs - 1);
    const TransformAccess access = animator.GetGameObject().GetTransformPtr()->GetTransformAccess();
    // Each job gets a row of its own, so the workers share the animator, the indices and the mesh
    // data but no output.
    alignas(16) Matrix4x4f out[kJobs][3];
    JobFence fences[kJobs];
    for (int j = 0; j < kJobs; ++j)
    {
        AnimatorSkinningJobData* data = AnimatorSkinningJobData::Create();
        ASSERT_NE(nullptr, data);
        data->animator = &animator;
        data->skeletonIndices = m_Nodes;
        data->count = 3;
        data->sharedMeshData = mesh;
        data->animatorHierarchy = access.hierarchy;
        data->animatorIndex = access.index;
        data->output = out[j];
        data->freeWhenDone = 1;
        // The lambda captures nothing and merely casts the record back to its type, which lets it
        // serve as a plain function taking a void pointer.
        ScheduleJob(fences[j], [](void* record) { CalculateAnimatorSkinMatrices(static_cast<AnimatorSkinningJobData*>(record)); },
                    data);
    }
    for (JobFence& fence : fences)
        CompleteFence(fence);
    // Zero would mean a reference left over, two a double destruction. The count is final here
    // because all fences have completed.
    EXPECT_EQ(1, s_MeshDataDestroyed.load());
    // The first job's row is the measure for the others: equal inputs must give equal matrices
    // whichever thread ran them.
    for (int j = 1; j < kJobs; ++j)
        for (int i = 0; i < 3; ++i)
            ExpectMatrixNear(out[0][i], out[j][i]);
}
} // namespace animatorskinningtest
} // namespace
