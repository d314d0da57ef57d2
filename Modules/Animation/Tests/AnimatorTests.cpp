// The Animator component: its private graph and output, the outputs bound to it and the set binding it
// chooses, its binding generations, its stored form, visibility culling, its lifecycle with the controller's
// state, the change messages of its assets, and the skeleton bone indices it answers for skinned meshes.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorJobs.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/KestraneAnimation.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

// A user of an Animator that notes the motion messages the Animator passes on.
class AnimatorUserWitness : public Component
{
    ZORVA_DECLARE_OBJECT(AnimatorUserWitness, Component)
public:
    // The list is constructed with this component as its owner, so once a test links `users` to
    // another object's list, messages sent along that link are delivered here.
    AnimatorUserWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), users(this) {}
    static void InitializeClass()
    {
        // Needed for OnDidModifyMotion to run at all: the implement macro below hands
        // InitializeClass over as the class callback, and this registration ties the message to
        // the method.
        RegisterMessageCallback<&AnimatorUserWitness::OnDidModifyMotion>(kDidModifyMotion);
    }
    void OnDidModifyMotion() { ++heard; }

    UserList users;
    // Counts kDidModifyMotion deliveries and no other message, so a test can tell a motion change
    // that was passed on from a controller change.
    int heard = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AnimatorUserWitness, 922582, kTypeNoFlags, &AnimatorUserWitness::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(AnimatorUserWitness)

// A field an Animator's clips drive; each animated write tells its Animator that the avatar changed.
class AnimatedFieldWitness : public Component
{
    ZORVA_DECLARE_OBJECT(AnimatedFieldWitness, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AnimatedFieldWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        // Loads in any other mode are not counted, so creating the component or reading it
        // normally leaves `told` at 0 and the tests can read it as a plain count of animated
        // writes.
        if (mode != 16)
            return;
        ++told;
        // Called from inside the write itself, which is the point: the Animator gets a change
        // message while it is still writing values. Tests set the pointer late and clear it early,
        // so null is the normal state outside that window.
        if (animator != nullptr)
            animator->OnDidModifyAvatar();
    }

    float m_Speed = 0;
    Animator* animator = nullptr;
    int told = 0;
};
template <class TransferFunction> void AnimatedFieldWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The stored name must stay "m_Speed", because the float curves in the tests address the field
    // by this string.
    transfer.Transfer(m_Speed, "m_Speed");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnimatedFieldWitness)
