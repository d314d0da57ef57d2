/*
 * Evaluates value, gradient and cellular noise in one to three dimensions with analytic
 * derivatives, curl fields built from those derivatives, and a blend between cell noise and smooth
 * noise. A call picks a lane type from its path argument, and the templates then run the same
 * steps on it: split the scaled coordinate into cell and fraction, hash the cell corners, one
 * corner per lane, and combine them into a Sample. Fractal repeats this per octave and normalises
 * the sum. No mutable state is shared, so results depend on the arguments alone. The corner order
 * set by the hashes must match the offsets and weights used later.
 */
#include "Modules/VFX/Public/VFXExpressionNoiseFunctions.h"

#include "Runtime/Math/Simd/SimdMath.h"

#include <cmath>

// The noise is written once over a four-lane type; SimdLanes runs it on SSE, ScalarLanes lane by lane. Both
// compute the same operations in the same order except the reciprocal square root (a refined estimate against
// an exact one) and the order of the horizontal sums.

namespace
{
namespace vfxnoise
{
// ScalarLanes must offer the same members and free functions with the same lane numbering, because
// the templates below compile against either type.
struct SimdLanes
{
    __m128 v;

    // The setr form puts a in lane 0, so Store writes a, b, c, d back in that order.
    static SimdLanes Set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
    static SimdLanes Splat(float x) { return {_mm_set1_ps(x)}; }
    void Store(float out[4]) const { _mm_storeu_ps(out, v); }
    template <int A, int B, int C, int D> SimdLanes Shuffle() const
    {
        // _MM_SHUFFLE names the highest lane first, hence the reversed arguments: Shuffle<2, 2, 3,
        // 3>() on (a, b, c, d) gives (c, c, d, d).
        return {_mm_shuffle_ps(v, v, _MM_SHUFFLE(D, C, B, A))};
    }
};

inline SimdLanes operator+(SimdLanes a, SimdLanes b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline SimdLanes operator-(SimdLanes a, SimdLanes b)
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline SimdLanes operator*(SimdLanes a, SimdLanes b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline SimdLanes operator/(SimdLanes a, SimdLanes b)
{
    return {_mm_div_ps(a.v, b.v)};
}
// Truncation toward zero, minus one where it lies above p.
inline SimdLanes Floor(SimdLanes p)
{
    // Rounding stays in floating point, so inputs beyond the int32 range work too. For p = -1.5, t
    // is -1, which lies above p, so the result is -2; for p = -2 nothing is subtracted.
    const __m128 t = _mm_round_ps(p.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    return {_mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, p.v), _mm_set1_ps(1.0f)))};
}
inline SimdLanes Nearest(SimdLanes p)
{
    return {_mm_round_ps(p.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)};
}
inline SimdLanes Abs(SimdLanes p)
{
    // -0.0f has only the sign bit set, and andnot clears that bit in each lane.
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), p.v)};
}
inline SimdLanes Sign(SimdLanes p)
{
    // Each comparison mask is ANDed with 1.0f, giving 1 - 0, 0 - 1 or 0 - 0. Zero and NaN fail
    // both comparisons and yield 0.
    const __m128 one = _mm_set1_ps(1.0f);
    return {_mm_sub_ps(_mm_and_ps(_mm_cmpgt_ps(p.v, _mm_setzero_ps()), one),
                       _mm_and_ps(_mm_cmplt_ps(p.v, _mm_setzero_ps()), one))};
}
inline SimdLanes Sqrt(SimdLanes p)
{
    return {_mm_sqrt_ps(p.v)};
}
inline SimdLanes Rsqrt(SimdLanes p)
{
    return {RsqrtRefined(p.v)};
}
inline SimdLanes Clamp01(SimdLanes p)
{
    // The order of the operands matters for NaN: _mm_max_ps returns its second operand then, so
    // NaN becomes 0, as it does through fmax in the scalar version.
    return {_mm_min_ps(_mm_max_ps(p.v, _mm_setzero_ps()), _mm_set1_ps(1.0f))};
}
// ifTrue where test <= limit, else ifFalse.
inline SimdLanes SelectNotAbove(SimdLanes test, float limit, SimdLanes ifTrue, SimdLanes ifFalse)
{
    // blendv takes its second argument where the mask is set, so ifFalse comes first. A NaN in
    // test compares false and selects ifFalse.
    return {_mm_blendv_ps(ifFalse.v, ifTrue.v, _mm_cmple_ps(test.v, _mm_set1_ps(limit)))};
}

