#pragma once
// A fixture attaches one shape to a body: material, filter, sensor flag, cached mass data and one broad-phase
// proxy per shape child.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include <box2d/b2_shape.h>

class b2BlockAllocator;

namespace zorva2d
{
class b2BroadPhase;

struct b2FixtureProxy
{
    b2AABB aabb;
    b2Fixture* fixture;
    int32 childIndex;
    int32 proxyId;
};

class b2Fixture
{
public:
    b2Shape::Type GetType() const { return m_shape->GetType(); }
    b2Shape* GetShape() { return m_shape; }
    const b2Shape* GetShape() const { return m_shape; }
    bool IsSensor() const { return m_isSensor; }
    void SetSensor(bool sensor);
    const b2Filter& GetFilterData() const { return m_filter; }
    void SetFilterData(const b2Filter& filter);
    // Contacts of the fixture are filtered again at the next collide; its proxies are searched again.
    void Refilter();
    b2Body* GetBody() { return m_body; }
    const b2Body* GetBody() const { return m_body; }
    b2Fixture* GetNext() { return m_next; }
    const b2Fixture* GetNext() const { return m_next; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    float GetDensity() const { return m_density; }
    void SetDensity(float density) { m_density = density; }
    float GetFriction() const { return m_friction; }
    void SetFriction(float friction) { m_friction = friction; }
    float GetRestitution() const { return m_restitution; }
    void SetRestitution(float restitution) { m_restitution = restitution; }
    const b2MassData2D& GetMassData() const { return m_massData; }
    int32 GetProxyCount() const { return m_proxyCount; }
    b2FixtureProxy* GetProxies() { return m_proxies; }
    const b2AABB& GetAABB(int32 childIndex) const { return m_proxies[childIndex].aabb; }
    bool TestPoint(const b2Vec2& p) const;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, int32 childIndex) const;

    b2MassData2D m_massData;
    float m_density = 0.0f;
    b2Fixture* m_next = nullptr;
    b2Body* m_body = nullptr;
    b2Shape* m_shape = nullptr;
    float m_friction = 0.0f;
    float m_restitution = 0.0f;
    b2FixtureProxy* m_proxies = nullptr;
    int32 m_proxyCount = 0;
    b2Filter m_filter;
    bool m_isSensor = false;
    void* m_userData = nullptr;

    void Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def);
    void Destroy(b2BlockAllocator* allocator);
    void CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf);
    void DestroyProxies(b2BroadPhase* broadPhase);
    void Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2);
    // Each proxy's box becomes the child's box swept from xf1 to xf2; the tree is not touched.
    void UpdateProxyBoxes(const b2Transform& xf1, const b2Transform& xf2);
};
} // namespace zorva2d