ZORVA_IMPLEMENT_OBJECT(AnimatedFieldWitness, 922583, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(AnimatedFieldWitness)

namespace
{
namespace animatortest
{
using controllerplayabletest::StateOf;
using controllerplayabletest::ClipMotion;

// An Animator's stored form of version 2: the physics flag instead of the update mode.
struct VersionTwoAnimator
{
    int32_t cullingMode = 1;
    bool animatePhysics = true;
    // The old form names itself with the same type as the current component, so the tree built
    // from it can be read into a real Animator.
    static const char* GetTypeString() { return "Animator"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version has to be written into the tree, since the reader can choose the physics
        // flag over the update mode only by seeing 2 here rather than the current 3.
        transfer.SetVersion(2);
        transfer.Transfer(cullingMode, "m_CullingMode");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};

class AnimatorTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void TearDown() override
    {
        // Walks backwards, so later objects go before earlier ones. Instance IDs are stored
        // instead of pointers because many tests destroy their holder themselves; such an ID
        // resolves to null and is skipped, where a kept pointer would dangle.
        for (size_t i = m_GameObjects.size(); i-- > 0;)
            if (Object::IDToPointer(m_GameObjects[i]) != nullptr)
                DestroyObjectHighLevel(Object::IDToPointer(m_GameObjects[i]));
        // Runs after the objects are gone and before the base fixture tears down, so graph work
        // left over from destroying the Animators does not reach into the next test.
        GetDirectorManager().ProcessCommands();
        SetIsWorldPlaying(m_WasPlaying);
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }

    GameObject& Holder(const char* name = "Hero")
    {
        // Objects made here are recorded for TearDown. Those made with NewGameObject directly are
        // not, so tests parent them to a holder or destroy them by hand.
        GameObject& holder = NewGameObject(name);
        m_GameObjects.push_back(holder.GetInstanceID());
        return holder;
    }
    Animator& NewAnimator(RuntimeAnimatorController* controller, const char* name = "Hero")
    {
        // The controller is set after the component exists and may be null; tests that need the
        // culling or update mode in place first add the component themselves instead of using this
        // helper.
        Animator& animator = AddComponent<Animator>(Holder(name));
        animator.SetRuntimeAnimatorController(controller);
        return animator;
    }
    AnimatorController* OneStateController(AnimationClip* clip)
    {
        // The motion index 0 refers to the first entry of the clip list, the one clip passed in.
        // The Run parameter is declared, but no transition in this controller depends on it.
        return NewController({StateOf("Idle", ClipMotion(0))}, {{"Run", 4, 0.0f}}, {clip});
    }
    // An output of the fixture's graph playing the clip, bound to the Animator.
    AnimationPlayableOutput& BindOtherOutput(Animator& animator, AnimationClip* clip)
    {
        // The playable lives in the fixture's graph, not in the Animator's private one, so it
        // survives when the Animator drops its own graph. The source is connected before the
        // target, so the output already has something to play when it becomes bound.
        AnimationClipPlayable* playable = m_Graph->CreatePlayable<AnimationClipPlayable>(clip);
        AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "other");
        output->SetSourcePlayable(playable);
        output->SetTarget(&animator);
        return *output;
    }
    static bool Lists(const dynamic_array<AnimationClip*>& clips, const AnimationClip* clip)
    {
        // Compares by identity: another clip with the same name or curves does not count as
        // listed.
        for (const AnimationClip* listed : clips)
            if (listed == clip)
                return true;
        return false;
    }

    std::vector<InstanceID> m_GameObjects;
    // Read when the fixture is constructed, before any test body can switch the world to playing,
    // so TearDown can put the earlier value back.
    bool m_WasPlaying = IsWorldPlaying();
};

TEST_F(AnimatorTest, APrivateGraphNamedAfterTheObjectPlaysTheControllerInTheUpdateModesPhase)
{
    struct Case
    {
        int32_t updateMode;
        uint32_t phase;
        uint32_t timeMode;
    };
    // Mode 1 alone moves the graph to phase 0. Mode 2 shares phase 3 with mode 0 and differs by
    // its unscaled clock, so both columns are needed to tell the three modes apart.
    const Case cases[] = {{0, 3, kTimeUpdateGameTime}, {1, 0, kTimeUpdateGameTime}, {2, 3, kTimeUpdateUnscaledGameTime}};
    AnimatorController* controller = OneStateController(NewClip("a", 1, 0, 1, 0, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updateMode);
        Animator& animator = AddComponent<Animator>(Holder("Hero"));
        // Set before the controller, because assigning the controller is what creates the private
        // graph; its phase and clock are then expected to match the mode already chosen.
        animator.SetUpdateMode(c.updateMode);
        animator.SetRuntimeAnimatorController(controller);
        PlayableGraph* graph = animator.GetPrivateGraph().Resolve();
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(core::string("Hero.Animator"), graph->GetName());
        int outputs = 0;
        for (PlayableOutput& output : graph->GetOutputs())
        {
            ++outputs;
            EXPECT_EQ(core::string("AnimatorOuput"), static_cast<AnimationPlayableOutput&>(output).GetName());
        }
        EXPECT_EQ(1, outputs);
        EXPECT_EQ(c.phase, graph->GetUpdatePhase());
        EXPECT_EQ(c.timeMode, graph->GetTimeUpdateMode());
        ASSERT_NE(nullptr, animator.GetOwnControllerPlayable());
        EXPECT_EQ(animator.GetOwnControllerPlayable(), animator.GetPrivateOutput().Resolve()->GetSourcePlayable());
        EXPECT_TRUE(animator.IsInitialized());
        // Each pass ends with its Animator and graph gone, so the next "Hero" starts from nothing
        // and its graph name is checked on a fresh object.
        DestroyObjectHighLevel(&animator.GetGameObject());
        GetDirectorManager().ProcessCommands();
    }
}

TEST_F(AnimatorTest, OneOutputUsesTheControllersSetAndMoreOutputsBuildOneFromAllClips)
{
    AnimationClip* own = NewClip("own", 1, 0, 1, 0, 0);
    AnimationClip* other = NewClip("other", 1, 0, 2, 0, 0);
    AnimatorController* controller = OneStateController(own);

    // Without a controller there is no private graph, and another graph's output still binds.
    Animator& animator = NewAnimator(nullptr);
    // Generations are compared with a remembered start, not with fixed numbers, so the test does
    // not depend on where counting begins.
    const int32_t first = animator.GetBindingGeneration();
    AnimationPlayableOutput& output = BindOtherOutput(animator, other);
    EXPECT_FALSE(animator.GetPrivateGraph().IsValid());
    EXPECT_FALSE(animator.IsInitialized()) << "a new output resets the bindings";
    ASSERT_TRUE(animator.Prepare());
    EXPECT_EQ(first + 1, animator.GetBindingGeneration());
    // With no controller there is no ready-made set to borrow, so even a single output leads to a
    // set that the Animator builds and owns.
    EXPECT_TRUE(animator.GetControllerDataSet().setOwned);
    EXPECT_TRUE(Lists(animator.GetClips(), other));

    // The own output comes first although the other was bound before it; two outputs make an own set.
    animator.SetRuntimeAnimatorController(controller);
    ASSERT_EQ(2u, animator.GetBoundOutputs().size());
    EXPECT_EQ(animator.GetPrivateOutput(), animator.GetBoundOutputs()[0].output);
    EXPECT_EQ(&output, animator.GetBoundOutputs()[1].target);
    ASSERT_TRUE(animator.Prepare());
    EXPECT_TRUE(animator.GetControllerDataSet().setOwned);
    EXPECT_TRUE(Lists(animator.GetClips(), own));
    EXPECT_TRUE(Lists(animator.GetClips(), other));
    // The clip output adds to the clip list but brings no controller playable, so one controller
    // and its one layer are all that is counted for two outputs.
    EXPECT_EQ(1u, animator.GetControllerPlayables().size());
    EXPECT_EQ(1, animator.GetMaxLayerCount());

    // Alone again, the own output uses the controller's set at the next build; generations keep counting up.
    const int32_t before = animator.GetBindingGeneration();
    output.SetTarget(nullptr);
    ASSERT_EQ(1u, animator.GetBoundOutputs().size());
    animator.ClearInternalState();
    ASSERT_TRUE(animator.Prepare());
    EXPECT_EQ(before + 1, animator.GetBindingGeneration());
    EXPECT_FALSE(animator.GetControllerDataSet().setOwned);
    // Compared by address: the Animator points at the controller's own set instead of a copy,
    // which matches setOwned being false. Freeing must respect that flag, since the controller
    // still uses the set.
    EXPECT_EQ(controller->GetAnimationSetBindings(), animator.GetControllerDataSet().set);
    EXPECT_EQ(animator.GetBindingGeneration(), animator.GetEvalConstantGeneration());
    EXPECT_NE(nullptr, animator.GetEvalConstant().values);
    EXPECT_NE(nullptr, animator.GetEvalInput().valueMask);

    // A clear leaves generation 1 without data until the next prepare.
    animator.ClearInternalState();
    // The evaluation constant falls back to 1 while the binding generation keeps its count. The
    // next prepare therefore gives before + 2 (one for the build above, one for this one) and does
    // not restart at 1.
    EXPECT_EQ(1, animator.GetEvalConstantGeneration());
    EXPECT_EQ(nullptr, animator.GetEvalConstant().values);
    EXPECT_EQ(nullptr, animator.GetEvalInput().valueMask);
    ASSERT_TRUE(animator.Prepare());
    EXPECT_EQ(before + 2, animator.GetBindingGeneration());
}

TEST_F(AnimatorTest, TheStoredFormFlagsItsBoolsAndReadsTheOldPhysicsFlagAsTheUpdateMode)
{
    // As the game's prefabs carry it: no controller, woken and destroyed without a word.
    LogCapture log;
    // The capture is opened before the first Animator is made, so anything logged during creation,
    // waking or destruction would land in it.
    Animator& animator = NewAnimator(nullptr);
    EXPECT_TRUE(animator.IsInitialized());
    DestroyObjectHighLevel(&AddComponent<Animator>(Holder("Quests")).GetGameObject());
    EXPECT_TRUE(log.Entries().empty());
    const TypeTree tree = transfertest::BuildTree(animator, "Animator");
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    std::vector<std::string> fields, flagged;
    // Visits the direct children of the root alone, in stored order. Field order is part of the
    // expectation, so adding, moving or retyping a serialized field must be matched in the list
    // below.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        fields.push_back(std::string(field.Name()) + " " + field.Type());
        if ((field.GetNode().m_MetaFlag & 0x800000) != 0)
            flagged.push_back(field.Name());
    }
    EXPECT_EQ((std::vector<std::string>{"m_GameObject PPtr<GameObject>", "m_Enabled UInt8", "m_Avatar PPtr<Avatar>",
                                        "m_Controller PPtr<RuntimeAnimatorController>", "m_CullingMode int",
                                        "m_UpdateMode int", "m_ApplyRootMotion bool", "m_LinearVelocityBlending bool",
                                        "m_HasTransformHierarchy bool", "m_AllowConstantClipSamplingOptimization bool",
                                        "m_KeepAnimatorControllerStateOnDisable bool"}),
              fields);
    // Exactly the five fields of type bool carry the flag. m_Enabled holds a yes or no as well but
    // is stored as UInt8 and stays out of the list.
    EXPECT_EQ((std::vector<std::string>{"m_ApplyRootMotion", "m_LinearVelocityBlending", "m_HasTransformHierarchy",
                                        "m_AllowConstantClipSamplingOptimization",
                                        "m_KeepAnimatorControllerStateOnDisable"}),
              flagged);

    for (bool physics : {true, false})
    {
        VersionTwoAnimator old;
        old.animatePhysics = physics;
        // Created without a GameObject, so TearDown knows nothing of it and the loop destroys it
        // by hand.
        Animator& read = *CreateObjectFromCode<Animator>();
        // The bytes are laid out by the old tree, and the tolerant reader matches them to the
        // current fields. The flag true becomes update mode 1 and false becomes 0, while the
        // culling mode 1 passes through under its unchanged name.
        transfertest::ReadTolerant(read, "Animator", transfertest::WriteFast(old), transfertest::BuildTree(old, "Animator"));
        EXPECT_EQ(physics ? 1 : 0, read.GetUpdateMode());
        EXPECT_EQ(1, read.GetCullingMode());
        DestroyObjectHighLevel(&read);
    }
}

TEST_F(AnimatorTest, CulledAnimatorsFollowTheirRenderersVisibility)
{
    SetIsWorldPlaying(true);
    struct Case
    {
        int32_t mode;
        bool listens;
        bool pausesWhenInvisible;
    };
    // Mode 0 ignores renderers, mode 1 tracks their visibility but keeps the source playing, and
    // mode 2 also pauses the source once nothing is seen.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}})
    {
        SCOPED_TRACE(c.mode);
        GameObject& holder = Holder();
        GameObject& body = NewGameObject("Body");
        SetParent(body, &holder);
        GameObject& cape = NewGameObject("Cape");
        // The cape sits two levels below the Animator, so finding both renderers takes a search
        // through the whole hierarchy and not just the direct children.
        SetParent(cape, &body);
        MeshRenderer& bodyRenderer = AddComponent<MeshRenderer>(body);
        MeshRenderer& capeRenderer = AddComponent<MeshRenderer>(cape);
        Animator& animator = AddComponent<Animator>(holder);
        animator.SetCullingMode(c.mode);
        animator.SetRuntimeAnimatorController(OneStateController(NewClip("a", 1, 0, 1, 0, 0)));
        // Culling is set up after the renderers and the controller are in place, because this call
        // is where the renderers below the Animator are collected.
        animator.SetupCulling();
        EXPECT_EQ(c.listens ? 2u : 0u, animator.GetVisibilityRenderers().size());
        // In mode 0 the Animator follows no renderer and counts as visible throughout. In the
        // other two it starts hidden until one of its renderers reports that it is seen.
        EXPECT_EQ(!c.listens, animator.IsVisible()) << "no renderer is visible yet";
        Playable* source = animator.GetPrivateOutput().Resolve()->GetSourcePlayable();
        ASSERT_NE(nullptr, source);

        capeRenderer.BecameVisible();
        EXPECT_TRUE(animator.IsVisible());
        EXPECT_EQ(uint32_t(kPlayStatePlaying), source->GetPlayState());
        bodyRenderer.BecameVisible();
        // The order separates a count of visible renderers from a flag set by the last message:
        // the cape's message says invisible, yet the body seen before it keeps the Animator
        // visible.
        capeRenderer.BecameInvisible();
        EXPECT_TRUE(animator.IsVisible()) << "the body is still seen";
        // The renderer is destroyed while visible and sends no invisible message from the test.
        // Its removal must take its visibility with it, or the Animator would stay visible with
        // just the hidden cape left.
        DestroyObjectHighLevel(&bodyRenderer);
        EXPECT_EQ(c.listens ? 1u : 0u, animator.GetVisibilityRenderers().size());
        EXPECT_EQ(!c.listens, animator.IsVisible()) << "only the hidden cape is left";
        // Losing sight reaches the playable in mode 2 alone; mode 1 is just as invisible here but
        // its source still plays.
        EXPECT_EQ(uint32_t(c.pausesWhenInvisible ? kPlayStatePaused : kPlayStatePlaying), source->GetPlayState());
        DestroyObjectHighLevel(&holder);
        GetDirectorManager().ProcessCommands();
    }
}

TEST_F(AnimatorTest, TheControllerRestartsWhenTheObjectComesBackUnlessItKeepsItsState)
{
    const uint32_t run = controllerplayabletest::Hash("Run");
    controllerwriter::StateDescription idle = StateOf("Idle", ClipMotion(0));
    idle.transitions = {controllerplayabletest::TransitionTo("Running", "Run", 0.0f)};
    AnimatorController* controller =
        NewController({idle, StateOf("Running", ClipMotion(0))}, {{"Run", 4, 0.0f}}, {NewClip("a", 1, 0, 1, 0, 0)});
    // Both passes follow the same steps. They agree while only the component is switched and part
    // when the whole object is deactivated.
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        Animator& animator = AddComponent<Animator>(Holder());
        animator.SetKeepAnimatorControllerStateOnDisable(keep);
        animator.SetRuntimeAnimatorController(controller);
        ASSERT_NE(nullptr, animator.GetOwnControllerPlayable());
        animator.GetOwnControllerPlayable()->SetBool(run, true);
        // Both lambdas ask the Animator for its playable on each call, because reactivating the
        // object may have replaced it and a pointer kept from earlier could be stale.
        const auto running = [&] {
            bool value = false;
            EXPECT_EQ(kParameterDone, animator.GetOwnControllerPlayable()->GetBool(run, value));
            return value;
        };
        const auto state = [&] { return Machine(*animator.GetOwnControllerPlayable()).m_CurrentStateIndex; };
        // Gives the transition time to begin and finish after Run is set. State 1 is "Running",
        // the second in the list, and state 0 is the default "Idle".
        for (int frame = 0; frame < 3; ++frame)
            Frame(*animator.GetOwnControllerPlayable(), 0.1);
        ASSERT_EQ(1u, state()) << "the run began";

        animator.SetEnabled(false);
        // Disabling the component stops the graph but leaves it and the controller playable alive,
        // which is why the parameter and the state are still there after enabling.
        EXPECT_FALSE(animator.GetPrivateGraph().Resolve()->IsPlaying());
        animator.SetEnabled(true);
        ASSERT_NE(nullptr, animator.GetOwnControllerPlayable());
        EXPECT_TRUE(running()) << "switching the component keeps the state";
        EXPECT_EQ(1u, state());

        animator.GetGameObject().SetActive(false);
        // Deactivating the object drops the controller playable unless the state is kept. Without
        // keeping, the later activation builds a new one, whose Run is false and whose state is 0.
        EXPECT_EQ(keep, animator.GetOwnControllerPlayable() != nullptr);
        animator.GetGameObject().SetActive(true);
        ASSERT_NE(nullptr, animator.GetOwnControllerPlayable());
        EXPECT_EQ(keep, running());
        EXPECT_EQ(keep ? 1u : 0u, state()) << "kept, the run goes on; else the default state";
        DestroyObjectHighLevel(&animator.GetGameObject());
        GetDirectorManager().ProcessCommands();
    }
}

