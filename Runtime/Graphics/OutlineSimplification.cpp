/*
 * Thins a closed outline one vertex at a time, cheapest removal first, then clips an outer outline
 * to its rectangle. SimplifyOutline restarts from the saved points and queues every index; each
 * round refreshes normals, turns and costs of the queued vertices before RemoveOne edits the
 * points and queues indices for the next round. With y up, a vertex left of the line between its
 * neighbours is simply dropped; for one on the right, the neighbours first move along their
 * normals until the new edge passes through it. Queued indices may run past either end of the
 * array, so they are read through At.
 */
#include "Runtime/Graphics/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
namespace outline_simplification
{
typedef dynamic_array<OutlineVertex> Points;

// The remainder keeps the sign of i, so -1 with count 5 gives -1 and then 4. The count must not be
// zero.
int32_t Wrap(int32_t i, int32_t count)
{
    const int32_t r = i % count;
    return r < 0 ? r + count : r;
}

const OutlineVertex& At(const Points& points, int32_t i)
{
    return points[size_t(Wrap(i, int32_t(points.size())))];
}
OutlineVertex& At(Points& points, int32_t i)
{
    return points[size_t(Wrap(i, int32_t(points.size())))];
}

float Cross(const Vector2f& u, const Vector2f& v)
{
    return u.x * v.y - u.y * v.x;
}

// Unit normal on the right of the direction of travel (y up), which is outward on a
// counter-clockwise outline. Edges of 1e-5 or shorter, and NaN lengths, give a zero vector.
Vector2f EdgeNormal(const Vector2f& from, const Vector2f& to)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 1e-5f))
        return Vector2f(0, 0);
    return Vector2f(dy / length, -dx / length);
}

// Whether two floats lie within `ulps` representable values of each other.
bool WithinUlps(float a, float b, int32_t ulps)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Negative floats order backwards as integers; this remaps them so that integer order follows
    // float order and -0 and +0 both become 0.
    if (ia < 0)
        ia = int32_t(0x80000000u - uint32_t(ia));
    if (ib < 0)
        ib = int32_t(0x80000000u - uint32_t(ib));
    // The difference is taken in 64 bits because values of opposite sign can lie further apart
    // than an int32_t holds.
    return std::llabs(int64_t(ia) - int64_t(ib)) <= ulps;
}

// Twice the signed area of the triangle, positive when i lies left of prev to next. For (0,0),
// (1,1), (2,0) it is 2, for an area of 1.
float TurnValue(const Vector2f& prev, const Vector2f& i, const Vector2f& next)
{
    return (next.x - prev.x) * (i.y - prev.y) - (next.y - prev.y) * (i.x - prev.x);
}

int32_t Turn(const Vector2f& prev, const Vector2f& i, const Vector2f& next)
{
    const float b = TurnValue(prev, i, next);
    if (b > 0)
        return 1;
    if (b < 0)
        return -1;
    // Collinear points still need a side, since the turn picks the removal method; the direction
    // from prev to next decides, so opposite directions get opposite signs.
    if (prev.y == next.y)
        return next.x < prev.x ? 1 : -1;
    return prev.y < next.y ? 1 : -1;
}

void PlainCost(Points& points, int32_t i)
{
    if (points.size() < 3)
        return;
    OutlineVertex& v = At(points, i);
    const float c = TurnValue(At(points, i - 1).position, v.position, At(points, i + 1).position);
    // A negative cost marks a vertex that RemoveOne must pass over.
    v.cost = c >= 0 ? c : -1.0f;
    v.push = 0.0f;
}

// The push h at which vertex i lies on the line through the pushed neighbours; false when there is none.
bool SolvePush(const Points& points, int32_t i, float& h)
{
    const Vector2f& p = At(points, i - 1).position;
    const Vector2f& c = At(points, i).position;
    const Vector2f& q = At(points, i + 1).position;
    const Vector2f a = At(points, i - 1).normal;
    const Vector2f n = At(points, i + 1).normal;
    const float d = a.x * n.x + a.y * n.y;
    // Neighbour normals at a right angle or more, or practically equal, give no usable push. A
    // zero normal makes d zero and is refused here too.
    if (d < 0 || WithinUlps(d, 0.0f, 10) || WithinUlps(d, 1.0f, 10))
        return false;
    const float D = n.x * a.y - n.y * a.x;
    // Collinearity of the pushed neighbours with c reduces to D*h*h - E*h + F = 0. With p (-2,0),
    // c (0,-1), q (2,0) and normals (-0.6,-0.8) and (0.6,-0.8), D is -0.96, E is 2 and F is 4, so
    // the roots are about -3.33 and 1.25, and h is 1.25.
    const float E = a.y * (p.x - q.x) - a.x * (p.y - q.y) + (n.x - a.x) * (c.y - p.y) - (n.y - a.y) * (c.x - p.x);
    const float F = (p.x - q.x) * (c.y - p.y) - (p.y - q.y) * (c.x - p.x);
    // With D near zero the equation is linear, and dividing by 2 * D would blow up.
    if (std::fabs(D) < 1e-5f)
    {
        if (!(std::fabs(E) > 1e-5f))
            return false;
        h = F / E;
        if (!(h > -1.0f))
            h = -1.0f;
    }
    else
    {
        const float disc = E * E - 4.0f * D * F;
        if (disc < 0)
            return false;
        const float root = std::sqrt(disc);
        const float r1 = (E + root) / (2.0f * D), r2 = (E - root) / (2.0f * D);
        // The smaller of two positive roots moves the neighbours least; otherwise only the larger
        // root can be non-negative.
        h = (r1 > 0 && r2 > 0) ? std::min(r1, r2) : std::max(r1, r2);
    }
    return h >= 0;
}

