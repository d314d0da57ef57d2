/*
 * Turns animation curves into cubic segments whose value, integral and double integral can be
 * evaluated directly. Each segment stores its coefficients from cubic to constant, in time
 * measured from its own start. The compact form has two segments around a split time, while the
 * segmented form keeps a list of end times with accumulated offsets. Call BuildFrom first, then at
 * most one of Integrate and DoubleIntegrate, since both rescale the coefficients in place; only
 * the evaluator and range finder matching that state give meaningful results.
 */
#include "Runtime/Math/PolynomialCurve.h"

#include "Runtime/Math/AnimationCurveUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
// Integrating a*u^3 + b*u^2 + c*u + d divides the coefficients by 4, 3, 2 and 1. The raised power
// of u is not stored; Integrated multiplies it back in.
constexpr float kIntegrateScale[4] = {1.0f / 4, 1.0f / 3, 1.0f / 2, 1.0f};
// Two integrations divide by 4*5, 3*4, 2*3 and 1*2, and DoubleIntegrated supplies the missing u^2.
constexpr float kDoubleIntegrateScale[4] = {1.0f / 20, 1.0f / 12, 1.0f / 6, 1.0f / 2};

void MultiplyCoefficients(float* c, const float* scale)
{
    for (int i = 0; i < 4; ++i)
        c[i] *= scale[i];
}

void SetConstant(float* c, float value)
{
    c[0] = c[1] = c[2] = 0.0f;
    c[3] = value;
}

void CopyCacheCoefficients(const AnimationCurve& curve, int left, int right, float* c)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, left, right, 0.0f);
    c[0] = cache.cubic;
    c[1] = cache.quadratic;
    c[2] = cache.linear;
    c[3] = cache.constant;
}

float Polynomial(const float* c, float u)
{
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

// Integrated coefficients: u * (d + u * (c + u * (b + u * a))).
float Integrated(const float* c, float u)
{
    return u * (c[3] + u * (c[2] + u * (c[1] + u * c[0])));
}

// Double-integrated coefficients: u^2 * (d + u * (c + u * (b + u * a))).
float DoubleIntegrated(const float* c, float u)
{
    return u * u * (c[3] + u * (c[2] + u * (c[1] + u * c[0])));
}

std::pair<float, float> Widen(std::pair<float, float> range, float v)
{
    return {std::min(range.first, v), std::max(range.second, v)};
}

// Extrema of an integral over [start, end): the roots of its derivative inside, then the end.
template <typename EvaluateIntegral>
std::pair<float, float> WidenBySegment(std::pair<float, float> range, const float* integrated, float start, float end,
                                       EvaluateIntegral integral)
{
    // The factors 4, 3 and 2 undo kIntegrateScale, so the cubic solved here is the curve itself:
    // its integral can only turn where the curve is zero.
    float roots[3];
    const int count =
        SolveCubicRoots(4.0 * integrated[0], 3.0 * integrated[1], 2.0 * integrated[2], integrated[3], roots);
    for (int i = 0; i < count; ++i)
    {
        const float t = start + roots[i];
        // Roots are local to the segment and may lie outside it, where another segment defines the
        // curve. The end is left out because it is evaluated below; the start is covered by the
        // previous segment's end or, at time 0, by the initial range.
        if (start <= t && t < end)
            range = Widen(range, integral(t));
    }
    return Widen(range, integral(end));
}

// The double integral sampled at 0.05, 0.10, ..., 1.00, four times at once.
template <typename EvaluateIntegral> std::pair<float, float> SampleDoubleIntegral(EvaluateIntegral integral)
{
    // Zero is the double integral at time 0, which the samples do not include.
    std::pair<float, float> range(0.0f, 0.0f);
    float times[4] = {0.05f, 0.10f, 0.15f, 0.20f};
    for (int step = 0; step < 5; ++step)
    {
        float values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = integral(times[i]);
        range = MergeMinMax4(range, values);
        for (float& t : times)
            t += 0.2f;
    }
    return range;
}

double CubeRootDouble(double v)
{
    // pow of a negative base with a fractional exponent is NaN, so the sign is taken off and put
    // back: -8 gives -2.
    const double r = std::pow(std::fabs(v), 1.0 / 3.0);
    return v < 0.0 ? -r : r;
}
} // namespace

std::pair<float, float> MergeMinMax4(std::pair<float, float> range, const float values[4])
{
    for (int i = 0; i < 4; ++i)
        range = Widen(range, values[i]);
    return range;
}

