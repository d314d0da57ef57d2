/*
 * Picks a velocity for one agent by scoring candidates against nearby shapes reduced to circles,
 * bands and walls in two dimensions. Begin sets the frame and empties the lists, the Add methods
 * convert world shapes into that frame at once, and Sample or Prepare then works on what they
 * collected. Circles and bands are grown by the agent's radius, so the agent itself is a point
 * moving from the origin. Penalty finds the earliest contact of one candidate, and Sample repeats
 * this over a point pattern that halves in size from level to level.
 */
#include "Modules/AI/Crowd/AvoidanceSampler.h"
#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kWallNearSq = 0.0025f; // within 0.05
constexpr float kParallel = 0.000001f;

// The frame's z becomes the y of the 2D vector; the frame's height is dropped.
Vector2f Flat(const Vector3f& v)
{
    return Vector2f(v.x, v.z);
}

float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

// Positive when b lies counterclockwise from a; the side tests for walls rest on this sign.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float Length(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}

float PointSegmentDistanceSq(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    // A segment of no length is treated as its start point, which avoids dividing by zero.
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    const Vector2f d = a + ab * t - p;
    return Dot(d, d);
}

// Earliest time the origin moving at v meets the circle; negative or FLT_MAX when it does not.
float CircleContact(const Vector2f& centre, float radius, const Vector2f& v)
{
    // Solves a t² - 2 b t + c = 0, with b as half the usual coefficient. For v (1, 0), a centre at
    // (5, 0) and radius 1: b is 5, c is 24, the root is 1 and contact comes at 4. Speeds under
    // 0.01 count as standing still.
    const float a = Dot(v, v);
    if (a < 0.0001f)
        return FLT_MAX;
    const float b = Dot(v, centre);
    const float c = Dot(centre, centre) - radius * radius;
    const float discriminant = b * b - a * c;
    if (discriminant < 0.0f)
        return FLT_MAX;
    const float root = std::sqrt(discriminant);
    // In an overlap, the entry lies in the past and the exit ahead. Times -1 and 3 give 0.67,
    // while the opposite velocity has -3 and 1 and gives 6, so leaving by the short way costs
    // less.
    const float t0 = (b - root) / a, t1 = (b + root) / a;
    // Already overlapping: the deeper, the sooner.
    return t0 < 0.0f && t1 > 0.0f ? -2.0f * t0 / t1 : t0;
}

// Narrows [tIn, tOut] to where the origin moving at v lies within halfWidth of the line through the point
// at offset along axis; false when the slab sets no bound.
bool Slab(float offset, const Vector2f& axis, float halfWidth, const Vector2f& v, float& tIn, float& tOut)
{
    // An offset of -5 closing at speed 2 on a half width of 1 is inside from time 2 to time 3. A
    // negative speed yields the two times in reverse order, hence the swap.
    const float speed = Dot(v, axis);
    if (std::fabs(speed) <= kParallel)
        return false;
    float a = (-halfWidth - offset) / speed, b = (halfWidth - offset) / speed;
    if (a > b)
        std::swap(a, b);
    tIn = std::max(tIn, a);
    tOut = std::min(tOut, b);
    return true;
}
} // namespace

void AvoidanceSampler::Init()
{
    Begin(Quaternionf::identity(), Vector3f(0, 0, 0), 0.0f, 0.0f);
}

// Must come before the Add methods, as they convert with this frame when called; shapes added
// earlier are dropped.
void AvoidanceSampler::Begin(const Quaternionf& rotation, const Vector3f& position, float radius, float height)
{
    m_CircleCount = m_WallCount = m_BandCount = 0;
    m_Rotation = rotation;
    m_Origin = position;
    m_Radius = radius;
    m_Height = height;
}

Vector3f AvoidanceSampler::ToFrame(const Vector3f& p) const
{
    // The conjugate undoes a unit rotation, so this is the inverse of the turn that Sample applies
    // to its result.
    return RotateVectorByQuat(Conjugate(m_Rotation), p - m_Origin);
}

// Velocities and axes only turn; subtracting the origin would corrupt them.
Vector3f AvoidanceSampler::ToFrameDirection(const Vector3f& v) const
{
    return RotateVectorByQuat(Conjugate(m_Rotation), v);
}

void AvoidanceSampler::PushCircle(const Vector2f& centre, const Vector2f& velocity, float radius, float responsibility)
{
    if (m_CircleCount >= kMaxCircles)
        return;
    m_Circles[m_CircleCount++] = Circle{centre, velocity, radius, responsibility};
}