void PushedNeighbours(const Points& points, int32_t i, float h, Vector2f& p2, Vector2f& q2)
{
    const OutlineVertex& prev = At(points, i - 1);
    const OutlineVertex& next = At(points, i + 1);
    p2 = prev.position + prev.normal * h;
    q2 = next.position + next.normal * h;
}

void PushCost(Points& points, int32_t i)
{
    // The cost reads two vertices on each side, which are distinct only from five points up.
    if (points.size() < 5)
        return;
    OutlineVertex& v = At(points, i);
    float h = 0;
    if (!SolvePush(points, i, h))
    {
        v.cost = -1.0f;
        v.push = 0.0f;
        return;
    }
    Vector2f p2, q2;
    PushedNeighbours(points, i, h, p2, q2);
    const Vector2f& pp = At(points, i - 2).position;
    const Vector2f& prev = At(points, i - 1).position;
    const Vector2f& next = At(points, i + 1).position;
    const Vector2f& nn = At(points, i + 2).position;
    // Twice the signed area of the four triangles between the old and the pushed outline, the same
    // scale as PlainCost, so both kinds of removal compare directly.
    v.cost = Cross(p2 - pp, prev - pp) + Cross(v.position - p2, prev - p2) + Cross(q2 - v.position, next - v.position) +
             Cross(nn - q2, next - q2);
    v.push = h;
}

bool Crosses(const Points& points, const Vector2f& s, const Vector2f& e)
{
    const int32_t count = int32_t(points.size());
    for (int32_t k = 1; k <= count; ++k)
    {
        const Vector2f& a = points[size_t(k - 1)].position;
        const Vector2f& b = points[size_t(k % count)].position;
        // Edges that share an exact end point with the segment touch it by construction and do not
        // count.
        if (a == s || a == e || b == s || b == e)
            continue;
        // Near-parallel pairs are treated as not crossing; u runs along s to e and v along a to b,
        // both ends included.
        const double m = double(b.y - a.y) * double(e.x - s.x) - double(b.x - a.x) * double(e.y - s.y);
        if (!(std::fabs(m) >= 1e-5))
            continue;
        const double u = (double(b.x - a.x) * double(s.y - a.y) - double(b.y - a.y) * double(s.x - a.x)) / m;
        const double v = (double(s.y - a.y) * double(e.x - s.x) - double(s.x - a.x) * double(e.y - s.y)) / m;
        if (u >= 0 && u <= 1 && v >= 0 && v <= 1)
            return true;
    }
    return false;
}

bool RemoveOne(SpriteOutline& outline)
{
    Points& points = outline.points;
    const int32_t n = int32_t(points.size());
    if (n < 5)
        return false;
    // Each failed attempt disqualifies one vertex, so after at most n failures the search finds
    // none and returns.
    for (int32_t attempt = 0; attempt <= n; ++attempt)
    {
        int32_t best = -1;
        float bestValue = std::numeric_limits<float>::infinity();
        for (int32_t k = 0; k < n; ++k)
        {
            const OutlineVertex& v = points[size_t(k)];
            if (v.cost < 0)
                continue;
            // The total carries the cost of neighbours already removed, which steers later
            // removals away from the same stretch.
            const float value = v.cost + v.total;
            if (best < 0 || value < bestValue)
            {
                best = k;
                bestValue = value;
            }
        }
        if (best < 0)
            return false;
        OutlineVertex& v = points[size_t(best)];
        const int32_t i = best;
        if (v.turn == 1)
        {
            if (Crosses(points, At(points, i - 1).position, At(points, i + 1).position))
            {
                v.cost = -1.0f;
                continue;
            }
            // Both neighbours inherit the cost before the erase shifts the indices.
            At(points, i - 1).total += v.cost;
            At(points, i + 1).total += v.cost;
            outline.queue.push_back(i);
            outline.queue.push_back(i + 1);
        }
        else
        {
            Vector2f p2, q2;
            PushedNeighbours(points, i, v.push, p2, q2);
            if (Crosses(points, At(points, i - 2).position, p2) || Crosses(points, p2, q2) ||
                Crosses(points, q2, At(points, i + 2).position))
            {
                v.cost = -1.0f;
                continue;
            }
            OutlineVertex& prev = At(points, i - 1);
            OutlineVertex& next = At(points, i + 1);
            prev.position = p2;
            next.position = q2;
            prev.total += v.cost;
            next.total += v.cost;
            for (int32_t q : {i - 2, i - 1, i + 1, i + 2})
                outline.queue.push_back(q);
        }
        points.erase(points.begin() + i);
        // Indices behind the erased vertex move down by one: after a push removal at i = 4 the
        // queued 2, 3, 5, 6 become 2, 3, 4, 5.
        for (int32_t& q : outline.queue)
            if (q > i)
                --q;
        return true;
    }
    return false;
}