// The scene holds the animated pose when the object goes away: a kept state keeps the first build's defaults.
TEST_F(AnimatorTest, AKeptStateKeepsTheDefaultValuesOfItsFirstBuild)
{
    AnimationClip* clip = NewClip("arm", 1, 0, 0, 0, 0);
    // The curve runs from 5 to 6, well away from the arm's resting 3, so a default read from the
    // scene cannot be confused with one read after animation.
    clip->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(5, 0, 0), Vector3f(6, 0, 0)), "Arm");
    AnimatorController* controller = OneStateController(clip);
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        GameObject& holder = Holder();
        GameObject& arm = NewGameObject("Arm");
        SetParent(arm, &holder);
        arm.GetTransformPtr()->SetLocalPosition(Vector3f(3, 0, 0));
        Animator& animator = AddComponent<Animator>(holder);
        animator.SetKeepAnimatorControllerStateOnDisable(keep);
        animator.SetRuntimeAnimatorController(controller);
        // The root stays at 0: the arm's is the largest default x.
        const auto defaultArmX = [&] {
            const ControllerBindings* bindings = animator.GetControllerDataSet().bindings;
            EXPECT_NE(nullptr, bindings);
            float x = -1.0f;
            if (bindings != nullptr)
                for (uint32_t i = 0; i < bindings->values->values->m_PositionCount; ++i)
                    x = std::max(x, bindings->values->values->m_PositionValues[i].x);
            return x;
        };
        ASSERT_TRUE(animator.Prepare());
        EXPECT_FLOAT_EQ(3, defaultArmX());

        arm.GetTransformPtr()->SetLocalPosition(Vector3f(5.5f, 0, 0)); // where the clip left it
        // Deactivating and reactivating makes the Animator build again while the arm stands at
        // 5.5. A fresh build takes 5.5 from the scene as the default; a kept state still answers 3
        // from the first build.
        holder.SetActive(false);
        holder.SetActive(true);
        ASSERT_TRUE(animator.Prepare());
        EXPECT_FLOAT_EQ(keep ? 3 : 5.5f, defaultArmX());

        // A changed controller drops what was kept.
        animator.OnDidModifyAnimatorController();
        // After the message the Animator is built explicitly and prepared again, and the arm still
        // stands at 5.5. The pass without keeping had that value already, so this step proves its
        // point in the keeping pass, where the default moves from 3 to 5.5.
        animator.Build();
        ASSERT_TRUE(animator.Prepare());
        EXPECT_FLOAT_EQ(5.5f, defaultArmX());
        DestroyObjectHighLevel(&holder);
        GetDirectorManager().ProcessCommands();
    }
}
TEST_F(AnimatorTest, AssetChangesClearTheAnimatorAndTheNextPrepareRebuilds)
{
    AnimationClip* clip = NewClip("a", 1, 0, 1, 0, 0);
    AnimatorController* controller = OneStateController(clip);
    Animator& animator = NewAnimator(controller);
    AnimatorUserWitness& user = AddComponent<AnimatorUserWitness>(Holder("User"));
    // Joins the witness to the Animator's own users, the second link of the chain: the clip tells
    // the Animator, and the Animator tells the witness.
    UserList::Link(user.users, animator.GetUserList());
    ASSERT_TRUE(animator.IsInitialized());
    AnimatorControllerPlayable* first = animator.GetOwnControllerPlayable();
    ASSERT_NE(nullptr, first);

    controller->NotifyControllerUsers(kDidModifyAnimatorController);
    // The message clears the playable at once but rebuilds nothing; the rebuild waits for Prepare.
    // Code that runs between the two must cope with a null controller playable.
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_EQ(nullptr, animator.GetOwnControllerPlayable());
    EXPECT_TRUE(animator.GetPrivateGraph().IsValid()) << "the controller is still set";
    ASSERT_TRUE(animator.Prepare());
    EXPECT_NE(nullptr, animator.GetOwnControllerPlayable());

    // A precondition for the next step: the clip has to be among the Animator's bound clips for
    // its change to concern the Animator.
    ASSERT_TRUE(Lists(animator.GetClips(), clip));
    clip->NotifyUsers(kDidModifyMotion);
    EXPECT_FALSE(animator.IsInitialized());
    // The count of 1 also shows that the earlier controller change was not passed on as a motion
    // change, or it would be 2.
    EXPECT_EQ(1, user.heard) << "passed on to the Animator's own users";
    EXPECT_TRUE(animator.Prepare());
    EXPECT_NE(nullptr, animator.GetOwnControllerPlayable());

    // Without a controller the private graph goes too.
    animator.SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(animator.GetPrivateGraph().IsValid());
    EXPECT_EQ(nullptr, animator.GetOwnControllerPlayable());
}

