/*
 * Turns tuning tables and eased targets into the fifteen vectors the tree shaders read.
 * SetDirectionAndStrength only records where the wind should go and when it should arrive; Advance
 * then does the moving, the sampling and the table writing. Both share m_LastTime, which is the
 * start of a new transition as well as the base of the next time step. AdvanceLocalTimes hands the
 * clock steps of the latest Advance to one tree, so it belongs after Advance and once per step.
 */
#include "Modules/Terrain/Public/SpeedTreeWind.h"

#include "Modules/Terrain/Public/SpeedTreeWindTransfer.h"

#include <algorithm>
#include <cmath>

// The order has to follow the option indices: entries 3 and 9 are the two branch-directional flags
// that Advance reads from m_Options.
const char* const speedtree_wind_names::kOptionNames[kSpeedTreeWindOptions] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};

namespace
{
// Where a strength falls between two of the ten samples.
struct SamplePosition
{
    int low;
    int high;
    float fraction;
};

// Takes a strength from 0 to 1; Advance clamps it first, since a negative one would index before
// the table. Strength 0.5 gives f = 4.5, so samples 4 and 5 are mixed half and half. Strength 1
// gives g = 9 and stays on the last sample instead of reaching for a tenth index.
SamplePosition PositionOf(float strength)
{
    const float f = 9.0f * strength;
    const int g = static_cast<int>(f);
    if (g >= 9)
        return {9, 9, 0.0f};
    return {g, g + 1, f - static_cast<float>(g)};
}

float Sample(const float (&table)[kSpeedTreeWindSamples], const SamplePosition& at)
{
    return table[at.low] * (1.0f - at.fraction) + table[at.high] * at.fraction;
}

// A transition without length counts as finished, which also avoids dividing zero by zero. The
// subtraction is done in double so that late times keep their small differences.
float Progress(double time, double start, double end)
{
    if (end == start)
        return 1.0f;
    return std::clamp(static_cast<float>((time - start) / (end - start)), 0.0f, 1.0f);
}

// A zero vector stays zero instead of turning into NaN components.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Twitch sharpness: no division by a clock speed of zero.
float Sharpness(float speed, float twitchSharpness)
{
    return speed < 1.1920929e-7f ? 0.0f : (1.0f / speed) * twitchSharpness * 10.0f;
}
} // namespace

// A stored field added to the class has to be copied here too, or private winds made from an
// unregistered asset would run with its default.
void SpeedTreeWind::CopyParams(const SpeedTreeWind& source)
{
    m_Params = source.m_Params;
    std::copy(source.m_BranchWindAnchor, source.m_BranchWindAnchor + 3, m_BranchWindAnchor);
    m_fMaxBranchLevel1Length = source.m_fMaxBranchLevel1Length;
    std::copy(source.m_Options, source.m_Options + kSpeedTreeWindOptions, m_Options);
}

void SpeedTreeWind::SetDirectionAndStrength(const Vector3f& direction, float strength)
{
    // Transitions start at the last advanced time, so the next Advance already covers part of
    // them.
    const double start = m_LastTime;
    // The exact comparison lets the caller repeat the same target each frame; restarting on every
    // call would keep pushing the end time away.
    if (direction.x != m_TargetDirection.x || direction.y != m_TargetDirection.y ||
        direction.z != m_TargetDirection.z)
    {
        m_TargetDirection = direction;
        // Here e is 0 for the same heading and 1 for the opposite one, so the duration runs from
        // half the response to all of it. A quarter turn with response 2.5 has e = 0.5 and takes
        // 1.25 + 0.625 = 1.875 seconds.
        const float e = 1.0f - (Dot(m_CurrentDirection, direction) + 1.0f) * 0.5f;
        const float response = m_Params.m_fDirectionResponse;
        m_DirectionStart = start;
        m_DirectionEnd = start + static_cast<double>(response * e + response * 0.5f * (1.0f - e));
        m_DirectionAtStart = m_CurrentDirection;
        m_MiddleDirection = NormalizedOrZero((m_CurrentDirection + direction) * 0.5f);
    }
    if (strength != m_TargetStrength)
    {
        // Same rule with the size of the change: from 0.2 to 0.6 with response 5, a = 0.4 and the
        // time is 2 + 1.5 = 3.5 seconds.
        const float a = std::fabs(strength - m_CurrentStrength);
        const float response = m_Params.m_fStrengthResponse;
        m_StrengthStart = start;
        m_StrengthEnd = start + static_cast<double>(response * a + response * 0.5f * (1.0f - a));
        m_StrengthAtStart = m_CurrentStrength;
        m_TargetStrength = strength;
    }
}