struct ScalarLanes
{
    float v[4];

    static ScalarLanes Set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
    static ScalarLanes Splat(float x) { return {{x, x, x, x}}; }
    void Store(float out[4]) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = v[i];
    }
    template <int A, int B, int C, int D> ScalarLanes Shuffle() const { return {{v[A], v[B], v[C], v[D]}}; }
};

// The argument is taken by value, so the loop overwrites a copy and the caller's lanes stay
// unchanged; Zip relies on the same.
template <class F> inline ScalarLanes Map(ScalarLanes a, F f)
{
    for (float& x : a.v)
        x = f(x);
    return a;
}
template <class F> inline ScalarLanes Zip(ScalarLanes a, ScalarLanes b, F f)
{
    for (int i = 0; i < 4; ++i)
        a.v[i] = f(a.v[i], b.v[i]);
    return a;
}
inline ScalarLanes operator+(ScalarLanes a, ScalarLanes b)
{
    return Zip(a, b, [](float x, float y) { return x + y; });
}
inline ScalarLanes operator-(ScalarLanes a, ScalarLanes b)
{
    return Zip(a, b, [](float x, float y) { return x - y; });
}
inline ScalarLanes operator*(ScalarLanes a, ScalarLanes b)
{
    return Zip(a, b, [](float x, float y) { return x * y; });
}
inline ScalarLanes operator/(ScalarLanes a, ScalarLanes b)
{
    return Zip(a, b, [](float x, float y) { return x / y; });
}
inline ScalarLanes Floor(ScalarLanes p)
{
    return Map(p,
               [](float x)
               {
                   const float t = std::trunc(x);
                   return t > x ? t - 1.0f : t;
               });
}
inline ScalarLanes Nearest(ScalarLanes p)
{
    // nearbyint follows the current rounding mode. Under the default one, ties go to the even
    // integer, like the SSE version: 0.5 gives 0 and 1.5 gives 2.
    return Map(p, [](float x) { return std::nearbyint(x); });
}
inline ScalarLanes Abs(ScalarLanes p)
{
    return Map(p, [](float x) { return std::fabs(x); });
}
inline ScalarLanes Sign(ScalarLanes p)
{
    return Map(p, [](float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; });
}
inline ScalarLanes Sqrt(ScalarLanes p)
{
    return Map(p, [](float x) { return std::sqrt(x); });
}
inline ScalarLanes Rsqrt(ScalarLanes p)
{
    return Map(p, [](float x) { return 1.0f / std::sqrt(x); });
}
inline ScalarLanes Clamp01(ScalarLanes p)
{
    return Map(p, [](float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); });
}
inline ScalarLanes SelectNotAbove(ScalarLanes test, float limit, ScalarLanes ifTrue, ScalarLanes ifFalse)
{
    for (int i = 0; i < 4; ++i)
        ifTrue.v[i] = test.v[i] <= limit ? ifTrue.v[i] : ifFalse.v[i];
    return ifTrue;
}