TEST_F(AnimatorTest, ARebindRestoresTheDefaultsAndIgnoresChangeMessagesWhileItWrites)
{
    AnimationClip* clip = NewClip("a", 1, 0, 1, 0, 0);
    // The empty path addresses the Animator's own object, where the witness component sits.
    clip->AddFloatCurve(animationplayabletest::StraightFloat(1, 0, 1), "", TypeOf<AnimatedFieldWitness>(), "m_Speed");
    GameObject& holder = Holder();
    AnimatedFieldWitness& witness = AddComponent<AnimatedFieldWitness>(holder);
    // Set before the controller is assigned, so 0.5 is what the first binding records as the
    // field's default.
    witness.m_Speed = 0.5f;
    Animator& animator = AddComponent<Animator>(holder);
    animator.SetRuntimeAnimatorController(OneStateController(clip));
    ASSERT_TRUE(animator.IsInitialized());
    // Connected after the first binding, so the message under test can come from the rebind alone.
    witness.animator = &animator;

    // The playable's tree changed: the next evaluation writes the defaults back before it binds again.
    witness.m_Speed = 3.0f;
    // Raises the changed mark directly on the playable instead of editing its tree, which is
    // enough to make the next evaluation bind again.
    animator.GetOwnControllerPlayable()->m_TopologyChanged = 1;
    static_cast<AnimationPlayableOutput*>(animator.GetPrivateOutput().Resolve())->EvaluateNow();
    // The value 3.0 is overwritten with the recorded 0.5. Had the rebind read the field without
    // restoring it first, 3.0 would have become the new default.
    EXPECT_EQ(0.5f, witness.m_Speed);
    EXPECT_EQ(1, witness.told);
    // During that one write the witness calls OnDidModifyAvatar. Had the Animator acted on it, it
    // would have cleared the bindings it was in the middle of restoring.
    EXPECT_TRUE(animator.IsInitialized()) << "the message during the write changed nothing";
    // The writing mark must be lowered again afterwards, since otherwise real change messages
    // would go on being ignored.
    EXPECT_EQ(0u, animator.GetInternalBits() & Animator::kWriting);
    witness.animator = nullptr;
}

