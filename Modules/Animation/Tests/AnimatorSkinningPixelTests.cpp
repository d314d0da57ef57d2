// The two-bone strip drawn on Mesa twice: skinned from bone transforms, its second bone turned a quarter, and
// skinned from an optimised Animator whose clip has turned the same skeleton node a quarter; both frames alike.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/Tests/ChainAvatarTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{
namespace animatorskinningpixeltest
{
// The strip's vertex colour. The material is plain white, so a drawn pixel is expected to keep
// exactly this value and counting equal pixels measures the covered area.
const shaderdraw::Pixel kShape = {255, 128, 64, 255};

// The CRC covers the characters without the closing zero. Avatar nodes and mesh bones are matched
// by these hashes, so both sides must hash the same full path, "Bone0/Bone1" and not "Bone1".
uint32_t Hash(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

class AnimatorSkinningPixelTest : public MeshDrawGLESTest
{
protected:
    // Users go before what they use: first the objects holding the Animator and the renderers,
    // then the director's queued commands, then the controller, avatar and clip that the graph was
    // playing.
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        GetDirectorManager().ProcessCommands();
        for (Object* object : m_Assets)
            DestroyObjectHighLevel(object);
        skinnedtest::DeleteMaterialsBut(m_Material);
        MeshDrawGLESTest::TearDown();
    }

    // A fresh mesh per call, so the bone name hashes added to the second strip leave the first
    // without any.
    Mesh* NewStrip()
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 128, 64, 255));
        return mesh;
    }
    // Sets no bones: the caller decides whether the skin comes from bone transforms or from the
    // hashes on the mesh.
    SkinnedMeshRenderer& NewRenderer(GameObject& go, Mesh* mesh)
    {
        SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(go);
        renderer.SetMesh(mesh);
        renderer.SetMaterial(m_Material->GetInstanceID(), 0);
        return renderer;
    }
    GameObject& Holder(const char* name)
    {
        GameObject& go = NewGameObject(name);
        // Inserted at the front so that TearDown destroys in reverse order of creation: a child
        // made after its parent goes first, and the loop never meets one already gone with its
        // parent.
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        return go;
    }

    // The root, "Bone0" and "Bone0/Bone1" at the origin, each node named by its path's hash.
    Avatar* NewArmAvatar()
    {
        Avatar* avatar = chainavatartest::NewChainAvatar({0, Hash("Bone0"), Hash("Bone0/Bone1")});
        m_Assets.push_back(avatar);
        return avatar;
    }
    // One state playing a clip that turns "Bone0/Bone1" a quarter about z over a second, once.
    AnimatorController* NewBendController()
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Assets.push_back(clip);
        clip->SetName("Bend");
        AnimationCurveQuat curve;
        curve.AddKey(KeyframeQuat(0.0f, Quaternionf::identity()));
        curve.AddKey(KeyframeQuat(1.0f, m_Bend));
        clip->AddRotationCurve(curve, "Bone0/Bone1");
        // Read, changed and written back, so the settings not named here keep their values. The
        // stop time equals the last key's time.
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = 1;
        // With looping on, the evaluation at 1.5 s would wrap to 0.5 s and show half the bend.
        settings.loopTime = false;
        clip->SetSettings(settings);
        clip->EnsureMuscleClip();

        controllerwriter::ControllerDescription description;
        controllerwriter::LayerDescription layer;
        layer.name = "Base";
        // The 0 is a position in the clip references handed over below, where the clip is the
        // first and single entry.
        layer.states = {controllerplayabletest::StateOf("Bend", controllerplayabletest::ClipMotion(0))};
        description.layers = {layer};
        AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
        // In front of the avatar and the clip, so the controller is destroyed before the clip it
        // refers to.
        m_Assets.insert(m_Assets.begin(), controller);
        std::map<uint32_t, core::string> names;
        kestrane::ControllerConstant* constant =
            controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
        // Not an ASSERT, since those return without a value and this method has to return the
        // controller.
        EXPECT_NE(nullptr, constant);
        RuntimeAnimatorController::AnimationClipVector references(kMemAnimation);
        references.push_back(PPtr<AnimationClip>(clip));
        controller->SetControllerData(constant, 4096, references, names);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }

    // Both frames take this one path with the same material, which leaves the skin matrices as the
    // source of any difference.
    std::vector<Pixel> Draw(SkinnedMeshRenderer& renderer)
    {
        renderer.BecameVisible();
        DrawThroughNode(renderer, *m_Material);
        return CaptureAll();
    }

    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        m_Material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    }

    skinnedtest::ScopedJobQueue m_Queue;
    // A quarter turn about z: the half angle is 45 degrees, whose sine and cosine are both
    // sqrt(0.5). The bone transform and the clip's last key share it.
    const Quaternionf m_Bend = Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    Material* m_Material = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
};