template <class L> inline L Fract(L p)
{
    return p - Floor(p);
}
template <class L> inline float Sum(L p)
{
    float lanes[4];
    p.Store(lanes);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// Same rule as the lane version of Floor. Cell and fraction are computed with this on both paths,
// so they agree on which cell a point is in.
inline float FloorScalar(float x)
{
    const float t = std::trunc(x);
    return t > x ? t - 1.0f : t;
}
// Quintic 6t^5 - 15t^4 + 10t^3, running from 0 at t = 0 to 1 at t = 1, with 0.5 at the middle. Its
// first and second derivatives vanish at both ends, so blended derivatives join without a jump at
// cell borders.
inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
// Exact derivative of Fade, factored as 30 t^2 (t - 1)^2; at t = 0.5 it is 1.875. Changing Fade
// without this would make the reported gradients and the curls disagree with the values.
inline float FadeDerivative(float t)
{
    const float s = t - 1.0f;
    return 30.0f * t * t * s * s;
}

// Up to six components of one sample or of a fractal sum (the 3D curl sums six derivatives).
struct Sample
{
    // The zeros are relied on: Fractal accumulates straight into a fresh Sample, and the producers
    // leave the components they do not compute untouched.
    float v[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

// Two hashes per corner in [0, 1), one corner per lane. Value noise reads a alone; the other kinds
// use the pair as a vector.
template <class L> struct Hash2
{
    L a, b;
};

// Corners (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1).
template <class L> Hash2<L> CornerHash2(float i, float j)
{
    L c = L::Set(i, i + 1.0f, j, j + 1.0f);
    // Wraps the coordinates into a period of 71 cells, so the pattern repeats and the squares
    // below stay bounded. Floor makes this work for negative cells: -1 gives -1 + 71 = 70. Since i
    // + 1 is wrapped by itself, a cell and its neighbour get the same hash for a shared corner,
    // which keeps the noise continuous.
    c = c - Floor(c * L::Splat(0.014084507f)) * L::Splat(71.0f);
    c = c + L::Set(26.0f, 26.0f, 161.0f, 161.0f);
    c = c * c;
    // Pairs x lanes (i, i + 1, i, i + 1) with y lanes (j, j, j + 1, j + 1), which produces the
    // corner order. For cell (0, 0) the first lane is 26^2 * 161^2 = 17522596.
    const L p = c.template Shuffle<0, 1, 0, 1>() * c.template Shuffle<2, 2, 3, 3>();
    // Two different multipliers turn the one product into two separate hashes.
    return {Fract(p * L::Splat(0.0010513747f)), Fract(p * L::Splat(0.0015553312f))};
}

// Three hash components of the lower (corners as in 2D) and upper layer of a 3D cell.
template <class L> struct Hash3
{
    L lower[3], upper[3];
};

template <class L> Hash3<L> CornerHash3(float i, float j, float k)
{
    L c = L::Set(i, j, k, 0.0f);
    // The three coordinates wrap with period 69 and the fourth lane is padding. Neighbours are
    // derived after the wrap: 67 goes to 68, and 68 goes to 0, the limit of 67.5 lying between the
    // two whole numbers.
    c = c - Floor(c * L::Splat(0.014492754f)) * L::Splat(69.0f);
    // The last cell's neighbour is cell 0.
    const L neighbour = SelectNotAbove(c, 67.5f, c + L::Splat(1.0f), L::Splat(0.0f));
    float cell[4], up[4];
    c.Store(cell);
    neighbour.Store(up);
    // Only x and y enter the product, so p serves both layers; z comes in through the divisors
    // below.
    L xy = L::Set(cell[0], up[0], cell[1], up[1]) + L::Set(50.0f, 50.0f, 161.0f, 161.0f);
    xy = xy * xy;
    const L p = xy.template Shuffle<0, 1, 0, 1>() * xy.template Shuffle<2, 2, 3, 3>();
    static const float kL[3] = {635.2987f, 682.3575f, 668.9265f};
    static const float kZ[3] = {48.50039f, 65.29412f, 63.9346f};
    Hash3<L> hash;
    for (int n = 0; n < 3; ++n)
    {
        // The divisor depends on the wrapped z cell: for n = 0 and z = 2 it is 635.2987 + 2 *
        // 48.50039, about 732.3. The upper layer uses the neighbour's z, so it equals the lower
        // layer of the next cell and the layers join.
        hash.lower[n] = Fract(p * L::Splat(1.0f / (kL[n] + cell[2] * kZ[n])));
        hash.upper[n] = Fract(p * L::Splat(1.0f / (kL[n] + up[2] * kZ[n])));
    }
    return hash;
}

// Blend weights of the four corners of a cell at the fraction (tx, ty), with their x and y derivatives.
template <class L> struct Weights2
{
    L w, wx, wy;
};

template <class L> Weights2<L> CornerWeights(float tx, float ty)
{
    const float u = Fade(tx), v = Fade(ty), du = FadeDerivative(tx), dv = FadeDerivative(ty);
    const float iu = 1.0f - u, iv = 1.0f - v;
    // Lanes follow the corner order of the hashes. The weights sum to 1 and each derivative set
    // sums to 0, so equal corner values give that value and no slope. At the cell centre each
    // weight is 0.25 and each x derivative is 0.5 * 1.875 = 0.9375 in size.
    return {L::Set(iu * iv, u * iv, iu * v, u * v), L::Set(-iv, iv, -v, v) * L::Splat(du),
            L::Set(-iu, -u, iu, u) * L::Splat(dv)};
}

// Corner values n with their gradients, blended with exact derivatives: value, d/dx, d/dy.
template <class L> Sample Blend2(const Weights2<L>& w, L n, L gx, L gy)
{
    Sample s;
    s.v[0] = Sum(w.w * n);
    s.v[1] = Sum(w.w * gx + w.wx * n);
    s.v[2] = Sum(w.w * gy + w.wy * n);
    return s;
}

// Two layers blended along z: value, d/dx, d/dy, d/dz.
template <class L> Sample Blend3(const Weights2<L>& w, float tz, L nLo, L nHi, const L (&gLo)[3], const L (&gHi)[3])
{
    const Sample lo = Blend2(w, nLo, gLo[0], gLo[1]);
    const Sample hi = Blend2(w, nHi, gHi[0], gHi[1]);
    const float z = Fade(tz), dz = FadeDerivative(tz), iz = 1.0f - z;
    Sample s;
    for (int c = 0; c < 3; ++c)
        s.v[c] = iz * lo.v[c] + z * hi.v[c];
    // The layers' own z gradients are blended like any other component; the last term is the slope
    // of the z blend itself, proportional to the difference between the layers.
    s.v[3] = iz * Sum(w.w * gLo[2]) + z * Sum(w.w * gHi[2]) + dz * (hi.v[0] - lo.v[0]);
    return s;
}

// Used as an int template argument and tested with if constexpr, so each kind compiles to its own
// function. Anything other than kValue or kPerlin falls into the cellular branch.
enum NoiseKind
{
    kValue,
    kPerlin,
    kCellular,
};

// Gradient noise is scaled by the square root of 2 in the plane and by 2 on a line.
template <class L, int Kind> Sample Single2D(float x, float y, float gradientScale = 1.4142135f)
{
    const float cx = FloorScalar(x), cy = FloorScalar(y);
    const float tx = x - cx, ty = y - cy;
    const Hash2<L> h = CornerHash2<L>(cx, cy);
    const L zero = L::Splat(0.0f);
    // Offsets from each corner to the point, in corner order, so lane 1 holds (tx - 1, ty).
    const L ox = L::Splat(tx) - L::Set(0.0f, 1.0f, 0.0f, 1.0f);
    const L oy = L::Splat(ty) - L::Set(0.0f, 0.0f, 1.0f, 1.0f);
    if constexpr (Kind == kValue)
        return Blend2(CornerWeights<L>(tx, ty), h.a, zero, zero);
    else if constexpr (Kind == kPerlin)
    {
        // Centres the hashes around zero. Subtracting 0.49999 instead of 0.5 means a hash pair of
        // exactly 0.5 still leaves a short non-zero vector to normalise.
        L gx = h.a - L::Splat(0.49999f), gy = h.b - L::Splat(0.49999f);
        const L inv = Rsqrt(gx * gx + gy * gy);
        gx = gx * inv;
        gy = gy * inv;
        Sample s = Blend2(CornerWeights<L>(tx, ty), gx * ox + gy * oy, gx, gy);
        // Value and derivatives take the same factor, so they remain consistent. At the cell
        // centre the corner offsets have length 0.7071, which the default factor scales to 1.
        for (float& c : s.v)
            c *= gradientScale;
        return s;
    }
    else
    {
        const L gx = h.a + h.a - L::Splat(1.0f), gy = h.b + h.b - L::Splat(1.0f);
        const L w = L::Splat(0.25f);
        // Moves each corner's feature point by (g^3 - sign(g)) / 4, at most 0.25 per axis. For g =
        // 0.5 that is (0.125 - 1) * 0.25 = -0.21875. dx and dy run from the feature point to the
        // sample.
        const L dx = ox - (gx * gx * gx - Sign(gx)) * w, dy = oy - (gy * gy * gy - Sign(gy)) * w;
        float d2[4], ddx[4], ddy[4];
        (dx * dx + dy * dy).Store(d2);
        dx.Store(ddx);
        dy.Store(ddy);
        int best = 0;
        // The strict comparison keeps the lower index on a tie, so both lane types settle equal
        // distances the same way.
        for (int i = 1; i < 4; ++i)
            best = d2[i] < d2[best] ? i : best;
        Sample s;
        // The nearest corner is at most 0.5 away per axis and its point moves by at most 0.25, so
        // the squared distance is at most 2 * 0.75^2 = 1.125; multiplying by 8/9 brings that to 1.
        s.v[0] = d2[best] * 0.8888889f;
        // Derivative of the squared distance: the feature point is fixed, so it is twice the
        // offset, with the same 8/9 factor.
        s.v[1] = 2.0f * ddx[best] * 0.8888889f;
        s.v[2] = 2.0f * ddy[best] * 0.8888889f;
        return s;
    }
}

template <class L, int Kind> Sample Single3D(float x, float y, float z)
{
    const float cx = FloorScalar(x), cy = FloorScalar(y), cz = FloorScalar(z);
    const float tx = x - cx, ty = y - cy, tz = z - cz;
    const Hash3<L> h = CornerHash3<L>(cx, cy, cz);
    const L zero = L::Splat(0.0f);
    const L ox = L::Splat(tx) - L::Set(0.0f, 1.0f, 0.0f, 1.0f);
    const L oy = L::Splat(ty) - L::Set(0.0f, 0.0f, 1.0f, 1.0f);
    // The lanes cover x and y corners only, so z is constant within a layer: tz above the lower
    // layer and tz - 1 relative to the upper.
    const L ozLo = L::Splat(tz), ozHi = L::Splat(tz - 1.0f);
    if constexpr (Kind == kValue)
    {
        const L none[3] = {zero, zero, zero};
        return Blend3(CornerWeights<L>(tx, ty), tz, h.lower[0], h.upper[0], none, none);
    }
    else if constexpr (Kind == kPerlin)
    {
        L lo[3], hi[3];
        for (int c = 0; c < 3; ++c)
        {
            lo[c] = h.lower[c] - L::Splat(0.49999f);
            hi[c] = h.upper[c] - L::Splat(0.49999f);
        }
        const L invLo = Rsqrt(lo[0] * lo[0] + lo[1] * lo[1] + lo[2] * lo[2]);
        const L invHi = Rsqrt(hi[0] * hi[0] + hi[1] * hi[1] + hi[2] * hi[2]);
        for (int c = 0; c < 3; ++c)
        {
            lo[c] = lo[c] * invLo;
            hi[c] = hi[c] * invHi;
        }
        Sample s = Blend3(CornerWeights<L>(tx, ty), tz, lo[0] * ox + lo[1] * oy + lo[2] * ozLo,
                          hi[0] * ox + hi[1] * oy + hi[2] * ozHi, lo, hi);
        // The factor is 2 / sqrt(3): at the cell centre the corner offsets have length sqrt(3) /
        // 2, so unit gradients reach at most 1 there.
        for (float& c : s.v)
            c *= 1.1547005f;
        return s;
    }
    else
    {
        const L w = L::Splat(0.16666667f);
        // Indices 0 to 3 are the lower layer's corners and 4 to 7 the upper's, so one scan finds
        // the nearest of all eight.
        float d2[8], d[3][8];
        for (int layer = 0; layer < 2; ++layer)
        {
            const L(&g)[3] = layer == 0 ? h.lower : h.upper;
            const L o[3] = {ox, oy, layer == 0 ? ozLo : ozHi};
            L sum = zero;
            for (int c = 0; c < 3; ++c)
            {
                const L s = g[c] + g[c] - L::Splat(1.0f);
                // Same displacement as in the plane but limited to 1/6 per axis. The squared
                // distance is then at most 3 * (0.5 + 1/6)^2 = 4/3, which the factor 0.75 below
                // maps to 1.
                const L dc = o[c] - (s * s * s - Sign(s)) * w;
                dc.Store(d[c] + 4 * layer);
                sum = sum + dc * dc;
            }
            sum.Store(d2 + 4 * layer);
        }
        int best = 0;
        for (int i = 1; i < 8; ++i)
            best = d2[i] < d2[best] ? i : best;
        Sample s;
        s.v[0] = d2[best] * 0.75f;
        for (int c = 0; c < 3; ++c)
            s.v[c + 1] = 2.0f * d[c][best] * 0.75f;
        return s;
    }
}

// The octave sum of sample(coordinate scale) over `components`, divided by the amplitude sum.
template <class F>
Sample Fractal(int components, int32_t octaves, float frequency, float roughness, float lacunarity, F sample)
{
    Sample sum;
    float amplitude = 1.0f, f = frequency, weight = 0.0f;
    for (int32_t octave = 0; octave < octaves; ++octave)
    {
        const Sample s = sample(f);
        for (int c = 0; c < components; ++c)
            sum.v[c] += amplitude * s.v[c];
        weight += amplitude;
        amplitude *= roughness;
        f *= lacunarity;
    }
    for (int c = 0; c < components; ++c)
        sum.v[c] /= weight;
    return sum;
}

// The dispatch macro fills this with a positional brace list, so the member order must stay in
// step with it.
struct Params
{
    float frequency;
    int32_t octaves;
    float roughness;
    float lacunarity;
};

template <class L, int Kind> Vector2f Noise1D(float x, const Params& p)
{
    // A line through the plane at y = 0: the row j + 1 has zero weight there, and the d/dy
    // component is not summed. On the line the corner offsets at the middle are 0.5 long, hence
    // the gradient scale of 2.
    const Sample s = Fractal(2, p.octaves, p.frequency, p.roughness, p.lacunarity,
                             [&](float f) { return Single2D<L, Kind>(x * f, 0.0f, 2.0f); });
    return Vector2f(s.v[0], s.v[1]);
}

template <class L, int Kind> Vector3f Noise2D(const Vector2f& q, const Params& p)
{
    const Sample s = Fractal(3, p.octaves, p.frequency, p.roughness, p.lacunarity,
                             [&](float f) { return Single2D<L, Kind>(q.x * f, q.y * f); });
    return Vector3f(s.v[0], s.v[1], s.v[2]);
}

template <class L, int Kind> Vector4f Noise3D(const Vector3f& q, const Params& p)
{
    const Sample s = Fractal(4, p.octaves, p.frequency, p.roughness, p.lacunarity,
                             [&](float f) { return Single3D<L, Kind>(q.x * f, q.y * f, q.z * f); });
    return Vector4f(s.v[0], s.v[1], s.v[2], s.v[3]);
}

template <class L, int Kind> Vector2f Curl2D(const Vector2f& q, const Params& p)
{
    // Sums just the two slopes, since the curl needs no value. The curl is linear, so taking it
    // after the octave sum equals summing the curls of the octaves.
    const Sample s = Fractal(2, p.octaves, p.frequency, p.roughness, p.lacunarity,
                             [&](float f)
                             {
                                 const Sample n = Single2D<L, Kind>(q.x * f, q.y * f);
                                 Sample d;
                                 d.v[0] = n.v[1];
                                 d.v[1] = n.v[2];
                                 return d;
                             });
    // The gradient turned by a quarter: (dN/dy, -dN/dx). A field built this way from one smooth
    // potential has no divergence.
    return Vector2f(s.v[1], -s.v[0]);
}

// Three 2D potentials: N0 over (z, y), N1 over (x + 100, z + 100), N2 over (y + 200, x + 200).
template <class L, int Kind> Vector3f Curl3D(const Vector3f& q, const Params& p)
{
    const Sample s = Fractal(6, p.octaves, p.frequency, p.roughness, p.lacunarity,
                             [&](float f)
                             {
                                 // Argument order decides what v[1] and v[2] mean: the first
                                 // argument here is z, so v[1] is the z slope. Swapping arguments
                                 // means swapping the slots below as well.
                                 const Sample n0 = Single2D<L, Kind>(q.z * f, q.y * f);
                                 // The shifts separate the potentials. Without them, at x = y = z
                                 // all three would return the same sample and the three curl
                                 // components would be equal. They are added before scaling, so
                                 // they grow with the octave frequency.
                                 const Sample n1 = Single2D<L, Kind>((q.x + 100.0f) * f, (q.z + 100.0f) * f);
                                 const Sample n2 = Single2D<L, Kind>((q.y + 200.0f) * f, (q.x + 200.0f) * f);
                                 Sample d;
                                 d.v[0] = n0.v[1]; // dN0/dz
                                 d.v[1] = n0.v[2]; // dN0/dy
                                 d.v[2] = n1.v[1]; // dN1/dx
                                 d.v[3] = n1.v[2]; // dN1/dz
                                 d.v[4] = n2.v[1]; // dN2/dy
                                 d.v[5] = n2.v[2]; // dN2/dx
                                 return d;
                             });
    // Curl of (N0, N1, N2): (dN2/dy - dN1/dz, dN0/dz - dN2/dx, dN1/dx - dN0/dy).
    return Vector3f(s.v[4] - s.v[3], s.v[0] - s.v[5], s.v[2] - s.v[1]);
}

// The fast sine of the smooth cellular hash, on a quarter-period triangle wave and a polynomial.
template <class L> L FastSin(L s)
{
    // Converts radians to turns, shifted by a quarter. The next line folds that into -0.25 to
    // 0.25, where the odd polynomial approximates sin(2 pi t). For s = pi / 2, t goes from 0 to
    // 0.25 and the result is about 1; for s = pi it goes from 0.25 to 0 and the result is 0.
    L t = s * L::Splat(0.15915494f) - L::Splat(0.25f);
    t = L::Splat(0.25f) - Abs(t - Nearest(t));
    const L t2 = t * t, t4 = t2 * t2;
    return t * (L::Splat(6.283185f) - L::Splat(41.34166f) * t2 + t4 * (L::Splat(81.60182f) - L::Splat(76.56862f) * t2) +
                L::Splat(39.657032f) * t4 * t4);
}

template <class L> void VoroHashLanes(L cx, L cy, L h[3])
{
    static const float kDot[3][2] = {{127.1f, 311.7f}, {269.5f, 183.3f}, {419.2f, 371.9f}};
    for (int n = 0; n < 3; ++n)
        h[n] = Fract(FastSin(cx * L::Splat(kDot[n][0]) + cy * L::Splat(kDot[n][1])) * L::Splat(43758.547f));
}

template <class L> float Voro(const Vector2f& p, float frequency, float u, float v)
{
    const float qx = p.x * frequency, qy = p.y * frequency;
    const float cx = FloorScalar(qx), cy = FloorScalar(qy);
    const float fx = qx - cx, fy = qy - cy;
    const float iv = 1.0f - v;
    // v sets how sharply the nearest point dominates: v = 0 gives an exponent of 64, v = 0.5 gives
    // 4.9375 and v = 1 gives 1. The exponent never drops below 1, so a zero base contributes
    // nothing.
    const float k = 1.0f + 63.0f * (iv * iv) * (iv * iv);
    float sum = 0.0f, total = 0.0f;
    // The 25 offsets, b outer and a inner, four at a time; the last group has one live lane.
    for (int first = 0; first < 25; first += 4)
    {
        float a[4], b[4], live[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            // Lanes past the end repeat offset 24 to stay in range, and live = 0 removes them from
            // both sums. Index 7, for example, is a = 0, b = -1.
            const int index = first + lane < 25 ? first + lane : 24;
            a[lane] = float(index % 5 - 2);
            b[lane] = float(index / 5 - 2);
            live[lane] = first + lane < 25 ? 1.0f : 0.0f;
        }
        const L la = L::Set(a[0], a[1], a[2], a[3]), lb = L::Set(b[0], b[1], b[2], b[3]);
        L h[3];
        VoroHashLanes(L::Splat(cx) + la, L::Splat(cy) + lb, h);
        // Vector from the sample to the cell's point, with u scaling the displacement: at u = 0
        // the points sit on the lattice corners, at u = 1 anywhere in their cell.
        const L rx = la - L::Splat(fx) + L::Splat(u) * h[0];
        const L ry = lb - L::Splat(fy) + L::Splat(u) * h[1];
        // Distances of 1.414 and beyond clamp to 1, where the smooth step makes the base, and so
        // the weight, zero.
        const L x = Clamp01(Sqrt(rx * rx + ry * ry) / L::Splat(1.414f));
        const L smooth = x * x * (L::Splat(3.0f) - L::Splat(2.0f) * x);
        float base[4], hz[4];
        (L::Splat(1.0f) - smooth).Store(base);
        h[2].Store(hz);
        for (int lane = 0; lane < 4; ++lane)
        {
            // The power is taken per lane with std::pow on either path, and the terms are added in
            // index order.
            const float ww = std::pow(base[lane], k) * live[lane];
            sum += ww * hz[lane];
            total += ww;
        }
    }
    // A weighted average of hashes in 0 to 1, remapped to -1 to 1.
    return sum / total * 2.0f - 1.0f;
}
} // namespace vfxnoise
} // namespace

namespace VFXExpressionNoiseFunctions
{
using namespace vfxnoise;

// Expands to an expression that reads frequency, octaves, roughness, lacunarity and path from the
// enclosing function, so those parameter names are part of its contract. Any path other than kSimd
// takes the scalar branch.
#define VFX_NOISE_DISPATCH(Function, Kind, Coordinate)                                                                 \
    path == VFXNoisePath::kSimd ? Function<SimdLanes, Kind>(Coordinate, {frequency, octaves, roughness, lacunarity})   \
                                : Function<ScalarLanes, Kind>(Coordinate, {frequency, octaves, roughness, lacunarity})

// Defines the five public functions of one noise kind. The dispatch macro is expanded when this
// one is used, so it must stay defined until after the last use below.
#define VFX_NOISE_FAMILY(Prefix, Kind)                                                                                 \
    Vector2f Prefix##Noise1D(float x, float frequency, int32_t octaves, float roughness, float lacunarity,             \
                             VFXNoisePath path)                                                                        \
    {                                                                                                                  \
        return VFX_NOISE_DISPATCH(Noise1D, Kind, x);                                                                   \
    }                                                                                                                  \
    Vector3f Prefix##Noise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness, float lacunarity,   \
                             VFXNoisePath path)                                                                        \
    {                                                                                                                  \
        return VFX_NOISE_DISPATCH(Noise2D, Kind, p);                                                                   \
    }                                                                                                                  \
    Vector4f Prefix##Noise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness, float lacunarity,   \
                             VFXNoisePath path)                                                                        \
    {                                                                                                                  \
        return VFX_NOISE_DISPATCH(Noise3D, Kind, p);                                                                   \
    }                                                                                                                  \
    Vector2f Prefix##CurlNoise2D(const Vector2f& p, float frequency, int32_t octaves, float roughness,                 \
                                 float lacunarity, VFXNoisePath path)                                                  \
    {                                                                                                                  \
        return VFX_NOISE_DISPATCH(Curl2D, Kind, p);                                                                    \
    }                                                                                                                  \
    Vector3f Prefix##CurlNoise3D(const Vector3f& p, float frequency, int32_t octaves, float roughness,                 \
                                 float lacunarity, VFXNoisePath path)                                                  \
    {                                                                                                                  \
        return VFX_NOISE_DISPATCH(Curl3D, Kind, p);                                                                    \
    }