TEST_F(AnimatorTest, APrivateGraphDestroyedFromOutsideLeavesNothingBehind)
{
    Animator& animator = NewAnimator(OneStateController(NewClip("a", 1, 0, 1, 0, 0)));
    ASSERT_NE(nullptr, animator.GetOwnControllerPlayable());
    // The graph is destroyed behind the Animator's back, through its handle. The Animator has to
    // let go of its playable and its bound output when this happens, not at its next own update.
    GetDirectorManager().DestroyGraph(animator.GetPrivateGraph());
    GetDirectorManager().ProcessCommands();
    EXPECT_EQ(nullptr, animator.GetOwnControllerPlayable());
    EXPECT_TRUE(animator.GetBoundOutputs().empty());
    // Both calls, and the destruction after them, run with no graph and no outputs; the test
    // passes by getting through them.
    animator.ResetBindings();
    animator.ClearInternalState();
    DestroyObjectHighLevel(&animator.GetGameObject());
}

TEST_F(AnimatorTest, BoneIndicesComeFromTheAvatarsSkeletonAndAMissingBoneSaysWhichAvatar)
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    avatar->SetName("Knight");
    // Skeleton, poses and constant are all allocated from the avatar's own allocator, so the test
    // frees none of them separately and destroys just the avatar.
    RuntimeBaseAllocator& blocks = avatar->GetAllocatorForBuilding();
    kestrane::Skeleton* skeleton = kestrane::CreateSkeleton(3, 0, blocks);
    const char* paths[] = {"", "Hips", "Hips/Spine"};
    for (int32_t i = 0; i < 3; ++i)
    {
        skeleton->m_ID[i] = Crc32Compute(paths[i], std::strlen(paths[i]));
        // A simple chain: the root has parent -1, "Hips" has parent 0 and the spine has parent 1.
        // Each ID is the CRC32 of the bone's full path, with the empty path for the root.
        skeleton->m_Node[i].m_ParentId = i - 1;
    }
    avatar->SetAvatarData(kestrane::CreateAvatarConstant(skeleton, kestrane::CreateSkeletonPose(3u, blocks),
                                                         kestrane::CreateSkeletonPose(3u, blocks), nullptr, nullptr,
                                                         -1, kestrane::xform(), blocks),
                          0, {});
    Animator& animator = NewAnimator(nullptr);
    animator.SetAvatar(avatar);
    KestraneAnimation animation;
    const char* message = "The input bones do not match the skeleton of the Avatar(Knight).\nPlease check if the "
                          "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                          "SkinnedMeshRenderer.";

    // Deliberately out of skeleton order, with an unknown hash in third place and a valid one
    // behind it, so both the mapping and the stopping point can be seen.
    const uint32_t hashes[] = {skeleton->m_ID[2], skeleton->m_ID[1], 12345u, skeleton->m_ID[0]};
    // Filled with 9, which is no index of this three-bone skeleton, so an entry that was not
    // written can be recognised.
    uint16_t indices[4] = {9, 9, 9, 9};
    LogCapture log;
    // Asks for the first two hashes alone: spine then hips gives 2 then 1, and no message is
    // logged.
    EXPECT_TRUE(animation.GetSkeletonBoneIndices(animator, hashes, 2, indices));
    EXPECT_EQ(2, indices[0]);
    EXPECT_EQ(1, indices[1]);
    EXPECT_EQ(0, log.Count(message));
    indices[0] = indices[1] = 9;
    // With all four hashes the call fails at the third. Entries 0 and 1 are already written by
    // then, so a caller must not take a failed result as untouched; entry 3 stays 9 although the
    // root's hash would have given 0.
    EXPECT_FALSE(animation.GetSkeletonBoneIndices(animator, hashes, 4, indices));
    EXPECT_EQ(1, log.Count(message));
    EXPECT_EQ(2, indices[0]);
    EXPECT_EQ(1, indices[1]);
    EXPECT_EQ(9, indices[3]) << "nothing after the missing bone";
    // Compared by address: callers receive the Animator's own fence, not a copy.
    EXPECT_EQ(&animator.GetJobFence(), &animation.GetAnimatorJobFence(animator));

    // With no avatar the same failure is reported with NULL in place of the name. Taking the
    // avatar away here also means the Animator no longer refers to it when it is destroyed at the
    // end.
    animator.SetAvatar(nullptr);
    animator.SetHasTransformHierarchy(false);
    EXPECT_FALSE(animation.GetSkeletonBoneIndices(animator, hashes, 1, indices));
    EXPECT_EQ(1, log.Count("The input bones do not match the skeleton of the Avatar(NULL).\nPlease check if the "
                           "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                           "SkinnedMeshRenderer."));
    DestroyObjectHighLevel(avatar);
}
TEST_F(AnimatorTest, ASkinnedMeshBelowAnOptimisedAnimatorBindsItsBonesToTheAvatarsSkeleton)
{
    const auto crc = [](const char* text) { return Crc32Compute(text, std::strlen(text)); };
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    RuntimeBaseAllocator& blocks = avatar->GetAllocatorForBuilding();
    kestrane::Skeleton* skeleton = kestrane::CreateSkeleton(3, 0, blocks);
    const uint32_t ids[] = {0, crc("Hip"), crc("Knee")};
    for (int32_t i = 0; i < 3; ++i)
    {
        skeleton->m_ID[i] = ids[i];
        skeleton->m_Node[i].m_ParentId = i - 1;
    }
    avatar->SetAvatarData(kestrane::CreateAvatarConstant(skeleton, kestrane::CreateSkeletonPose(3u, blocks),
                                                         kestrane::CreateSkeletonPose(3u, blocks), nullptr, nullptr,
                                                         -1, kestrane::xform(), blocks),
                          0, {});
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 255, 255, 255));
    // The mesh lists its bones in the reverse of skeleton order. The expected indices are
    // therefore 2 and 1, which a plain copy of positions would get wrong.
    mesh->GetBoneNameHashes().push_back(crc("Knee"));
    mesh->GetBoneNameHashes().push_back(crc("Hip"));
    mesh->SetRootBoneNameHash(crc("Hip"));

    Animator& animator = NewAnimator(nullptr);
    // Marks the bones as having no Transforms of their own, so the renderer has to find them
    // through the avatar's skeleton.
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatar(avatar);
    GameObject& body = NewGameObject("Body");
    SetParent(body, &animator.GetGameObject());
    SkinnedMeshRenderer& renderer = AddComponent<SkinnedMeshRenderer>(body);
    renderer.SetMesh(mesh);
    MatrixArrayJobOutput* matrices = MatrixArrayJobOutput::Create(2, kMemTempJobAlloc);
    renderer.CalculateSkinMatrices(matrices->fence, matrices->GetMatrices(), 2);
    // The matrices may be computed by a job that is still writing into this block, so its fence is
    // completed before the block is released. An empty fence means there is nothing to wait for.
    if (!matrices->fence.IsEmpty())
        CompleteFence(matrices->fence);
    matrices->Release();
    EXPECT_EQ(&animator, renderer.GetBoundAnimator());
    // The root bone is looked up on its own, by the hash of "Hip", and so lands on skeleton index
    // 1, the same index as the mesh's second bone.
    EXPECT_EQ(1, renderer.GetRootSkeletonIndex());
    ASSERT_EQ(2u, renderer.GetSkeletonIndices().size());
    EXPECT_EQ(2, renderer.GetSkeletonIndices()[0]);
    EXPECT_EQ(1, renderer.GetSkeletonIndices()[1]);

    DestroyObjectHighLevel(&body);
    DestroyObjectHighLevel(mesh);
    DestroyObjectHighLevel(avatar);
}