void AvoidanceSampler::PushBand(const Vector2f& start, const Vector2f& end, const Vector2f& velocity, float radius)
{
    if (m_BandCount >= kMaxBands)
        return;
    Band& band = m_Bands[m_BandCount++];
    // Clears the midpoint, direction and half length, which Prepare fills in. Until then the half
    // length of 0 would have Penalty test the band as a circle.
    band = Band();
    band.start = start;
    band.end = end;
    band.velocity = velocity;
    band.radius = radius;
    band.responsibility = 1.0f;
}

void AvoidanceSampler::AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float responsibility)
{
    PushCircle(Flat(ToFrame(position)), Flat(ToFrameDirection(velocity)), radius + m_Radius, responsibility);
}

void AvoidanceSampler::AddCapsule(const Vector3f& centre, const Vector3f& size, const Vector3f& axisY,
                                  const Vector3f& velocity)
{
    CapsuleSlice slice;
    float sliceRadius = 0.0f;
    // Cuts the capsule to the heights the agent occupies, from 0 to m_Height in its frame; a
    // capsule wholly above or below adds nothing.
    const int kind = SliceCapsule(slice, sliceRadius, ToFrame(centre), size, ToFrameDirection(axisY), 0.0f, m_Height);
    if (kind == kCapsuleSliceNone)
        return;
    const Vector2f v = Flat(ToFrameDirection(velocity));
    const float radius = sliceRadius + m_Radius;
    PushCircle(slice.start, v, radius, 1.0f);
    // A slice with length becomes a stadium: a circle at each end and a band between them.
    if (kind == kCapsuleSliceSegment)
    {
        PushCircle(slice.end, v, radius, 1.0f);
        PushBand(slice.start, slice.end, v, radius);
    }
}

void AvoidanceSampler::AddBox(const Vector3f& centre, const Vector3f& size, const Vector3f& axisX,
                              const Vector3f& axisY, const Vector3f& axisZ, const Vector3f& velocity)
{
    Vector3f corners[8];
    BoxCorners(corners, ToFrame(centre), size, ToFrameDirection(axisX), ToFrameDirection(axisY),
               ToFrameDirection(axisZ));
    dynamic_array<Vector4f> edges(kMemTempAlloc);
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    // Fewer than three edges enclose no area within the agent's height range, so there is nothing
    // to avoid.
    const int n = ObstacleHullEdges(edges, vertices, corners, 0.0f, m_Height, m_Radius);
    if (n < 3)
        return;
    const Vector2f v = Flat(ToFrameDirection(velocity));
    const Vector2f origin(0.0f, 0.0f);
    // An edge counts when it faces the agent, or when the agent stands on its pushed-out line.
    auto active = [&](int d)
    {
        const Vector2f& a = vertices[size_t(d)];
        const Vector2f& b = vertices[size_t((d + 1) % n)];
        if ((0.0f - a.x) * (b.y - a.y) - (b.x - a.x) * (0.0f - a.y) <= 0.0f)
            return true;
        const Vector4f& e = edges[size_t(d)];
        return PointSegmentDistanceSq(origin, Vector2f(e.x, e.y), Vector2f(e.z, e.w)) < kWallNearSq;
    };
    // Here d trails i by one, so edge d runs from vertex d to vertex i, starting with the closing
    // edge. A vertex gets its circle when either edge meeting there is active, which rounds the
    // corners between bands: with only edge 3 of 4 active, vertices 3 and 0 get circles.
    for (int i = 0, d = n - 1; i < n; d = i++)
    {
        const bool entering = active(d);
        if (entering)
            PushBand(vertices[size_t(d)], vertices[size_t(i)], v, m_Radius);
        if (entering || active(i))
            PushCircle(vertices[size_t(i)], v, m_Radius, 1.0f);
    }
}

// Walls work from one side only. One from (-1, 1) to (1, 1) is kept, as the origin lies to the
// right of its direction; the same wall with its ends swapped is dropped unless the agent stands
// on it.
void AvoidanceSampler::AddWall(const Vector3f& start, const Vector3f& end)
{
    if (m_WallCount >= kMaxWalls)
        return;
    Vector2f s = Flat(ToFrame(start)), e = Flat(ToFrame(end));
    if (PointSegmentDistanceSq(Vector2f(0.0f, 0.0f), s, e) < kWallNearSq)
    {
        // Standing on it: moved just far enough that the agent is in front.
        const Vector2f se = e - s;
        const float length = Length(se);
        const Vector2f u = length > 0.00001f ? se * (1.0f / length) : Vector2f(0.0f, 0.0f);
        // Pushes along the left normal until the line is at least 0.025 away on that side. A wall
        // at y 0.01 running along +x moves by 0.015, one at -0.01 by 0.035. A wall of no length
        // has a zero direction and stays put.
        const Vector2f shift = Vector2f(-u.y, u.x) * std::max(0.025f - (e.y * u.x - e.x * u.y), 0.0f);
        s = s + shift;
        e = e + shift;
    }
    else if ((-s.x) * (e.y - s.y) - (-s.y) * (e.x - s.x) < 0.0f)
        return;
    // Penalty divides the contact time by this 0.5, so a wall weighs like an obstacle met twice as
    // late.
    m_Walls[m_WallCount++] = Wall{s, e, 0.5f};
}

