/*
 * Builds 2D query filters and keeps their bounds usable: SetDepthRange and FilterFromLayerAndDepth
 * write the raw depths, switch depth filtering on and then run ClampRanges, which repairs and
 * orders both pairs of bounds. FilterFromLayerAndDepth also reads the project's trigger setting
 * through Physics2D. The registrations publish the filter and the hinge limits to scripts.
 */
#include "ScriptAPI/Physics2D/ContactFilter2D.h"

#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ZorvaEngine
{
namespace
{
constexpr float kLargest = std::numeric_limits<float>::max();

// NaN is tested first because fmax and fmin return the other operand when one is NaN, which would
// turn a NaN upper bound into 0. Otherwise -30 becomes 0 and 400 becomes 359.9999.
float ClampAngle(float angle, float nanValue)
{
    if (std::isnan(angle))
        return nanValue;
    return std::fmin(std::fmax(angle, 0.0f), ContactFilter2D::kNormalAngleUpperLimit);
}
} // namespace

void ContactFilter2D::ClampRanges()
{
    // Finite values must be in place before the comparison below, since a comparison with NaN is
    // false and would skip the swap. Bounds of 5 and -2 end as -2 and 5.
    if (!std::isfinite(m_MinDepth))
        m_MinDepth = -kLargest;
    if (!std::isfinite(m_MaxDepth))
        m_MaxDepth = kLargest;
    if (m_MaxDepth < m_MinDepth)
        std::swap(m_MinDepth, m_MaxDepth);
    // A NaN angle falls to its own end of the range, so two of them give the widest span.
    m_MinNormalAngle = ClampAngle(m_MinNormalAngle, 0.0f);
    m_MaxNormalAngle = ClampAngle(m_MaxNormalAngle, kNormalAngleUpperLimit);
    if (m_MaxNormalAngle < m_MinNormalAngle)
        std::swap(m_MinNormalAngle, m_MaxNormalAngle);
}

void ContactFilter2D::SetLayerFilter(int32_t mask)
{
    m_LayerMask = mask;
    m_UseLayerMask = true;
}

void ContactFilter2D::SetDepthRange(float minimum, float maximum)
{
    m_MinDepth = minimum;
    m_MaxDepth = maximum;
    m_UseDepth = true;
    ClampRanges();
}

ContactFilter2D ContactFilter2D::FilterFromLayerAndDepth(int32_t mask, float minimum, float maximum)
{
    // Zeroed, so flags not set below stay false; the normal angles stay 0 and 0, with their test
    // off.
    ContactFilter2D filter{};
    filter.m_UseTriggers = Physics2D::get_queriesHitTriggers();
    filter.SetLayerFilter(mask);
    filter.m_MinDepth = minimum;
    filter.m_MaxDepth = maximum;
    filter.m_UseDepth = true;
    filter.ClampRanges();
    return filter;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ContactFilter2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "ContactFilter2D")
{
    using ZorvaEngine::ContactFilter2D;
    // Six bools, two bytes of padding, the 4-byte mask and four floats make the 28 bytes the
    // header asserts.
    r.Field("m_UseTriggers", &ContactFilter2D::m_UseTriggers);
    r.Field("m_UseLayerMask", &ContactFilter2D::m_UseLayerMask);
    r.Field("m_UseDepth", &ContactFilter2D::m_UseDepth);
    r.Field("m_UseOutsideDepth", &ContactFilter2D::m_UseOutsideDepth);
    r.Field("m_UseNormalAngle", &ContactFilter2D::m_UseNormalAngle);
    r.Field("m_UseOutsideNormalAngle", &ContactFilter2D::m_UseOutsideNormalAngle);
    r.Field("m_LayerMask", &ContactFilter2D::m_LayerMask);
    r.Field("m_MinDepth", &ContactFilter2D::m_MinDepth);
    r.Field("m_MaxDepth", &ContactFilter2D::m_MaxDepth);
    r.Field("m_MinNormalAngle", &ContactFilter2D::m_MinNormalAngle);
    r.Field("m_MaxNormalAngle", &ContactFilter2D::m_MaxNormalAngle);
    r.Method("ClampRanges", &ContactFilter2D::ClampRanges);
    r.Method("SetLayerFilter", &ContactFilter2D::SetLayerFilter);
    r.Method("SetDepthRange", &ContactFilter2D::SetDepthRange);
    r.Method("FilterFromLayerAndDepth", &ContactFilter2D::FilterFromLayerAndDepth);
}

TARVIK_REGISTER(ZorvaEngine::JointAngleLimits2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine",
                "JointAngleLimits2D")
{
    using ZorvaEngine::JointAngleLimits2D;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    // Stored as given; the setters neither clamp nor order the two angles.
    r.Field("m_LowerAngle", &JointAngleLimits2D::m_LowerAngle).Flags(kPrivate);
    r.Field("m_UpperAngle", &JointAngleLimits2D::m_UpperAngle).Flags(kPrivate);
    r.Method("set_lowerAngle", &JointAngleLimits2D::set_lowerAngle);
    r.Method("set_upperAngle", &JointAngleLimits2D::set_upperAngle);
}
