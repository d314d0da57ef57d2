/*
 * Adds a capsule, a segment with a radius, to the library's shapes and computes its point test,
 * ray cast, bounds and mass directly. For distance and contacts it reuses the library: the capsule
 * becomes a two-vertex distance proxy, an edge against circles, or a two-vertex polygon against
 * edges, polygons and other capsules. The polygon routes first measure the true core distance and
 * leave the manifold empty when the cores are too far apart.
 */
#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <initializer_list>
#include <new>

namespace zorva2d
{
namespace
{
// The capsule's core as a two-sided edge carrying the capsule radius.
b2EdgeShape CapsuleAsEdge(const b2CapsuleShape& capsule)
{
    b2EdgeShape edge;
    edge.SetTwoSided(capsule.m_vertex1, capsule.m_vertex2);
    edge.m_radius = capsule.m_radius;
    return edge;
}

// The capsule's core as a two-vertex polygon: the library's polygon routines clip against its two faces.
b2PolygonShape CapsuleAsPolygon(const b2CapsuleShape& capsule)
{
    b2PolygonShape polygon;
    polygon.m_count = 2;
    polygon.m_vertices[0] = capsule.m_vertex1;
    polygon.m_vertices[1] = capsule.m_vertex2;
    // The normal points to the right of the direction from vertex 1 to vertex 2: a core from (0,
    // 0) to (2, 0) gives (0, -1), and the second face takes the opposite. A core of no length has
    // no direction, so a fixed unit normal stands in.
    b2Vec2 n = b2Cross(capsule.m_vertex2 - capsule.m_vertex1, 1.0f);
    if (n.Normalize() < b2_epsilon)
        n.Set(0.0f, 1.0f);
    polygon.m_normals[0] = n;
    polygon.m_normals[1] = -n;
    polygon.m_centroid = 0.5f * (capsule.m_vertex1 + capsule.m_vertex2);
    polygon.m_radius = capsule.m_radius;
    return polygon;
}

// Face clipping treats the rounded ends as square corners: pairs whose cores are farther apart than both radii
// are dropped by their true distance.
bool CapsuleCoresApart(const b2Shape* shapeA, const b2Transform& xfA, const b2Shape* shapeB, const b2Transform& xfB)
{
    b2DistanceInput input;
    b2SetDistanceProxy(&input.proxyA, shapeA, 0);
    b2SetDistanceProxy(&input.proxyB, shapeB, 0);
    const float radius = input.proxyA.m_radius + input.proxyB.m_radius;
    input.transformA = xfA;
    input.transformB = xfB;
    // Radii are left out so that the result is the distance between the cores. With radii 0.5 and
    // 0.3, cores 0.9 apart are dropped and cores 0.7 apart go on to clipping.
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance > radius;
}
} // namespace

b2CapsuleShape::b2CapsuleShape()
{
    m_type = b2_capsuleShape;
    m_radius = 0.0f;
    m_vertex1.SetZero();
    m_vertex2.SetZero();
}

void b2CapsuleShape::Set(const b2Vec2& center1, const b2Vec2& center2, float radius)
{
    m_vertex1 = center1;
    m_vertex2 = center2;
    m_radius = radius;
}

b2Shape* b2CapsuleShape::Clone(b2BlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(b2CapsuleShape));
    return new (mem) b2CapsuleShape(*this);
}

bool b2CapsuleShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 local = b2MulT(xf, p);
    const b2Vec2 d = m_vertex2 - m_vertex1;
    const float dd = b2Dot(d, d);
    // Projects the point onto the core and clamps to its ends. For a core from (0, 0) to (4, 0)
    // and radius 1, the point (5, 0.5) gives t = 1.25, clamped to 1; its squared distance to (4,
    // 0) is 1.25, so it is outside. A core of no length is tested as a circle.
    float t = dd > 0.0f ? b2Dot(local - m_vertex1, d) / dd : 0.0f;
    t = b2Clamp(t, 0.0f, 1.0f);
    const b2Vec2 closest = m_vertex1 + t * d;
    return b2DistanceSquared(local, closest) <= m_radius * m_radius;
}

bool b2CapsuleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                             int32) const
{
    // The nearest hit of the two end circles and the two sides.
    bool hit = false;
    b2RayCastOutput best;
    // Starting from the ray's own limit lets each part replace the best hit only if it is at least
    // as near.
    best.fraction = input.maxFraction;
    b2CircleShape circle;
    circle.m_radius = m_radius;
    for (const b2Vec2& centre : {m_vertex1, m_vertex2})
    {
        circle.m_p = centre;
        b2RayCastOutput out;
        if (circle.RayCast(&out, input, xf, 0) && out.fraction <= best.fraction)
        {
            best = out;
            hit = true;
        }
    }
    // A core of no length has no sides, and the circles alone decide.
    b2Vec2 n = b2Cross(m_vertex2 - m_vertex1, 1.0f);
    if (n.Normalize() > b2_epsilon)
    {
        for (float side : {1.0f, -1.0f})
        {
            b2EdgeShape edge;
            edge.SetTwoSided(m_vertex1 + side * m_radius * n, m_vertex2 + side * m_radius * n);
            b2RayCastOutput out;
            // A side is only entered from outside: its normal faces away from the core.
            if (edge.RayCast(&out, input, xf, 0) && out.fraction <= best.fraction &&
                b2Dot(out.normal, b2Mul(xf.q, side * n)) > 0.0f)
            {
                best = out;
                hit = true;
            }
        }
    }
    if (hit)
        *output = best;
    return hit;
}

