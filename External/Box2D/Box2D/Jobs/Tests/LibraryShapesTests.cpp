/*
 * Puts the library's shapes and the capsule through the world and through direct shape queries. A
 * shared factory builds one shape per type number; the tests copy these into fixtures, then check
 * contacts, resting positions or memory ownership. The capsule's mass, ray casts and overlaps are
 * checked without a world, against values worked out by hand.
 */
#include "External/Box2D/Box2D/Jobs/Tests/World2DTestScenes.h"

#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>

#include <gtest/gtest.h>

#include <memory>

namespace zorva2d
{
namespace
{
// Any number without a case of its own yields the capsule, so a loop over type numbers can include
// 4, which lies past the library's own types.
std::unique_ptr<b2Shape> MakeLibraryShape(int type)
{
    switch (type)
    {
    case b2Shape::e_circle: {
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = 0.5f;
        return circle;
    }
    case b2Shape::e_edge: {
        auto edge = std::make_unique<b2EdgeShape>();
        edge->SetTwoSided(b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f));
        return edge;
    }
    case b2Shape::e_polygon: {
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(0.5f, 0.5f);
        return box;
    }
    case b2Shape::e_chain: {
        auto chain = std::make_unique<b2ChainShape>();
        const b2Vec2 points[] = {b2Vec2(-4.0f, 0.0f), b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f), b2Vec2(4.0f, 0.0f)};
        // Four points make three child edges. The last two arguments are the neighbouring points
        // beyond the ends, which continue the line straight on.
        chain->CreateChain(points, 4, b2Vec2(-5.0f, 0.0f), b2Vec2(5.0f, 0.0f));
        return chain;
    }
    default: {
        auto capsule = std::make_unique<b2CapsuleShape>();
        capsule->Set(b2Vec2(-0.5f, 0.0f), b2Vec2(0.5f, 0.0f), 0.3f);
        return capsule;
    }
    }
}

// Solid means having an area. Edges and chains have none, so they serve only as the static side of
// a pair.
bool IsSolidShape(int type) { return type == b2Shape::e_circle || type == b2Shape::e_polygon || type == 4; }
} // namespace

TEST(World2DLibraryShapes, EveryShapePairWithASolidShapeMakesATouchingContact)
{
    for (int typeA = 0; typeA < b2_shapeTypeCount; ++typeA)
        for (int typeB = 0; typeB < b2_shapeTypeCount; ++typeB)
        {
            if (!IsSolidShape(typeB))
                continue;
            b2World world(b2Vec2(0.0f, 0.0f));
            b2Body* a = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
            // The temporary shape dies at the end of this statement, so the fixture has to keep
            // its own copy.
            AddShape(a, *MakeLibraryShape(typeA));
            // Low enough to cut the line y = 0 even for the thinnest shape, the capsule: 0.25 -
            // 0.3 = -0.05. Its ends reach x = -0.7 and 0.9, inside the chain's middle edge from -1
            // to 1, so only one child is touched.
            b2Body* b = AddBody(world, b2_dynamicBody, b2Vec2(0.1f, 0.25f));
            AddShape(b, *MakeLibraryShape(typeB));
            // A step of zero time finds the contacts without moving the bodies.
            world.Step(0.0f, 8, 3);
            // A chain's neighbouring children may hold contacts that do not touch.
            int touching = 0;
            for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
                touching += c->IsTouching() ? 1 : 0;
            EXPECT_EQ(touching, 1) << typeA << " " << typeB;
        }
}

TEST(World2DLibraryShapes, BoxStaysOnAChainFromEitherSide)
{
    for (float side : {1.0f, -1.0f})
    {
        // Gravity and the starting height flip together, so the box falls towards the chain from
        // above or from below and must come to rest half a metre from it.
        b2World world(b2Vec2(0.0f, -10.0f * side));
        b2Body* ground = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
        AddShape(ground, *MakeLibraryShape(b2Shape::e_chain));
        b2Body* box = AddBoxBody(world, b2_dynamicBody, b2Vec2(0.3f, side * 1.0f), 0.5f);
        for (int i = 0; i < 120; ++i)
            world.Step(0.02f, 8, 3);
        EXPECT_NEAR(box->GetPosition().y, side * 0.5f, 0.05f) << side;
    }
}

TEST(World2DLibraryShapes, CapsuleMassRayAndOverlap)
{
    b2CapsuleShape capsule;
    capsule.Set(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f), 0.5f);
    const b2MassData2D md = b2ComputeMassData(&capsule, 2.0f);
    // Two half discs of radius 0.5 and a 2 by 1 rectangle between them.
    EXPECT_NEAR(md.area, b2_pi * 0.25f + 2.0f, 1e-5f);
    EXPECT_NEAR(md.mass, 2.0f * md.area, 1e-5f);
    b2Transform xf;
    xf.SetIdentity();
    b2RayCastInput input{b2Vec2(0.0f, 5.0f), b2Vec2(0.0f, -5.0f), 1.0f};
    b2RayCastOutput output;
    ASSERT_TRUE(capsule.RayCast(&output, input, xf, 0));
    // The ray runs 10 units and meets the top side at y = 0.5, after 4.5 of them. The end ray
    // below meets the round cap at x = 1.5, after 3.5.
    EXPECT_NEAR(output.fraction, 0.45f, 1e-5f);
    EXPECT_NEAR(output.normal.y, 1.0f, 1e-5f);
    b2RayCastInput endRay{b2Vec2(5.0f, 0.0f), b2Vec2(-5.0f, 0.0f), 1.0f};
    ASSERT_TRUE(capsule.RayCast(&output, endRay, xf, 0));
    EXPECT_NEAR(output.fraction, 0.35f, 1e-5f);
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    b2Transform near = xf, far = xf;
    // The cap's centre is at x = 1 and the radii add up to 0.7: a distance of 0.6 overlaps, 0.8
    // does not.
    near.p.Set(1.6f, 0.0f);
    far.p.Set(1.8f, 0.0f);
    EXPECT_TRUE(b2TestShapeOverlap(&capsule, 0, &circle, 0, xf, near));
    EXPECT_FALSE(b2TestShapeOverlap(&capsule, 0, &circle, 0, xf, far));
    // Square clipping would touch this box at the rounded end; its true distance is 0.6 - 0.5.
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2Transform corner = xf;
    // Places the box's lower left corner 0.6 from the cap's centre (1, 0) along the diagonal, at
    // about (1.424, 0.424).
    corner.p.Set(1.0f + 0.5f + 0.6f * 0.7071f, 0.5f + 0.6f * 0.7071f);
    b2Manifold manifold;
    b2CollidePolygonAndCapsule(&manifold, &box, corner, &capsule, xf);
    EXPECT_EQ(manifold.pointCount, 0);
}

TEST(World2DLibraryShapes, ShapesAreAllocatedUnderThePhysicsLabel)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = AddBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    b2Fixture* fixture = AddShape(body, *MakeLibraryShape(b2Shape::e_chain));
    const b2ChainShape* chain = static_cast<const b2ChainShape*>(fixture->GetShape());
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* physics = manager.GetAllocator(kMemPhysics2D);
    // Without this check, a null allocator could match a failed owner lookup below.
    ASSERT_NE(physics, nullptr);
    // The chain's vertices are the library's own allocation (b2Alloc); the fixture's block is the world's.
    EXPECT_EQ(manager.FindOwningAllocator(chain->m_vertices), physics);
    EXPECT_EQ(manager.FindOwningAllocator(fixture), physics);
}
} // namespace zorva2d