float AvoidanceSampler::Penalty(const Vector2f& vc, const Vector2f& v, const Vector2f& d) const
{
    // Starting at the horizon means that later contacts change nothing and that no contact counts
    // as one at the horizon.
    float tmin = m_Horizon;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        const float w = c.responsibility;
        // With responsibility 1 the agent does the whole avoiding and the shape's velocity is
        // taken as it is. With 0.5 the average of both current velocities is subtracted, so the
        // other side is expected to do its half.
        const Vector2f vab = vc - (c.velocity * w + v * (1.0f - w));
        const float t = CircleContact(c.centre, c.radius, vab);
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_BandCount; ++i)
    {
        const Band& b = m_Bands[i];
        const Vector2f vab = vc - (b.velocity * b.responsibility + v * (1.0f - b.responsibility));
        float t;
        if (b.halfLength == 0.0f)
            t = CircleContact(b.midpoint, b.radius, vab);
        else
        {
            // The agent's position as seen from the band's middle, then split into a part along
            // the band and a part across it.
            const Vector2f rel = b.midpoint * -1.0f;
            const Vector2f normal(-b.direction.y, b.direction.x);
            float tIn = -FLT_MAX, tOut = FLT_MAX;
            const bool along = Slab(Dot(rel, b.direction), b.direction, b.halfLength, vab, tIn, tOut);
            const bool across = Slab(Dot(rel, normal), normal, b.radius, vab, tIn, tOut);
            // Contact needs both slabs at the same time; an entry later than the exit means the
            // point passes the band by.
            if ((!along && !across) || tOut < tIn)
                continue;
            t = tIn < 0.0f && tOut > 0.0f ? -2.0f * tIn / tOut : tIn;
            // Contacts near the band's middle count earlier than near its rounded ends.
            const Vector2f hit = vab * t;
            // Place of the contact along the band, 0 at the start and 1 at the end. The factor is
            // 1 at the ends and 0.5 in the middle, so a time of 4 becomes 2 there.
            const float u = std::min(std::max(Dot(hit - b.start, b.direction) / (2.0f * b.halfLength), 0.0f), 1.0f);
            t *= 0.5f * (1.0f - 2.0f * u) * (1.0f - 2.0f * u) + 0.5f;
        }
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_WallCount; ++i)
    {
        const Wall& w = m_Walls[i];
        const Vector2f se = w.end - w.start;
        const float cross = Cross(vc, se);
        if (std::fabs(cross) < kParallel)
            continue;
        // Solves vc * t = start + se * s. The wall does not move, so the candidate is used as it
        // is; s outside 0 to 1 misses the wall, and a negative t lies behind the agent.
        const float t = Cross(w.start, se) / cross;
        const float s = Cross(w.start, vc) / cross;
        if (s < 0.0f || s > 1.0f || t < 0.0f)
            continue;
        tmin = std::min(tmin, t / w.timeScale);
    }
    // The velocity terms are fractions of the maximum speed. The 0.1 bounds the impact term:
    // contact at once costs 10 times its weight, no contact within the horizon about 0.91 times.
    return m_Params.desiredVelocityWeight * Length(vc - d) * m_InvMaxSpeed +
           m_Params.currentVelocityWeight * Length(vc - v) * m_InvMaxSpeed +
           m_Params.timeOfImpactWeight / (tmin * m_InvHorizon + 0.1f);
}

// Only bands already in the list get their geometry, so a later one would be scored without it.
// Horizon and maxSpeed are divisors and must not be zero; Sample checks both before calling.
void AvoidanceSampler::Prepare(const AvoidanceParams& params, float maxSpeed, float horizon)
{
    for (int i = 0; i < m_BandCount; ++i)
    {
        Band& b = m_Bands[i];
        const Vector2f se = b.end - b.start;
        const float length = Length(se);
        b.midpoint = (b.start + b.end) * 0.5f;
        b.direction = length < 0.000001f ? Vector2f(0.0f, 0.0f) : se * (1.0f / length);
        b.halfLength = length < 0.000001f ? 0.0f : 0.5f * length;
    }
    m_Params = params;
    m_Horizon = horizon;
    m_InvHorizon = 1.0f / horizon;
    m_InvMaxSpeed = 1.0f / maxSpeed;
}

