/*
 * Wraps the dynamic tree and records which proxies were created or left their fat boxes.
 * UpdatePairs later queries the tree for each recorded proxy, and QueryCallback collects the
 * overlaps it finds.
 */
#include "External/Box2D/Box2D/Jobs/b2BroadPhase.h"

namespace zorva2d
{
b2BroadPhase::b2BroadPhase() : m_moveBuffer(kMemPhysics2D), m_pairBuffer(kMemPhysics2D)
{
    m_moveBuffer.reserve(16);
    m_pairBuffer.reserve(16);
}

int32 b2BroadPhase::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int32 proxyId = m_tree.CreateProxy(aabb, userData);
    ++m_proxyCount;
    BufferMove(proxyId);
    return proxyId;
}

void b2BroadPhase::DestroyProxy(int32 proxyId)
{
    // Must come before the tree frees the id, which it may hand out again.
    UnBufferMove(proxyId);
    --m_proxyCount;
    m_tree.DestroyProxy(proxyId);
}

void b2BroadPhase::MoveProxy(int32 proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    if (m_tree.MoveProxy(proxyId, aabb, displacement))
        BufferMove(proxyId);
}

bool b2BroadPhase::ProxyNeedsMove(int32 proxyId, const b2AABB& aabb, const b2Vec2& displacement) const
{
    const b2AABB& fat = m_tree.GetFatAABB(proxyId);
    if (!fat.Contains(aabb))
        return true;
    // The largest fat box still accepted. Without displacement it reaches five extensions beyond
    // the tight box on each side, 1 + 4.
    const b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
    b2AABB huge;
    huge.lowerBound = aabb.lowerBound - r;
    huge.upperBound = aabb.upperBound + r;
    const b2Vec2 d = b2_aabbMultiplier * displacement;
    if (d.x < 0.0f)
        huge.lowerBound.x += d.x;
    else
        huge.upperBound.x += d.x;
    if (d.y < 0.0f)
        huge.lowerBound.y += d.y;
    else
        huge.upperBound.y += d.y;
    huge.lowerBound = huge.lowerBound - 4.0f * r;
    huge.upperBound = huge.upperBound + 4.0f * r;
    return !huge.Contains(fat);
}

void b2BroadPhase::UnBufferMove(int32 proxyId)
{
    // A proxy can be buffered more than once, so the loop does not stop at the first match.
    // Entries are blanked, and UpdatePairs skips them.
    for (size_t i = 0; i < m_moveBuffer.size(); ++i)
        if (m_moveBuffer[i] == proxyId)
            m_moveBuffer[i] = e_nullProxy;
}

bool b2BroadPhase::QueryCallback(int32 proxyId)
{
    if (proxyId == m_queryProxyId)
        return true;
    // Smaller id first: 7 finding 3 and 3 finding 7 both store (3, 7), which UpdatePairs reports
    // once. Returning true continues the query.
    m_pairBuffer.push_back(b2Pair{b2Min(proxyId, m_queryProxyId), b2Max(proxyId, m_queryProxyId)});
    return true;
}
} // namespace zorva2d