TEST(AnimatorJobRanges, TheMinimumRecordsPerJobRoundPerfectSquaresUp)
{
    // From 1 upwards the result is the whole part of the square root plus one: 3 gives 2, 4 gives
    // 3, 9 gives 4, and 1000 gives 32 because 31 * 31 = 961 still fits below it. Zero records give
    // 0.
    const size_t cases[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {9, 4}, {10, 4}, {16, 5}, {1000, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], AnimatorMinRecordsPerJob(c[0])) << "n = " << c[0];
}

TEST_F(AnimatorTest, GatheringGivesAnAnimatorBoundTwiceOneRecordWithItsOwnOutputFirst)
{
    AnimatorJobs none;
    // An empty list must leave every array of the jobs empty, so a frame without outputs starts no
    // work.
    Animator::GatherJobs(dynamic_array<PlayableOutput*>(), AnimatorPass::kRootMotion, false, none);
    EXPECT_TRUE(none.records.empty());
    EXPECT_TRUE(none.fireEvents.empty());

    Animator& animator = NewAnimator(OneStateController(NewClip("own", 1, 0, 1, 0, 0)));
    AnimationPlayableOutput& other = BindOtherOutput(animator, NewClip("other", 1, 0, 2, 0, 0));
    other.SetWeight(0.5f);
    // The other output comes first in the list: the own one still leads the record.
    dynamic_array<PlayableOutput*> outputs;
    outputs.push_back(&other);
    outputs.push_back(animator.GetPrivateOutput().Resolve());
    for (AnimatorPass pass : {AnimatorPass::kRootMotion, AnimatorPass::kPose})
    {
        SCOPED_TRACE(int(pass));
        AnimatorJobs jobs;
        Animator::GatherJobs(outputs, pass, false, jobs);
        ASSERT_EQ(1u, jobs.records.size());
        const AnimatorJob& record = jobs.records[0];
        EXPECT_EQ(&animator, record.animator);
        EXPECT_TRUE(record.IsLive());
        EXPECT_EQ(animator.GetGameObject().GetTransformPtr()->GetTransformAccess(), record.transform);
        EXPECT_EQ(0u, record.extraChangeBits);
        ASSERT_EQ(2u, record.outputs.size());
        // The record stores sources as AnimationPlayable pointers, so the controller playable is
        // cast to that base before the two are compared.
        EXPECT_EQ(static_cast<AnimationPlayable*>(animator.GetOwnControllerPlayable()), record.outputs[0].Resolve());
        EXPECT_EQ(1.0f, record.outputs[0].weight);
        EXPECT_EQ(other.ResolveSource(), record.outputs[1].Resolve());
        EXPECT_EQ(0.5f, record.outputs[1].weight);
        // Event entries are gathered in the root-motion pass alone, one per Animator. The
        // behaviours list keeps the same length, so the two can be read by one index.
        EXPECT_EQ(pass == AnimatorPass::kRootMotion ? 1u : 0u, jobs.fireEvents.size());
        EXPECT_EQ(jobs.fireEvents.size(), jobs.hasBehaviours.size());
        EXPECT_TRUE(jobs.humanoids.empty()) << "no avatar, no human";
    }

    // A cleared Animator's record is no longer live.
    AnimatorJobs jobs;
    Animator::GatherJobs(outputs, AnimatorPass::kRootMotion, false, jobs);
    // The record was gathered before the clear and still sits in the list. Work that runs later
    // has to ask IsLive before using it, because the Animator's data may have gone in the
    // meantime.
    animator.ClearInternalState();
    ASSERT_EQ(1u, jobs.records.size());
    EXPECT_FALSE(jobs.records[0].IsLive());
}

TEST_F(AnimatorTest, CullingAndEnablingDecideWhichPassesGatherAnAnimator)
{
    SetIsWorldPlaying(true);
    struct Case
    {
        int32_t cullingMode;
        bool visible;
        bool pending;
        bool enabled;
        bool forced;
        size_t firstPass;
        size_t secondPass;
    };
    // An invisible Animator in mode 1 still runs the first pass but not the pose. In mode 2 it
    // runs neither, unless an evaluation is pending, which lets the first pass through. A disabled
    // Animator is left out of both even when visible, and forcing brings it back into both.
    const Case cases[] = {
        {0, false, false, true, false, 1, 1}, {1, false, false, true, false, 1, 0},
        {1, true, false, true, false, 1, 1},  {2, false, true, true, false, 1, 0},
        {2, false, false, true, false, 0, 0}, {2, true, false, true, false, 1, 1},
        {0, true, false, false, false, 0, 0}, {0, true, false, false, true, 1, 1},
    };
    AnimatorController* controller = OneStateController(NewClip("a", 1, 0, 1, 0, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.cullingMode << " visible " << c.visible << " pending "
                                        << c.pending << " enabled " << c.enabled << " forced " << c.forced);
        GameObject& holder = Holder();
        GameObject& body = NewGameObject("Body");
        SetParent(body, &holder);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(body);
        Animator& animator = AddComponent<Animator>(holder);
        animator.SetCullingMode(c.cullingMode);
        animator.SetRuntimeAnimatorController(controller);
        animator.SetupCulling();
        if (c.visible)
            renderer.BecameVisible();
        // Must come before the pending mark is set, because the workspace holding that mark exists
        // after a successful prepare.
        ASSERT_TRUE(animator.Prepare());
        ASSERT_NE(nullptr, animator.GetAvatarDataSet().workspace);
        animator.GetAvatarDataSetForUpdate().workspace->pendingEvaluation = c.pending;
        dynamic_array<PlayableOutput*> outputs;
        outputs.push_back(animator.GetPrivateOutput().Resolve());
        // Disabled last, after preparing, so the zero counts come from the enabled check and not
        // from missing bindings.
        if (!c.enabled)
            animator.SetEnabled(false);

        AnimatorJobs first;
        Animator::GatherJobs(outputs, AnimatorPass::kRootMotion, c.forced, first);
        EXPECT_EQ(c.firstPass, first.records.size());
        AnimatorJobs second;
        Animator::GatherJobs(outputs, AnimatorPass::kPose, c.forced, second);
        EXPECT_EQ(c.secondPass, second.records.size());
        DestroyObjectHighLevel(&holder);
        GetDirectorManager().ProcessCommands();
    }
}