// Real roots of a*x^3 + b*x^2 + c*x + d. Returns how many entries of roots were written, from 0 to
// 3; the others stay untouched, and the order is not sorted. A nearly zero leading coefficient
// drops to the quadratic, then to the linear case, and a constant reports no root.
int SolveCubicRoots(double a, double b, double c, double d, float roots[3])
{
    if (std::fabs(a) >= static_cast<double>(0.0001f))
    {
        // Substituting x = y - f turns the equation into y^3 + 3*g*y + 2*q = 0. A positive disc
        // means a single real root, found by Cardano's formula; otherwise all roots are real and
        // the cosine form finds them.
        const double f = b / a / 3.0;
        const double g = (c / a) / 3.0 - f * f;
        const double h = g * g * g;
        const double q = (d / a) / 2.0 + (f * f * f - (c / a) * f / 2.0);
        const double disc = h + q * q;
        double root;
        if (disc > 0.0)
        {
            const double u = CubeRootDouble(std::sqrt(disc) - q);
            root = u - f - g / u;
        }
        else
        {
            const double r = std::sqrt(-h);
            const double phi = std::acos(-q / r);
            double R = CubeRootDouble(r);
            // R holds sqrt(-g) here, so subtracting g / R doubles it to the amplitude 2 *
            // sqrt(-g). The largest of the three candidates is kept.
            R = R - g / R;
            root = std::max({R * std::cos(phi / 3.0) - f, R * std::cos((phi + 6.2831854820251465) / 3.0) - f,
                             R * std::cos((phi + 12.566370964050293) / 3.0) - f});
        }
        roots[0] = static_cast<float>(root);

        // Deflate to the remaining quadratic, in float.
        const float fa = static_cast<float>(a), fb = static_cast<float>(b), fc = static_cast<float>(c);
        const float fr = roots[0];
        // Dividing by (x - fr) leaves A*x^2 + B*x + C. For x^3 - 7x + 6 the root found first is 2,
        // so A = 1, B = 2, C = -3, D = 16, and the other roots are 1 and -3.
        const float A = fa, B = fr * fa + fb, C = fr * fb + fc + fr * fa * fr;
        if (std::fabs(A) < 0.00001f)
        {
            if (std::fabs(B) > 0.00001f)
            {
                roots[1] = -C / B;
                return 2;
            }
            return 1;
        }
        const float D = B * B - 4.0f * A * C;
        if (D < 0.0f)
            return 1;
        roots[1] = (std::sqrt(D) - B) / (2.0f * A);
        roots[2] = (-std::sqrt(D) - B) / (2.0f * A);
        return 3;
    }

    const float fb = static_cast<float>(b), fc = static_cast<float>(c), fd = static_cast<float>(d);
    // Linear case: c = 2 and d = -1 give the root 0.5.
    if (std::fabs(fb) < 0.00001f)
    {
        if (std::fabs(fc) > 0.00001f)
        {
            roots[0] = -fd / fc;
            return 1;
        }
        return 0;
    }
    const float D = fc * fc - 4.0f * fb * fd;
    if (D < 0.0f)
        return 0;
    roots[0] = (std::sqrt(D) - fc) / (2.0f * fb);
    roots[1] = (-std::sqrt(D) - fc) / (2.0f * fb);
    return 2;
}

// Two segments can hold three keys at most, and there is no room for a constant stretch before the
// first key or after the last, so the keys must span 0 to 1 within 0.0001. With one key or none
// the curve is constant and key times do not matter.
bool CompactPolynomialCurve::IsSupported(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3 || HasWeightedKeys(curve))
        return false;
    if (n <= 1)
        return true;
    return std::fabs(curve.GetKey(0).time) <= 0.0001f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 0.0001f;
}

bool CompactPolynomialCurve::BuildFrom(const AnimationCurve& curve, float scale)
{
    if (!IsSupported(curve))
        return false;
    // These defaults are the whole result for a curve without keys: zero everywhere.
    split = 1.0f;
    integralAtSplit = 0.0f;
    std::memset(segments, 0, sizeof(segments));

    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        SetConstant(segments[0], curve.GetKey(0).value * scale);
        SetConstant(segments[1], curve.GetKey(0).value * scale);
        return true;
    }
    float candidates[2];
    for (int i = 0; i < 2; ++i)
    {
        if (i + 1 < n)
        {
            CopyCacheCoefficients(curve, i, i + 1, segments[i]);
            candidates[i] = curve.GetKey(i).time;
        }
        else
        {
            // Two keys have only one interval, so segment 1 is filled with a copy and the split
            // goes to 1. Copying before the scaling loop lets both segments be scaled exactly
            // once.
            std::memcpy(segments[i], segments[i - 1], sizeof(segments[i]));
            candidates[i] = 1.0f;
        }
    }
    split = candidates[1];
    for (float* s : segments)
    {
        for (int k = 0; k < 4; ++k)
            s[k] *= scale;
    }
    return true;
}

