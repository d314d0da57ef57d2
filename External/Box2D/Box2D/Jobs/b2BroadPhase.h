#pragma once
// The broad phase over the library's dynamic tree: a move buffer of proxies to search again and a pair buffer
// sorted by proxy id, so that new contacts are made in one order whatever the order of the moves.

#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_dynamic_tree.h>

#include <algorithm>

namespace zorva2d
{
struct b2Pair
{
    int32 proxyIdA;
    int32 proxyIdB;
};

class b2BroadPhase
{
public:
    enum
    {
        e_nullProxy = -1
    };

    b2BroadPhase();

    int32 CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int32 proxyId);
    void MoveProxy(int32 proxyId, const b2AABB& aabb, const b2Vec2& displacement);
    // Whether MoveProxy would move the proxy: the box left its fat box, or the fat box, grown while the body
    // moved fast, is far larger than the box now needs. The tree's own test, so that jobs can skip the rest.
    bool ProxyNeedsMove(int32 proxyId, const b2AABB& aabb, const b2Vec2& displacement) const;
    // Searched again at the next pair update.
    void TouchProxy(int32 proxyId) { BufferMove(proxyId); }
    void ClearMoveBuffer() { m_moveBuffer.clear(); }

    const b2AABB& GetFatAABB(int32 proxyId) const { return m_tree.GetFatAABB(proxyId); }
    void* GetUserData(int32 proxyId) const { return m_tree.GetUserData(proxyId); }
    bool TestOverlap(int32 proxyIdA, int32 proxyIdB) const
    {
        return b2TestOverlap(m_tree.GetFatAABB(proxyIdA), m_tree.GetFatAABB(proxyIdB));
    }
    int32 GetProxyCount() const { return m_proxyCount; }
    int32 GetMoveCount() const { return int32(m_moveBuffer.size()); }
    const dynamic_array<int32>& GetMoveBuffer() const { return m_moveBuffer; }
    const b2DynamicTree& GetTree() const { return m_tree; }

    // Pairs of every moved proxy with the leaves its fat box overlaps, sorted, each once.
    template <typename T> void UpdatePairs(T* callback);
    template <typename T> void Query(T* callback, const b2AABB& aabb) const { m_tree.Query(callback, aabb); }
    template <typename T> void RayCast(T* callback, const b2RayCastInput& input) const
    {
        m_tree.RayCast(callback, input);
    }

    // Tree query callback of the pair search.
    bool QueryCallback(int32 proxyId);

private:
    void BufferMove(int32 proxyId) { m_moveBuffer.push_back(proxyId); }
    void UnBufferMove(int32 proxyId);

    b2DynamicTree m_tree;
    int32 m_proxyCount = 0;
    dynamic_array<int32> m_moveBuffer;
    dynamic_array<b2Pair> m_pairBuffer;
    int32 m_queryProxyId = e_nullProxy;
};

template <typename T> void b2BroadPhase::UpdatePairs(T* callback)
{
    m_pairBuffer.clear();
    for (size_t i = 0; i < m_moveBuffer.size(); ++i)
    {
        m_queryProxyId = m_moveBuffer[i];
        if (m_queryProxyId == e_nullProxy)
            continue;
        m_tree.Query(this, m_tree.GetFatAABB(m_queryProxyId));
    }
    m_moveBuffer.clear();
    std::sort(m_pairBuffer.begin(), m_pairBuffer.end(), [](const b2Pair& a, const b2Pair& b) {
        return a.proxyIdA < b.proxyIdA || (a.proxyIdA == b.proxyIdA && a.proxyIdB < b.proxyIdB);
    });
    size_t i = 0;
    while (i < m_pairBuffer.size())
    {
        const b2Pair primary = m_pairBuffer[i];
        callback->AddPair(m_tree.GetUserData(primary.proxyIdA), m_tree.GetUserData(primary.proxyIdB));
        ++i;
        while (i < m_pairBuffer.size() && m_pairBuffer[i].proxyIdA == primary.proxyIdA &&
               m_pairBuffer[i].proxyIdB == primary.proxyIdB)
            ++i;
    }
}
} // namespace zorva2d
