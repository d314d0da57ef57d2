// The set binding of a clip list: value slots per kind, constant transform values, per-clip maps, integer slots
// of enumeration and reference curves, muscle curves counted through the index array, the gravity slot, and an
// additive clip's reference pose made through a set of two clips.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
namespace setbindingtest
{
// Builds short clips from two-key curves, binds lists of them into one set and checks the slots
// and per-clip maps that result. The shared slots lie in m_DynamicFullValuesConstant, and each
// record in m_ClipArray maps a shared slot to the clip's own curve, with -1 where it has none.
// Clips need their muscle block before the set is made, so Bind builds it first, and additive
// settings must be in place before that. Equal key values give a constant curve, different ones an
// animated curve. The fixture owns the clips, the allocator and the current set.
AnimationCurveVec3 Vec3Keys(Vector3f from, Vector3f to)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeVec3(0.0f, from));
    curve.AddKey(KeyframeVec3(1.0f, to));
    return curve;
}

AnimationCurve FloatKeys(float from, float to)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, from));
    curve.AddKey(Keyframe(1.0f, to));
    return curve;
}

// Turns from no rotation to 90 degrees about y: the half angle is 45 degrees, whose sine and
// cosine are both 0.7071068.
AnimationCurveQuat TurnKeys()
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(KeyframeQuat(1.0f, Quaternionf(0, 0.7071068f, 0, 0.7071068f)));
    return curve;
}

// Makes the clip additive over the reference at half a second, then builds its block.
void BuildAdditive(AnimationClip& clip, AnimationClip& reference)
{
    // Starts from the clip's present settings so that only the additive fields change.
    AnimationClipSettings settings = clip.GetSettings();
    settings.hasAdditiveReferencePose = true;
    settings.additiveReferencePoseClip = PPtr<AnimationClip>(&reference);
    // Falls between the keys at 0 and 1. The reference clips in these tests hold equal keys, so
    // their values there are known exactly.
    settings.additiveReferencePoseTime = 0.5f;
    // Has to precede EnsureMuscleClip, since the reference pose is stored in the block built
    // there.
    clip.SetSettings(settings);
    clip.EnsureMuscleClip();
}

// Bindings store paths and attributes as CRC32 values of the text without its terminating zero, so
// expected names go through the same function.
uint32_t Hash(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

class AnimationSetBindingTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The set goes before the clips because its records point into them, as pptrCurveMapping
        // does. The pointer is null here when a test has already destroyed its set.
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        EngineTest::TearDown();
    }
    // The clip belongs to the fixture, which destroys it in TearDown.
    AnimationClip* NewClip()
    {
        m_Clips.push_back(CreateObjectFromCode<AnimationClip>());
        return m_Clips.back();
    }
    // Holds one set at a time, so a test that binds again must destroy the earlier set first. Null
    // entries skip the block building but still reach the set, where they keep their place in the
    // list.
    AnimationSetBindings& Bind(std::vector<AnimationClip*> clips)
    {
        for (AnimationClip* clip : clips)
            if (clip != nullptr)
                clip->EnsureMuscleClip();
        // The vector is a by-value parameter and its array ends with this call, so the set may
        // refer to the clips but not to the array.
        m_Bindings = CreateAnimationSetBindings(clips.data(), clips.size(), m_Allocator);
        EXPECT_NE(nullptr, m_Bindings);
        return *m_Bindings;
    }

    kestrane::memory::ChainedAllocator m_Allocator{4096, kMemAnimation};
    AnimationSetBindings* m_Bindings = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(AnimationSetBindingTest, AnEmptyListGivesAnEmptySet)
{
    AnimationSetBindings& bindings = Bind({});
    EXPECT_EQ(0u, bindings.floatBindingCount + bindings.intBindingCount + bindings.pptrBindingCount +
                      bindings.transformBindingCount + bindings.constantValueCount);
    EXPECT_EQ(0, bindings.animatedTransformCount);
    EXPECT_EQ(nullptr, bindings.floatBindings);
    EXPECT_EQ(nullptr, bindings.transformBindings);
    EXPECT_EQ(nullptr, bindings.constantTransformValues);
    // Even with no clips there is a set and a value constant with a count of 0, while the binding
    // arrays are null.
    ASSERT_NE(nullptr, bindings.animationSet);
    EXPECT_EQ(0u, bindings.animationSet->m_ClipCount);
    EXPECT_EQ(-1, bindings.animationSet->m_GravityWeightIndex);
    ASSERT_NE(nullptr, bindings.animationSet->m_DynamicFullValuesConstant);
    EXPECT_EQ(0u, bindings.animationSet->m_DynamicFullValuesConstant->m_Count);
}