void b2CapsuleShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32) const
{
    const b2Vec2 v1 = b2Mul(xf, m_vertex1);
    const b2Vec2 v2 = b2Mul(xf, m_vertex2);
    const b2Vec2 r(m_radius, m_radius);
    aabb->lowerBound = b2Min(v1, v2) - r;
    aabb->upperBound = b2Max(v1, v2) + r;
}

void b2CapsuleShape::ComputeMass(b2MassData* massData, float density) const
{
    const float rr = m_radius * m_radius;
    const float length = b2Distance(m_vertex1, m_vertex2);
    const float circleMass = density * b2_pi * rr;
    const float boxMass = density * 2.0f * m_radius * length;
    massData->mass = circleMass + boxMass;
    massData->center = 0.5f * (m_vertex1 + m_vertex2);
    // The two half circles sit at the box ends: the parallel axis theorem from the half circle's centroid.
    const float lc = 4.0f * m_radius / (3.0f * b2_pi);
    // Each half circle's centroid lies h + lc from the capsule's centre. Moving its inertia there
    // cancels the lc * lc terms and leaves 0.5 * rr + h * h + 2 * h * lc. At length zero this is
    // the plain circle's 0.5 * rr.
    const float h = 0.5f * length;
    const float circleInertia = circleMass * (0.5f * rr + h * h + 2.0f * h * lc);
    const float boxInertia = boxMass * (4.0f * rr + length * length) / 12.0f;
    // The library expects inertia about the shape's origin, so it is shifted there from the
    // capsule's centre; b2Body::ResetMassData later takes the shift to the body's centre of mass
    // out again.
    massData->I = circleInertia + boxInertia + massData->mass * b2Dot(massData->center, massData->center);
}

b2MassData2D b2ComputeMassData(const b2Shape* shape, float density)
{
    b2MassData md;
    shape->ComputeMass(&md, density);
    b2MassData2D result;
    result.mass = md.mass;
    result.center = md.center;
    result.I = md.I;
    // At density 1 the mass equals the area. A second computation, rather than mass / density,
    // also works for density zero.
    b2MassData unit;
    shape->ComputeMass(&unit, 1.0f);
    result.area = unit.mass;
    return result;
}

void b2SetDistanceProxy(b2DistanceProxy* proxy, const b2Shape* shape, int32 childIndex)
{
    if (shape->GetType() == b2_capsuleShape)
    {
        const b2CapsuleShape* capsule = static_cast<const b2CapsuleShape*>(shape);
        proxy->m_buffer[0] = capsule->m_vertex1;
        proxy->m_buffer[1] = capsule->m_vertex2;
        // The proxy points into its own buffer, so it must be filled in place: a plain copy would
        // still point at the buffer of the original.
        proxy->m_vertices = proxy->m_buffer;
        proxy->m_count = 2;
        proxy->m_radius = capsule->m_radius;
        return;
    }
    proxy->Set(shape, childIndex);
}

bool b2TestShapeOverlap(const b2Shape* shapeA, int32 indexA, const b2Shape* shapeB, int32 indexB,
                        const b2Transform& xfA, const b2Transform& xfB)
{
    b2DistanceInput input;
    b2SetDistanceProxy(&input.proxyA, shapeA, indexA);
    b2SetDistanceProxy(&input.proxyB, shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    // With radii included, touching or overlapping shapes have distance zero; the small margin
    // absorbs rounding.
    return output.distance < 10.0f * b2_epsilon;
}

void b2CollideCapsuleAndCircle(b2Manifold* manifold, const b2CapsuleShape* capsuleA, const b2Transform& xfA,
                               const b2CircleShape* circleB, const b2Transform& xfB)
{
    // The edge test handles the end points as round corners, so this pair needs no separate core
    // distance check.
    const b2EdgeShape edge = CapsuleAsEdge(*capsuleA);
    b2CollideEdgeAndCircle(manifold, &edge, xfA, circleB, xfB);
}

void b2CollideEdgeAndCapsule(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2CapsuleShape* capsuleB, const b2Transform& xfB)
{
    // Cleared first so that the early return reports no contact instead of points left in the
    // manifold.
    manifold->pointCount = 0;
    if (CapsuleCoresApart(edgeA, xfA, capsuleB, xfB))
        return;
    const b2PolygonShape polygon = CapsuleAsPolygon(*capsuleB);
    b2CollideEdgeAndPolygon(manifold, edgeA, xfA, &polygon, xfB);
}

void b2CollidePolygonAndCapsule(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                                const b2CapsuleShape* capsuleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    if (CapsuleCoresApart(polygonA, xfA, capsuleB, xfB))
        return;
    const b2PolygonShape polygon = CapsuleAsPolygon(*capsuleB);
    b2CollidePolygons(manifold, polygonA, xfA, &polygon, xfB);
}

void b2CollideCapsules(b2Manifold* manifold, const b2CapsuleShape* capsuleA, const b2Transform& xfA,
                       const b2CapsuleShape* capsuleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    if (CapsuleCoresApart(capsuleA, xfA, capsuleB, xfB))
        return;
    // Both capsules become polygons, in the order given, so the manifold keeps A and B as the
    // caller named them.
    const b2PolygonShape polygonA = CapsuleAsPolygon(*capsuleA);
    const b2PolygonShape polygonB = CapsuleAsPolygon(*capsuleB);
    b2CollidePolygons(manifold, &polygonA, xfA, &polygonB, xfB);
}
} // namespace zorva2d
