// An Animator's stream handles: resolution against the skeleton and the set binding, with its three messages;
// the handles clip of placeholder curves; the bound transforms and properties that follow destruction; and
// the handles of a built Animator resolving again after a rebind.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimationStreamHandles.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

// A float field that stream handles read.
class StreamHandleWitness : public Component
{
    ZORVA_DECLARE_OBJECT(StreamHandleWitness, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    StreamHandleWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    float m_Speed = 0;
};
template <class TransferFunction> void StreamHandleWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The tests hash this same name with Crc to bind the field, so the two spellings must stay
    // alike.
    transfer.Transfer(m_Speed, "m_Speed");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(StreamHandleWitness)
ZORVA_IMPLEMENT_OBJECT(StreamHandleWitness, 922647, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(StreamHandleWitness)

namespace
{
namespace streamhandletest
{
// Hashes the characters without the terminating zero. Paths and property names are compared by
// this hash throughout the tests.
uint32_t Crc(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

// Only the path is hashed here. The attribute is passed through, because transform bindings use
// small numbers (1 to 4 in these tests) and property bindings use the hash of the property's name.
GenericBinding Binding(const char* path, uint32_t attribute, int32_t typeID)
{
    GenericBinding binding;
    binding.path = Crc(path);
    binding.attribute = attribute;
    binding.typeID = typeID;
    return binding;
}

// The property name is the same whatever the attribute, so the message expected for attribute 5
// also speaks of m_LocalPosition. The kind stays at its default.
AnimationStreamHandle TransformHandle(const char* path, uint32_t attribute)
{
    AnimationStreamHandle handle;
    handle.binding = Binding(path, attribute, TypeOf<Transform>()->GetPersistentTypeID());
    handle.path = path;
    handle.propertyName = "m_LocalPosition";
    return handle;
}

// The kind decides which binding list is searched: in the resolving test 5, 6 and 10 find the
// float list, 9 the object list and 11 the integer list, while 8 finds nothing.
AnimationStreamHandle PropertyHandle(const char* path, const char* property, int32_t kind)
{
    AnimationStreamHandle handle;
    handle.binding = Binding(path, Crc(property), TypeOf<StreamHandleWitness>()->GetPersistentTypeID());
    handle.path = path;
    handle.propertyName = property;
    handle.kind = kind;
    return handle;
}

const char* const kNotChild = "Could not resolve 'Tail' because it is not a child Transform in the Animator hierarchy.";
const char* const kInvalidAvatar =
    "Could not resolve '%s' because the avatar is invalid. Please assign a valid Avatar or create one with "
    "AvatarBuilder.";

// Puts the path in place of the one "%s" in the message. The placeholder must be present, since
// the result of find is used unchecked.
std::string InvalidAvatar(const char* path)
{
    std::string text = kInvalidAvatar;
    return text.replace(text.find("%s"), 2, path);
}

// A skeleton of the root and "Hip"; the hip's values at position 3, rotation 5, scale 7; float, object and
// integer bindings with a near miss before each match.
class StreamHandleTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    // The tables are wired by pointer to arrays inside the fixture, so nothing but the avatar
    // needs freeing and the pointers hold for as long as the fixture does. Tests that need a
    // different table copy m_Constant and change the copy.
    void SetUp() override
    {
        controllerplayabletest::ControllerPlayableTest::SetUp();
        kestrane::Skeleton* skeleton = kestrane::CreateSkeleton(2, 0, m_Heap);
        skeleton->m_ID[0] = 0;
        // Nodes are identified by the hash of their path, the same value that Binding stores,
        // which is what lets a handle find its node.
        skeleton->m_ID[1] = Crc("Hip");
        skeleton->m_Node[1].m_ParentId = 0;
        m_Avatar = kestrane::CreateAvatarConstant(skeleton, kestrane::CreateSkeletonPose(2u, m_Heap),
                                                  kestrane::CreateSkeletonPose(2u, m_Heap), nullptr, nullptr, -1,
                                                  kestrane::xform(), m_Heap);
        // Three different slots, none equal to the node index 1, so a mixed-up channel or index
        // shows in the result.
        m_Nodes[1] = {3, 5, 7};
        m_Values.nodeIndices = m_Nodes;
        m_Bindings.values = &m_Values;
        const int32_t witness = TypeOf<StreamHandleWitness>()->GetPersistentTypeID();
        // Same path as the wanted entry but another property: a search by path alone would stop
        // here and give 0 instead of 1.
        m_Floats[0] = Binding("Hip", Crc("m_Other"), witness);
        m_Floats[1] = Binding("Hip", Crc("m_Speed"), witness);
        m_Floats[2] = Binding("(Root)", Crc("m_Speed"), witness);
        // Same property as the next entry but on the root: a search by property alone would give 0
        // for the hip.
        m_Objects[0] = Binding("", Crc("m_Target"), witness);
        m_Objects[1] = Binding("Hip", Crc("m_Target"), witness);
        // An integer handle on m_Speed is expected at 1, its place among the floats. Found here
        // instead, it would come out as 0.
        m_Ints[0] = Binding("Hip", Crc("m_Speed"), witness);
        m_Ints[1] = Binding("Hip", Crc("m_Mode"), witness);
        m_Set.floatBindings = m_Floats;
        m_Set.floatBindingCount = 3;
        m_Set.pptrBindings = m_Objects;
        m_Set.pptrBindingCount = 2;
        m_Set.intBindings = m_Ints;
        m_Set.intBindingCount = 2;
        m_Constant.avatar = m_Avatar;
        m_Constant.set = &m_Set;
        m_Constant.bindings = &m_Bindings;
    }
    // The avatar goes back to the heap it was made from while that heap still exists, and the base
    // class tears down after the game objects are gone.
    void TearDown() override
    {
        kestrane::DestroyAvatarConstant(m_Avatar, m_Heap);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }
    // Inserted at the front, so TearDown destroys the newest first. The tests make parents before
    // their children, so a child goes before its parent and no pointer in the list is left behind
    // by the parent's destruction. A test that destroys one of these itself must first take it out
    // of the list.
    GameObject& Holder(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        return go;
    }

    kestrane::memory::HeapAllocator m_Heap{kMemAnimation};
    kestrane::AvatarConstant* m_Avatar = nullptr;
    NodeValueIndex m_Nodes[2];
    BoundValueArray m_Values;
    ControllerBindings m_Bindings;
    GenericBinding m_Floats[3];
    GenericBinding m_Objects[2];
    GenericBinding m_Ints[2];
    AnimationSetBindings m_Set;
    StreamHandleBindings m_Constant;
    std::vector<GameObject*> m_GameObjects;
};

// The bound index is the slot in the value array or the binding list, and the skeleton index is
// the node. They fail separately: attribute 5 finds node 1 but no slot, while "(Root)" finds slot
// 2 with no node.
TEST_F(StreamHandleTest, HandlesResolveToTheirSlotsAndTheUnresolvableSayWhy)
{
    struct Case
    {
        const char* name;
        AnimationStreamHandle handle;
        bool withSkeleton;
        int32_t bound;
        int32_t skeleton;
        std::string message;
    };
    // Euler angles share slot 5 with the rotation. A property with no match ends at -1 without a
    // message, whereas a transform attribute outside 1 to 4 is reported.
    const Case cases[] = {
        {"position", TransformHandle("Hip", 1), true, 3, 1, ""},
        {"rotation", TransformHandle("Hip", 2), true, 5, 1, ""},
        {"scale", TransformHandle("Hip", 3), true, 7, 1, ""},
        {"euler angles", TransformHandle("Hip", 4), true, 5, 1, ""},
        {"attribute 5", TransformHandle("Hip", 5), true, -1, 1, "Could not resolve 'Hip' for property m_LocalPosition"},
        {"attribute 0", TransformHandle("Hip", 0), true, -1, 1, "Could not resolve 'Hip' for property m_LocalPosition"},
        {"not in the skeleton", TransformHandle("Tail", 1), true, -1, -1, kNotChild},
        {"float", PropertyHandle("Hip", "m_Speed", 5), true, 1, 1, ""},
        {"bool", PropertyHandle("Hip", "m_Speed", 6), true, 1, 1, ""},
        {"integer among the floats", PropertyHandle("Hip", "m_Speed", 10), true, 1, 1, ""},
        {"object reference", PropertyHandle("Hip", "m_Target", 9), true, 1, 1, ""},
        {"enumeration among the integers", PropertyHandle("Hip", "m_Mode", 11), true, 1, 1, ""},
        {"no bound property", PropertyHandle("Hip", "m_Missing", 5), true, -1, 1, ""},
        {"another kind", PropertyHandle("Hip", "m_Speed", 8), true, -1, 1, ""},
        // "(" paths are not looked up in the skeleton, nor need one.
        {"parenthesised path", PropertyHandle("(Root)", "m_Speed", 5), true, 2, -1, ""},
        {"parenthesised without skeleton", PropertyHandle("(Root)", "m_Speed", 5), false, 2, -1, ""},
        {"transform without skeleton", TransformHandle("Hip", 1), false, -1, -1, InvalidAvatar("Hip")},
        {"property below the root without skeleton", PropertyHandle("Hip", "m_Speed", 5), false, -1, -1,
         InvalidAvatar("Hip")},
        {"property of the root without skeleton", PropertyHandle("", "m_Target", 9), false, 0, -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, so that taking the avatar away affects this case alone.
        StreamHandleBindings constant = m_Constant;
        if (!c.withSkeleton)
            constant.avatar = nullptr;
        AnimationStreamHandles table;
        table.AddHandle(c.handle);
        // A second handle that resolves whenever there is a skeleton shows that a failure of the
        // first does not end the pass over the table.
        table.AddHandle(TransformHandle("Hip", 2));
        LogCapture log;
        table.ResolveHandles(constant);
        EXPECT_EQ(c.bound, table.GetHandles()[0].boundIndex);
        EXPECT_EQ(c.skeleton, table.GetHandles()[0].skeletonIndex);
        // Without a skeleton the second handle logs its own message, so one entry is expected then
        // even if the first handle resolves quietly.
        if (c.message.empty())
            EXPECT_EQ(c.withSkeleton ? 0u : 1u, log.Entries().size()) << "only the second handle may complain";
        else
        {
            ASSERT_FALSE(log.Entries().empty());
            // The first entry belongs to the first handle, because the handles are resolved in the
            // order they were added.
            EXPECT_EQ(c.message, log.Entries()[0].message);
        }
        if (c.withSkeleton)
        {
            EXPECT_EQ(5, table.GetHandles()[1].boundIndex) << "the rest resolve as usual";
        }
    }
}

// The clip is filled lazily: adding a handle only marks it out of date, and GetHandlesClip does
// the work and clears the mark. The same clip object is refilled each time, so a pointer to it
// stays good until Teardown.
TEST_F(StreamHandleTest, TheHandlesClipHoldsAPlaceholderCurvePerHandleAndIsRefilledOnlyWhenOutOfDate)
{
    AnimationStreamHandles table;
    EXPECT_EQ(nullptr, table.GetHandlesClip()) << "no handles, no clip";
    table.AddHandle(TransformHandle("Hip", 1));
    table.AddHandle(TransformHandle("Hip", 2));
    table.AddHandle(TransformHandle("Hip", 3));
    table.AddHandle(TransformHandle("Hip", 4));
    table.AddHandle(PropertyHandle("Hip", "m_Speed", 5));
    table.AddHandle(PropertyHandle("Hip", "m_Mode", 11));
    table.AddHandle(PropertyHandle("", "m_Target", 9));
    table.AddHandle(PropertyHandle("", "m_Other", 8));
    EXPECT_TRUE(table.IsClipOutOfDate());
    AnimationClip* clip = table.GetHandlesClip();
    ASSERT_NE(nullptr, clip);
    EXPECT_FALSE(table.IsClipOutOfDate());
    EXPECT_EQ(61u, clip->GetHideFlags());
    // The eight handles give six curves: one each of position, rotation and scale, two float
    // curves and one reference curve. The Euler handle adds none, and of the four property handles
    // only three get a curve.
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ(1u, clip->GetScaleCurves().size());
    EXPECT_EQ(0u, clip->GetEulerCurves().size()) << "euler handles read the rotation";
    EXPECT_EQ(2u, clip->GetFloatCurves().size());
    EXPECT_EQ(1u, clip->GetPPtrCurves().size());
    EXPECT_EQ(core::string("Hip"), clip->GetPositionCurves()[0].path);

    // Flag clear: the same clip, untouched.
    table.AddHandle(TransformHandle("Hip", 1));
    // Fills the clip for the handle just added and clears the mark, so the next call has no reason
    // to touch it.
    table.GetHandlesClip();
    // Emptied behind the table's back, which does not set the mark. Were the clip refilled on
    // every call, the curves would be back in the check below.
    clip->ClearCurves();
    EXPECT_EQ(clip, table.GetHandlesClip());
    EXPECT_TRUE(clip->GetPositionCurves().empty());
    table.SetClipOutOfDate();
    EXPECT_EQ(clip, table.GetHandlesClip()) << "refilled in place";
    // Two position curves, as "Hip" now has two position handles. Handles on the same path are not
    // merged.
    EXPECT_EQ(2u, clip->GetPositionCurves().size());
    // Taken while the clip is alive, because after the teardown the pointer must not be followed.
    // Looking up the id is how the test sees that the object is gone.
    const InstanceID id = clip->GetInstanceID();
    table.Teardown();
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "the table's teardown destroys its clip";
}

// The answer follows from the path and the kind of handle: a parenthesised path is not sought in
// the skeleton, and a property handle asks for no clip even when its path is unknown there.
TEST_F(StreamHandleTest, NeedingAHandlesClipMeansATransformHandleTheSkeletonCannotPlace)
{
    const kestrane::Skeleton* skeleton = m_Avatar->m_AvatarSkeleton.Get();
    struct Case
    {
        const char* name;
        AnimationStreamHandle handle;
        bool withSkeleton;
        bool needs;
    };
    const Case cases[] = {
        {"in the skeleton", TransformHandle("Hip", 1), true, false},
        {"outside it", TransformHandle("Tail", 1), true, true},
        {"no skeleton", TransformHandle("Hip", 1), false, true},
        {"parenthesised", TransformHandle("(Tail)", 1), false, false},
        {"a property", PropertyHandle("Tail", "m_Speed", 5), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationStreamHandles table;
        table.AddHandle(c.handle);
        EXPECT_EQ(c.needs, table.NeedsHandlesClip(c.withSkeleton ? skeleton : nullptr));
    }
}

// The records keep pointers into the scene, so each destruction must reach the table. The test
// takes the objects away in steps, component, game object and then the plain transform, and checks
// what each step clears.
TEST_F(StreamHandleTest, BoundTransformsAndPropertiesFollowTheirObjectsAndRefreshTheirValues)
{
    GameObject& root = Holder("Root");
    GameObject& hip = Holder("Hip");
    SetParent(hip, &root);
    StreamHandleWitness& witness = AddComponent<StreamHandleWitness>(hip);
    witness.m_Speed = 2.5f;
    GameObject& other = Holder("Other");

    AnimationStreamHandles table;
    table.AddTransform(other.GetTransformPtr());
    // The path is searched from the given root, so the property binds to the component on the
    // child "Hip" at once, with no resolve step.
    table.AddProperty(Binding("Hip", Crc("m_Speed"), TypeOf<StreamHandleWitness>()->GetPersistentTypeID()),
                      *root.GetTransformPtr());
    ASSERT_EQ(1u, table.GetProperties().size());
    EXPECT_EQ(&witness, table.GetProperties()[0].bound.targetObject);
    EXPECT_EQ(uint32_t(kBindFloat), table.GetProperties()[0].bound.bindType);
    table.RefreshProperties();
    EXPECT_EQ(2.5f, table.GetProperties()[0].value);
    // The table holds a copy of the value. The new speed is seen only after the next refresh.
    witness.m_Speed = 4.0f;
    table.RefreshProperties();
    EXPECT_EQ(4.0f, table.GetProperties()[0].value);

    // Moved into another hierarchy, the transform's access follows on refresh.
    SetParent(other, &root);
    // An access is a hierarchy and an index into it. Parenting moves the transform into the root's
    // hierarchy, so the stored pair is out of date until it is refreshed.
    EXPECT_FALSE(table.GetTransforms()[0].access == other.GetTransformPtr()->GetTransformAccess());
    table.RefreshTransforms();
    EXPECT_TRUE(table.GetTransforms()[0].access == other.GetTransformPtr()->GetTransformAccess());

    // A rebind binds the property again; the target's destruction leaves it unbound and never read.
    StreamHandleBindings constant = m_Constant;
    // The rebind searches the property's path again from this root, which the fixture's table
    // leaves unset.
    constant.root = root.GetTransformPtr();
    table.Rebind(constant);
    EXPECT_EQ(&witness, table.GetProperties()[0].bound.targetObject);
    EXPECT_EQ(hip.GetTransformPtr(), table.GetProperties()[0].boundOn);
    // Only the component goes here. The game object it sat on is still alive, so the value stays
    // at 4 until that is destroyed as well.
    DestroyObjectHighLevel(&witness);
    EXPECT_EQ(nullptr, table.GetProperties()[0].bound.targetObject);
    EXPECT_EQ(uint32_t(kUnbound), table.GetProperties()[0].bound.bindType);
    table.RefreshProperties();
    EXPECT_EQ(4.0f, table.GetProperties()[0].value) << "an unbound property keeps what it had";

    // The game object's destruction resets the value; the transform's destruction clears its record.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), &hip));
    // Out of the fixture's list by now, so TearDown does not destroy it a second time.
    DestroyGameObject(hip);
    EXPECT_EQ(0.0f, table.GetProperties()[0].value);
    EXPECT_EQ(nullptr, table.GetProperties()[0].boundOn);
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), &other));
    DestroyGameObject(other);
    EXPECT_EQ(nullptr, table.GetTransforms()[0].transform);
    EXPECT_EQ(nullptr, table.GetTransforms()[0].access.hierarchy);
}

// Hand is driven by no clip of the controller. It gets a value slot only through the placeholder
// clip that the handles add to the Animator's clips.
TEST_F(StreamHandleTest, AnAnimatorsHandlesResolveWhenItBuildsAndAgainAfterARebind)
{
    AnimationClip* clip = NewClip("Walk", 1, 0, 1, 0, 1);
    clip->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(0, 0, 0), Vector3f(0, 1, 0)), "Arm");
    clip->EnsureMuscleClip();
    GameObject& hero = Holder("Hero");
    GameObject& arm = Holder("Arm");
    GameObject& hand = Holder("Hand");
    SetParent(arm, &hero);
    SetParent(hand, &arm);
    Animator& animator = AddComponent<Animator>(hero);
    // Added before the first Prepare, so the first build already takes the handles into account.
    animator.GetStreamHandles().AddHandle(TransformHandle("Arm", 1));
    animator.GetStreamHandles().AddHandle(TransformHandle("Arm/Hand", 2));
    animator.SetRuntimeAnimatorController(
        NewController({controllerplayabletest::StateOf("Walk", controllerplayabletest::ClipMotion(0))}, {}, {clip}));
    LogCapture log;
    ASSERT_TRUE(animator.Prepare());
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
    // Without an avatar the hierarchy's generic one places the handled transforms.
    AnimationStreamHandles& handles = animator.GetStreamHandles();
    EXPECT_FALSE(handles.IsClipOutOfDate());
    AnimationClip* placeholders = handles.GetHandlesClip();
    ASSERT_NE(nullptr, placeholders);
    // The placeholder clip must be among the clips the Animator binds, since its curves are what
    // reserve slots for handled transforms that nothing else animates.
    EXPECT_NE(std::find(animator.GetClips().begin(), animator.GetClips().end(), placeholders),
              animator.GetClips().end());
    const int32_t arm1 = handles.GetHandles()[0].boundIndex;
    const int32_t hand1 = handles.GetHandles()[1].boundIndex;
    EXPECT_GE(arm1, 0);
    EXPECT_GE(hand1, 0);
    EXPECT_GE(handles.GetHandles()[1].skeletonIndex, 0);

    // A rebuild binds everything anew: the handles resolve again, to the same slots.
    animator.OnDidModifyAvatar();
    // The change of avatar makes this call build again. The slots are expected to be equal because
    // neither the clips nor the handles have changed.
    ASSERT_TRUE(animator.Prepare());
    EXPECT_EQ(arm1, handles.GetHandles()[0].boundIndex);
    EXPECT_EQ(hand1, handles.GetHandles()[1].boundIndex);
    // Equal slots alone would also be seen if nothing had been bound again, so the generation
    // count is checked too.
    EXPECT_GT(animator.GetBindingGeneration(), 2);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}
} // namespace streamhandletest
} // namespace
