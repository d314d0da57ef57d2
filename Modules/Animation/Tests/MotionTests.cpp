// Users of motions and controllers: the two-way links, the change messages they carry, and what destroying
// either side leaves behind.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One log serves all the animators, so it also keeps the order in which they heard. It holds
// strings and stays readable after the animators are destroyed.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}
} // namespace

// A clip as the controllers see it.
class UserTestMotion : public Motion
{
    ZORVA_DECLARE_OBJECT(UserTestMotion, Motion)
public:
    UserTestMotion(MemLabelId label, ObjectCreationMode mode) : Motion(label, mode) {}
    float GetLength() override { return 0.0f; }
    float GetAverageAngularSpeed() override { return 0.0f; }
    Vector3f GetAverageSpeed() override { return Vector3f(0.0f, 0.0f, 0.0f); }
    float GetApparentSpeed() override { return 0.0f; }
    bool IsHumanMotion() override { return false; }
    bool IsLooping() override { return false; }
    dynamic_array<PPtr<AnimationClip>> GetAnimationClips() override
    {
        dynamic_array<PPtr<AnimationClip>> none;
        return none;
    }
    bool IsLegacy() override { return false; }
};

// A controller over a fixed clip list.
class UserTestController : public RuntimeAnimatorController
{
    ZORVA_DECLARE_OBJECT(UserTestController, RuntimeAnimatorController)
public:
    UserTestController(MemLabelId label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}
    kestrane::ControllerConstant* GetControllerConstant() override { return nullptr; }
    AnimationSetBindings* GetAnimationSetBindings() override { return nullptr; }
    // This hands out the live list, so a clip pushed by a test shows at the next call, while
    // GetAnimationClips below returns a copy.
    AnimationClipVector& GetAnimationClipReferences() override { return clips; }
    core::string StringFromID(uint32_t) const override { return core::string(); }
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override { return behaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override
    {
        return nullptr;
    }
    bool GetMultiThreadedStateMachine() const override { return true; }
    AnimationClipVector GetAnimationClips() override { return clips; }

    AnimationClipVector clips;
    dynamic_array<PPtr<MonoBehaviour>> behaviours;
};

// An Animator as the assets see it: one user list, and what it heard.
class UserTestAnimator : public NamedObject
{
    ZORVA_DECLARE_OBJECT(UserTestAnimator, NamedObject)
public:
    // The list is given its owner, which is what GetPeerOwner returns when asked from the other
    // end of a link.
    UserTestAnimator(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    // The class registration below is given this function; the two callbacks are what turn a
    // message sent to the users into a log entry.
    static void InitializeClass()
    {
        RegisterMessageCallback<&UserTestAnimator::OnDeleteMotion>(kDidDeleteMotion);
        RegisterMessageCallback<&UserTestAnimator::OnModifyController>(kDidModifyAnimatorController);
    }
    void OnDeleteMotion() { Record("delete motion"); }
    void OnModifyController()
    {
        // The entry is written before the hook runs, so its link count is the one from before the
        // hook cuts anything.
        Record("modify controller");
        if (onModifyController)
            onModifyController(*this);
    }
    // The count is taken as the message arrives, so it shows whether the sender had already cut
    // its links. An entry reads "first: delete motion (1 links)".
    void Record(const char* what)
    {
        Heard().push_back(std::string(GetName()) + ": " + what + " (" + std::to_string(users.GetLinkCount()) +
                          " links)");
    }

    UserList users;
    // Optional: a test sets it to change links while a message is still being sent round. When
    // empty, the message is only recorded.
    std::function<void(UserTestAnimator&)> onModifyController;
};

ZORVA_IMPLEMENT_OBJECT(UserTestMotion, 922001, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(UserTestController, 922002, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(UserTestAnimator, 922003, kTypeNoFlags, &UserTestAnimator::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void UserTestMotion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction> void UserTestController::Transfer(TransferFunction& transfer)
{
    // The clip list and the behaviours are not transferred; they exist only in the object a test
    // fills by hand.
    Super::Transfer(transfer);
}
template <class TransferFunction> void UserTestAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(UserTestMotion)
ZORVA_REGISTER_TEST_CLASS(UserTestController)
ZORVA_REGISTER_TEST_CLASS(UserTestAnimator)

namespace
{
class MotionUsersTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The log is static and outlives each test, so it would otherwise still hold the entries
        // of the test before.
        Heard().clear();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            if (object != nullptr)
                DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    template <class T> T* Make(const char* name)
    {
        T* object = CreateObjectFromCode<T>();
        object->SetName(name);
        m_Objects.push_back(object);
        return object;
    }
    // The entry is set to null first, so that TearDown doesn't destroy the object a second time.
    // The loop needs a reference to the pointer, as a copy would leave the list unchanged.
    void Destroy(Object* object)
    {
        for (Object*& owned : m_Objects)
            if (owned == object)
                owned = nullptr;
        DestroyObjectHighLevel(object);
    }

    std::vector<Object*> m_Objects;
};

TEST_F(MotionUsersTest, DestroyingAClipThatTwoUsersUseTellsBothAndLeavesNeitherALink)
{
    UserTestMotion* clip = Make<UserTestMotion>("clip");
    UserTestAnimator* first = Make<UserTestAnimator>("first");
    UserTestAnimator* second = Make<UserTestAnimator>("second");
    // The two users are linked through two different calls, and both must leave an ordinary link
    // that can be seen from either side.
    clip->AddUserLink(first->users);
    clip->LinkUserList(second->users);
    ASSERT_EQ(2u, clip->GetUserList().GetLinkCount());
    EXPECT_EQ(clip, first->users.GetPeerOwner(0));

    // The message is sent by hand while the clip still exists. The log expects two entries, not
    // four, so destroying the clip must not send it again.
    clip->NotifyUsers(kDidDeleteMotion);
    Destroy(clip);

    // The user linked last hears first, and each still has its link when it hears.
    EXPECT_EQ((std::vector<std::string>{"second: delete motion (1 links)", "first: delete motion (1 links)"}),
              Heard());
    EXPECT_EQ(0u, first->users.GetLinkCount());
    EXPECT_EQ(0u, second->users.GetLinkCount());
}

TEST_F(MotionUsersTest, DestroyingAMotionCallsItsCallbackLinksWithOneAndDetachesThem)
{
    UserTestMotion* clip = Make<UserTestMotion>("clip");
    std::vector<int> reasons;
    // The lambda captures nothing and gets its target through the data pointer. The vector is
    // declared before the link, so it outlives it.
    AnimationObserverLink link(
        [](void* data, int32_t reason) { static_cast<std::vector<int>*>(data)->push_back(reason); }, &reasons);
    link.Attach(clip->GetCallbackLinks());
    Destroy(clip);
    EXPECT_EQ(std::vector<int>{1}, reasons);
    // The link lives on the stack and outlasts the motion, so it must not stay attached to a list
    // that is gone.
    EXPECT_FALSE(link.IsAttached());
}

TEST_F(MotionUsersTest, DestroyingAControllerTellsItsUsersBeforeAnyLinkIsCut)
{
    UserTestController* controller = Make<UserTestController>("controller");
    UserTestMotion* clip = Make<UserTestMotion>("clip");
    UserTestAnimator* animator = Make<UserTestAnimator>("animator");
    UserList::Link(animator->users, controller->GetControllerUsers());
    // The reference is made from an instance ID because UserTestMotion derives from Motion and is
    // not an AnimationClip.
    controller->clips.push_back(PPtr<AnimationClip>::FromInstanceID(clip->GetInstanceID()));
    // Pushing into the list links nothing; this call makes the links from the controller to its
    // clips.
    controller->RefreshClipUsers();
    std::vector<int> reasons;
    AnimationObserverLink observer(
        [](void* data, int32_t reason) { static_cast<std::vector<int>*>(data)->push_back(reason); }, &reasons);
    observer.Attach(controller->GetObservers());
    ASSERT_EQ(1u, clip->GetUserList().GetLinkCount());

    // Unlike the clip test, nothing is sent by hand here: the message has to come from the
    // destruction itself.
    Destroy(controller);

    // The one link in this entry proves the order: the animator hears first, and its link is cut
    // afterwards.
    EXPECT_EQ(std::vector<std::string>{"animator: modify controller (1 links)"}, Heard());
    EXPECT_EQ(0u, animator->users.GetLinkCount());
    EXPECT_EQ(0u, clip->GetUserList().GetLinkCount());
    EXPECT_EQ(std::vector<int>{1}, reasons);
    EXPECT_FALSE(observer.IsAttached());
}

TEST_F(MotionUsersTest, CleanupUsersLeavesNoClipLinkAndNoObserver)
{
    UserTestController* controller = Make<UserTestController>("controller");
    UserTestMotion* clip = Make<UserTestMotion>("clip");
    controller->clips.push_back(PPtr<AnimationClip>::FromInstanceID(clip->GetInstanceID()));
    controller->RefreshClipUsers();
    std::vector<int> reasons;
    AnimationObserverLink first(
        [](void* data, int32_t reason) { static_cast<std::vector<int>*>(data)->push_back(reason); }, &reasons);
    // The added 10 tells the observers apart: for the same reason 1, the first records 1 and the
    // second 11.
    AnimationObserverLink second(
        [](void* data, int32_t reason) { static_cast<std::vector<int>*>(data)->push_back(10 + reason); }, &reasons);
    first.Attach(controller->GetObservers());
    second.Attach(controller->GetObservers());

    // The controller stays alive, so its own lists can be checked as well as the far ends.
    controller->CleanupUsers();

    EXPECT_EQ(0u, clip->GetUserList().GetLinkCount());
    EXPECT_EQ(0u, controller->GetClipUsers().GetLinkCount());
    EXPECT_EQ(0u, controller->GetObservers().GetLinkCount());
    // Observers are called in the order they were attached, whereas user messages start from the
    // last link.
    EXPECT_EQ((std::vector<int>{1, 11}), reasons);
    EXPECT_FALSE(first.IsAttached());
    EXPECT_FALSE(second.IsAttached());
}

TEST_F(MotionUsersTest, RefreshClipUsersTwiceLeavesOneLinkPerLoadedReference)
{
    UserTestController* controller = Make<UserTestController>("controller");
    UserTestMotion* once = Make<UserTestMotion>("once");
    UserTestMotion* twice = Make<UserTestMotion>("twice");
    UserTestMotion* gone = Make<UserTestMotion>("gone");
    // The ID has to be read before the object is destroyed; afterwards it names something that
    // can't be loaded.
    const InstanceID goneID = gone->GetInstanceID();
    Destroy(gone);
    // Of the five references three can be loaded: "twice" counts double, "once" counts one, and
    // the destroyed and the empty one give no link.
    controller->clips.push_back(PPtr<AnimationClip>::FromInstanceID(twice->GetInstanceID()));
    controller->clips.push_back(PPtr<AnimationClip>::FromInstanceID(once->GetInstanceID()));
    controller->clips.push_back(PPtr<AnimationClip>::FromInstanceID(goneID));
    controller->clips.push_back(PPtr<AnimationClip>());
    controller->clips.push_back(PPtr<AnimationClip>::FromInstanceID(twice->GetInstanceID()));

    controller->RefreshClipUsers();
    // The second call must replace the links of the first; adding to them would leave 6 instead of
    // 3.
    controller->RefreshClipUsers();

    EXPECT_EQ(3u, controller->GetClipUsers().GetLinkCount());
    EXPECT_EQ(1u, once->GetUserList().GetLinkCount());
    EXPECT_EQ(2u, twice->GetUserList().GetLinkCount());
}

TEST_F(MotionUsersTest, AMessageReachesEachRemainingUserOnceWhileUsersUnlinkThemselves)
{
    UserTestController* controller = Make<UserTestController>("controller");
    std::vector<UserTestAnimator*> users;
    // The users are linked from "a" to "e", so the message goes round from "e" back to "a".
    for (const char* name : {"a", "b", "c", "d", "e"})
    {
        users.push_back(Make<UserTestAnimator>(name));
        UserList::Link(users.back()->users, controller->GetControllerUsers());
    }
    // "d" cuts its own link and the one of "b", which has not heard yet; "c" cuts every link of "a".
    users[3]->onModifyController = [&](UserTestAnimator& self)
    {
        // This removes the entry the sender is working on, and the next line one it has yet to
        // reach, so the list shrinks twice in the middle of the walk.
        self.users.UnlinkSingle();
        users[1]->users.UnlinkSingle();
    };
    users[2]->onModifyController = [&](UserTestAnimator&) { users[0]->users.Clear(); };

    controller->NotifyControllerUsers(kDidModifyAnimatorController);

    // "b" and "a" lose their links before their turn and hear nothing. "c" still hears, once,
    // though the list changed under the walk just before it.
    EXPECT_EQ((std::vector<std::string>{"e: modify controller (1 links)", "d: modify controller (1 links)",
                                        "c: modify controller (1 links)"}),
              Heard());
    EXPECT_EQ(2u, controller->GetControllerUsers().GetLinkCount());
    // The links left still point at each other.
    EXPECT_EQ(controller, users[2]->users.GetPeerOwner(0));
    EXPECT_EQ(controller, users[4]->users.GetPeerOwner(0));
    // Cutting "c" must remove its own entry and leave "e"; a position left wrong by the earlier
    // cuts would show here. It also means that destroying the controller in TearDown reaches only
    // "e", which has no hook. The hooks refer to the local vector, which is gone by then.
    users[2]->users.UnlinkSingle();
    EXPECT_EQ(users[4], controller->GetControllerUsers().GetPeerOwner(0));
}

TEST_F(MotionUsersTest, ClearingAListCutsTheBackLinksInEveryPeer)
{
    UserTestAnimator* owner = Make<UserTestAnimator>("owner");
    UserTestAnimator* left = Make<UserTestAnimator>("left");
    UserTestAnimator* right = Make<UserTestAnimator>("right");
    // The three lists form a triangle, with owner passed once as the first and once as the second
    // argument, so clearing has to cut links made from either side.
    UserList::Link(owner->users, left->users);
    UserList::Link(right->users, owner->users);
    UserList::Link(left->users, right->users);
    owner->users.Clear();
    EXPECT_EQ(0u, owner->users.GetLinkCount());
    ASSERT_EQ(1u, left->users.GetLinkCount());
    ASSERT_EQ(1u, right->users.GetLinkCount());
    // The link between left and right was the second in both lists and is now the first. Each end
    // must still find the other after that move.
    EXPECT_EQ(right, left->users.GetPeerOwner(0));
    EXPECT_EQ(left, right->users.GetPeerOwner(0));
}
} // namespace