// Compares values, not end times, so it stays true until an Advance has really brought the current
// values to the targets. The tolerance absorbs rounding from normalizing and blending.
bool SpeedTreeWind::IsTransitioning() const
{
    constexpr float kEpsilon = 1e-6f;
    return std::fabs(m_CurrentDirection.x - m_TargetDirection.x) > kEpsilon ||
           std::fabs(m_CurrentDirection.y - m_TargetDirection.y) > kEpsilon ||
           std::fabs(m_CurrentDirection.z - m_TargetDirection.z) > kEpsilon ||
           std::fabs(m_CurrentStrength - m_TargetStrength) > kEpsilon;
}

void SpeedTreeWind::AdvanceLocalTimes(SpeedTreeLocalWindState& state) const
{
    // A restarting tree adopts the wind's clocks as they stand; later calls add increments only,
    // so a tree can change to another wind without its phase jumping.
    if (state.restart)
    {
        std::copy(m_Clocks, m_Clocks + kSpeedTreeWindClocks, state.times);
        state.restart = false;
        return;
    }
    for (int m = 0; m < kSpeedTreeWindClocks; ++m)
        state.times[m] += m_Increments[m];
}

// Pushes the stored anchor along the current wind heading, raised by the anchor offset. It reads
// m_CurrentDirection, so Advance calls it after easing the direction.
Vector3f SpeedTreeWind::ComputeBranchAnchor() const
{
    const Vector3f w(m_CurrentDirection.x, m_CurrentDirection.y + m_Params.m_fAnchorOffset, m_CurrentDirection.z);
    const Vector3f n = NormalizedOrZero(w);
    return Vector3f(m_BranchWindAnchor[0], m_BranchWindAnchor[1], m_BranchWindAnchor[2]) +
           n * m_fMaxBranchLevel1Length * m_Params.m_fAnchorDistanceScale;
}

