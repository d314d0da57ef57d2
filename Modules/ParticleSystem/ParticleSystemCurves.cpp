/*
 * Holds and evaluates a number that is a constant, a random pick between two constants, or one or
 * two scaled curves over time 0 to 1. Key curves live in slots created on demand, and
 * RebuildPolyCurves derives polynomial forms from the keys and the scalar. Evaluate and the
 * integral ranges use those forms while the ready flag is set and otherwise go back to the keys. A
 * change of mode, keys or scalar therefore has to be followed by UpdatePolyCurves, or the forms go
 * stale. The integral ranges work on temporary pairs, so the slots themselves are never
 * integrated.
 */
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/AnimationCurveUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The form starts as zero: the eight coefficients of both segments are 0 and the split sits at 1,
// the end of the time range. It says nothing about the keys until BuildFrom has run.
CurveSlot::CurveSlot(MemLabelId label)
{
    curve.GetKeys().set_memory_label(label);
    curve.InvalidateCache();
    std::fill(&poly.segments[0][0], &poly.segments[0][0] + 8, 0.0f);
    poly.split = 1.0f;
    poly.integralAtSplit = 0.0f;
}

namespace
{
void AssignKeys(AnimationCurve& curve, const AnimationCurve::Keyframe* keys, int count)
{
    curve.Assign(keys, keys + count);
}

AnimationCurve::Keyframe MakeKey(float time, float value, float inSlope, float outSlope)
{
    AnimationCurve::Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    key.weightedMode = 0;
    key.inWeight = key.outWeight = 1.0f / 3.0f;
    return key;
}

// The magnitude is tested, so a scalar of -3 also gives keys of 1, and 1 x -3 restores the
// constant.
void Flatten(AnimationCurve& curve, float scalar)
{
    const float value = std::fabs(scalar) > 1e-6f ? 1.0f : 0.0f;
    const AnimationCurve::Keyframe keys[2] = {MakeKey(0.0f, value, 0.0f, 0.0f), MakeKey(1.0f, value, 0.0f, 0.0f)};
    AssignKeys(curve, keys, 2);
}

// Tested by exclusion, so an unknown stored code counts as a curve mode. Transfer makes the same
// test, and the two have to agree.
bool IsCurveMode(uint16_t mode)
{
    return mode != MinMaxCurveMode::Scalar && mode != MinMaxCurveMode::ScalarPair;
}

// The union of two (min, max) ranges: (-1, 2) and (0, 5) give (-1, 5).
std::pair<float, float> Combine(std::pair<float, float> a, std::pair<float, float> b)
{
    return {std::min(a.first, b.first), std::max(a.second, b.second)};
}
} // namespace

MinMaxCurve::MinMaxCurve(MemLabelId label)
    : m_Label(label), minMaxState(MinMaxCurveMode::Scalar), flags(0), minScalar(1.0f), scalar(1.0f),
      m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
    Reset(MinMaxCurveMode::Scalar, 1.0f);
}

// The slot pointers have to be null first, because CopyFrom overwrites them without freeing.
MinMaxCurve::MinMaxCurve(const MinMaxCurve& other) : m_Label(other.m_Label), m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
    CopyFrom(other);
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this != &other)
    {
        // The old slots are freed before the label changes, since ZORVA_DELETE needs the label
        // they were allocated under. Without the self-assignment test this would destroy the
        // source.
        FreeSlots();
        m_Label = other.m_Label;
        CopyFrom(other);
    }
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    FreeSlots();
}

void MinMaxCurve::CopyFrom(const MinMaxCurve& other)
{
    minMaxState = other.minMaxState;
    flags = other.flags & 1;
    minScalar = other.minScalar;
    scalar = other.scalar;
    auto copySlot = [this](const CurveSlot* from) -> CurveSlot*
    {
        if (from == nullptr)
            return nullptr;
        CurveSlot* slot = ZORVA_NEW_ALIGNED(CurveSlot, m_Label, 16)(m_Label);
        slot->curve = from->curve;
        // Set again after the assignment, so that the copied keys are accounted to this value's
        // label whatever the assignment did with it.
        slot->curve.GetKeys().set_memory_label(m_Label);
        // The form is copied along with the ready flag, so the copy needs no rebuild.
        slot->poly = from->poly;
        return slot;
    };
    m_MinCurve = copySlot(other.m_MinCurve);
    m_MaxCurve = copySlot(other.m_MaxCurve);
}

void MinMaxCurve::FreeSlots()
{
    if (m_MinCurve != nullptr)
        ZORVA_DELETE(m_MinCurve, m_Label);
    if (m_MaxCurve != nullptr)
        ZORVA_DELETE(m_MaxCurve, m_Label);
    m_MinCurve = m_MaxCurve = nullptr;
}

