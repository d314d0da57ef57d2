#pragma once
// The engine's capsule (shape type 4): a segment between two centres swept by a radius. The library knows four
// shape types; the helpers here stand in for its switch over them wherever the capsule can reach.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include <box2d/b2_distance.h>
#include <box2d/b2_shape.h>

namespace zorva2d
{
constexpr b2Shape::Type b2_capsuleShape = b2Shape::Type(4);
constexpr int b2_shapeTypeCount = 5;

class b2CapsuleShape : public b2Shape
{
public:
    b2CapsuleShape();
    void Set(const b2Vec2& center1, const b2Vec2& center2, float radius);

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    int32 GetChildCount() const override { return 1; }
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int32 childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32 childIndex) const override;
    void ComputeMass(b2MassData* massData, float density) const override;

    b2Vec2 m_vertex1, m_vertex2;
};

// Mass properties with the area (the mass at density 1).
b2MassData2D b2ComputeMassData(const b2Shape* shape, float density);
// The distance proxy of a shape child; a capsule is a two-point proxy with its radius.
void b2SetDistanceProxy(b2DistanceProxy* proxy, const b2Shape* shape, int32 childIndex);
// Whether two shape children overlap (the library's test, reaching the capsule too).
bool b2TestShapeOverlap(const b2Shape* shapeA, int32 indexA, const b2Shape* shapeB, int32 indexB,
                        const b2Transform& xfA, const b2Transform& xfB);

// Capsule contact evaluation; the capsule is always shape B except against another capsule or a circle.
void b2CollideCapsuleAndCircle(b2Manifold* manifold, const b2CapsuleShape* capsuleA, const b2Transform& xfA,
                               const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollideEdgeAndCapsule(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2CapsuleShape* capsuleB, const b2Transform& xfB);
void b2CollidePolygonAndCapsule(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                                const b2CapsuleShape* capsuleB, const b2Transform& xfB);
void b2CollideCapsules(b2Manifold* manifold, const b2CapsuleShape* capsuleA, const b2Transform& xfA,
                       const b2CapsuleShape* capsuleB, const b2Transform& xfB);
} // namespace zorva2d
