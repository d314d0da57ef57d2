// The avatar playback ring (what it keeps, which frame a time plays, the played-back flag) and the human
// trait tables' names, order and values.

#include "Modules/Animation/AvatarPlayback.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace avatarplaybacktest
{
using namespace kestrane;

// Values of one float; a controller memory of two state machines.
struct Evaluation
{
    // The values and the controller memory below are raw pointers into this allocator's memory, so
    // they are good for as long as the Evaluation that holds them.
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    ValueArray* values = nullptr;
    ControllerMemory* memory = nullptr;
    AnimationPoseOutput output;

    Evaluation()
    {
        values = CreateRecord<ValueArray>(allocator);
        values->m_FloatCount = 1;
        values->m_FloatValues = AllocateArray<float>(allocator, 1);
        output.m_Values = values;
        memory = CreateRecord<ControllerMemory>(allocator);
        memory->m_StateMachineCount = 2;
        // The array starts with null offset pointers, and the loop that follows gives each entry
        // its own record; reading an entry before that would follow a null.
        memory->m_StateMachineMemory =
            AllocateOffsetPtrArray<StateMachineMemory>(allocator, 2, OffsetPtr<StateMachineMemory>());
        for (uint32_t i = 0; i < 2; ++i)
            memory->m_StateMachineMemory[i] = CreateRecord<StateMachineMemory>(allocator);
    }
    // Writes one number into both halves of a frame: the pose's float and the current state index
    // of state machine 1. A played frame can then be checked for a pose and a state from the same
    // recording. The index is a cast, so the value should be whole and not negative.
    void Record(AvatarPlayback& playback, float value, float delta)
    {
        values->m_FloatValues[0] = value;
        memory->m_StateMachineMemory[1]->m_CurrentStateIndex = (uint32_t)value;
        // The same two buffers are handed over on each call with new contents. A recorder that
        // kept the pointers would show the last value in every frame.
        playback.RecordFrame(output, memory, delta);
    }
};

TEST(AvatarPlayback, WithoutARingEveryRecordingWarnsAndKeepsNothing)
{
    AvatarPlayback playback(kMemAnimation);
    // Before any recording both times read -1, which no recorded frame has, as the first one lies
    // at 0.
    EXPECT_EQ(-1.0f, playback.GetCurrentTime());
    EXPECT_EQ(-1.0f, playback.GetStopTime());
    Evaluation evaluation;
    LogCapture log;
    evaluation.Record(playback, 1.0f, 0.1f);
    evaluation.Record(playback, 2.0f, 0.1f);
    // The warning comes once per failed call, not once per playback object: two recordings, two
    // messages.
    EXPECT_EQ(2, log.Count("Could not record Animator. Frame allocation has failed."));
    EXPECT_EQ(0u, playback.GetFrameCount());
    ValueArray* pose = nullptr;
    ControllerMemory* state = nullptr;
    // With no frames the returned time is 0, not the -1 of the getters, so the null pose is what
    // tells that nothing was played.
    EXPECT_EQ(0.0f, playback.PlayFrame(1.0f, pose, state));
    EXPECT_EQ(nullptr, pose);
}

TEST(AvatarPlayback, ARingOfThreeKeepsTheLastThreeAndPlaysByTime)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetCapacity(3);
    Evaluation evaluation;
    // Times 0 (the first delta does not count), 1, 2, 3, 4; values 10..14.
    for (uint32_t i = 0; i < 5; ++i)
        evaluation.Record(playback, 10.0f + (float)i, i == 0 ? 7.0f : 1.0f);
    // The frames at times 0 and 1, with values 10 and 11, have been pushed out; times 2, 3 and 4
    // remain.
    ASSERT_EQ(3u, playback.GetFrameCount());
    EXPECT_EQ(4.0f, playback.GetStopTime());
    EXPECT_EQ(4.0f, playback.GetCurrentTime());

    // The frame played is the newest one not later than the asked time, with no blending: 2.9
    // plays the frame of time 2 and 3.5 that of time 3. Times outside the ring go to its nearest
    // end, so 0.5 plays time 2 and 9 plays time 4.
    const struct
    {
        float time;
        float played;
        float value;
    } kCases[] = {{0.5f, 2.0f, 12.0f}, {2.0f, 2.0f, 12.0f}, {2.9f, 2.0f, 12.0f},
                  {3.5f, 3.0f, 13.0f}, {9.0f, 4.0f, 14.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.time);
        ValueArray* pose = nullptr;
        ControllerMemory* state = nullptr;
        EXPECT_EQ(c.played, playback.PlayFrame(c.time, pose, state));
        // Playing moves the current time to that of the chosen frame, not to the time that was
        // asked for.
        EXPECT_EQ(c.played, playback.GetCurrentTime());
        ASSERT_NE(nullptr, pose);
        ASSERT_EQ(1u, pose->m_FloatCount);
        EXPECT_EQ(c.value, pose->m_FloatValues[0]);
        ASSERT_NE(nullptr, state);
        ASSERT_EQ(2u, state->m_StateMachineCount);
        EXPECT_EQ((uint32_t)c.value, state->m_StateMachineMemory[1]->m_CurrentStateIndex);
        EXPECT_TRUE(state->m_StateMachineMemory[0]->m_PlayedBack);
        EXPECT_TRUE(state->m_StateMachineMemory[1]->m_PlayedBack);
    }
    // The recorder copied: the Animator's own memory carries no flag.
    EXPECT_FALSE(evaluation.memory->m_StateMachineMemory[0]->m_PlayedBack);
}

