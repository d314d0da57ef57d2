/*
 * Ties a shape to a body and keeps one broad-phase proxy for each child of that shape. Create
 * copies the shape and allocates the proxy array, CreateProxies registers the children, and
 * Synchronize moves their boxes as the body moves. DestroyProxies has to come before Destroy,
 * which frees the array and the shape. Changes to the filter are passed on to existing contacts
 * and to the broad phase.
 */
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2BroadPhase.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

namespace zorva2d
{
void b2Fixture::Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def)
{
    m_userData = def->userData;
    m_friction = def->friction;
    m_restitution = def->restitution;
    m_body = body;
    m_next = nullptr;
    m_filter = def->filter;
    m_isSensor = def->isSensor;
    // The fixture owns this clone, so the definition's shape can go away after the call.
    m_shape = def->shape->Clone(allocator);
    const int32 childCount = m_shape->GetChildCount();
    m_proxies = static_cast<b2FixtureProxy*>(allocator->Allocate(childCount * int32(sizeof(b2FixtureProxy))));
    for (int32 i = 0; i < childCount; ++i)
    {
        m_proxies[i].fixture = nullptr;
        m_proxies[i].proxyId = b2BroadPhase::e_nullProxy;
    }
    // The array has room for every child, but the count stays zero until CreateProxies registers
    // them, so loops over proxies do nothing before then.
    m_proxyCount = 0;
    m_density = def->density;
}

void b2Fixture::Destroy(b2BlockAllocator* allocator)
{
    // The child count must be read while the shape is alive, and must match the one used in
    // Create, because the block allocator needs the allocated size to free memory.
    const int32 childCount = m_shape->GetChildCount();
    allocator->Free(m_proxies, childCount * int32(sizeof(b2FixtureProxy)));
    m_proxies = nullptr;
    // The capsule size serves every type not listed below, so a new shape type needs its own case
    // or its block is freed with the wrong size.
    int32 shapeSize = int32(sizeof(b2CapsuleShape));
    switch (m_shape->GetType())
    {
    case b2Shape::e_circle: shapeSize = int32(sizeof(b2CircleShape)); break;
    case b2Shape::e_edge: shapeSize = int32(sizeof(b2EdgeShape)); break;
    case b2Shape::e_polygon: shapeSize = int32(sizeof(b2PolygonShape)); break;
    case b2Shape::e_chain: shapeSize = int32(sizeof(b2ChainShape)); break;
    default: break;
    }
    // A chain's vertices are the library's own allocation, freed by its destructor.
    m_shape->~b2Shape();
    allocator->Free(m_shape, shapeSize);
    m_shape = nullptr;
}

void b2Fixture::CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf)
{
    m_proxyCount = m_shape->GetChildCount();
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        m_shape->ComputeAABB(&proxy->aabb, xf, i);
        // The broad phase is given the address of this array element, so the array must stay in
        // place while the proxies exist.
        proxy->proxyId = broadPhase->CreateProxy(proxy->aabb, proxy);
        proxy->fixture = this;
        proxy->childIndex = i;
    }
}

void b2Fixture::DestroyProxies(b2BroadPhase* broadPhase)
{
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        broadPhase->DestroyProxy(proxy->proxyId);
        proxy->proxyId = b2BroadPhase::e_nullProxy;
    }
    // With the count at zero, a second call does nothing.
    m_proxyCount = 0;
}

void b2Fixture::Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2)
{
    // The boxes must be refreshed first, as the loop below passes them on.
    UpdateProxyBoxes(xf1, xf2);
    const b2Vec2 displacement = xf2.p - xf1.p;
    for (int32 i = 0; i < m_proxyCount; ++i)
        broadPhase->MoveProxy(m_proxies[i].proxyId, m_proxies[i].aabb, displacement);
}

// Each box covers the child at both transforms, so a fast body does not skip past others between
// them. A circle of radius 0.5 going from x = 0 to x = 2 gets a box from -0.5 to 2.5. The broad
// phase is not told here.
void b2Fixture::UpdateProxyBoxes(const b2Transform& xf1, const b2Transform& xf2)
{
    for (int32 i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        b2AABB aabb1, aabb2;
        m_shape->ComputeAABB(&aabb1, xf1, proxy->childIndex);
        m_shape->ComputeAABB(&aabb2, xf2, proxy->childIndex);
        proxy->aabb.Combine(aabb1, aabb2);
    }
}

void b2Fixture::SetSensor(bool sensor)
{
    // Setting the same value again does not wake the body.
    if (sensor != m_isSensor)
    {
        m_body->SetAwake(true);
        m_isSensor = sensor;
    }
}

void b2Fixture::SetFilterData(const b2Filter& filter)
{
    m_filter = filter;
    Refilter();
}

void b2Fixture::Refilter()
{
    if (m_body == nullptr)
        return;
    // The list holds the contacts of all the body's fixtures, so those of the others are passed
    // over.
    for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (contact->GetFixtureA() == this || contact->GetFixtureB() == this)
            contact->FlagForFiltering();
    }
    b2World* world = m_body->GetWorld();
    if (world == nullptr)
        return;
    // Flagging reaches only existing contacts; touching the proxies lets pairs that the old filter
    // refused be found again.
    for (int32 i = 0; i < m_proxyCount; ++i)
        world->m_contactManager.m_broadPhase.TouchProxy(m_proxies[i].proxyId);
}

bool b2Fixture::TestPoint(const b2Vec2& p) const { return m_shape->TestPoint(m_body->GetTransform(), p); }

bool b2Fixture::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, int32 childIndex) const
{
    return m_shape->RayCast(output, input, m_body->GetTransform(), childIndex);
}
} // namespace zorva2d