TEST_F(AnimatorTest, AnimatorsOfOneHierarchyShareAWriteGroupAndPhysicsWritesCarryTheAnimationKind)
{
    AnimatorController* controller = OneStateController(NewClip("a", 1, 0, 1, 0, 0));
    Animator& outer = NewAnimator(controller, "Outer");
    Animator& alone = NewAnimator(controller, "Alone");
    GameObject& inner = NewGameObject("Inner");
    SetParent(inner, &outer.GetGameObject());
    Animator& nested = AddComponent<Animator>(inner);
    nested.SetUpdateMode(1);
    nested.SetRuntimeAnimatorController(controller);
    dynamic_array<PlayableOutput*> outputs;
    // The unrelated Animator is placed between the two that share a hierarchy, so grouping by
    // neighbours in the list would not be enough.
    for (Animator* animator : {&outer, &alone, &nested})
        outputs.push_back(animator->GetPrivateOutput().Resolve());

    AnimatorJobs jobs;
    Animator::GatherJobs(outputs, AnimatorPass::kPose, false, jobs);
    ASSERT_EQ(3u, jobs.records.size());
    EXPECT_EQ(&nested, jobs.records[2].animator);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    ASSERT_NE(nullptr, dispatch);
    // The nested Animator runs in update mode 1, and its Transform changes carry the animation
    // kind's bits in addition; the outer one, in the default mode, carries none.
    EXPECT_EQ(dispatch->GetChangeKindMask(TransformChangeDispatch::KindBit(TransformChangeDispatch::kAnimation)),
              jobs.records[2].extraChangeBits);
    EXPECT_EQ(0u, jobs.records[0].extraChangeBits);

    // A group is a run of neighbouring records given by a start and a count, so partitioning has
    // to bring records 0 and 2 together. Positions in the list may change here, which is why the
    // checks by index stand before this call.
    PartitionAnimatorWriteGroups(jobs.records, jobs.groups);
    ASSERT_EQ(2u, jobs.groups.size());
    // Parenting put the inner object into the outer one's hierarchy. Two jobs writing into it at
    // once would conflict, so both Animators have to end up in one group.
    const TransformHierarchy* shared = outer.GetGameObject().GetTransformPtr()->GetTransformAccess().hierarchy;
    size_t sharedGroups = 0;
    for (const AnimatorWriteGroup& group : jobs.groups)
    {
        const TransformHierarchy* hierarchy = jobs.records[group.begin].transform.hierarchy;
        for (size_t i = group.begin; i < group.begin + group.count; ++i)
            EXPECT_EQ(hierarchy, jobs.records[i].transform.hierarchy);
        if (hierarchy == shared)
        {
            ++sharedGroups;
            EXPECT_EQ(2u, group.count) << "the outer and the nested Animator write in one job";
        }
    }
    EXPECT_EQ(1u, sharedGroups);
    EXPECT_EQ(3u, jobs.groups[0].count + jobs.groups[1].count);
}