TEST(AvatarPlayback, AnUnboundedRingKeepsEveryFrame)
{
    AvatarPlayback playback(kMemAnimation);
    // A capacity of 0 asks for a ring without a limit, unlike a playback on which no capacity was
    // set, which records nothing.
    playback.SetCapacity(0);
    Evaluation evaluation;
    for (uint32_t i = 0; i < 6; ++i)
        evaluation.Record(playback, (float)i, 0.5f);
    EXPECT_EQ(6u, playback.GetFrameCount());
    // Five deltas of 0.5 count, as the first of the six is ignored: 5 * 0.5 = 2.5.
    EXPECT_EQ(2.5f, playback.GetStopTime());
    ValueArray* pose = nullptr;
    ControllerMemory* state = nullptr;
    EXPECT_EQ(0.0f, playback.PlayFrame(-1.0f, pose, state));
    EXPECT_EQ(0.0f, pose->m_FloatValues[0]);
}

TEST(HumanTrait, TheTablesNameOrderAndWeighTheBones)
{
    // The tables are shared by the whole process. Remembering whether they existed lets the last
    // lines leave them as they were found.
    const bool built = humantrait::HumanTraitTablesBuilt();
    humantrait::BuildHumanTraitTables();
    EXPECT_EQ(core::string("Hips"), humantrait::BoneName(0));
    // The left hand's fifteen finger bones start at 25, three to a finger, so index 29 is the
    // second bone of the second finger. The right hand's start at 40 and end at 54.
    EXPECT_EQ(core::string("Left Thumb Proximal"), humantrait::BoneName(25));
    EXPECT_EQ(core::string("Left Index Intermediate"), humantrait::BoneName(29));
    EXPECT_EQ(core::string("Right Little Distal"), humantrait::BoneName(54));
    EXPECT_EQ(core::string("Right Thumb Proximal"), humantrait::RightHandBoneName(0));
    EXPECT_EQ(core::string("Left Little Distal"), humantrait::LeftHandBoneName(14));
    EXPECT_EQ(core::string("Jaw"), humantrait::BodyBoneName(24));
    EXPECT_EQ(core::string("Right Hand In-Out"), humantrait::MuscleName(54));
    // Each hand has twenty finger muscles, four to a finger: 55 to 74 on the left, 75 to 94 on the
    // right.
    EXPECT_EQ(core::string("Left Thumb 1 Stretched"), humantrait::MuscleName(55));
    EXPECT_EQ(core::string("Left Thumb Spread"), humantrait::MuscleName(56));
    EXPECT_EQ(core::string("Right Thumb 1 Stretched"), humantrait::MuscleName(75));
    EXPECT_EQ(core::string("Right Little 3 Stretched"), humantrait::MuscleName(94));

    // UpperChest moves to the end of the order.
    EXPECT_EQ(8, humantrait::BoneFromOrder(8));
    EXPECT_EQ(10, humantrait::BoneFromOrder(9));
    EXPECT_EQ(9, humantrait::BoneFromOrder(54));
    for (uint32_t i = 0; i < humantrait::kBoneCount; ++i)
    {
        // Going from order to bone and back must give the same position for each i, which a
        // repeated bone could not do; so the order is a true permutation.
        EXPECT_EQ((int32_t)i, humantrait::OrderOfBone((uint32_t)humantrait::BoneFromOrder(i)));
        EXPECT_EQ(humantrait::BoneName((uint32_t)humantrait::BoneFromOrder(i)), humantrait::OrderedBoneName(i));
    }

    // The hips carry the whole body; a leaf only itself.
    EXPECT_NEAR(82.5f, humantrait::BoneValue(0), 1e-3f);
    EXPECT_EQ(kestrane::HumanBoneDefaultMass(kestrane::kJaw), humantrait::BoneValue(kestrane::kJaw));
    // A bone's value is its own default mass plus that of the bones below it, here the foot and
    // the toes. The tolerance allows for the floats being added in another order.
    EXPECT_NEAR(kestrane::HumanBoneDefaultMass(kestrane::kLeftLowerLeg) +
                    kestrane::HumanBoneDefaultMass(kestrane::kLeftFoot) +
                    kestrane::HumanBoneDefaultMass(kestrane::kLeftToes),
                humantrait::BoneValue(kestrane::kLeftLowerLeg), 1e-5f);
    // Bone 40 is the first of the right hand's fingers, and it carries no mass.
    EXPECT_EQ(0.0f, humantrait::BoneValue(40));
    if (!built)
        humantrait::FreeHumanTraitTables();
}
} // namespace avatarplaybacktest
} // namespace
