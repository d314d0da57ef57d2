/*
 * Turns a polyline into the vertices of a flat ribbon, with optional rounded corners and end caps.
 * PrepareLineT moves the points into line space and derives lengths, perpendiculars and miters;
 * BuildLineT then walks the points, evaluates width and colour, and writes vertices through an
 * Emitter that maps them back out. CountVertices repeats the builder's arithmetic, so a caller can
 * size the buffer first, and the two must change together. The templates take their maths from
 * FastMath or StandardMath, chosen at compile time. Scratch arrays share one temporary block that
 * lives for a single line.
 */
#include "Runtime/Graphics/LineBuilder.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/LineParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Defined only where SSE exists; elsewhere the name counts as 0 in the #if tests below and plain
// division is compiled.
#define ZORVA_LINE_SSE 1
#endif

namespace LineBuilder
{
namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// Sine of an angle in turns, reduced to a quarter period and read off an odd polynomial.
float SinTurns(float turns)
{
    // Angles here stay within a few turns: truncation rounds them without a library call.
    const float whole = std::fabs(turns) < 1e6f ? float(int32_t(turns + (turns >= 0.0f ? 0.5f : -0.5f)))
                                                : std::nearbyint(turns);
    // The remainder lies in -0.5 to 0.5 and is folded about the quarter turn, where sine is
    // symmetric: 0.4 turns becomes 0.1, which has the same sine. The polynomial thus only has to
    // fit -0.25 to 0.25.
    float x = turns - whole;
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    const float x2 = x * x;
    return x * (6.283185f + x2 * (-41.34166f + x2 * (81.60182f + x2 * (-76.56862f + x2 * 39.657032f))));
}

// Arc tangent for |z| up to 1 only; FastAtan2 brings steeper angles into that range.
float AtanUnit(float z)
{
    const float z2 = z * z;
    return z * (0.99999946f +
                z2 * (-0.3332646f +
                      z2 * (0.19881524f + z2 * (-0.13487266f + z2 * (0.08387136f + z2 * (-0.037013143f + z2 * 0.007862508f))))));
}

struct FastMath
{
    static float Sin(float a) { return FastSin(a); }
    static float Cos(float a) { return FastCos(a); }
    static float Atan2(float y, float x) { return FastAtan2(y, x); }
    static float Rsqrt(float v) { return FastRsqrt(v); }
    // The test for zero matters: the reciprocal root of 0 is infinite, and 0 times infinity would
    // give NaN.
    static float Sqrt(float v) { return v > 0.0f ? v * FastRsqrt(v) : 0.0f; }
    static float Reciprocal(float v) { return FastReciprocal(v); }
};

// Same interface as FastMath on the standard library, so both can drive the same templates.
struct StandardMath
{
    static float Sin(float a) { return std::sin(a); }
    static float Cos(float a) { return std::cos(a); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Rsqrt(float v) { return 1.0f / std::sqrt(v); }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Reciprocal(float v) { return 1.0f / v; }
};

template <class M> Vector2f Normalize2(const Vector2f& v)
{
    const float squared = v.x * v.x + v.y * v.y;
    // A vector too short to have a direction comes back unchanged, not at unit length. Written as
    // a negated comparison, the test catches NaN as well.
    if (!(squared > 1e-30f))
        return v;
    const float scale = M::Rsqrt(squared);
    return Vector2f(v.x * scale, v.y * scale);
}

template <class M> float Length2(const Vector2f& v)
{
    return M::Sqrt(v.x * v.x + v.y * v.y);
}

Vector3f Sub3(const Vector4f& a, const Vector4f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}

float PushFromZero(float v)
{
    if (v >= 0.0f)
        return v < 0.01f ? 0.01f : v;
    return v > -0.01f ? -0.01f : v;
}

// Fills the working arrays and returns the line's length. Segment data at entry i describes the
// step from i - 1 to i, and entry 0 repeats the first segment. The arrays must have count entries,
// or count + 2 for a loop.
template <class M>
float PrepareLineT(LineWorkingArrays& a, const Matrix4x4f& into, const Vector3f* points, int32_t count, bool loop,
                   float widthMultiplier, bool viewAligned)
{
    const int32_t entries = int32_t(a.entries);
    if (!loop)
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector3f p = into.MultiplyPoint3(points[i]);
            a.positions[i] = Vector4f(p.x, p.y, p.z, 1.0f);
        }
    else
    {
        for (int32_t i = 0; i < count - 1; ++i)
        {
            const Vector3f p = into.MultiplyPoint3(points[i]);
            a.positions[i] = Vector4f(p.x, p.y, p.z, 1.0f);
        }
        // The ring's start is repeated so that the closing corner has neighbours. With count 5 the
        // entries are P0 P1 P2 P3 P0 P1 P2. The ascending order matters for count 3: the last copy
        // reads entry 2, which the first copy has just filled with P0.
        for (int32_t i = 0; i < 3; ++i)
            a.positions[count - 1 + i] = a.positions[i];
    }