// Sutherland-Hodgman against one boundary: axis 0 x, 1 y; keep the side >= (greater) or <= the value.
void ClipAgainst(Points& points, int32_t axis, float value, bool greater)
{
    if (points.empty())
        return;
    Points out(kMemTempAlloc);
    out.reserve(points.size() + 4);
    const auto inside = [&](const Vector2f& p) { return greater ? p[axis] >= value : p[axis] <= value; };
    // Takes the inside end first. The two ends lie on different sides of the boundary, so they
    // differ along the clipped axis, and that coordinate is set to the value itself rather than
    // computed. From (2,0) to (6,2) at x = 4 the slope 0.5 gives (4,1).
    const auto crossing = [&](const Vector2f& in, const Vector2f& other)
    {
        OutlineVertex v;
        if (axis == 0)
        {
            const float s = (other.y - in.y) / (other.x - in.x);
            v.position = Vector2f(value, in.y + s * (value - in.x));
        }
        else if (other.x == in.x)
            v.position = Vector2f(in.x, value);
        else
        {
            const float s = (other.y - in.y) / (other.x - in.x);
            v.position = Vector2f(in.x + (value - in.y) / s, value);
        }
        return v;
    };
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f e = points[k].position;
        const Vector2f s = points[(k + n - 1) % n].position;
        const bool sIn = inside(s), eIn = inside(e);
        // Output vertices carry a position only; normals, costs and totals are not copied over.
        OutlineVertex plain;
        plain.position = e;
        if (sIn && eIn)
            out.push_back(plain);
        else if (!sIn && eIn)
        {
            out.push_back(crossing(e, s));
            out.push_back(plain);
        }
        else if (sIn && !eIn)
            out.push_back(crossing(s, e));
    }
    points.swap(out);
}
} // namespace outline_simplification
} // namespace

using namespace outline_simplification;

// Both edges count equally whatever their length. A degenerate edge adds nothing, and edges that
// fold straight back cancel to a zero normal.
Vector2f OutlineVertexNormal(const dynamic_array<OutlineVertex>& points, int32_t i)
{
    const Vector2f& prev = At(points, i - 1).position;
    const Vector2f& c = At(points, i).position;
    const Vector2f& next = At(points, i + 1).position;
    const Vector2f sum = EdgeNormal(prev, c) + EdgeNormal(c, next);
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    if (!(length > 1e-5f))
        return Vector2f(0, 0);
    return Vector2f(sum.x / length, sum.y / length);
}

void SimplifyOutline(SpriteOutline& outline, float keepFraction)
{
    // Starting from the saved points keeps repeated calls with different fractions from building
    // on each other.
    outline.points.assign(outline.saved.begin(), outline.saved.end());
    outline.queue.clear();
    const int32_t n = int32_t(outline.points.size());
    if (n >= 5)
    {
        // The product is truncated, so 0.5 of 21 points gives 10, and the target is never below 5.
        const int32_t target = std::max(int32_t(keepFraction * float(n)), 5);
        for (int32_t i = 0; i < n; ++i)
            outline.queue.push_back(i);
        for (;;)
        {
            Points& points = outline.points;
            const int32_t count = int32_t(points.size());
            // Normals and turns of the whole queue come first, because PushCost reads the normals
            // of neighbouring vertices.
            for (int32_t q : outline.queue)
            {
                OutlineVertex& v = At(points, q);
                v.normal = OutlineVertexNormal(points, q);
                v.turn = Turn(At(points, q - 1).position, v.position, At(points, q + 1).position);
            }
            for (int32_t q : outline.queue)
            {
                if (At(points, q).turn == 1)
                    PlainCost(points, q);
                else
                    PushCost(points, q);
            }
            outline.queue.clear();
            const bool removed = RemoveOne(outline);
            // The count was taken before the removal, so a round that starts at the target still
            // removes a vertex: target 10 can end at 9.
            if (!(count > target && removed))
                break;
        }
        outline.queue.clear();
    }
    // Clipping also applies to outlines too small to simplify, and may leave no points.
    if (outline.kind == SpriteOutline::kOuter)
    {
        ClipAgainst(outline.points, 0, outline.xmin, true);
        ClipAgainst(outline.points, 0, outline.xmax, false);
        ClipAgainst(outline.points, 1, outline.ymin, true);
        ClipAgainst(outline.points, 1, outline.ymax, false);
    }
}