VFX_NOISE_FAMILY(Value, kValue)
VFX_NOISE_FAMILY(Perlin, kPerlin)
VFX_NOISE_FAMILY(Cellular, kCellular)

#undef VFX_NOISE_FAMILY
#undef VFX_NOISE_DISPATCH

float VoroNoise2D(const Vector2f& p, float frequency, float u, float v, VFXNoisePath path)
{
    return path == VFXNoisePath::kSimd ? Voro<SimdLanes>(p, frequency, u, v) : Voro<ScalarLanes>(p, frequency, u, v);
}

// All four lanes hold the same cell, so lane 0 carries the answer. It runs the same hash code as
// Voro, on the scalar lanes.
Vector3f VoroHash(const Vector2f& cell)
{
    ScalarLanes h[3];
    VoroHashLanes(ScalarLanes::Splat(cell.x), ScalarLanes::Splat(cell.y), h);
    return Vector3f(h[0].v[0], h[1].v[0], h[2].v[0]);
}

// Exposes the hashes that the 2D noises use, in corner order; a and b each receive four floats.
void CornerHash2D(float i, float j, float a[4], float b[4], VFXNoisePath path)
{
    if (path == VFXNoisePath::kSimd)
    {
        const Hash2<SimdLanes> h = CornerHash2<SimdLanes>(i, j);
        h.a.Store(a);
        h.b.Store(b);
        return;
    }
    const Hash2<ScalarLanes> h = CornerHash2<ScalarLanes>(i, j);
    h.a.Store(a);
    h.b.Store(b);
}

// Returns only the first of the three hash components, the one value noise reads: hash[0] to
// hash[3] for the lower layer, hash[4] to hash[7] for the upper.
void CornerHash3D(float i, float j, float k, float hash[8], VFXNoisePath path)
{
    if (path == VFXNoisePath::kSimd)
    {
        const Hash3<SimdLanes> h = CornerHash3<SimdLanes>(i, j, k);
        h.lower[0].Store(hash);
        h.upper[0].Store(hash + 4);
        return;
    }
    const Hash3<ScalarLanes> h = CornerHash3<ScalarLanes>(i, j, k);
    h.lower[0].Store(hash);
    h.upper[0].Store(hash + 4);
}
} // namespace VFXExpressionNoiseFunctions