    // Zero widths still give finite relative lengths.
    const float twiceWidth = 2.0f * widthMultiplier;
    const float inverseTwiceWidth = twiceWidth > 0.0f ? M::Reciprocal(twiceWidth) : 1e30f;
    float total = 0.0f;
    Vector3f lastGood(1.0f, 0.0f, 0.0f);
    bool seenGood = false;
    for (int32_t i = 0; i < entries; ++i)
    {
        const int32_t s = std::max(i, 1);
        Vector3f h = Sub3(a.positions[s - 1], a.positions[s]);
        const float squared = h.x * h.x + h.y * h.y + h.z * h.z;
        const float length = M::Sqrt(squared);
        // A loop is emitted from entry 1 to entry count, so the steps into entries 2 to count make
        // up one full turn. The others are repeats and would inflate the length.
        const bool counted = loop ? (i >= 2 && i < entries - 1) : i >= 1;
        a.segmentLengths[i] = counted ? length : 0.0f;
        total += a.segmentLengths[i];
        // Length in the xy plane, measured in units of twice the width: 0.5 means as long as the
        // ribbon is wide.
        a.relativeLengths[i] = Length2<M>(Vector2f(h.x, h.y)) * inverseTwiceWidth;
        // Points closer than 0.001 give no usable direction. The next segment is tried first, then
        // the last good one, then the x axis, so doubled points do not break the ribbon.
        if (squared < 1e-6f)
        {
            Vector3f next(0, 0, 0);
            bool found = false;
            if (s + 1 < entries)
            {
                next = Sub3(a.positions[s], a.positions[s + 1]);
                found = next.x * next.x + next.y * next.y + next.z * next.z >= 1e-6f;
            }
            h = found ? next : (seenGood ? lastGood : Vector3f(1.0f, 0.0f, 0.0f));
        }
        else
        {
            lastGood = h;
            seenGood = true;
        }
        Vector2f perpendicular;
        // View alignment takes the xy part of the cross product of the point, seen as a ray from
        // the origin, and the segment. The pushed coordinates keep that product from collapsing
        // near the axes. Otherwise the segment is simply turned by a quarter in the plane.
        if (viewAligned)
        {
            const Vector4f& p = a.positions[i];
            const float px = PushFromZero(p.x), py = PushFromZero(p.y), pz = PushFromZero(p.z);
            perpendicular = Vector2f(py * h.z - pz * h.y, pz * h.x - px * h.z);
        }
        else
            perpendicular = Vector2f(h.y, -h.x);
        a.perpendiculars[i] = Normalize2<M>(perpendicular);
    }

    // Segments shorter than the ribbon is wide blend their two perpendiculars, so short steps do not twist.
    const int32_t smoothEnd = loop ? entries - 2 : entries;
    for (int32_t i = 1; i < smoothEnd; ++i)
    {
        const Vector3f h = Sub3(a.positions[i - 1], a.positions[i]);
        if (!(M::Sqrt(h.x * h.x + h.y * h.y + h.z * h.z) < twiceWidth))
            continue;
        const Vector2f previous = a.perpendiculars[i - 1];
        const Vector2f current = a.perpendiculars[i];
        const Vector2f average = (previous + current) * 0.5f;
        // k runs from 0 at relative length 0.5 or less, where both perpendiculars become their
        // average, to 1 at relative length 1, where they stay as they were. At 0.75, k is 0.5 and
        // each moves half-way.
        const float k = 2.0f * std::max(a.relativeLengths[i] - 0.5f, 0.0f);
        const Vector2f first = average + (previous - average) * k;
        const Vector2f second = average + (current - average) * k;
        // Opposite perpendiculars average to zero; without a direction to normalise, the old value
        // is kept.
        if (first.x * first.x + first.y * first.y > 1e-30f)
            a.perpendiculars[i - 1] = Normalize2<M>(first);
        if (second.x * second.x + second.y * second.y > 1e-30f)
            a.perpendiculars[i] = Normalize2<M>(second);
    }