void SpeedTreeWind::WriteNeutralTable()
{
    Vector4f* t = m_ShaderTable;
    // These three components survive the neutral table, so they are read before the loop clears
    // everything.
    const float anchorLength = t[5].w;
    const float leaf1W = t[8].w;
    const float leaf2W = t[11].w;
    for (int i = 0; i < kSpeedTreeWindShaderValues; ++i)
        t[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    t[0] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    t[1] = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    t[5].w = anchorLength;
    t[8] = Vector4f(0.0f, 0.0f, 1.0f, leaf1W);
    t[11] = Vector4f(0.0f, 0.0f, 1.0f, leaf2W);
    t[14] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void SpeedTreeWind::Advance(bool enabled, double time)
{
    // A last time of -1 marks a wind that was never advanced; its first step is zero rather than
    // the whole time since start. The time is stored even when disabled, so enabling later does
    // not make up the gap.
    const double dt = m_LastTime == -1.0 ? 0.0 : time - m_LastTime;
    m_LastTime = time;
    if (!enabled)
    {
        WriteNeutralTable();
        return;
    }

    // Direction: the mean of linear and smoothstep easing, through the middle direction.
    const float p = Progress(time, m_DirectionStart, m_DirectionEnd);
    // At p = 0.25 this gives 0.125 + 0.078125 = 0.203125; u is then 0.40625, a blend of about 59%
    // start and 41% middle direction. Both branches meet at the middle direction, so there is no
    // jump at one half.
    const float q = p * 0.5f + p * p * (3.0f - 2.0f * p) * 0.5f;
    Vector3f v;
    if (q < 0.5f)
    {
        const float u = 2.0f * q;
        v = m_DirectionAtStart * (1.0f - u) + m_MiddleDirection * u;
    }
    else
    {
        const float u = 2.0f * (q - 0.5f);
        v = m_MiddleDirection * (1.0f - u) + m_TargetDirection * u;
    }
    m_CurrentDirection = NormalizedOrZero(v);

    // Strength: smoothstep; a transition of no length is complete, as for the direction.
    const float s = Progress(time, m_StrengthStart, m_StrengthEnd);
    const float c = s * s * (3.0f - 2.0f * s);
    m_CurrentStrength = m_TargetStrength * c + m_StrengthAtStart * (1.0f - c);

    // A strength that is not a number (from stored tuning) samples the tables at 0.
    const float strength = m_CurrentStrength > 0.0f ? std::min(m_CurrentStrength, 1.0f) : 0.0f;
    // Only the sampling strength is limited to 1; m_CurrentStrength keeps the full value, so
    // easing toward a stronger target still ends exactly there.
    const SamplePosition at = PositionOf(strength);
    const SpeedTreeWindParams& params = m_Params;
    for (int m = 0; m < kSpeedTreeWindClocks; ++m)
    {
        // Clocks add up speed times step, so a change of strength alters their pace but never
        // their position. A speed of 2 over 0.02 seconds adds 0.04.
        m_Increments[m] = static_cast<float>(dt * static_cast<double>(Sample(params.m_Oscillation[m], at)));
        m_Clocks[m] += m_Increments[m];
    }

    const SpeedTreeBranchWindLevel& l1 = params.m_BranchLevel1;
    const SpeedTreeBranchWindLevel& l2 = params.m_BranchLevel2;
    const SpeedTreeWindGroup& g1 = params.m_LeafGroup1;
    const SpeedTreeWindGroup& g2 = params.m_LeafGroup2;
    const float* k = m_Clocks;
    Vector4f* t = m_ShaderTable;

    t[0] = Vector4f(m_CurrentDirection.x, m_CurrentDirection.y, m_CurrentDirection.z, strength);
    t[1] = Vector4f(k[0], Sample(params.m_afGlobalDistance, at),
                    params.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / params.m_fGlobalHeight,
                    params.m_fGlobalHeightExponent);
    // The component each clock occupies, here and below, is mirrored by kClockVector and
    // kClockComponent in the wind manager; moving one means changing both.
    t[2] = Vector4f(k[1], Sample(l1.m_afDistance, at), k[2], Sample(l2.m_afDistance, at));
    t[3] = Vector4f(l1.m_fTwitch, l1.m_fTwitchFreqScale, l2.m_fTwitch, l2.m_fTwitchFreqScale);
    t[4] = Vector4f(Sample(l1.m_afWhip, at), Sample(l2.m_afWhip, at), 0.0f, 0.0f);

    const Vector3f anchor = ComputeBranchAnchor();
    const float anchorLength = Magnitude(anchor);
    // Stored as unit direction plus length: an anchor of (0, 3, 4) becomes (0, 0.6, 0.8, 5).
    if (anchorLength > 0.0f)
        t[5] = Vector4f(anchor.x / anchorLength, anchor.y / anchorLength, anchor.z / anchorLength, anchorLength);
    else
        t[5] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    float adherence1 = Sample(l1.m_afDirectionAdherence, at);
    if (m_Options[kSpeedTreeWindBranchDirectional1])
        adherence1 *= m_fMaxBranchLevel1Length;
    float adherence2 = Sample(l2.m_afDirectionAdherence, at);
    if (m_Options[kSpeedTreeWindBranchDirectional2])
        adherence2 *= m_fMaxBranchLevel1Length;
    t[6] = Vector4f(Sample(params.m_afGlobalDirectionAdherence, at), adherence1, adherence2, 0.0f);
    t[7] = Vector4f(l1.m_fTurbulence, l2.m_fTurbulence, 0.0f, 0.0f);

    t[8] = Vector4f(k[3], Sample(g1.m_afRippleDistance, at), g1.m_fLeewardScalar, 0.0f);
    t[9] = Vector4f(k[4], Sample(g1.m_afTumbleFlip, at), Sample(g1.m_afTumbleTwist, at),
                    Sample(g1.m_afTumbleDirectionAdherence, at));
    // Sharpness takes the speed of row 5, the same row that drives clock 5 in this vector; the
    // second leaf group pairs row 8 with clock 8.
    t[10] = Vector4f(Sample(g1.m_afTwitchThrow, at),
                     Sharpness(Sample(params.m_Oscillation[5], at), g1.m_fTwitchSharpness), k[5], 0.0f);
    t[11] = Vector4f(k[6], Sample(g2.m_afRippleDistance, at), g2.m_fLeewardScalar, 0.0f);
    t[12] = Vector4f(k[7], Sample(g2.m_afTumbleFlip, at), Sample(g2.m_afTumbleTwist, at),
                     Sample(g2.m_afTumbleDirectionAdherence, at));
    t[13] = Vector4f(Sample(g2.m_afTwitchThrow, at),
                     Sharpness(Sample(params.m_Oscillation[8], at), g2.m_fTwitchSharpness), k[8], 0.0f);
    t[14] = Vector4f(k[9], Sample(params.m_afFrondRippleDistance, at), params.m_fFrondRippleTile,
                     params.m_fFrondRippleLightingScalar);
}
