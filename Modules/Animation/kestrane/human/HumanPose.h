#pragma once
// The pose of a humanoid: the body's root transform, the look-at target, four IK goals, both hands and the
// body's muscle and translation values. Clips carry one as their delta pose; the humanoid runtime works on
// them. The fixed arrays are stored at their capacity and read up to it.

#include "Modules/Animation/kestrane/math/xform.h"

#include <cstdint>

namespace kestrane
{
constexpr uint32_t kHandDoFCount = 20;
constexpr uint32_t kHumanGoalCount = 4;
constexpr uint32_t kHumanDoFCount = 55;
constexpr uint32_t kHumanTDoFCount = 21;

struct alignas(16) HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    static constexpr size_t kStoredSize = 140;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    float3 m_HintT;
    float m_HintWeightT = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr size_t kStoredSize = 64;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) HumanPose
{
    xform m_RootX;
    float3 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanDoFCount] = {};
    float3 m_TDoFArray[kHumanTDoFCount];

    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr size_t kStoredSize = 1088;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(HandPose) == 144 && sizeof(HumanGoal) == 96 && sizeof(HumanPose) == 1312,
              "the pose records are read in place");
} // namespace kestrane