    // Entry i of the miters belongs to point i + 1 and joins the segments on either side of it;
    // the end points have none.
    if (entries > 2)
        for (int32_t i = 0; i + 2 < entries; ++i)
        {
            const Vector2f pa = a.perpendiculars[i + 1];
            const Vector2f pb = a.perpendiculars[i + 2];
            // The miter may grow to 3 half-widths on long segments but only to 1 on short ones, so
            // that sharp bends do not throw out spikes.
            const float limit = std::max(3.0f * std::clamp(a.relativeLengths[i], 0.0f, 1.0f), 1.0f);
            // Slope of the segment, recovered from its perpendicular. Vertical segments divide by
            // zero, and the clamp turns that infinity into a large finite slope.
            const float sa = std::clamp(-pa.x / pa.y, -100000.0f, 100000.0f);
            const float sb = std::clamp(-pb.x / pb.y, -100000.0f, 100000.0f);
            Vector2f miter(-pa.x, -pa.y);
            // Edges of equal slope never meet in one point, so straight runs keep the plain
            // offset. For a turn from +x to +y, a is (0, 1) and b is (-1, 0); the edges meet near
            // (1, -1), a miter of length 1.41.
            if (std::fabs(sa - sb) >= 1e-5f)
            {
                // The two offset edges through -a and -b meet at the miter point.
                const float x = (pa.y - pb.y + sb * pb.x - sa * pa.x) / (sa - sb);
                const Vector2f meet(x, -pa.y + sa * (x + pa.x));
                const Vector2f d = pb - pa;
                const Vector2f e = pa + pb;
                // Fades the intersection out when the perpendiculars are nearly equal or nearly
                // opposite, where it is numerically unstable. It counts in full once both squared
                // distances reach 0.02.
                const float w = std::min(std::clamp(50.0f * (d.x * d.x + d.y * d.y), 0.0f, 1.0f),
                                         std::clamp(50.0f * (e.x * e.x + e.y * e.y), 0.0f, 1.0f));
                miter = miter + (meet - miter) * w;
            }
            const float length = Length2<M>(miter);
            if (length > limit)
                miter = miter * (limit / length);
            a.miters[i] = miter;
        }
    // The builder divides by this, so a line whose points all coincide must not report zero.
    return std::max(total, 1e-6f);
}

// Writes vertices at cursor and advances it. Colour and u are set once per point by the builder,
// while v comes with the vertex. The destination must have room for CountVertices vertices of
// GetVertexSize bytes.
struct Emitter
{
    uint8_t* cursor;
    const Matrix4x4f* out;
    bool lit;
    ColorRGBA32 color;
    float u;