TEST_F(AnimatorSkinningPixelTest, AStripSkinnedFromAnOptimisedAnimatorsPoseDrawsLikeOneSkinnedFromBoneTransforms)
{
    // Bone transforms: Bone1 below Bone0 below the renderer, turned a quarter.
    GameObject& arm = Holder("Arm");
    GameObject& b0 = Holder("Bone0");
    GameObject& b1 = Holder("Bone1");
    SetParent(b0, &arm);
    SetParent(b1, &b0);
    b1.GetTransformPtr()->SetLocalRotation(m_Bend);
    SkinnedMeshRenderer& byBones = NewRenderer(arm, NewStrip());
    // The position in this array is the bone index used by the mesh's weights: 0 for Bone0, 1 for
    // Bone1.
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(b0.GetTransformPtr()));
    bones.push_back(PPtr<Transform>(b1.GetTransformPtr()));
    byBones.SetBones(bones);
    const std::vector<Pixel> expected = Draw(byBones);
    ASSERT_EQ(size_t(64 * 64), expected.size());
    // Two bars of 19 by 6 pixels, 114 each, less the 9 counted twice where they meet: 219. A
    // straight strip would fail here, before the comparison could pass on two equally wrong
    // frames.
    EXPECT_EQ(19 * 6 + 6 * 19 - 9, CountPixels(expected, kShape)) << "an L";

    // No bone transforms: the same strip on an optimised Animator whose clip bends the skeleton.
    GameObject& rig = Holder("Rig");
    Animator& animator = AddComponent<Animator>(rig);
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatar(NewArmAvatar());
    animator.SetRuntimeAnimatorController(NewBendController());
    Mesh* named = NewStrip();
    // Same order as the bone array above, because the position is again the bone index.
    named->GetBoneNameHashes().push_back(Hash("Bone0"));
    named->GetBoneNameHashes().push_back(Hash("Bone0/Bone1"));
    SkinnedMeshRenderer& byAnimator = NewRenderer(rig, named);
    ASSERT_TRUE(animator.Prepare());
    PlayableGraph* graph = animator.GetPrivateGraph().Resolve();
    ASSERT_NE(nullptr, graph);
    // Past the clip's end it holds the bend.
    graph->Evaluate(1.5, 0, 0);
    // Without a pose written this frame the skin would come from the avatar's default pose, which
    // has no bend.
    ASSERT_TRUE(animator.GetAvatarDataSet().workspace->writtenThisFrame) << "the pose pass wrote the skeleton";
    const std::vector<Pixel> skinned = Draw(byAnimator);
    EXPECT_EQ(&animator, byAnimator.GetBoundAnimator());
    // Compared before the whole frames because a differing count says more than a bare mismatch.
    EXPECT_EQ(CountPixels(expected, kShape), CountPixels(skinned, kShape));
    EXPECT_TRUE(skinned == expected) << "the Animator's pose draws the bone transforms' frame";
}
} // namespace animatorskinningpixeltest
} // namespace
