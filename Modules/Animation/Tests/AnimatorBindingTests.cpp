// An Animator's bindings below its transform: skeleton nodes matched to transforms by path (hierarchy and
// exposed forms, destroyed transforms), a set binding's values bound to transforms and fields with constant
// bindings dropped, and the writers that put values back, marking and telling only what changed.

#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/SkeletonTransformBindings.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A component with fields curves drive; it records every animated-values load it is given.
class AnimatorBindingWitness : public Component
{
    ZORVA_DECLARE_OBJECT(AnimatorBindingWitness, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AnimatorBindingWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // Super runs first, so the component is already loaded when its ID goes into the log.
        Super::AwakeFromLoad(mode);
        // Only a load with mode 16 is logged. Loads in any other mode leave the log alone, so the
        // tests can read it as the exact list of targets told.
        if (mode == 16)
            Notified().push_back(GetInstanceID());
    }
    // One log serves all witnesses, which is what lets a test see the order of notifications
    // across several components (A, B, A). It outlives a single test, so SetUp clears it, and a
    // test with several cases clears it again before each write.
    static std::vector<InstanceID>& Notified()
    {
        static std::vector<InstanceID> log;
        return log;
    }

    // The curves under test carry floats, but the three fields differ in type, so writing them
    // also covers the conversion from float to bool and to int.
    float m_Speed = 0;
    bool m_Flag = false;
    int32_t m_Count = 0;
};