    template <class M> void Emit(const Vector2f& xy, float z, float v, const Vector2f& along)
    {
        const Vector3f position = out->MultiplyPoint3(Vector3f(xy.x, xy.y, z));
        if (!lit)
        {
            // Copied as bytes, so the cursor need not be aligned for the vertex type.
            LineVertex vertex = {position, color, u, v};
            std::memcpy(cursor, &vertex, sizeof(vertex));
            cursor += sizeof(vertex);
            return;
        }
        const Vector2f direction = Normalize2<M>(along);
        const Vector3f tangent = out->MultiplyVector3(Vector3f(direction.x, direction.y, 0.0f));
        LineVertexLit vertex = {position,
                                out->GetAxisZ(),
                                Vector4f(tangent.x, tangent.y, tangent.z, 1.0f),
                                color,
                                u,
                                v};
        std::memcpy(cursor, &vertex, sizeof(vertex));
        cursor += sizeof(vertex);
    }
};

Vector2f Rotate(const Vector2f& d, float c, float s)
{
    return Vector2f(d.x * c - d.y * s, d.x * s + d.y * c);
}

// The quarter turn of a perpendicular that points along the ribbon.
Vector2f Along(const Vector2f& d)
{
    return Vector2f(d.y, -d.x);
}

// Sweeps a half circle from d to -d as pairs of rim and centre vertices. With n = 1 the angles are
// 0, 90 and 180 degrees. That makes 2n + 4 vertices per cap, the figure CountVertices relies on.
template <class M>
void EmitCap(Emitter& emitter, const Vector2f& p, float z, float h, const Vector2f& d, int32_t n, int32_t end)
{
    // The sweep has to bulge away from the line, so start and end turn in opposite directions.
    // Under view alignment the perpendicular flips with the sign of z, and the direction flips
    // with it. The vertex order below swaps too, which keeps the winding the same.
    const bool positive = (end != 0) == (z > 0.0f);
    const float step = kPi / float(n + 1);
    for (int32_t k = 0; k <= n + 1; ++k)
    {
        const float angle = (positive ? 1.0f : -1.0f) * float(k) * step;
        const Vector2f arc = p + Rotate(d, M::Cos(angle), M::Sin(angle)) * h;
        const float v = float(k) / float(n + 1);
        if (positive)
        {
            emitter.Emit<M>(arc, z, v, Along(d));
            emitter.Emit<M>(p, z, 0.5f, Along(d));
        }
        else
        {
            emitter.Emit<M>(p, z, 0.5f, Along(d));
            emitter.Emit<M>(arc, z, v, Along(d));
        }
    }
}

// Builds one line and moves cursor past what was written. On the early returns nothing is written
// and cursor stays where it was.
template <class M>
void BuildLineT(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& into, const Matrix4x4f& out,
                const Vector3f* points, const float* widthFactors, int32_t count, bool loop, float depthBias)
{
    // With a loop the builder reads count - 1 points; a looped line needs two of them.
    if (count < 2 || (loop && count < 3))
        return;
    const size_t entries = size_t(loop ? count + 2 : count);
    void* memory = ZORVA_MALLOC(kMemTempAlloc, GetWorkingSize(entries));
    if (memory == nullptr)
        return;
    LineWorkingArrays a = MapWorkingArrays(memory, entries);
    const float multiplier = parameters.widthMultiplier;
    const float total = PrepareLineT<M>(a, into, points, count, loop, multiplier, parameters.alignment == 0);

    const int32_t mode = parameters.textureMode;
    const float segments = float(loop ? count + 1 : count - 1);
    const int32_t corners = parameters.numCornerVertices;
    const int32_t caps = parameters.numCapVertices;
    const int32_t last = int32_t(entries) - 1;
    const int32_t first = loop ? 1 : 0;
    const int32_t final = loop ? count : count - 1;
    const float inverseTotal = M::Reciprocal(total);
    AnimationCurve::Cache cache;

    Emitter emitter = {cursor, &out, parameters.generateLightingData, ColorRGBA32(0, 0, 0, 0), 0.0f};
    float running = 0.0f;
    for (int32_t i = 0; i <= final; ++i)
    {
        running += a.segmentLengths[i];
        if (i < first)
            continue;
        // Modes 0 and 1 advance by distance, the others by point index. Mode 1 then scales u back
        // to a length and mode 3 to an index: at point 2 of an open line of 5, mode 3 turns 0.5
        // into 2.
        float parameter = mode <= 1 ? running * inverseTotal : float(i) / segments;
        emitter.u = mode == 1 ? parameter * total : mode == 3 ? parameter * segments : parameter;
        const float t = std::clamp(parameter, 0.0f, 1.0f);
        emitter.color = parameters.colorGradient.Evaluate(t).ToRGBA32();
        // Repeated loop entries are mapped back to their source points: with count 5, entry 4
        // reads factor 0 and entry 5 reads factor 1.
        const int32_t factorIndex = loop ? i % (count - 1) : i;
        const float factor = widthFactors != nullptr ? widthFactors[factorIndex] : 1.0f;
        const float width = parameters.widthCurve.Evaluate(t, &cache) * multiplier * factor;
        const float h = width * 0.5f;
        Vector4f& position = a.positions[i];
        // The shift grows with the local width. It comes after the perpendiculars and miters were
        // computed, so it does not alter them.
        position.z += width * depthBias;
        const Vector2f p(position.x, position.y);
        const float z = position.z;
        // Perpendiculars belong to the segment that ends at their entry, so the outgoing one sits
        // at i + 1. The last point has no outgoing segment and uses its own.
        const Vector2f d = a.perpendiculars[std::min(last, i + 1)];

        // In a loop the emitted entries 1 to count all pass this test, so loops get neither caps
        // nor plain end pairs.
        if (i > 0 && i < last)
        {
            const Vector2f miter = a.miters[i - 1];
            if (corners <= 0)
            {
                // Miters start from the negated perpendicular, so the plus side here matches the
                // minus side of the end pairs, and v = 1 stays on one edge.
                emitter.Emit<M>(p + miter * h, z, 1.0f, Along(d));
                emitter.Emit<M>(p - miter * h, z, 0.0f, Along(d));
                continue;
            }
            const Vector2f from = a.perpendiculars[i];
            const Vector2f to = a.perpendiculars[i + 1];
            // Signed angle between the two perpendiculars, positive for a counter-clockwise turn.
            const float turn = M::Atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
            float side = turn > 0.0f ? -1.0f : 1.0f;
            if (z > 0.0f)
                side = -side;
            // The corner pivots on its inner miter point and swings the outer edge around it at
            // full width. For a turn from +x to +y with h = 1, inner is p + (-1, 1) and outer
            // travels from p + (-1, -1) to p + (1, 1).
            const Vector2f inner = p + miter * (side * h);
            // A loop's first and last emitted entries are the same point. The first writes only
            // the final pair of the corner, and the last sweeps it in full, so the ring closes
            // without a double fan.
            const int32_t firstStep = loop && i == first ? corners : 0;
            for (int32_t k = firstStep; k <= corners; ++k)
            {
                const float angle = turn * float(k) / float(corners);
                const Vector2f r = Rotate(from, M::Cos(angle), M::Sin(angle));
                const Vector2f outer = inner + r * (2.0f * side * h);
                const Vector2f across = outer - inner;
                // Inner and outer trade places with the turn direction; choosing the order here
                // keeps v = 1 first and on the same edge throughout.
                if (side * h > 0.0f)
                {
                    emitter.Emit<M>(inner, z, 1.0f, Along(across));
                    emitter.Emit<M>(outer, z, 0.0f, Along(across));
                }
                else
                {
                    emitter.Emit<M>(outer, z, 1.0f, Along(across));
                    emitter.Emit<M>(inner, z, 0.0f, Along(across));
                }
            }
            continue;
        }
        if (caps > 0 && i == 0)
            EmitCap<M>(emitter, p, z, h, d, caps, 0);
        // The start cap ends at -d and the end cap begins at d, so they connect to this pair
        // without a gap.
        emitter.Emit<M>(p - d * h, z, 1.0f, Along(d));
        emitter.Emit<M>(p + d * h, z, 0.0f, Along(d));
        if (caps > 0 && i == last)
            EmitCap<M>(emitter, p, z, h, d, caps, 1);
    }
    cursor = emitter.cursor;
    ZORVA_FREE(kMemTempAlloc, memory);
}
} // namespace

