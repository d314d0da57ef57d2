#pragma once
// ZorvaEngine.ContactFilter2D and ZorvaEngine.JointAngleLimits2D ("ZorvaEngine.Physics2DModule.dll"): the
// value types the 2D queries and hinges take, laid out as the engine reads them.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
struct ContactFilter2D
{
    TARVIK_STRUCT(ContactFilter2D)

    static constexpr float kNormalAngleUpperLimit = 359.9999f;

    bool m_UseTriggers;
    bool m_UseLayerMask;
    bool m_UseDepth;
    bool m_UseOutsideDepth;
    bool m_UseNormalAngle;
    bool m_UseOutsideNormalAngle;
    int32_t m_LayerMask;
    float m_MinDepth;
    float m_MaxDepth;
    float m_MinNormalAngle;
    float m_MaxNormalAngle;

    // Endless or NaN depths become the lowest / largest finite ones, angles come within 0 to 359.9999, and
    // each pair of bounds is ordered.
    void ClampRanges();
    void SetLayerFilter(int32_t mask);
    void SetDepthRange(float minimum, float maximum);
    // Triggers as the project's query setting says, the given layers and depths.
    static ContactFilter2D FilterFromLayerAndDepth(int32_t mask, float minimum, float maximum);
};
static_assert(sizeof(ContactFilter2D) == 28, "the engine reads the filter in place");

struct JointAngleLimits2D
{
    TARVIK_STRUCT(JointAngleLimits2D)

    float m_LowerAngle;
    float m_UpperAngle;

    void set_lowerAngle(float value) { m_LowerAngle = value; }
    void set_upperAngle(float value) { m_UpperAngle = value; }
};
} // namespace ZorvaEngine