template <class TransferFunction> void AnimatorBindingWitness::Transfer(TransferFunction& transfer)
{
    // The names passed below are the attribute strings that FieldBinding looks up; renaming one
    // here means renaming it in the tests too.
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    // The bool is narrower than the int after it, so the stream is aligned before m_Count.
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnimatorBindingWitness)
ZORVA_IMPLEMENT_OBJECT(AnimatorBindingWitness, 922581, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(AnimatorBindingWitness)

namespace
{
namespace animatorbindingtest
{
// Hashes the characters without the terminating null. Skeleton node IDs and binding paths both go
// through here, so equal text gives equal IDs and the binder can match one against the other.
uint32_t Crc(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

// A custom binding whose value is whatever the test puts in it.
class FixedValueBinding final : public IAnimationBinding
{
public:
    // The curve is ignored: every curve bound through this object reads the same number, and
    // changing value changes what the next bind reads in.
    float GetFloatValue(const BoundCurve&) const override { return value; }
    void SetFloatValue(const BoundCurve&, float v) const override { value = v; }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return kInstanceIDNone; }
    // It never offers a binding of its own, so a test that wants one must fill in the
    // GenericBinding by hand.
    bool GenerateBinding(const core::string&, bool, GenericBinding&) const override { return false; }
    // Accepts any object and reports an int value. The number itself still comes out of
    // GetFloatValue as a float, and that is what brings the float-to-integer conversion into play.
    const RuntimeType* BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return TypeOf<int>(); }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return {}; }
    // Mutable because SetFloatValue is const in the interface yet has to store.
    mutable float value = 0;
};
// The same index is used to register the binding, to route a GenericBinding through customType and
// to unregister in TearDown. It has to fit in customType's eight bits.
constexpr uint32_t kFixedBindingIndex = 40;

// A set binding written by hand: transform bindings (the last ones constant, with their values), and float,
// integer and object-reference bindings; the value description laid out as the set builder lays it out.
struct SetSpec
{
    // Order matters: the first `animated` entries are driven by clips, and the rest are constants
    // whose numbers stand in `constants` in the same order.
    std::vector<TransformBindingKey> transforms;
    int32_t animated = 0;
    // Flat list, with as many floats per constant binding as its kind needs: three for position,
    // scale or Euler angles, four for a rotation. A scale, a rotation and a position together take
    // 3 + 4 + 3 = 10.
    std::vector<float> constants;
    std::vector<GenericBinding> floats, ints, pptrs;
    AnimationSetBindings set;

    // Fills the set with pointers into this object's own vectors, so they must not be resized or
    // replaced while the set is in use. Each call also creates a new animation set and overwrites
    // the old pointer; whoever calls it twice destroys the earlier set first.
    AnimationSetBindings& Make(RuntimeBaseAllocator& allocator)
    {
        set.transformBindings = transforms.data();
        set.transformBindingCount = transforms.size();
        set.animatedTransformCount = animated;
        set.constantTransformValues = constants.data();
        set.constantValueCount = constants.size();
        set.floatBindings = floats.data();
        set.floatBindingCount = floats.size();
        set.intBindings = ints.data();
        set.intBindingCount = ints.size();
        set.pptrBindings = pptrs.data();
        set.pptrBindingCount = pptrs.size();
        set.animationSet = CreateAnimationSet(0, allocator);
        // One value per binding, whatever its kind; constant transform bindings are counted as
        // well.
        const uint32_t count = uint32_t(floats.size() + ints.size() + pptrs.size() + transforms.size());
        kestrane::ValueArrayConstant* values = kestrane::CreateValueArrayConstant(kestrane::kLastType, count, allocator);
        set.animationSet->m_DynamicFullValuesConstant = values;
        // Runs on through all four groups, giving the position in the description. The index
        // stored in each entry is a different number: the slot within the array of that value's
        // type.
        uint32_t next = 0;
        for (uint32_t i = 0; i < floats.size(); ++i)
            values->m_ValueArray[next++] = kestrane::ValueConstant{floats[i].attribute, kestrane::kFloatType, i};
        for (uint32_t i = 0; i < ints.size(); ++i)
            values->m_ValueArray[next++] = kestrane::ValueConstant{ints[i].attribute, kestrane::kInt32Type, i};
        // Object references share the int32 array with the integers and come after them: with two
        // integer bindings, the first reference gets slot 2.
        for (uint32_t i = 0; i < pptrs.size(); ++i)
            values->m_ValueArray[next++] =
                kestrane::ValueConstant{pptrs[i].attribute, kestrane::kInt32Type, uint32_t(ints.size()) + i};
        // Next free slot for positions, quaternions and scales, in that order.
        uint32_t counters[3] = {0, 0, 0};
        for (const TransformBindingKey& binding : transforms)
        {
            // Whatever is neither position nor scale counts as a rotation, so Euler bindings land
            // among the quaternions too.
            const uint32_t kind = binding.attribute == kBindTransformPosition ? 0
                                  : binding.attribute == kBindTransformScale  ? 2
                                                                              : 1;
            const uint32_t type = kind == 0 ? kestrane::kPositionType
                                  : kind == 1 ? kestrane::kQuaternionType
                                              : kestrane::kScaleType;
            // Transform values are identified by path hash, where the groups above use the
            // attribute. For A position, A Euler, A scale, B scale the slots come out as 0, 0, 0,
            // 1.
            values->m_ValueArray[next++] = kestrane::ValueConstant{binding.path, type, counters[kind]++};
        }
        return set;
    }
};

class AnimatorBindingTest : public EngineTest
{
protected:
    // The base harness starts first, since the root object is created in it. The log is emptied
    // because it is static and may still hold IDs from an earlier test.
    void SetUp() override
    {
        EngineTest::SetUp();
        AnimatorBindingWitness::Notified().clear();
        m_Root = &NewGameObject("Root");
    }
    // Bindings go before the objects they point at, and the base harness is shut down last. Either
    // binding pointer may be null here, as not every test makes both kinds and EndCase resets
    // m_Bindings.
    void TearDown() override
    {
        DestroySkeletonTransformBindings(m_Skeleton, m_Heap);
        DestroyControllerBindings(m_Bindings, m_Heap);
        if (m_Set.set.animationSet != nullptr)
            DestroyAnimationSet(m_Set.set.animationSet, m_Blocks);
        DestroyGameObject(*m_Root);
        // The registered binding is a local of the test and is gone by now, while the cache lives
        // on; registering null under the same type and index takes the dangling pointer out.
        if (m_Registered)
            GetGenericAnimationBindingCache()->RegisterIAnimationBinding(TypeOf<AnimatorBindingWitness>(),
                                                                         kFixedBindingIndex, nullptr);
        EngineTest::TearDown();
    }

    // A null parent means the root. The position is set after parenting, so it is local to the new
    // parent. Siblings stand in the order of the calls, which matters where two share a name or a
    // test fetches a child by index.
    GameObject& Child(const char* name, GameObject* parent = nullptr, Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject& child = NewGameObject(name);
        SetParent(child, parent != nullptr ? parent : m_Root);
        child.GetTransformPtr()->SetLocalPosition(position);
        return child;
    }
    Transform& Root() { return *m_Root->GetTransformPtr(); }

    // Nodes by path below the root (node 0 the root itself), parents by index; the human holds the listed
    // nodes; the name table holds each node's path hash when asked.
    kestrane::AvatarConstant& Avatar(const std::vector<std::pair<const char*, int32_t>>& nodes,
                                     const std::vector<int32_t>& humanNodes = {}, bool nameTable = false)
    {
        using namespace kestrane;
        const uint32_t n = uint32_t(nodes.size());
        Skeleton* skeleton = CreateSkeleton(n, 0, m_Blocks);
        for (uint32_t i = 0; i < n; ++i)
        {
            // The ID is the hash of the whole path below the root, "Hips/Spine" and not "Spine".
            skeleton->m_ID[i] = Crc(nodes[i].first);
            skeleton->m_Node[i].m_ParentId = nodes[i].second;
        }
        // Stays null when no human nodes are listed, which makes the avatar a generic one.
        Human* human = nullptr;
        if (!humanNodes.empty())
        {
            human = CreateHuman(CreateSkeleton(uint32_t(humanNodes.size()), 0, m_Blocks),
                                CreateSkeletonPose(uint32_t(humanNodes.size()), m_Blocks), m_Blocks);
            for (size_t i = 0; i < humanNodes.size(); ++i)
            {
                // The human's nodes carry the same IDs as the skeleton nodes they stand for; that
                // shared ID is the link between the two skeletons.
                human->m_Skeleton->m_ID[i] = skeleton->m_ID[humanNodes[i]];
                // The listed nodes form one chain, each the child of the one before: for {1, 2}
                // the parents are -1 and 0. List them from the top bone down.
                human->m_Skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            }
        }
        AvatarConstant* avatar = CreateAvatarConstant(skeleton, CreateSkeletonPose(n, m_Blocks),
                                                      CreateSkeletonPose(n, m_Blocks), human, nullptr, -1, xform(),
                                                      m_Blocks);
        if (nameTable)
        {
            uint32_t* names = AllocateArray<uint32_t>(m_Blocks, n, 4);
            // The table repeats the skeleton's IDs in the same order, so a node has the same index
            // in both.
            for (uint32_t i = 0; i < n; ++i)
                names[i] = skeleton->m_ID[i];
            avatar->m_SkeletonNameIDArray = names;
            avatar->m_SkeletonNameIDCount = n;
        }
        return *avatar;
    }
    // Lets the cache build the binding, so path and attribute are encoded the way the binder
    // expects. Nothing in the scene is looked up, so a path such as "Missing" can be given as
    // well.
    GenericBinding FieldBinding(const char* path, const char* attribute)
    {
        GenericBinding binding;
        GetGenericAnimationBindingCache()->CreateGenericBinding(path, TypeOf<AnimatorBindingWitness>(),
                                                                kInstanceIDNone, attribute, false, binding);
        return binding;
    }
    ControllerBindings& BindToHierarchy(const kestrane::AvatarConstant& avatar, bool optimise = true)
    {
        // Builds a new set and replaces m_Bindings, so a test that binds again must destroy the
        // previous bindings and set first.
        m_Bindings = BindControllerToHierarchy(m_Set.Make(m_Blocks), Root(), avatar, optimise, m_Heap);
        // EXPECT and not ASSERT: gtest's fatal assertions return from the function and so need one
        // that returns void.
        EXPECT_NE(nullptr, m_Bindings);
        return *m_Bindings;
    }
    kestrane::ValueArray& Values() { return *m_Bindings->values->values; }
    // Between the cases of one test: the bindings, the set and the root's children go.
    void EndCase()
    {
        // The bindings are destroyed while the set and the transforms they were made from still
        // exist. Both pointers are then nulled, so that TearDown does not destroy them a second
        // time.
        DestroyControllerBindings(m_Bindings, m_Heap);
        m_Bindings = nullptr;
        DestroyAnimationSet(m_Set.set.animationSet, m_Blocks);
        m_Set.set.animationSet = nullptr;
        // Backwards, because removing a child moves the later ones down; counting up would skip
        // every other child.
        for (int i = Root().GetChildrenCount() - 1; i >= 0; --i)
            DestroyGameObject(Root().GetChild(i)->GetGameObject());
    }

    GameObject* m_Root = nullptr;
    // Avatars and animation sets come from m_Blocks, bindings from m_Heap, and each Destroy call
    // must be given the allocator its object came from. Avatars are not destroyed one by one;
    // their memory stays with m_Blocks for the whole test.
    kestrane::memory::ChainedAllocator m_Blocks{4096, kMemAnimation};
    kestrane::memory::HeapAllocator m_Heap{kMemAnimation};
    SkeletonTransformBindings* m_Skeleton = nullptr;
    ControllerBindings* m_Bindings = nullptr;
    SetSpec m_Set;
    // Set by a test that registers a custom binding, so that TearDown touches the cache only then.
    bool m_Registered = false;
};

TEST_F(AnimatorBindingTest, TheHumanAndItsChainToTheRootBindTheFirstTransformOfEachPath)
{
    GameObject& hips = Child("Hips", nullptr, Vector3f(0, 1, 0));
    // Has the same path as hips, hence the same hash. It was created second, so the first one must
    // win the slot; the different height tells them apart.
    GameObject& twin = Child("Hips", nullptr, Vector3f(0, 9, 0));
    GameObject& spine = Child("Spine", &hips, Vector3f(0, 0.5f, 0));
    Child("Prop");
    // The human holds nodes 1 and 2. Node 0 is bound only as the parent above Hips, and Prop is
    // neither a bone nor an ancestor of one.
    const kestrane::AvatarConstant& avatar =
        Avatar({{"", -1}, {"Hips", 0}, {"Hips/Spine", 1}, {"Prop", 0}}, {1, 2});
    m_Skeleton = BindSkeletonTransforms(Root(), avatar, m_Heap);
    ASSERT_NE(nullptr, m_Skeleton);
    ASSERT_EQ(4u, m_Skeleton->nodeCount);
    EXPECT_EQ(&Root(), m_Skeleton->transforms[0]) << "on the chain from the human's root up";
    EXPECT_EQ(hips.GetTransformPtr(), m_Skeleton->transforms[1]);
    EXPECT_NE(twin.GetTransformPtr(), m_Skeleton->transforms[1]);
    EXPECT_EQ(spine.GetTransformPtr(), m_Skeleton->transforms[2]);
    EXPECT_EQ(nullptr, m_Skeleton->transforms[3]) << "no human bone, not above the human";
    EXPECT_EQ(m_Root->GetInstanceID(), m_Skeleton->ownerInstanceID);
    ASSERT_NE(nullptr, m_Skeleton->defaultPose);
    // The default pose is read from the scene at bind time: Hips stands at y = 1. The unused
    // fourth component of the translation must be 0.
    EXPECT_EQ(1.0f, m_Skeleton->defaultPose->m_X[1].t.y);
    EXPECT_EQ(0.0f, m_Skeleton->defaultPose->m_X[1].t.w);
    EXPECT_EQ(1.0f, m_Skeleton->defaultPose->m_X[1].s.x);

    // The spine goes: its slot empties and a pose write passes over it.
    DestroyGameObject(spine);
    // Nothing is rebound here; destroying the object is enough to clear the slot, so the skeleton
    // holds no pointer to a dead transform.
    EXPECT_EQ(nullptr, m_Skeleton->transforms[2]);
    kestrane::SkeletonPose* pose = kestrane::CreateSkeletonPose(4u, m_Blocks);
    pose->m_X[1].t = kestrane::float3(0, 2, 0);
    // A value for the emptied slot: the write has to pass over the null transform and still place
    // Hips.
    pose->m_X[2].t = kestrane::float3(0, 3, 0);
    WritePoseToSkeletonTransforms(*m_Skeleton, *pose, 1, 0);
    EXPECT_EQ(Vector3f(0, 2, 0), hips.GetTransformPtr()->GetLocalPosition());
}

TEST_F(AnimatorBindingTest, AGenericAvatarBindsNoSlotAndKeepsTheIdentityPose)
{
    Child("Hips", nullptr, Vector3f(0, 1, 0));
    // No human nodes are listed. Hips exists in the scene with a matching path and is left unbound
    // all the same, and its height of 1 does not reach the default pose.
    const kestrane::AvatarConstant& avatar = Avatar({{"", -1}, {"Hips", 0}});
    m_Skeleton = BindSkeletonTransforms(Root(), avatar, m_Heap);
    ASSERT_NE(nullptr, m_Skeleton);
    ASSERT_EQ(2u, m_Skeleton->nodeCount);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(nullptr, m_Skeleton->transforms[i]);
        EXPECT_EQ(0.0f, m_Skeleton->defaultPose->m_X[i].t.y);
        EXPECT_EQ(1.0f, m_Skeleton->defaultPose->m_X[i].q.w);
    }
}