TEST_F(AnimatorTest, OutputsBlendByWeightAndADestroyedSourceIsSkipped)
{
    const auto speedClip = [&](const char* name, float speed) {
        AnimationClip* clip = NewClip(name, 1, 0, 0, 0, 0);
        // The curve is flat, the same speed at both ends, so the evaluated value does not depend
        // on the playable's time.
        clip->AddFloatCurve(animationplayabletest::StraightFloat(1, speed, speed), "", TypeOf<AnimatedFieldWitness>(),
                            "m_Speed");
        return clip;
    };
    GameObject& holder = Holder();
    AddComponent<AnimatedFieldWitness>(holder);
    Animator& animator = AddComponent<Animator>(holder);
    animator.SetRuntimeAnimatorController(OneStateController(speedClip("near", 2)));
    PlayableOutput& near = *animator.GetPrivateOutput().Resolve();
    AnimationPlayableOutput& far = BindOtherOutput(animator, speedClip("far", 6));
    ASSERT_TRUE(animator.Prepare());
    const EvalConstant& constant = animator.GetEvalConstant();
    ASSERT_NE(nullptr, constant.values);
    int32_t slot = -1;
    // Finds the speed's place among the floats by the type recorded for each bound value. m_Index
    // counts within the array of that type, so it is this number, not `i`, that indexes
    // m_FloatValues.
    for (uint32_t i = 0; i < constant.values->m_Count; ++i)
        if (constant.values->m_ValueArray[i].m_Type == kestrane::kFloatType)
            slot = (int32_t)constant.values->m_ValueArray[i].m_Index;
    ASSERT_GE(slot, 0) << "the speed is bound";
    EvalOutput* result = CreateEvalOutput(constant, false, m_Allocator);
    EvalInput input = animator.GetEvalInput();
    // The input is a local copy, so dropping the mask here leaves the Animator's own input as it
    // was.
    input.valueMask = nullptr;
    dynamic_array<PlayableOutput*> outputs;
    outputs.push_back(&near);
    outputs.push_back(&far);
    const auto speedAt = [&](float nearWeight, float farWeight) {
        near.SetWeight(nearWeight);
        // Weights are set before gathering, because the record carries its own weight for each
        // output and the evaluation works from the record.
        far.SetWeight(farWeight);
        AnimatorJobs jobs;
        Animator::GatherJobs(outputs, AnimatorPass::kPose, false, jobs);
        EXPECT_EQ(1u, jobs.records.size());
        if (jobs.records.empty())
            return -1.0f;
        EvaluateOutputs(jobs.records[0], constant, input, *result, false);
        return result->values->m_FloatValues[slot];
    };
    // The near clip gives 2 at full weight and the far one adds nothing at weight 0. At 0.5 the
    // result is 2 * 0.5 = 1, so weights are not scaled up to a sum of one.
    EXPECT_FLOAT_EQ(2.0f, speedAt(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, speedAt(0.5f, 0.0f)) << "an output of weight 0.5 reaches the result at half weight";

    // Gathered, then its source goes: the other output alone is evaluated.
    near.SetWeight(0.5f);
    far.SetWeight(0.5f);
    AnimatorJobs jobs;
    Animator::GatherJobs(outputs, AnimatorPass::kPose, false, jobs);
    ASSERT_EQ(1u, jobs.records.size());
    // The record still lists the far output, whose source is now gone. Evaluation has to resolve
    // it again and pass over it: the near output alone gives 2 * 0.5 = 1, and any share of the far
    // speed 6 would push the result above that.
    m_Graph->DestroyPlayable(far.GetSourcePlayable()->GetHandle());
    EvaluateOutputs(jobs.records[0], constant, input, *result, false);
    EXPECT_FLOAT_EQ(1.0f, result->values->m_FloatValues[slot]);
    DestroyEvalOutput(result, m_Allocator);
}

TEST_F(AnimatorTest, TheRootMotionPassAsksForTheRootAndGravityWeightAndThePosePassForTheRest)
{
    UseHandBinding();
    m_Constant.gravityWeightIndex = 0;
    // One mask serves both passes and the last check, so each preparation has to write every entry
    // afresh; entries left from the pass before would fail the opposite expectations.
    kestrane::ValueArrayMask* mask = kestrane::CreateValueArrayMask(m_Constant.values, m_Allocator);
    for (bool motion : {true, false})
    {
        SCOPED_TRACE(motion ? "root motion" : "pose");
        EvalInput input;
        // These fields are filled with values that the preparation must replace, so the checks
        // below show a real reset and not a default that was already right.
        input.additiveLayer = true;
        input.bodyMask = kestrane::HumanPoseMask{};
        input.currentValues = m_Defaults;
        // The second argument says whether root motion is wanted and comes through unchanged in
        // both passes; the third picks the pass and decides the mask.
        PrepareEvalInputForPass(m_Constant, true, motion, input, *mask);
        EXPECT_EQ(mask, input.valueMask);
        EXPECT_TRUE(input.rootMotionWanted);
        EXPECT_EQ(motion, input.valuesWanted) << "the gravity weight is wanted in the root-motion pass alone";
        EXPECT_FALSE(input.additiveLayer);
        EXPECT_EQ(nullptr, input.currentValues);
        // The last word has its low 19 bits set and no more, while the first is full: every body
        // part is switched on without setting bits beyond the mask's end.
        EXPECT_EQ(0x7FFFFu, input.bodyMask.m_Word[2]);
        EXPECT_EQ(0xFFFFFFFFu, input.bodyMask.m_Word[0]);
        // The two passes split the values between them. What the root-motion pass asks for, the
        // pose pass leaves out, so no slot checked here is evaluated in both.
        EXPECT_EQ(motion, mask->m_PositionValues[0]) << "the root";
        EXPECT_EQ(!motion, mask->m_PositionValues[1]) << "the arm";
        EXPECT_EQ(!motion, mask->m_QuaternionValues[0]);
        EXPECT_EQ(motion, mask->m_FloatValues[0]) << "the gravity weight";
        EXPECT_EQ(!motion, mask->m_IntValues[0]);
    }
    // Without a gravity-weight slot the root-motion pass wants no values.
    m_Constant.gravityWeightIndex = -1;
    EvalInput input;
    PrepareEvalInputForPass(m_Constant, false, true, input, *mask);
    EXPECT_FALSE(input.valuesWanted);
    EXPECT_FALSE(input.rootMotionWanted);
    EXPECT_FALSE(mask->m_FloatValues[0]);
    kestrane::DestroyValueArrayMask(mask, m_Allocator);
}

// Each visit of a record takes the next stamp: a record visited twice keeps its second.
struct RecordVisits
{
    std::atomic<int> next{0};
    // Atomic, because a record visited twice could be visited from two threads at once. Atomics
    // cannot be moved, so the vector gets its full size in the constructor.
    std::vector<std::atomic<int>> visits;
    std::vector<int> stamps;
    explicit RecordVisits(size_t n) : visits(n), stamps(n, -1) {}
    static void Visit(AnimatorJob& record, void* userData)
    {
        RecordVisits& self = *static_cast<RecordVisits*>(userData);
        // The tests number the records through animatorID, so a visit finds its slot even if the
        // record has been moved within the list.
        ++self.visits[size_t(record.animatorID)];
        self.stamps[size_t(record.animatorID)] = self.next++;
    }
};

TEST(AnimatorJobRanges, EveryRecordRunsOnceInRangesOfTheMinimumAndEachWriteGroupInOrder)
{
    // Zero stands for having no job queue, in which case the test expects all the records in a
    // single range.
    const int workers = JobQueueExists() ? GetJobQueueThreadCount() : 0;
    for (size_t n : {size_t(0), size_t(1), size_t(4), size_t(10), size_t(40)})
    {
        SCOPED_TRACE(n);
        std::vector<AnimatorJob> records(n);
        for (size_t i = 0; i < n; ++i)
            records[i].animatorID = int32_t(i);
        RecordVisits visits(n);
        const int ranges = RunAnimatorRecordJobs(records, &RecordVisits::Visit, &visits);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(1, visits.visits[i].load()) << "record " << i;
        if (n == 0)
        {
            EXPECT_EQ(0, ranges);
            continue;
        }
        const size_t m = AnimatorMinRecordsPerJob(n);
        // The number of jobs is the smallest of three limits: two per worker plus two, as many as
        // give each job its minimum, and kMaxJobRanges. For 10 records the minimum is 4, so at
        // most (10 + 3) / 4 = 3 jobs.
        const size_t jobs =
            workers == 0 ? 1 : std::min<size_t>({size_t(2 * workers + 2), (n + m - 1) / m, size_t(kMaxJobRanges)});
        const size_t perRange = (n + jobs - 1) / jobs;
        // Counted again from the rounded-up range size, since rounding up can use up the records
        // in fewer ranges than jobs. For 10 records and 3 jobs, each range takes 4, which gives
        // ranges of 4, 4 and 2.
        EXPECT_EQ(int((n + perRange - 1) / perRange), ranges);
    }

    // Two groups: the first two records share a hierarchy.
    int hierarchies[2];
    std::vector<AnimatorJob> records(3);
    for (size_t i = 0; i < 3; ++i)
    {
        records[i].animatorID = int32_t(i);
        // The integers lend nothing but distinct addresses. The visitor does not look at the
        // hierarchy, so the pointers must stay mere identities and not be followed.
        records[i].transform.hierarchy = reinterpret_cast<TransformHierarchy*>(&hierarchies[i < 2 ? 0 : 1]);
    }
    const std::vector<AnimatorWriteGroup> groups = {{0, 2}, {2, 1}};
    RecordVisits visits(3);
    RunAnimatorWriteJobs(records, groups, &RecordVisits::Visit, &visits);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(1, visits.visits[i].load()) << "record " << i;
    // Order is promised inside a group alone. Record 2 belongs to the other group, whose job may
    // run before, between or after these two, so its stamp is left unchecked.
    EXPECT_LT(visits.stamps[0], visits.stamps[1]) << "one job writes a group's records in order";
}
} // namespace animatortest
} // namespace