CurveSlot& MinMaxCurve::GetMaxSlot()
{
    if (m_MaxCurve == nullptr)
    {
        // The pointer is stored before flattening because FlattenMaxCurve calls GetMaxSlot again;
        // with it still null the two would recurse without end. The new slot's polynomial is not
        // built here.
        m_MaxCurve = ZORVA_NEW_ALIGNED(CurveSlot, m_Label, 16)(m_Label);
        FlattenMaxCurve();
    }
    return *m_MaxCurve;
}

CurveSlot& MinMaxCurve::GetMinSlot()
{
    if (m_MinCurve == nullptr)
    {
        m_MinCurve = ZORVA_NEW_ALIGNED(CurveSlot, m_Label, 16)(m_Label);
        FlattenMinCurve();
    }
    return *m_MinCurve;
}

void MinMaxCurve::FlattenMaxCurve()
{
    Flatten(GetMaxSlot().curve, scalar);
}

void MinMaxCurve::FlattenMinCurve()
{
    Flatten(GetMinSlot().curve, minScalar);
}

void MinMaxCurve::Reset(uint16_t mode, float value)
{
    minMaxState = mode;
    flags &= ~1u;
    // Set before the slots are flattened, since the flat keys depend on the scalars.
    minScalar = scalar = value;
    if (m_MinCurve != nullptr)
        FlattenMinCurve();
    if (m_MaxCurve != nullptr)
        FlattenMaxCurve();
    if (mode == MinMaxCurveMode::Curve || mode == MinMaxCurveMode::CurvePair)
    {
        const AnimationCurve::Keyframe ramp[2] = {MakeKey(0.0f, 0.0f, 0.0f, 1.0f), MakeKey(1.0f, 1.0f, 1.0f, 0.0f)};
        AssignKeys(GetMaxCurve(), ramp, 2);
        if (mode == MinMaxCurveMode::CurvePair)
            AssignKeys(GetMinCurve(), ramp, 2);
    }
    // Comes last, when the keys and the scalar are final.
    UpdatePolyCurves();
}

bool MinMaxCurve::RebuildPolyCurves()
{
    if (!IsCurveMode(minMaxState))
        return false;
    CurveSlot& max = GetMaxSlot();
    // The slot getters create a missing slot, so a set ready flag implies that the slots of the
    // mode exist.
    const bool maxBuilt = max.poly.BuildFrom(max.curve, scalar);
    if (minMaxState != MinMaxCurveMode::CurvePair)
        return maxBuilt;
    CurveSlot& min = GetMinSlot();
    // Both curves are scaled by "scalar"; "minScalar" has no part in the curve modes. If the max
    // build failed the min one is skipped, which does no harm because the flag then stays 0 and
    // the keys are used.
    return maxBuilt && min.poly.BuildFrom(min.curve, scalar);
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    // r = 0 gives minScalar and r = 1 gives scalar: for 2 and 6 with r = 0.25 the result is 2 +
    // 0.25 x 4 = 3.
    if (minMaxState == MinMaxCurveMode::ScalarPair)
        return minScalar + r * (scalar - minScalar);
    if (minMaxState == MinMaxCurveMode::Scalar)
        return scalar;
    if (IsPolynomialReady())
    {
        // No multiplication by "scalar" here, unlike the key path below, because the coefficients
        // already contain it.
        const float b = m_MaxCurve->poly.Evaluate(t);
        if (minMaxState != MinMaxCurveMode::CurvePair)
            return b;
        const float a = m_MinCurve->poly.Evaluate(t);
        return a + r * (b - a);
    }
    // A curve mode always has its max slot; data read from elsewhere may lack the min one.
    const float a = m_MaxCurve != nullptr ? scalar * m_MaxCurve->curve.Evaluate(t) : 0.0f;
    if (minMaxState != MinMaxCurveMode::CurvePair)
        return a;
    const float b = m_MinCurve != nullptr ? scalar * m_MinCurve->curve.Evaluate(t) : 0.0f;
    // Here a is the max value and b the min one, the reverse of the polynomial branch, so the
    // blend still runs from min to max.
    return b + r * (a - b);
}

std::pair<float, float> MinMaxCurve::ValueRange() const
{
    if (minMaxState == MinMaxCurveMode::Scalar)
        return {std::min(0.0f, scalar), std::max(0.0f, scalar)};
    if (minMaxState == MinMaxCurveMode::ScalarPair)
        return {std::min(minScalar, scalar), std::max(minScalar, scalar)};
    const float inf = std::numeric_limits<float>::infinity();
    // An inverted infinite range, which the first curve's values replace.
    std::pair<float, float> range(inf, -inf);
    if (m_MaxCurve != nullptr)
        range = ExtendValueRange(range, m_MaxCurve->curve);
    if (minMaxState == MinMaxCurveMode::CurvePair && m_MinCurve != nullptr)
        range = ExtendValueRange(range, m_MinCurve->curve);
    // A negative scalar swaps the ends: (0.2, 1) x -2 gives -0.4 and -2, which the last line sorts
    // into (-2, -0.4).
    const float lo = range.first * scalar, hi = range.second * scalar;
    return {std::min(lo, hi), std::max(lo, hi)};
}