// Call once after BuildFrom; a second call would scale again. No offset is stored, because
// EvaluateIntegrated recomputes the first segment's full area.
void CompactPolynomialCurve::Integrate()
{
    MultiplyCoefficients(segments[0], kIntegrateScale);
    MultiplyCoefficients(segments[1], kIntegrateScale);
}

void CompactPolynomialCurve::DoubleIntegrate()
{
    const float* c = segments[0];
    const float s = split;
    // The single integral at the split, with the divisors written out because the coefficients are
    // still unscaled. It has to be taken before the two scalings below. A constant 2 up to split
    // 0.5 gives 1.
    integralAtSplit = s * (c[3] + s * (c[2] / 2.0f + s * (c[1] / 3.0f + s * c[0] / 4.0f)));
    MultiplyCoefficients(segments[0], kDoubleIntegrateScale);
    MultiplyCoefficients(segments[1], kDoubleIntegrateScale);
}

float CompactPolynomialCurve::Evaluate(float t) const
{
    return t < split ? Polynomial(segments[0], t) : Polynomial(segments[1], t - split);
}

float CompactPolynomialCurve::EvaluateIntegrated(float t) const
{
    // Clamping replaces a branch: before the split the second term is 0, and after it the first
    // term stays at the full area of segment 0. With a constant 2 and split 0.5, t = 0.75 gives 1
    // + 0.5 = 1.5.
    return Integrated(segments[0], std::min(t, split)) + Integrated(segments[1], std::max(t - split, 0.0f));
}

float CompactPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float after = std::max(t - split, 0.0f);
    // The single integral reached at the split keeps adding linearly afterwards. For a constant 2
    // with split 0.5, t = 1 gives 0.25 + 0.25 + 1 * 0.5 = 1, which is t^2.
    return DoubleIntegrated(segments[0], std::min(t, split)) + DoubleIntegrated(segments[1], after) +
           integralAtSplit * after;
}

// Requires Integrate to have run. The range covers times 0 to 1 and contains 0, the integral's
// starting value.
std::pair<float, float> CompactPolynomialCurve::FindMinMaxIntegrated() const
{
    auto integral = [this](float t) { return EvaluateIntegrated(t); };
    std::pair<float, float> range(0.0f, 0.0f);
    range = WidenBySegment(range, segments[0], 0.0f, split, integral);
    return WidenBySegment(range, segments[1], split, 1.0f, integral);
}

std::pair<float, float> CompactPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegral([this](float t) { return EvaluateDoubleIntegrated(t); });
}

// Returns kSupported or the first reason for refusal. BuildFrom checks only the segment count
// itself, so looping curves have to be caught here.
int SegmentedPolynomialCurve::CheckSupported(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return kSupported;
    auto loops = [](int code)
    {
        const int mode = CurveInfinityToWrapMode(code);
        return mode == kWrapLoop || mode == kWrapPingPong;
    };
    // Gaps before the first key or after the last become constant segments, which can stand for a
    // held value but not for a repeating one. A looping mode therefore matters only on a side that
    // has a gap.
    const bool leadIn = curve.GetKey(0).time != 0.0f;
    const bool leadOut = curve.GetKey(n - 1).time != 1.0f;
    if (leadIn && loops(curve.GetPreInfinity()))
        return kPreWrapLoops;
    if (leadOut && loops(curve.GetPostInfinity()))
        return kPostWrapLoops;
    // Three keys from 0.2 to 0.8 need 2 + 1 + 1 = 4 segments.
    if (n - 1 + int(leadIn) + int(leadOut) > kMaxSegments)
        return kTooManySegments;
    return kSupported;
}

bool SegmentedPolynomialCurve::BuildFrom(const AnimationCurve& curve, float scale)
{
    // Clears every member bytewise, so the class has to stay plain data, without virtual functions
    // or owning members.
    std::memset(this, 0, sizeof(*this));
    segmentCount = 1;
    endTimes[0] = 1.01f;

    const int n = curve.GetKeyCount();
    if (n == 0)
    {
        // A curve without keys becomes the constant scale here, while the compact form becomes 0.
        SetConstant(segments[0], scale);
        return true;
    }
    if (n == 1)
    {
        SetConstant(segments[0], curve.GetKey(0).value * scale);
        return true;
    }

    const int lead = curve.GetKey(0).time != 0.0f ? 1 : 0;
    const int leadOut = curve.GetKey(n - 1).time != 1.0f ? 1 : 0;
    // More segments than the form holds would write past its arrays.
    if (n - 1 + lead + leadOut > kMaxSegments)
        return false;

    if (lead)
    {
        // Left unscaled, as the loop at the end scales all segments together. The lead-in moves
        // every key interval up by one index: keys at 0.2 and 1 give a constant segment 0 ending
        // at 0.2 and the interval as segment 1.
        SetConstant(segments[0], curve.GetKey(0).value);
        endTimes[0] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        CopyCacheCoefficients(curve, i, i + 1, segments[lead + i]);
        endTimes[lead + i] = curve.GetKey(i + 1).time;
    }
    segmentCount = n - 1 + lead;
    if (leadOut)
    {
        SetConstant(segments[segmentCount], curve.GetKey(n - 1).value);
        ++segmentCount;
    }
    // A lead-out segment has no end time until this point; otherwise this replaces the last key's
    // time, so the final segment reaches beyond 1.
    endTimes[segmentCount - 1] = 1.01f;
    for (int i = 0; i < segmentCount; ++i)
    {
        for (int k = 0; k < 4; ++k)
            segments[i][k] *= scale;
    }
    return true;
}