// Counts exactly what BuildLine writes, or 0 where it refuses the line. An open line of 4 points
// with 3 corner and 2 cap vertices needs 8 + 12 + 16 = 36.
uint32_t CountVertices(int32_t count, int32_t cornerVertices, int32_t capVertices, bool loop)
{
    if (count < 2 || (loop && count < 3))
        return 0;
    const uint64_t c = uint64_t(std::max(cornerVertices, 0));
    const uint64_t k = uint64_t(std::max(capVertices, 0));
    const uint64_t p = uint64_t(count);
    // Loops round count - 1 corners, since their first entry writes one pair only; open lines
    // round their count - 2 inner points.
    uint64_t vertices = 2 * p + (p - 1 - (loop ? 0 : 1)) * 2 * c;
    if (k > 0 && !loop)
        vertices += 4 * k + 8;
    // Saturates instead of wrapping, so a huge line cannot pass for a small one.
    return vertices > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(vertices);
}

size_t GetVertexSize(bool lit)
{
    return lit ? sizeof(LineVertexLit) : sizeof(LineVertex);
}

// Must equal the sum of the steps in MapWorkingArrays. With 16-byte Vector4f and 8-byte Vector2f,
// 5 entries take 160 bytes plus 24 for the 3 miters.
size_t GetWorkingSize(size_t entries)
{
    const size_t interior = entries > 2 ? entries - 2 : 0;
    return entries * (sizeof(Vector4f) + 2 * sizeof(float) + sizeof(Vector2f)) + interior * sizeof(Vector2f);
}

