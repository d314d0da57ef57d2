#pragma once
// Keyed curves: sorted keys with time, value, in and out slopes and optional Bezier weights, plus a
// wrap rule before the first and after the last key. Each evaluated segment becomes a cubic kept in a
// small cache, so repeated evaluation inside one segment costs one polynomial; weighted segments are
// evaluated exactly on every call and never cached.
//
// One template serves float (AnimationCurve), Vector3f (AnimationCurveVec3) and Quaternionf
// (AnimationCurveQuat) values; everything holds component-wise unless said otherwise. Evaluation
// writes the cache it uses, so threads sharing a curve must each pass their own cache. Edits are not
// synchronised.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

enum WeightedMode
{
    kNotWeighted = 0,
    kInWeighted = 1,
    kOutWeighted = 2,
    kBothWeighted = 3,
};

// Wrap codes stored in a curve for times outside its keys.
enum CurveInfinity
{
    kCurvePingPong = 0,
    kCurveRepeat = 1,
    kCurveClamp = 2,
    // Stored for the script wrap mode "default": wraps like repeat but always takes the uncached path.
    kCurveDefault = 3,
};

// Script wrap modes: 0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever.
enum WrapMode
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

// The wrap mode scripts see for a stored code; unknown codes read as clamp forever.
int CurveInfinityToWrapMode(int code);
// The code stored for a script wrap mode; once, clamp forever and unknown values store clamp.
int WrapModeToCurveInfinity(int wrapMode);

template <typename T> struct KeyframeTpl
{
    // Serialized as "time", "value", "inSlope", "outSlope", "weightedMode", "inWeight", "outWeight".
    float time;
    T value;
    T inSlope;  // +infinity means stepped: the segment holds its left value
    T outSlope; // +infinity means stepped
    int32_t weightedMode;
    T inWeight; // Bezier weights as fractions of the segment's duration
    T outWeight;

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue);

    bool operator==(const KeyframeTpl& o) const
    {
        return time == o.time && value == o.value && inSlope == o.inSlope && outSlope == o.outSlope &&
               weightedMode == o.weightedMode && inWeight == o.inWeight && outWeight == o.outWeight;
    }
    bool operator!=(const KeyframeTpl& o) const { return !(*this == o); }
};

using Keyframe = KeyframeTpl<float>;
using KeyframeVec3 = KeyframeTpl<Vector3f>;
using KeyframeQuat = KeyframeTpl<Quaternionf>;

template <typename T> class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using KeyframeContainer = dynamic_array<Keyframe>;
    using iterator = typename KeyframeContainer::iterator;
    using const_iterator = typename KeyframeContainer::const_iterator;

    // The cubic of one segment in u = t - time, valid for time <= t < timeEnd.
    struct Cache
    {
        int index; // left key of the cached segment
        float time;
        float timeEnd;
        T cubic, quadratic, linear, constant;

        Cache() { Invalidate(); }
        // No t satisfies the test afterwards (NaN included).
        void Invalidate();
        // Inline, so that a caller's hit in the cache keeps the value in registers.
        T Evaluate(float t) const
        {
            const float u = t - time;
            return ((cubic * u + quadratic) * u + linear) * u + constant;
        }
    };

    // No keys, clamp on both sides, rotation order 4.
    AnimationCurveTpl();

    // Value at time t; uses and updates the given cache, or the curve's own.
    T Evaluate(float t, Cache* cache = nullptr) const;
    // Value at t with the first and last values held outside the keys (wrap codes ignored). Needs at
    // least one key.
    T EvaluateClamp(float t, Cache* cache = nullptr) const;
    // Exact evaluation without touching any cache.
    T EvaluateWithoutCache(float t) const;

    // Inserts the key in time order and returns its index, or -1 when a key with that time exists.
    int AddKey(const Keyframe& key);
    // Replaces the keys by a copy of the range (unsorted), then drops keys with non-finite time or
    // value.
    void Assign(const Keyframe* first, const Keyframe* last);
    void RemoveInvalidKeys();
    void EraseKeys(iterator first, iterator last);
    // Stretches times by factor and divides the slopes by it.
    void ScaleTime(float factor);
    // First and last key times; (+infinity, -infinity) for no keys.
    std::pair<float, float> GetRange() const;
    void InvalidateCache() const;

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // Direct edits must keep the keys sorted and end with InvalidateCache.
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    KeyframeContainer& GetKeys() { return m_Curve; }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int code);
    void SetPostInfinity(int code);
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    bool operator==(const AnimationCurveTpl& other) const;
    bool operator!=(const AnimationCurveTpl& other) const { return !(*this == other); }

    // The segment (left, right) to sample at t, starting the search at the cache's index.
    void FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const;
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;
    // t wrapped into the key range by the curve's wrap codes.
    float WrapTime(float t) const;

    // Serialized as "m_Curve", "m_PreInfinity", "m_PostInfinity" and "m_RotationOrder" (version 2);
    // every read must end with InvalidateCache.
    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// The segment of two keys evaluated at t: Hermite, or Bezier when either side is weighted.
template <typename T> T EvaluateSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);

// Bezier value at normalised time s of the segment p0 -> p1 with scaled slopes and weights.
float BezierInterpolate(float s, float p0, float m0, float w0, float p1, float m1, float w1);

// u in [0, 1] with x(u) = s for the cubic Bezier whose x control values are 0, a, b, 1.
float SolveBezierParameter(float s, float a, float b);