// Takes world velocities and drops their part along the frame's up, so candidates differing only
// in that part score the same.
float AvoidanceSampler::CandidatePenalty(const Vector3f& candidate, const Vector3f& velocity,
                                         const Vector3f& desiredVelocity) const
{
    return Penalty(Flat(ToFrameDirection(candidate)), Flat(ToFrameDirection(velocity)),
                   Flat(ToFrameDirection(desiredVelocity)));
}

Vector3f AvoidanceSampler::Sample(const Vector3f& velocity, const Vector3f& desiredVelocity,
                                  const AvoidanceParams& params, float maxSpeed, float horizon, int* evaluated)
{
    int count = 0;
    if (evaluated != nullptr)
        *evaluated = 0;
    // Bands need no test of their own, because a band is added together with circles. The desired
    // velocity goes back unchanged here, with no limit to maxSpeed.
    if (horizon < 0.00001f || (m_CircleCount == 0 && m_WallCount == 0))
        return desiredVelocity;
    if (maxSpeed < 0.00001f)
        return Vector3f(0, 0, 0);

    Prepare(params, maxSpeed, horizon);
    const Vector2f v = Flat(ToFrameDirection(velocity));
    const Vector2f d = Flat(ToFrameDirection(desiredVelocity));

    constexpr int kMaxPattern = 1 + 3 * 7;
    Vector2f pattern[kMaxPattern];
    // The clamps keep the pattern within its 22 slots, one centre and 3 rings of 7, and keep the
    // division for step away from zero.
    const int rings = std::min(std::max(int(params.rings), 1), 3);
    const int divisions = std::min(std::max(int(params.divisions), 1), 7);
    const float step = 2.0f * kPi / float(divisions);
    // The pattern is turned to the desired direction, so the outer ring has a point exactly along
    // it.
    const float a0 = std::atan2(d.y, d.x);
    int points = 0;
    pattern[points++] = Vector2f(0.0f, 0.0f);
    for (int j = 0; j < rings; ++j)
    {
        // The outermost ring comes first: three rings have radii 1, 0.67 and 0.33.
        const float radius = float(rings - j) / float(rings);
        for (int k = 0; k < divisions; ++k)
        {
            // Odd rings are turned by half a step, so their points fall between those of the
            // neighbouring rings.
            const float angle = a0 + step * 0.5f * float(j % 2) + float(k) * step;
            pattern[points++] = Vector2f(radius * std::cos(angle), radius * std::sin(angle));
        }
    }

    // The small sideways part leans the pattern to one side of the desired velocity, so mirrored
    // candidates are not placed evenly around it.
    Vector2f centre = d * params.velocityBias + Vector2f(d.y, -d.x) * 0.04f;
    if (params.depth > 0)
    {
        // With maxSpeed 3.5 and bias 0.4 the radius is 2.1; a full-speed desired velocity puts the
        // centre about 1.4 out, so the outer ring just reaches 3.5.
        float cr = maxSpeed * (1.0f - params.velocityBias);
        // The slack of 0.001 keeps candidates at exactly maxSpeed from being lost to rounding.
        const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
        for (int level = 0; level < params.depth; ++level)
        {
            Vector2f best(0.0f, 0.0f);
            float bestPenalty = FLT_MAX;
            for (int i = 0; i < points; ++i)
            {
                Vector2f candidate;
                // The very first candidate is the desired velocity itself instead of the biased
                // centre, so an agent with a free way can keep it exactly.
                if (level == 0 && i == 0)
                    candidate = d;
                else
                {
                    candidate = centre + pattern[i] * cr;
                    if (Dot(candidate, candidate) > limit)
                        continue;
                }
                const float penalty = Penalty(candidate, v, d);
                ++count;
                // Strictly less, so on a tie the earlier candidate stays, which on the first level
                // favours the desired velocity.
                if (penalty < bestPenalty)
                {
                    bestPenalty = penalty;
                    best = candidate;
                }
            }
            // The next level searches around the winner at half the radius. Its first pattern
            // point is the centre, so the winner competes again.
            centre = best;
            cr *= 0.5f;
        }
    }
    if (evaluated != nullptr)
        *evaluated = count;
    // The height part is zero in the frame, so the world velocity lies in the plane of the agent's
    // tile.
    return RotateVectorByQuat(m_Rotation, Vector3f(centre.x, 0.0f, centre.y));
}