// Slices one block into the five arrays, which own nothing and are valid only as long as the
// block. Vector4f comes first, so the block's own alignment serves the largest type.
LineWorkingArrays MapWorkingArrays(void* memory, size_t entries)
{
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    LineWorkingArrays a;
    a.entries = entries;
    a.positions = reinterpret_cast<Vector4f*>(bytes);
    bytes += entries * sizeof(Vector4f);
    a.perpendiculars = reinterpret_cast<Vector2f*>(bytes);
    bytes += entries * sizeof(Vector2f);
    a.miters = reinterpret_cast<Vector2f*>(bytes);
    bytes += (entries > 2 ? entries - 2 : 0) * sizeof(Vector2f);
    a.segmentLengths = reinterpret_cast<float*>(bytes);
    bytes += entries * sizeof(float);
    a.relativeLengths = reinterpret_cast<float*>(bytes);
    return a;
}

float PrepareLine(LineWorkingArrays& arrays, const Matrix4x4f& intoLine, const Vector3f* points, int32_t count,
                  bool loop, float widthMultiplier, bool viewAligned)
{
    return PrepareLineT<FastMath>(arrays, intoLine, points, count, loop, widthMultiplier, viewAligned);
}

void BuildLine(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& intoLine,
               const Matrix4x4f& outOfLine, const Vector3f* points, const float* widthFactors, int32_t count,
               bool loop, float depthBias)
{
    BuildLineT<FastMath>(cursor, parameters, intoLine, outOfLine, points, widthFactors, count, loop, depthBias);
}

// Same vertex count and layout as BuildLine, at the precision of the standard functions.
void BuildLineWithStandardMath(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& intoLine,
                               const Matrix4x4f& outOfLine, const Vector3f* points, const float* widthFactors,
                               int32_t count, bool loop, float depthBias)
{
    BuildLineT<StandardMath>(cursor, parameters, intoLine, outOfLine, points, widthFactors, count, loop, depthBias);
}

float FastSin(float angle)
{
    return SinTurns(angle * (1.0f / kTwoPi));
}

// Cosine is sine a quarter turn ahead: angle 0 becomes 0.25 turns, where the sine is 1.
float FastCos(float angle)
{
    return SinTurns(angle * (1.0f / kTwoPi) + 0.25f);
}

float FastAtan2(float y, float x)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax == 0.0f && ay == 0.0f)
        return 0.0f;
    // The polynomial covers |z| <= 1; the steeper octants use atan(z) = pi/2 - atan(1/z).
    float angle = ay <= ax ? AtanUnit(ay * FastReciprocal(ax)) : 0.5f * kPi - AtanUnit(ax * FastReciprocal(ay));
    // The angle so far is for the first quadrant; the signs of x and y mirror it into place. For y
    // = 1, x = -1 it starts as pi/4 and becomes 3pi/4.
    if (x < 0.0f)
        angle = kPi - angle;
    return y < 0.0f ? -angle : angle;
}

// Needs a positive value: at 0 the estimate is infinite and the refinement turns it into NaN,
// which is why Sqrt and Normalize2 test first.
float FastRsqrt(float value)
{
#if ZORVA_LINE_SSE
    float e = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(value)));
#else
    float e = 1.0f / std::sqrt(value);
#endif
    // Two Newton steps sharpen the coarse hardware estimate. For value 4, a guess of 0.49 becomes
    // about 0.4997 after one step.
    e = e * (1.5f - 0.5f * value * e * e);
    e = e * (1.5f - 0.5f * value * e * e);
    return e;
}

// Not meant for zero, where the refinement yields NaN; callers here pass tested or clamped values.
float FastReciprocal(float value)
{
#if ZORVA_LINE_SSE
    float e = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(value)));
#else
    float e = 1.0f / value;
#endif
    // Each step roughly squares the relative error: for value 4, a guess of 0.24 goes to 0.2496
    // and then to 0.249999.
    e = e * (2.0f - value * e);
    e = e * (2.0f - value * e);
    return e;
}
} // namespace LineBuilder