std::pair<float, float> MinMaxCurve::IntegralRange() const
{
    // The integral of a constant s is s x t, running from 0 to s: -3 gives (-3, 0).
    if (minMaxState == MinMaxCurveMode::Scalar)
        return {std::min(0.0f, scalar), std::max(0.0f, scalar)};
    if (minMaxState == MinMaxCurveMode::ScalarPair)
        return {std::min(minScalar, scalar), std::max(minScalar, scalar)};
    if (IsPolynomialReady())
    {
        // Integration rewrites the coefficients in place, so it is done on a copy.
        TwoSegmentPolyPair pair;
        pair.CopyFrom(*this);
        pair.ToFirstIntegral();
        return Combine(pair.max.FindMinMaxIntegrated(), pair.min.FindMinMaxIntegrated());
    }
    MultiSegmentPolyPair pair;
    pair.BuildFrom(*this);
    pair.ToFirstIntegral();
    return Combine(pair.max.FindMinMaxIntegrated(), pair.min.FindMinMaxIntegrated());
}

std::pair<float, float> MinMaxCurve::SecondIntegralRange() const
{
    // The second integral of a constant s is s x t x t / 2, which ends at s / 2: 6 gives (0, 3)
    // and -6 gives (-3, 0).
    if (minMaxState == MinMaxCurveMode::Scalar)
        return scalar > 0.0f ? std::make_pair(0.0f, scalar * 0.5f) : std::make_pair(scalar * 0.5f, 0.0f);
    if (minMaxState == MinMaxCurveMode::ScalarPair)
        return {std::min(minScalar, scalar) * 0.5f, std::max(minScalar, scalar) * 0.5f};
    if (IsPolynomialReady())
    {
        TwoSegmentPolyPair pair;
        pair.CopyFrom(*this);
        pair.ToSecondIntegral();
        return Combine(pair.max.FindMinMaxDoubleIntegrated(), pair.min.FindMinMaxDoubleIntegrated());
    }
    MultiSegmentPolyPair pair;
    pair.BuildFrom(*this);
    pair.ToSecondIntegral();
    return Combine(pair.max.FindMinMaxDoubleIntegrated(), pair.min.FindMinMaxDoubleIntegrated());
}

void ClampMinMaxCurve(MinMaxCurve& curve, float lo, float hi)
{
    // std::clamp requires lo <= hi.
    curve.scalar = std::clamp(curve.scalar, lo, hi);
    curve.UpdatePolyCurves();
    curve.minScalar = std::clamp(curve.minScalar, lo, hi);
}

void TwoSegmentPolyPair::CopyFrom(const MinMaxCurve& curve)
{
    const CurveSlot* maxSlot = curve.FindMaxSlot();
    const CurveSlot* minSlot = curve.FindMinSlot();
    if (maxSlot != nullptr)
        max = maxSlot->poly;
    else
        max = CompactPolynomialCurve{};
    // Has to follow the assignment of max, which it copies when the mode is no pair or the min
    // slot is absent.
    min = curve.minMaxState == MinMaxCurveMode::CurvePair && minSlot != nullptr ? minSlot->poly : max;
}

void TwoSegmentPolyPair::ToFirstIntegral()
{
    max.Integrate();
    min.Integrate();
}

void TwoSegmentPolyPair::ToSecondIntegral()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

void MultiSegmentPolyPair::BuildFrom(const MinMaxCurve& curve)
{
    const CurveSlot* maxSlot = curve.FindMaxSlot();
    const CurveSlot* minSlot = curve.FindMinSlot();
    const AnimationCurve empty;
    // Built from the keys, not from the slot's polynomial, so it works while the ready flag is 0.
    // A missing slot counts as a curve without keys.
    max.BuildFrom(maxSlot != nullptr ? maxSlot->curve : empty, curve.scalar);
    if (curve.minMaxState == MinMaxCurveMode::CurvePair)
        min.BuildFrom(minSlot != nullptr ? minSlot->curve : empty, curve.scalar);
    else
        min = max;
}

void MultiSegmentPolyPair::ToFirstIntegral()
{
    max.Integrate();
    min.Integrate();
}

void MultiSegmentPolyPair::ToSecondIntegral()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}