TEST_F(AnimatorBindingTest, OnlyDirectChildrenThatFollowANodeAreExposed)
{
    GameObject& body = Child("Body");
    // Three ways to miss: Loose and Holder have no entry in the name table, and the Body under
    // Holder has one but is a grandchild of the root.
    Child("Loose");
    GameObject& holder = Child("Holder");
    Child("Body", &holder);
    const kestrane::AvatarConstant& avatar = Avatar({{"", -1}, {"Body", 0}, {"Holder/Body", 0}}, {}, true);
    m_Skeleton = BindExposedTransforms(Root(), avatar, m_Heap);
    ASSERT_NE(nullptr, m_Skeleton);
    // The exposed form fills only the exposed list; the per-node slots and the default pose stay
    // empty.
    EXPECT_EQ(0u, m_Skeleton->nodeCount);
    EXPECT_EQ(nullptr, m_Skeleton->defaultPose);
    ASSERT_EQ(1u, m_Skeleton->exposedCount) << "no name entry, or not a direct child";
    EXPECT_EQ(body.GetTransformPtr(), m_Skeleton->exposed[0].transform);
    // One index is into the name table, the other into the skeleton. Both are 1 because Avatar
    // writes the two in the same order.
    EXPECT_EQ(1, m_Skeleton->exposed[0].nameNode);
    EXPECT_EQ(1, m_Skeleton->exposed[0].followedNode);
    DestroyGameObject(body);
    EXPECT_EQ(nullptr, m_Skeleton->exposed[0].transform);
}

