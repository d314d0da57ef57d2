// Override controllers: the effective and underlying clip lists and the override clip list for override
// pairs, what the queries forward with and without an underlying controller, the binding tables of the
// effective clips, the change messages that reach the users, a chain of override controllers that comes back
// on itself, and the stored form.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Motion.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// A user of controllers that counts the change messages it hears.
class OverrideTestUser : public NamedObject
{
    ZORVA_DECLARE_OBJECT(OverrideTestUser, NamedObject)
public:
    OverrideTestUser(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    static void InitializeClass()
    {
        // This is the one message the class registers for, so a rise in `heard` shows that
        // whatever changed arrived here as kDidModifyAnimatorController.
        RegisterMessageCallback<&OverrideTestUser::OnModifyController>(kDidModifyAnimatorController);
    }
    void OnModifyController() { ++heard; }

    UserList users;
    // Nothing sets it back to zero, so the tests compare running totals, such as 1, 2 and 3 after
    // three messages.
    int heard = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(OverrideTestUser, 922111, kTypeNoFlags, &OverrideTestUser::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void OverrideTestUser::Transfer(TransferFunction& transfer)
{
    // Neither `users` nor `heard` is transferred; both exist only in memory.
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(OverrideTestUser)

namespace
{
namespace overridecontrollertest
{
using namespace controllerwriter;

// Makes the clips and controllers for the tests and remembers them by instance ID, so that
// TearDown can destroy those that a test has not destroyed itself.
class AnimatorOverrideControllerTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Last made, first destroyed: an override controller goes before the controller and the
        // clips that were made ahead of it and that it refers to.
        std::reverse(m_Objects.begin(), m_Objects.end());
        // An ID whose object is already gone resolves to null and is skipped, which lets a test
        // destroy a clip by hand.
        for (InstanceID id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        // The base class tears down last, after the objects made here have been destroyed.
        EngineTest::TearDown();
    }
    template <class T> T* New(const char* name)
    {
        T* object = CreateObjectFromCode<T>();
        object->SetName(name);
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Gives the clip one float curve rising from 0 to 1 between times 0 and 1. The curve is bound
    // under the clip's own name, so clips of different names have different bindings.
    AnimationClip* NewClip(const char* name)
    {
        AnimationClip* clip = New<AnimationClip>(name);
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, 0.0f));
        curve.AddKey(Keyframe(1.0f, 1.0f));
        clip->AddFloatCurve(curve, "", TypeOf<OverrideTestUser>(), name);
        return clip;
    }
    // A controller with a block of one state over the clip list given.
    AnimatorController* NewUnderlying(const std::vector<AnimationClip*>& clips)
    {
        AnimatorController* controller = New<AnimatorController>("Underlying");
        ControllerDescription description;
        LayerDescription layer;
        layer.name = "Base";
        StateDescription idle;
        idle.name = "Idle";
        idle.motion.kind = MotionDescription::kClip;
        layer.states = {idle};
        description.layers = {layer};
        std::map<uint32_t, core::string> names;
        RuntimeAnimatorController::AnimationClipVector references(kMemAnimation);
        // Order and repeats are kept: {idle, walk, idle} gives three references, which the clip
        // list test relies on.
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        controller->SetControllerData(
            WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names), 4096, references,
            names);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // Takes the pairs as {original, override} instance IDs rather than pointers, so that a pair
    // can name a clip that has been destroyed. `controller` may be null, which gives an override
    // controller with nothing beneath it.
    AnimatorOverrideController* NewOverride(RuntimeAnimatorController* controller,
                                            std::vector<std::pair<InstanceID, InstanceID>> pairs)
    {
        AnimatorOverrideController* result = New<AnimatorOverrideController>("Override");
        // The pairs go straight into the controller's own vector, which sends no message. They are
        // added before the controller is set, and so before a query can cache a list made without
        // them.
        for (const std::pair<InstanceID, InstanceID>& pair : pairs)
            result->GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>::FromInstanceID(pair.first),
                                                               PPtr<AnimationClip>::FromInstanceID(pair.second)});
        result->SetController(controller);
        return result;
    }
    // Reads the IDs without following the references, so lists can be compared even where a clip
    // no longer exists.
    static std::vector<InstanceID> IDs(const RuntimeAnimatorController::AnimationClipVector& clips)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    static std::vector<InstanceID> IDs(const dynamic_array<InstanceID>& clips)
    {
        return std::vector<InstanceID>(clips.begin(), clips.end());
    }

    std::vector<InstanceID> m_Objects;
};

// Three lists are compared. The effective list has one entry per underlying reference, repeats
// included; the underlying list has each clip once, in ascending ID order; the override list runs
// parallel to the underlying one, with 0 where no pair applies.
TEST_F(AnimatorOverrideControllerTest, OverridePairsGiveTheEffectiveUnderlyingAndOverrideClipLists)
{
    // The underlying list [7, 5, 7] of the examples, with 7 → idle, 5 → walk, 9 → run.
    AnimationClip* idle = NewClip("idle");
    AnimationClip* walk = NewClip("walk");
    AnimationClip* run = NewClip("run");
    AnimationClip* jump = NewClip("jump");
    // The ID outlives its clip, so it can stand in a pair as either the original or the override.
    const InstanceID gone = NewClip("gone")->GetInstanceID();
    DestroyObjectHighLevel(Object::IDToPointer(gone));
    AnimatorController* underlying = NewUnderlying({idle, walk, idle});
    const InstanceID i = idle->GetInstanceID(), w = walk->GetInstanceID(), r = run->GetInstanceID(),
                     j = jump->GetInstanceID();
    // Three references shrink to two IDs because idle is used twice. With idle 7 and walk 5 the
    // list is {5, 7}; min and max spare the test from assuming which clip got the lower ID.
    std::vector<InstanceID> underlyingIDs{std::min(i, w), std::max(i, w)};
    // Puts `forIdle` in the slot that idle has in `underlyingIDs` and 0 in walk's slot. With idle
    // 7, walk 5 and run 9, overrideList(9) is {0, 9}.
    const auto overrideList = [&](InstanceID forIdle)
    { return std::vector<InstanceID>{underlyingIDs[0] == i ? forIdle : 0, underlyingIDs[1] == i ? forIdle : 0}; };

    struct Case
    {
        const char* what;
        std::vector<std::pair<InstanceID, InstanceID>> pairs;
        std::vector<InstanceID> effective;
        std::vector<InstanceID> overrides;
    };
    // In the fourth case the two lists part: the override list still reports the ID of the
    // destroyed clip, while the effective list falls back to idle. In the last case the pair's
    // original is not among the underlying clips, so its valid override is not used.
    const Case cases[] = {
        {"one pair", {{i, r}}, {r, w, r}, overrideList(r)},
        {"the first of two pairs wins", {{i, r}, {i, j}}, {r, w, r}, overrideList(r)},
        {"no pair", {}, {i, w, i}, overrideList(0)},
        {"an override that is gone plays the original", {{i, gone}}, {i, w, i}, overrideList(gone)},
        {"an original that is gone matches nothing", {{gone, r}}, {i, w, i}, overrideList(0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimatorOverrideController* controller = NewOverride(underlying, c.pairs);
        EXPECT_EQ(c.effective, IDs(controller->GetAnimationClipReferences()));
        EXPECT_EQ(underlyingIDs, IDs(controller->GetUnderlyingClipIDs()));
        EXPECT_EQ(c.overrides, IDs(controller->GetAnimationClips()));
        // The binding tables are the effective clips'.
        AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
        ASSERT_NE(nullptr, bindings);
        // The count is 3 and not 2, since the repeated clip keeps an entry for each reference. The
        // assertion also guards the indexing in the loop below.
        ASSERT_EQ(3u, bindings->animationSet->m_ClipCount);
        for (uint32_t n = 0; n < 3; ++n)
            EXPECT_EQ(c.effective[n], bindings->animationSet->m_ClipArray[n].clip->GetInstanceID()) << n;
        // The addresses are compared, so this must be the same vector and not a copy with equal
        // contents.
        EXPECT_EQ(&controller->GetClips(), controller->GetAnimationClipOverrides());
    }
}

TEST_F(AnimatorOverrideControllerTest, QueriesForwardToTheUnderlyingControllerOrAnswerNothing)
{
    AnimationClip* idle = NewClip("idle");
    AnimatorController* underlying = NewUnderlying({idle});
    AnimatorOverrideController* over = NewOverride(underlying, {{idle->GetInstanceID(), NewClip("run")->GetInstanceID()}});
    // Equal pointers show that the block is the underlying controller's own; the override
    // controller builds none for itself.
    EXPECT_EQ(underlying->GetControllerConstant(), over->GetControllerConstant());
    EXPECT_EQ(core::string("Idle"), over->StringFromID(HashName("Idle")));
    EXPECT_EQ(&underlying->GetStateMachineBehaviours(), &over->GetStateMachineBehaviours());
    EXPECT_EQ(underlying->GetStateMachineBehaviourVectorDescription(), over->GetStateMachineBehaviourVectorDescription());
    EXPECT_EQ(underlying->GetMultiThreadedStateMachine(), over->GetMultiThreadedStateMachine());
    EXPECT_EQ(1u, over->GetClips().size());

    // The orphan still has a pair, so the empty clip lists below come from the missing controller
    // and not from a lack of pairs.
    AnimatorOverrideController* orphan = NewOverride(nullptr, {{idle->GetInstanceID(), NewClip("walk")->GetInstanceID()}});
    EXPECT_EQ(nullptr, orphan->GetControllerConstant());
    EXPECT_EQ(core::string(), orphan->StringFromID(HashName("Idle")));
    EXPECT_TRUE(orphan->GetStateMachineBehaviours().empty());
    EXPECT_EQ(nullptr, orphan->GetStateMachineBehaviourVectorDescription());
    EXPECT_FALSE(orphan->GetMultiThreadedStateMachine());
    EXPECT_TRUE(orphan->GetAnimationClipReferences().empty());
    EXPECT_TRUE(orphan->GetAnimationClips().empty());
    // Checked before BuildSetBindings, because the queries above must leave the pair in place and
    // only the build empties the list.
    EXPECT_EQ(1u, orphan->GetClips().size());
    orphan->BuildSetBindings();
    EXPECT_TRUE(orphan->GetClips().empty()) << "the pairs are emptied";
    EXPECT_EQ(nullptr, orphan->GetAnimationSetBindings());
}

TEST_F(AnimatorOverrideControllerTest, ChangesOfTheUnderlyingControllerOrAnOverrideClipReachEveryUser)
{
    AnimationClip* idle = NewClip("idle");
    AnimationClip* walk = NewClip("walk");
    AnimationClip* run = NewClip("run");
    AnimationClip* jump = NewClip("jump");
    AnimatorController* underlying = NewUnderlying({idle, walk});
    AnimatorOverrideController* over = NewOverride(underlying, {{idle->GetInstanceID(), run->GetInstanceID()}});
    // Asking for the bindings first means that the messages below reach a controller that has
    // already built them.
    ASSERT_NE(nullptr, over->GetAnimationSetBindings());
    OverrideTestUser* first = New<OverrideTestUser>("first");
    OverrideTestUser* second = New<OverrideTestUser>("second");
    // Linking the two lists is what makes messages sent to the controller's users arrive in
    // OnModifyController.
    UserList::Link(first->users, over->GetControllerUsers());
    UserList::Link(second->users, over->GetControllerUsers());

    // The message is sent on the override clip, not on the controller. The override controller
    // passes it on to its users as a controller change, once for each user.
    static_cast<Motion*>(run)->NotifyUsers(kDidModifyMotion);
    EXPECT_EQ(1, first->heard);
    EXPECT_EQ(1, second->heard);
    // Only the message is sent; `run` itself stays alive and is still expected in the lists below.
    // A deletion reaches the users as the same kind of change as a modification.
    static_cast<Motion*>(run)->NotifyUsers(kDidDeleteMotion);
    EXPECT_EQ(2, first->heard);
    // Here the message takes the other route, from the underlying controller through the override
    // controller to both users.
    underlying->NotifyControllerUsers(kDidModifyAnimatorController);
    EXPECT_EQ(3, first->heard);
    EXPECT_EQ(3, second->heard);

    // The caches go with each message: the first query after one sees the pairs as they are then.
    over->GetAnimationClipReferences();
    // Writing to the pair directly notifies nobody, so the list cached by the query above still
    // holds `run`.
    over->GetClips()[0].m_OverrideClip = PPtr<AnimationClip>(jump);
    EXPECT_EQ((std::vector<InstanceID>{run->GetInstanceID(), walk->GetInstanceID()}),
              IDs(over->GetAnimationClipReferences()))
        << "cached until a change";
    // The message drops the cached list, and the next query builds {jump, walk} from the changed
    // pair.
    underlying->NotifyControllerUsers(kDidModifyAnimatorController);
    EXPECT_EQ((std::vector<InstanceID>{jump->GetInstanceID(), walk->GetInstanceID()}),
              IDs(over->GetAnimationClipReferences()));
}

TEST_F(AnimatorOverrideControllerTest, AChainOfOverridesThatComesBackOnItselfAnswersAndStopsItsMessages)
{
    AnimationClip* idle = NewClip("idle");
    AnimatorOverrideController* a = NewOverride(nullptr, {});
    AnimatorOverrideController* b = NewOverride(a, {});
    // Closes the loop: `a` now stands on `b`, which stands on `a`. Neither reaches a controller
    // with a block, so the queries below must stop by themselves and answer as if there were no
    // controller.
    a->SetController(b);
    OverrideTestUser* user = New<OverrideTestUser>("user");
    UserList::Link(user->users, a->GetControllerUsers());
    EXPECT_EQ(nullptr, a->GetControllerConstant());
    EXPECT_TRUE(a->GetAnimationClipReferences().empty());
    EXPECT_TRUE(b->GetAnimationClips().empty());
    EXPECT_EQ(core::string(), b->StringFromID(7));
    EXPECT_FALSE(a->GetMultiThreadedStateMachine());
    // The message starts at `b` and reaches `a`, which uses `b`, and then the user linked to `a`.
    // Since `b` also uses `a`, the message could go round again; a count of exactly 1 shows that
    // it does not.
    b->NotifyControllerUsers(kDidModifyAnimatorController);
    EXPECT_EQ(1, user->heard);
    (void)idle;
}

TEST_F(AnimatorOverrideControllerTest, TheStoredFormReadsBackTheControllerAndThePairs)
{
    AnimationClip* idle = NewClip("idle");
    AnimationClip* run = NewClip("run");
    AnimatorController* underlying = NewUnderlying({idle});
    AnimatorOverrideController* source = NewOverride(underlying, {{idle->GetInstanceID(), run->GetInstanceID()}});
    const TypeTree tree = transfertest::BuildTree(*source, "AnimatorOverrideController");
    EXPECT_EQ(1, tree.Root().GetNode().m_Version);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(field.Name());
    // These names, in this order, are the whole stored form: the cached lists and the bindings are
    // not part of it.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_Controller", "m_Clips"}), fields);
    EXPECT_STREQ("AnimationClipOverride", TypeTreeFindByPath(tree.Root(), "m_Clips.Array.data").Type());
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);

    AnimatorOverrideController* fast = New<AnimatorOverrideController>("fast");
    // The read must consume exactly as many bytes as were written, so reading and writing agree on
    // the layout's length.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*fast, bytes));
    AnimatorOverrideController* tolerant = New<AnimatorOverrideController>("tolerant");
    // Reads the same bytes with the help of the type tree, so both ways of reading must give equal
    // results.
    transfertest::ReadTolerant(*tolerant, "AnimatorOverrideController", bytes, tree);
    for (AnimatorOverrideController* read : {fast, tolerant})
    {
        SCOPED_TRACE(read == fast ? "fast" : "tolerant");
        read->AwakeFromLoad(kDidLoadFromDisk);
        // The stored reference resolves to the very controller that is still in memory, not to a
        // second one.
        EXPECT_EQ(underlying, read->GetController());
        ASSERT_EQ(1u, read->GetClips().size());
        EXPECT_EQ(idle->GetInstanceID(), read->GetClips()[0].m_OriginalClip.GetInstanceID());
        EXPECT_EQ(run->GetInstanceID(), read->GetClips()[0].m_OverrideClip.GetInstanceID());
        // The pair works after loading and is not merely stored: the underlying {idle} comes out
        // as {run}.
        EXPECT_EQ((std::vector<InstanceID>{run->GetInstanceID()}), IDs(read->GetAnimationClipReferences()));
        // Loading linked it with the underlying controller.
        const int before = (int)underlying->GetControllerUsers().GetLinkCount();
        // Must remove exactly one link. The count is compared with the one taken just before,
        // because `source` and the other loaded copy can be linked to the same controller.
        read->PrepareDestroy();
        EXPECT_EQ(before - 1, (int)underlying->GetControllerUsers().GetLinkCount());
    }
}
} // namespace overridecontrollertest
} // namespace
