/*
 * Evaluates keyframe curves of floats, vectors and quaternions, and edits their keys. Evaluation
 * maps the time into the key range, finds the two keys around it and turns their segment into
 * cubic coefficients, which a cache reuses while later times stay inside its interval. Weighted
 * segments and ping-pong times bypass the cache and are computed directly. The searches rely on
 * keys in ascending time order. The const evaluation methods write the curve's own caches unless
 * the caller passes one, and edits to keys or infinity codes must invalidate them.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <limits>

namespace
{
// As a slope this marks a stepped segment, which holds its left value until the next key.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Component access shared by the three value types. A quaternion steps as a whole: one infinite slope
// component holds all four components.
template <typename T> struct CurveValue;

// The index is ignored here, so loops over kCount also serve plain floats.
template <> struct CurveValue<float>
{
    static constexpr int kCount = 1;
    static constexpr bool kStepsWhole = false;
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
    static float Splat(float f) { return f; }
};

template <> struct CurveValue<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr bool kStepsWhole = false;
    static float& At(Vector3f& v, int i) { return v[i]; }
    static float At(const Vector3f& v, int i) { return v[i]; }
    static Vector3f Splat(float f) { return Vector3f(f, f, f); }
};

template <> struct CurveValue<Quaternionf>
{
    static constexpr int kCount = 4;
    static constexpr bool kStepsWhole = true;
    static float& At(Quaternionf& v, int i) { return v[i]; }
    static float At(const Quaternionf& v, int i) { return v[i]; }
    static Quaternionf Splat(float f) { return Quaternionf(f, f, f, f); }
};

// Only positive infinity counts as a step; negative infinity does not match.
template <typename T> bool AnyComponentIsPositiveInfinity(const T& v)
{
    for (int i = 0; i < CurveValue<T>::kCount; ++i)
    {
        if (CurveValue<T>::At(v, i) == kInfinity)
            return true;
    }
    return false;
}

// Only the two sides facing the segment matter: the left key's in flag belongs to the segment
// before it.
template <typename T> bool IsWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    return (lhs.weightedMode & kOutWeighted) || (rhs.weightedMode & kInWeighted);
}

// The slopes a and b must already be multiplied by the segment length. The ends are exact: s = 0
// gives p0 and s = 1 gives p1. With p0 = 0, p1 = 1 and flat slopes, s = 0.5 gives 0.75 - 0.25 =
// 0.5.
float HermiteInterpolate(float s, float p0, float a, float p1, float b)
{
    const float s2 = s * s, s3 = s * s2;
    return p1 * (3.0f * s2 - 2.0f * s3) + b * (s3 - s2) + a * (s + s3 - 2.0f * s2) +
           p0 * (2.0f * s3 - 3.0f * s2 + 1.0f);
}

// Sign-restoring cube root: the logarithm in single precision, division and exponential in double.
float CubeRoot(float v)
{
    // Zero needs no case of its own: its logarithm is minus infinity, and the exponential turns
    // that back into 0.
    const double l = static_cast<double>(std::log(std::fabs(v)));
    const float r = static_cast<float>(std::exp(l / 3.0));
    return v < 0.0f ? -r : r;
}

// NaN fails both comparisons, so a root that could not be computed is rejected like one out of
// range.
bool InUnitRange(float u)
{
    return u >= 0.0f && u <= 1.0f;
}
} // namespace

int CurveInfinityToWrapMode(int code)
{
    switch (code)
    {
    case kCurvePingPong:
        return kWrapPingPong;
    case kCurveRepeat:
        return kWrapLoop;
    case kCurveDefault:
        return kWrapDefault;
    default:
        return kWrapClampForever;
    }
}

// Not a full inverse of CurveInfinityToWrapMode: a mode that plays once becomes clamp here and
// comes back as clamp forever.
int WrapModeToCurveInfinity(int wrapMode)
{
    switch (wrapMode)
    {
    case kWrapDefault:
        return kCurveDefault;
    case kWrapLoop:
        return kCurveRepeat;
    case kWrapPingPong:
        return kCurvePingPong;
    default: // once, clamp forever, 3 and anything else
        return kCurveClamp;
    }
}

// Finds u where the Bezier curve with time controls 0, a, b, 1 reaches time s, that is A*u^3 +
// B*u^2 + C*u = s. With a = 1/3 and b = 2/3, A and B vanish and C is 1, so u is simply s.
float SolveBezierParameter(float s, float a, float b)
{
    const float C = 3.0f * a;
    const float A = 3.0f * a - 3.0f * b + 1.0f;
    const float B = 3.0f * b - 6.0f * a;
    const float epsilon = 0.001f;

    // Dividing by a tiny leading coefficient would ruin the result, so the equation drops to a
    // lower degree instead.
    if (std::fabs(A) > epsilon)
    {
        // Shifting u by e removes the squared term. The sign of D then tells one real root
        // (positive) from three (negative).
        const float e = -B / (3.0f * A);
        const float q = e * e * e + (C * B + 3.0f * A * s) / (6.0f * A * A);
        const float p = C / (3.0f * A) - e * e;
        const float D = q * q + p * p * p;
        // Written as a negation so that a NaN also comes here; its root is NaN too, fails the
        // range test and reaches the fallback at the end.
        if (!(D < 0.0f))
        {
            const float r = std::sqrt(D);
            const float u = e + CubeRoot(q + r) + CubeRoot(q - r);
            if (InUnitRange(u))
                return u;
        }
        else
        {
            // Three real roots, found by angle and spaced a third of a turn apart. The first one
            // inside 0 to 1 is taken.
            const float phi = std::atan2(std::sqrt(-D), q);
            const float R = CubeRoot(std::sqrt(q * q - D));
            const float candidates[3] = {e + 2.0f * R * std::cos(phi / 3.0f),
                                         e + 2.0f * R * std::cos(phi / 3.0f + 2.0943952f),
                                         e + 2.0f * R * std::cos(phi / 3.0f - 2.0943952f)};
            for (float u : candidates)
            {
                if (InUnitRange(u))
                    return u;
            }
        }
    }
    else if (std::fabs(B) > epsilon)
    {
        // A negative value under the root gives NaN, and both candidates are then rejected.
        const float d = std::sqrt(C * C + 4.0f * B * s);
        const float candidates[2] = {(-C - d) / (2.0f * B), (d - C) / (2.0f * B)};
        for (float u : candidates)
        {
            if (InUnitRange(u))
                return u;
        }
    }
    else if (std::fabs(C) > epsilon)
        return s / C;
    else
        return 0.0f;

    // Rounding can push a root just outside 0 to 1, so the nearer end is used: s = 0.9999 gives 1.
    return s < 0.5f ? 0.0f : 1.0f;
}

// Weights are fractions of the segment length, each measured from its own key, so w1 = 0.25 puts
// the right control at 0.75. The slopes must already be scaled by the segment length.
float BezierInterpolate(float s, float p0, float m0, float w0, float p1, float m1, float w1)
{
    const float u = SolveBezierParameter(s, w0, 1.0f - w1);
    const float v = 1.0f - u;
    return v * v * v * p0 + 3.0f * u * v * v * (p0 + m0 * w0) + 3.0f * u * u * v * (p1 - m1 * w1) + u * u * u * p1;
}

template <typename T> T EvaluateSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    using V = CurveValue<T>;
    // A quaternion mixed from held and moving components would not be a meaningful rotation, so
    // one infinite slope holds the whole value.
    if (V::kStepsWhole && (AnyComponentIsPositiveInfinity(lhs.outSlope) || AnyComponentIsPositiveInfinity(rhs.inSlope)))
        return lhs.value;

    const bool weighted = IsWeightedSegment(lhs, rhs);
    const float dx = rhs.time - lhs.time;
    T result = lhs.value;
    for (int i = 0; i < V::kCount; ++i)
    {
        const float p0 = V::At(lhs.value, i), p1 = V::At(rhs.value, i);
        const float m0 = V::At(lhs.outSlope, i), m1 = V::At(rhs.inSlope, i);
        float& out = V::At(result, i);
        // Floats and vectors step per component: one axis may hold while the others still move.
        if (m0 == kInfinity || m1 == kInfinity)
            out = p0;
        else if (weighted)
        {
            if (dx == 0.0f)
                out = p0;
            else
            {
                // A side without its flag uses one third whatever weight it stores. With one third
                // on both sides the curve equals the unweighted one.
                const float w0 = (lhs.weightedMode & kOutWeighted) ? V::At(lhs.outWeight, i) : kOneThird;
                const float w1 = (rhs.weightedMode & kInWeighted) ? V::At(rhs.inWeight, i) : kOneThird;
                out = BezierInterpolate((t - lhs.time) / dx, p0, dx * m0, w0, p1, dx * m1, w1);
            }
        }
        else if (dx == 0.0f)
            out = HermiteInterpolate(0.0f, p0, 0.0f, p1, 0.0f);
        else
            out = HermiteInterpolate((t - lhs.time) / dx, p0, m0 * dx, p1, m1 * dx);
    }
    return result;
}

template <typename T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(CurveValue<T>::Splat(0.0f)), outSlope(CurveValue<T>::Splat(0.0f)),
      weightedMode(kNotWeighted), inWeight(CurveValue<T>::Splat(kOneThird)), outWeight(CurveValue<T>::Splat(kOneThird))
{
}

// The start lies above the end, so no time falls inside the interval and the next evaluation has
// to refill the cache. Index 0 remains usable as a search hint.
template <typename T> void AnimationCurveTpl<T>::Cache::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = -kInfinity;
    cubic = quadratic = linear = constant = CurveValue<T>::Splat(0.0f);
}

template <typename T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kCurveClamp), m_PostInfinity(kCurveClamp), m_RotationOrder(kDefaultRotationOrder)
{
}

// Reaches only the curve's own two caches. A cache held by a caller keeps answering from its old
// interval until the caller invalidates it.
template <typename T> void AnimationCurveTpl<T>::InvalidateCache() const
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template <typename T> void AnimationCurveTpl<T>::SetPreInfinity(int code)
{
    m_PreInfinity = code;
    InvalidateCache();
}

template <typename T> void AnimationCurveTpl<T>::SetPostInfinity(int code)
{
    // A clamped end is cached up to infinity, so without the invalidation it would go on answering
    // after a change to repeat.
    m_PostInfinity = code;
    InvalidateCache();
}

// Tries the hinted segment and up to two neighbours in the direction of t before a binary search,
// as successive times tend to lie close together. At the time of the last key, left and right are
// both that key.
template <typename T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const
{
    const int n = GetKeyCount();
    const Keyframe* keys = m_Curve.data();
    const int h = cache.index;
    // A caller's cache may outlive edits of the curve; its index is only a hint and must address a key.
    if (h >= 0 && h < n)
    {
        if (keys[h].time < t)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (h + i + 1 < n && t < keys[h + i + 1].time)
                {
                    left = h + i;
                    right = std::min(left + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                if (h - i >= 0 && keys[h - i].time <= t)
                {
                    left = h - i;
                    right = std::min(left + 1, n - 1);
                    return;
                }
            }
        }
    }
    // Finds the first key later than t, and the key before it is the left one. For keys at 0, 1
    // and 2, t = 1 gives left 1 and right 2.
    const Keyframe* upper =
        std::upper_bound(keys, keys + n, t, [](float time, const Keyframe& key) { return time < key.time; });
    const int k = static_cast<int>(upper - keys);
    // A time before the first key (rounding of the repeat wrap) samples the first segment rather than
    // reading before the keys.
    left = std::max(k - 1, 0);
    right = std::min(k, n - 1);
}

template <typename T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const
{
    using V = CurveValue<T>;
    const Keyframe& l = m_Curve[left];
    const Keyframe& r = m_Curve[right];
    cache.index = left;
    // The interval is stored in the caller's time, so a repeated cycle is matched without wrapping
    // t again.
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // Keeps the divisions finite when both indices name the same key.
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float inv = 1.0f / (dx * dx);
    for (int i = 0; i < V::kCount; ++i)
    {
        const float p0 = V::At(l.value, i);
        const float dy = V::At(r.value, i) - p0;
        const float m0 = V::At(l.outSlope, i);
        const float m1 = V::At(r.inSlope, i);
        // Infinite slopes would turn the coefficients into NaN, so a stepped component keeps only
        // its constant.
        const bool stepped = !V::kStepsWhole && (m0 == kInfinity || m1 == kInfinity);
        // Coefficients of the Hermite cubic in time since the left key. For dx = 2, dy = 4 and
        // flat slopes, cubic is -1 and quadratic 3, which gives -8 + 12 = 4 at the right key.
        V::At(cache.cubic, i) = stepped ? 0.0f : inv * (m0 * dx + dx * m1 - dy - dy) / dx;
        V::At(cache.quadratic, i) = stepped ? 0.0f : inv * (dy + 2.0f * dy - m0 * dx - m0 * dx - dx * m1);
        V::At(cache.linear, i) = stepped ? 0.0f : m0;
        V::At(cache.constant, i) = p0;
    }
    // For quaternions the loop ran with the infinite slopes, and its coefficients are replaced
    // here.
    if (V::kStepsWhole && (AnyComponentIsPositiveInfinity(l.outSlope) || AnyComponentIsPositiveInfinity(r.inSlope)))
    {
        cache.cubic = cache.quadratic = cache.linear = V::Splat(0.0f);
        cache.constant = l.value;
    }
}

template <typename T> float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float begin = m_Curve[0].time;
    const float end = m_Curve[GetKeyCount() - 1].time;
    const float length = end - begin;

    auto wrap = [&](int code, float clampTo)
    {
        if (code == kCurveClamp)
            return clampTo;
        const float x = t - begin;
        // With keys from 1 to 3, t = 8 lies 7 past the start; three whole lengths are dropped,
        // which leaves 1 and gives 2.
        if (code != kCurvePingPong)
            return begin + (x - length * std::floor(x / length));
        // Folds time over two lengths so that every other pass runs backwards. With keys from 0 to
        // 10, t = 13 gives 13 - 0 - 10 = 3, then 10 - 3 = 7.
        const float pingPong = x - 2.0f * length * std::floor(x / (2.0f * length)) - length;
        return begin + (length - std::fabs(pingPong));
    };
    if (t < begin)
        return wrap(m_PreInfinity, begin);
    if (t > end)
        return wrap(m_PostInfinity, end);
    return t;
}

// Takes the unwrapped time and wraps it itself. It reads m_Cache only for the search hint and
// writes no cache.
template <typename T> T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return CurveValue<T>::Splat(0.0f);
    if (n == 1)
        return m_Curve[0].value;
    const float w = WrapTime(t);
    int left, right;
    FindIndexForSampling(m_Cache, w, left, right);
    return EvaluateSegment(m_Curve[left], m_Curve[right], w);
}

template <typename T> T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache ? *cache : m_Cache;
    // An empty curve may reach this test, because an invalidated interval matches no time.
    if (c.time <= t && t < c.timeEnd)
        return c.Evaluate(t);
    if (n == 0)
        return CurveValue<T>::Splat(0.0f);

    const float begin = m_Curve[0].time;
    const float end = m_Curve[n - 1].time;
    // AddKey can store an infinite time, and the wrap arithmetic below would then yield NaN.
    if (IsInfiniteOrNaN(begin) || IsInfiniteOrNaN(end))
        return CurveValue<T>::Splat(0.0f);

    auto repeat = [begin, end](float time)
    { return begin + ((time - begin) - (end - begin) * std::floor((time - begin) / (end - begin))); };
    // Outside the keys with clamp: a constant over the whole side.
    auto holdConstant = [&c, t](float from, float to, const T& value)
    {
        c.time = from;
        c.timeEnd = to;
        c.cubic = c.quadratic = c.linear = CurveValue<T>::Splat(0.0f);
        c.constant = value;
        return c.Evaluate(t);
    };

    float sampleTime = t;
    float offset = 0.0f;
    // Only clamp and repeat can be cached outside the keys. A ping-pong pass may run backwards,
    // which a segment merely shifted in time cannot express.
    if (t >= end)
    {
        if (m_PostInfinity == kCurveRepeat)
        {
            // With keys from 1 to 3, t = 8 samples at 2 and the offset is 6, so the cached
            // interval is the segment's own moved 6 later. The clamping catches results that
            // rounding puts outside the keys.
            sampleTime = std::min(std::max(repeat(t), begin), end);
            offset = t - sampleTime;
        }
        else if (m_PostInfinity == kCurveClamp)
            return holdConstant(end, kInfinity, m_Curve[n - 1].value);
        else
            return EvaluateWithoutCache(t);
    }
    else if (t < begin)
    {
        if (m_PreInfinity == kCurveRepeat)
        {
            sampleTime = repeat(t);
            offset = t - sampleTime;
        }
        else if (m_PreInfinity == kCurveClamp)
            return holdConstant(t - 1000.0f, begin, m_Curve[0].value);
        else
            return EvaluateWithoutCache(t);
    }

    int left, right;
    FindIndexForSampling(c, sampleTime, left, right);
    // A weighted segment is not a cubic in time, so it has no coefficients to cache. The original
    // t is passed on, as the callee does its own wrapping.
    if (IsWeightedSegment(m_Curve[left], m_Curve[right]))
        return EvaluateWithoutCache(t);
    CalculateCacheData(c, left, right, offset);
    return c.Evaluate(t);
}

// Holds the end values whatever the infinity codes say. It has a cache of its own because Evaluate
// may have stored a repeated cycle for the same times.
template <typename T> T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* cache) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return CurveValue<T>::Splat(0.0f);
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache ? *cache : m_ClampCache;
    if (c.time <= t && t < c.timeEnd)
        return c.Evaluate(t);

    const Keyframe& first = m_Curve[0];
    const Keyframe& last = m_Curve[n - 1];
    if (t > last.time)
    {
        c.time = last.time;
        c.timeEnd = kInfinity;
        c.cubic = c.quadratic = c.linear = CurveValue<T>::Splat(0.0f);
        c.constant = last.value;
    }
    else if (t < first.time)
    {
        c.time = t - 1000.0f;
        c.timeEnd = first.time;
        c.cubic = c.quadratic = c.linear = CurveValue<T>::Splat(0.0f);
        c.constant = first.value;
    }
    else
    {
        int left, right;
        FindIndexForSampling(c, t, left, right);
        // Here t lies within the keys, so the wrapping in EvaluateWithoutCache leaves it
        // unchanged.
        if (IsWeightedSegment(m_Curve[left], m_Curve[right]))
            return EvaluateWithoutCache(t);
        CalculateCacheData(c, left, right, 0.0f);
    }
    return c.Evaluate(t);
}

// Inserts in time order and returns the new index, or -1 when a key already has that time. With
// keys at 0, 1 and 2, adding 1.5 returns 2 and adding 1 returns -1.
template <typename T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* keys = m_Curve.data();
    const int n = GetKeyCount();
    const Keyframe* found =
        std::lower_bound(keys, keys + n, key, [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // The search may end past the last key, so the index is tested before found is read.
    const int index = static_cast<int>(found - keys);
    // Equal, or unordered because the new time is NaN.
    if (index < n && !(key.time < found->time))
        return -1;
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

// Keeps the order it is given; nothing here sorts, so the keys must come in ascending time.
template <typename T> void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.assign(first, last);
    RemoveInvalidKeys();
    InvalidateCache();
}

// Checks only time and value, since an infinite slope is a valid step. Leaves the caches alone, so
// the caller has to invalidate them afterwards.
template <typename T> void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    auto invalid = [](const Keyframe& key)
    {
        if (IsInfiniteOrNaN(key.time))
            return true;
        for (int i = 0; i < CurveValue<T>::kCount; ++i)
        {
            if (IsInfiniteOrNaN(CurveValue<T>::At(key.value, i)))
                return true;
        }
        return false;
    };
    const auto kept = std::remove_if(m_Curve.begin(), m_Curve.end(), invalid);
    m_Curve.erase(kept, m_Curve.end());
}

template <typename T> void AnimationCurveTpl<T>::EraseKeys(iterator first, iterator last)
{
    m_Curve.erase(first, last);
    InvalidateCache();
}

// Slopes are value per time and so shrink as time stretches: factor 2 turns slope 3 into 1.5.
// Weights are fractions of a segment and stay. The factor must be positive to keep the keys in
// order.
template <typename T> void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        for (int i = 0; i < CurveValue<T>::kCount; ++i)
        {
            CurveValue<T>::At(key.inSlope, i) /= factor;
            CurveValue<T>::At(key.outSlope, i) /= factor;
        }
    }
    InvalidateCache();
}

template <typename T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // An inverted range, so merging it with another by minimum and maximum leaves the other
    // unchanged.
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve[GetKeyCount() - 1].time};
}

template <typename T> bool AnimationCurveTpl<T>::operator==(const AnimationCurveTpl& other) const
{
    // The counts must match before std::equal runs, as it is given no end for the second range.
    // The caches take no part in equality.
    if (GetKeyCount() != other.GetKeyCount() || m_PreInfinity != other.m_PreInfinity ||
        m_PostInfinity != other.m_PostInfinity || m_RotationOrder != other.m_RotationOrder)
        return false;
    return std::equal(m_Curve.begin(), m_Curve.end(), other.m_Curve.begin());
}

// The template bodies live in this source file, so a further value type needs its own CurveValue
// and its own instantiations here.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
template float EvaluateSegment(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template Vector3f EvaluateSegment(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template Quaternionf EvaluateSegment(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