TEST_F(AnimatorBindingTest, ConstantBindingsTheSceneAlreadyHoldsAreDropped)
{
    struct Case
    {
        const char* name;
        float rotationW;
        bool optimise;
        uint64_t kept;
        uint8_t constantOnly;
    };
    // The 2e-5 and 5e-6 rows bracket the tolerance for a rotation to count as held. In the 2e-5
    // row only B's rotation differs, yet 3 bindings stay: the animated one and two of the three
    // constants. So a constant the scene already holds can be kept when another one fails.
    const Case cases[] = {
        {"all held", 1.0f, true, 1, 1},
        {"rotation off by 2e-5", 1.0f - 2e-5f, true, 3, 0},
        {"rotation off by 5e-6", 1.0f - 5e-6f, true, 1, 1},
        {"not allowed", 1.0f, false, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& a = Child("A", nullptr, Vector3f(1, 2, 3));
        Child("B");
        // Replacing the spec frees the vectors the old set pointed into, which is fine only
        // because EndCase has already destroyed that set.
        m_Set = SetSpec();
        m_Set.transforms = {{Crc("A"), kBindTransformPosition},
                            {Crc("A"), kBindTransformScale},
                            {Crc("B"), kBindTransformRotation},
                            {Crc("B"), kBindTransformPosition}};
        m_Set.animated = 1;
        // A's scale (3 floats), B's rotation (4, with w from the case) and B's position (3). A's
        // position is animated and so has no numbers here.
        m_Set.constants = {1, 1, 1, 0, 0, 0, c.rotationW, 0, 0, 0};
        const kestrane::AvatarConstant& avatar = Avatar({{"", -1}});
        ControllerBindings& bindings = BindToHierarchy(avatar, c.optimise);
        EXPECT_EQ(c.kept, bindings.transformCount);
        // It is 1 in just those rows where all constants were dropped and the animated binding is
        // left alone.
        EXPECT_EQ(c.constantOnly, bindings.constantOnly);
        EXPECT_EQ(c.kept, bindings.values->description->m_Count) << "dropped bindings take their values along";
        // The animated binding comes first and is never dropped, so curve 0 is A's position in
        // every row.
        EXPECT_EQ(a.GetTransformPtr(), bindings.transformCurves[0].targetObject);
        EXPECT_EQ(Vector3f(1, 2, 3), Vector3f(Values().m_PositionValues[0].x, Values().m_PositionValues[0].y,
                                              Values().m_PositionValues[0].z))
            << "read from the scene";
        EndCase();
    }
}

TEST_F(AnimatorBindingTest, KeptConstantBindingsTakeTheirValuesAndDroppedOnesHaveNone)
{
    struct Case
    {
        const char* name;
        bool optimise;
        uint64_t kept;
    };
    // B's scale is held by the scene: dropped when allowed, then its value has no slot.
    const Case cases[] = {{"allowed", true, 3}, {"not allowed", false, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Child("A");
        Child("B");
        m_Set = SetSpec();
        m_Set.transforms = {{Crc("A"), kBindTransformPosition},
                            {Crc("A"), kBindTransformEuler},
                            {Crc("A"), kBindTransformScale},
                            {Crc("B"), kBindTransformScale}};
        m_Set.animated = 1;
        // A's Euler angles in degrees, A's scale, then B's scale, which equals what a new
        // transform has.
        m_Set.constants = {0, 90, 0, 2, 2, 2, 1, 1, 1};
        ControllerBindings& bindings = BindToHierarchy(Avatar({{"", -1}}), c.optimise);
        ASSERT_EQ(c.kept, bindings.transformCount);
        kestrane::ValueArray& values = Values();
        ASSERT_EQ(1u, values.m_PositionCount);
        // The Euler binding gets a quaternion slot; the angles are converted when the constants
        // are stored.
        ASSERT_EQ(1u, values.m_QuaternionCount);
        // All kept bindings but A's position and rotation are scales: 3 - 2 = 1 slot when B's
        // scale is dropped, 4 - 2 = 2 when it stays.
        ASSERT_EQ(c.kept - 2, values.m_ScaleCount);
        // What an evaluation left: the animated slot keeps it, the constant slots do not.
        values.m_PositionValues[0] = kestrane::float3(7, 7, 7);
        // Cleared on purpose, so that the right numbers below can only come from
        // StoreConstantTransformValues.
        for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
            values.m_ScaleValues[i] = kestrane::float3(0, 0, 0);
        values.m_QuaternionValues[0] = kestrane::float4(0, 0, 0, 0);

        StoreConstantTransformValues(bindings, values);
        EXPECT_FLOAT_EQ(7.0f, values.m_PositionValues[0].y) << "animated values are the clips' own";
        // A quaternion holds half the angle: 90 degrees about y gives sin 45 = cos 45 = 0.7071 in
        // y and w. The absolute values are compared since q and -q are the same rotation.
        const float half = std::sqrt(0.5f);
        EXPECT_NEAR(half, std::fabs(values.m_QuaternionValues[0].y), 1e-5f) << "a quarter turn about y";
        EXPECT_NEAR(half, std::fabs(values.m_QuaternionValues[0].w), 1e-5f);
        EXPECT_FLOAT_EQ(2.0f, values.m_ScaleValues[0].z);
        if (c.kept == 4)
        {
            EXPECT_FLOAT_EQ(1.0f, values.m_ScaleValues[1].x) << "a kept constant the scene holds is still given";
        }

        WriteTransformBindings(bindings, values, nullptr, 0);
        // Child 0 is A, created first; the stored constant reaches the scene through the ordinary
        // transform write.
        EXPECT_EQ(Vector3f(2, 2, 2), Root().GetChild(0)->GetLocalScale());
        EndCase();
    }
}

TEST_F(AnimatorBindingTest, AHumanBoneIsLeftToThePoseButKeepsItsValueSlot)
{
    Child("Hips", nullptr, Vector3f(0, 1, 0));
    GameObject& prop = Child("Prop", nullptr, Vector3f(4, 0, 0));
    m_Set.transforms = {{Crc("Hips"), kBindTransformPosition}, {Crc("Prop"), kBindTransformPosition},
                        {0, kBindTransformScale}};
    m_Set.animated = 3;
    const kestrane::AvatarConstant& avatar = Avatar({{"", -1}, {"Hips", 0}, {"Prop", 0}}, {1});
    ControllerBindings& bindings = BindToHierarchy(avatar);
    ASSERT_EQ(3u, bindings.transformCount);
    // The curve has no target, as the pose drives human bones, but it keeps its bind type and its
    // place, so the slots of later bindings do not shift.
    EXPECT_EQ(nullptr, bindings.transformCurves[0].targetObject);
    EXPECT_EQ(uint32_t(kBindTransformPosition), bindings.transformCurves[0].bindType);
    EXPECT_EQ(prop.GetTransformPtr(), bindings.transformCurves[1].targetObject);
    // Hips stands at y = 1 in the scene; with no target there is nothing to read, so the slot
    // holds 0.
    EXPECT_EQ(0.0f, Values().m_PositionValues[0].y);
    EXPECT_EQ(4.0f, Values().m_PositionValues[1].x);
    // nodeIndices goes by skeleton node: Prop is node 2, and its position is the second position
    // binding, slot 1.
    EXPECT_EQ(1, bindings.values->nodeIndices[2].m_PositionIndex);
    EXPECT_EQ(-1, bindings.values->nodeIndices[1].m_PositionIndex) << "no curve writes a human bone";
    // The set has no position binding for the root, and -1 says so; its only scale binding does
    // belong to the root, hence slot 0 below.
    EXPECT_EQ(-1, bindings.rootPositionIndex);
    EXPECT_EQ(0, bindings.rootScaleIndex) << "the Animator's own transform";
}

TEST_F(AnimatorBindingTest, FieldValuesAreReadInAndIntegersTruncateTowardZero)
{
    GameObject& a = Child("A");
    AnimatorBindingWitness& witness = AddComponent<AnimatorBindingWitness>(a);
    witness.m_Speed = 0.75f;
    // A local whose address the cache keeps, so the registration must not outlast this test;
    // m_Registered makes TearDown remove it.
    FixedValueBinding custom;
    GetGenericAnimationBindingCache()->RegisterIAnimationBinding(TypeOf<AnimatorBindingWitness>(), kFixedBindingIndex,
                                                                 &custom);
    m_Registered = true;
    // Filled by hand because GenerateBinding refuses. customType is what sends it to the custom
    // binding.
    GenericBinding counted;
    counted.path = Crc("A");
    counted.typeID = TypeOf<AnimatorBindingWitness>()->GetPersistentTypeID();
    counted.customType = uint8_t(kFixedBindingIndex);
    m_Set.floats = {FieldBinding("A", "m_Speed"), FieldBinding("Missing", "m_Speed")};
    m_Set.ints = {counted};
    // Values are read in when binding, so each number needs a bind of its own. -2.7 becoming -2 is
    // the telling row: rounding down would give -3.
    for (const auto& c : std::vector<std::pair<float, int32_t>>{{2.7f, 2}, {-2.7f, -2}})
    {
        custom.value = c.first;
        const kestrane::AvatarConstant& avatar = Avatar({{"", -1}});
        ControllerBindings& bindings = BindToHierarchy(avatar);
        EXPECT_EQ(c.second, Values().m_IntValues[0]);
        EXPECT_EQ(0.75f, Values().m_FloatValues[0]);
        EXPECT_EQ(uint32_t(kUnbound), bindings.floatCurves[1].bindType) << "no transform at the path";
        // Only the bindings and the set go. EndCase would also destroy A and its witness, which
        // the next round still needs.
        DestroyControllerBindings(m_Bindings, m_Heap);
        m_Bindings = nullptr;
        DestroyAnimationSet(m_Set.set.animationSet, m_Blocks);
        m_Set.set.animationSet = nullptr;
    }
}

TEST_F(AnimatorBindingTest, OptimisedPropertiesBindOnlyAtSkeletonNodes)
{
    GameObject& body = Child("Body");
    GameObject& loose = Child("Loose");
    AddComponent<AnimatorBindingWitness>(body);
    AddComponent<AnimatorBindingWitness>(loose);
    m_Set.floats = {FieldBinding("Body", "m_Speed"), FieldBinding("Loose", "m_Speed")};
    m_Set.transforms = {{Crc("Body"), kBindTransformScale}, {0, kBindTransformPosition}};
    m_Set.animated = 2;
    const kestrane::AvatarConstant& avatar = Avatar({{"", -1}, {"Body", 0}}, {}, true);
    // Must come before the controller bind, which takes the exposed skeleton as an argument.
    m_Skeleton = BindExposedTransforms(Root(), avatar, m_Heap);
    m_Bindings = BindControllerOptimized(m_Set.Make(m_Blocks), Root(), avatar, *m_Skeleton, true, m_Heap);
    ASSERT_NE(nullptr, m_Bindings);
    // Both transform bindings go without a curve here; what they drive is found through the
    // per-node and root indices checked below.
    EXPECT_EQ(0u, m_Bindings->transformCount);
    EXPECT_EQ(body.QueryComponent<AnimatorBindingWitness>(), m_Bindings->floatCurves[0].targetObject);
    EXPECT_EQ(uint32_t(kUnbound), m_Bindings->floatCurves[1].bindType) << "its path is no skeleton node";
    ASSERT_EQ(1u, m_Skeleton->exposedCount);
    ASSERT_NE(nullptr, m_Bindings->scaleAnimated);
    // Entry 0 belongs to exposed transform 0, which is Body; the set animates its scale.
    EXPECT_EQ(1, m_Bindings->scaleAnimated[0]);
    EXPECT_EQ(0, m_Bindings->rootPositionIndex);
    EXPECT_EQ(0, m_Bindings->values->nodeIndices[1].m_ScaleIndex);
}

TEST_F(AnimatorBindingTest, EachRunOfChangesOnOneTargetIsToldOnceInOrder)
{
    GameObject& a = Child("A");
    GameObject& b = Child("B");
    AnimatorBindingWitness& first = AddComponent<AnimatorBindingWitness>(a);
    AnimatorBindingWitness& second = AddComponent<AnimatorBindingWitness>(b);
    // A, A, B, A: the last curve returns to A after B, so changes there form a second run for the
    // same target.
    m_Set.floats = {FieldBinding("A", "m_Speed"), FieldBinding("A", "m_Flag"), FieldBinding("B", "m_Speed"),
                    FieldBinding("A", "m_Count")};
    const kestrane::AvatarConstant& avatar = Avatar({{"", -1}});
    ControllerBindings& bindings = BindToHierarchy(avatar);
    float* values = Values().m_FloatValues.Get();

    struct Case
    {
        const char* name;
        float speedA, flag, speedB, count;
        std::vector<InstanceID> told;
        bool flagStored;
    };
    // The rows build on one another, each starting from the fields the row before left. In "A, B,
    // A" the flag stays as it was, while A's speed, B's speed and A's count change, giving three
    // runs. The last two rows show that a bool goes by magnitude with a small dead zone: 0.0005
    // reads as false, -0.002 as true.
    const Case cases[] = {
        {"two on A", 1.0f, 0.5f, 0.0f, 0.0f, {first.GetInstanceID()}, true},
        {"A, B, A", 2.0f, 0.5f, 1.0f, 3.0f, {first.GetInstanceID(), second.GetInstanceID(), first.GetInstanceID()}, true},
        {"nothing changed", 2.0f, 0.5f, 1.0f, 3.0f, {}, true},
        {"a small bool is false", 2.0f, 0.0005f, 1.0f, 3.0f, {first.GetInstanceID()}, false},
        {"a small negative bool is true", 2.0f, -0.002f, 1.0f, 3.0f, {first.GetInstanceID()}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log alone is cleared; the fields keep their values, so "nothing changed" really has
        // nothing to write.
        AnimatorBindingWitness::Notified().clear();
        values[0] = c.speedA, values[1] = c.flag, values[2] = c.speedB, values[3] = c.count;
        WriteFloatBindings(bindings, Values());
        EXPECT_EQ(c.told, AnimatorBindingWitness::Notified());
        EXPECT_EQ(c.flagStored, first.m_Flag);
    }
    EXPECT_EQ(3, first.m_Count);

    // B goes: its curve unbinds and the next write leaves it.
    DestroyGameObject(b);
    EXPECT_EQ(uint32_t(kUnbound), bindings.floatCurves[2].bindType);
    AnimatorBindingWitness::Notified().clear();
    // Differs from B's last speed of 1, so only the unbound curve can account for the silence.
    values[2] = 7.0f;
    WriteFloatBindings(bindings, Values());
    EXPECT_TRUE(AnimatorBindingWitness::Notified().empty());
}

TEST_F(AnimatorBindingTest, TransformWritesNormaliseAndMarkOnlyChanges)
{
    GameObject& a = Child("A", nullptr, Vector3f(1, 0, 0));
    m_Set.transforms = {{Crc("A"), kBindTransformPosition},
                        {Crc("A"), kBindTransformRotation},
                        {0, kBindTransformPosition},
                        {0, kBindTransformRotation},
                        {0, kBindTransformScale}};
    m_Set.animated = 5;
    const kestrane::AvatarConstant& avatar = Avatar({{"", -1}});
    ControllerBindings& bindings = BindToHierarchy(avatar);
    Transform& child = *a.GetTransformPtr();
    // Slots are counted per kind over the whole set: A's position and rotation take slot 0, the
    // root's take slot 1.
    ASSERT_EQ(1, bindings.rootPositionIndex);
    ASSERT_EQ(1, bindings.rootRotationIndex);

    // Unchanged values mark nothing; a zero rotation is the identity.
    child.SetLocalRotation(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    // A zero quaternion has no length to divide by; the write turns it into the identity instead.
    Values().m_QuaternionValues[0] = kestrane::float4(0, 0, 0, 0);
    child.SetHasChanged(false);
    // Passing the root's transform leaves it out of this write; WriteRootTransform handles it
    // separately below.
    WriteTransformBindings(bindings, Values(), &Root(), 0);
    EXPECT_TRUE(child.GetHasChanged());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), child.GetLocalRotation());
    EXPECT_EQ(Vector3f(1, 0, 0), child.GetLocalPosition());
    child.SetHasChanged(false);
    WriteTransformBindings(bindings, Values(), &Root(), 0);
    EXPECT_FALSE(child.GetHasChanged()) << "the same position and rotation again";

    // The root: with the skip flag only the scale is written.
    Values().m_PositionValues[1] = kestrane::float3(5, 0, 0);
    Values().m_ScaleValues[0] = kestrane::float3(2, 2, 2);
    // The result tells whether anything changed: true for the new scale, false when the same scale
    // is given again, true once the position is let through.
    EXPECT_TRUE(WriteRootTransform(bindings, Values(), Root(), true, 0));
    EXPECT_EQ(Vector3f(0, 0, 0), Root().GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), Root().GetLocalScale());
    EXPECT_FALSE(WriteRootTransform(bindings, Values(), Root(), true, 0));
    EXPECT_TRUE(WriteRootTransform(bindings, Values(), Root(), false, 0));
    EXPECT_EQ(Vector3f(5, 0, 0), Root().GetLocalPosition());
}
// The writes grouped by transform give what the writes in curve order give, over a score of transforms, with the
// root skipped and a curve whose path names no transform.
TEST_F(AnimatorBindingTest, GroupedTransformWritesMatchTheWritesInCurveOrder)
{
    constexpr int kChildren = 21;
    std::vector<std::string> names;
    for (int i = 0; i < kChildren; ++i)
        names.push_back("C" + std::to_string(i));
    for (const std::string& name : names)
        Child(name.c_str());
    // The root and the missing path come first, so they take position slots 0 and 1 and the
    // children's positions start at slot 2, while their rotations and scales start at 0.
    m_Set.transforms = {{0, kBindTransformPosition}, {Crc("Missing"), kBindTransformPosition}};
    for (const std::string& name : names)
        for (uint32_t attribute : {kBindTransformPosition, kBindTransformRotation, kBindTransformScale})
            m_Set.transforms.push_back({Crc(name.c_str()), attribute});
    m_Set.animated = int32_t(m_Set.transforms.size());
    ControllerBindings& bindings = BindToHierarchy(Avatar({{"", -1}}));
    ASSERT_EQ(nullptr, bindings.transformCurves[1].targetObject) << "no transform has the path";
    dynamic_array<TransformWrite> writes(kMemTempAlloc);
    // Built once from the bindings and used for both grouped writes; it holds no values, as those
    // are passed to each write.
    BuildTransformWrites(bindings, writes);
    ASSERT_FALSE(writes.empty());

    kestrane::ValueArray& values = Values();
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        values.m_PositionValues[i] = kestrane::float3(float(i), 0.5f * float(i), -float(i));
    // With w = 2 these are not unit quaternions, so the two write paths must also normalise alike.
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        values.m_QuaternionValues[i] = kestrane::float4(0.1f * float(i), 0.3f, 0.0f, 2.0f);
    for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
        values.m_ScaleValues[i] = kestrane::float3(1.0f + float(i), 1.0f, 0.5f);

    const auto locals = [this]() {
        std::vector<std::array<float, 10>> all;
        // -1 stands for the root, so entry 0 of the result is the root and child c is entry c + 1.
        for (int c = -1; c < Root().GetChildrenCount(); ++c)
        {
            Transform& t = c < 0 ? Root() : *Root().GetChild(c);
            const Vector3f p = t.GetLocalPosition(), s = t.GetLocalScale();
            const Quaternionf q = t.GetLocalRotation();
            all.push_back({p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z});
        }
        return all;
    };
    // Brings all transforms back to one starting state and clears the change marks, so the grouped
    // write cannot pass on what the first write left behind.
    const auto reset = [this]() {
        for (int c = -1; c < Root().GetChildrenCount(); ++c)
        {
            Transform& t = c < 0 ? Root() : *Root().GetChild(c);
            t.SetLocalPosition(Vector3f(0, 0, 0));
            t.SetLocalRotation(Quaternionf::identity());
            t.SetLocalScale(Vector3f(1, 1, 1));
            t.SetHasChanged(false);
        }
    };
    const std::vector<std::array<float, 10>> before = locals();
    WriteTransformBindings(bindings, values, &Root(), 0);
    const std::vector<std::array<float, 10>> inOrder = locals();
    reset();
    WriteTransformBindings(bindings, writes, values, &Root(), 0);
    // Exact float comparison: the grouped write must do the same arithmetic, not merely come
    // close.
    EXPECT_EQ(inOrder, locals());
    EXPECT_EQ(before[0], locals()[0]) << "the skipped root";
    for (int c = 0; c < Root().GetChildrenCount(); ++c)
        EXPECT_TRUE(Root().GetChild(c)->GetHasChanged()) << c;

    // Marks are cleared but the transforms are not, so the second grouped write meets its own
    // results and must find nothing to change.
    for (int c = 0; c < Root().GetChildrenCount(); ++c)
        Root().GetChild(c)->SetHasChanged(false);
    WriteTransformBindings(bindings, writes, values, &Root(), 0);
    for (int c = 0; c < Root().GetChildrenCount(); ++c)
        EXPECT_FALSE(Root().GetChild(c)->GetHasChanged()) << "the same values again: " << c;
}
} // namespace animatorbindingtest
} // namespace
