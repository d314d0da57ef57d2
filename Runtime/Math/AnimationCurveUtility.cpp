/*
 * Edits and measures curves one segment at a time, a segment being two neighbouring keys. Baking
 * replaces weighted segments by straight pieces: it samples the source curve at whole frames,
 * appends the samples as keys and joins neighbours with linear slopes. The value range is widened
 * by solving for the turning points of a segment's cubic. Slope edits go through Components, which
 * exposes a value as consecutive floats.
 */
#include "Runtime/Math/AnimationCurveUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
float* Components(float& v)
{
    return &v;
}
float* Components(Vector3f& v)
{
    return v.GetPtr();
}
float* Components(Quaternionf& v)
{
    return v.GetPtr();
}

// floor(time * rate + 0.5) through truncation: the offset just below one makes truncation act as
// floor for negative values.
int FrameOf(float time, float rate)
{
    // Rounds to the nearest frame: time -0.18 at rate 10 gives x = -1.3, shifted to about -2.3 and
    // truncated to -2.
    float x = time * rate + 0.5f;
    if (x < 0.0f)
        x += -0.99999994f;
    return static_cast<int>(x);
}
} // namespace

// Looks at flags on keys, not at segments: an in weight on the first key counts although no
// segment uses it, so true does not promise that baking finds work.
template <typename T> bool HasWeightedKeys(const AnimationCurveTpl<T>& curve)
{
    if (curve.GetKeyCount() < 2)
        return false;
    for (const auto& key : curve.GetKeys())
    {
        if (key.weightedMode != kNotWeighted)
            return true;
    }
    return false;
}

// k is the left key and must be at most count - 2; just the count itself is checked. Keys (time 1,
// value 2) and (3, 8) get slope -6 / -2 = 3 on the two facing sides.
template <typename T> void SetSegmentTangentLinear(AnimationCurveTpl<T>& curve, int k)
{
    if (curve.GetKeyCount() < 2)
        return;
    auto& a = curve.GetKey(k);
    auto& b = curve.GetKey(k + 1);
    T slope = a.value;
    float* s = Components(slope);
    float* va = Components(a.value);
    float* vb = Components(b.value);
    const int count = static_cast<int>(sizeof(T) / sizeof(float));
    for (int i = 0; i < count; ++i)
        s[i] = (va[i] - vb[i]) / (a.time - b.time);
    a.outSlope = slope;
    b.inSlope = slope;
    curve.InvalidateCache();
}

// The first key's in slope and the last key's out slope belong to no segment and stay as they
// were.
void SetAllTangentsLinear(AnimationCurve& curve)
{
    for (int k = 0; k + 1 < curve.GetKeyCount(); ++k)
        SetSegmentTangentLinear(curve, k);
}

// Appends to out, which must be a different curve from in: a and b refer into in's keys. A false
// result means no key was added.
template <typename T>
bool BakeWeightedSegments(const AnimationCurveTpl<T>& in, AnimationCurveTpl<T>& out, float sampleRate)
{
    using Key = KeyframeTpl<T>;
    const int n = in.GetKeyCount();
    if (n < 2)
        return false;

    auto& keys = out.GetKeys();
    bool baking = false;
    for (int k = 0; k + 1 < n; ++k)
    {
        const Key& a = in.GetKey(k);
        const Key& b = in.GetKey(k + 1);
        const bool weighted = (a.weightedMode & kOutWeighted) || (b.weightedMode & kInWeighted);
        if (!weighted)
        {
            if (baking)
                keys.push_back(b);
            continue;
        }

        // Earlier keys are copied once the first weighted segment turns up; key k itself is left
        // to the push below.
        if (!baking)
        {
            for (int i = 0; i < k; ++i)
                keys.push_back(in.GetKey(i));
        }
        keys.push_back(Key(a.time, a.value));
        const int lastFrame = FrameOf(b.time, sampleRate);
        // Both end frames are skipped, so samples fall strictly between the two keys. From 0 to
        // 0.5 at rate 10, f runs from 1 to 4.
        for (int f = FrameOf(a.time, sampleRate) + 1; f < lastFrame; ++f)
        {
            const float t = static_cast<float>(f) / sampleRate;
            keys.push_back(Key(t, in.Evaluate(t)));
            SetSegmentTangentLinear(out, out.GetKeyCount() - 2);
        }
        keys.push_back(Key(b.time, b.value));
        SetSegmentTangentLinear(out, out.GetKeyCount() - 2);
        baking = true;
    }
    out.InvalidateCache();
    return baking;
}

// The template bodies live in this source file, so a further value type needs its own
// instantiations here and a Components overload.
template bool HasWeightedKeys(const AnimationCurveTpl<float>&);
template bool HasWeightedKeys(const AnimationCurveTpl<Vector3f>&);
template bool HasWeightedKeys(const AnimationCurveTpl<Quaternionf>&);
template void SetSegmentTangentLinear(AnimationCurveTpl<float>&, int);
template void SetSegmentTangentLinear(AnimationCurveTpl<Vector3f>&, int);
template void SetSegmentTangentLinear(AnimationCurveTpl<Quaternionf>&, int);
template bool BakeWeightedSegments(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float);
template bool BakeWeightedSegments(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float);
template bool BakeWeightedSegments(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&, float);

std::pair<float, float> ExtendValueRange(std::pair<float, float> range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return range;
    auto widen = [&range](float v)
    {
        // With the running bound as first argument, a NaN value loses both comparisons and leaves
        // the range unchanged.
        range.first = std::min(range.first, v);
        range.second = std::max(range.second, v);
    };
    widen(curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        // A local cache keeps the curve's own caches untouched; offset 0 makes u count from the
        // left key.
        AnimationCurve::Cache segment;
        curve.CalculateCacheData(segment, i, i + 1, 0.0f);
        const float a = segment.cubic, b = segment.quadratic, c = segment.linear, d = segment.constant;
        auto p = [&](float u) { return ((a * u + b) * u + c) * u + d; };
        const float start = curve.GetKey(i).time, end = curve.GetKey(i + 1).time;
        // Turning points: the roots of 3a u^2 + 2b u + c.
        float roots[2];
        int count = 0;
        // A nearly zero cubic term would blow up the division below, so the derivative is treated
        // as linear. With b = -1, c = 1, d = 0 the root is u = 0.5 and widens the range to 0.25.
        if (std::fabs(3.0f * a) < 1e-5f)
        {
            if (std::fabs(2.0f * b) > 1e-5f)
                roots[count++] = -c / (2.0f * b);
        }
        else
        {
            const float discriminant = (2.0f * b) * (2.0f * b) - 4.0f * (3.0f * a) * c;
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                roots[count++] = (0.5f / (3.0f * a)) * (root - 2.0f * b);
                roots[count++] = (0.5f / (3.0f * a)) * (-root - 2.0f * b);
            }
        }
        for (int k = 0; k < count; ++k)
        {
            if (roots[k] >= 0.0f && start + roots[k] < end)
                widen(p(roots[k]));
        }
        widen(p(end - start));
    }
    return range;
}