TEST_F(AnimationSetBindingTest, ATransformConstantInEveryClipIsListedAfterTheAnimatedOnesWithItsValues)
{
    struct Case
    {
        const char* name;
        // The y of "Still" in the second clip, the only thing that varies between cases.
        float secondClipY;
        bool constant;
    };
    // The first clip has y = 2. As a float, 2.0000005 lies about 4.8e-7 above it and still counts
    // as equal, while 2.00001 lies about 1e-5 above and makes the path animated, though each clip
    // alone is constant.
    const Case cases[] = {{"equal", 2.0f, true}, {"within 1e-6", 2.0000005f, true}, {"beyond 1e-6", 2.00001f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* first = NewClip();
        first->AddPositionCurve(Vec3Keys(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), "Moving");
        first->AddPositionCurve(Vec3Keys(Vector3f(1, 2, 3), Vector3f(1, 2, 3)), "Still");
        AnimationClip* second = NewClip();
        second->AddPositionCurve(Vec3Keys(Vector3f(1, c.secondClipY, 3), Vector3f(1, c.secondClipY, 3)), "Still");
        AnimationSetBindings& bindings = Bind({first, second});
        // Three curves on two paths give two slots, as "Still" is shared by both clips.
        ASSERT_EQ(2u, bindings.transformBindingCount);
        EXPECT_EQ(Hash("Moving"), bindings.transformBindings[0].path);
        EXPECT_EQ(Hash("Still"), bindings.transformBindings[1].path);
        if (c.constant)
        {
            // This count is the boundary between the two groups: slot 0 is animated and slot 1 is
            // constant.
            EXPECT_EQ(1, bindings.animatedTransformCount);
            ASSERT_EQ(3u, bindings.constantValueCount);
            // The constant values are x, y and z of "Still", that is 1, 2 and 3, so position 1
            // holds the y.
            EXPECT_EQ(2.0f, bindings.constantTransformValues[1]);
            // Constant curves lie past what evaluation samples.
            EXPECT_EQ(3u, bindings.animationSet->m_ClipArray[0].curveCount);
            // The second clip has nothing but "Still", so no curve is left to sample.
            EXPECT_EQ(0u, bindings.animationSet->m_ClipArray[1].curveCount);
        }
        else
        {
            EXPECT_EQ(2, bindings.animatedTransformCount);
            EXPECT_EQ(0u, bindings.constantValueCount);
        }
        const kestrane::ValueArrayConstant& values = *bindings.animationSet->m_DynamicFullValuesConstant;
        ASSERT_EQ(2u, values.m_Count);
        EXPECT_EQ(Hash("Still"), values.m_ValueArray[1].m_ID);
        EXPECT_EQ((uint32_t)kestrane::kPositionType, values.m_ValueArray[1].m_Type);
        // The index counts positions, not floats: "Still" is the second position and gets 1, not
        // 3.
        EXPECT_EQ(1u, values.m_ValueArray[1].m_Index);
        // The second clip's map finds its only curve at the shared slot.
        EXPECT_EQ(-1, bindings.animationSet->m_ClipArray[1].positionMap[0]);
        EXPECT_EQ(0, bindings.animationSet->m_ClipArray[1].positionMap[1]);
        // The next round overwrites the pointer, so the set is destroyed here, and the null keeps
        // TearDown from destroying it again.
        DestroyAnimationSetBindings(m_Bindings, m_Allocator);
        m_Bindings = nullptr;
    }
}

TEST_F(AnimationSetBindingTest, AQuaternionAndAnEulerCurveOfOnePathShareOneRotationSlot)
{
    AnimationClip* quaternion = NewClip();
    quaternion->AddRotationCurve(TurnKeys(), "Arm");
    AnimationClip* euler = NewClip();
    euler->AddEulerCurve(Vec3Keys(Vector3f(0, 0, 0), Vector3f(0, 90, 0)), "Arm");
    AnimationSetBindings& bindings = Bind({quaternion, euler});
    ASSERT_EQ(1u, bindings.transformBindingCount);
    const AnimationSetClip& first = bindings.animationSet->m_ClipArray[0];
    const AnimationSetClip& second = bindings.animationSet->m_ClipArray[1];
    // Both clips use slot 0, each through the map of its own form and with -1 in the other, so a
    // reader can tell per clip how the rotation is stored.
    EXPECT_EQ(0, first.rotationMap[0]);
    EXPECT_EQ(-1, first.eulerMap[0]);
    EXPECT_EQ(-1, second.rotationMap[0]);
    EXPECT_EQ(0, second.eulerMap[0]);
    const GenericBinding& eulerBinding = euler->GetBindingConstant().genericBindings[0];
    // The rotation order comes from the customType of the clip's own binding.
    EXPECT_EQ((int16_t)eulerBinding.customType, second.eulerOrderMap[0]);
    // A kind with no slot in the whole set has no map at all, which differs from a map holding -1.
    // Code that reads a map has to allow for both.
    EXPECT_EQ(nullptr, first.positionMap);
}

TEST_F(AnimationSetBindingTest, ReferenceCurvesTakeTheIntegerSlotsAfterTheEnumerations)
{
    AnimationClip* clip = NewClip();
    dynamic_array<PPtrKeyframe> keys(kMemAnimation);
    keys.push_back(PPtrKeyframe());
    // The key refers to the clip itself, as the test needs only some object to point at.
    keys.back().value = PPtr<Object>(clip);
    clip->AddPPtrCurve(keys, "Root", nullptr, "m_Sprite");
    clip->AddFloatCurve(FloatKeys(0.0f, 3.0f), "Root", TypeOf<Animator>(), "m_Mode");
    clip->AddFloatCurve(FloatKeys(0.0f, 1.0f), "Root", TypeOf<Animator>(), "m_Weight");
    // The bindings must exist before the flag can be set on them. Bind calls this again, and the
    // test relies on the second call leaving the changed flag in place.
    clip->EnsureMuscleClip();
    // The run-time flag a script's enumeration field gives its curve.
    for (GenericBinding& binding :
         const_cast<AnimationClipBindingConstant&>(clip->GetBindingConstant()).genericBindings)
        if (binding.attribute == Hash("m_Mode"))
            binding.isIntCurve = 1;
    AnimationSetBindings& bindings = Bind({clip});
    ASSERT_EQ(1u, bindings.intBindingCount);
    ASSERT_EQ(1u, bindings.pptrBindingCount);
    ASSERT_EQ(1u, bindings.floatBindingCount);
    EXPECT_EQ(Hash("m_Weight"), bindings.floatBindings[0].attribute);
    const kestrane::ValueArrayConstant& values = *bindings.animationSet->m_DynamicFullValuesConstant;
    const int32_t mode = kestrane::FindValueIndex(&values, Hash("m_Mode"));
    const int32_t sprite = kestrane::FindValueIndex(&values, Hash("m_Sprite"));
    ASSERT_GE(mode, 0);
    ASSERT_GE(sprite, 0);
    EXPECT_EQ((uint32_t)kestrane::kInt32Type, values.m_ValueArray[sprite].m_Type);
    // Integer slots are shared by two kinds: the one enumeration takes 0, so the first reference
    // curve takes 0 + 1 = 1.
    EXPECT_EQ(0u, values.m_ValueArray[mode].m_Index);
    EXPECT_EQ(1u, values.m_ValueArray[sprite].m_Index);
    const AnimationSetClip& record = bindings.animationSet->m_ClipArray[0];
    // Indexed by integer slot, this tells whether the number is a plain value (0) or stands for an
    // object reference (1).
    EXPECT_EQ(0, record.pptrFlagMap[0]);
    EXPECT_EQ(1, record.pptrFlagMap[1]);
    EXPECT_NE(-1, record.intMap[1]);
    // The record points at the clip's own mapping instead of a copy, so the clip must outlive the
    // set.
    EXPECT_EQ(&clip->GetBindingConstant().pptrCurveMapping, record.pptrCurveMapping);
}

TEST_F(AnimationSetBindingTest, MuscleCurvesGetNoSlotButCountThroughTheIndexArray)
{
    AnimationClip* clip = NewClip();
    // An empty path, the Animator type and this attribute name together make the curve a muscle
    // curve.
    clip->AddFloatCurve(FloatKeys(0.0f, 1.0f), "", TypeOf<Animator>(), "Spine Front-Back");
    AnimationSetBindings& bindings = Bind({clip, nullptr});
    EXPECT_EQ(0u, bindings.floatBindingCount);
    EXPECT_EQ(0u, bindings.animationSet->m_DynamicFullValuesConstant->m_Count);
    EXPECT_EQ(-1, bindings.animationSet->m_GravityWeightIndex);
    int32_t largest = -1;
    for (int32_t index : clip->GetMuscleClip()->m_IndexArray)
        largest = std::max(largest, index);
    // Without this check a clip with no mapped muscle would leave -1, and the expected count below
    // would be a meaningless 0.
    ASSERT_GE(largest, 0);
    // The count must reach past the highest curve index in use: a largest index of 4 would need 5
    // curves.
    EXPECT_EQ((uint32_t)(largest + 1), bindings.animationSet->m_ClipArray[0].curveCount);
    // A missing clip has a record without maps.
    EXPECT_EQ(nullptr, bindings.animationSet->m_ClipArray[1].clip);
    EXPECT_EQ(0u, bindings.animationSet->m_ClipArray[1].curveCount);
}

TEST_F(AnimationSetBindingTest, TheAnimatorsGravityWeightCurveNamesTheGravitySlot)
{
    AnimationClip* clip = NewClip();
    // Takes slot 0, so that the gravity weight has to be found at 1 and not just at the first
    // slot.
    clip->AddFloatCurve(FloatKeys(0.0f, 1.0f), "Root", nullptr, "m_Other");
    clip->AddFloatCurve(FloatKeys(0.0f, 1.0f), "", TypeOf<Animator>(), "GravityWeight");
    AnimationSetBindings& bindings = Bind({clip});
    ASSERT_EQ(2u, bindings.floatBindingCount);
    // Float bindings sort by class first: the class-less curve (-1) takes slot 0.
    EXPECT_EQ(Hash("m_Other"), bindings.floatBindings[0].attribute);
    EXPECT_EQ(1, bindings.animationSet->m_GravityWeightIndex);
    // Unlike a muscle curve, the gravity weight has an ordinary float slot, so both curves are
    // counted.
    EXPECT_EQ(2u, bindings.animationSet->m_ClipArray[0].curveCount);
}
TEST_F(AnimationSetBindingTest, AnAdditiveClipKeepsTheReferenceClipsValuesWhereItsOwnCurvesLie)
{
    AnimationClip* reference = NewClip();
    // A second path with other values: a pose copied by position instead of by path could show 9
    // where 5, 6 and 7 belong.
    reference->AddPositionCurve(Vec3Keys(Vector3f(9, 9, 9), Vector3f(9, 9, 9)), "Other");
    reference->AddPositionCurve(Vec3Keys(Vector3f(5, 6, 7), Vector3f(5, 6, 7)), "Arm");
    AnimationClip* additive = NewClip();
    const AnimationCurveVec3 moving = Vec3Keys(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    additive->AddPositionCurve(moving, "Arm");
    additive->AddPositionCurve(moving, "Leg");
    BuildAdditive(*additive, *reference);

    const kestrane::ClipMuscleConstant* block = additive->GetMuscleClip();
    ASSERT_NE(nullptr, block);
    // The pose holds one float for each delta value, so both arrays can be read with the same
    // index.
    ASSERT_EQ(block->m_ValueArrayDeltaCount, block->m_ValueArrayReferencePoseCount);
    // Two position curves of three floats each: "Arm" at 0 to 2 and "Leg" at 3 to 5.
    ASSERT_GE(block->m_ValueArrayReferencePoseCount, 6u);
    const float* pose = block->m_ValueArrayReferencePose.Get();
    EXPECT_EQ(5.0f, pose[0]);
    EXPECT_EQ(6.0f, pose[1]);
    EXPECT_EQ(7.0f, pose[2]);
    // "Leg" is not in the reference clip.
    EXPECT_EQ(0.0f, pose[3]);

    // Without the flag there is no reference pose.
    AnimationClipSettings settings = additive->GetSettings();
    // The copied settings still name the reference clip and its time, so the flag alone decides
    // that no pose is made.
    settings.hasAdditiveReferencePose = false;
    AnimationClip* plain = NewClip();
    plain->AddPositionCurve(moving, "Arm");
    plain->SetSettings(settings);
    plain->EnsureMuscleClip();
    ASSERT_NE(nullptr, plain->GetMuscleClip());
    EXPECT_EQ(0u, plain->GetMuscleClip()->m_ValueArrayReferencePoseCount);
}

// Where one clip stores a path's rotation as a quaternion and the other as Euler angles in degrees, the pose
// takes the reference value converted to the additive clip's form.
TEST_F(AnimationSetBindingTest, AnAdditiveClipsReferencePoseConvertsBetweenQuaternionAndEulerRotations)
{
    const Quaternionf quarterTurn(0, 0.7071068f, 0, 0.7071068f);
    AnimationCurveQuat still;
    // Two equal keys keep the rotation still, so the sample at half a second is the quarter turn
    // itself.
    still.AddKey(KeyframeQuat(0.0f, quarterTurn));
    still.AddKey(KeyframeQuat(1.0f, quarterTurn));
    AnimationClip* reference = NewClip();
    reference->AddRotationCurve(still, "Arm");
    reference->AddEulerCurve(Vec3Keys(Vector3f(0, 90, 0), Vector3f(0, 90, 0)), "Leg");
    AnimationClip* additive = NewClip();
    // The forms are crossed: "Arm" goes from quaternion to degrees and "Leg" from degrees to
    // quaternion, so one pose covers both conversions.
    additive->AddEulerCurve(Vec3Keys(Vector3f(0, 0, 0), Vector3f(10, 0, 0)), "Arm");
    additive->AddRotationCurve(TurnKeys(), "Leg");
    BuildAdditive(*additive, *reference);
    const kestrane::ClipMuscleConstant* block = additive->GetMuscleClip();
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(block->m_ValueArrayDeltaCount, block->m_ValueArrayReferencePoseCount);
    // This points into the clip's block and is read after Bind, so the EnsureMuscleClip call there
    // must leave the built block in place.
    const float* pose = block->m_ValueArrayReferencePose.Get();

    // The additive clip's own curve of each rotation slot says where the pose keeps it.
    const AnimationSetBindings& bindings = Bind({additive, reference});
    // Record 0 is the additive clip, because the records follow the order of the list given to
    // Bind.
    const AnimationSetClip& own = bindings.animationSet->m_ClipArray[0];
    // Made only to learn the number of rotation slots, and given back to the same allocator at the
    // end.
    kestrane::ValueArray* values =
        kestrane::CreateValueArray(bindings.animationSet->m_DynamicFullValuesConstant, m_Allocator);
    ASSERT_NE(nullptr, values);
    ASSERT_EQ(2u, values->m_QuaternionCount);
    int checked = 0;
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
    {
        // The additive clip has one Euler curve and one quaternion curve, so the form identifies
        // the path whatever the slot order. The mapped number serves directly as a float offset
        // into the pose.
        if (own.eulerMap[i] >= 0)
        {
            // The Arm's quaternion as degrees.
            const float* euler = pose + own.eulerMap[i];
            EXPECT_NEAR(0.0f, euler[0], 1e-3f);
            EXPECT_NEAR(90.0f, euler[1], 1e-3f);
            EXPECT_NEAR(0.0f, euler[2], 1e-3f);
            ++checked;
        }
        else if (own.rotationMap[i] >= 0)
        {
            // The Leg's degrees as a quaternion, of either sign.
            const float* q = pose + own.rotationMap[i];
            // A quaternion and its negative are the same rotation, so the absolute dot product is
            // compared with 1. An exact match gives about 0.5 + 0.5 from y and w.
            const float dot = q[0] * quarterTurn.x + q[1] * quarterTurn.y + q[2] * quarterTurn.z + q[3] * quarterTurn.w;
            EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f);
            ++checked;
        }
    }
    // A slot with -1 in both maps would be passed over in silence, so the count proves that both
    // conversions were checked.
    EXPECT_EQ(2, checked);
    kestrane::DestroyValueArray(values, m_Allocator);
}
} // namespace setbindingtest
} // namespace