// Stores for each segment the area of all segments before it. The divisors are applied here, so
// the coefficients must still be unscaled. A constant 2 up to 0.5 followed by another segment
// gives offsets 0 and 1.
void SegmentedPolynomialCurve::CalculateIntegralOffsets()
{
    float sum = 0.0f, previousEnd = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        integralOffsets[i] = sum;
        const float D = endTimes[i] - previousEnd;
        const float* c = segments[i];
        sum += D * (c[3] + D * (c[2] / 2.0f + D * (c[1] / 3.0f + D * c[0] / 4.0f)));
        previousEnd = endTimes[i];
    }
}

// Needs the opposite state from the single offsets: coefficients already scaled by
// kDoubleIntegrateScale, and integralOffsets filled in.
void SegmentedPolynomialCurve::CalculateDoubleIntegralOffsets()
{
    float sum = 0.0f, previousEnd = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegralOffsets[i] = sum;
        const float D = std::max(endTimes[i] - previousEnd, 0.0f);
        const float* c = segments[i];
        // Growth over one segment is the incoming single integral times its length plus the
        // segment's own double integral. A constant 2 over the first 0.5 contributes 0 + 0.25.
        sum += integralOffsets[i] * D + D * D * (c[3] + D * (c[2] + D * (c[1] + D * c[0])));
        previousEnd = endTimes[i];
    }
}

void SegmentedPolynomialCurve::Integrate()
{
    CalculateIntegralOffsets();
    for (int i = 0; i < segmentCount; ++i)
        MultiplyCoefficients(segments[i], kIntegrateScale);
}

void SegmentedPolynomialCurve::DoubleIntegrate()
{
    // The order is fixed: single offsets from unscaled coefficients, then scaling, then double
    // offsets, which read both.
    CalculateIntegralOffsets();
    for (int i = 0; i < segmentCount; ++i)
        MultiplyCoefficients(segments[i], kDoubleIntegrateScale);
    CalculateDoubleIntegralOffsets();
}

int SegmentedPolynomialCurve::SegmentAt(float t) const
{
    for (int i = 0; i < segmentCount - 1; ++i)
    {
        // A time equal to an end belongs to the earlier segment. With ends 0.5 and 1.01, t = 0.5
        // selects 0 and t = 0.51 selects 1; times past every end fall to the last segment.
        if (endTimes[i] >= t)
            return i;
    }
    return segmentCount - 1;
}

float SegmentedPolynomialCurve::Evaluate(float t) const
{
    const int i = SegmentAt(t);
    return Polynomial(segments[i], t - SegmentStart(i));
}

float SegmentedPolynomialCurve::EvaluateIntegrated(float t) const
{
    const int i = SegmentAt(t);
    return integralOffsets[i] + Integrated(segments[i], t - SegmentStart(i));
}

float SegmentedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = SegmentAt(t);
    const float u = t - SegmentStart(i);
    // Value at the segment's start, plus the slope there times u, plus the segment's own part. For
    // a constant 2 up to 0.5 and then 4, t = 1 gives 0.25 + 1 * 0.5 + 0.5 = 1.25.
    return doubleIntegralOffsets[i] + integralOffsets[i] * u + DoubleIntegrated(segments[i], u);
}

std::pair<float, float> SegmentedPolynomialCurve::FindMinMaxIntegrated() const
{
    auto integral = [this](float t) { return EvaluateIntegrated(t); };
    std::pair<float, float> range(0.0f, 0.0f);
    // Valid only after Integrate, since WidenBySegment recovers the derivative from integrated
    // coefficients.
    for (int i = 0; i < segmentCount; ++i)
        range = WidenBySegment(range, segments[i], SegmentStart(i), endTimes[i], integral);
    return range;
}

std::pair<float, float> SegmentedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    // Valid only after DoubleIntegrate, which prepares both offset arrays read by the evaluator.
    return SampleDoubleIntegral([this](float t) { return EvaluateDoubleIntegrated(t); });
}
