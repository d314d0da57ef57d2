/*
 * Packs a rotation curve into three bit vectors and rebuilds an ordinary curve from them. Both
 * directions must agree on the layout: the time vector fixes the key count, the values follow in
 * key order, and the slopes lie four per key, in-slopes before out-slopes. Precision is lost on
 * the way, and values or slopes that cannot be unpacked are replaced by defaults.
 */
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"

#include "Modules/Animation/QuaternionCurve.h"

#include <algorithm>

CompressedAnimationCurve::CompressedAnimationCurve()
    : m_Times(PackedBitVector::kIntegers), m_Values(PackedBitVector::kQuaternions), m_Slopes(PackedBitVector::kFloats)
{
}

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const int count = curve.GetKeyCount();
    float base = 0.0f;
    // Starting from 0, base moves only for negative times: keys at -1 and 2 become 0 and 3, while
    // a first key at 0.5 stays there. The shift isn't stored, so unpacking cannot undo it.
    for (int i = 0; i < count; ++i)
        base = std::min(base, curve.GetKey(i).time);

    dynamic_array<uint32_t> times(size_t(count), kMemTempAlloc);
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const float hundredths = (curve.GetKey(i).time - base) * 100.0f;
        const uint32_t q = hundredths > 0.0f ? uint32_t(hundredths) : 0u;
        // Differences are taken between the rounded-down values, so errors don't add up: 0.5 and
        // 1.25 seconds give 50 and 125, stored as 50 and 75. Keys must be in ascending time, as
        // the difference is unsigned.
        times[i] = q - previous;
        previous = q;
    }
    m_Times.PackInts(times.data(), times.size());

    dynamic_array<Quaternionf> values(size_t(count), kMemTempAlloc);
    for (int i = 0; i < count; ++i)
        values[i] = curve.GetKey(i).value;
    m_Values.PackQuaternions(values.data(), values.size());

    // In-slopes of every key, then the out-slopes unless each key's two slopes agree.
    bool sameSlopes = true;
    dynamic_array<float> slopes(size_t(count) * 8, kMemTempAlloc);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
        {
            slopes[size_t(i) * 4 + c] = curve.GetKey(i).inSlope[c];
            slopes[size_t(count + i) * 4 + c] = curve.GetKey(i).outSlope[c];
            sameSlopes &= curve.GetKey(i).inSlope[c] == curve.GetKey(i).outSlope[c];
        }
    // Three keys store 12 floats when all slopes agree, 24 otherwise.
    m_Slopes.PackFloats(slopes.data(), 1, 4, sameSlopes ? count * 4 : count * 8, 6, false);

    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = source.path;
}

void CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& out) const
{
    AnimationCurveQuat& curve = out.curve;
    dynamic_array<uint32_t> times(m_Times.GetItemCount(), kMemTempAlloc);
    const bool timesRead = m_Times.UnpackInts(times.data());
    // The times decide the key count, so if they cannot be read the curve comes out empty.
    const int count = timesRead ? int(times.size()) : 0;
    dynamic_array<Quaternionf> values(m_Values.GetItemCount(), kMemTempAlloc);
    if (!m_Values.UnpackQuaternions(values.data()))
        values.clear();
    dynamic_array<float> slopes(m_Slopes.GetItemCount(), kMemTempAlloc);
    if (!m_Slopes.UnpackFloats(slopes.data(), 1, 4))
        slopes.clear();
    // The item count alone tells the two slope layouts apart.
    const bool separateOut = slopes.size() == size_t(count) * 8;

    AnimationCurveQuat::KeyframeContainer& keys = curve.GetKeys();
    keys.resize_uninitialized(size_t(count));
    uint64_t sum = 0;
    const float third = 1.0f / 3.0f;
    for (int i = 0; i < count; ++i)
    {
        KeyframeQuat& key = keys[i];
        // Summed as an integer and scaled afterwards, so a long curve gathers no rounding error
        // from key to key.
        sum += times[i];
        key.time = float(double(sum) * 0.01);
        key.value = size_t(i) < values.size() ? values[i] : Quaternionf::identity();
        for (int c = 0; c < 4; ++c)
        {
            const size_t in = size_t(i) * 4 + c;
            const size_t outSlope = separateOut ? size_t(count + i) * 4 + c : in;
            key.inSlope[c] = in < slopes.size() ? slopes[in] : 0.0f;
            key.outSlope[c] = outSlope < slopes.size() ? slopes[outSlope] : 0.0f;
        }
        key.weightedMode = 0;
        key.inWeight = Quaternionf(third, third, third, third);
        key.outWeight = Quaternionf(third, third, third, third);
    }
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    curve.InvalidateCache();
    out.path = m_Path;
}
